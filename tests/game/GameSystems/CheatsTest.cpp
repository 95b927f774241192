/*
 * Drives the cheat code through the same input path a player uses: a scripted remote feeds
 * QVInput, and UpdateCheats runs after each input update to match the presses against
 * cheatSequence. Completed cheats are then read back from the player's purchases, the costume
 * index and gb.m_cheatMask. The mask and the frame delta are globals, so the fixture clears them
 * before and after each test.
 */
#include "game/GameSystems/Cheats.h"

#include <gtest/gtest.h>

#include <string>

#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerManager.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "support/TestInputHosts.h"
#include "support/game/TestPlayers.h"

namespace {

class CheatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestInputHosts_Start();
        gb.m_cheatMask = 0;
        gUpdateTimeDelta = 0.1f;
        cheats.InitCheats();
        TestPlayers_Reset();
    }
    void TearDown() override {
        TestPlayers_Reset();
        TestInputHosts_Stop();
        gb.m_cheatMask = 0;
        gUpdateTimeDelta = 0.0f;
    }

    // Enters the cheat's sequence on remote 0, one control every other frame.
    void Enter(int cheat) {
        static const char* const kNames[8] = {"", "", "", "", "Up", "Right", "Down", "Left"};
        QVInput_DeinitModule();  // a fresh script from frame 0
        WPADHostReset();
        QVInput_InitModule();
        std::string script = "1 0 connect\n";
        int frame = 2;
        // Presses fall on even frames from 2 and releases on the odd frames between, so a repeated
        // direction still gives a new press. Eight entries use frames 2 to 17.
        for (int k = 0; k < cheats.cheats[cheat].size; k++, frame += 2) {
            const char* name = kNames[cheatSequence[cheat][k]];
            script += std::to_string(frame) + " 0 press " + name + "\n" + std::to_string(frame + 1) + " 0 release " +
                      name + "\n";
        }
        std::string error;
        ASSERT_TRUE(WPADHostLoadScript(script.c_str(), &error)) << error;
        // With eight entries frame ends at 18, so 20 updates run and the last release at 17 is
        // played too.
        for (int f = 0; f < frame + 2; f++) {
            QVInput_Update();
            cheats.UpdateCheats();
        }
    }

    Cheats cheats;
    PlayerManager players;
};

TEST_F(CheatsTest, SequencesAreEightDirectionsEachAndDistinct) {
    for (int i = 0; i < kCheatCount; i++) {
        EXPECT_EQ(cheats.cheats[i].size, 8);
        // Compares each pair once and only over the first 4 * sizeof(int) bytes, so sequences that
        // differ only after that point fail here.
        for (int j = 0; j < i; j++)
            EXPECT_NE(memcmp(cheatSequence[i], cheatSequence[j], 4 * sizeof(int)), 0) << i << " " << j;
    }
}

TEST_F(CheatsTest, ACompletedCheatUnlocksForThePlayerAndTogglesItsModifier) {
    TestPlayers_SetActive(0, true);
    players.CreatePlayer();
    Enter(2);  // big heads
    EXPECT_TRUE(players.GetPlayerBySlot(0)->HasBought(BC_Cheat, 0));
    EXPECT_EQ(gb.m_cheatMask, 0x1u);
    for (const Cheat& c : cheats.cheats) EXPECT_EQ(c.index, 0);
    Enter(5);  // a costume, twice: on and off again, still bought
    EXPECT_EQ(players.GetPlayerBySlot(0)->m_costumeIndex, 9);
    Enter(5);
    EXPECT_EQ(players.GetPlayerBySlot(0)->m_costumeIndex, -1);
    EXPECT_TRUE(players.GetPlayerBySlot(0)->HasBought(BC_Costume, 9));
}

TEST_F(CheatsTest, WithoutPlayersASequenceCompletesSilently) {
    Enter(0);
    EXPECT_EQ(g_SaveGameData.boughtData.combatBought, 0u);
    for (const Cheat& c : cheats.cheats) EXPECT_EQ(c.index, 0);
}

TEST_F(CheatsTest, ModifierGroupExcludesItself) {
    gb.m_cheatMask = 0x10;
    ToggleCheat(0x4, nullptr);
    EXPECT_EQ(gb.m_cheatMask, 0x14u) << "0x4 is not in the group";
    // 0x20 shares a group with 0x10: 0x14 loses 0x10 and gains 0x20, giving 0x24, while 0x4 stays.
    ToggleCheat(0x20, nullptr);
    EXPECT_EQ(gb.m_cheatMask, 0x24u);
    ToggleCheat(0x20, nullptr);
    EXPECT_EQ(gb.m_cheatMask, 0x4u);
}

}  // namespace
