#pragma once
// The hover boss's fight goals: one composite AI action that runs one attack
// action at a time and, when it ends, chooses the next by its fight's stage
// rule. The attacks only press the brain's buttons or request a boss state,
// and watch the boss's state to learn when the attack started and ended.
#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/Brains/AIGuardActions.h"
#include "game/Entities/Brains/AIMoveActions.h"
#include "game/Entities/Brains/AISimpleActions.h"
#include "game/Tools/GameEntityHandle.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"

class OrvanDrask;
class OrvanDraskTemplateReflect;
class NodeData;
class NodeGraph;
class Property;

// One attack of the boss: presses `input` (or requests `requestState`) until
// the boss has entered `watched` and left it again.
class OrvanDrask_Attack : public AIAction {
public:
    OrvanDrask* pOrvan;
    bool bDone = false;

    OrvanDrask_Attack(AIBrain* brain, AttackType input, int watched);
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;

protected:
    AttackType m_input;
    int m_watched;
    int BossState() const;
    void TargetClosestEnemy();
};

class OrvanDrask_GroundSlam : public OrvanDrask_Attack {
public:
    explicit OrvanDrask_GroundSlam(AIBrain* brain);
    bool Activate(bool bMakeCurrent) override;
};
class OrvanDrask_Charge : public OrvanDrask_Attack {
public:
    explicit OrvanDrask_Charge(AIBrain* brain);
    bool Activate(bool bMakeCurrent) override;
};
class OrvanDrask_Harpoon : public OrvanDrask_Attack {
public:
    GameEntityHandle m_prop;
    explicit OrvanDrask_Harpoon(AIBrain* brain);
    bool Activate(bool bMakeCurrent) override;
};
class OrvanDrask_Missile : public OrvanDrask_Attack {
public:
    explicit OrvanDrask_Missile(AIBrain* brain);
};
class OrvanDrask_Graple : public OrvanDrask_Attack {
public:
    GameEntityHandle m_prop;
    explicit OrvanDrask_Graple(AIBrain* brain);
    void Deactivate() override;
};
// Attacks that take the boss to a position first (GetMovePos answers it).
class OrvanDrask_PositionedAttack : public OrvanDrask_Attack {
public:
    QVVector3 m_movePos;
    OrvanDrask_PositionedAttack(AIBrain* brain, AttackType input, int watched) : OrvanDrask_Attack(brain, input, watched) {}
    bool GetMovePos(QVVector3& out) const override {
        out = m_movePos;
        return true;
    }

protected:
    // m_movePos = the position of the level prop with that id, kept without one.
    void MoveToProp(const char* id);
};
class OrvanDrask_ChameleonAttack : public OrvanDrask_PositionedAttack {
public:
    explicit OrvanDrask_ChameleonAttack(AIBrain* brain);
};
class OrvanDrask_MissileShower : public OrvanDrask_PositionedAttack {
public:
    explicit OrvanDrask_MissileShower(AIBrain* brain);
    bool Activate(bool bMakeCurrent) override;
};
class OrvanDrask_SafePos : public OrvanDrask_PositionedAttack {
public:
    explicit OrvanDrask_SafePos(AIBrain* brain);
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
};
class OrvanDrask_Gattling : public OrvanDrask_Attack {
public:
    float m_timer = 0.0f, m_weaponTimer = 0.0f;
    ItemLocation m_location = ItemLocation_None;
    explicit OrvanDrask_Gattling(AIBrain* brain);
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    void UpdateWeapons();
};
class OrvanDrask_Wait : public AIAction {
public:
    OrvanDrask* pOrvan;
    explicit OrvanDrask_Wait(AIBrain* brain);
    Status Process() override;
};
class OrvanDrask_Flinch : public AIAction {
public:
    OrvanDrask* pOrvan;
    bool bDone = false;
    explicit OrvanDrask_Flinch(AIBrain* brain);
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
};
class OrvanDrask_Launch : public AIAction {
public:
    OrvanDrask* pOrvan;
    QVVector3 m_movePos;
    explicit OrvanDrask_Launch(AIBrain* brain);
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    bool GetMovePos(QVVector3& out) const override;
};

// What the three fights share: the hover nodes of the brain's graph, the
// move, wait and taunt helpers, the running child and the stage rule.
class OrvanDrask_Action : public AIAction {
public:
    enum Stage { Stage_1 = 0, Stage_2 = 1, Stage_3 = 2 };

    AIAction_Move m_move;
    AIAction_Emote m_emote;
    AIAction_Wait m_wait;
    int m_lastTaunt = 0;
    int m_centerNode = -1;
    int m_firstHoverNode = 0;
    int m_hoverNodeCount = 0;
    AIAction* m_pActiveAction = nullptr;
    OrvanDrask* m_pODrask = nullptr;
    NodeData* m_pCurrentNode = nullptr;
    const OrvanDraskTemplateReflect* m_pData = nullptr;
    int m_stage = Stage_1;
    Property* pTaunt[3] = {};

    OrvanDrask_Action(AIBrain* brain, AIMoveObject* move);
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    bool GetMovePos(QVVector3& out) const override;
    QVVector3 GetNodePos() const override;
    virtual void DoCustomAttack() {}
    virtual bool CanUseHarpoon() { return false; }
    // The prop the grapple or harpoon holds, or null; every fight answers.
    virtual GameEntity* GetHeldProp() { return nullptr; }
    virtual void Stage1Transitions() = 0;
    virtual void Stage2Transitions() = 0;
    virtual void Stage3Transitions() = 0;

    void CheckForTransition();
    void ActivateMove(float arriveDistance);
    void ActivateWait();
    void ActivateTaunt();
    void FindNearestNode(NodeGraph* graph);
    void FindNode(NodeGraph* graph);
    // Whether the node's flags and links make it a hover node.
    static bool IsHoverNode(const NodeGraph* graph, const NodeData* n);

protected:
    // Makes the child the running one and the goal the brain's current action.
    void StartChild(AIAction* child);
    void TargetClosestEnemy();
    // Banter S, L, W: the "SmallTaunt", "LargeTaunt", "Well" properties.
    void Banter(int which);
    bool Shocked() const;
    bool Flinched() const;
    bool Hovering() const;
    bool BossOnFloor() const;
    // Gives the brain the manager's first graph when it has none; the graph or null.
    NodeGraph* EnsureNodeGraph();
    // The position of a random hover node, or false (the position kept).
    bool RandomHoverNodePos(QVVector3& out);
    int MaxChameleonAttacks() const;
};

class OrvanDrask_Fight1 : public OrvanDrask_Action {
public:
    AIAction_Strafe m_strafe;
    OrvanDrask_GroundSlam m_groundSlam;
    OrvanDrask_Charge m_charge;
    OrvanDrask_Gattling m_gattlingAttack;
    OrvanDrask_Wait m_groundSlamWait;
    OrvanDrask_ChameleonAttack m_chameleon;
    OrvanDrask_Graple m_graple;
    OrvanDrask_Missile m_missile;
    OrvanDrask_MissileShower m_shower;
    OrvanDrask_SafePos m_safe;
    OrvanDrask_Harpoon m_harpoon;
    float m_delay = 0.0f;
    int m_numGroundSlams = 0, m_numChameleonAttacks = 0, m_numCharges = 0, m_numHits = 0;
    bool m_bStart = true;
    bool m_bMinesLayed = false;

    OrvanDrask_Fight1(AIBrain* brain, AIMoveObject* move);
    bool Activate(bool bMakeCurrent) override;
    bool CanUseHarpoon() override { return m_pActiveAction == &m_harpoon; }
    GameEntity* GetHeldProp() override;
    void Stage1Transitions() override;
    void Stage2Transitions() override;
    void Stage3Transitions() override;

    void ActivateGattling();
    void ActivateGroundSlam();
    void ActivateCharge();
    void ActivateGroundSlamWait();
    void ActivateSummon();
    void ActivateChameleonAttack();
    void ActivateGraple();
    void ActivateMissile();
    void ActivateSafePos();
};

class OrvanDrask_Fight2 : public OrvanDrask_Action {
public:
    OrvanDrask_SafePos m_safe;
    OrvanDrask_Charge m_charge;
    OrvanDrask_Missile m_missile;
    OrvanDrask_MissileShower m_shower;
    OrvanDrask_Wait m_groundSlamWait;
    OrvanDrask_Gattling m_gattlingAttack;
    OrvanDrask_GroundSlam m_groundSlam;
    int m_numCharges = 0, m_numMissiles = 0, m_numGroundSlams = 0;
    bool m_bStart = true;

    OrvanDrask_Fight2(AIBrain* brain, AIMoveObject* move);
    bool Activate(bool bMakeCurrent) override;
    void Stage1Transitions() override;
    void Stage2Transitions() override;
    void Stage3Transitions() override {}

    void ActivateSafePos();
    void ActivateCharge();
    void ActivateMissile();
    void ActivateMissileShower();
    void ActivateGroundSlamWait();
    void ActivateGattling();
    void ActivateGroundSlam();
};

class OrvanDrask_Fight3 : public OrvanDrask_Action {
public:
    OrvanDrask_ChameleonAttack m_chameleon;
    OrvanDrask_Charge m_charge;
    OrvanDrask_Launch m_launch;
    OrvanDrask_Gattling m_gattlingAttack;
    OrvanDrask_GroundSlam m_groundSlam;
    OrvanDrask_Flinch m_flinch;
    OrvanDrask_Missile m_missile;
    OrvanDrask_Harpoon m_harpoon;
    OrvanDrask_SafePos m_safe;
    int m_numChameleonAttacks = 0, m_totalAttacks = 0;
    bool m_bSummon = false, m_bShocked = false;
    bool m_bStart = true, m_bWait = true, m_bFirstHalf = true, m_bGround = true;
    // The running taunt is the one a flinch started in the last stage: the
    // flinch does not cut it short (any other child it does).
    bool m_bFlinchTaunt = false;

    OrvanDrask_Fight3(AIBrain* brain, AIMoveObject* move);
    bool Activate(bool bMakeCurrent) override;
    void Deactivate() override;
    void DoCustomAttack() override;
    bool CanUseHarpoon() override { return m_pActiveAction == &m_harpoon; }
    GameEntity* GetHeldProp() override;
    void Stage1Transitions() override;
    void Stage2Transitions() override;
    void Stage3Transitions() override;
    virtual void ActivateLaunch();

    void ActivateChameleonAttack();
    void ActivateLaserAttack();
    void ActivateSummon();
    void ActivateCharge();
    void ActivateGattling();
    void ActivateMissile();
    void ActivateSafePos();
};
