#pragma once
// The robots' actions: the chameleon's cloaked roaming, the swarm robots'
// target and the mine layer's drop. Not built yet: only what the brain calls.
#include "game/Entities/Brains/AIAction.h"
#include "qv/core/Debug.h"

class AIAction_Attack;

class AIAction_Chameleon : public AIAction {
public:
    AIAction_Chameleon(AIBrain* brain, AIMoveObject* move, AIAction_Attack* attack)
        : AIAction(AIACTION_Chameleon, brain) {
        (void)move, (void)attack;
    }
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetParameters(float roam, const char* node) {
        PLACEHOLDER();
        (void)roam, (void)node;
    }
};

class AISwarmTarget : public AIAction {
public:
    AISwarmTarget(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_SwarmTarget, brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
};

class AIAction_MineDrop : public AIAction {
public:
    AIAction_MineDrop(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_MineDrop, brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
};
