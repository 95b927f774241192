// The actions an actor template can name as its extra goal, made by name.
// The rows are static and shared by every brain; the table chains them in
// eight buckets of the engine's case-folding name hash.
#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/Brains/AIVardanCombat.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIRobotActions.h"
#include "game/Entities/BossFight/BossFightActions.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"

namespace {

struct ActionTableRow {
    const char* pName;
    AIAction* (*pCreate)(AIBrain* brain, AIMoveObject* move);
    int useCount;
    ActionTableRow* pNext;  // the next row of the same bucket
};

constexpr int kActionTableBuckets = 8;

// The row with the null name ends the loops below, so it must stay last. An action can be created
// by name only if it has a row here.
ActionTableRow actionTable[] = {
    {"AIAction_VardanCombat", ActionCreatorHelper<AIAction, AIAction_VardanCombat>::Create, 0, nullptr},
    {"OrvanDrask_Fight1", ActionCreatorHelper<AIAction, OrvanDrask_Fight1>::Create, 0, nullptr},
    {"OrvanDrask_Fight2", ActionCreatorHelper<AIAction, OrvanDrask_Fight2>::Create, 0, nullptr},
    {"OrvanDrask_Fight3", ActionCreatorHelper<AIAction, OrvanDrask_Fight3>::Create, 0, nullptr},
    {"Varkos_Fight", ActionCreatorHelper<AIAction, Varkos_Fight>::Create, 0, nullptr},
    {"AISwarmTarget", ActionCreatorHelper<AIAction, AISwarmTarget>::Create, 0, nullptr},
    {"MineDrop", ActionCreatorHelper<AIAction, AIAction_MineDrop>::Create, 0, nullptr},
    {"NyxaFight", ActionCreatorHelper<AIAction, NyxaFight>::Create, 0, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The named hash table over the rows: "Action Table".
struct ActionTableHash {
    const char* pName = nullptr;
    ActionTableRow* buckets[kActionTableBuckets] = {};
    int entryCount = 0;
    bool bCreated = false;
};
ActionTableHash actionTableHash;

}  // namespace

void AIBrain::CreateActionTable() {
    ActionTableHash& t = actionTableHash;
    // The rows are shared, so a second call must not link them again: a row pushed twice could end
    // up pointing at itself.
    if (t.bCreated) return;
    t = ActionTableHash();
    t.pName = "Action Table";
    t.bCreated = true;
    for (ActionTableRow* row = actionTable; row->pName; row++) {
        // The head is taken by reference, so the assignment below updates the bucket itself. Each
        // row goes in front, which means later rows of a bucket are searched first.
        ActionTableRow*& head = t.buckets[QVUtil_StringHash(row->pName, kActionTableBuckets)];
        row->pNext = head;
        head = row;
        // One use is what lets the decrement in DestroyActionTable reach zero and unlink the row.
        row->useCount = 1;
        t.entryCount++;
    }
}

void AIBrain::DestroyActionTable() {
    ActionTableHash& t = actionTableHash;
    if (!t.bCreated) return;
    for (ActionTableRow* row = actionTable; row->pName; row++) {
        if (--row->useCount > 0) continue;
        // Walks the links rather than the rows, so removing the first row of a bucket and removing
        // a later one are the same assignment.
        for (ActionTableRow** at = &t.buckets[QVUtil_StringHash(row->pName, kActionTableBuckets)]; *at;
             at = &(*at)->pNext)
            if (*at == row) {
                *at = row->pNext;
                row->pNext = nullptr;
                t.entryCount--;
                break;
            }
    }
    // Clears the created flag too, after which CreateAction returns null until the table is built
    // again.
    t = ActionTableHash();
}

AIAction* AIBrain::CreateAction(const char* name, AIMoveObject* move) {
    // The bucket count must match the one used for insertion, or the search looks in the wrong
    // chain. Each match makes a new action, and the table keeps no pointer to it.
    if (!name || !actionTableHash.bCreated) return nullptr;
    for (ActionTableRow* row = actionTableHash.buckets[QVUtil_StringHash(name, kActionTableBuckets)]; row;
         row = row->pNext)
        if (QVString_CaseCompare(row->pName, name) == 0) return row->pCreate(this, move);
    return nullptr;
}
