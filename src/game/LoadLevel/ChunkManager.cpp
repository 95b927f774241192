/*
 * Streams a level's chunks into a fixed set of slots, one load at a time. Init sizes the slot
 * groups for the level, checks them against the heaps and builds the slots and the scene manager,
 * which share one index. Requests wait in loadQueue; each Update finishes the running load if it
 * is ready and then starts the next, dependencies first. The engine reports back through the Game_
 * hooks, which find the slot through the chunk's pAppData. Deinit takes it all down again, while
 * the players' characters are loaded and released by separate calls.
 */
#include "game/LoadLevel/ChunkManager.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/LoadLevel/LoadLevel.h"
#include "game/LoadLevel/PortalChunkSceneManager.h"
#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/file/QVPackage.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVLevelChunk.h"
#include "qv/sound/Sound.h"

PortalChunkSceneManager* ChunkManager::pPortalSceneManager = nullptr;

namespace {

// A null name matches nothing, not even another null, so unnamed entries are skipped by the
// searches.
bool Same(const char* a, const char* b) { return a && b && Str_CompareIgnoreCase(a, b) == 0; }

// The groups whose slot counts and sizes a level may override.
const int kWorldGroup = 2;
const int kLevelGroup = 3;

// The keys a group's slot sizes came from: the level's override or the
// group's own lines.
struct SizeKeys {
    const char* size;
    const char* mem2;
};
// The conditions must stay the same as those for the overrides in Init; otherwise a report would
// name a key that did not supply the size.
SizeKeys KeysOf(int group, const LevelInfo* level) {
    if (group == kWorldGroup && level->worldChunkCount > 0) return {"WorldChunkSize", "WorldChunkSizeMem2"};
    if (group == kLevelGroup && level->levelChunkCount > 0) return {"LevelChunkSize", "LevelChunkSizeMem2"};
    return {"size", "mem2Size"};
}

// Each slot's main and MEM2 heaps are taken whole when the scene starts; a
// size below one byte, or slots that do not fit the heap they come from,
// would stop the game there. False, with the group and key named, instead.
bool SlotSizesFit(const ChunkGroupInfo* groups, int groupCount, const LevelInfo* level) {
    QVHeap* mainFrom = QVHeap::Current();
    QVHeap* mem2From = QVLevelChunk::Mem2BlockHeap();
    // Without a heap to ask, the budget is unlimited and only the one-byte minimum is checked.
    long long mainLeft = mainFrom ? mainFrom->FreeSpace() : LLONG_MAX;
    long long mem2Budget = mem2From ? mem2From->FreeSpace() : LLONG_MAX;
    // Both blocks may come from one heap: then it is counted once.
    long long* mem2Left = mem2From == mainFrom ? &mainLeft : &mem2Budget;
    for (int g = 0; g < groupCount; g++) {
        const ChunkGroupInfo& group = groups[g];
        if (group.count <= 0) continue;
        const SizeKeys keys = KeysOf(g, level);
        const char* keyOf[2] = {keys.size, keys.mem2};
        const int bytesOf[2] = {group.size, group.sizeMem2};
        long long* leftOf[2] = {&mainLeft, mem2Left};
        for (int h = 0; h < 2; h++) {
            const char* name = group.pName ? group.pName : "?";
            if (bytesOf[h] <= 0) {
                OSReport("ChunkManager: level \"%s\": %s: chunkGroup \"%s\" key \"%s\" gives %d bytes; "
                         "a chunk slot needs at least 1\n",
                         level->pName, kLevelsIniName, name, keyOf[h], bytesOf[h]);
                return false;
            }
            // Each block is aligned to 32 bytes by the heap.
            const long long need = (long long)group.count * ((long long)bytesOf[h] + 32);
            if (need > *leftOf[h]) {
                OSReport("ChunkManager: level \"%s\": %s: chunkGroup \"%s\" key \"%s\": %d slots of %d bytes "
                         "do not fit the %lld bytes left\n",
                         level->pName, kLevelsIniName, name, keyOf[h], group.count, bytesOf[h], *leftOf[h]);
                return false;
            }
            *leftOf[h] -= need;
        }
    }
    return true;
}

}  // namespace

// Deinit also clears the shared scene manager pointers, so a manager that holds neither slots nor
// model lines leaves them alone.
ChunkManager::~ChunkManager() {
    if (pChunkSlots || globalModelIni.pLines) Deinit();
}

// False leaves pLevel null and builds no slots. After a success Deinit must run before the next
// Init, because the slot array and the scene manager pointer are overwritten here without being
// released.
bool ChunkManager::Init(WorldInfo* worldInfo) {
    workingSlot = -1;
    pWorldInfo = worldInfo;
    pLevel = worldInfo ? worldInfo->GetLevel(LoadLevel_GetLevel()) : nullptr;
    // A null worldInfo ends here as well, so the code below may use it unchecked.
    if (!pLevel) {
        OSReport("ChunkManager: level \"%s\" is not in %s; no chunks\n", LoadLevel_GetLevel(), kLevelsIniName);
        return false;
    }
    pChunkGroups = worldInfo->pChunkGroups;
    chunkGroupCount = worldInfo->chunkGroupCount;
    // The groups belong to the world info and keep what the last level wrote into them. Without
    // this reset a level that has no override would inherit the previous one's.
    for (int g = kWorldGroup; g <= kLevelGroup && g < chunkGroupCount; g++) {
        ChunkGroupInfo& group = pChunkGroups[g];
        group.count = group.defaultCount;
        group.size = group.defaultSize;
        group.sizeMem2 = group.defaultSizeMem2;
    }
    // The count switches the override on: when it is positive, the count and both sizes come from
    // the level together, otherwise none of them.
    if (kWorldGroup < chunkGroupCount && pLevel->worldChunkCount > 0) {
        ChunkGroupInfo& group = pChunkGroups[kWorldGroup];
        group.count = pLevel->worldChunkCount;
        group.size = pLevel->worldChunkSizeOverride;
        group.sizeMem2 = pLevel->worldChunkSizeOverrideMem2;
    }
    if (kLevelGroup < chunkGroupCount && pLevel->levelChunkCount > 0) {
        ChunkGroupInfo& group = pChunkGroups[kLevelGroup];
        group.count = pLevel->levelChunkCount;
        group.size = pLevel->levelChunkSizeOverride;
        group.sizeMem2 = pLevel->levelChunkSizeOverrideMem2;
    }
    int slots = 0;
    // A negative count adds nothing, and the loop that initializes the slots skips such a group
    // too, so the total and the slots agree.
    for (int g = 0; g < chunkGroupCount; g++) slots += pChunkGroups[g].count > 0 ? pChunkGroups[g].count : 0;
    if (slots > QVSCENE_MAX_CHUNKS || slots < 1) {
        OSReport("ChunkManager: level \"%s\": %s asks for %d chunk slots; there must be 1 to %d\n", pLevel->pName,
                 kLevelsIniName, slots, QVSCENE_MAX_CHUNKS);
        pLevel = nullptr;
        return false;
    }
    // Nothing has been allocated yet, so a refusal has nothing to undo.
    if (!SlotSizesFit(pChunkGroups, chunkGroupCount, pLevel)) {
        pLevel = nullptr;
        return false;
    }
    chunkSlotCount = slots;
    pChunkSlots = (ChunkSlot*)QV_ALLOC(sizeof(ChunkSlot) * slots);
    memset((void*)pChunkSlots, 0, sizeof(ChunkSlot) * slots);
    // Slots are numbered through the groups in order: counts of 1, 1, 3 and 2 give the third group
    // slots 2 to 4 and the fourth 5 and 6.
    for (int g = 0, index = 0; g < chunkGroupCount; g++)
        for (int k = 0; k < pChunkGroups[g].count; k++, index++) pChunkSlots[index].Init(index, &pChunkGroups[g]);

    // A failure here is not fatal; the scene manager is then given a null model ini.
    if (!globalModelIni.Init("global.model", 0, nullptr))
        OSReport("ChunkManager: \"global.model\" is missing or damaged; props get default types\n");

    static QVSceneManagerInit init;
    // The static keeps its values from one level to the next, so it is cleared before it is
    // filled.
    init = QVSceneManagerInit{};
    init.propDistMultiplier = 1.0f;
    init.minPropDist = 10.0f;
    init.pGlobalModelIni = globalModelIni.pLines ? &globalModelIni : nullptr;
    init.pGlobalLevelIni = &worldInfo->levelsIni;
    init.pPropCreationTable = gCreationTable;
    init.maxLoadedChunks = chunkSlotCount;
    init.availableFrameTime = 2.0f;
    for (int i = 0; i < chunkSlotCount; i++) {
        const ChunkGroupInfo* g = pChunkSlots[i].pGroup;
        // The slot's address travels with the chunk and is what the hooks cast back from
        // chunk->pAppData. The slot array must therefore neither move nor be freed while chunks
        // exist.
        init.chunkInit[i] = QVChunkInit{g->size,    g->soundSize, g->compareSize,          g->soundCount, g->bGlobal,
                                        &pChunkSlots[i], g->sizeMem2, g->compareSizeMem2};
    }
    init.chunkCreator = nullptr;
    init.chunkResolver = ResolveChunk;

    pPortalSceneManager = new PortalChunkSceneManager;
    gQV = pPortalSceneManager;
    pPortalSceneManager->Init(&init);
    pPortalSceneManager->ResetActivePoints();
    // The level's cell map lives in the scene manager; the world's lookups go through it.
    if (World* world = World::Get()) world->pPathMap = &pPortalSceneManager->pathMap;
    // Pairs by index: scene manager chunk i was set up from chunkInit[i], and so from slot i.
    for (int i = 0; i < chunkSlotCount; i++) pChunkSlots[i].pQVChunk = pPortalSceneManager->ppChunks[i];
    bLoadingPlayerChunk = false;
    loadQueue.Clear();
    return true;
}

// After every chunk is gone nothing of theirs may stay listed: not in the id
// resolver, the world's broadcast lists or the alpha-drawn entities. One line
// says what is left (all zero when the tear-down is whole).
static void ReportTornDown(int propsLeft) {
    int listed = 0;
    if (World* world = World::Get())
        for (const StructList<PropStruct>& list : world->propRegistry.propList) listed += list.Count();
    int alpha = 0;
    for (GameEntity* e = GameEntity::pAlphaDrawHead; e; e = e->pAlphaDrawNext) alpha++;
    OSReport("ChunkManager: every chunk unloaded; %d props in the id resolver, %d in the world's lists, %d alpha-drawn left\n",
             propsLeft, listed, alpha);
}

// The order matters: the world lets go of the cell map before the scene manager that contains it
// is deleted, and the slots are freed only after the chunks that point to them are gone.
void ChunkManager::Deinit() {
    bChunkStreaming = false;
    // The map is detached only if it is this scene manager's own.
    if (World* world = World::Get())
        if (pPortalSceneManager && world->pPathMap == &pPortalSceneManager->pathMap) world->pPathMap = nullptr;
    if (gQV && gQV == pPortalSceneManager) {
        gQV->Deinit();
        // Reads a count kept in the scene manager, so it must come before the delete.
        ReportTornDown(pPortalSceneManager->propsLeftAtDeinit);
        delete gQV;
    }
    pPortalSceneManager = nullptr;
    gQV = nullptr;
    for (int i = 0; i < chunkSlotCount; i++) pChunkSlots[i].SetCurrInfo(nullptr);
    if (pChunkSlots) QVH_FREE(pChunkSlots, __FILE__, __LINE__);
    pChunkSlots = nullptr;
    chunkSlotCount = 0;
    workingSlot = -1;
    loadQueue.Clear();
    globalModelIni.Deinit();
}

// The level is compared too, so a chunk of the same name in another level is passed over. An
// unknown name is ignored without a report.
void ChunkManager::QueueChunk(const char* name) {
    ChunkManager* cm = Get();
    WorldInfo* world = cm ? cm->pWorldInfo : nullptr;
    if (!world || !name) return;
    for (int i = 0; i < world->chunkInfoCount; i++) {
        ChunkInfo& info = world->pChunkInfo[i];
        if (Same(info.pName, name) && info.pLevel && Same(info.pLevel->pName, LoadLevel_GetLevel())) {
            cm->Queue(&info, true);
            return;
        }
    }
}

// True means the chunk is taken care of: it sits in a slot already, waits already, or was added
// now. False is left for a null info or a full queue.
bool ChunkManager::Queue(ChunkInfo* info, bool checkSlots) {
    if (!info) return false;
    if (checkSlots) {
        // A chunk already in a slot is only marked as needed, unless it is unloading; then it has
        // to be queued again.
        if (ChunkSlot* s = GetChunkSlot(info); s && s->state != CHUNK_Unloading) {
            s->bNeeded = true;
            return true;
        }
    }
    if (loadQueue.Contains(info)) return true;
    if (!loadQueue.Push(info)) {
        OSReport("ChunkManager: chunk %s is not queued: %d chunks are waiting already\n", info->pName,
                 CHUNK_QUEUE_SIZE);
        return false;
    }
    return true;
}

// Slots 0 and 1 are out of its reach. The first slot with a matching name ends the search, whether
// or not it has an engine chunk.
void ChunkManager::UnloadChunk(const char* name) {
    ChunkManager* cm = Get();
    if (!cm || !name) return;
    for (int i = 2; i < cm->chunkSlotCount; i++) {
        ChunkSlot& s = cm->pChunkSlots[i];
        if (!s.pCurrInfo || !Same(s.pCurrInfo->pName, name)) continue;
        if (s.pQVChunk) {
            s.Enable(false);
            s.state = CHUNK_Empty;
            s.pQVChunk->UnloadChunkAsync();
        }
        return;
    }
}

void ChunkManager::EnableLoaded(ChunkSlot* s) {
    if (s->bEnabled) return;
    s->state = CHUNK_Loaded;
    s->Enable(true);
}

// True means a load is running or was just started, false that nothing was started. A load that
// finishes and the start of the next one can fall into the same call.
bool ChunkManager::Update() {
    // Whatever the step did, the menus learn whether streaming is still busy.
    struct BusyFlag {
        // Its destructor runs after the return on each path, the early ones included, so the flag
        // reflects the final slot and queue.
        ChunkManager* m;
        ~BusyFlag() { bChunkStreaming = m->workingSlot >= 0 || m->loadQueue.Peek() != nullptr; }
    } busy{this};
    if (!gQV || !pChunkSlots) return false;
    gQV->UpdateState();
    if (workingSlot >= 0) {
        ChunkSlot& s = pChunkSlots[workingSlot];
        // Nothing else starts while one load is pending, which is why a single workingSlot is
        // enough.
        if (!s.pQVChunk->IsReady()) return true;
        s.state = CHUNK_Loaded;
        s.Enable(true);
        bLoadingPlayerChunk = false;
    }
    workingSlot = -1;

    ChunkInfo* next = nullptr;
    ChunkInfo* head = loadQueue.Peek();
    if (head && head->pDependantChunkInfo) {
        if (ChunkSlot* dep = GetChunkSlot(head->pDependantChunkInfo)) {
            // The dependency must be enabled before the chunk that builds on it starts to load.
            EnableLoaded(dep);
            next = loadQueue.Pop();
        } else {
            // Walk up the chain to the first chunk that is not loaded and whose
            // own dependency is; a loop stops after as many steps as there are chunks.
            ChunkInfo* candidate = head->pDependantChunkInfo;
            const int limit = pWorldInfo ? pWorldInfo->chunkInfoCount : 0;
            for (int steps = 0; candidate->pDependantChunkInfo; steps++) {
                // A chain without a loop cannot have more links than there are chunks, so going
                // past the limit proves a loop. The head is removed, or it would stop the queue
                // for good.
                if (steps > limit) {
                    OSReport("ChunkManager: chunk %s: its \"depend\" chain in %s never ends; it is dropped\n",
                             head->pName, kLevelsIniName);
                    loadQueue.Pop();
                    return false;
                }
                if (ChunkSlot* s = GetChunkSlot(candidate->pDependantChunkInfo)) {
                    EnableLoaded(s);
                    break;
                }
                candidate = candidate->pDependantChunkInfo;
            }
            candidate->otherChunksDependOnMe = true;
            next = candidate;
        }
    } else {
        next = loadQueue.Pop();
    }
    if (!next) return false;

    ChunkSlot* free = nullptr;
    // Groups are compared by pointer, since slot sizes are set per group. A slot counts as free
    // when it is not enabled, even if it still names a chunk; a chunk without a group finds none.
    for (int i = 0; i < chunkSlotCount && !free; i++)
        if (next->pGroup && pChunkSlots[i].pGroup == next->pGroup && !pChunkSlots[i].bEnabled) free = &pChunkSlots[i];
    if (!free) return false;

    workingSlot = free->slot;
    free->SetCurrInfo(next);
    free->state = CHUNK_Loading;
    // An alias changes only where the data comes from, its name and level. The slot keeps the
    // requested chunk as its identity, and the global flag comes from that chunk's group.
    const ChunkInfo* file = next->pAliasChunkInfo ? next->pAliasChunkInfo : next;
    QVChunkRequest request{};
    request.pChunkName = (char*)file->pName;
    request.bGlobal = next->pGroup->bGlobal;
    // Here pAppData carries the slot's number, not its address as in chunkInit; Game_ChunkChooser
    // turns it back into an index.
    request.pAppData = (void*)(intptr_t)free->slot;
    const char* levelName = file->pLevel ? file->pLevel->pName : "";
    gQV->QueueChunkLoad(levelName, &request, nullptr, 0, nullptr, true, false);
    return true;
}

// A null info would match the first empty slot, so callers check the pointer first.
ChunkSlot* ChunkManager::GetChunkSlot(ChunkInfo* info) const {
    for (int i = 0; i < chunkSlotCount; i++)
        if (pChunkSlots[i].pCurrInfo == info) return &pChunkSlots[i];
    return nullptr;
}

ChunkSlot* ChunkManager::GetChunkSlot(QVLevelChunk* chunk) const {
    for (int i = 0; i < chunkSlotCount; i++)
        if (pChunkSlots[i].pQVChunk == chunk) return &pChunkSlots[i];
    return nullptr;
}

// The first match in table order wins; entries without a level or group are passed over.
ChunkInfo* ChunkManager::GetChunk(const char* levelName, const char* groupName) const {
    if (!pWorldInfo) return nullptr;
    for (int i = 0; i < pWorldInfo->chunkInfoCount; i++) {
        ChunkInfo& info = pWorldInfo->pChunkInfo[i];
        if (info.pLevel && Same(info.pLevel->pName, levelName) && info.pGroup && Same(info.pGroup->pName, groupName))
            return &info;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Engine chunk hooks

QVLevelChunk* ChunkManager::Game_ChunkChooser(QVChunkRequest* request, char**, int, QVLevelChunk** chunks,
                                              int count) {
    // A missing request becomes -1 and fails the range check, so the answer is then null, as for
    // an index past the end.
    const intptr_t i = request ? (intptr_t)request->pAppData : -1;
    return chunks && i >= 0 && i < count ? chunks[i] : nullptr;
}

bool ChunkManager::Game_InitChunkBegin(QVLevelChunk* chunk) {
    ChunkSlot* slot = (ChunkSlot*)chunk->pAppData;
    ChunkManager* cm = Get();
    if (!slot || !slot->pCurrInfo || !slot->pCurrInfo->pDependantChunkInfo) return true;
    ChunkSlot* dep = cm ? cm->GetChunkSlot(slot->pCurrInfo->pDependantChunkInfo) : nullptr;
    // A dependency that has no slot is passed on as null; a chunk without a dependency returns
    // earlier and leaves the setting untouched.
    chunk->SetDependentChunk(dep ? dep->pQVChunk : nullptr);
    return true;
}

// Runs PreInit for a load and PostDeinit for an unload; Game_ChunkInitComplete runs the matching
// PostInit and PreDeinit. Chunks without a slot are accepted untouched.
bool ChunkManager::Game_UserInit(QVLevelChunk* chunk, bool load) {
    ChunkSlot* slot = (ChunkSlot*)chunk->pAppData;
    if (!slot) return true;
    if (load)
        slot->PreInit();
    else
        slot->PostDeinit();
    return true;
}

bool ChunkManager::Game_ChunkInitComplete(QVLevelChunk* chunk, bool complete) {
    ChunkSlot* slot = (ChunkSlot*)chunk->pAppData;
    if (!slot) return true;
    if (complete)
        slot->PostInit();
    else
        slot->PreDeinit();
    return true;
}

// ---------------------------------------------------------------------------
// The players' characters

void ChunkManager::PreloadPlayerPackages() {
    QVHeap* heap = nullptr;
    for (int i = 0; i < QVHEAP_MAX_HEAPS && !heap; i++) {
        QVHeap* h = QVHeap::GetRegistered(i);
        if (h && Same(h->GetName(), "Chunk3M2(mem2)")) heap = h;
    }
    if (heap) {
        heap->Push();
        // Gives back what the previous preload took from this heap before a new mark is set.
        // Without the heap the allocations go to the current one and no mark is kept.
        if (ChunkSlot::preloadMark != kNoPreloadMark) heap->Release(ChunkSlot::preloadMark);
        ChunkSlot::preloadMark = heap->Mark();
    }
    const LevelInfo* level = pLevel;
    for (int i = 0; i < 2 && level && pWorldInfo; i++) {
        const char* package = level->bVexanLevel ? level->ppVexanNames[i] : level->ppPlayerNames[i];
        // The override replaces the level's choice even when it is empty, and an empty name skips
        // that player.
        if (pWorldInfo->bOverrideLevelChars) package = pWorldInfo->overrideCharNames[i];
        if (!package || !package[0]) continue;
        const bool temp = pWorldInfo->bOverrideLevelChars &&
                          (Same(level->pName, "qm1_07") || Same(level->pName, "qm1_05") ||
                           Same(level->pName, "qm1_02") || Same(level->pName, "qm1_04"));
        if (temp) {
            // The push and the temporary override cover only the start of the load and are undone
            // in reverse order right after it.
            QVHeap::Main()->Push();
            QVHeap::ActivateTempMemOverride();
        }
        const int handle = QVPackage_QLoad(package, 0);
        if (temp) {
            QVHeap::DeactivateTempMemOverride();
            QVHeap::Pop();
        }
        // Pumps the package system until the load is done. The turn limit keeps a load that never
        // completes from hanging the game, and a zero handle skips the wait.
        for (int guard = 0; handle && !QVPackage_QIsLoaded(handle, nullptr, nullptr) && guard < 100000; guard++)
            QVPackage_Update();
        PreloadedPlayer& p = ChunkSlot::preloadedPlayer[i];
        const char* model = PackageToModelName(package);
        const bool trooper = strnicmp(package, "Player", 6) == 0 &&
                             !Same(package, "PlayerHaskel") && !Same(package, "PlayerJoryStamm");
        if (model) {
            char anim[64];
            // Packages whose names begin with "Player", apart from the two excluded above, share
            // one animation set; the others use their model's name with "_anim" added.
            QVString_CopySafe(anim, trooper ? "a_VexanSet_anim" : Str_Printf("%s_anim", model), sizeof anim);
            p.pModel = QVModel_Create(model, anim, 0x42, nullptr);
        }
        const int row = PackageToIndex(package);
        // A package without a table row gets no images; otherwise the three names end in 01, 02
        // and 03.
        for (int k = 1; row >= 0 && k <= 3; k++)
            p.pMaterials[k - 1] = QVMaterial_Create(Str_Printf("%s0%d", playerPackage[row].pHudImage, k));
        p.soundBank = Sound_LoadBank(Str_Printf("sfx_%s", package), false, -1);
        // Released only now, after the model, materials and sound bank have been created.
        QVPackage_QFree(handle);
    }
    if (heap) QVHeap::Pop();
}

// The pointers are cleared after the release, so a repeated call does nothing.
void ChunkManager::UnloadPlayerModels() {
    for (PreloadedPlayer& p : ChunkSlot::preloadedPlayer) {
        for (QVMaterial*& m : p.pMaterials) {
            if (m) QVMaterial_Destroy(m);
            m = nullptr;
        }
        if (p.pModel) QVModel_Destroy(p.pModel);
        p.pModel = nullptr;
    }
}

// Goes from the last loaded bank to the first. Bank 0 is a valid id, so -1 marks an empty entry.
void ChunkManager::UnloadPlayerSounds() {
    for (int i = 1; i >= 0; i--) {
        PreloadedPlayer& p = ChunkSlot::preloadedPlayer[i];
        if (p.soundBank >= 0) Sound_UnloadBank(p.soundBank);
        p.soundBank = -1;
    }
}
