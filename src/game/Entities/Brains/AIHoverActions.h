#pragma once
// The hover platform's attacks. Not built yet: only what the brain calls.
#include "game/Entities/Brains/AIAction.h"
#include "qv/core/Debug.h"

class AIAction_GLYD : public AIAction {
public:
    AIAction_GLYD(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_GLYD, brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetParameters(float radius) {
        PLACEHOLDER();
        (void)radius;
    }
};
