#pragma once
// The AI's attack action: it picks weapons and presses attacks at a target
// for a time. Not built yet: only what the brain calls of it.
#include "game/Entities/Brains/AIAction.h"
#include "qv/core/Debug.h"

class AIAction_Attack : public AIAction {
public:
    AIMoveObject* m_pMove;
    AIAction_Attack(AIBrain* brain, AIMoveObject* move) : AIAction(AIACTION_Attack, brain), m_pMove(move) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetParameters(GameEntity* target, float time, bool hold, bool mounted) {
        PLACEHOLDER();
        (void)target, (void)time, (void)hold, (void)mounted;
    }
};

// The sword fighter's combat: an attack action with its own type id.
class AIAction_VardanCombat : public AIAction_Attack {
public:
    AIAction_VardanCombat(AIBrain* brain, AIMoveObject* move) : AIAction_Attack(brain, move) {
        m_type = AIACTION_VardanCombat;
    }
    // The shield's step while the fighter rides.
    void UpdateShield() { PLACEHOLDER(); }
};
