#pragma once
// The AI partner hero's fights against the two big robots: keep clear of
// their attacks by dashing away, close in, and once somebody holds the robot
// in a force hold event, stand at the robot's attack position and press the
// force so that the hold goes on while the robot is cut apart. Against the
// harrier robot the hero also strikes with melee and holds with the force in
// a rhythm of waiting and holding.
#include "game/Entities/Brains/AIAction.h"

class Actor;

// What the two fights share: the aim, the dash away, the turn and the go-to.
class AIBigRobotAttack : public AIAction {
public:
    QVVector3 m_vTargetDir;          // to the current aim point
    float m_fTargetDistance = 0.0f;  // to the aim point
    float m_fTime = 0.0f;            // kept for the brain's attack interface; unused
    bool m_bHoldPosition = false;    // likewise
    AIMoveObject* m_pMove;           // the brain's

    AIBigRobotAttack(unsigned short type, AIBrain* brain, AIMoveObject* move) : AIAction(type, brain), m_pMove(move) {}
    // A null target keeps the brain's.
    void SetParameters(GameEntity* target, float time, bool holdPosition);
    void DebugDraw() const override {}

protected:
    // The brain's target when it is an actor.
    Actor* Robot() const;
    // Somebody holds the robot in a force hold event.
    bool Held() const;
    // Where the robot wants to be attacked from; at my height when asked.
    QVVector3 AttackPos(bool atMyHeight) const;
    // Unit direction and distance from the brain to the point.
    void AimAt(const QVVector3& at);
    // With the dash ability: every direction of the brain along `dir` and the
    // dash state; whether the dash happened.
    bool DashAway(const QVVector3& dir);
    // Turns the hero toward its target yaw at its turn speed.
    void Turn();
    // Walks to the point within the tolerance along a path (the move state's job).
    void GoTo(const QVVector3& at, float tolerance);
    // The shared part of Reset, Activate and Process.
    void ResetShared();
    void ActivateShared(bool bMakeCurrent);
    // Finished once the brain has no target.
    Status CheckTarget();
};

class AIAction_AttackTrispindleMekkan : public AIBigRobotAttack {
public:
    enum TrispindleState { STATE_Idle = 0, STATE_MoveToTarget = 1, STATE_ForceControl = 2, STATE_Count = 3 };

    StateMachine<AIAction_AttackTrispindleMekkan>* m_pSM = nullptr;  // owned
    bool m_bApplyRandomOffset = false;  // the next move update aims off by a random offset

    static const StateMachine<AIAction_AttackTrispindleMekkan>::State s_states[STATE_Count];

    AIAction_AttackTrispindleMekkan(AIBrain* brain, AIMoveObject* move);
    ~AIAction_AttackTrispindleMekkan() override;
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    void Deactivate() override;
    Status Process() override;

    // 950, or 800 while the robot is held.
    float Range() const;
    int GetState() const { return m_pSM ? m_pSM->iState : -1; }

    virtual void State_Idle_Enter();
    virtual void State_Idle_Exit();
    virtual void State_Idle_Update();
    virtual void State_MoveToTarget_Enter();
    virtual void State_MoveToTarget_Exit();
    virtual void State_MoveToTarget_Update();
    virtual void State_ForceControl_Enter();
    virtual void State_ForceControl_Exit() {}
    virtual void State_ForceControl_Update();

private:
    // The attack position at my height while held, else the robot's position.
    QVVector3 Aim() const;
};

class AIAction_AttackHarrierMekkan : public AIBigRobotAttack {
public:
    enum HarrierState {
        STATE_Idle = 0,
        STATE_MoveToTarget = 1,
        STATE_MeleeAttack = 2,
        STATE_ForceControl = 3,
        STATE_Count = 4,
    };

    StateMachine<AIAction_AttackHarrierMekkan>* m_pSM = nullptr;  // owned
    bool m_bForceHolding = false;   // in the holding half of the force rhythm
    float m_fForceHoldTime = -1.0f;  // left of the current half; -1: not started

    static const StateMachine<AIAction_AttackHarrierMekkan>::State s_states[STATE_Count];

    AIAction_AttackHarrierMekkan(AIBrain* brain, AIMoveObject* move);
    ~AIAction_AttackHarrierMekkan() override;
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    void Deactivate() override;
    Status Process() override;

    int GetState() const { return m_pSM ? m_pSM->iState : -1; }

    virtual void State_Idle_Enter();
    virtual void State_Idle_Exit();
    virtual void State_Idle_Update();
    virtual void State_MoveToTarget_Enter();
    virtual void State_MoveToTarget_Exit();
    virtual void State_MoveToTarget_Update();
    virtual void State_MeleeAttack_Enter();
    virtual void State_MeleeAttack_Exit();
    virtual void State_MeleeAttack_Update();
    virtual void State_ForceControl_Enter();
    virtual void State_ForceControl_Exit() {}
    virtual void State_ForceControl_Update();

private:
    // Pieces cut off the robot; losing exactly two counts as none.
    bool PieceCutOff() const;
    bool LostSecondPiece() const;
};
