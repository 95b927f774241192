/*
 * Turns the level list into three flat arrays of chunk groups, levels and chunks, and looks
 * entries up by name. ParseOpenLevelsIni counts the entries, allocates the arrays, fills them line
 * by line through the LoadLine methods, and only then links chunks to their groups and to other
 * chunks. Each LoadLine returns true when the key was its own, so loaders can be tried one after
 * another. The records point at one another inside the arrays, which therefore stay in place until
 * Deinit frees them together.
 */
#include "game/GameInfo/WorldInfo.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gameplay/TZProp.h"
#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"

const char* const kLevelsIniName = "levels.ini";
// Points into pChunkGroups and is shared by all chunks that name no group of their own; Deinit has
// to clear it with the array.
ChunkGroupInfo* ChunkInfo::pDefaultChunkGroup = nullptr;

namespace {

// Where a line of the level list sits, for messages: "global", or the level
// and chunk it belongs to.
struct Where {
    const char* level = nullptr;
    const char* chunk = nullptr;
    const char* group = nullptr;
};
// Points at a Where on the stack of the function now parsing, so it must be reset or restored
// before that variable goes out of scope. Null makes messages say "global".
const Where* gWhere = nullptr;

void Report(const char* key, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Report(const char* key, const char* format, ...) {
    char text[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    char section[160] = "global";
    // The chunk case is tested first, because a chunk's Where has its level set as well.
    if (gWhere && gWhere->level && gWhere->chunk)
        snprintf(section, sizeof section, "level \"%s\" chunk \"%s\"", gWhere->level, gWhere->chunk);
    else if (gWhere && gWhere->level)
        snprintf(section, sizeof section, "level \"%s\"", gWhere->level);
    else if (gWhere && gWhere->group)
        snprintf(section, sizeof section, "global chunkGroup \"%s\"", gWhere->group);
    OSReport("%s: [%s] key \"%s\": %s\n", kLevelsIniName, section, key, text);
}

bool Named(QVIniLine* line, const char* name) { return line->IsField(name); }

// A size: "N mb", "N kb", "N bytes" (the unit may also follow in the same
// value), a plain number of bytes, or "default" (0). False for anything else.
bool ParseSize(QVIniLine* line, int* out) {
    const char* first = line->GetString(0);
    if (!first) return false;
    char text[64];
    const char* second = line->GetString(1);
    // Joining the first two values lets "2 mb" read the same whether the ini split it into two
    // values or kept it as one.
    snprintf(text, sizeof text, "%s%s%s", first, second ? " " : "", second ? second : "");
    if (Str_CompareIgnoreCase(text, "default") == 0) {
        *out = 0;
        return true;
    }
    char* end = nullptr;
    double number = strtod(text, &end);
    // Written as a negated comparison so that NaN, which strtod accepts as text, is refused along
    // with negative numbers.
    if (end == text || !(number >= 0)) return false;
    while (*end == ' ') end++;
    double scale = 1;
    if (*end == 0 || Str_CompareIgnoreCase(end, "bytes") == 0) {
        // Whole bytes; the range is checked below, on the number itself.
        if (*end == 0 && number != std::floor(number)) return false;
    } else if (Str_CompareIgnoreCase(end, "mb") == 0) {
        scale = 1024.0 * 1024.0;
    } else if (Str_CompareIgnoreCase(end, "kb") == 0) {
        scale = 1024.0;
    } else {
        return false;
    }
    double bytes = number * scale;
    // Checked before the cast, because converting a double outside int's range is undefined. 2047
    // mb is 2146435072 and passes; 2048 mb is 2147483648 and is refused, while 1.5 mb gives
    // 1572864.
    if (bytes > 2147483647.0) return false;
    *out = (int)bytes;
    return true;
}

// A size key: both fields get the value; a bad value is reported and leaves
// them alone.
bool LoadSize(QVIniLine* line, const char* key, int* first, int* second) {
    if (!Named(line, key)) return false;
    int v = 0;
    if (!ParseSize(line, &v)) {
        const char* a = line->GetString(0);
        const char* b = line->GetString(1);
        Report(key, "bad size \"%s%s%s\" (a number with mb, kb or bytes, or default)", a ? a : "", b ? " " : "",
               b ? b : "");
        // True means that the key matched, not that the value was good, so the caller does not go
        // on to try the line against other keys.
        return true;
    }
    *first = v;
    if (second) *second = v;
    return true;
}

bool LoadStr(QVIniLine* line, const char* key, const char** out) { return line->LoadString(key, out); }

// Trooper characters go to their own list of a level's player names.
bool IsVexanName(const char* name) {
    // These match anywhere in the name and with exact case: "VexanGuard" is taken, "vexanguard" is
    // not.
    static const char* const kVexan[] = {"Tallek", "Vexan", "Tavik", "Haskel", "Switch", "Harl"};
    for (const char* v : kVexan)
        if (strstr(name, v)) return true;
    return false;
}

void LoadChunkNames(QVIniLine* line, const char* key, const char** names, int* count) {
    int n = line->dataCount;
    if (n > LEVELINFO_MAX_CHUNK_NAMES) {
        Report(key, "%d chunk names; only the first %d are kept", n, LEVELINFO_MAX_CHUNK_NAMES);
        n = LEVELINFO_MAX_CHUNK_NAMES;
    }
    *count = n;
    for (int i = 0; i < n; i++) names[i] = line->GetString(i);
}

template <class T>
T* AllocArray(int count) {
    // Null stands for both an empty list and a failed allocation. The memory is only zeroed and no
    // constructor runs, so a default other than zero has to be set by the type's Init or by the
    // parser.
    if (count <= 0) return nullptr;
    T* p = (T*)QVH_ALLOC((int)sizeof(T) * count, __FILE__, __LINE__);
    if (p) memset((void*)p, 0, sizeof(T) * (size_t)count);
    return p;
}

}  // namespace

bool ChunkGroupInfo::LoadLine(QVIniLine* line) {
    // One "size" value goes to both fields. The same holds for "mem2Size" further down, while
    // "soundSize" has no second field.
    if (LoadSize(line, "size", &size, &compareSize)) return true;
    if (LoadSize(line, "soundSize", &soundSize, nullptr)) return true;
    if (line->LoadInt("soundCount", &soundCount)) return true;
    if (line->LoadInt("count", &count)) return true;
    if (line->LoadBool("global", &bGlobal)) return true;
    if (LoadSize(line, "mem2Size", &sizeMem2, &compareSizeMem2)) return true;
    return false;
}

// Sets every default before the chunk's sub-lines are read, so a chunk without a "msgMemSize" line
// keeps 8192.
void ChunkInfo::Init(const char* name, LevelInfo* level) {
    pName = name;
    pMapName = nullptr;
    pGroup = nullptr;
    pGroupName = nullptr;
    pLevel = level;
    pDependantChunkName = nullptr;
    pDependantChunkInfo = nullptr;
    pAliasChunkName = nullptr;
    pAliasChunkInfo = nullptr;
    otherChunksDependOnMe = false;
    chunkIsDisabled = false;
    msgMemSize = 8192;
    pSlot = nullptr;
}

bool ChunkInfo::LoadLine(QVIniLine* line) {
    if (LoadStr(line, "chunkGroup", &pGroupName)) return true;
    if (LoadStr(line, "mapName", &pMapName)) return true;
    if (LoadStr(line, "depend", &pDependantChunkName)) return true;
    if (LoadStr(line, "alias", &pAliasChunkName)) return true;
    if (line->LoadInt("msgMemSize", &msgMemSize)) return true;
    return false;
}

// Turns the names read from the file into pointers. It can run only when all groups and chunks
// have been read, since a name may refer to a chunk further down. A name that is not found is
// reported and leaves its pointer null; a chunk with no group name takes the default group, which
// is null if none was set.
void ChunkInfo::Resolve(WorldInfo* world) {
    Where where;
    where.level = pLevel ? pLevel->pName : nullptr;
    where.chunk = pName;
    const Where* saved = gWhere;
    gWhere = &where;
    if (pGroupName) {
        pGroup = world->GetChunkGroup(pGroupName);
        if (!pGroup) Report("chunkGroup", "no chunk group \"%s\"; the chunk gets no slot", pGroupName);
    } else {
        pGroup = pDefaultChunkGroup;
    }
    if (pDependantChunkName) {
        // The null level searches the chunks of every level, so a chunk may depend on one that
        // belongs to another level.
        pDependantChunkInfo = world->GetChunk(pDependantChunkName, nullptr);
        if (!pDependantChunkInfo) Report("depend", "no chunk \"%s\"; loaded without it", pDependantChunkName);
    }
    if (pAliasChunkName) {
        pAliasChunkInfo = world->GetChunk(pAliasChunkName, nullptr);
        if (!pAliasChunkInfo) Report("alias", "no chunk \"%s\"; loaded under its own name", pAliasChunkName);
    }
    gWhere = saved;
}

bool LightInfo::LoadLine(QVIniLine* line) {
    if (line->LoadVector4("lights.ambient", &ambient)) return true;
    // Tries the three lights in turn: for i = 1 the keys are "lights.col1" and "lights.dir1".
    for (int i = 0; i < 3; i++) {
        char key[32];
        snprintf(key, sizeof key, "lights.col%d", i);
        if (line->LoadVector4(key, &colour[i])) return true;
        snprintf(key, sizeof key, "lights.dir%d", i);
        if (line->LoadVector3(key, &direction[i])) return true;
    }
    return false;
}

bool LensFlareInfo::LoadLine(QVIniLine* line) {
    if (LoadStr(line, "SunMaterial", &pSunName)) return true;
    if (LoadStr(line, "FlareMaterial", &pFlareName)) return true;
    if (line->LoadBool("SunFlare", &bSunFlare)) return true;
    if (line->LoadBool("Rotating", &bRotate)) return true;
    if (line->LoadFloat("FlareScale", &sizeScale)) return true;
    if (line->LoadFloat("FlareMinSize", &nearScale)) return true;
    if (line->LoadFloat("FlareMaxSize", &farScale)) return true;
    if (line->LoadFloat("FlareXScale", &fXScale)) return true;
    if (line->LoadFloat("FlareYScale", &fYScale)) return true;
    if (line->LoadFloat("MinAlphaDropoff", &minAlphaDropoff)) return true;
    if (line->LoadFloat("MaxAlphaDropoff", &maxAlphaDropoff)) return true;
    return false;
}

// An AIHeap number: a whole number from `least` up that fits an int; a bad
// one is reported and the value kept.
static void LoadHeapNumber(QVIniLine* line, const char* key, int least, int* out) {
    const char* s = line->GetString(0);
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left from an
    // earlier call would refuse a good number.
    errno = 0;
    const long v = s ? strtol(s, &end, 10) : 0;
    // The test on *end refuses trailing text such as "64kb". The upper limit matters where long is
    // wider than int; where both have 32 bits, errno catches the overflow.
    if (!s || end == s || *end || errno || v < least || v > 2147483647L) {
        Report(key, "AIHeap %s \"%s\" is not a whole number from %d up; %d is kept", key, s ? s : "", least, *out);
        return;
    }
    *out = (int)v;
}

bool AIHeapInfo::LoadLine(QVIniLine* line) {
    if (!Named(line, "AIHeap")) return false;
    QVIni* ini = line->GetIni();
    for (QVIniLine* sub = ini ? ini->GetSubLine(line) : nullptr; sub; sub = ini->GetNextLine(sub)) {
        if (sub->IsField("size"))
            LoadHeapNumber(sub, "size", 1, &size);
        else if (sub->IsField("numTempAllocs"))
            LoadHeapNumber(sub, "numTempAllocs", 0, &numTAllocs);
    }
    // The line is taken even without sub-lines, and unknown sub-keys are passed over; both numbers
    // then keep their values.
    return true;
}

void LevelInfo::Init() {
    // Wipes the whole record, pName included, so the caller sets the name afterwards. The lines
    // below then give the fields whose default is not zero.
    memset((void*)this, 0, sizeof *this);
    pArtefacts[0] = pArtefacts[1] = -1;
    iMedalSilver = iMedalGold = iMedalPlatinum = -1;
    spawnPointDistanceModifier = 1.0f;
    fogNearPlane = 1000.0f;
    fogFarPlane = 10000.0f;
    fogColor = QVVector3(1.0f, 1.0f, 1.0f);
    bAllowForcePoints = true;
    teamManagerMaxVisDist = 50.0f;
    teamManagerMaxRayDistance = 10.0f;
    lensFlareData.fXScale = 1.0f;
    lensFlareData.fYScale = 1.0f;
    tempObstructionPoolSize = 32;
    bUseFSGlow = true;
    fsGlowThreshold = 0.615f;
    matGlowThreshold = 0.615f;
    TZPropDescriptor::distanceCalcModifier = 1.0f;
}

bool LevelInfo::LoadLine(QVIniLine* line, ChunkInfo** nextChunk) {
    QVIni* ini = line->GetIni();
    if (Named(line, "chunk")) {
        // The cursor runs through the one chunk array shared by all levels and moves on by one for
        // each "chunk" line. A level's chunks therefore lie side by side, and the counting pass
        // must have counted the same lines or the cursor would leave the array.
        ChunkInfo* chunk = *nextChunk;
        chunk->Init(line->GetString(0), this);
        Where where;
        where.level = pName;
        where.chunk = chunk->pName;
        // The level's own Where is put back after the chunk, so that messages about the level's
        // later lines name the level again.
        const Where* saved = gWhere;
        gWhere = &where;
        for (QVIniLine* sub = ini->GetSubLine(line); sub; sub = ini->GetNextLine(sub)) chunk->LoadLine(sub);
        gWhere = saved;
        *nextChunk = chunk + 1;
        return true;
    }
    if (Named(line, "ppPlayerName")) {
        const char* name = line->GetString(0);
        if (!name) return true;
        if (IsVexanName(name)) {
            // Each of the two lists has its own limit; a name beyond it is dropped, but the line
            // still counts as handled.
            if (numVexanNames < LEVELINFO_MAX_PLAYER_NAMES) ppVexanNames[numVexanNames++] = name;
        } else if (numPlayerNames < LEVELINFO_MAX_PLAYER_NAMES) {
            ppPlayerNames[numPlayerNames++] = name;
        }
        return true;
    }
    if (Named(line, "pArtifacts")) {
        numArtefacts = 0;
        int filled = 0;
        for (QVIniLine* sub = ini->GetSubLine(line); sub; sub = ini->GetNextLine(sub)) {
            numArtefacts++;
            if (sub->IsField("pArtefacts") && filled < LEVELINFO_MAX_ARTEFACTS) pArtefacts[filled++] = sub->GetInt(0);
        }
        return true;
    }
    if (Named(line, "primaryChunks")) {
        LoadChunkNames(line, "primaryChunks", pPrimaryChunks, &primaryChunkCount);
        return true;
    }
    if (Named(line, "secondaryChunks")) {
        LoadChunkNames(line, "secondaryChunks", pSecondaryChunks, &secondaryChunkCount);
        return true;
    }
    if (Named(line, "DrawDistanceModifier")) {
        // Goes to the static in TZPropDescriptor and not to a field of this level.
        TZPropDescriptor::distanceCalcModifier = line->GetFloat(0);
        return true;
    }
    if (LoadStr(line, "music", &pMusic)) return true;
    if (LoadStr(line, "PathFindingFile", &pPathDataFileName)) return true;
    if (LoadStr(line, "pScriptOnLoadStart", &pScriptOnLoadStart)) return true;
    if (LoadStr(line, "pNextLevelName", &pNextLevelName)) return true;
    if (line->LoadInt("numChallenges", &numChallenges)) return true;
    if (line->LoadInt("iMedalSilver", &iMedalSilver)) return true;
    if (line->LoadInt("iMedalGold", &iMedalGold)) return true;
    if (line->LoadInt("iMedalPlatinum", &iMedalPlatinum)) return true;
    if (line->LoadBool("bMedalsForTime", &bMedalsForTime)) return true;
    if (line->LoadInt("LevelChunkSize", &levelChunkSizeOverride)) return true;
    if (line->LoadInt("LevelChunkCount", &levelChunkCount)) return true;
    if (line->LoadInt("WorldChunkSize", &worldChunkSizeOverride)) return true;
    if (line->LoadInt("WorldChunkCount", &worldChunkCount)) return true;
    if (line->LoadInt("WorldChunkSizeMem2", &worldChunkSizeOverrideMem2)) return true;
    if (line->LoadInt("LevelChunkSizeMem2", &levelChunkSizeOverrideMem2)) return true;
    // The lights, and the lens flare below, recognise their own keys; false means that the line
    // was not theirs and the search goes on.
    if (lights.LoadLine(line)) return true;
    if (line->LoadFloat("spawnPointDistanceModifier", &spawnPointDistanceModifier)) return true;
    if (line->LoadFloat("fogNearPlane", &fogNearPlane)) return true;
    if (line->LoadFloat("fogFarPlane", &fogFarPlane)) return true;
    if (line->LoadVector3("fogColor", &fogColor)) return true;
    if (line->LoadBool("bAllowForcePoints", &bAllowForcePoints)) return true;
    if (line->LoadBool("bVexanLevel", &bVexanLevel)) return true;
    if (line->LoadInt("numPlayers", &numPlayers)) return true;
    if (LoadStr(line, "player1CharacterName", &pPlayerInfo[0].pCharacterName)) return true;
    if (line->LoadInt("player1ID", &pPlayerInfo[0].playerPropID)) return true;
    if (LoadStr(line, "player2CharacterName", &pPlayerInfo[1].pCharacterName)) return true;
    if (line->LoadInt("player2ID", &pPlayerInfo[1].playerPropID)) return true;
    if (line->LoadFloat("teamManagerMaxVisDist", &teamManagerMaxVisDist)) return true;
    if (line->LoadFloat("teamManagerMaxRayDistance", &teamManagerMaxRayDistance)) return true;
    if (lensFlareData.LoadLine(line)) return true;
    if (line->LoadFloat("overrideForceRadius", &overrideForceRadius)) return true;
    if (line->LoadInt("TempObstructionPoolSize", &tempObstructionPoolSize)) return true;
    if (line->LoadBool("bIsMultiplayer", &bIsMultiplayer)) return true;
    if (LoadStr(line, "loadingImage", &pLoadingImage)) return true;
    if (line->LoadBool("useFSGlow", &bUseFSGlow)) return true;
    if (line->LoadFloat("fsGlowThreshold", &fsGlowThreshold)) return true;
    if (line->LoadFloat("matGlowThreshold", &matGlowThreshold)) return true;
    if (line->LoadBool("bUseDepthOfField", &bUseDepthOfField)) return true;
    if (line->LoadBool("bVexansStartWithJetpack", &bVexansStartWithJetpack)) return true;
    return false;
}

LevelInfo* WorldInfo::ParseLevelsIni() {
    // A failed load is reported, yet parsing still runs, because it is what sets the counts and
    // pointers to an empty state.
    if (!levelsIni.Init(kLevelsIniName, 0, nullptr)) OSReport("%s: not found or damaged; no levels\n", kLevelsIniName);
    return ParseOpenLevelsIni();
}

LevelInfo* WorldInfo::ParseOpenLevelsIni() {
    chunkGroupCount = levelInfoCount = chunkInfoCount = cellInfoCount = 0;
    availableFrameTime = 1.0f;
    bIsPlayerControlled[0] = true;
    bIsPlayerControlled[1] = false;
    bOverrideLevelChars = false;
    bReplayMode = false;
    memset(overrideCharNames, 0, sizeof overrideCharNames);
    memset((void*)pPlayerInfo, 0, sizeof pPlayerInfo);
    // These pointers are overwritten without being freed, so Deinit has to run before the list is
    // parsed a second time.
    pStartLevel = nullptr;
    pLevelInfo = nullptr;
    pChunkInfo = nullptr;
    pChunkGroups = nullptr;

    // Both passes must select lines by the same keys, as the first sizes the arrays that the
    // second fills without a bounds check. Two "chunkGroup" lines and two levels with 3 and 4
    // chunks give counts of 2, 2 and 7.
    QVIni* ini = &levelsIni;
    // Counting pass.
    for (QVIniLine* l = ini->GetFirstLine(); l; l = ini->GetNextLine(l)) {
        if (l->IsField("global")) {
            for (QVIniLine* s = ini->GetSubLine(l); s; s = ini->GetNextLine(s))
                if (s->IsField("chunkGroup")) chunkGroupCount++;
        } else if (l->IsField("level")) {
            levelInfoCount++;
            for (QVIniLine* s = ini->GetSubLine(l); s; s = ini->GetNextLine(s))
                if (s->IsField("chunk")) chunkInfoCount++;
        }
    }
    pChunkGroups = AllocArray<ChunkGroupInfo>(chunkGroupCount);
    pLevelInfo = AllocArray<LevelInfo>(levelInfoCount);
    pChunkInfo = AllocArray<ChunkInfo>(chunkInfoCount);
    for (int i = 0; i < levelInfoCount; i++) pLevelInfo[i].spawnPointDistanceModifier = 1.0f;

    // Filling pass.
    ChunkGroupInfo* group = pChunkGroups;
    LevelInfo* level = pLevelInfo;
    ChunkInfo* chunk = pChunkInfo;
    const char* startLevel = nullptr;
    for (QVIniLine* l = ini->GetFirstLine(); l; l = ini->GetNextLine(l)) {
        if (l->IsField("global")) {
            gWhere = nullptr;
            for (QVIniLine* s = ini->GetSubLine(l); s; s = ini->GetNextLine(s)) {
                if (s->IsField("chunkGroup")) {
                    group->pName = s->GetString(0);
                    Where where;
                    where.group = group->pName;
                    // The Where lives only inside this block, so gWhere goes back to null before
                    // the block ends.
                    gWhere = &where;
                    for (QVIniLine* g = ini->GetSubLine(s); g; g = ini->GetNextLine(g)) group->LoadLine(g);
                    gWhere = nullptr;
                    group++;
                } else if (s->IsField("defaultChunkGroup")) {
                    const char* name = s->GetString(0);
                    // The search covers the whole array, but groups not yet read still have a null
                    // name from the zeroed allocation and are skipped. Only a group above this
                    // line can be found.
                    ChunkInfo::pDefaultChunkGroup = GetChunkGroup(name);
                    if (!ChunkInfo::pDefaultChunkGroup)
                        Report("defaultChunkGroup", "no chunk group \"%s\" before this line", name ? name : "");
                } else if (s->LoadFloat("availableFrameTime", &availableFrameTime) ||
                           s->LoadInt("numPlayers", &numPlayers) ||
                           LoadStr(s, "player1CharacterName", &pPlayerInfo[0].pCharacterName) ||
                           LoadStr(s, "player2CharacterName", &pPlayerInfo[1].pCharacterName) ||
                           s->LoadInt("player1ID", &pPlayerInfo[0].playerPropID) ||
                           s->LoadInt("player2ID", &pPlayerInfo[1].playerPropID) ||
                           LoadStr(s, "startLevel", &startLevel)) {
                } else {
                    // Reached only when no loader in the chain above took the line; the first one
                    // that matches has stored its value and stops the chain, which is why its body
                    // is empty.
                    aiHeapInfo.LoadLine(s);
                }
            }
        } else if (l->IsField("level")) {
            level->Init();
            level->pName = l->GetString(0);
            Where where;
            where.level = level->pName;
            gWhere = &where;
            // The address of the chunk cursor is passed, so the next level goes on where this one
            // stopped.
            for (QVIniLine* s = ini->GetSubLine(l); s; s = ini->GetNextLine(s)) level->LoadLine(s, &chunk);
            gWhere = nullptr;
            level++;
        }
    }

    // Runs after the filling pass, when every name is in place and the order of the file no longer
    // matters.
    for (int i = 0; i < chunkInfoCount; i++) pChunkInfo[i].Resolve(this);
    for (int i = 0; i < chunkGroupCount; i++) {
        // Keeps the values from the file beside the working ones: a group with count 4 starts with
        // both count and defaultCount at 4.
        pChunkGroups[i].defaultCount = pChunkGroups[i].count;
        pChunkGroups[i].defaultSize = pChunkGroups[i].size;
        pChunkGroups[i].defaultSizeMem2 = pChunkGroups[i].sizeMem2;
    }
    if (startLevel) {
        // Only the name was stored while reading, since the global section may stand above the
        // levels it refers to. Without the key, or with an unknown name, the start level stays
        // null and so does the result.
        pStartLevel = GetLevel(startLevel);
        if (!pStartLevel) Report("startLevel", "no level \"%s\"", startLevel);
    }
    return pStartLevel;
}

void WorldInfo::Deinit() {
    if (pChunkInfo) QVH_FREE(pChunkInfo, __FILE__, __LINE__);
    if (pLevelInfo) QVH_FREE(pLevelInfo, __FILE__, __LINE__);
    if (pChunkGroups) QVH_FREE(pChunkGroups, __FILE__, __LINE__);
    // Parsing sets the count to 0 but leaves pCellInfo alone, so the count decides whether the
    // pointer may be freed.
    if (cellInfoCount && pCellInfo) QVH_FREE(pCellInfo, __FILE__, __LINE__);
    pChunkInfo = nullptr;
    pLevelInfo = nullptr;
    pChunkGroups = nullptr;
    pCellInfo = nullptr;
    chunkInfoCount = levelInfoCount = chunkGroupCount = cellInfoCount = 0;
    pStartLevel = nullptr;
    ChunkInfo::pDefaultChunkGroup = nullptr;
    // The ini files are closed last, after the records filled from their lines are gone.
    cellsIni.Deinit();
    levelsIni.Deinit();
}

LevelInfo* WorldInfo::GetLevel(const char* name) const {
    if (!name) return nullptr;
    // Case is ignored, unnamed levels are skipped, and of two levels with the same name the first
    // in the file wins.
    for (int i = 0; i < levelInfoCount; i++)
        if (pLevelInfo[i].pName && Str_CompareIgnoreCase(pLevelInfo[i].pName, name) == 0) return &pLevelInfo[i];
    return nullptr;
}

ChunkGroupInfo* WorldInfo::GetChunkGroup(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < chunkGroupCount; i++)
        if (pChunkGroups[i].pName && Str_CompareIgnoreCase(pChunkGroups[i].pName, name) == 0) return &pChunkGroups[i];
    return nullptr;
}

ChunkInfo* WorldInfo::GetChunk(const char* name, LevelInfo* level) const {
    if (!name) return nullptr;
    for (int i = 0; i < chunkInfoCount; i++) {
        const ChunkInfo& c = pChunkInfo[i];
        // With a level given, only its own chunks are considered; with null all are. If levels A
        // and B both have a chunk "hall", null finds the one of the level listed first, and
        // passing B finds B's.
        if (level && c.pLevel != level) continue;
        if (c.pName && Str_CompareIgnoreCase(c.pName, name) == 0) return &pChunkInfo[i];
    }
    return nullptr;
}
