/*
 * Wraps each goal's compiled scripts in script instances bound to the brain's actor, and builds,
 * searches and frees the queue that orders those goals. CreateGoals fills the queue from goal
 * records; Process then steps a goal script, while TestCondition reruns a condition script from
 * its start. The queue sorts ascending, so the weights of the two lists are negated to bring the
 * heaviest goal to the front. The goals belong to the queue, the records behind them do not.
 */
#include "game/Entities/Brains/AIGoal.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Script/Language/ScriptManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"

// The entity a goal's scripts run on: its brain's actor (none for a goal of
// a spawn slot that no brain has taken yet).
static GameEntity* OwnerActor(const AIBrain* brain) { return brain ? brain->GetActor() : nullptr; }

AIGoal::AIGoal(AIGoalData* data, AIBrain* brain) : pOwner(brain), flags(AIGOAL_Enabled), pGoalData(data) {
    GameEntity* actor = OwnerActor(brain);
    pGoalScriptInstance = ScriptManager::NewInstance(data->pCompiledGoalScript, actor, nullptr);
    if (data->pCompiledConditionScript)
        pConditionScriptInstance = ScriptManager::NewInstance(data->pCompiledConditionScript, actor, nullptr);
}

AIGoal::~AIGoal() {
    delete pGoalScriptInstance;
    delete pConditionScriptInstance;
}

void AIGoal::Reset() {
    GameEntity* actor = OwnerActor(pOwner);
    if (pGoalScriptInstance) pGoalScriptInstance->Reset(pGoalData->pCompiledGoalScript, actor, nullptr, nullptr);
    if (pConditionScriptInstance)
        pConditionScriptInstance->Reset(pGoalData->pCompiledConditionScript, actor, nullptr, nullptr);
}

// Both script instances are bound to the old owner's actor, so they start over for the new one and
// lose their progress.
void AIGoal::SetOwner(AIBrain* brain) {
    pOwner = brain;
    Reset();
}

bool AIGoal::Process() {
    // A disabled goal reports true, which means still running, so disabling a goal does not make
    // it look ended.
    if (!(flags & AIGOAL_Enabled) || !pGoalScriptInstance) return true;
    ScriptParam result;
    result.SetFloat(0.0f);
    return pGoalScriptInstance->Update(gUpdateTimeDelta, &result);
}

bool AIGoal::TestCondition() {
    if (!(flags & AIGOAL_Enabled) || !pConditionScriptInstance) return false;
    // The restart makes each test independent of the last. The result is preset to 0, so a script
    // that sets none counts as a condition that does not hold.
    pConditionScriptInstance->Reset(pGoalData->pCompiledConditionScript, OwnerActor(pOwner), nullptr, nullptr);
    ScriptParam result;
    result.SetFloat(0.0f);
    pConditionScriptInstance->Update(gUpdateTimeDelta, &result);
    return result.ConvertedFloat(pConditionScriptInstance) != 0.0f;
}

bool AIGoal::ResumeScript() { return pGoalScriptInstance && pGoalScriptInstance->Resume(); }

bool AIGoal::HasName(const char* name) const {
    const char* own = GetName();
    return own && name && QVString_CaseCompare(own, name) == 0;
}

// A goal for every record of the list that has a goal script, its weight made
// by `weigh`.
template <class Weigh>
static void AddGoals(AIGoalQueue* queue, AIBrainData* list, AIBrain* brain, Weigh weigh) {
    if (!list) return;
    for (int i = 0; i < list->iGoalCount; i++) {
        AIGoalData* data = &list->pGoals[i];
        if (data->pGoalScript) queue->AddOrdered(QV_NEW AIGoal(data, brain), weigh(data->fWeight));
    }
}

void CreateGoals(AIGoalQueue** out, AIBrainData* main, AIBrainData* extra, AIBrain* brain, AIGoalData* special) {
    // Counts records without a goal script too, so the queue cannot fill up here; a full queue
    // would overwrite a goal pointer that nothing else holds.
    const int capacity = (main ? main->iGoalCount : 0) + (extra ? extra->iGoalCount : 0) + (special ? 1 : 0);
    AIGoalQueue* queue = QV_NEW AIGoalQueue(capacity);
    *out = queue;
    if (special) {
        if (main) main->pStartGoal = special->pName;
        queue->AddOrdered(QV_NEW AIGoal(special, brain), special->fWeight);
        // The special goal is still alone in the queue, so it must be at position 1; after
        // AddGoals that would no longer be certain.
        queue->pQueue[1].item->Disable();
    }
    // A brain's own goals weigh at most 1; the second list may weigh more.
    AddGoals(queue, main, brain, [](float w) { return -(w < 0.0f ? 0.0f : w > 1.0f ? 1.0f : w); });
    // A weight of 3 becomes -3 and sorts ahead of all goals of the main list, whose sort values
    // stay between -1 and 0.
    AddGoals(queue, extra, brain, [](float w) { return -w; });
}

void DestroyGoals(AIGoalQueue** queue) {
    if (!*queue) return;
    for (int i = 1; i <= (*queue)->current; i++) delete (*queue)->pQueue[i].item;
    delete *queue;
    *queue = nullptr;
}

AIGoal* FindGoal(AIGoalQueue* queue, const char* name) {
    if (!queue) return nullptr;
    for (int i = 1; i <= queue->current; i++)
        if (queue->pQueue[i].item->HasName(name)) return queue->pQueue[i].item;
    return nullptr;
}
