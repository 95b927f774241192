/*
 * Compiles level-list text into an ini image in memory, lets WorldInfo parse it, and checks the
 * chunk groups, levels, chunks and global settings that result, along with the messages printed
 * for bad values. The tests go through the fixture's Parse, which loads the image into
 * world.levelsIni, runs ParseOpenLevelsIni with stdout captured and keeps that text in messages.
 * The heap is started before any parse, and the world is emptied before the heap stops.
 */
#include "game/GameInfo/WorldInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "gameplay/TZProp.h"
#include "qv/core/QVHeap.h"
#include "support/TestHeap.h"

namespace {

// The order and the repeats in this text matter to the tests. The default group is named before
// the "level" group exists, "shared" appears in both levels, and only the first level sets
// DrawDistanceModifier, so a value carried over into the second would show.
const char* kLevels = R"(
global
{
    chunkGroup = global
    {
        size = 2 mb
        soundSize = 64 kb
        soundCount = 3
        count = 1
        global = true
        mem2Size = default
    }
    defaultChunkGroup = level
    chunkGroup = player
    {
        size = "1 mb"
        count = 2
    }
    chunkGroup = level
    {
        size = 4096
        mem2Size = 100 bytes
        count = 3
    }
    availableFrameTime = 0.5
    startLevel = T1
    AIHeap
    {
        size = 1234
        numTempAllocs = 7
    }
}
level = fe
{
    chunk = global
    {
        chunkGroup = global
    }
    chunk = shared
    DrawDistanceModifier = 3
}
level = t1
{
    music = Theme
    chunk = shared
    {
        chunkGroup = PLAYER
        msgMemSize = 100
    }
    chunk = t1_a
    {
        depend = SHARED
        alias = nowhere
    }
    primaryChunks = t1_a, shared
    ppPlayerName = Vardan
    ppPlayerName = VexanTrooper
    ppPlayerName = Rikka
    ppPlayerName = Olo
    pArtifacts
    {
        pArtefacts = 4
        other = 1
        other = 2
    }
    fogColor = 0.5 0.25 0
    iMedalGold = 90
    bAllowForcePoints = false
    FlareXScale = 2
}
)";

class WorldInfoTest : public ::testing::Test {
protected:
    // One MiB is less than the 2 mb the "global" group asks for; the tests read group sizes only
    // as parsed numbers.
    static constexpr int kSize = 1 << 20;
    void SetUp() override {
        heap.Start(kSize, 8, "World");
        // Zeroed counts and pointers let TearDown call Deinit even if a test never got as far as
        // parsing. The cast to void* avoids the compiler's warning about raw writes over a class
        // object.
        memset((void*)&world, 0, sizeof world);
    }
    void TearDown() override {
        world.Deinit();
        heap.Stop();
        // This modifier is static and parsing a level list changes it, so it is put back to 1 for
        // whichever test runs next.
        TZPropDescriptor::distanceCalcModifier = 1.0f;
    }
    // Returns the level that "startLevel" names, or null when there is no such level. The checks
    // inside are EXPECT because ASSERT cannot be used in a function that returns a value.
    LevelInfo* Parse(const std::string& text) {
        std::vector<uint8_t> image;
        std::string err;
        EXPECT_TRUE(Ini_Compile(text, "levels.ini", &image, &err)) << err;
        // The vector is gone when Parse returns while levelsIni lives on in world, so the ini gets
        // its own malloc'd copy of the image.
        void* copy = malloc(image.size());
        memcpy(copy, image.data(), image.size());
        EXPECT_EQ(world.levelsIni.InitFromImage("levels.ini", copy, (int)image.size(), 0, nullptr), 1);
        // Capture covers the parse alone, so messages holds nothing from compiling or loading the
        // image.
        testing::internal::CaptureStdout();
        LevelInfo* start = world.ParseOpenLevelsIni();
        messages = testing::internal::GetCapturedStdout();
        return start;
    }
    TestHeap heap;
    WorldInfo world;
    std::string messages;
};

TEST_F(WorldInfoTest, GroupsSizesAndGlobals) {
    LevelInfo* start = Parse(kLevels);
    ASSERT_EQ(world.chunkGroupCount, 3);
    ChunkGroupInfo* g = world.GetChunkGroup("GLOBAL");
    ASSERT_EQ(g, &world.pChunkGroups[0]);
    // Units are binary: 2 mb is 2 * 1024 * 1024 = 2097152, and 64 kb below is 65536. The one
    // "size" key fills size, compareSize and defaultSize alike.
    EXPECT_EQ(g->size, 2097152);
    EXPECT_EQ(g->compareSize, 2097152);
    EXPECT_EQ(g->defaultSize, 2097152);
    EXPECT_EQ(g->soundSize, 65536);
    EXPECT_EQ(g->soundCount, 3);
    EXPECT_TRUE(g->bGlobal);
    EXPECT_EQ(g->sizeMem2, 0);  // "default"
    EXPECT_EQ(world.GetChunkGroup("player")->size, 1048576);  // unit inside one value
    EXPECT_EQ(world.GetChunkGroup("player")->defaultCount, 2);
    EXPECT_EQ(world.GetChunkGroup("level")->size, 4096);
    EXPECT_EQ(world.GetChunkGroup("level")->compareSizeMem2, 100);
    // "defaultChunkGroup" came before its group's line: no default.
    EXPECT_EQ(ChunkInfo::pDefaultChunkGroup, nullptr);
    EXPECT_NE(messages.find("levels.ini: [global] key \"defaultChunkGroup\""), std::string::npos) << messages;
    EXPECT_FLOAT_EQ(world.availableFrameTime, 0.5f);
    EXPECT_EQ(world.aiHeapInfo.size, 1234);
    EXPECT_EQ(world.aiHeapInfo.numTAllocs, 7);
    ASSERT_NE(start, nullptr);
    EXPECT_STREQ(start->pName, "t1");  // "T1" found ignoring case
}

TEST_F(WorldInfoTest, LevelsChunksAndLookups) {
    Parse(kLevels);
    ASSERT_EQ(world.levelInfoCount, 2);
    // Two chunks under each level; the repeated "shared" counts twice because each level keeps its
    // own record.
    ASSERT_EQ(world.chunkInfoCount, 4);
    LevelInfo* fe = world.GetLevel("FE");
    LevelInfo* t1 = world.GetLevel("T1");
    ASSERT_TRUE(fe && t1);
    // Duplicated chunk name: the first in the file unless a level is given.
    ChunkInfo* first = world.GetChunk("SHARED", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pLevel, fe);
    ChunkInfo* own = world.GetChunk("shared", t1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->pLevel, t1);
    EXPECT_EQ(own->pGroup, world.GetChunkGroup("player"));
    EXPECT_EQ(own->msgMemSize, 100);
    EXPECT_EQ(first->pGroup, nullptr);  // no group named and no default group
    // The chunk has no msgMemSize key, so this is the default, against the 100 that t1's own
    // "shared" sets.
    EXPECT_EQ(first->msgMemSize, 8192);
    ChunkInfo* a = world.GetChunk("t1_a", t1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pDependantChunkInfo, first);  // any level, first match
    // No chunk is called "nowhere", so the alias stays null and the message names the level, chunk
    // and key at fault.
    EXPECT_EQ(a->pAliasChunkInfo, nullptr);
    EXPECT_NE(messages.find("[level \"t1\" chunk \"t1_a\"] key \"alias\""), std::string::npos) << messages;
    EXPECT_EQ(world.GetChunk("t1_a", fe), nullptr);
    EXPECT_EQ(world.GetLevel("nowhere"), nullptr);

    ASSERT_EQ(t1->primaryChunkCount, 2);
    EXPECT_STREQ(t1->pPrimaryChunks[0], "t1_a");
    EXPECT_STREQ(t1->pPrimaryChunks[1], "shared");
    EXPECT_STREQ(t1->pMusic, "Theme");
    EXPECT_EQ(t1->numPlayerNames, 2);  // the third hero name is dropped
    // Names containing a Vexan go to a separate list, so "Rikka", third in the text, is the second
    // hero name; "Olo" is the one dropped.
    EXPECT_STREQ(t1->ppPlayerNames[1], "Rikka");
    EXPECT_EQ(t1->numVexanNames, 1);
    EXPECT_STREQ(t1->ppVexanNames[0], "VexanTrooper");
    // The block has three lines and gives three entries; the two whose key is not pArtefacts read
    // as -1.
    EXPECT_EQ(t1->numArtefacts, 3);
    EXPECT_EQ(t1->pArtefacts[0], 4);
    EXPECT_EQ(t1->pArtefacts[1], -1);
    EXPECT_FLOAT_EQ(t1->fogColor.y, 0.25f);
    EXPECT_EQ(t1->iMedalGold, 90);
    EXPECT_EQ(t1->iMedalSilver, -1);
    EXPECT_FALSE(t1->bAllowForcePoints);
    EXPECT_FLOAT_EQ(t1->lensFlareData.fXScale, 2.0f);
    EXPECT_FLOAT_EQ(t1->lensFlareData.fYScale, 1.0f);
    // Defaults of a bare level.
    EXPECT_EQ(fe->pMusic, nullptr);
    EXPECT_TRUE(fe->bAllowForcePoints);
    EXPECT_FLOAT_EQ(fe->fogFarPlane, 10000.0f);
    EXPECT_EQ(fe->tempObstructionPoolSize, 32);
    EXPECT_FLOAT_EQ(fe->fsGlowThreshold, 0.615f);
    // The last level entry had no draw-distance key: back to 1.
    EXPECT_FLOAT_EQ(TZPropDescriptor::distanceCalcModifier, 1.0f);
}

TEST_F(WorldInfoTest, MistakesAreNamedWithFileSectionAndKey) {
    // SetUp leaves these fields zero, so known values go in first; the checks below can then tell
    // a kept value from one that was overwritten.
    world.aiHeapInfo = AIHeapInfo{AIHEAP_DEFAULT_SIZE, AIHEAP_DEFAULT_TALLOCS};
    LevelInfo* start = Parse(R"(
global
{
    chunkGroup = world
    {
        size = lots
        count = 2
    }
    chunkGroup = level
    {
        size = 3 gb
        mem2Size = 1e300
    }
    defaultChunkGroup = world
    startLevel = missing
    AIHeap
    {
        size = -5
        numTempAllocs = 99999999999
    }
}
level = a
{
    chunk = c1
    {
        chunkGroup = nosuch
    }
    chunk = c2
}
)");
    // Level "a" exists, but an unknown startLevel gives null rather than falling back to it.
    EXPECT_EQ(start, nullptr);
    EXPECT_NE(messages.find("levels.ini: [global chunkGroup \"world\"] key \"size\": bad size \"lots\""),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("levels.ini: [global chunkGroup \"level\"] key \"size\": bad size \"3 gb\""),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("levels.ini: [level \"a\" chunk \"c1\"] key \"chunkGroup\": no chunk group \"nosuch\""),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("levels.ini: [global] key \"startLevel\": no level \"missing\""), std::string::npos)
        << messages;
    EXPECT_NE(messages.find("key \"mem2Size\": bad size \"1e300\""), std::string::npos) << messages;
    // Keys inside the AIHeap block are reported under [global], with the block named in the
    // message text instead.
    EXPECT_NE(messages.find("[global] key \"size\": AIHeap size \"-5\" is not a whole number from 1 up"),
              std::string::npos)
        << messages;
    // 99999999999 is more than a 32-bit int can hold (2147483647), so it is refused rather than
    // wrapped.
    EXPECT_NE(messages.find("key \"numTempAllocs\": AIHeap numTempAllocs \"99999999999\""), std::string::npos)
        << messages;
    EXPECT_EQ(world.aiHeapInfo.size, AIHEAP_DEFAULT_SIZE) << "kept";
    EXPECT_EQ(world.aiHeapInfo.numTAllocs, AIHEAP_DEFAULT_TALLOCS) << "kept";
    EXPECT_EQ(world.GetChunkGroup("world")->size, 0);  // the bad value is not taken
    // A bad size does not spoil the rest of its block: the count on the next line is still taken.
    EXPECT_EQ(world.GetChunkGroup("world")->count, 2);
    // A chunk naming an unknown group gets none at all, not the default; only c2, which names no
    // group, falls back to "world". That default resolves here because its line follows the
    // group's own.
    EXPECT_EQ(world.GetChunk("c1", nullptr)->pGroup, nullptr);
    EXPECT_EQ(world.GetChunk("c2", nullptr)->pGroup, world.GetChunkGroup("world"));  // the default group
}

TEST_F(WorldInfoTest, DeinitEmptiesEverything) {
    Parse(kLevels);
    // TearDown calls Deinit again after this, so it must also work on a world that is already
    // empty.
    world.Deinit();
    EXPECT_EQ(world.levelInfoCount, 0);
    EXPECT_EQ(world.GetLevel("t1"), nullptr);
    EXPECT_EQ(world.GetChunk("shared", nullptr), nullptr);
    EXPECT_EQ(ChunkInfo::pDefaultChunkGroup, nullptr);
}

}  // namespace
