// The end-of-level ratings: medals from the level's thresholds, the level
// time's text, and the lock-out before the player may continue.
#include "game/UI/Hud/RatingsScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameInfo/WorldLevel.h"
#include "game/UI/Hud/PZHud.h"
#include "qv/core/FrameGlobals.h"
#include "qv/text/Translation.h"
#include "support/game/TestPlayers.h"

namespace {

// Runs the ratings code on a local world of four levels by swapping the WorldInfo and WorldLevel
// globals, which TearDown puts back. The globals point into this object, so they must not outlive
// it.
class RatingsScreenTest : public ::testing::Test {
protected:
    PlayerManager players;
    WorldInfo info;
    WorldInfo* oldInfo = nullptr;
    WorldLevel live;
    WorldLevel* oldLive = nullptr;
    std::vector<LevelInfo> levels;

    void SetUp() override {
        TestPlayers_Reset();
        TestPlayers_SetActive(0, true);
        // Three leading entries, then the level played, id 0 in the save data.
        levels.resize(4);
        // The resize has to come first: info.pLevelInfo and live.pCurrLevel point into this
        // buffer, and a later resize could move it and leave both dangling.
        memset((void*)levels.data(), 0, levels.size() * sizeof(LevelInfo));
        const char* names[4] = {"pre0", "pre1", "pre2", "QM1_01"};
        for (int i = 0; i < 4; i++) levels[i].pName = names[i];
        memset((void*)&info, 0, sizeof info);
        info.pLevelInfo = levels.data();
        info.levelInfoCount = 4;
        oldInfo = WorldInfo::pInstance;
        WorldInfo::pInstance = &info;
        live.pCurrLevel = &levels[3];
        oldLive = WorldLevel::pLive;
        WorldLevel::pLive = &live;
    }
    void TearDown() override {
        // Runs after tests that never opened the screens as well, and a second time after the
        // lock-out test, which closes them itself. It comes before the world globals are put back.
        DeinitInGameUIScreens();
        displayRatingsScreen = bGamePaused = false;
        WorldLevel::pLive = oldLive;
        WorldInfo::pInstance = oldInfo;
        TestPlayers_Reset();
    }
    LevelInfo& Level() { return levels[3]; }
    PlayerInfo* Player() { return players.GetPlayerBySlot(0); }
    // Entry 0 belongs to levels[3], because the three leading entries have no place in the save
    // data.
    int StoredMedal() { return Player()->GetPlayerProgressData()->m_playerLevelData[0].levelMedal; }
};

TEST_F(RatingsScreenTest, MedalsByTimeAndByPoints) {
    struct Case {
        bool forTime;
        float time;
        int points;
        GameMedal medal;
    };
    // Time: platinum within 300 s, gold 420, silver 600 (whole seconds count).
    // Points: silver from 100, gold 200, platinum 300.
    const Case cases[] = {
        {true, 420.9f, 0, GM_Gold},   {true, 500.0f, 0, GM_Silver},  {true, 601.0f, 0, GM_Bronze},
        {true, 300.0f, 0, GM_Platinum}, {false, 0.0f, 99, GM_Bronze}, {false, 0.0f, 200, GM_Gold},
        {false, 0.0f, 5000, GM_Platinum}, {false, 0.0f, 150, GM_Silver},
    };
    // The cases share one player and nothing resets the progress between them. Platinum is first
    // won in the fourth case, and the bronze, gold and silver that follow must not lower it.
    for (const Case& c : cases) {
        Level().bMedalsForTime = c.forTime;
        if (c.forTime) {
            // For time a smaller number is better, so the limits rise from platinum to silver; for
            // points they run the other way. Both kinds use the same three fields, hence the
            // refill in each case. 420.9 s counts as 420 and still wins gold, while 601 s misses
            // silver by one second.
            Level().iMedalPlatinum = 300, Level().iMedalGold = 420, Level().iMedalSilver = 600;
        } else {
            Level().iMedalSilver = 100, Level().iMedalGold = 200, Level().iMedalPlatinum = 300;
        }
        Player()->m_gameData.fTimeInLevel = c.time;
        Player()->m_gameData.forcePointsThisLevel = c.points;
        AwardMedals(0);
        EXPECT_EQ(playerMedals[0], c.medal) << (c.forTime ? "time " : "points ") << c.time << " " << c.points;
    }
    // The progress keeps the best medal won.
    EXPECT_EQ(StoredMedal(), GM_Platinum);
}

TEST_F(RatingsScreenTest, AnAIPartnerKeepsItsMedalOutOfTheProgress) {
    TestPlayers_SetActive(0, false);
    Level().bMedalsForTime = false;
    Level().iMedalSilver = 100, Level().iMedalGold = 200, Level().iMedalPlatinum = 300;
    Player()->m_gameData.forcePointsThisLevel = 250;
    AwardMedals(0);
    // 250 points lie between gold at 200 and platinum at 300. The medal is still worked out for
    // the screen; it just does not reach the stored progress.
    EXPECT_EQ(playerMedals[0], GM_Gold);
    EXPECT_NE(StoredMedal(), GM_Gold);
}

TEST_F(RatingsScreenTest, TheLevelTimeShowsHoursOnlyFromAnHourOn) {
    char text[64];
    // 3725 s is 1 h (3600), 2 min (120) and 5 s. The hour has no leading zero, but minutes and
    // seconds take two digits, as 65 s shows with 01:05.
    RatingsScreen_FormatTime(text, sizeof text, Translation_GetString("TIME"), 3725);
    EXPECT_STREQ(text, "(TIME) 1:02:05");
    RatingsScreen_FormatTime(text, sizeof text, Translation_GetString("TIME"), 65);
    EXPECT_STREQ(text, "(TIME) 01:05");
}

TEST_F(RatingsScreenTest, ConfirmIsIgnoredDuringTheFourSecondLockOut) {
    Level().pNextLevelName = nullptr;
    InitInGameUIScreens();
    ASSERT_TRUE(pRatingsScreen);
    EndLevelAndDisplayRatingsScreen();
    EXPECT_TRUE(displayRatingsScreen);
    EXPECT_TRUE(bGamePaused);
    EXPECT_TRUE(gb.bLevelEnded);
    EXPECT_TRUE(pRatingsScreen->m_bEnabled);
    gUpdateTimeDelta = 0.5f;
    // Confirm is on for i = 0, 2, 4 and 6, so four separate presses fall within the lock-out and
    // none may be kept for later.
    for (int i = 0; i < 7; i++) UpdateInGameUIScreens(i % 2 == 0);  // 3.5 s, confirm on and off
    EXPECT_TRUE(pRatingsScreen->m_bEnabled);
    EXPECT_FALSE(bContinuePressed);
    // Confirm stays off here, so that this update ends the lock-out and the next one alone does
    // the confirming.
    UpdateInGameUIScreens(false);  // 4 s: the lock-out is over
    EXPECT_EQ(pRatingsScreen->m_fControlLockOut, 0.0f);
    UpdateInGameUIScreens(true);
    EXPECT_FALSE(pRatingsScreen->m_bEnabled);
    EXPECT_FALSE(displayRatingsScreen);
    EXPECT_TRUE(bContinuePressed);
    // Without a next level the screen hides and nothing loads.
    UpdateInGameUIScreens(false);
    // The flag lasts for one update after the press and is then cleared.
    EXPECT_FALSE(bContinuePressed);
    DeinitInGameUIScreens();
    EXPECT_FALSE(gb.bLevelEnded);
}

}  // namespace
