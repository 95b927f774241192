/*
 * Translates between level ids and entries of the world's level list by a fixed offset, and gives
 * null or -1 when the list is not loaded.
 */
#include "game/GameUser/PlayerLevels.h"

#include "game/GameInfo/WorldInfo.h"
#include "game/GameInfo/WorldLevel.h"
#include "qv/core/QVString.h"

namespace {
const int kFirstLevelEntry = 3;
}

// The bounds are tested on the entry, not the id: id 0 reads entry 3.
LevelInfo* PlayerLevels_Get(int id) {
    const WorldInfo* w = WorldInfo::Get();
    const int entry = id + kFirstLevelEntry;
    if (!w || !w->pLevelInfo || entry < 0 || entry >= w->levelInfoCount) return nullptr;
    return &w->pLevelInfo[entry];
}

// Undoes the offset, so a match at entry 5 returns 2. Entries without a name are skipped.
int PlayerLevels_IDFromName(const char* name) {
    const WorldInfo* w = WorldInfo::Get();
    if (!w || !w->pLevelInfo || !name) return -1;
    for (int i = 0; i < w->levelInfoCount; i++)
        if (w->pLevelInfo[i].pName && QVString_CaseCompare(w->pLevelInfo[i].pName, name) == 0)
            return i - kFirstLevelEntry;
    return -1;
}

const char* PlayerLevels_Name(const LevelInfo* level) { return level ? level->pName : nullptr; }

LevelInfo* PlayerLevels_Current() { return WorldLevel::pLive ? WorldLevel::pLive->pCurrLevel : nullptr; }
