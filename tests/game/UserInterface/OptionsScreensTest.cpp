// The screen settings: brightness steps of a tenth that stop at 0 and 1 and
// reach the display at once, and the subtitles row toggled from the pad; the
// rows this console does not offer are hidden and cannot be chosen.
#include <gtest/gtest.h>

#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/OptionsScreens/OptionsScreens.h"
#include "game/UserInterface/PZButton.h"
#include "game/UserInterface/UITools.h"
#include "qv/system/Display.h"
#include "support/TestInputHosts.h"
#include "support/TestUIFiles.h"

// Its own namespace: the test files are compiled together.
namespace optionstest {
namespace {

const char* kLayout = R"(Menu
{
    ScreenOptionsScreen
    {
        id = ScreenOptionsScreen
        UIButtonGroup
        {
            id = Options
            PZSlider
            {
                id = Contrast
            }
            PZSlider
            {
                id = Brightness
            }
            PZCycler
            {
                id = STButton
                UIText
                {
                    id = On
                }
                UIText
                {
                    id = Off
                }
            }
            PZCycler
            {
                id = WSButton
            }
            PZCycler
            {
                id = ProgressiveScan
            }
        }
    }
}
)";

class ScreenOptionsTest : public ::testing::Test {
protected:
    TestUIFiles files;
    UIStringTable strings;
    UIStringTable* previous = nullptr;
    UISystem* system = nullptr;
    ScreenOptionsScreen* screen = nullptr;

    void SetUp() override {
        TestInputHosts_Start();
        ASSERT_TRUE(files.Make({{"menu.ui", kLayout}}));
        strings.Init(4096);
        previous = UIStringTable_SetCurrent(&strings);
        UITools_RegisterAll();
        ScreenOptionsScreen::descriptor.Register();
        g_SaveGameData = SaveGameData();
        system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
        ASSERT_TRUE(system && system->Load("menu.ui", nullptr));
        system->Resolve();
        screen = ui_cast<ScreenOptionsScreen*>(system->FindChild("ScreenOptionsScreen"));
        ASSERT_NE(screen, nullptr);
        system->PushScreen("ScreenOptionsScreen");
        system->Update();
    }
    void TearDown() override {
        if (system) system->Destroy();
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
        TestInputHosts_Stop();
        g_SaveGameData = SaveGameData();
    }
};

TEST_F(ScreenOptionsTest, BrightnessStepsStopAtTheEndsAndReachTheDisplay) {
    ASSERT_EQ(screen->pOptions->selection, 1);  // brightness: the contrast row above it is not offered
    EXPECT_FALSE(screen->pContrastBar->bVisible);
    EXPECT_FALSE(screen->pWideScreen->bEnabled);
    screen->OnLeft();
    EXPECT_EQ(g_SaveGameData.settings.fScreenBright, 0.0f);
    for (int i = 0; i < 10; i++) screen->OnRight();
    EXPECT_EQ(g_SaveGameData.settings.fScreenBright, 1.0f);
    screen->OnRight();
    EXPECT_EQ(g_SaveGameData.settings.fScreenBright, 1.0f);
    for (int i = 0; i < 7; i++) EXPECT_EQ(gVerticalFilter[i], (u8)(int)(baseFilterArray[i] * 2.0f)) << i;
    EXPECT_FLOAT_EQ(screen->pBrightBar->fPercentage, 1.0f);
}

TEST_F(ScreenOptionsTest, LeftOrRightOnTheSubtitlesRowTogglesThem) {
    g_SaveGameData.settings.bSubtitles = false;
    screen->pOptions->SetSelection(2);
    screen->OnRight();
    EXPECT_TRUE(g_SaveGameData.settings.bSubtitles);
    EXPECT_EQ(screen->pSubtitles->GetOption(), 0);
    screen->OnLeft();
    EXPECT_FALSE(g_SaveGameData.settings.bSubtitles);
    EXPECT_EQ(screen->pSubtitles->GetOption(), 1);
}

}  // namespace
}  // namespace optionstest
