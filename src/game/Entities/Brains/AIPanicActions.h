#pragma once
// Running from danger: panic and the fall-back to a safer place. Not built
// yet: only what the brain calls of them.
#include "game/Entities/Brains/AIAction.h"
#include "qv/core/Debug.h"

class AIAction_Panic : public AIAction {
public:
    AIAction_Panic(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_Panic, brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetParameters(float time, GameEntity* cause) {
        PLACEHOLDER();
        (void)time, (void)cause;
    }
};

class AIAction_FallBack : public AIAction {
public:
    AIAction_FallBack(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_FallBack, brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetParameters(float time) {
        PLACEHOLDER();
        (void)time;
    }
};
