#pragma once
// The hover platform's attack: circle the target, taking turns with other
// attackers through the target's attacker queue, and make a strafing run at
// it when first in the queue; then back to circling, at the back of the queue.
// The orbit and the strafing run are actions of their own that the GLYD action
// owns and runs inside itself.
#include "game/Entities/Brains/AIAction.h"
#include "game/GameUser/GameActorHandle.h"

// Circles the target at a distance, steering at a point 250 ahead along the
// circle; a wall reverses the direction (at most once every 3 s).
class AIAction_Orbit : public AIAction {
public:
    float m_fOrbitDistance = 1000.0f;
    bool m_bClockWise = false;
    float m_fHitWallCareTime = 0.0f;  // seconds before a wall may reverse the direction again

    explicit AIAction_Orbit(AIBrain* brain) : AIAction(AIACTION_Orbit, brain) {}
    ~AIAction_Orbit() override {}
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    void DebugDraw() const override {}
    void SetParameters(float distance, bool clockwise) {
        m_fOrbitDistance = distance;
        m_bClockWise = clockwise;
    }
    void SetOrbitDistance(float distance) { m_fOrbitDistance = distance; }
};

// One pass at the target: head for the point it wants to be attacked at,
// slowing while turning toward it and firing while facing it, then pull out
// to a point beyond it on the line of approach.
class AIAction_StrafingRun : public AIAction {
public:
    enum State { Attacking, PullingOut };
    static const StateMachine<AIAction_StrafingRun>::State s_states[];

    StateMachine<AIAction_StrafingRun>* m_pSM;
    AIMoveObject* m_pMove;  // the brain's
    float m_fStrafeFinishDistance = 1000.0f;
    QVVector3 m_vStrafeExitLocation;

    AIAction_StrafingRun(AIBrain* brain, AIMoveObject* move);
    ~AIAction_StrafingRun() override;
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    void DebugDraw() const override {}
    void SetParameters(float finishDistance) { m_fStrafeFinishDistance = finishDistance; }

    // The move magnitude while attacking, from how squarely the platform
    // faces the target: a = (1 + cos angle) / 2; full at a >= 0.95, else
    // 0.2 + 0.8 (a / 0.95)^2.
    static float RunMagnitude(float a);

    void State_Attacking_Enter();
    void State_Attacking_Update();
    void State_PullingOut_Enter();
    void State_PullingOut_Update();

private:
    // Asks the target where to attack it and heads there.
    void AimAtAttackPos(GameEntity* target);
};

class AIAction_GLYD : public AIAction {
public:
    enum State { Orbit, Strafe };
    static const StateMachine<AIAction_GLYD>::State s_states[];
    // Rings of queued attackers lie this far apart; the run's exit point lies
    // this far beyond the ring.
    static constexpr float kRingStep = 150.0f;
    static constexpr float kStrafeBeyond = 300.0f;

    StateMachine<AIAction_GLYD>* m_pSM;
    AIMoveObject* m_pMove;  // the brain's
    AIAction_StrafingRun* m_pStrafingRun;
    AIAction_Orbit* m_pOrbit;
    // The actor in whose attacker queue this action stands. Held by handle:
    // the target may be torn down while the platform still circles it.
    GameActorHandle m_pQueuedOnTarget;
    float m_fOrbitCycleTime = 0.0f;
    float m_fOrbitRadius = 1300.0f;

    AIAction_GLYD(AIBrain* brain, AIMoveObject* move);
    ~AIAction_GLYD() override;
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    void DebugDraw() const override {}
    void SetParameters(float radius) { m_fOrbitRadius = radius; }

    // Chooses whom to attack and takes a place in its queue when that gains one.
    void EvaluateTargetSelection();
    // The ring to circle on: the queue position's, or a random one of four.
    float CalculateOrbitRange();
    // The place held in the queued target's queue, or -1.
    int QueuePosition() const;

    void State_Orbit_Enter();
    void State_Orbit_Update();
    void State_Orbit_Exit();
    void State_Strafe_Enter();
    void State_Strafe_Update();
    void State_Strafe_Exit();

private:
    void LeaveQueue();
};
