#pragma once
// The hover boss: a heavy actor with four jet boosters, a blaster shield, an
// extending arm (grapple and harpoon), missiles, a gattling gun, a cloaked
// laser attack and a ground stomp. Its actor state machine is parked in the
// override state for its whole life; inside it the boss runs a machine of 24
// states of its own, which read the brain's presses, the requested state and
// the move and node positions of the fight goal (OrvanDraskActions.h).
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/BossFight/OrvanDraskTemplateReflect.h"
#include "game/Entities/Brains/AIAction.h"

class BlasterShield;
class OrvanDrask_Action;
class Property;
struct MsgDamage;
struct QVModel;

// One jet of the boss: its flame model at a reference point and the particle
// properties that show its thrust.
class VDBooster : public QVHeapObject {
public:
    QVModel* pModel = nullptr;        // the descriptor's flame, shared
    QVModel* pParentModel = nullptr;  // the boss's model
    QVVector3 vSinScale;              // three phases of the flame's flicker
    GameEntity* pOwner = nullptr;
    float fExtraBoostScalar = 1.0f;   // extra thrust, 0 to 1, fading
    int iRefPtIdx = -1;
    int iSmokePSIdx = -1;
    bool bEnabled = false;
    bool bFoot = false;
    Property* pEmitter = nullptr;
    Property* pEmitterLarge = nullptr;

    VDBooster(GameEntity* owner, QVModel* flame, const char* refName, bool foot, int number);
    void Enable(bool on);
    void Update();
    void Draw();
};

// The emoting flag of the actor states: the boss sets it from a taunt's request to the end of its emote state.
constexpr unsigned int kEmotingFlag = 0x800;

class OrvanDraskDescriptor : public ActorDescriptor {
public:
    // The animations the states play, resolved by name at LoadDone (null: none);
    // the seven sets share one table of 39 pointers.
    QVAnim** ppHoverAnims = nullptr;    // 4 sets of start, loop, end
    QVAnim** ppMoveAnims = nullptr;     // 4 sets of start, loop, end
    QVAnim** ppFallAnims = nullptr;     // start, loop, end
    QVAnim** ppShieldAnims = nullptr;   // idle, light, heavy
    QVAnim** ppMissileAnims = nullptr;  // start, loop, stop
    QVAnim** ppHarpoonAnims = nullptr;  // start, loop, end
    QVAnim** ppChargeAnims = nullptr;   // start, loop, end
    QVAnim *pMeleeAnim = nullptr, *pMeleeTakeOffAnim = nullptr, *pStunnedAnim = nullptr;
    QVAnim *pShockWaveAnim = nullptr, *pShockWaveLaunchAnim = nullptr;
    QVAnim *pGattlingStart = nullptr, *pGattlingLoop = nullptr, *pGattlingEnd = nullptr;
    QVAnim *pChameleonAttack_Start = nullptr, *pChameleonAttack_Loop = nullptr, *pChameleonAttack_End = nullptr;
    QVAnim* pMissileShower = nullptr;
    QVAnim *pGrapleOutAnim = nullptr, *pGrapleInAnim = nullptr, *pGrapleThrowAnim = nullptr;
    QVAnim* pHoverUpAnim = nullptr;
    int m_attachRefPoint = -1;
    QVModel* pFootBooster = nullptr;  // "FX_VDBooster", owned

    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
    const OrvanDraskTemplateReflect* Data() const;

private:
    QVAnim** m_pAnimTable = nullptr;
};

class OrvanDrask : public Actor {
public:
    enum State {
        STATE_Idle, STATE_Move, STATE_Stunned, STATE_Shield, STATE_Shock, STATE_Flinch, STATE_Launch, STATE_Hover,
        STATE_HoverIdle, STATE_Land, STATE_Emote, STATE_Fall, STATE_ShockLaunch, STATE_HoverUp, STATE_HoverFlinch,
        STATE_Melee, STATE_Gattling, STATE_Charge, STATE_Chameleon, STATE_Graple, STATE_Missile, STATE_MissileShower,
        STATE_InvisMove, STATE_Harpoon, STATE_Max
    };
    static const char* const StateNames[STATE_Max];

    ::StateMachine<OrvanDrask>* m_pSubSM = nullptr;

private:
    // What Data() and OrvanDescriptor() last cast, and from what (kept beside
    // the machine, which every frame reads anyway).
    mutable const ActorTemplateReflect* m_pTypeDataFrom = nullptr;
    mutable const OrvanDraskTemplateReflect* m_pTypeData = nullptr;
    mutable const QVPropDescriptor* m_pDescriptorFrom = nullptr;
    mutable OrvanDraskDescriptor* m_pOrvanDescriptor = nullptr;

public:
    QVVector3 m_stateStartPosition;
    QVVector3 m_positionModifier;
    QVVector3 m_movePos;
    QVVector3 m_groundSlamDir;
    QVVector3 m_targetPos;
    Matrix m_attachMatrix = Matrix::identity;
    float m_moveDistance = 0.0f;
    float m_lveModifier = 1.0f;
    float m_AnimSpeedModifier = 1.0f;
    float m_amountDamage = 0.0f;
    float m_lastDamage = 0.0f;
    float m_otherTimer = 0.0f;
    float m_testTime = 0.0f;
    float m_pauseToHover = 0.0f;
    int m_currentHoverAnim = 0;
    int m_meleeSubObject = -1;
    int m_blockCount = 0;
    bool m_bHitActor = false;
    bool m_bFireMissiles = false;
    bool m_bRetract = false;
    bool m_bUseElectricity = false;
    bool m_bAttach = false;
    BlasterShield* pShield = nullptr;
    VDBooster* pBoosters[4] = {};

    ~OrvanDrask() override {}
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    void Draw() override;
    void Message(QVMessage* msg) override;
    void Enable() override;
    bool CreateReflect() override;
    bool IsHovering() const override;
    void Move_PostASMUpdate() override;
    bool IsBoss() const override { return true; }
    void SetStartPos(const QVVector3& pos) override { m_stateStartPosition = pos; }
    void AIEmote(const char* name, GameEntity* target, float duration) override;
    // The taunt waits for the boss's own states; the actor's emote never starts.
    void UpdateEmote() override;
    void SetState(int iActorState, bool bReenterState = false, bool bSwitchDirection = false) override;
    void State_Override_Enter() override;
    void State_Override_Exit() override;
    void State_Override_Update() override;
    GameEntity* Spawn(const Matrix& m, bool bSnapToGround, bool bDisableCollisionTest, bool addObstruction) override;
    void CopyActor(Actor* other) override;

    // The boss's own state; a request for the current one is ignored unless forced.
    void SetOrvanState(State s, bool force = false);
    // The boss's own state, -1 before the machine starts.
    int OrvanState() const { return m_pSubSM ? m_pSubSM->iState : -1; }
    bool CanTakeDamage(int type) const;
    void EnableBoosters(bool on);
    bool FindGround();
    void SetTargetYaw();
    void SpawnShockWave(float unused, float size, float damage, float force, bool alwaysDamage);
    // The type's record and descriptor as the boss's own classes. The states
    // and goals ask for them many times a frame; each is cast once for the
    // object it comes from and kept until that object changes.
    const OrvanDraskTemplateReflect* Data() const;
    OrvanDraskDescriptor* OrvanDescriptor() const;
    // The brain's running action when it is one of the boss's fight goals.
    OrvanDrask_Action* FightGoal() const;

#define ORVAN_STATE_HANDLERS(N)      \
    void State_Orvan##N##_Enter();   \
    void State_Orvan##N##_Exit();    \
    void State_Orvan##N##_Update();
    ORVAN_STATE_HANDLERS(Idle) ORVAN_STATE_HANDLERS(Move) ORVAN_STATE_HANDLERS(Stunned)
    ORVAN_STATE_HANDLERS(Shield) ORVAN_STATE_HANDLERS(Shock) ORVAN_STATE_HANDLERS(Flinch)
    ORVAN_STATE_HANDLERS(Launch) ORVAN_STATE_HANDLERS(Hover) ORVAN_STATE_HANDLERS(HoverIdle)
    ORVAN_STATE_HANDLERS(Land) ORVAN_STATE_HANDLERS(Emote) ORVAN_STATE_HANDLERS(Fall)
    ORVAN_STATE_HANDLERS(ShockLaunch) ORVAN_STATE_HANDLERS(HoverUp) ORVAN_STATE_HANDLERS(HoverFlinch)
    ORVAN_STATE_HANDLERS(Melee) ORVAN_STATE_HANDLERS(Gattling) ORVAN_STATE_HANDLERS(Charge)
    ORVAN_STATE_HANDLERS(Chameleon) ORVAN_STATE_HANDLERS(Graple) ORVAN_STATE_HANDLERS(Missile)
    ORVAN_STATE_HANDLERS(MissileShower) ORVAN_STATE_HANDLERS(InvisMove) ORVAN_STATE_HANDLERS(Harpoon)
#undef ORVAN_STATE_HANDLERS

    static const ::StateMachine<OrvanDrask>::State m_states[STATE_Max];

private:
    void MessageHandler_OrvanDamage(MsgDamage* msg);
    // Parks the actor's machine in the override state unless it is there.
    void EnterOverride();
    void UpdateMoveAnims();
    void UpdateMeleeEvents();
    void UpdateGrapleEvents(GameEntity* q);
    void UpdateHarpoonEvents(GameEntity* t);
    // Plays the animation when there is one (speed 1, looping flag -1).
    void Play(QVAnim* anim, float blend = 0.1f);
    bool Playing(QVAnim* anim) const;
    bool Finished() const;
    bool OnFloor() const;
    void WarnTarget(bool areaEffect);
    void SetHitDirection(GameEntity* sender);
    void Hurt(float v, int type);
    // The invisible attack that the fire press starts, or -1 for none.
    int InvisibleAttackState() const;
    int SecondaryAttackState() const;
    bool ActionMovePos(QVVector3& out) const;
    QVVector3 ActionNodePos() const;
    QVAnim* HoverAnim(int set, int part) const;
    QVAnim* MoveAnim(int set, int part) const;
};
