#pragma once
// The movement actions: to a place, an entity or a node, following an
// entity, to an action point, into the camera's view, onto and off a mount.
// The ones that walk drive the brain's single move object, so starting any
// of them abandons the path and targets of the previous one.
#include "game/Entities/Brains/AIAction.h"
#include "game/Tools/GameEntityHandle.h"

class Actor;
class ActionPoint;
class NNode;

// The actor's box, placed by its matrix, lies wholly outside none of the
// six planes of the active camera's frustum (a box across a plane is in
// view); false without an active camera or a matrix.
bool InActiveCameraView(Actor* actor);

// Walks to an entity, a node or a position; an actor that can fire while
// moving chooses weapons and attacks on the way.
class AIAction_Move : public AIAction {
public:
    AIMoveObject* m_pMove;  // the brain's; not owned
    float m_weaponSelectionTimer = 0.0f;

    AIAction_Move(AIBrain* brain, AIMoveObject* move);
    ~AIAction_Move() override {}
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void DebugDraw() const override;
    bool GetMovePos(QVVector3& out) const override;
    QVVector3 GetNodePos() const override;

    void SetTargetEntity(GameEntity* e);
    // Requests a path; a locked tolerance stays against later changes. The
    // brain's target is cleared.
    void SetTargetPos(const QVVector3& p, float tolerance, bool lock);
    // The brain's target is cleared unless it can fire while moving.
    void SetTargetNode(NNode* n);
    // True measures the distance to the destination in 3D, false ignores height.
    void Set3DTest(bool b);
};

// Keeps near a target entity: stands within 250, walks beyond 300, runs
// beyond 400 (and walks again at 330 or closer).
class AIAction_Follow : public AIAction {
public:
    enum { StandStill = 0, Walk = 1, Run = 2 };

    StateMachine<AIAction_Follow>* m_pSM;  // owned
    GameEntityHandle m_hTarget;
    QVVector3 m_vTargetDir;  // horizontal unit direction to the target
    float m_fTargetDistance = 0.0f;
    float m_fTime = 0.0f;  // seconds left; 0 follows until the target is gone

    static const StateMachine<AIAction_Follow>::State s_states[3];

    AIAction_Follow(AIBrain* brain, AIMoveObject* move);
    ~AIAction_Follow() override;
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    // No brain operation starts a follow: a caller gives the target and the time here.
    void SetParameters(GameEntity* target, float time);

    void State_StandStill_Enter();
    void State_StandStill_Update();
    void State_Walk_Enter();
    void State_Walk_Update();
    void State_Run_Enter();
    void State_Run_Update();
};

// Walks to an action point, faces along it and may hand the brain the
// point's goal.
class AIAction_MoveToActionPoint : public AIAction {
public:
    AIMoveObject* m_pMove;
    ActionPoint* m_pActionPoint = nullptr;  // not owned
    bool m_bUseGoal = false;

    AIAction_MoveToActionPoint(AIBrain* brain, AIMoveObject* move);
    ~AIAction_MoveToActionPoint() override {}
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void DebugDraw() const override {}
    bool GetMovePos(QVVector3& out) const override;
    // Goal scripts are not looked at while the actor walks to its point.
    bool IsInterruptable() const override { return false; }
    void SetParameters(ActionPoint* ap, bool useGoal);
};

// Walks to an action point and ends once the actor is in the active camera's
// view there; an actor that takes longer than its time is killed.
class AIAction_MoveOnCamera : public AIAction {
public:
    AIMoveObject* m_pMove;
    ActionPoint* m_pActionPoint = nullptr;
    float m_OffScreenTimer = 0.0f;

    AIAction_MoveOnCamera(AIBrain* brain, AIMoveObject* move);
    ~AIAction_MoveOnCamera() override {}
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void DebugDraw() const override {}
    bool GetMovePos(QVVector3& out) const override;
    void SetParameters(ActionPoint* ap, float time);
};

// Walks to a mount and jumps on; fails when the mount refuses.
class AIAction_Mount : public AIAction {
public:
    GameEntity* m_pTarget = nullptr;  // the mount
    AIMoveObject* m_pMove;
    bool m_bMounting = false;

    AIAction_Mount(AIBrain* brain, AIMoveObject* move);
    ~AIAction_Mount() override {}
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void SetTarget(GameEntity* mount) { m_pTarget = mount; }
};

// Gets off the mount; ends once the actor stands.
class AIAction_Dismount : public AIAction {
public:
    AIAction_Dismount(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_Dismount, brain) { Reset(); }
    ~AIAction_Dismount() override {}
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
};
