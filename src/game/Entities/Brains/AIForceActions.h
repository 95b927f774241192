#pragma once
// The AI's use of the force. Not built yet: only what the brain calls.
#include "game/Entities/Brains/AIAction.h"
#include "qv/core/Debug.h"

class AIAction_UseForce : public AIAction {
public:
    bool m_bAutoTerminate = false;
    AIAction_UseForce(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_UseForce, brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetTarget(GameEntity* target, float dist, bool path) {
        PLACEHOLDER();
        (void)target, (void)dist, (void)path;
    }
};
