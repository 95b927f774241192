/*
 * Runs level chunks through their states on a scene manager, with small text files as the disc. A
 * request such as a load, an unload or a lock is only noted by the slot, and the manager's updates
 * then carry it from state to state, so the tests step the updates and look in between.
 * Application hooks count how often each stage is reached. Heap positions taken before a load are
 * compared after the unload to show that everything was given back. The last test sets chunk ids
 * and links by hand to check which chunk may use a resource.
 */
#include "qv/scene/QVLevelChunk.h"

#include "qv/scene/SceneFixture.h"

namespace {

const char* kTypes = "[CLS_Prop]\n[Crate]\nalias = CLS_Prop\n";

// Plain counters, so that assigning {} in SetUp zeroes them for each test.
struct HookCounts {
    int begin, userInit, userDeinit, ready, going;
};
// The hooks below capture nothing, so what they count and read has to live at file scope.
HookCounts gHooks;
// Handed to every chunk as its load begins; null means it depends on no other. A test must set it
// before the load that should see it.
QVLevelChunk* gDependOn;

class QVLevelChunkTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        gHooks = {};
        gDependOn = nullptr;
        gChunkApp.InitChunkBegin = [](QVLevelChunk* c) {
            gHooks.begin++;
            c->SetDependentChunk(gDependOn);
            return true;
        };
        // One hook serves both directions. The conditional picks the counter itself, so the
        // increment lands on the one that matches the flag.
        gChunkApp.UserInit = [](QVLevelChunk*, bool init) { (init ? gHooks.userInit : gHooks.userDeinit)++; };
        gChunkApp.ChunkInitComplete = [](QVLevelChunk*, bool ready) { (ready ? gHooks.ready : gHooks.going)++; };
    }
    // Town has two props and Other has one with tag 7, so the prop count and the tag tell which
    // chunk is in the slot.
    void MakeTwoChunks(std::vector<RkvInputFile> files = {}, const std::string& levels = "") {
        MakeDisc(kTypes, {{"Town", "[Crate]\ntag = 1\n=\ntag = 2\n"}, {"Other", "[Crate]\ntag = 7\n"}}, files, levels);
    }
    TestLevelChunk* Slot(int i) { return mgr->Slot(i); }
    // The slot's heaps are back where they were and no temporary block is left.
    void ExpectEmpty(int slot, QVHeapPos main, QVHeapPos mem2) {
        EXPECT_EQ(Slot(slot)->chunkHeap.currMemPos, main);
        EXPECT_EQ(Slot(slot)->chunkMem2Heap.currMemPos, mem2);
        EXPECT_EQ(mem2Heap.tMemInUse, 0u);
    }
};

TEST_F(QVLevelChunkTest, LoadsUnloadsAfterFourUpdatesAndLoadsTheNextChunk) {
    MakeTwoChunks();
    StartManager();
    TestLevelChunk* c = Slot(1);
    // Read after the manager has started and before any load, so these are the positions of an
    // empty slot.
    const QVHeapPos main = c->chunkHeap.currMemPos, mem2 = c->chunkMem2Heap.currMemPos;
    ASSERT_TRUE(Load(1, "Town"));
    EXPECT_EQ(c->currentState, CS_Ready);
    EXPECT_STREQ(c->GetChunkName(), "Town");
    EXPECT_EQ(c->propCount, 2);
    // The mask leaves some bits out of the comparison; within it, exactly these flags must be set
    // and no others.
    EXPECT_EQ(c->privateFlags & 0x3F0FFFF, QVCHUNK_PROPS_CREATED | QVCHUNK_PROPS_RESOLVED | QVCHUNK_OPTIMISED |
                                                QVCHUNK_RESET | QVCHUNK_TERRAIN_ADDED | QVCHUNK_COLLISION_INIT |
                                                QVCHUNK_COLLISION_REGISTERED | QVCHUNK_USER_INIT);
    EXPECT_EQ(c->publicFlags, 7u);
    EXPECT_FALSE(QVSceneManager::bPackageSystemInUse);
    EXPECT_EQ(gHooks.begin, 1);
    EXPECT_EQ(gHooks.userInit, 1);
    EXPECT_EQ(gHooks.ready, 1);
    EXPECT_GT(c->chunkHeap.currMemPos, main);  // the props live in the slot's heap

    // The slot is still occupied, so Town has to be torn down before Other can load. The request
    // is kept meanwhile and is not repeated below.
    c->QueueChunkLoad("Level", "Other", true);
    ASSERT_TRUE(RunToState(1, CS_Release));
    EXPECT_EQ(gHooks.going, 1);
    EXPECT_EQ(gHooks.userDeinit, 1);
    EXPECT_EQ(c->propCount, 0);
    // The props are already gone in CS_Release, but the heap must stay as it is for this many
    // updates. Only the one after the loop may give the memory back.
    for (int i = 0; i < QVCHUNK_RELEASE_WAIT; i++) {
        mgr->UpdateState();
        EXPECT_EQ(c->currentState, CS_Release);
        EXPECT_GT(c->chunkHeap.currMemPos, main);  // nothing given back while the hardware may read it
    }
    mgr->UpdateState();
    EXPECT_EQ(c->currentState, CS_Unloaded);
    ExpectEmpty(1, main, mem2);

    ASSERT_TRUE(RunUntil([&] { return c->IsReady(); }));
    EXPECT_STREQ(c->GetChunkName(), "Other");
    ASSERT_EQ(Props(1).size(), 1u);
    EXPECT_EQ(Props(1)[0]->tag, 7);
    EXPECT_EQ(gHooks.ready, 2);
}

TEST_F(QVLevelChunkTest, ASecondQueueWhileLoadingAbandonsTheFirst) {
    MakeTwoChunks();
    StartManager();
    TestLevelChunk* c = Slot(1);
    c->QueueChunkLoad("Level", "Town", true);
    // Stops in the middle of the load, so the next request meets a chunk that is neither empty nor
    // ready.
    ASSERT_TRUE(RunToState(1, CS_Loading));
    c->QueueChunkLoad("Level", "Other", true);
    ASSERT_TRUE(RunUntil([&] { return c->currentState != CS_Loading; }));
    // The load is cut off into CS_Deinit instead of going on to CS_Ready.
    EXPECT_EQ(c->currentState, CS_Deinit);
    ASSERT_TRUE(RunUntil([&] { return c->IsReady(); }));
    EXPECT_STREQ(c->GetChunkName(), "Other");
    ASSERT_EQ(Props(1).size(), 1u);
    EXPECT_EQ(Props(1)[0]->tag, 7);
    EXPECT_EQ(gHooks.ready, 1);  // Town never became ready
    // Both loads began, though only one became ready.
    EXPECT_EQ(gHooks.begin, 2);
}

TEST_F(QVLevelChunkTest, AKeepContentsLockReturnsToReadyAfterTheUnlock) {
    MakeTwoChunks();
    StartManager();
    TestLevelChunk* c = Slot(1);
    ASSERT_TRUE(Load(1, "Town"));
    // The lock is a request at first; the next update takes it.
    c->LockChunk(QVCHUNK_LOCK_TYPE_KEEP, true);
    mgr->UpdateState();
    EXPECT_EQ(c->currentState, CS_ApplicationLocked);
    // A lock that keeps the contents leaves the chunk usable, so it still counts as ready.
    EXPECT_TRUE(c->IsReady());
    EXPECT_TRUE(c->privateFlags & QVCHUNK_USE_ALL_RESOURCES);
    // Another update must not end the lock; only UnlockChunk does.
    mgr->UpdateState();
    EXPECT_EQ(c->currentState, CS_ApplicationLocked);
    c->UnlockChunk();
    mgr->UpdateState();
    EXPECT_EQ(c->currentState, CS_Ready);
    EXPECT_EQ(c->propCount, 2);
    EXPECT_EQ(c->privateFlags & (QVCHUNK_LOCK_REQUESTED | QVCHUNK_LOCK_TAKEN | QVCHUNK_LOCK_KEEP |
                                 QVCHUNK_USE_ALL_RESOURCES),
              0u);
    // The chunk was never taken down, so returning to CS_Ready needed no new load.
    EXPECT_EQ(gHooks.going, 0);
}

TEST_F(QVLevelChunkTest, AnEmptyingLockLendsTheEmptyHeapsAndReturnsToUnloaded) {
    MakeTwoChunks();
    StartManager();
    TestLevelChunk* c = Slot(2);
    const QVHeapPos main = c->chunkHeap.currMemPos, mem2 = c->chunkMem2Heap.currMemPos;
    c->LockChunk(QVCHUNK_LOCK_TYPE_EMPTY, false);
    mgr->UpdateState();
    ASSERT_EQ(c->currentState, CS_ApplicationLocked);
    EXPECT_EQ(c->publicFlags, 0u);
    // An ASSERT, since the lines below allocate from the heap this returns.
    ASSERT_EQ(c->GetHeap(), &c->chunkHeap);
    // Push makes the slot's heap the current one, so QV_ALLOC takes its block from there; Pop has
    // to follow before the lock is given up.
    c->GetHeap()->Push();
    EXPECT_TRUE(c->chunkHeap.ExistsInHeap(QV_ALLOC(5000)));
    QVHeap::Pop();
    c->UnlockChunk();
    ASSERT_TRUE(RunToState(2, CS_Unloaded));
    // The test never frees its 5000 bytes, so equal positions show that leaving the lock resets
    // the heaps.
    ExpectEmpty(2, main, mem2);
    // One more update shows that no request is left over that would lock the slot again.
    mgr->UpdateState();
    EXPECT_EQ(c->currentState, CS_Unloaded);
    EXPECT_EQ(c->privateFlags & (QVCHUNK_LOCK_REQUESTED | QVCHUNK_LOCK_TAKEN), 0u);
    EXPECT_EQ(gHooks.begin, 0);  // nothing was loaded
}

TEST_F(QVLevelChunkTest, AMissingOrDamagedPropFileLoadsEmptyAndUnloadsClean) {
    // Bad has a file whose contents cannot be read as props, while Nowhere has no file at all.
    // Both must still load, with no props and a message naming the chunk.
    MakeTwoChunks({File("Bad.lv3.bni", "QVBNI but not really an ini file at all, far too short")});
    StartManager();
    TestLevelChunk* c = Slot(1);
    const QVHeapPos main = c->chunkHeap.currMemPos, mem2 = c->chunkMem2Heap.currMemPos;
    for (const char* name : {"Nowhere", "Bad"}) {
        SCOPED_TRACE(name);
        BeginCapture();
        ASSERT_TRUE(Load(1, name));
        std::string out = EndCapture();
        EXPECT_NE(out.find(std::string("chunk ") + name + ": prop file"), std::string::npos) << out;
        EXPECT_EQ(c->propCount, 0);
        c->UnloadChunkAsync();
        ASSERT_TRUE(RunToState(1, CS_Unloaded));
        // Both rounds compare with the same starting positions, so memory left behind by the first
        // name would also fail the second.
        ExpectEmpty(1, main, mem2);
    }
}

TEST_F(QVLevelChunkTest, BlockingDeinitFinishesALoadThenUnloads) {
    MakeTwoChunks();
    StartManager();
    TestLevelChunk* c = Slot(1);
    const QVHeapPos main = c->chunkHeap.currMemPos, mem2 = c->chunkMem2Heap.currMemPos;
    c->QueueChunkLoad("Level", "Town", true);
    ASSERT_TRUE(RunToState(1, CS_Loading));
    // No update is stepped by the test here: Deinit itself runs the slot to its end. One ready and
    // one going call show that the load was finished first and not cut off.
    c->Deinit();
    EXPECT_EQ(c->currentState, CS_Unloaded);
    EXPECT_EQ(c->uniqueID, -1);
    EXPECT_EQ(gHooks.ready, 1);
    EXPECT_EQ(gHooks.going, 1);
    EXPECT_EQ(c->propCount, 0);
    ExpectEmpty(1, main, mem2);
    // An unloaded slot is left as it is.
    c->Deinit();
    EXPECT_EQ(c->currentState, CS_Unloaded);
    EXPECT_EQ(gHooks.going, 1);
}

TEST_F(QVLevelChunkTest, DependantsAreCountedWhileTheyAreLoaded) {
    MakeTwoChunks();
    StartManager();
    ASSERT_TRUE(Load(1, "Town"));
    // Set only after Town has loaded, so Town depends on nothing and just the load into slot 2
    // picks up the link.
    gDependOn = Slot(1);
    ASSERT_TRUE(Load(2, "Other"));
    EXPECT_EQ(Slot(2)->pDependentChunk, Slot(1));
    EXPECT_EQ(Slot(1)->refCountDependentChunks, 1);
    EXPECT_TRUE(Slot(1)->theme);
    Slot(2)->UnloadChunkAsync();
    ASSERT_TRUE(RunToState(2, CS_Unloaded));
    // Unloading the dependant drops the count and clears its link, so neither slot still refers to
    // the other.
    EXPECT_EQ(Slot(1)->refCountDependentChunks, 0);
    EXPECT_EQ(Slot(2)->pDependentChunk, nullptr);
}

TEST_F(QVLevelChunkTest, LevelEntryGivesOverlaysGroundAndWater) {
    // Has to be set before the load. Town's entry has two ground lines, so the second, g2, goes
    // over the limit and is reported.
    gQVDefaults.collision.maxGroundPlanes = 1;
    MakeTwoChunks({File("terrainA.mdl", "m"), File("terrainB.mdl", "m"), File("sea.mdl", "m")},
                  "level = Elsewhere\n{\n    chunk = Town\n    {\n        overlay = terrainB 1\n    }\n}\n"
                  "level = Level\n{\n    chunk = Town\n    {\n"
                  "        overlay_1 = terrainA.mdl 3\n        overlay = missing 1\n"
                  "        ground = g1.cgr\n        ground = g2.cgr\n        fftwater = sea\n    }\n}\n"
                  "[Other]\noverlay = terrainB 2\noverlay = terrainA 2\n[Next]\noverlay = terrainA 1\n");
    StartManager();
    BeginCapture();
    ASSERT_TRUE(Load(1, "Town"));
    std::string out = EndCapture();
    EXPECT_NE(out.find("g2"), std::string::npos) << out;  // more ground lines than the setting allows
    // Only terrainA counts, as no file exists for the overlay called missing. Elsewhere's entry
    // for Town would give one model as well, but it has no fftwater line, so the water flag below
    // shows that the level's name was matched too.
    EXPECT_EQ(Slot(1)->terrainModels, 1);
    EXPECT_TRUE(Slot(1)->privateFlags & QVCHUNK_WATER_CREATED);
    // A chunk of a level with no entry of its own is found by its section.
    Slot(2)->QueueChunkLoad("Unlisted", "Other", true);
    ASSERT_TRUE(RunUntil([&] { return Slot(2)->IsReady(); }));
    EXPECT_EQ(Slot(2)->terrainModels, 2);  // the section's lines, up to the next section
    EXPECT_FALSE(Slot(2)->privateFlags & QVCHUNK_WATER_CREATED);
    Slot(1)->UnloadChunkAsync();
    ASSERT_TRUE(RunToState(1, CS_Unloaded));
    // The unload must clear these, or the slot's next chunk would seem to have water and collision
    // already.
    EXPECT_EQ(Slot(1)->privateFlags & (QVCHUNK_WATER_CREATED | QVCHUNK_COLLISION_INIT | QVCHUNK_COLLISION_REGISTERED),
              0u);
}

// ---------------------------------------------------------------------------
// Sharing resources between chunks

class QVResourceTest : public SceneTest {};

TEST_F(QVResourceTest, AChunkSeesTheResourcesOfTheChunksItDependsOn) {
    MakeDisc(kTypes, {});
    StartManager();
    QVLevelChunk* five = mgr->slots[1];
    QVLevelChunk* seven = mgr->slots[2];
    // Nothing is loaded; the ids are set by hand, as the check compares a resource's sectionID
    // with the ids of chunks.
    five->uniqueID = 5;
    seven->uniqueID = 7;
    QVResource r{};
    // The working chunk comes first, because InitialiseResource stamps the resource with that
    // chunk's id.
    mgr->SetWorkingChunk(five);
    r.InitialiseResource();
    EXPECT_EQ(r.sectionID, 5);
    EXPECT_TRUE(r.IsResourceAvailable());

    mgr->SetWorkingChunk(seven);
    EXPECT_FALSE(r.IsResourceAvailable());
    seven->SetDependentChunk(five);
    EXPECT_TRUE(r.IsResourceAvailable());
    // Through a chain: the global slot depends on 7, which depends on 5.
    mgr->slots[0]->SetDependentChunk(seven);
    mgr->SetWorkingChunk(mgr->slots[0]);
    EXPECT_TRUE(r.IsResourceAvailable());
    mgr->slots[0]->pDependentChunk = nullptr;

    mgr->SetWorkingChunk(seven);
    // With the link gone, access can come only from the flag or the override below. Each is
    // switched on, tested and switched off again, so neither can hide a failure of the other.
    seven->pDependentChunk = nullptr;
    EXPECT_FALSE(r.IsResourceAvailable());
    seven->privateFlags |= QVCHUNK_USE_ALL_RESOURCES;
    EXPECT_TRUE(r.IsResourceAvailable());
    seven->privateFlags &= ~QVCHUNK_USE_ALL_RESOURCES;
    QVHeap::ActivateTempMemOverride();
    EXPECT_TRUE(r.IsResourceAvailable());
    QVHeap::DeactivateTempMemOverride();
    EXPECT_FALSE(r.IsResourceAvailable());
    r.sectionID = -1;  // the global chunk's resources are everyone's
    EXPECT_TRUE(r.IsResourceAvailable());
}

}  // namespace
