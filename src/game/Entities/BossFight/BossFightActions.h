#pragma once
// The bosses' fights, each one composite AI action made by name from the
// actor template's extra goal (the hover boss's in OrvanDraskActions.h).
// The sword bosses' are not built yet: only what the brain calls.
#include "game/Entities/BossFight/OrvanDraskActions.h"
#include "game/Entities/Brains/AIAction.h"
#include "qv/core/Debug.h"

class Varkos_Fight : public AIAction {
public:
    int m_stage = 0;
    Varkos_Fight(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_Varkos, brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void DoCustomAttack() { PLACEHOLDER(); }
};

class Nyxa_SuperJump : public AIAction {
public:
    explicit Nyxa_SuperJump(AIBrain* brain) : AIAction(AIACTION_Nyxa, brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
};

class NyxaFight : public AIAction {
public:
    AIAction* m_pActiveAction = nullptr;
    Nyxa_SuperJump m_jump;
    int m_stage = 0;
    NyxaFight(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_Nyxa, brain), m_jump(brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetStage(int stage) {
        PLACEHOLDER();
        m_stage = stage;
    }
    void DoCustomAttack() { PLACEHOLDER(); }
};
