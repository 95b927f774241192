// The pause menu built from the sample disc's "pausemenu.ui": who may drop
// out, the exit button while chunks stream, Start's permission to close the
// menu, the cutscene movie's name, and the shop reached from it.
#include <gtest/gtest.h>

#include <string>

#include "game/GameInfo/GlobalData.h"
#include "game/GameSystems/GameSystems.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/PauseMenuFixture.h"
#include "support/game/TestPlayers.h"
#include "ui/UIWidgets.h"

namespace {

class PauseMenuTest : public ::testing::Test {
protected:
    PauseMenuFixture menu;
    PlayerManager players;
    void SetUp() override {
        TestPlayers_Reset();
        gUpdateTimeDelta = 1.0f / 60.0f;
        ASSERT_TRUE(menu.Start(2));
    }
    void TearDown() override {
        menu.Stop();
        bChunkStreaming = false;
        gameSystems.worldInfo.bOverrideLevelChars = false;
        TestPlayers_Reset();
    }
    // Opens the menu for the controller and lets its first screen enter.
    void Open(int controller) {
        PauseMenu_SetController(controller);
        PauseMenu_Activate();
        menu.Frames(12);  // the screen's slide in ends
    }
    UIButtonGroup* Buttons() {
        UIContainer* main = PauseMenuFixture::Get<UIContainer>("PauseMainMenuScreen");
        return main ? ui_cast<UIButtonGroup*>(main->FindChild("Buttons")) : nullptr;
    }
    UIObject* Button(const char* name) { return Buttons() ? Buttons()->FindChild(name) : nullptr; }
    int IndexOf(const char* name) {
        for (int i = 0; Buttons() && i < Buttons()->GetChildCount(); i++)
            if (Buttons()->GetChild(i) == Button(name)) return i;
        return -1;
    }
};

TEST_F(PauseMenuTest, TheSecondPlayerDropsOutToTheComputer) {
    TestPlayers_SetActive(0, true);
    TestPlayers_SetActive(1, true);
    // Paused by controller 0, nobody may drop out.
    Open(0);
    EXPECT_EQ(PauseMenuFixture::Top(), "PauseMainMenuScreen");
    ASSERT_TRUE(Button("DropOutButton"));
    EXPECT_FALSE(Button("DropOutButton")->IsEnabled());
    PauseMenu_DeActivate();

    // Paused by controller 1 with two human players, player 2 may.
    Open(1);
    EXPECT_EQ(PauseController, 1);
    EXPECT_TRUE(Button("DropOutButton")->IsEnabled());
    ASSERT_TRUE(Buttons()->SetSelection(IndexOf("DropOutButton")));
    menu.Press("A", 1);
    menu.Frames(4);
    EXPECT_EQ(TestPlayers_StandIn(1)->handedToAI, 1);
    EXPECT_EQ(TestPlayers_StandIn(0)->handedToAI, 0);
    EXPECT_EQ(PauseMenuFixture::Top(), "");
    EXPECT_FALSE(bGamePaused);
    EXPECT_EQ(PauseController, 0);
}

TEST_F(PauseMenuTest, ChunkStreamingDisablesTheExitButtonAndMovesItsSelectionUp) {
    TestPlayers_SetActive(0, true);
    Open(0);
    const int exit = IndexOf("ExitGameButton");
    ASSERT_GT(exit, 0);
    ASSERT_TRUE(Buttons()->SetSelection(exit));
    bChunkStreaming = true;
    menu.Frame();
    EXPECT_EQ(Buttons()->GetSelection(), exit - 1);
    EXPECT_FALSE(Button("ExitGameButton")->IsEnabled());
    bChunkStreaming = false;
    menu.Frame();
    EXPECT_TRUE(Button("ExitGameButton")->IsEnabled());
    EXPECT_EQ(Buttons()->GetSelection(), exit - 1);
}

TEST_F(PauseMenuTest, StartMayNotCloseTheMenuUntilItOpensAgain) {
    TestPlayers_SetActive(0, true);
    Open(0);
    EXPECT_TRUE(PauseMenu_CanStartToQuit());
    PauseMenu_AllowStartToQuit(false);  // as the save screens do on entering
    EXPECT_FALSE(PauseMenu_CanStartToQuit());
    PauseMenu_DeActivate();
    EXPECT_FALSE(PauseMenu_CanStartToQuit());  // closing the menu leaves it so
    Open(0);
    EXPECT_TRUE(PauseMenu_CanStartToQuit());
    PauseMenu_AllowStartToQuit(false);
    EXPECT_FALSE(PauseMenu_CanStartToQuit());
}

TEST_F(PauseMenuTest, ASecondMovieReplacesTheFirstMoviesName) {
    UIStringTable* strings = GetPauseMenuStringTable();
    const int before = strings->referenceCount;
    PauseMenu_ShowFMVScreen("IntroMovie");
    EXPECT_TRUE(PauseMenu_IsFMVPlaying());
    EXPECT_TRUE(bGamePaused);
    UIVideoScreen* video = PauseMenuFixture::Get<UIVideoScreen>("SubtitledVideo");
    ASSERT_TRUE(video);
    EXPECT_STREQ(video->pVideoName, "IntroMovie");
    EXPECT_EQ(strings->referenceCount, before + 1);
    PauseMenu_ShowFMVScreen("OutroMovie");
    EXPECT_STREQ(video->pVideoName, "OutroMovie");
    EXPECT_EQ(strings->referenceCount, before + 1);
    PauseMenu_DeActivate();
    EXPECT_FALSE(PauseMenu_IsFMVPlaying());

    // Characters chosen at character selection: no movie, no pause.
    WorldInfo* saved = WorldInfo::pInstance;
    WorldInfo::pInstance = &gameSystems.worldInfo;
    gameSystems.worldInfo.bOverrideLevelChars = true;
    PauseMenu_ShowFMVScreen("IntroMovie");
    EXPECT_FALSE(PauseMenu_IsFMVPlaying());
    EXPECT_FALSE(bGamePaused);
    WorldInfo::pInstance = saved;
}

// The shop is one of the menu's own screens: the pause menu knows its class,
// so the sample's Shop button opens it, and the dance bought there is the
// save data's.
TEST_F(PauseMenuTest, TheShopButtonOpensTheShopWhereTheRobotsDanceIsBought) {
    g_SaveGameData = SaveGameData();
    TestPlayers_SetActive(0, true);
    PlayerInfo* player = players.CreatePlayer();
    ASSERT_NE(player, nullptr);
    player->GetPlayerProgressData()->m_currentForcePoints = 150;
    Open(0);
    menu.Press("Up");  // round from Save Game to the last button, Shop
    menu.Frames(3);
    menu.Press("A");
    menu.Frames(30);  // the shop slides in
    ASSERT_EQ(PauseMenuFixture::Top(), "ShopScreen");
    for (const char* b : {"Down", "Down", "Down", "A", "A"}) {  // to Dances, open it, buy the first
        menu.Press(b);
        menu.Frames(6);
    }
    EXPECT_EQ(g_SaveGameData.boughtData.dancesBought, 1u);
    EXPECT_EQ(player->GetPlayerProgressData()->m_currentForcePoints, 0);
    for (const char* b : {"B", "B"}) {  // back to the categories, then out of the shop
        menu.Press(b);
        menu.Frames(30);
    }
    EXPECT_EQ(PauseMenuFixture::Top(), "PauseMainMenuScreen");
    g_SaveGameData = SaveGameData();
}

}  // namespace
