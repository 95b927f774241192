#pragma once
// The AI's brain of an actor: every actor has one, and it is the active
// brain until a player takes the actor over. To the actor it is an input
// source like a player's: buttons, a move and a face direction, thrust.
// Inside, goal scripts start actions and the running action produces them.
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Brains/AIAttackBehaviour.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/GameUser/GameActorHandle.h"
#include "game/Reflection/ReflectTables.h"
#include "game/Tools/GameEntityHandle.h"
#include "qv/core/QVHeap.h"

class AIAction;
class AIAction_SquadMove;
class AIAction_Move;
class AIAction_Wait;
class AIAction_Attack;
class AIAction_AttackHarrierMekkan;
class AIAction_AttackTrispindleMekkan;
class AIAction_Follow;
class AIAction_Emote;
class AIAction_Interact;
class AIAction_UseForce;
class AIAction_UseWeapon;
class AIAction_Mount;
class AIAction_Dismount;
class AIAction_Guard;
class AIAction_MoveToActionPoint;
class AIAction_Chameleon;
class AIAction_GLYD;
class AIAction_Panic;
class AIAction_FallBack;
class AIAction_Alert;
class AIAction_MoveOnCamera;
class AIBrainData;
class AIGoal;
class AIGoalData;
class AIMoveObject;
class AttachedItem;
class CoverPoint;
class EntityContainer;
class NNode;
class NodeGraph;
class ObstructionObject;
template <class T, class W>
class PriorityQueue;

class AIBrain : public IBrain, public QVHeapObject {
public:
    // What the brain knows of an entity it fights or may fight.
    struct TargetData {
        GameEntityHandle hTarget;
        bool bVisible = false, bInFOV = false, bFound = false, bSquadSpotted = false, bBlocked = false;
        void Clear() { *this = TargetData(); }
    };
    // An attack announced against the actor this frame.
    struct Attacker {
        GameEntityHandle hAttacker;
        bool bAreaEffect = false;
    };
    enum TURN { TD_None = 0, TD_Left = 1, TD_Right = 2 };
    // The obstacle the movement is steering round; kept by the movement code.
    struct ObstructionHistory {
        ObstructionObject* pCurrent = nullptr;
        TURN turnDir = TD_None;
    };

    GameActorHandle hActor;
    AIBrainData* pData = nullptr;  // the brain record of the actor's instance record; not owned

    AIAction* pCurrentAction = nullptr;  // not owned: a slot or a boss fight's sub-action
    PriorityQueue<AIGoal*, float>* pGoals = nullptr;
    AIGoal* pCurrentGoal = nullptr;
    AIGoal* pInterruptGoal = nullptr;
    AIGoal* pOverrideGoal = nullptr;  // owned
    QVVector3 vDesiredMoveDirection, vMoveDirection;
    // What a press asks (the move object, the extra action, the thrust and
    // the attack) on one cache line, so that a peek at a press costs the
    // line of the input lock and this one.
    AIMoveObject* m_pMove = nullptr;  // owned
    AIAction* pAction_Extra = nullptr;  // made by name from the action table (or null); asked by every jump press
    QVVector3 vFaceDirection;
    float fMoveMagnitude = 0.0f, fDesiredThrust = 0.0f, fThrust = 0.0f;
    AttackType attack = AttackType_None;  // this frame's attack press
    float fTimeSinceIWasAttacked = 0.0f;
    float m_fPanicTime = 0.0f;
    float m_fFallBackCoolDownRemaining = 0.0f;
    float m_fTargetSelectTimeRemaining = 0.0f;
    TargetData target, possibleTarget;
    AIAttackBehaviour m_AttackBehaviour;
    Attacker attacker;  // announced during a frame, cleared at its end

    // Members a frame reads only now and then (an override goal's step, a
    // panic, the last attacker once the actor is hurt, a jump, the weapon
    // choice, the node graph, riding, a container).
    AIAction* pLastAction = nullptr;
    GameActorHandle hLastAttacker;
    QVVector3 vJumpPos;  // where the AI wants its actor to jump; zero for none
    unsigned int m_iPreferredWeapons = 0, m_iEnabledWeaponTypes = 0;  // ItemType masks
    NodeGraph* pNodeGraph = nullptr;
    // The override goal whose step is running, and, when its own script let
    // it go during that step (a new goal, an action point), the goal to free
    // once the step has returned.
    AIGoal* m_pRunningOverrideGoal = nullptr;
    AIGoal* m_pReleasedOverrideGoal = nullptr;
    float m_fButtonPressTimer = 0.0f;  // repeat of the presses made while riding
    GameEntityHandle m_hPanicCauseEnity;
    ObstructionHistory obstructionHistory;
    EntityContainer* pCurrentContainer = nullptr;

    // The action objects, owned, kept for the actor's life; the optional ones
    // (chameleon, hover platform, fall-back, alert) may be null. They
    // come after the members every frame reads, so that those share as few
    // cache lines as they can.
    AIAction_SquadMove* pAction_Squad = nullptr;
    AIAction_Move* pAction_Move = nullptr;
    AIAction_Wait* pAction_Wait = nullptr;
    AIAction_Attack* pAction_Attack = nullptr;
    AIAction_AttackHarrierMekkan* pAction_AttackHarrierMekkan = nullptr;
    AIAction_AttackTrispindleMekkan* pAction_AttackTrispindleMekkan = nullptr;
    AIAction_Follow* pAction_Follow = nullptr;
    AIAction_Emote* pAction_Emote = nullptr;
    AIAction_Interact* pAction_Interact = nullptr;
    AIAction_UseForce* pAction_UseForce = nullptr;
    AIAction_UseWeapon* pAction_UseWeapon = nullptr;
    AIAction_Mount* pAction_Mount = nullptr;
    AIAction_Dismount* pAction_Dismount = nullptr;
    AIAction_Guard* pAction_Guard = nullptr;
    AIAction_MoveToActionPoint* pAction_MoveToActionPoint = nullptr;
    AIAction_Chameleon* pAction_Chameleon = nullptr;
    AIAction_GLYD* pAction_GLYD = nullptr;
    AIAction_Panic* pAction_Panic = nullptr;
    AIAction_FallBack* pAction_FallBack = nullptr;
    AIAction_Alert* pAction_Alert = nullptr;
    AIAction_MoveOnCamera* pAction_MoveOnCamera = nullptr;

    // Build and free the table of actions made by name.
    static void CreateActionTable();
    static void DestroyActionTable();
    // A new action of the named kind (case ignored) for this brain, or null.
    AIAction* CreateAction(const char* name, AIMoveObject* move);

    // The type id of the running AI action; -1 when none runs.
    int GetCurrentActionType();

    void SetActor(Actor* actor) override;
    void Init(Actor* actor) override;
    void Resolve() override;
    void Reset() override;
    void Update() override;
    void DebugDraw() override;
    bool PeekPressed(GameInputAction a) override;
    bool PopPressed(GameInputAction a) override;
    void ClearPressed(GameInputAction a) override;
    float GetState(GameInputAction a) override;
    float GetPrevState(GameInputAction a) override;
    bool Pressed(GameInputAction a) override;
    bool Released(GameInputAction a) override;
    bool Held(GameInputAction a) override;
    void ClearInput() override;
    QVVector3 GetMoveDirection() override;
    QVVector3 GetFaceDirection() override;
    float GetMoveMagnitude() override;
    void SetMoveDirection(const QVVector3& v) override;
    void SetFaceDirection(const QVVector3& v) override;
    void SetAbsoluteDirection(const QVVector3& v) override;
    GameEntity* GetTarget() override;
    bool IsPlayerBrain() override;
    bool IsNetworkBrain() override;
    bool CanTargetDestructibles() override;
    bool CanFireWhileMoving() override;
    void Disable() override;
    void Enable() override;
    bool IsEnabled() override;
    void Alert(bool propagate) override;
    bool IsAlert() override;
    float GetThrust() override;
    float GetDesiredThrust() override;
    virtual QVVector3 GetPos() const;
    virtual QVVector3 GetFacing() const;
    virtual bool CanTargetDestructables() const;
    void Deinit();

    // Starting actions: each resets its slot, gives it its parameters and
    // makes it current (the action that was current is not deactivated).
    void Wait(float t);
    void MoveTo(GameEntity* e, float d);
    void MoveTo(const QVVector3& p);
    void MoveToNode(NNode* n);
    void MoveToNode(const char* name);
    void MoveToRandomNode();
    void MoveToActionPoint(const char* name, bool use);
    void MoveOnCamera(const char* name, float t);
    void SquadMove();
    void Attack(GameEntity* e, float t, bool hold);
    void AttackHarrierMekkan(GameEntity* e, float t, bool hold);
    void AttackTrispindleMekkan(GameEntity* e, float t, bool hold);
    void VardanAttack(GameEntity* e, float t, bool hold);
    void Guard(const char* node, float a, float b, float c, float d, bool e);
    void StartChameleonAction(float roam, const char* node);
    void DoGLYD(float radius);
    void Emote(const char* anim, GameEntity* e, float t);
    bool Interact(GameEntity* e);
    bool UseForce(GameEntity* e, bool path, bool autoTerminate);
    bool UseWeapon(const char* weapon, GameEntity* e);
    bool Mount(GameEntity* e);
    void Dismount();
    void Panic(float t);
    void FallBack(float t, float coolDown);
    void ActivateOrvan(int stage);
    void ActivateVarkos(int stage);
    void ActivateNyxa(int stage);
    void ActivateMineDrop();
    void Swarm_Target(GameEntity* e);

    // Goals.
    void SetGoals(PriorityQueue<AIGoal*, float>* queue, const char* startName);
    bool SetGoal(const char* name);
    void EnableGoal(const char* name);
    void DisableGoal(const char* name);
    bool IsGoalAvailable(const char* name);
    void SetInterruptGoal(AIGoal* g);
    void SetOverrideGoal(AIGoal* g);
    // Hands the AI's script commands to the script manager.
    static void RegisterScriptCommands();

    // Targets and weapons.
    void UpdateTargetOption();
    void UpdateTarget();
    GameEntity* FindClosestEnemy(float range);
    GameEntity* AcquireTarget();
    // Sets (or, with null, clears) the entity the brain attacks.
    void SetTarget(GameEntity* target);
    // Remembers the attacker; with an area effect every active team mate's AI brain does too.
    void SetCurrentAttacker(GameEntity* attacker, bool bAreaEffect);
    GameEntity* FindClosestGlyd(float range);
    ItemLocation SelectBestWeapon();
    ItemLocation SelectBestRangedWeapon();
    ItemLocation SelectRangedWeapon(ItemType type);
    float ProcessMeleeWeapon(AttachedItem* item, float dist);
    float ProcessProjectileWeapon(AttachedItem* item, float dist, bool linked);
    float ProcessPlacementWeapon(AttachedItem* item, float dist);
    void ChooseAttack();
    bool IsPrimaryWeapon(ItemLocation location);
    void DisableItems(int keep);
    void SetEnabledWeaponType(unsigned int types, bool on);
    void AdoptCoverPointBehaviour(CoverPoint* point);
    void ClearCoverPointBehaviour();

    // Other questions and orders.
    bool IsFallBackReady();
    Actor* GetLastAttacker(float t);
    // Any entity announced it mounted: a fleeing kind may panic at it.
    void OtherGameEntityMounted(GameEntity* e);
    bool FindDanger(float r);
    void SetNodeGraph(NodeGraph* graph) { pNodeGraph = graph; }
    NodeGraph* GetNodeGraph();
    // The flag word of the path link being followed; 0 without a path.
    int GetCurrentLinkFlags();
    bool HasPath();
    QVVector3 GetMovePos();
    void RequestState(int state);
    bool TestMovementObjectFlag(unsigned int flag);
    QVVector3 GetWallNormal();
    void AttackSystem_AbortAttack();
    void IgnoreObstacles(bool on);
    // Hands a scripted custom attack to the boss fight when its kind has one.
    void DoCustomAttack();
    bool CanJump();
    // The brain's step while its actor is a mount another actor drives.
    void UpdateWhileMounted();

    // The owning actor, or null.
    Actor* GetActor() const { return hActor.pActor; }
    // One line of the run's output about the actor: "AI: TYPE ID WHAT", with
    // the other entity's type and id after it when there is one.
    void Report(const char* what, const GameEntity* other) const;
    // The same, only when it differs from the line this call printed last:
    // for a step that a goal repeats (keeping a squad's place, a follow).
    void ReportChange(const char* what, const GameEntity* other);

private:
    unsigned int m_lastReportChange = 0;  // a hash of ReportChange's last line; 0 for none
    // Resumes the waiting script: the interrupt goal's, else the current goal's; false when none.
    bool ResumeGoalScript();
    void Start(AIAction* action);
    // Takes the level's default node graph when there is one.
    void ResolveNodeGraph();
    // Alerts the active brain of every actor member of the actor's squad.
    void AlertSquad();
};
