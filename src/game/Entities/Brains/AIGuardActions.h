#pragma once
// Keeping an actor in one area while it fights: the guard decides from two
// distances whether the actor may engage and hands the work to a behaviour,
// the basic guard (stand at a node, engage when allowed, go back after) or
// the cover guard (fight from cover points); and the strafe, a short random
// run sideways (or backwards) around the target while shooting.
#include "game/Entities/Brains/AIAttackAction.h"
#include "qv/core/Debug.h"

class NNode;

// What the guard asks of a behaviour.
class AIActionGuard_Interface : public AIAction {
public:
    bool m_bCanAttack = false;  // the behaviour may engage the brain's target

    using AIAction::AIAction;
    virtual void SetParameters(NNode* node, float maxRoamDistance) = 0;
};

// Stands at a node, engages when allowed and returns to the node afterwards.
// Without a node it guards the spot where it was activated.
class AIAction_BasicGuard : public AIActionGuard_Interface {
public:
    enum BasicGuardState { STATE_Idle = 0, STATE_Roam = 1, STATE_Attack = 2, STATE_Count = 3 };

    StateMachine<AIAction_BasicGuard>* m_pSM = nullptr;  // owned
    AIAction_Attack m_attack;                            // its own attack action
    AIMoveObject* m_pMove;                               // the brain's, not owned
    NNode* m_pNode = nullptr;                            // the node to guard
    float m_timer = 0.0f;                                // since the last enemy search
    QVVector3 m_vGuardPos;                               // the node's centre, or the spot of activation

    static const StateMachine<AIAction_BasicGuard>::State s_states[STATE_Count];

    AIAction_BasicGuard(AIBrain* brain, AIMoveObject* move);
    ~AIAction_BasicGuard() override;
    // The roam distance is not used.
    void SetParameters(NNode* node, float maxRoamDistance) override;
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    // Never ends by itself.
    Status Process() override;
    bool GetMovePos(QVVector3& out) const override;
    int GetState() const { return m_pSM ? m_pSM->iState : -1; }

    void State_Idle_Enter();
    void State_Idle_Update();
    void State_Roam_Enter();
    void State_Roam_Update();
    void State_Attack_Enter();
    void State_Attack_Update();
};

// The cover guard, the other behaviour, is in AICoverActions.h.

// The brain's guard action.
class AIAction_Guard : public AIAction {
public:
    float m_fTime = 0.0f;     // remaining guard time; 0: no limit
    float m_minDist = 400.0f;  // a target nearer than this may be engaged
    float m_maxDist = 500.0f;  // a target this far or farther is let go
    AIActionGuard_Interface* m_pGuard;        // the behaviour in use
    AIActionGuard_Interface* m_pBasicGuard;   // owned
    AIActionGuard_Interface* m_pCoverGuard;   // owned

    AIAction_Guard(AIBrain* brain, AIMoveObject* move, AIAction_Attack* attack);
    ~AIAction_Guard() override;
    void SetParameters(NNode* node, float time, float minDist, float maxDist, float maxRoamDistance, bool useCover);
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    void DebugDraw() const override { m_pGuard->DebugDraw(); }
    bool GetMovePos(QVVector3& out) const override { return m_pGuard->GetMovePos(out); }
};

// A run sideways (or straight back from a near target) for a random time while shooting.
class AIAction_Strafe : public AIAction {
public:
    float m_yHeight = 0.0f;      // the actor's height at the start
    float m_time = 0.0f;         // remaining strafe time
    float m_direction = 1.0f;    // -1 or +1: the side
    float m_weaponSelectionTimer = 0.0f;
    float m_fMinStrafeTime, m_fMaxStrafeTime;
    bool m_bIsHovering = false;  // hovered at the start
    bool m_bBackward = false;    // backs away instead of moving sideways

    AIAction_Strafe(AIBrain* brain, float minStrafeTime, float maxStrafeTime);
    void SetParameters(float minStrafeTime, float maxStrafeTime);
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;

private:
    void UpdateWeapons();
};
