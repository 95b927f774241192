/*
 * Checks the byte image a SaveGameData record is saved as: where each value sits, which images
 * loading refuses, and how the file around the image is framed. The tests register a SaveLevels
 * list, fill a record, turn it into bytes with Image and read words back at fixed offsets with BE,
 * or damage the bytes and load them again. Two globals are shared, g_SaveGameData and
 * WorldInfo::pInstance; the fixture resets the first around each test, and SaveLevels puts the
 * second back when it goes out of scope.
 */
#include "game/GameUser/SaveGameData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/Entities/Core/World.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/PlayerLevels.h"
#include "platform/NAND.h"
#include "qv/memcard/QVMemoryCard.h"
#include "qv/memcard/SaveFormat.h"
#include "qv/system/System.h"
#include "support/TempFolders.h"

namespace {

// A level list of three leading entries and 40 levels "L0" .. "L39" (level 39
// named as given), registered as the game's own while it lives.
class SaveLevels {
public:
    explicit SaveLevels(const char* last = "L39") {
        levels.resize(43);
        for (int i = 0; i < 43; i++) {
            // Entry i holds level i - 3, so entry 42 is level 39 and takes the given name.
            names.push_back(i < 3 ? "pre" + std::to_string(i) : i == 42 ? std::string(last) : "L" + std::to_string(i - 3));
        }
        // The pointers are taken in a second pass because names may reallocate while it grows, and
        // a moved short string has a new c_str().
        for (int i = 0; i < 43; i++) levels[i].pName = names[i].c_str();
        memset((void*)&info, 0, sizeof info);
        info.pLevelInfo = levels.data();
        info.levelInfoCount = 43;
        old = WorldInfo::pInstance;
        WorldInfo::pInstance = &info;
    }
    // Puts back whatever list was registered before, so lists can nest as long as the inner one is
    // destroyed first.
    ~SaveLevels() { WorldInfo::pInstance = old; }

private:
    std::vector<LevelInfo> levels;
    std::vector<std::string> names;
    WorldInfo info;
    WorldInfo* old;
};

// Saves into a buffer prefilled with 0xCD, so a byte that SaveState leaves unwritten shows up as
// 0xCD instead of passing for zero padding.
std::vector<unsigned char> Image(SaveGameData& d) {
    std::vector<unsigned char> out(SGD_SIZE, 0xCD);
    d.SaveState((char*)out.data());
    return out;
}

// Reads the big-endian 32-bit word at byte offset `at`. The casts come before the shifts so that a
// top byte of 0x80 or more is not shifted into an int's sign bit. The caller must keep at + 3
// inside the buffer.
unsigned BE(const std::vector<unsigned char>& b, int at) {
    return (unsigned)b[at] << 24 | (unsigned)b[at + 1] << 16 | (unsigned)b[at + 2] << 8 | b[at + 3];
}

// The global record outlives a test, so it is set to defaults both before and after; otherwise
// counters loaded by one test would be seen by the next.
class SaveGameDataTest : public ::testing::Test {
protected:
    void SetUp() override { g_SaveGameData = SaveGameData(); }
    void TearDown() override { g_SaveGameData = SaveGameData(); }
};

TEST_F(SaveGameDataTest, FreshRecordSavesTheDefaultImage) {
    SaveLevels levels;
    SaveGameData d;
    std::vector<unsigned char> image = Image(d);
    ASSERT_EQ(image.size(), 4520u);
    // Five big-endian floats (0x3F800000 is 1.0, so 1, 1, 1, 0, 1) are followed by eight single
    // bytes. The byte at offset 23 is bRumble, which is on by default.
    const unsigned char settings[28] = {0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0, 0, 0, 0, 0,
                                        0x3F, 0x80, 0, 0, 1,    0,    0, 1, 1,    0,    0, 0};
    EXPECT_EQ(std::vector<unsigned char>(image.begin() + 4464, image.begin() + 4492),
              std::vector<unsigned char>(settings, settings + 28));
    EXPECT_STREQ((const char*)image.data(), "L0") << "the latest level is level 0";
    EXPECT_EQ(BE(image, 8), 0u) << "gameTime";
    EXPECT_EQ(BE(image, 12), 0u) << "gameComplete";
    // Medals GM_None, power-ups {PUT_None, 0}, empty unlockables; padding zero.
    EXPECT_EQ(BE(image, 136 + 8), 0xFFFFFFFFu);
    EXPECT_EQ(BE(image, 136 + 1600), 0xFFFFFFFFu);
    EXPECT_EQ(BE(image, 3432 + 720), 0xFFFFFFFFu);
    // These offsets lie in the tail of the level name, in the gaps between the parts (4492 to 4495
    // come before the costume mask at 4496) and at the very end of the image.
    for (int at : {6, 7, 16, 130, 131, 4491, 4492, 4495, 4514, 4519}) EXPECT_EQ(image[at], 0) << at;
}

TEST_F(SaveGameDataTest, GameCompleteOnlyWhenTheLastLevelIsTS3_11AndCompleted) {
    struct Case {
        const char* last;
        bool allDone;
        int complete;
    } cases[] = {{"TS3_11", true, 1}, {"ts3_11", true, 1}, {"TS3_12", true, 0}, {"TS3_11", false, 0}};
    for (const Case& c : cases) {
        SaveLevels levels(c.last);
        SaveGameData d;
        // With allDone false only levels 0 to 38 are done, so level 39 is the next to play; with
        // all 40 done there is no later level and 39 remains the latest.
        for (int i = 0; i < 40; i++) d.playerCollectiveData.m_completedLevelData[i].unlocked = c.allDone || i < 39;
        std::vector<unsigned char> image = Image(d);
        EXPECT_EQ(BE(image, 12), (unsigned)c.complete) << c.last << " " << c.allDone;
        EXPECT_EQ(std::string((const char*)image.data()), c.allDone ? std::string(c.last).substr(0, 6) : "TS3_11")
            << "level 39 is the latest either way";
    }
}

TEST_F(SaveGameDataTest, LongLevelNamesKeepSixCharactersAndTheTerminator) {
    SaveLevels levels;
    SaveGameData d;
    // The old name is filled with 'x' so that leftovers would show behind the six characters kept.
    memset(d.header.levelName, 'x', sizeof d.header.levelName);
    std::vector<unsigned char> image;
    {
        // Replaces the outer list only inside this block. The image holds a copy of the
        // characters, so it can be checked after the list is gone.
        SaveLevels longNames("A_LONGER_NAME");
        for (int i = 0; i < 40; i++) d.playerCollectiveData.m_completedLevelData[i].unlocked = 1;
        image = Image(d);
    }
    EXPECT_EQ(std::string((const char*)image.data()), "A_LONG");
    EXPECT_EQ(image[6], 0);
    EXPECT_EQ(image[7], 0);
}

TEST_F(SaveGameDataTest, RoundTripKeepsEveryFieldAndIgnoresRunTimeWords) {
    SaveLevels levels;
    SaveGameData d;
    d.header.gameTime = 3725.5f;
    d.levelPlayerID = LP_Tilvane;
    PlayerProgressData& p = d.playerProgressData[1];
    p.m_playerLevelData[7] = LevelDataSingle{2, 3, GM_Gold, 61.5f, {GM_Bronze, GM_None, GM_Platinum}};
    p.m_numDATKills[11] = 4;
    p.m_multiKillFeats[6] = 9;
    p.m_currentForcePoints = 1234;
    p.m_walkDistance = 5e6f;
    p.m_powerUpList[2] = PowerUp{PUT_Combo, 2.5f};
    d.playerCollectiveData.m_artefacts[0] = ArtefactData{17, UT_Temp02};
    d.playerCollectiveData.m_numCollectedArtefacts = 1;
    d.settings.bWiiBlaster[1] = true;
    d.settings.fMusicVolume = 0.25f;
    // The 64-bit literal is needed because a shift by 40 does not fit an int. The high word is
    // stored first, and bit 40 is bit 40 - 32 = 8 of it, which gives 0x100 at offset 4496.
    d.boughtData.costumesBought = 1ull << 40;
    d.boughtData.dancesBought = 0x81;
    std::vector<unsigned char> image = Image(d);
    EXPECT_EQ(BE(image, 1784 + 1120), 0u) << "the entity handle is not written";
    EXPECT_EQ(BE(image, 4496), 0x100u) << "bit 40 of the big-endian costume mask";

    SaveGameData back;
    int marker = 0;
    // Only the address matters here: decoding into a record already in use must leave its pointers
    // alone.
    back.playerProgressData[1].m_pDashAttack = &marker;
    ASSERT_TRUE(SaveGameData_Decode(image.data(), &back, nullptr, 0));
    EXPECT_EQ(back.playerProgressData[1].m_pDashAttack, &marker) << "run-time words are kept";
    std::vector<unsigned char> again(SGD_SIZE);
    SaveGameData_Encode(back, again.data());
    // Comparing whole images covers the fields not checked by name: one that decoding skipped
    // would come back at its default and change the second image. The buffers started as 0xCD and
    // as zeros, so equality also shows that the padding is written.
    EXPECT_EQ(again, image);
    EXPECT_EQ(back.playerProgressData[1].m_playerLevelData[7].challengeMedals[2], GM_Platinum);
    EXPECT_FLOAT_EQ(back.header.gameTime, 3725.5f);
}

TEST_F(SaveGameDataTest, OutOfRangeImagesAreRefusedWithTheFieldNamedAndNothingChanged) {
    SaveLevels levels;
    SaveGameData d;
    const std::vector<unsigned char> good = Image(d);
    // Each case damages one field of a good image. `at` is a byte offset built from the start of a
    // part plus the field's place in it: 136 and 1784 start the two players' data, 3432 the shared
    // data and 4464 the settings, and a level takes 28 bytes. So 136 + 7 * 28 + 8 = 340 is the
    // first player's medal for level 7.
    struct Case {
        int at;
        unsigned value;
        bool byte;
        const char* named;
    } cases[] = {
        {132, 5, false, "levelPlayerID"},
        {136 + 7 * 28 + 8, 4, false, "playerProgressData[0] level 7 levelMedal"},
        {1784 + 1600 + 8, 6, false, "playerProgressData[1] power-up 1 eType"},
        {3432 + 1024, 51, false, "m_numCollectedUnlockables"},
        {3432 + 1020, 0xFFFFFFFFu, false, "m_numCollectedArtefacts"},
        {3432 + 920 + 4, 4, false, "unlockable set 0 iNumCollected"},
        {3432 + 720 + 8, 5, false, "unlockable 2"},
        {4464 + 23, 2, true, "settings bRumble"},
        {12, 2, false, "header gameComplete"},
        // Floats that are no number or outside what the game sets.
        {4464, 0x7FC00000u, false, "settings fMusicVolume"},           // NaN
        {4464 + 12, 0x3FC00000u, false, "settings fScreenBright"},     // 1.5
        {4464 + 16, 0x7F800000u, false, "settings fContrast"},         // infinite
        {8, 0xBF800000u, false, "header gameTime"},                    // -1.0
        {136 + 3 * 28 + 12, 0xFF800000u, false, "playerProgressData[0] level 3 fTimeInLevel"},
        {1784 + 1548 + 44, 0x7FC00000u, false, "playerProgressData[1] m_hoverDistance"},
        // Counters below zero.
        {136 + 9 * 28 + 4, 0xFFFFFFFFu, false, "playerProgressData[0] level 9 goldMekkanKills"},
        {1784 + 1180 + 4 * 5, 0x80000000u, false, "playerProgressData[1] m_numDATKills[5]"},
        {136 + 1548 + 4 * 4, 0xFFFFFFF0u, false, "playerProgressData[0] statistic 4"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bad = good;
        // A one-byte field is set alone, since a whole word would also overwrite its neighbours
        // and another field might be the one reported.
        if (c.byte)
            bad[c.at] = (unsigned char)c.value;
        else
            SavePut32(bad.data(), c.at, c.value);
        g_SaveGameData = SaveGameData();
        // 77 marks the record: a load that copied anything before finding the bad field could
        // replace it with the image's 0.
        g_SaveGameData.playerProgressData[0].m_totalKills = 77;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(g_SaveGameData.LoadState((char*)bad.data())) << c.named;
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find(c.named), std::string::npos) << said;
        EXPECT_EQ(g_SaveGameData.playerProgressData[0].m_totalKills, 77) << "the record is unchanged";
    }
    std::vector<unsigned char> copy = good;
    // The undamaged image loads and replaces the 77, which shows that the refusals above came from
    // the damaged field alone.
    EXPECT_TRUE(g_SaveGameData.LoadState((char*)copy.data()));
    EXPECT_EQ(g_SaveGameData.playerProgressData[0].m_totalKills, 0);
}

// Counters loaded near the int limit: sums and further counting stop at the
// largest int instead of wrapping to negative numbers.
TEST_F(SaveGameDataTest, CountersLoadedNearTheLimitSaturate) {
    SaveLevels levels;
    SaveGameData d;
    PlayerProgressData& p = d.playerProgressData[0];
    // Two such levels already add up to more than an int can hold.
    for (LevelDataSingle& l : p.m_playerLevelData) l.goldMekkanKills = 0x7FFFFFF0;
    // 0x7FFFFFF0 is 15 below the largest int, so the 100 points added later must stop at the
    // limit.
    p.m_totalForcePoints = 0x7FFFFFF0;
    p.m_currentForcePoints = 0x7FFFFFF0;
    p.m_achievementFeats[2] = 0x7FFFFFFF;
    // Both floats are finite and not negative, so loading accepts them, yet they are beyond the
    // int range. Converting such a float to int is undefined in C++, so it has to be limited
    // before it is shown as whole seconds or metres.
    p.m_statTotalTime = 3.0e9f;
    p.m_walkDistance = 1.0e30f;
    std::vector<unsigned char> image = Image(d);
    ASSERT_TRUE(g_SaveGameData.LoadState((char*)image.data()));
    PlayerProgressData& loaded = g_SaveGameData.playerProgressData[0];
    EXPECT_EQ(loaded.GetTotalGoldMekkanKills(), 0x7FFFFFFF);
    loaded.AdjustForcePoints(100, false, false, true);
    EXPECT_EQ(loaded.m_totalForcePoints, 0x7FFFFFFF);
    EXPECT_EQ(loaded.m_currentForcePoints, 0x7FFFFFFF);
    loaded.AddToAchievementFeats(2, 5);
    EXPECT_EQ(loaded.GetAchievementFeatAmount(2), 0x7FFFFFFF);
    // 2147483647 seconds are 596523 hours (2147482800 s) and 847 seconds more, which is 14 minutes
    // and 7 seconds.
    EXPECT_STREQ(loaded.GetStatistic(54), "596523:14:07") << "the largest whole second";
    EXPECT_STREQ(loaded.GetStatistic(46), "2147483647m");
}

// The image framed by the save layer: 4,544 bytes, a header of size, header
// length and CRC; one flipped payload byte and the load fails.
TEST_F(SaveGameDataTest, FramedFileAndItsCrc) {
    SaveLevels levels;
    TempFlash flash("savedata");
    System_HostResetFrameTime();
    static int files[] = {3, SGD_SIZE, SGD_SIZE, SGD_SIZE};
    QVMemoryCard_InitModule();
    QVMemoryCard_SetAppInfo("Title", "", files);
    // Saving and loading finish over several updates, so both the flash host and the card are
    // stepped until the slot is no longer busy. The limit of 1000 rounds makes a stuck operation
    // return busy and fail the check instead of hanging the test.
    auto finish = [] {
        for (int i = 0; i < 1000 && QVMemoryCard_GetStatus(0) == QVMC_STATUS_BUSY; i++) {
            NANDHostUpdate();
            QVMemoryCard_Update();
        }
        return QVMemoryCard_GetStatus(0);
    };
    std::vector<unsigned char> image(SGD_SIZE);
    g_SaveGameData.SaveState((char*)image.data());
    TimerInfo stamp = {};
    QVMemoryCard_Save(0, 1, image.data(), SGD_SIZE, "Save game description", &stamp);
    ASSERT_EQ(finish(), QVMC_STATUS_OK);

    const std::string path = flash.Root() + "/Data1";
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 12 header bytes and 4,520 image bytes make 4,532; the file is longer, 142 * 32 = 4,544
    // bytes. The size word 0x11A8 is 4,520, the image alone.
    ASSERT_EQ(file.size(), 4544u);
    EXPECT_EQ(BE(file, 0), 0x11A8u);
    EXPECT_EQ(BE(file, 4), 12u);
    // The CRC covers the whole file, header and tail included, with its own word at offset 8 taken
    // as zero, so that word must be cleared before recalculating.
    std::vector<unsigned char> zeroed = file;
    SavePut32(zeroed.data(), 8, 0);
    EXPECT_EQ(BE(file, 8), Crc_Calculate(zeroed.data(), (int)zeroed.size()));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), file.begin() + 12));

    std::vector<unsigned char> loaded(SGD_SIZE);
    QVMemoryCard_Load(0, 1, loaded.data(), SGD_SIZE);
    ASSERT_EQ(finish(), QVMC_STATUS_OK);
    EXPECT_EQ(loaded, image);

    file[12 + 2000] ^= 0x01;
    // The temporary stream closes at the end of this statement, so the changed byte is in the file
    // before the next load reads it.
    std::ofstream(path, std::ios::binary).write((const char*)file.data(), (std::streamsize)file.size());
    QVMemoryCard_Load(0, 1, loaded.data(), SGD_SIZE);
    EXPECT_NE(finish(), QVMC_STATUS_OK);
}

}  // namespace

namespace {

// The level being played is the live world's: none without a world, and
// this level's artefacts are counted from it.
TEST_F(SaveGameDataTest, TheLevelBeingPlayedIsTheLiveWorlds) {
    SaveLevels levels;
    PlayerCollectiveData& collected = g_SaveGameData.playerCollectiveData;
    // Artefacts 7 and 9 are collected and the level holds 9 and 11, so only 9 counts and the
    // expected number is 1.
    collected.m_numCollectedArtefacts = 2;
    collected.m_artefacts[0].eArtefactID = 7;
    collected.m_artefacts[1].eArtefactID = 9;
    LevelInfo* level = PlayerLevels_Get(4);
    ASSERT_NE(level, nullptr);
    level->numArtefacts = 2;
    level->pArtefacts[0] = 9;
    level->pArtefacts[1] = 11;
    EXPECT_EQ(PlayerLevels_Current(), nullptr);
    EXPECT_EQ(collected.GetArtefactsCollectedThisLevel(), 0u);
    {
        // Constructing the world makes it the live one and leaving the block removes it. Until
        // pCurrLevel is set there is still no current level.
        World world;
        EXPECT_EQ(PlayerLevels_Current(), nullptr) << "a world between levels";
        world.pCurrLevel = level;
        EXPECT_EQ(PlayerLevels_Current(), level);
        EXPECT_EQ(collected.GetArtefactsCollectedThisLevel(), 1u);
    }
    EXPECT_EQ(PlayerLevels_Current(), nullptr) << "the world is gone";
}

}  // namespace
