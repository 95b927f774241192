// The instant challenge manager: the countdown into a timed contest, the
// contest's end in the frame its time runs out, and the win screen's medal
// images and the medal the marker is given for the winner's points.
#include <gtest/gtest.h>

#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerManager.h"
#include "game/UI/Hud/InstantChallengeManager.h"
#include "game/UI/Hud/PZHud.h"
#include "qv/core/FrameGlobals.h"
#include "qv/scene/QVProp.h"
#include "support/game/TestPlayers.h"

// Its own namespace: the test files are compiled together.
namespace challengetest {
namespace {

// A marker with a challenge record whose completion animation runs for a
// few updates once the contest is won.
struct TestMarker : QVProp, ChallengeMarker {
    ChallengeData data;
    int medal = -1;
    int completionUpdates = 0;
    const ChallengeData* GetChallengeData() const override { return &data; }
    bool RunChallengeScript(ChallengeScript) override { return false; }
    void UpdateMarker() override {
        if (m_animState == 3 && ++completionUpdates >= 10) m_animState = 0;
    }
    void SetMedal(int m) override { medal = m; }
    void DisablePlayingMinigame() override {}
    void EnablePlayingMinigame(const GameActorHandle&) override {}
    QVProp* ReadyCollectable(const char*) override { return nullptr; }
    int LevelId() const override { return 0; }
    int ChallengeIndexInLevel() const override { return 0; }
};

class InstantChallengeTest : public ::testing::Test {
protected:
    PZHud* oldHud = PZHud::pInstance;
    PZHud hud;
    PlayerManager players;
    InstantChallengeManager icm;
    TestMarker marker;
    float oldDelta = gUpdateTimeDelta;

    void SetUp() override {
        PZHud::pInstance = &hud;
        hud.Init();
        TestPlayers_Reset();
        TestPlayers_SetActive(0, true);
        icm.Init();
        marker.data.eType = CT_KillCount;
        marker.data.challenge.fGoalTime = 30.0f;
        marker.data.iPlatinumPoints = 30;
        marker.data.iGoldPoints = 20;
        marker.data.iSilverPoints = 10;
        gUpdateTimeDelta = 1.0f / 60.0f;
        bGamePaused = false;
    }
    void TearDown() override {
        icm.Deinit();
        TestPlayers_Reset();
        hud.Deinit();
        PZHud::pInstance = oldHud;
        gUpdateTimeDelta = oldDelta;
    }
    // The state the manager is in once player 0 has accepted the offer.
    void Accepted() {
        icm.m_pTrigger = &marker;
        icm.m_triggeringActorID = 0;
        marker.m_animState = 2;
        icm.m_messageTimer = 3.0f;
        icm.m_challengeState = CS_CountDown;
    }
    int UpdatesWhile(int state, int limit) {
        int n = 0;
        while (icm.m_challengeState == state && n < limit) {
            icm.Update();
            n++;
        }
        return n;
    }
};

TEST_F(InstantChallengeTest, ATimedContestEndsInTheFrameItsTimeRunsOutAndRatesTheScore) {
    struct Case {
        int points;
        int medal;  // the marker's medal: 0 bronze .. 3 platinum
        bool secondBronze, silver, gold, platinum;
    } cases[] = {
        // Gold shows the silver image under the gold one; the other player's
        // column (no points) shows the first bronze image, or the second when
        // the winner's bronze takes the first.
        {25, 2, false, true, true, false},
        {9, 0, true, false, false, false},
        {30, 3, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        Accepted();
        marker.completionUpdates = 0;
        EXPECT_FALSE(icm.IncrementGoalCount(&marker));  // no contest counts during the countdown
        EXPECT_NEAR(UpdatesWhile(CS_CountDown, 1000), 180, 1);
        ASSERT_EQ(icm.m_challengeState, CS_AttemptingTimedChallenge);
        ASSERT_NE(icm.m_pInstantChallenge, nullptr);
        EXPECT_FLOAT_EQ(icm.m_challengeTimer, 30.0f);
        icm.m_pInstantChallenge->iGoalCount[0] = c.points;
        EXPECT_NEAR(UpdatesWhile(CS_AttemptingTimedChallenge, 4000), 1800, 1);
        // The frame the timer reached 0: the marker plays its completion and the win screen is up.
        EXPECT_EQ(icm.m_challengeState, CS_WinDelay);
        EXPECT_LE(icm.m_challengeTimer, 0.0f);
        EXPECT_EQ(marker.m_animState, 3);
        EXPECT_EQ(marker.medal, c.medal);
        HudContainer* box = icm.m_messageContainer;
        EXPECT_GE(box->IndexOf(icm.m_bronzeMedal[0]), 0);
        EXPECT_EQ((box->IndexOf(icm.m_bronzeMedal[1]) >= 0), c.secondBronze);
        EXPECT_EQ((box->IndexOf(icm.m_silverMedal[0]) >= 0), c.silver);
        EXPECT_EQ((box->IndexOf(icm.m_goldMedal[0]) >= 0), c.gold);
        EXPECT_EQ((box->IndexOf(icm.m_platinumMedal[0]) >= 0), c.platinum);
        // Once the completion animation is over, the message waits for the player's A.
        EXPECT_EQ(UpdatesWhile(CS_WinDelay, 100), 10);
        EXPECT_EQ(icm.m_challengeState, CS_WinMessage);
        EXPECT_EQ(icm.m_pInstantChallenge, nullptr);
        EXPECT_TRUE((box->IndexOf(icm.m_strings[12]) >= 0));
        // Close it as A would.
        icm.m_messageContainer->RemoveAllChildren();
        icm.m_challengeState = CS_InActive;
    }
}

// A paused game, and a level that has ended (before or without its ratings
// screen), hold the contest where it is.
TEST_F(InstantChallengeTest, NothingAdvancesWhileTheGameIsPausedOrTheLevelHasEnded) {
    bool* const holds[] = {&bGamePaused, &gb.bLevelEnded};
    for (bool* hold : holds) {
        Accepted();
        *hold = true;
        for (int i = 0; i < 400; i++) icm.Update();
        EXPECT_EQ(icm.m_challengeState, CS_CountDown);
        EXPECT_FLOAT_EQ(icm.m_messageTimer, 3.0f);
        *hold = false;
    }
}

TEST_F(InstantChallengeTest, AMarkerWithoutAContestKindEndsTheCountdownInactive) {
    marker.data.eType = CT_Race;
    Accepted();
    UpdatesWhile(CS_CountDown, 1000);
    EXPECT_EQ(icm.m_challengeState, CS_InActive);
    EXPECT_EQ(icm.m_pInstantChallenge, nullptr);
    EXPECT_EQ(marker.m_animState, 0);
}

}  // namespace
}  // namespace challengetest
