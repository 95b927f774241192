#pragma once
// An AI brain's goals: game scripts chosen from a queue sorted by weight. A
// goal's script starts actions through the AI script commands and waits
// while each runs; a goal with a condition script is an interrupt goal, which
// takes over whenever its condition holds.
#include "game/AI/AIData.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"

#include <new>

class AIBrain;
class ScriptInstance;

// Items kept by ascending weight in positions 1 to `current` (position 0 is
// not used), so that position 1 holds the item that comes first.
template <class T, class W>
class PriorityQueue : public QVHeapObject {
public:
    struct Bucket {
        T item;
        W weight;
    };
    Bucket* pQueue = nullptr;  // bucketCount + 1 buckets
    int bucketCount = 0;       // capacity
    int current = 0;           // number of items

    explicit PriorityQueue(int capacity) : bucketCount(capacity > 0 ? capacity : 0) {
        pQueue = (Bucket*)QV_ALLOC(sizeof(Bucket) * (bucketCount + 1));
        for (int i = 0; i <= bucketCount; i++) new (&pQueue[i]) Bucket{};
    }
    ~PriorityQueue() { QVH_FREE(pQueue, __FILE__, __LINE__); }
    PriorityQueue(const PriorityQueue&) = delete;
    PriorityQueue& operator=(const PriorityQueue&) = delete;

    // Inserts by weight after every item of an equal weight. A full queue
    // has its first item replaced and sunk by the heap rule.
    void AddOrdered(T item, W weight) {
        if (current < bucketCount) {
            int i = ++current;
            pQueue[i] = Bucket{item, weight};
            for (; i > 1 && pQueue[i].weight < pQueue[i - 1].weight; i--) Swap(&pQueue[i], &pQueue[i - 1]);
            return;
        }
        if (bucketCount == 0) return;
        pQueue[1] = Bucket{item, weight};
        for (int i = 1;;) {
            int child = 2 * i;
            if (child > current) break;
            if (child + 1 <= current && pQueue[child + 1].weight < pQueue[child].weight) child++;
            if (!(pQueue[child].weight < pQueue[i].weight)) break;
            Swap(&pQueue[i], &pQueue[child]);
            i = child;
        }
    }
    static void Swap(Bucket* a, Bucket* b) {
        const Bucket t = *a;
        *a = *b;
        *b = t;
    }
};

// One goal of one brain over a goal record that every brain made from the
// same record shares.
class AIGoal : public QVHeapObject {
public:
    AIBrain* pOwner = nullptr;
    unsigned int flags = 0;  // AIGOAL_Enabled only
    AIGoalData* pGoalData = nullptr;  // not owned
    ScriptInstance* pGoalScriptInstance = nullptr;       // owned
    ScriptInstance* pConditionScriptInstance = nullptr;  // owned; only with a condition script

    AIGoal(AIGoalData* data, AIBrain* brain);
    ~AIGoal();
    AIGoal(const AIGoal&) = delete;
    AIGoal& operator=(const AIGoal&) = delete;

    // Both scripts back to their starts for the owner's actor.
    void Reset();
    void SetOwner(AIBrain* brain);
    // One step of the goal script; false once it has ended.
    bool Process();
    // Runs the condition script from its start; true when its result is not 0.
    bool TestCondition();
    // Lets a goal script that waits for an action go on; whether it waited.
    bool ResumeScript();
    bool IsInterrupt() const { return pGoalData && pGoalData->pCompiledConditionScript; }
    bool IsInterruptable() const { return pGoalData && (pGoalData->flags & AIGOAL_Interruptable); }
    bool IsAvailable() const {
        const unsigned int spent = AIGOAL_SingleShot | AIGOAL_Used;
        return (flags & AIGOAL_Enabled) && !(pGoalData && (pGoalData->flags & spent) == spent);
    }
    void Enable() { flags |= AIGOAL_Enabled; }
    void Disable() { flags &= ~AIGOAL_Enabled; }
    // Marks a single-shot goal's shared record used (for every brain).
    void SetUsed() {
        if (pGoalData && (pGoalData->flags & AIGOAL_SingleShot)) pGoalData->flags |= AIGOAL_Used;
    }
    void ClearUsed() {
        if (pGoalData) pGoalData->flags &= ~AIGOAL_Used;
    }
    const char* GetName() const { return pGoalData ? pGoalData->pName : nullptr; }
    // The goal has that name (case ignored); false for a goal without one.
    bool HasName(const char* name) const;
};

typedef PriorityQueue<AIGoal*, float> AIGoalQueue;

// Builds a goal queue for a brain (or, with none, for a spawn slot): the
// special goal first (disabled, and the start goal of `main`), then the goals
// of `main` with their weights clamped to [0, 1], then those of `extra`
// unclamped. Goal records without a goal script make no goal.
void CreateGoals(PriorityQueue<AIGoal*, float>** out, AIBrainData* main, AIBrainData* extra, AIBrain* brain,
                 AIGoalData* special);
// Deletes every goal of the queue and the queue; clears the pointer.
void DestroyGoals(PriorityQueue<AIGoal*, float>** queue);
// The first goal of that name in queue order, or null.
AIGoal* FindGoal(PriorityQueue<AIGoal*, float>* queue, const char* name);
