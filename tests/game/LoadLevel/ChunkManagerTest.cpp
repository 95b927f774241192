// The chunk manager's queue and streaming step over hand-made slots and
// chunks, with engine chunks whose states the test sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameInfo/WorldInfo.h"
#include "game/LoadLevel/ChunkManager.h"
#include "support/TestScene.h"

namespace {

// Records the loads the chunk manager starts.
class RecordingScene : public TestSceneManager {
public:
    std::vector<std::pair<std::string, int>> loads;  // chunk name, slot
    std::vector<std::string> levels;
    // Accepts a load without doing it, so a chunk stays in loading until the test calls Ready().
    // The slot index travels in the pointer-sized pAppData and is converted back from it.
    bool QueueChunkLoad(const char* level, QVChunkRequest* r, char**, int, const char*, bool, bool) override {
        loads.emplace_back(r->pChunkName, (int)(intptr_t)r->pAppData);
        levels.emplace_back(level);
        return true;
    }
    // Does nothing, so the engine chunks keep the states the test gave them.
    void UpdateState() override {}
};

class ChunkManagerTest : public testing::Test {
protected:
    ChunkManager* saved = nullptr;
    ChunkManager* cm = nullptr;
    RecordingScene scene;
    WorldInfo world{};
    LevelInfo level{};
    ChunkGroupInfo groups[2] = {};
    ChunkInfo chunks[5] = {};
    ChunkSlot slots[3] = {};
    TestLevelChunk engine[3];

    void SetUp() override {
        // The current instance is remembered before a new manager is made; TearDown() puts it
        // back.
        saved = ChunkManager::Get();
        cm = new ChunkManager;
        level.pName = "lv";
        groups[0].pName = "level";
        groups[1].pName = "other";
        const char* names[] = {"A", "B", "C", "D", "E"};
        for (int i = 0; i < 5; i++) {
            chunks[i].pName = names[i];
            chunks[i].pGroup = &groups[0];
            chunks[i].pLevel = &level;
        }
        world.pChunkInfo = chunks;
        world.chunkInfoCount = 5;
        for (int i = 0; i < 3; i++) {
            // All three slots belong to the group "level". "other" gets none, which is how a test
            // obtains a group without a free slot.
            slots[i].Init(i, &groups[0]);
            slots[i].pQVChunk = &engine[i];
            engine[i].currentState = CS_Unloaded;
        }
        cm->pChunkSlots = slots;
        cm->chunkSlotCount = 3;
        cm->pWorldInfo = &world;
        gQV = &scene;
    }
    void TearDown() override {
        // Slots and engine chunks are fixture members. The manager is detached from them before it
        // is deleted, so it cannot release what it does not own.
        cm->pChunkSlots = nullptr;
        cm->chunkSlotCount = 0;
        gQV = nullptr;
        delete cm;
        ChunkManager::pInstance = saved;
    }
    // The slot's engine chunk has finished its load.
    void Ready(int slot) { engine[slot].currentState = CS_Ready; }
};

TEST_F(ChunkManagerTest, QueueKeepsOneEntryAndMarksLoadedChunksNeeded) {
    EXPECT_FALSE(cm->Update());  // nothing queued, nothing loading
    EXPECT_TRUE(cm->Queue(&chunks[0], true));
    // Queuing a waiting chunk again reports success but adds no second entry.
    EXPECT_TRUE(cm->Queue(&chunks[0], true));
    EXPECT_EQ(cm->loadQueue.count, 1u);

    slots[1].pCurrInfo = &chunks[1];
    slots[1].state = CHUNK_Loaded;
    cm->Queue(&chunks[1], true);
    EXPECT_TRUE(slots[1].bNeeded);
    EXPECT_EQ(cm->loadQueue.count, 1u);
    // The chunk is on its way out of this slot, so it has to be queued for a fresh load.
    slots[1].state = CHUNK_Unloading;  // an unloading slot does not count
    cm->Queue(&chunks[1], true);
    EXPECT_EQ(cm->loadQueue.count, 2u);
}

TEST_F(ChunkManagerTest, ATenthQueuedChunkIsRefused) {
    ChunkInfo many[10] = {};
    for (int i = 0; i < 9; i++) EXPECT_TRUE(cm->Queue(&many[i], false));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(cm->Queue(&many[9], false));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("9 chunks are waiting"), std::string::npos);
    EXPECT_EQ(cm->loadQueue.count, 9u);
    // The refused chunk has displaced nothing, and the nine come out in the order they went in.
    for (int i = 0; i < 9; i++) EXPECT_EQ(cm->loadQueue.Pop(), &many[i]);
}

// A depends on B, B on C; only C is loaded, its slot disabled.
TEST_F(ChunkManagerTest, DependenciesLoadFirst) {
    ChunkInfo &A = chunks[0], &B = chunks[1], &C = chunks[2];
    A.pDependantChunkInfo = &B;
    B.pDependantChunkInfo = &C;
    slots[0].pCurrInfo = &C;
    // An empty slot whose engine chunk is ready still holds its data, so C needs enabling and not
    // another load.
    slots[0].state = CHUNK_Empty;
    Ready(0);
    cm->Queue(&A, true);

    // One call walks the chain from A to its end: C is enabled, B's load starts, and A stays at
    // the head of the queue until B is there.
    EXPECT_TRUE(cm->Update());
    EXPECT_TRUE(slots[0].bEnabled);
    EXPECT_EQ(slots[0].state, CHUNK_Loaded);
    EXPECT_TRUE(B.otherChunksDependOnMe);
    ASSERT_EQ(scene.loads.size(), 1u);
    EXPECT_EQ(scene.loads[0], std::make_pair(std::string("B"), 1));
    EXPECT_EQ(cm->workingSlot, 1);
    EXPECT_EQ(slots[1].state, CHUNK_Loading);
    EXPECT_EQ(cm->loadQueue.Peek(), &A);

    EXPECT_TRUE(cm->Update());  // B still loading
    EXPECT_EQ(scene.loads.size(), 1u);
    Ready(1);
    // The same call finishes B and starts A. A leaves the queue when its load begins, not when it
    // completes.
    EXPECT_TRUE(cm->Update());
    EXPECT_EQ(slots[1].state, CHUNK_Loaded);
    ASSERT_EQ(scene.loads.size(), 2u);
    EXPECT_EQ(scene.loads[1], std::make_pair(std::string("A"), 2));
    EXPECT_EQ(cm->loadQueue.count, 0u);
    Ready(2);
    EXPECT_FALSE(cm->Update());  // A completes; nothing else waits
    EXPECT_EQ(slots[2].state, CHUNK_Loaded);
}

TEST_F(ChunkManagerTest, ACyclicDependChainIsDropped) {
    chunks[0].pDependantChunkInfo = &chunks[1];
    chunks[1].pDependantChunkInfo = &chunks[2];
    // The loop is 1 to 2 and back to 1, and never returns to chunk 0. Comparing with the starting
    // chunk alone would not detect it.
    chunks[2].pDependantChunkInfo = &chunks[1];
    cm->Queue(&chunks[0], true);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(cm->Update());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("never ends"), std::string::npos);
    EXPECT_EQ(cm->loadQueue.count, 0u);
    EXPECT_TRUE(scene.loads.empty());
}

TEST_F(ChunkManagerTest, AnAliasLoadsTheAliasFileIntoTheGroupSlotAndFullGroupsDrop) {
    LevelInfo other{};
    other.pName = "elsewhere";
    chunks[3].pLevel = &other;
    chunks[4].pAliasChunkInfo = &chunks[3];
    cm->Queue(&chunks[4], true);
    EXPECT_TRUE(cm->Update());
    ASSERT_EQ(scene.loads.size(), 1u);
    EXPECT_EQ(scene.loads[0].first, "D");
    EXPECT_EQ(scene.levels[0], "elsewhere");
    // File and level name come from the alias target, but the slot records the chunk that was
    // asked for, so lookups by that chunk find it.
    EXPECT_EQ(slots[0].pCurrInfo, &chunks[4]);
    EXPECT_EQ(chunks[4].pSlot, &slots[0]);

    // A chunk of a group without a free slot is taken and dropped.
    Ready(0);
    chunks[0].pGroup = &groups[1];
    cm->Queue(&chunks[0], true);
    // This call also completes the alias load. False means that nothing is loading and the dropped
    // chunk does not keep the manager busy.
    EXPECT_FALSE(cm->Update());
    EXPECT_EQ(cm->loadQueue.count, 0u);
}

// Code below the chunk manager reads a chunk's slot from the chunk.
TEST_F(ChunkManagerTest, AChunkKnowsTheSlotThatHoldsIt) {
    slots[1].SetCurrInfo(&chunks[1]);
    EXPECT_EQ(chunks[1].pSlot, &slots[1]);
    slots[1].SetCurrInfo(&chunks[2]);
    EXPECT_EQ(chunks[1].pSlot, nullptr);
    EXPECT_EQ(chunks[2].pSlot, &slots[1]);
    slots[0].SetCurrInfo(&chunks[2]);  // a newer slot takes the chunk over
    // Slot 1 still names the chunk, but the chunk already points to slot 0. Clearing a slot may
    // reset the back pointer only if it refers to that same slot.
    slots[1].SetCurrInfo(nullptr);
    EXPECT_EQ(chunks[2].pSlot, &slots[0]);
    slots[0].SetCurrInfo(nullptr);
    EXPECT_EQ(chunks[2].pSlot, nullptr);
}

TEST_F(ChunkManagerTest, UnloadByNameSkipsTheGlobalAndPlayerSlots) {
    // All slots are equally loaded and enabled, so the slot index alone can explain why the first
    // two survive.
    for (int i = 0; i < 3; i++) {
        slots[i].pCurrInfo = &chunks[i];
        slots[i].state = CHUNK_Loaded;
        slots[i].bEnabled = true;
        Ready(i);
    }
    ChunkManager::UnloadChunk("a");
    ChunkManager::UnloadChunk("B");
    EXPECT_EQ(engine[0].currentState, CS_Ready);
    EXPECT_EQ(engine[1].currentState, CS_Ready);
    // The lower-case name matches chunk "C", so case is ignored; the untouched slot 0 is therefore
    // not explained by the spelling of "a".
    ChunkManager::UnloadChunk("c");
    // The engine chunk is only beginning its shutdown here, while the slot is already disabled and
    // marked empty.
    EXPECT_EQ(engine[2].currentState, CS_Deinit);
    EXPECT_FALSE(slots[2].bEnabled);
    EXPECT_EQ(slots[2].state, CHUNK_Empty);
}

// Names match without regard to case. An unknown package gives -1, and a null name gives a null
// model name.
TEST(PlayerPackageTest, RowsByPackageName) {
    EXPECT_EQ(PackageToIndex("playervardan"), 0);
    EXPECT_STREQ(PackageToModelName("PlayerVardan"), "Vardan");
    EXPECT_EQ(PackageToIndex("NoSuch"), -1);
    EXPECT_EQ(PackageToModelName(nullptr), nullptr);
}

}  // namespace
