/*
 * Tests how levels are switched and loaded, through the shared gameSystems object and free
 * globals: when a requested switch may go ahead, how the loading tips change, what level ids
 * resolve to, and what a finished load or an in-game frame resets or advances. That state outlives
 * a test, so the fixture rebuilds the level list before each of its tests and clears the streaming
 * queue, the switch request and the list afterwards. Tests that start the state machine, input,
 * music or a world shut these down themselves. The level selector test uses no fixture and reads
 * its own ini text.
 */
#include "game/LoadLevel/LoadLevel.h"

#include <gtest/gtest.h>

#include <string>

#include "game/Entities/Core/World.h"
#include "game/GameInfo/Music.h"
#include "game/GameSystems/GameSystems.h"
#include "game/GameSystems/InGame.h"
#include "game/LoadLevel/LevelListFixture.h"
#include "game/GameInfo/LevelSelector.h"
#include "game/UI/Hud/Map.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UserInterface/MemoryCard/Autosave.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "support/TestIni.h"
#include "support/TestInputHosts.h"
#include "support/game/PauseMenuFixture.h"
#include "support/game/TestPlayers.h"

namespace {

void NoOp() {}
GameStateMachineState gLoadTable[8];

class LevelLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Row i has i as its first field and callbacks that do nothing, so starting the state
        // machine in a state runs none of the game's state code.
        for (int i = 0; i < 8; i++) gLoadTable[i] = {i, NoOp, NoOp, nullptr, NoOp, NoOp, 0, "test"};
        // The game's managers are the single instances (another test's own
        // manager, gone now, may have taken the place).
        ChunkManager::pInstance = &gameSystems.chunkManager;
        PlayerManager::pInstance = &gameSystems.playerManager;
        // The order matters: ids follow the position in this list and start at -3, so "a" is -3,
        // "t1" is 0 and "NV2_02" is 1.
        LoadGameLevelList("level = a\n{\n}\nlevel = b\n{\n}\nlevel = c\n{\n}\nlevel = t1\n{\n}\n"
                          "level = NV2_02\n{\n}\n");
    }
    void TearDown() override {
        // An empty queue and a working slot of -1 are what the switch test treats as idle
        // streaming; values left behind here would hold back a switch in a later test.
        gameSystems.chunkManager.loadQueue.count = 0;
        gameSystems.chunkManager.workingSlot = -1;
        LoadLevel_Activate(false, false);
        gameSystems.worldInfo.Deinit();
    }
};

TEST_F(LevelLoadTest, SwitchInGameWaitsUntilStreamingIsIdle) {
    // The last argument picks the starting state. State 7 is the one in which streaming delays a
    // switch; state 3, further down, does not.
    gameSystems.GSM.Init(gLoadTable, 8, 7);
    LoadLevel_SetLevel("t1");
    LoadLevel_Activate(true, false);
    ChunkManager& chunks = gameSystems.chunkManager;
    chunks.loadQueue.count = 1;
    EXPECT_FALSE(LoadLevel_ShouldSwitch()) << "a chunk is queued";
    chunks.loadQueue.count = 0;
    chunks.workingSlot = 3;
    EXPECT_FALSE(LoadLevel_ShouldSwitch()) << "a slot is loading";
    chunks.workingSlot = -1;
    EXPECT_TRUE(LoadLevel_ShouldSwitch()) << "the request stayed set meanwhile";
    gameSystems.GSM.Deinit();
    // Outside the in-game state streaming does not hold a switch.
    gameSystems.GSM.Init(gLoadTable, 8, 3);
    // The request made at the top is still set: neither the positive answer nor restarting the
    // state machine has used it up.
    chunks.loadQueue.count = 1;
    EXPECT_TRUE(LoadLevel_ShouldSwitch());
    gameSystems.GSM.Deinit();
}

TEST_F(LevelLoadTest, TipChangesOnlyAfterFiveSecondsAndAlwaysToAnotherTip) {
    TestInputHosts_Start();
    std::string error;
    std::string script = "1 0 connect\n";
    // Presses fall on even frames and releases on odd ones, so each even frame from 2 to 38 brings
    // a fresh press rather than a held button.
    for (int f = 2; f < 40; f += 2) script += std::to_string(f) + " 0 press A\n" + std::to_string(f + 1) + " 0 release A\n";
    ASSERT_TRUE(WPADHostLoadScript(script.c_str(), &error)) << error;
    // Equal indices mean that no tip change is under way, so the first change can come from a
    // button press alone.
    loadingTextIdx = nextLoadingTextIdx = 7;
    fGrummelTipTimer = 5.0f;
    int changes = 0;
    for (int frame = 1; frame < 40; frame++) {
        QVInput_Update();
        int before = nextLoadingTextIdx;
        LoadLevel_UpdateTips(frame < 20 ? 0.2f : 3.0f);
        if (nextLoadingTextIdx != before) {
            changes++;
            EXPECT_NE(nextLoadingTextIdx, loadingTextIdx);
            EXPECT_GE(nextLoadingTextIdx, 1);
            EXPECT_LE(nextLoadingTextIdx, 15);
            EXPECT_FLOAT_EQ(fGrummelTipTimer, 5.0f);
        }
        // Within 5 s of the start (frames 1 to 19 take 3.8 s) confirm does nothing.
        if (frame < 20) { EXPECT_EQ(changes, 0) << frame; }
        loadingTextIdx = nextLoadingTextIdx;  // the cross-fade has finished
    }
    // Ten presses remain from frame 20 to 38, and two frames of 3 s use up the 5 s wait, so at
    // least every second press must change the tip.
    EXPECT_GE(changes, 5);
    TestInputHosts_Stop();
}

TEST_F(LevelLoadTest, LevelIdsAndChallengesWorkWithoutAWorld) {
    ASSERT_EQ(World::Get(), nullptr);
    ASSERT_NE(World::GetLevel(-3), nullptr);
    EXPECT_STREQ(World::GetLevel(-3)->pName, "a") << "the first level entry";
    // Five levels take the ids -3 to 1, so -4 and 2 are the nearest ids outside the list on either
    // side.
    EXPECT_EQ(World::GetLevel(-4), nullptr);
    EXPECT_EQ(World::GetLevel(2), nullptr);
    EXPECT_EQ(World::GetLevelIDFromName("A"), -3);
    EXPECT_EQ(World::GetLevelIDFromName("missing"), -1);
    int nv = World::GetLevelIDFromName("NV2_02");
    EXPECT_EQ(nv, 1);
    EXPECT_EQ(World::GetLevelChallengeIDFromID(nv, 22), 2);
    EXPECT_EQ(World::GetLevelChallengeIDFromID(nv, 21), 1);
    // Zero means no challenge, both for a number that the level's row lacks and, below, for a
    // level without a row.
    EXPECT_EQ(World::GetLevelChallengeIDFromID(nv, 99), 0);
    EXPECT_EQ(World::GetLevelChallengeIDFromID(World::GetLevelIDFromName("t1"), 20), 0) << "no row";
}

TEST_F(LevelLoadTest, DiscoModePushesTheTrackOncePerPlayer) {
    TestIni music("music_disco\n{\n filename = Theme\n}\nTheme\n{\n filename = Theme\n}\n");
    Music_InitFrom(&music.ini);
    World* world = new World;
    world->EnableDiscoMode(0);
    // The second call only raises player 0's counter to 2. The single disable below brings it to
    // 1, not 0, so the track stays on the stack.
    world->EnableDiscoMode(0);
    EXPECT_EQ(Music_GetStackDepth(), 1);
    world->DisableDiscoMode(0);
    EXPECT_EQ(Music_GetStackDepth(), 1) << "still dancing";
    world->EnableDiscoMode(1);
    EXPECT_EQ(Music_GetStackDepth(), 2) << "each player has a counter";
    delete world;
    EXPECT_EQ(World::Get(), nullptr);
    Music_Deinit();
}

TEST(LevelSelectorTest, ReadsTheTableAndFallsBackToTheStartLevel) {
    TestIni ini("loadLevel\n{\n select\n {\n  level = t1\n  mission = m\n  status = Available COMPLETED bogus\n }\n"
                " select\n {\n  level = a_level_name_longer_than_23_chars\n }\n}\n");
    LevelSelector s;
    // The pointer is cleared by hand so that the first Deinit finds no table to release.
    s.pSelectInfo = nullptr;
    s.Deinit();
    s.InitFrom(&ini.ini);
    ASSERT_EQ(s.numSelectInfo, 2);
    EXPECT_STREQ(s.pSelectInfo[0].name, "t1");
    // Each of the two known words sets its own bit, 34 in all; "bogus" adds nothing and does not
    // spoil the entry.
    EXPECT_EQ(s.pSelectInfo[0].statusCheck, 2 | 32);
    EXPECT_EQ(strlen(s.pSelectInfo[1].name), 23u) << "cut to its field";
    EXPECT_STREQ(s.GetStartLevel(), "none") << "no default, no level list";
    s.pDefaultLevel = &s.pSelectInfo[0];
    EXPECT_STREQ(s.GetStartLevel(), "t1");
    s.Deinit();
    EXPECT_EQ(s.pSelectInfo, nullptr);
}

TEST_F(LevelLoadTest, StartOnBothControllersPausesForControllerOneAndTheClockWraps) {
    // The level's own pause menu, built from the sample disc's "pausemenu.ui".
    PauseMenuFixture menu;
    ASSERT_TRUE(menu.Start(2));
    std::string error;
    // Both controllers connect in input frame 1 and press Plus in frame 2, so the first update
    // below tests the clock alone and the second tests the pause.
    ASSERT_TRUE(WPADHostLoadScript("1 0 connect\n1 1 connect\n2 0 press Plus\n2 1 press Plus\n", &error)) << error;
    TestPlayers_SetActive(0, true);
    TestPlayers_SetActive(1, true);
    bGamePaused = false;
    gameSystems.gameTime.time = 99999.5f;
    g_SaveGameData.header.gameTime = 99999.5f;
    gUpdateTimeDelta = 1.0f;
    QVInput_Update();
    InGame_Update();
    EXPECT_FLOAT_EQ(gameSystems.gameTime.time, 0.5f) << "100000.5 wraps to 0.5";
    EXPECT_FLOAT_EQ(g_SaveGameData.header.gameTime, 100000.5f) << "the saved play time runs on";
    EXPECT_FALSE(bGamePaused);
    QVInput_Update();
    InGame_Update();
    EXPECT_TRUE(bGamePaused) << "Start opened the pause menu";
    EXPECT_EQ(PauseMenu_GetController(), 1) << "controller 1 pressed Start in that frame";
    EXPECT_EQ(PauseMenuFixture::Top(), "PauseMainMenuScreen");
    // The time step is a global, so the one-second step must not stay behind for later tests.
    gUpdateTimeDelta = 1.0f / 60.0f;
    menu.Stop();
    TestPlayers_Reset();
}

TEST_F(LevelLoadTest, CompletingALoadStartsTheLevelCountersAndTheHeroAfresh) {
    gameSystems.GSM.Init(gLoadTable, 8, 4);
    TestPlayers_SetActive(0, true);
    // Player 1 is inactive on purpose: the loop after the load expects the counters of both slots
    // to be cleared.
    TestPlayers_SetActive(1, false);
    for (int slot = 0; slot < 2; slot++) {
        PlayerTemporaryData& d = gameSystems.playerManager.GetPlayerBySlot(slot)->m_gameData;
        d.fTimeInLevel = 75.0f;
        d.forcePointsThisLevel = 300;
        d.killsInLevel = 12;
    }
    LoadLevel_LoadComplete();
    for (int slot = 0; slot < 2; slot++) {
        const PlayerTemporaryData& d = gameSystems.playerManager.GetPlayerBySlot(slot)->m_gameData;
        EXPECT_EQ(d.fTimeInLevel, 0.0f) << slot;
        EXPECT_EQ(d.forcePointsThisLevel, 0) << slot;
        EXPECT_EQ(d.killsInLevel, 0) << slot;
    }
    TestPlayers_Reset();
    gameSystems.GSM.Deinit();

    // The in-game globals reset the hero but keep his check point.
    VardanInfo& vardan = gameSystems.vardanInfo;
    vardan.vPos = QVVector3(1.0f, 2.0f, 3.0f);
    vardan.vCheckPointPos = QVVector3(4.0f, 5.0f, 6.0f);
    vardan.health = 50.0f;
    // Any non-null address will do, as the test only checks that the pointer is cleared.
    vardan.pCamera = (BasicCamera*)&vardan;
    LoadLevel_SetLevel("t1");
    LoadLevel_LoadInGameGlobals();
    EXPECT_EQ(vardan.vPos.x, 0.0f);
    EXPECT_EQ(vardan.vPos.z, 0.0f);
    EXPECT_EQ(vardan.vCheckPointPos.y, 5.0f);
    EXPECT_EQ(vardan.health, 0.0f);
    EXPECT_EQ(vardan.pCamera, nullptr);
    // Give back what the in-game globals took, as the in-game state's end does.
    gameSystems.teamManager.Deinit();
    // Loading the in-game globals left a live World. If it stayed, the level id test, which
    // requires World::Get() to be null, would fail when run afterwards.
    World* world = World::Get();
    ASSERT_NE(world, nullptr);
    world->Deinit();
    delete world;
    Autosave_FreeResources();
    Map::DeinitMapMarkerContainer();
    PauseMenu_Deinit();
    DeinitHudStringTable();
}

}  // namespace
