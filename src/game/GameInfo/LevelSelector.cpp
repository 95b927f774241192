/*
 * Builds a table of level names with status masks from an ini file and answers which level a new
 * game starts in. Init opens and closes the file around InitFrom, which does the parsing and can
 * also be given an open file. The table is one heap block owned by the selector until Deinit or a
 * later table frees it.
 */
#include "game/GameInfo/LevelSelector.h"

#include <cstring>

#include "game/GameInfo/WorldInfo.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"

int LevelSelector_StatusBit(const char* word) {
    static const char* const kWords[] = {"unavailable", "available", "incomplete", "active", "fulfilled", "completed"};
    // The bit follows the word's place in the list: "active" is at index 3 and gives 1 << 3 = 8.
    // Case is ignored.
    for (int i = 0; i < 6; i++)
        if (word && Str_CompareIgnoreCase(word, kWords[i]) == 0) return 1 << i;
    return 0;
}

void LevelSelector::Init(const char* fileName) {
    pSelectInfo = nullptr;
    numSelectInfo = 0;
    pDefaultLevel = nullptr;
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    if (!ini.Init(fileName, 0, nullptr)) return;
    InitFrom(&ini);
    ini.Deinit();
}

void LevelSelector::InitFrom(QVIni* ini) {
    for (QVIniLine* l = ini->GetFirstLine(); l; l = ini->GetNextLine(l)) {
        if (!l->IsField("loadLevel")) continue;
        // A later table replaces an earlier one.
        if (pSelectInfo) QVH_FREE(pSelectInfo, __FILE__, __LINE__);
        pSelectInfo = nullptr;
        numSelectInfo = 0;
        // Counts every sub-line, so it is an upper bound: with three sub-lines of which two are
        // "select", three entries are allocated and numSelectInfo ends at 2.
        int n = l->GetNmbrOfSubLines();
        if (n <= 0) continue;
        pSelectInfo = (SelectInfo*)QVH_ALLOC(n * (int)sizeof(SelectInfo), __FILE__, __LINE__);
        if (!pSelectInfo) continue;
        memset(pSelectInfo, 0, n * sizeof(SelectInfo));
        for (QVIniLine* s = ini->GetSubLine(l); s && numSelectInfo < n; s = ini->GetNextLine(s)) {
            if (!s->IsField("select")) continue;
            SelectInfo& e = pSelectInfo[numSelectInfo++];
            for (QVIniLine* f = ini->GetSubLine(s); f; f = ini->GetNextLine(f)) {
                if (f->IsField("level")) {
                    const char* name = f->GetString(0);
                    QVString_CopySafe(e.name, name ? name : "", sizeof e.name);
                } else if (f->IsField("status")) {
                    // The words of one or more status lines add up: "available" and "active" give
                    // 2 | 8 = 10, and an unknown word adds 0.
                    for (int i = 0; i < f->dataCount; i++) e.statusCheck |= LevelSelector_StatusBit(f->GetString(i));
                }
                // "mission" is accepted; the mission is not looked up.
            }
        }
    }
}

void LevelSelector::Deinit() {
    if (pSelectInfo) QVH_FREE(pSelectInfo, __FILE__, __LINE__);
    pSelectInfo = nullptr;
    numSelectInfo = 0;
    pDefaultLevel = nullptr;
}

// The result can point into this table or the level list, so it must be copied before either is
// freed. It is never null.
const char* LevelSelector::GetStartLevel() {
    // No entry carries its mission, so none is chosen by a mission's state:
    // the default entry, else the start level of the level list.
    if (pDefaultLevel) return pDefaultLevel->name;
    WorldInfo* world = WorldInfo::Get();
    const LevelInfo* start = world ? world->pStartLevel : nullptr;
    return start && start->pName ? start->pName : "none";
}
