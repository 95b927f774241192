// Chunk streaming over a disc: the chunk manager creates the portal scene
// manager, loads queued chunks one at a time through the engine chunks and
// their hooks, and the chunk file's sector reaches the portal scene.
#include <gtest/gtest.h>

#include "game/GameInfo/WorldInfo.h"
#include "game/LoadLevel/ChunkManager.h"
#include "game/LoadLevel/LoadLevel.h"
#include "game/LoadLevel/PortalChunkSceneManager.h"
#include "game/LoadLevel/PortalLevelChunk.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Messages/MessageBlock.h"
#include "game/Props/GameSceneManager.h"
#include "qv/scene/SceneFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

const char* kStreamLevels = R"(
global
{
    chunkGroup = global
    {
        size = 256 kb
        mem2Size = 64 kb
        count = 1
        global = true
    }
    chunkGroup = level
    {
        size = 256 kb
        mem2Size = 64 kb
        count = 2
    }
    defaultChunkGroup = level
    startLevel = t1
}
level = global
{
    chunk = global
    {
        chunkGroup = global
    }
}
level = t1
{
    chunk = t1_a
    {
        depend = t1_b
        msgMemSize = 256
    }
    chunk = t1_b
    {
    }
}
)";

const char* kSector = R"(
[QVPortalSceneEntityData]
descriptor
{
    sectorCount = 1
    ppSectors
    {
        pPlanes = 1 0 0 -10
        pPlanes = -1 0 0 -10
        pName = sector S0
    }
}
)";

class ChunkStreamingTest : public SceneTest {
protected:
    WorldInfo world{};
    ChunkManager* saved = nullptr;
    ChunkManager* cm = nullptr;
    GameSceneManager* scene = nullptr;
    TestSceneManager scene_;  // a scene that only holds the level list

    void SetUp() override {
        SceneTest::SetUp();
        saved = ChunkManager::Get();
        cm = new ChunkManager;
        gChunkApp.InitChunkBegin = ChunkManager::Game_InitChunkBegin;
        gChunkApp.UserInit = [](QVLevelChunk* c, bool load) { ChunkManager::Game_UserInit(c, load); };
        gChunkApp.ChunkInitComplete = [](QVLevelChunk* c, bool ready) { ChunkManager::Game_ChunkInitComplete(c, ready); };
        scene = new GameSceneManager;
    }
    void TearDown() override {
        cm->Deinit();
        delete cm;
        ChunkManager::pInstance = saved;
        delete scene;
        world.levelsIni.Deinit();
        SceneTest::TearDown();
    }
    void Open(const std::string& levels) {
        MakeDisc("", {{"global", ""}, {"t1_a", kSector}, {"t1_b", ""}}, {Ini("global.model", "[CLS_None]\n")},
                 levels);
        ASSERT_EQ(world.levelsIni.Init("levels", 0, nullptr), 1);
        world.ParseOpenLevelsIni();
        LoadLevel_SetLevel("t1");
    }
    bool Stream(int maxFrames = 100000) {
        for (int i = 0; i < maxFrames; i++) {
            if (!cm->Update()) return true;
            if (File_IsAnyBusy()) std::this_thread::yield();
        }
        return false;
    }
};

TEST_F(ChunkStreamingTest, QueuedChunksLoadDependenciesFirstAndHandOverTheirSectors) {
    Open(kStreamLevels);
    ASSERT_TRUE(cm->Init(&world));
    EXPECT_EQ(gQV, ChunkManager::pPortalSceneManager);
    ASSERT_EQ(cm->chunkSlotCount, 3);
    cm->Queue(cm->GetChunk("global", "global"), true);
    ChunkManager::QueueChunk("t1_a");
    ASSERT_TRUE(Stream());
    ChunkSlot* s = cm->pChunkSlots;
    EXPECT_STREQ(s[0].pCurrInfo->pName, "global");
    EXPECT_STREQ(s[1].pCurrInfo->pName, "t1_b");
    EXPECT_STREQ(s[2].pCurrInfo->pName, "t1_a");
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(s[i].state, CHUNK_Loaded) << i;
        EXPECT_TRUE(s[i].bEnabled) << i;
        EXPECT_EQ(s[i].pQVChunk->currentState, CS_Ready) << i;
    }
    EXPECT_EQ(s[2].pQVChunk->pDependentChunk, s[1].pQVChunk);
    EXPECT_TRUE(s[1].pCurrInfo->otherChunksDependOnMe);
    EXPECT_NE(s[2].msgPool.pData, nullptr);
    EXPECT_EQ(MessageBlock::pMessagePool, nullptr);  // only while a chunk's props load
    EntityContainer* s0 = scene->FindContainer("S0");
    ASSERT_NE(s0, nullptr);
    EXPECT_EQ(scene->FindContainer(QVVector3(0, 0, 0)), s0);

    ChunkManager::UnloadChunk("t1_a");
    ASSERT_TRUE(Stream());
    for (int i = 0; i < 100 && s[2].pQVChunk->currentState != CS_Unloaded; i++) gQV->UpdateState();
    EXPECT_EQ(s[2].pQVChunk->currentState, CS_Unloaded);
    EXPECT_EQ(scene->FindContainer("S0"), nullptr);
    EXPECT_EQ(s[2].msgPool.pData, nullptr);
}

// Whether a prop is in play is asked of the working chunk by its id. After a
// level switch the scene's chunks carry ids far from their slot indexes (the
// previous level's chunks used the ids before them); a prop switched off, or
// in a zone its chunk switches off, must not count as in play there.
TEST_F(ChunkStreamingTest, APropIsInPlayAsTheWorkingChunkSeesItAfterALevelSwitch) {
    Open(kStreamLevels);
    QVLevelChunk::idCounter += 10;  // the chunks of a level played before
    ASSERT_TRUE(cm->Init(&world));
    QVLevelChunk* first = cm->pChunkSlots[1].pQVChunk;
    QVLevelChunk* second = cm->pChunkSlots[2].pQVChunk;
    ASSERT_NE(first->uniqueID, 1);
    ASSERT_NE(second->uniqueID, 2);
    gQV->DisableZones(2, true, first->uniqueID);
    struct Case {
        unsigned int groupMask;
        QVLevelChunk* working;
        bool inPlay;
    } const cases[] = {
        {1, first, true},           {QVPROP_DISABLED | 1, first, false}, {QVPROP_DISABLED | 1, second, false},
        {2, first, false},          {2, second, true},                   {QVPROP_DISABLED | 1, nullptr, false},
        {2, nullptr, true},
    };
    for (const Case& c : cases) {
        TestProp prop;
        prop.groupMask = c.groupMask;
        gQV->SetWorkingChunk(c.working);
        EXPECT_EQ(Entity_IsEnabledInWorkingChunk(&prop), c.inPlay)
            << std::hex << c.groupMask << " in " << (c.working ? c.working->uniqueID : -1);
        gQV->SetWorkingChunk(nullptr);
    }
}

TEST_F(ChunkStreamingTest, MoreSlotsThanTheSceneHoldsFailTheLoad) {
    std::string many = kStreamLevels;
    many.replace(many.find("count = 2"), 9, "count = 8");
    Open(many);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(cm->Init(&world));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("levels.ini asks for 9 chunk slots"), std::string::npos) << log;
    EXPECT_EQ(gQV, nullptr);
}

// Slot sizes that the scene could not take from its heaps (16 MB each here)
// refuse the level with the group and key named, before any heap is made.
TEST_F(ChunkStreamingTest, SlotSizesThatCannotBeMadeRefuseTheLevel) {
    Open(kStreamLevels);
    ChunkGroupInfo* level = world.GetChunkGroup("level");
    ASSERT_NE(level, nullptr);
    struct Case {
        int size, mem2;
        const char* said;
    } cases[] = {
        {256 << 10, 0, "chunkGroup \"level\" key \"mem2Size\" gives 0 bytes"},  // "default" or no line
        {-4096, 64 << 10, "chunkGroup \"level\" key \"size\" gives -4096 bytes"},
        {12 << 20, 64 << 10, "chunkGroup \"level\" key \"size\": 2 slots of 12582912 bytes do not fit"},
        {256 << 10, 9 << 20, "chunkGroup \"level\" key \"mem2Size\": 2 slots of 9437184 bytes do not fit"},
    };
    for (const Case& c : cases) {
        level->size = level->compareSize = c.size;
        level->sizeMem2 = level->compareSizeMem2 = c.mem2;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(cm->Init(&world)) << c.said;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
        EXPECT_EQ(gQV, nullptr);
        EXPECT_EQ(cm->pChunkSlots, nullptr);
    }
}

}  // namespace

namespace {

// Records the terrain models the chunk's entry asks for.
class TerrainRecorder : public PortalLevelChunk {
public:
    std::vector<std::pair<std::string, int>> added;
    void AddTerrainModel(const char* name, int layer) override { added.emplace_back(name, layer); }
    void AddEnvironmentModel(const char* name) override { added.emplace_back(name, PORTALCHUNK_ENV_LAYER); }
};

TEST_F(ChunkStreamingTest, TerrainKeysOfTheChunkEntry) {
    std::string levels = kStreamLevels;
    levels.replace(levels.find("msgMemSize = 256"), 16,
                   "msgMemSize = 256\n overlay = m alpha\n overlay_2 = m 3\n overlay = m 8\n overlay = m 7\n"
                   " overlay = m 6\n overlay = m -1\n overlay = gone 1\n envDome = m\n");
    MakeDisc("", {}, {File("m.mdl", "x")}, levels);
    ASSERT_EQ(world.levelsIni.Init("levels", 0, nullptr), 1);
    world.ParseOpenLevelsIni();
    scene_.pGlobalLevelIni = &world.levelsIni;
    gQV = &scene_;
    TerrainRecorder chunk;
    chunk.Init(nullptr);
    strcpy(chunk.loadQ.loadingChunkName, "t1_a");
    strcpy(chunk.loadQ.loadingLevelName, "t1");
    ASSERT_NE(chunk.FindChunkLine(), nullptr);
    testing::internal::CaptureStdout();
    chunk.LoadTerrainModels();
    // Only 0 to 5 are named by number: 6 is the alpha layer, 7 the sky domes'.
    const std::string log = testing::internal::GetCapturedStdout();
    for (const char* bad : {"layer 8 is not 0 to 5", "layer 7 is not 0 to 5", "layer 6 is not 0 to 5",
                            "layer -1 is not 0 to 5"})
        EXPECT_NE(log.find(bad), std::string::npos) << bad << "\n" << log;
    using Added = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(chunk.added, (Added{{"m", 6}, {"m", 3}, {"m", 7}}));  // "gone" has no model file
    EXPECT_NE(chunk.privateFlags & QVCHUNK_TERRAIN_ADDED, 0u);
    gQV = nullptr;
}

}  // namespace
