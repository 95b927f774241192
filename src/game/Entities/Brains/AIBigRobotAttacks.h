#pragma once
// The AI's attacks on the big robots. Not built yet: only what the brain calls.
#include "game/Entities/Brains/AIAction.h"
#include "qv/core/Debug.h"

class AIAction_AttackHarrierMekkan : public AIAction {
public:
    AIAction_AttackHarrierMekkan(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_AttackHarrierMekkan, brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetParameters(GameEntity* target, float time, bool hold) {
        PLACEHOLDER();
        (void)target, (void)time, (void)hold;
    }
};

class AIAction_AttackTrispindleMekkan : public AIAction {
public:
    AIAction_AttackTrispindleMekkan(AIBrain* brain, AIMoveObject*)
        : AIAction(AIACTION_AttackTrispindleMekkan, brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetParameters(GameEntity* target, float time, bool hold) {
        PLACEHOLDER();
        (void)target, (void)time, (void)hold;
    }
};
