// The chunk readers: the input is a level list in text ("levels.ini": chunk
// groups, levels and their chunks with "depend", "alias" and terrain keys),
// then "\n--\n" and a chunk file in text (its [QVPortalSceneEntityData]
// section of sectors and portals). Both are compiled as the data tools do.
// The level list's chunks are queued and streamed over stand-in engine
// chunks (dependency walks, aliases, full groups, cyclic chains); the first
// chunk's entry is found and its terrain keys read; the chunk file's sectors
// and portals are handed to a portal scene, walked from a few points, and
// taken out again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/support/TestScene.h"
#include "FuzzSupport.h"
#include "game/AI/PathMap.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/LoadLevel/ChunkManager.h"
#include "game/LoadLevel/LoadLevel.h"
#include "game/LoadLevel/PortalLevelChunk.h"
#include "game/Props/GameSceneManager.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 8 << 20;

class StandInScene : public TestSceneManager {
public:
    int loads = 0;
    bool QueueChunkLoad(const char*, QVChunkRequest*, char**, int, const char*, bool, bool) override {
        loads++;
        return true;
    }
    void UpdateState() override {}
};

void Stream(WorldInfo* world) {
    if (!world->chunkInfoCount || !world->pChunkGroups || !world->chunkGroupCount) return;
    ChunkManager* saved = ChunkManager::Get();
    ChunkManager cm;
    StandInScene scene;
    gQV = &scene;
    const int groups = world->chunkGroupCount < QVSCENE_MAX_CHUNKS ? world->chunkGroupCount : QVSCENE_MAX_CHUNKS;
    ChunkSlot slots[QVSCENE_MAX_CHUNKS];
    TestLevelChunk engine[QVSCENE_MAX_CHUNKS];
    for (int i = 0; i < groups; i++) {
        slots[i].Init(i, &world->pChunkGroups[i]);
        slots[i].pQVChunk = &engine[i];
        engine[i].currentState = CS_Unloaded;
    }
    cm.pChunkSlots = slots;
    cm.chunkSlotCount = groups;
    cm.pWorldInfo = world;
    for (int i = 0; i < world->chunkInfoCount && i < 12; i++) cm.Queue(&world->pChunkInfo[i], true);
    for (int frame = 0; frame < 40; frame++) {
        cm.Update();
        if (cm.workingSlot >= 0) engine[cm.workingSlot].currentState = CS_Ready;
    }
    if (groups > 2) ChunkManager::UnloadChunk(world->pChunkInfo[0].pName);
    cm.pChunkSlots = nullptr;
    cm.chunkSlotCount = 0;
    gQV = nullptr;
    ChunkManager::pInstance = saved;
}

void Portals(WorldInfo* world, QVIni* lv3) {
    TestSceneManager scene;
    scene.pGlobalLevelIni = &world->levelsIni;
    gQV = &scene;
    GameSceneManager portals;
    PortalLevelChunk* chunk = static_cast<PortalLevelChunk*>(PortalLevelChunk::ChunkCreator("Chunk0"));
    chunk->Init(nullptr);
    if (world->chunkInfoCount) {
        const ChunkInfo& c = world->pChunkInfo[0];
        QVString_CopySafe(chunk->loadQ.loadingChunkName, c.pName ? c.pName : "", QVCHUNK_NAME_LENGTH);
        QVString_CopySafe(chunk->loadQ.loadingLevelName, c.pLevel && c.pLevel->pName ? c.pLevel->pName : "",
                          QVCHUNK_NAME_LENGTH);
    }
    PathMap map;
    map.Init();
    chunk->pPathMap = &map;
    chunk->FindChunkLine();
    chunk->LoadTerrainModels();
    if (chunk->ReadPortalDescriptor(lv3)) portals.AddSceneDescriptor(&chunk->m_portalSceneDescriptor);
    QVFrustum f{};
    for (float x : {0.0f, 5.0f, -50.0f, 1000.0f}) {
        portals.FindContainer(QVVector3(x, 0, 0));
        portals.BuildRenderList(QVVector3(x, 0, 0), QVVector3(0, 0, 0), f, 0.0f);
    }
    chunk->UnLoadPortalDescriptor();
    if (chunk->pViZones) QVH_FREE(chunk->pViZones, __FILE__, __LINE__);
    chunk->pViZones = nullptr;
    delete chunk;
    map.FreeASPoolMemory();
    map.Deinit();
    gQV = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 16)) return 0;
    std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 2);
    if (parts.size() != 2) return 0;
    static bool started = false;
    static char noArgs[1] = "";
    if (!started) {
        System_InitCommandLineArgs(noArgs);
        started = true;
    }
    FuzzMainHeaps heaps(kArena);
    WorldInfo world{};
    QVIni lv3;
    memset(&lv3, 0, sizeof lv3);
    if (Fuzz_LoadIniText(&world.levelsIni, parts[0], "levels") && Fuzz_LoadIniText(&lv3, parts[1], "Chunk.LV3")) {
        world.ParseOpenLevelsIni();
        if (world.chunkInfoCount && world.pChunkInfo[0].pLevel && world.pChunkInfo[0].pLevel->pName)
            LoadLevel_SetLevel(world.pChunkInfo[0].pLevel->pName);
        Stream(&world);
        Portals(&world, &lv3);
    }
    lv3.Deinit();
    world.Deinit();
    return 0;
}
