#pragma once
// The robots' own actions. The chameleon robot's fight cycle: it hides in its
// cloak, jumps to a cover point near its target, waits there unseen, shows
// itself and fights through the brain's attack action until the enemy comes
// too close, it is hurt, it must reload or it has fired its secondary weapon,
// and then hides again; the sabotage robot runs the same cycle without a
// cloak of its own, fighting from its points with its cover routine. The
// swarm robot's claim of a ring round a sword hero, and the mine layer's
// single drop before it leaves the game.
#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/Brains/CoverPointSelector.h"

class AIAction_Attack;
class AIAction_SabotageCoverPointFight;
class CoverPoint;
class NNode;

class AIAction_Chameleon : public AIAction {
public:
    // Rows of s_states.
    enum ChameleonState {
        STATE_Idle = 0,
        STATE_Fight = 1,
        STATE_SabotageFight = 2,
        STATE_PhaseOut = 3,
        STATE_WaitHidden = 4,
        STATE_PhaseIn = 5,
        STATE_Count = 6,
    };

    StateMachine<AIAction_Chameleon>* m_pSM = nullptr;  // owned
    AIMoveObject* m_pMove;                               // the brain's
    AIAction_Attack* m_pAttack;                          // the brain's, run inside this one
    AIAction_SabotageCoverPointFight* m_pSabotageAttack = nullptr;  // owned; the sabotage robot only
    float m_fMaxRoamDistance = 0.0f;       // roam limit of the cover search
    NNode* m_pTargetNode = nullptr;        // guard node of the roam limit
    CoverPointSelector m_CoverPointSelector;
    CoverPoint* m_pCurrentCoverPoint = nullptr;  // the point held
    float m_timer = 0.0f;                  // per-state timer
    float m_fCycleTimer = 0.0f;            // cadence of the enemy-near test
    float m_fDisruptedTimer = 0.0f;        // before a robot whose cloak broke may hide from a near enemy
    float m_fHealthWhenLastAppeared = 0.0f;
    bool m_bStartedUsingSecondary = false;  // this fight has seen the secondary fire state

    static const StateMachine<AIAction_Chameleon>::State s_states[STATE_Count];

    AIAction_Chameleon(AIBrain* brain, AIMoveObject* move, AIAction_Attack* attack);
    ~AIAction_Chameleon() override;
    void SetParameters(float maxRoamDistance, NNode* targetNode);
    bool Reset() override;
    // Fails without a cloaking ability.
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    void DebugDraw() const override;

    // The current row of s_states; -1 for none.
    int GetState() const { return m_pSM ? m_pSM->iState : -1; }

    // A new point near the brain's acquired target, locked; none without a target or a free point.
    void FindCoverPoint();
    // Puts the robot on its point, facing its target.
    void TeleportToCoverPoint();
    // Every half second: an enemy within the escape distance; at any time: a
    // quarter of the robot's maximum health lost since it appeared.
    bool UpdateEnemyNearReaction();
    // The fight that suits the robot: its cover routine at a point, or the attack.
    void SwitchToFight();

    void State_Idle_Enter();
    void State_Idle_Update();
    void State_Fight_Enter();
    void State_Fight_Update();
    void State_Fight_Exit();
    void State_SabotageFight_Enter();
    void State_SabotageFight_Update();
    void State_SabotageFight_Exit();
    void State_PhaseOut_Enter();
    void State_PhaseOut_Update();
    void State_WaitHidden_Enter();
    void State_WaitHidden_Update();
    void State_WaitHidden_Exit();
    void State_PhaseIn_Enter();
    void State_PhaseIn_Update();

private:
    bool IsSabotageRobot() const { return m_pSabotageAttack != nullptr; }
    // Reloading: in a reload state, or the active item reloads.
    bool IsReloading() const;
};

class AISwarmTarget : public AIAction {
public:
    AISwarmTarget(AIBrain* brain, AIMoveObject* move);
    bool Activate(bool bMakeCurrent) override;
    void Deactivate() override;
    // Fails at once on an actor without a sabotage ability.
    Status Process() override;
};

class AIAction_MineDrop : public AIAction {
public:
    Actor* m_pActor;      // the brain's actor
    bool m_bDone = false;  // the secondary fire state has been seen

    AIAction_MineDrop(AIBrain* brain, AIMoveObject* move);
    bool Activate(bool bMakeCurrent) override;
    // Kills and despawns the robot unless it is dying already.
    void Deactivate() override;
    Status Process() override;
};
