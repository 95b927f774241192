// The AI brain's goals: the queue it takes and its current, interrupt and
// override goals.
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIGoal.h"
#include "game/Entities/Core/EntityQueries.h"

void AIBrain::SetGoals(AIGoalQueue* queue, const char* startName) {
    const bool otherQueue = queue != pGoals;
    pGoals = queue;
    SetInterruptGoal(nullptr);
    // An action that refuses interruption keeps the interrupt goal, but not
    // one of a queue the brain has let go: its owner may free it.
    if (otherQueue) pInterruptGoal = nullptr;
    pCurrentGoal = nullptr;
    pOverrideGoal = nullptr;
    if (!queue) return;
    for (int i = 1; i <= queue->current; i++) {
        AIGoal* g = queue->pQueue[i].item;
        g->SetOwner(this);
        g->Reset();
    }
    for (int i = 1; i <= queue->current && !pCurrentGoal; i++) {
        AIGoal* g = queue->pQueue[i].item;
        if (!g->IsAvailable()) continue;
        if (startName ? g->HasName(startName) : !g->IsInterrupt()) pCurrentGoal = g;
    }
}

bool AIBrain::SetGoal(const char* name) {
    Actor* actor = GetActor();
    if (actor && !Entity_IsEnabledInWorkingChunk(actor)) return false;
    if (!pGoals || (pCurrentGoal && pCurrentGoal->HasName(name))) return false;
    AIGoal* g = FindGoal(pGoals, name);
    if (!g) return false;
    g->Reset();
    pCurrentGoal = g;
    SetInterruptGoal(nullptr);
    SetOverrideGoal(nullptr);
    if (pCurrentAction) {
        pCurrentAction->Deactivate();
        pCurrentAction = nullptr;
    }
    return true;
}

void AIBrain::EnableGoal(const char* name) {
    if (AIGoal* g = FindGoal(pGoals, name)) g->Enable();
}

void AIBrain::DisableGoal(const char* name) {
    if (AIGoal* g = FindGoal(pGoals, name)) g->Disable();
}

bool AIBrain::IsGoalAvailable(const char* name) {
    AIGoal* g = FindGoal(pGoals, name);
    return g && g->IsAvailable();
}

void AIBrain::SetInterruptGoal(AIGoal* g) {
    if (pCurrentAction && !pCurrentAction->IsInterruptable()) return;
    if (pInterruptGoal) pInterruptGoal->SetUsed();
    pInterruptGoal = g;
}

void AIBrain::SetOverrideGoal(AIGoal* g) {
    // The goal deleted here may still run as the interrupt goal when an
    // action refused to let it go: it stops running with it.
    if (pOverrideGoal && pInterruptGoal == pOverrideGoal) pInterruptGoal = nullptr;
    // A goal let go by its own script is still inside its step: it is freed
    // when the step returns.
    if (pOverrideGoal && pOverrideGoal == m_pRunningOverrideGoal && pOverrideGoal != g)
        m_pReleasedOverrideGoal = pOverrideGoal;
    else if (pOverrideGoal != g)
        delete pOverrideGoal;
    pOverrideGoal = g;
}
