#pragma once
// The AI's use of the force: walking up to an entity (when asked) and
// pushing it, and the three presses (force blast, force throw, lightning)
// held on the brain until the actor has gone through the power's state.
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Brains/AIAction.h"

class AIAction_UseForce : public AIAction {
public:
    GameEntity* m_pTarget = nullptr;
    AIMoveObject* m_pMove;  // the brain's, not owned
    float m_distToTarget = 500.0f;
    bool m_bAutoTerminate = false;  // finish after the first push
    bool m_bPathToTarget = false;   // walk to the target first

    AIAction_UseForce(AIBrain* brain, AIMoveObject* move) : AIAction(AIACTION_UseForce, brain), m_pMove(move) {}
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void SetTarget(GameEntity* target, float distance, bool pathToTarget);
};

// Holds a press on the brain until the actor has been in the watched state
// and left it again; one frame after it leaves, the action finishes.
class AIAction_ForcePress : public AIAction {
public:
    bool m_bDone = false;  // the actor has been seen in the power's state

    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;

protected:
    AIAction_ForcePress(unsigned short type, AIBrain* brain, AttackType press, int state)
        : AIAction(type, brain), m_press(press), m_state(state) {}

private:
    AttackType m_press;
    int m_state;
};

class AIAction_ForceBlast : public AIAction_ForcePress {
public:
    explicit AIAction_ForceBlast(AIBrain* brain, AIMoveObject* = nullptr);
    // Read by the actor's force blast state.
    void SetParameters(bool large);
};

class AIAction_ForceThrow : public AIAction_ForcePress {
public:
    explicit AIAction_ForceThrow(AIBrain* brain, AIMoveObject* = nullptr);
    // The named entity becomes what the actor's throw power throws.
    void SetParameters(const char* name);
};

class AIAction_MorrakLightning : public AIAction_ForcePress {
public:
    explicit AIAction_MorrakLightning(AIBrain* brain, AIMoveObject* = nullptr);
    // Also steers toward the brain's target, which the lightning state turns into its yaw.
    Status Process() override;
};
