#pragma once
// Guarding a node or a place, in the open or from cover. Not built yet:
// only what the brain calls of it.
#include "game/Entities/Brains/AIAction.h"
#include "qv/core/Debug.h"

class AIAction_Attack;
class NNode;

class AIAction_Guard : public AIAction {
public:
    AIAction_Guard(AIBrain* brain, AIMoveObject* move, AIAction_Attack* attack) : AIAction(AIACTION_Guard, brain) {
        (void)move, (void)attack;
    }
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetParameters(NNode* node, float a, float b, float c, float d, bool e) {
        PLACEHOLDER();
        (void)node, (void)a, (void)b, (void)c, (void)d, (void)e;
    }
};
