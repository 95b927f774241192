#pragma once
// The bosses' fights, each one composite AI action made by name from the
// actor template's extra goal. Not built yet: only what the brain calls.
#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/BossFight/NyxaGoals.h"
#include "game/Entities/BossFight/VarkosGoals.h"
#include "qv/core/Debug.h"

// The first boss's fight and every sub-action of it.
class OrvanDrask_Action : public AIAction {
public:
    int m_stage = 0;
    OrvanDrask_Action(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_OrvanDrask, brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    virtual void DoCustomAttack() {}
};
class OrvanDrask_Fight1 : public OrvanDrask_Action {
public:
    using OrvanDrask_Action::OrvanDrask_Action;
};
class OrvanDrask_Fight2 : public OrvanDrask_Action {
public:
    using OrvanDrask_Action::OrvanDrask_Action;
};
class OrvanDrask_Fight3 : public OrvanDrask_Action {
public:
    using OrvanDrask_Action::OrvanDrask_Action;
};
