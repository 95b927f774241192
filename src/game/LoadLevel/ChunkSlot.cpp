/*
 * Gives a chunk slot its game-side contents while the engine chunk loads and takes them away again
 * when it unloads. PreInit starts the managers of the slot's group, opens the message pool and
 * creates the assets listed for the chunk; LoadSK2 needs the name list PreInit leaves and is
 * polled until it returns true. PostInit adds the lights, PreDeinit removes lights and assets, and
 * PostDeinit closes the pool last, because the lights were given that pool. The group name decides
 * which managers a stage touches.
 */
#include <cstring>

#include "game/Props/Lights/GameLightManager.h"
#include "game/Effects/VISFXManager.h"
#include "game/AI/TeamManager.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/LoadLevel/ChunkManager.h"
#include "game/LoadLevel/LoadLevel.h"
#include "game/Messages/MessageBlock.h"
#include "game/UI/Banter/BanterSystem.h"
#include "game/UI/Hud/Map.h"
#include "gameplay/TZSound.h"
#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/file/QVArchive.h"
#include "qv/file/QVPackage.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVLevelChunk.h"
#include "qv/text/Translation.h"

// One handle serves all slots, so two slots must not be inside LoadSK2 at once: the second would
// overwrite the handle the first is waiting on.
int ChunkSlot::packageHandle = -1;
// The heap position to which PreDeinit rolls back when the "player" slot unloads.
QVHeapPos ChunkSlot::preloadMark = kNoPreloadMark;
PreloadedPlayer ChunkSlot::preloadedPlayer[2] = {{nullptr, -1, {}}, {nullptr, -1, {}}};

// The playable characters: the heroes, the trooper commanders and the troopers.
const PlayerPackageRow playerPackage[PLAYER_PACKAGE_ROWS] = {
    {"Vardan", "PlayerVardan", "HUD_Vardan"},          {"Vardan_Robe", "PlayerVardanRobe", "HUD_VardanRobe"},
    {"Vardan_Dark", "PlayerVardanDark", "HUD_VardanDark"}, {"Serai", "PlayerSerai", "HUD_Serai"},
    {"Haskel", "PlayerHaskel", "HUD_Haskel"},          {"JoryStamm", "PlayerJoryStamm", "HUD_JoryStamm"},
    {"Vexan_Cmdr", "PlayerVexanCmdr", "HUD_VexanCmdr"}, {"Vexan_Cmdr2", "PlayerVexanCmdr2", "HUD_VexanCmdr2"},
    {"Vexan_Pilot", "PlayerVexanPilot", "HUD_VexanPilot"}, {"Vexan_Scout", "PlayerVexanScout", "HUD_VexanScout"},
    {"Vexan_Heavy", "PlayerVexanHeavy", "HUD_VexanHeavy"}, {"Vexan_Sniper", "PlayerVexanSniper", "HUD_VexanSniper"},
    {"Vexan_Medic", "PlayerVexanMedic", "HUD_VexanMedic"}, {"Vexan_Rocket", "PlayerVexanRocket", "HUD_VexanRocket"},
    {"Vexan_Jet", "PlayerVexanJet", "HUD_VexanJet"},     {"Vexan_Guard", "PlayerVexanGuard", "HUD_VexanGuard"},
    {"Vexan_Snow", "PlayerVexanSnow", "HUD_VexanSnow"},  {"Vexan_Desert", "PlayerVexanDesert", "HUD_VexanDesert"},
};

// Linear search that ignores case, so "playerserai" gives 3. Null and unknown packages both give
// -1, which callers must test before indexing the table.
int PackageToIndex(const char* package) {
    if (!package) return -1;
    for (int i = 0; i < PLAYER_PACKAGE_ROWS; i++)
        if (Str_CompareIgnoreCase(playerPackage[i].pPackage, package) == 0) return i;
    return -1;
}

// Null when the package is not in the table, so "PlayerSerai" gives "Serai" and an unknown name
// gives no model.
const char* PackageToModelName(const char* package) {
    const int i = PackageToIndex(package);
    return i >= 0 ? playerPackage[i].pModel : nullptr;
}

namespace {

// A slot without a group, or with an unnamed one, matches no name, so the stages below skip their
// group work for it.
bool GroupIs(const ChunkSlot* s, const char* name) {
    return s->pGroup && s->pGroup->pName && Str_CompareIgnoreCase(s->pGroup->pName, name) == 0;
}

// A negative language falls back to language 0, so the file names built from the code stay well
// formed.
const char* LanguageCode() {
    TranslationLanguage l = Translation_GetLanguage();
    return Translation_GetLanguageCode((int)l < 0 ? (TranslationLanguage)0 : l);
}

// The sub-lines of a section of the shared-asset list.
int CountSection(QVIni* ini, const char* section) {
    // Counts only lines with a field name and stops at the next section header, the same test
    // PreInit uses when it fills the arrays. A section that is not found counts as 0.
    QVIniLine* line = ini->GotoLine(section, nullptr);
    int n = 0;
    for (QVIniLine* l = line ? ini->GetSubLine(line) : nullptr; l && !l->GetSectionName(); l = ini->GetNextLine(l))
        if (l->GetFieldName()) n++;
    return n;
}

}  // namespace

const char* ChunkSlot::GroupName() const { return pGroup && pGroup->pName ? pGroup->pName : ""; }

// Overwrites every field and releases nothing, so a slot that still holds assets or an open pool
// must go through PreDeinit and PostDeinit first.
void ChunkSlot::Init(int index, ChunkGroupInfo* group) {
    slot = index;
    pGroup = group;
    state = CHUNK_Empty;
    pQVChunk = nullptr;
    pCurrInfo = nullptr;
    bNeeded = bEnabled = false;
    sk2State = sk2sLoaded = 0;
    idleTime = 0;
    msgPool = MemPool{};
    modelCount = materialCount = animCount = sk2Count = 0;
    ppSharedModels = nullptr;
    ppSharedMaterials = nullptr;
    ppSharedAnims = nullptr;
    ppSharedSk2s = nullptr;
    ppSharedSk2Names = nullptr;
}

void ChunkSlot::SetCurrInfo(ChunkInfo* info) {
    // The old chunk's back pointer is cleared only while it still names this slot; if another slot
    // has taken the chunk since, that newer link must survive.
    if (pCurrInfo && pCurrInfo->pSlot == this) pCurrInfo->pSlot = nullptr;
    pCurrInfo = info;
    if (info) info->pSlot = this;
}

void ChunkSlot::Enable(bool enable) {
    bEnabled = enable;
    // The flag is stored in any state but reaches the engine chunk only when the slot is loaded.
    // Enabling a slot earlier therefore needs another call once loading has finished.
    if (state == CHUNK_Loaded && pQVChunk) pQVChunk->ApplyFlags(enable ? 7 : 0);
}

bool ChunkSlot::PreInit() {
    Map::LoadMapChunk(pCurrInfo ? pCurrInfo->pMapName : nullptr);
    // LoadSK2 resumes from these values, so they must be reset before a new chunk is polled.
    sk2State = sk2sLoaded = 0;
    packageHandle = -1;
    World* world = World::Get();
    if (GroupIs(this, "global")) {
        if (world && !world->meleeAttacks.Init("MeleeAttacks.ini", 0, nullptr))
            OSReport("ChunkSlot: \"MeleeAttacks.ini\" is missing or damaged; no melee attack data\n");
        VISFXManager::CreateGlobalEntities();
    } else if (GroupIs(this, "world")) {
        if (TeamManager* teams = TeamManager::Get()) teams->LoadLevelData(LoadLevel_GetLevel());
        if (world) world->LoadWeather();
    }
    // The pool is opened and given the chunk's size before it is published below, so no message
    // block can draw on an unprepared pool. PostInit withdraws it again.
    msgPool.Init();
    msgPool.ReserveSpace(pCurrInfo ? pCurrInfo->msgMemSize : 0);
    // Message blocks read by this chunk's props come from its pool.
    MessageBlock::pMessagePool = &msgPool;
    TZSound_ResolveSoundIDsAsync(1.0f);

    const char* name = pCurrInfo ? pCurrInfo->pName : nullptr;
    // A chunk without a list is normal: the counts stay at the zeros left by Init or the last
    // PreDeinit, and LoadSK2 then finishes at once.
    if (name && QVArchive_Exists(Str_Printf("%s_sh.ini.bni", name), nullptr)) {
        QVIni ini{};
        // The temporary memory override covers only the opening of the list. It is lifted before
        // the arrays and assets are allocated, since those outlive the list.
        QVHeap::ActivateTempMemOverride();
        const int opened = ini.Init(Str_Printf("%s_sh.ini", name), 0, nullptr);
        QVHeap::DeactivateTempMemOverride();
        if (opened) {
            modelCount = CountSection(&ini, "Model");
            materialCount = CountSection(&ini, "Material");
            animCount = CountSection(&ini, "Animation");
            sk2Count = CountSection(&ini, "SK2");
            const int total = modelCount + materialCount + animCount + sk2Count;
            if (total > 0) {
                // One block holds all four pointer arrays back to back. With 2 models, 1 material,
                // 0 animations and 3 SK2s it has 6 entries: models start at 0, materials at 2, and
                // animations and SK2s both at 3, which is harmless because the animation count is
                // 0. PreDeinit relies on this layout to free the block once.
                void** all = (void**)QV_ALLOC(sizeof(void*) * total);
                // Zeroed so that PreDeinit can skip entries that were not created, including SK2
                // entries that LoadSK2 has not reached.
                memset(all, 0, sizeof(void*) * total);
                ppSharedModels = (QVModel**)all;
                ppSharedMaterials = (QVMaterial**)(all + modelCount);
                ppSharedAnims = (QVAnimScript**)(all + modelCount + materialCount);
                ppSharedSk2s = (QVIni**)(all + modelCount + materialCount + animCount);
                if (sk2Count) {
                    ppSharedSk2Names = (char**)QV_ALLOC(sizeof(char*) * sk2Count);
                    memset(ppSharedSk2Names, 0, sizeof(char*) * sk2Count);
                }
            }
            int m = 0, t = 0, a = 0, k = 0;
            const char* section = nullptr;
            // Walks every line but acts only on section headers; the inner loop handles the lines
            // below each one.
            for (QVIniLine* l = ini.GetFirstLine(); l && total > 0; l = ini.GetNextLine(l)) {
                if (l->GetSectionName()) {
                    section = l->GetSectionName();
                    for (QVIniLine* s = ini.GetSubLine(l); s && !s->GetSectionName(); s = ini.GetNextLine(s)) {
                        const char* asset = s->GetFieldName();
                        if (!asset) continue;
                        // The index checks keep a section that appears twice from writing past the
                        // run counted for it; the surplus entries are ignored.
                        if (Str_CompareIgnoreCase(section, "Model") == 0 && m < modelCount)
                            ppSharedModels[m++] = QVModel_Create(asset, nullptr, 0, nullptr);
                        else if (Str_CompareIgnoreCase(section, "Material") == 0 && t < materialCount)
                            ppSharedMaterials[t++] = QVMaterial_Create(asset);
                        else if (Str_CompareIgnoreCase(section, "Animation") == 0 && a < animCount)
                            ppSharedAnims[a++] = QVAnimScript::Create(asset, 0, false);
                        else if (Str_CompareIgnoreCase(section, "SK2") == 0 && k < sk2Count) {
                            // The name is copied, with its terminator, because the list is closed
                            // below while LoadSK2 still needs the names on later calls.
                            const int len = (int)strlen(asset) + 1;
                            ppSharedSk2Names[k] = (char*)QV_ALLOC(len);
                            memcpy(ppSharedSk2Names[k++], asset, (size_t)len);
                        }
                    }
                }
            }
            ini.Deinit();
        }
    }
    GameLightManager::PreLoadIni(pCurrInfo ? pCurrInfo->pName : nullptr);
    return true;
}

void ChunkSlot::PostInit() {
    // Withdraws the pool only if it is still the current one, so a pool published by another slot
    // is left alone.
    if (MessageBlock::pMessagePool == &msgPool) MessageBlock::pMessagePool = nullptr;
    GameLightManager::AddLights(this, &msgPool, pCurrInfo ? pCurrInfo->pName : nullptr,
                                pQVChunk ? pQVChunk->GetDescriptorList() : nullptr);
    if (GroupIs(this, "world")) {
        if (BanterSystem* banter = BanterSystem::Get()) banter->Init();
        if (ChunkManager* cm = ChunkManager::Get()) cm->PreloadPlayerPackages();
    }
}

// Frees in the reverse sense of PreInit and PostInit, and also copes with a chunk whose SK2
// loading stopped halfway.
void ChunkSlot::PreDeinit() {
    if (GroupIs(this, "world")) {
        if (ChunkManager* cm = ChunkManager::Get()) cm->UnloadPlayerModels();
    } else if (GroupIs(this, "player") && preloadMark != kNoPreloadMark) {
        // Finds the heap by name among the registered ones and releases it back to the mark. The
        // mark is then cleared, so a second unload does not release to it again.
        for (int i = 0; i < QVHEAP_MAX_HEAPS; i++) {
            QVHeap* h = QVHeap::GetRegistered(i);
            if (h && Str_CompareIgnoreCase(h->GetName(), "Chunk3M2(mem2)") == 0) h->Release(preloadMark);
        }
        preloadMark = kNoPreloadMark;
    }
    GameLightManager::RemoveLights(this);
    Map::UnLoadMapChunk(pCurrInfo ? pCurrInfo->pMapName : nullptr);
    if (ppSharedModels || ppSharedMaterials || ppSharedAnims || ppSharedSk2s) {
        for (int i = 0; i < modelCount; i++)
            if (ppSharedModels[i]) QVModel_Destroy(ppSharedModels[i]);
        for (int i = 0; i < materialCount; i++)
            if (ppSharedMaterials[i]) QVMaterial_Destroy(ppSharedMaterials[i]);
        for (int i = 0; i < animCount; i++)
            if (ppSharedAnims[i]) ppSharedAnims[i]->Destroy();
        // These were allocated as raw zeroed memory in LoadSK2, so each is closed by hand and then
        // freed. Entries not yet loaded are null.
        for (int i = 0; i < sk2Count; i++)
            if (ppSharedSk2s[i]) {
                ppSharedSk2s[i]->Deinit();
                QVH_FREE(ppSharedSk2s[i], __FILE__, __LINE__);
            }
        // The four arrays share one allocation, so only its first pointer is freed; freeing each
        // array would free the same block several times.
        QVH_FREE(ppSharedModels ? (void*)ppSharedModels : ppSharedMaterials ? (void*)ppSharedMaterials
                                  : ppSharedAnims ? (void*)ppSharedAnims : (void*)ppSharedSk2s,
                 __FILE__, __LINE__);
    }
    // Still set only when LoadSK2 did not finish, since it frees the names itself after the last
    // package.
    if (ppSharedSk2Names) {
        for (int i = 0; i < sk2Count; i++)
            if (ppSharedSk2Names[i]) QVH_FREE(ppSharedSk2Names[i], __FILE__, __LINE__);
        QVH_FREE(ppSharedSk2Names, __FILE__, __LINE__);
        ppSharedSk2Names = nullptr;
    }
    // Counts and pointers are cleared together; a count left behind would send the next tear-down
    // through null arrays.
    modelCount = materialCount = animCount = sk2Count = 0;
    ppSharedModels = nullptr;
    ppSharedMaterials = nullptr;
    ppSharedAnims = nullptr;
    ppSharedSk2s = nullptr;
}

void ChunkSlot::PostDeinit() {
    World* world = World::Get();
    if (GroupIs(this, "world")) {
        if (world) world->FreeWeather();
    } else if (GroupIs(this, "level")) {
        if (ChunkManager* cm = ChunkManager::Get()) cm->UnloadPlayerSounds();
    } else if (GroupIs(this, "global")) {
        if (world) world->meleeAttacks.Deinit();
    }
    // PostInit normally does this already; the repeat covers a chunk torn down before that stage,
    // so the current pool is not one that is about to close.
    if (MessageBlock::pMessagePool == &msgPool) MessageBlock::pMessagePool = nullptr;
    msgPool.Deinit();
}

// Handles at most one package per call. With two names, the first call queues package 0; once that
// is loaded a call opens ini 0, queues package 1 and returns false; a later call opens ini 1,
// frees the names and returns true.
bool ChunkSlot::LoadSK2() {
    if (sk2State == 0) {
        if (sk2Count < 1) return true;
        packageHandle = QVPackage_QLoad(Str_Printf("%s%s_PK%s", ppSharedSk2Names[0], LanguageCode(), ".SK2"), 0);
        sk2State = 1;
    }
    if (sk2State != 1) return false;
    // Only a positive handle is waited for. If no package could be queued, the ini is tried
    // straight away and a failure is reported.
    if (packageHandle > 0 && !QVPackage_QIsLoaded(packageHandle, nullptr, nullptr)) return false;
    QVIni* ini = (QVIni*)QV_ALLOC(sizeof(QVIni));
    memset((void*)ini, 0, sizeof(QVIni));
    const char* name = ppSharedSk2Names[sk2sLoaded];
    if (!ini->Init(Str_Printf("%s%s%s", name, LanguageCode(), ".SK2"), 0, nullptr))
        OSReport("ChunkSlot: chunk %s: language package %s%s.SK2 is missing or damaged\n", pCurrInfo->pName, name,
                 LanguageCode());
    // Stored even when opening failed, so the index stays in step with the names and PreDeinit
    // frees the memory.
    ppSharedSk2s[sk2sLoaded] = ini;
    // The package is released only after the ini has been opened, since the wait above is there to
    // have its contents ready for that.
    if (packageHandle > 0) QVPackage_QFree(packageHandle);
    packageHandle = -1;
    sk2sLoaded++;
    if (sk2sLoaded >= sk2Count) {
        for (int i = 0; i < sk2Count; i++) {
            if (ppSharedSk2Names[i]) QVH_FREE(ppSharedSk2Names[i], __FILE__, __LINE__);
            ppSharedSk2Names[i] = nullptr;
        }
        QVH_FREE(ppSharedSk2Names, __FILE__, __LINE__);
        ppSharedSk2Names = nullptr;
        return true;
    }
    packageHandle =
        QVPackage_QLoad(Str_Printf("%s%s_PK%s", ppSharedSk2Names[sk2sLoaded], LanguageCode(), ".SK2"), 0);
    return false;
}
