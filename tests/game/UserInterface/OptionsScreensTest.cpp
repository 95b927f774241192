// The screen settings: brightness steps of a tenth that stop at 0 and 1 and
// reach the display at once, and the subtitles row toggled from the pad; the
// rows this console does not offer are hidden and cannot be chosen.
#include <gtest/gtest.h>

#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/GameInput.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/OptionsScreens/OptionsScreens.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "game/UserInterface/PZButton.h"
#include "game/UserInterface/UITools.h"
#include "gameplay/TZMusic.h"
#include "gameplay/TZSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/system/Display.h"
#include "support/TestInputHosts.h"
#include "support/TestUIFiles.h"
#include "SoundTool.h"
#include "gameplay/SoundEventFixture.h"

// What every options screen's fixture does around its test: the remotes'
// input hosts, a string table made current, the widget classes with the
// screen's own, fresh save data; then the screen of that name in "menu.ui"
// loaded, resolved, pushed and run for a frame; and all of it let go of again.
// The fixture's disc holds "menu.ui" before OpenScreen.
namespace optionsmenu {

template <class Screen, class Base = ::testing::Test>
class OptionsScreenFixture : public Base {
protected:
    UIStringTable strings;
    UIStringTable* previous = nullptr;
    UISystem* system = nullptr;
    Screen* screen = nullptr;

    void StartMenu() {
        TestInputHosts_Start();
        strings.Init(4096);
        previous = UIStringTable_SetCurrent(&strings);
        UITools_RegisterAll();
        Screen::descriptor.Register();
        g_SaveGameData = SaveGameData();
    }
    void OpenScreen(const char* name) {
        system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
        ASSERT_TRUE(system && system->Load("menu.ui", nullptr));
        system->Resolve();
        screen = ui_cast<Screen*>(system->FindChild(name));
        ASSERT_NE(screen, nullptr);
        system->PushScreen(name);
        system->Update();
    }
    void StopMenu() {
        if (system) system->Destroy();
        system = nullptr;
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
        TestInputHosts_Stop();
        g_SaveGameData = SaveGameData();
    }
};

}  // namespace optionsmenu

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

class ScreenOptionsTest : public optionsmenu::OptionsScreenFixture<ScreenOptionsScreen> {
protected:
    TestUIFiles files;

    void SetUp() override {
        StartMenu();
        ASSERT_TRUE(files.Make({{"menu.ui", kLayout}}));
        OpenScreen("ScreenOptionsScreen");
    }
    void TearDown() override { StopMenu(); }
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

// ---- controls --------------------------------------------------------------------------------

namespace optionscontrols {
namespace {

const char* kLayout = R"(Menu
{
    ControlOptionsScreen
    {
        id = ControlOptionsScreen
        UIButtonGroup
        {
            id = Options
            PZCycler
            {
                id = VibrationButton
            }
            PZCycler
            {
                id = WiiBlasterButton
                UIText
                {
                    id = Standard
                }
                UIText
                {
                    id = Blaster
                }
            }
        }
        UIText
        {
            id = ConfigHeader
        }
        UIContainer
        {
            id = WiiControlText
            UIText
            {
                id = Row0
            }
            UIText
            {
                id = Row1
            }
            UIText
            {
                id = Row2
            }
            UIText
            {
                id = Row3
            }
            UIText
            {
                id = Row4
            }
            UIText
            {
                id = Row5
            }
            UIText
            {
                id = Row6
            }
            UIText
            {
                id = Row7
            }
        }
        UIContainer
        {
            id = WiiButtonImages
            UIImage
            {
                id = NunchuckDownButtonImage
            }
            UIImage
            {
                id = AimButtonImage
            }
        }
    }
}
)";

class ControlOptionsTest : public optionsmenu::OptionsScreenFixture<ControlOptionsScreen> {
protected:
    TestUIFiles files;
    Mapping maps[4] = {};
    Mapping* oldMaps = nullptr;
    int oldCount = 0;

    void SetUp() override {
        StartMenu();
        ASSERT_TRUE(files.Make({{"menu.ui", kLayout}}));
        frontEndStrings.Init(4096);  // the legend's texts go to the front end's table
        PauseController = 0;  // the first player's settings, whoever paused in a test before
        oldMaps = GameInput::mappings;
        oldCount = GameInput::numMappings;
        // Layout 0: A (12) jumps, B (11) swings; layout 1: A swings. Force (7)
        // is bound to two inputs and so is listed in no row.
        maps[0].button[4] = 1 << 12;
        maps[0].button[3] = 1 << 11;
        maps[0].button[7] = (1 << 15) | (1 << 16);
        maps[0].button[9] = 1 << 12;
        maps[1].button[3] = 1 << 12;
        maps[2].button[13] = 1 << 12;
        GameInput::mappings = maps;
        GameInput::numMappings = 4;
        gUpdateTimeDelta = 1.0f / 60.0f;  // the legend's clock starts from a known frame time
        OpenScreen("ControlOptionsScreen");
    }
    void TearDown() override {
        StopMenu();
        GameInput::mappings = oldMaps;
        GameInput::numMappings = oldCount;
        frontEndStrings.Deinit();
    }
    const char* Row(int i) { return ui_cast<UIText*>(screen->pControls->GetChild(i))->GetShownText(); }
    void Frames(int n) {
        for (int i = 0; i < n; i++) screen->Update();
    }
};

TEST_F(ControlOptionsTest, TheLegendListsActionsBoundToOneInputAlone) {
    char text[64];
    ControlOptionsScreen::LegendText(0, 12, text, (int)sizeof text);
    // The test has no text table: a missing text shows as its id in brackets.
    EXPECT_STREQ(text, "(TEXT_CONFIG_JUMP) / (TEXT_CONFIG_INTERACT)");
    ControlOptionsScreen::LegendText(0, 15, text, (int)sizeof text);
    EXPECT_STREQ(text, "");  // force is bound to Z and C together
    ControlOptionsScreen::LegendText(7, 12, text, (int)sizeof text);
    EXPECT_STREQ(text, "");  // no such mapping
    ControlOptionsScreen::LegendText(0, 12, text, 8);
    EXPECT_STREQ(text, "(TEXT_C");  // cut to the buffer
    gUpdateTimeDelta = 1.0f / 60.0f;
    Frames(1);
    EXPECT_STREQ(Row(1), "(TEXT_CONFIG_JUMP) / (TEXT_CONFIG_INTERACT)");
    EXPECT_STREQ(Row(2), "(TEXT_CONFIG_MELEE)");
}

TEST_F(ControlOptionsTest, TheLegendAlternatesLayoutsEverySevenSeconds) {
    // Only the layout row is offered here.
    EXPECT_FALSE(screen->pVibrationOption->bEnabled);
    EXPECT_EQ(screen->pOptions->selection, 1);
    gUpdateTimeDelta = 0.25f;
    Frames(20);  // 5 s shown
    EXPECT_EQ(screen->iFadeOut, 1);
    EXPECT_EQ(screen->currentMapping, 0);
    Frames(2);  // half faded out
    EXPECT_FLOAT_EQ(screen->pConfigHeader->attributes.colour.w, 0.5f);
    Frames(2);  // faded out: the second layout fades in
    EXPECT_EQ(screen->iFadeOut, -1);
    EXPECT_EQ(screen->currentMapping, 1);
    EXPECT_STREQ(screen->pConfigHeader->stringId, "TEXT_CONFIG_VEXAN");
    EXPECT_STREQ(Row(1), "(TEXT_CONFIG_MELEE)");
    Frames(2);  // the images fade in with the second layout, to which they belong
    EXPECT_FLOAT_EQ(screen->pAimButton->attributes.colour.w, 0.5f);
    Frames(2);
    EXPECT_EQ(screen->iFadeOut, 0);
    Frames(28);  // 5 s shown, 1 out, 1 in: the first layout again
    EXPECT_EQ(screen->currentMapping, 0);
    EXPECT_FLOAT_EQ(screen->pAimButton->attributes.colour.w, 0.0f);
}

TEST_F(ControlOptionsTest, TheLayoutRowSwitchesTheBlasterLayoutAndBack) {
    screen->OnSelect();
    EXPECT_TRUE(g_SaveGameData.settings.bWiiBlaster[0]);
    EXPECT_EQ(screen->mappingOffset, 2);
    EXPECT_EQ(screen->pWiiBlasterOption->GetOption(), 1);
    gUpdateTimeDelta = 1.0f / 60.0f;
    Frames(1);
    EXPECT_STREQ(Row(1), "(TEXT_CONFIG_AIM)");  // mapping 2 is the blaster's first layout
    screen->OnSelect();
    EXPECT_FALSE(g_SaveGameData.settings.bWiiBlaster[0]);
    EXPECT_EQ(screen->mappingOffset, 0);
    EXPECT_EQ(screen->pWiiBlasterOption->GetOption(), 0);
}

}  // namespace
}  // namespace optionscontrols

// ---- sound -----------------------------------------------------------------------------------

namespace optionssound {
namespace {

const char* kLayout = R"(Menu
{
    SoundOptionsScreen
    {
        id = SoundOptionsScreen
        UIButtonGroup
        {
            id = Options
            PZSlider
            {
                id = MusicVolSlider
            }
            PZSlider
            {
                id = SFXVolSlider
            }
            PZSlider
            {
                id = DialogueVolSlider
            }
            AVButton
            {
                id = ResetButton
            }
        }
        UIText
        {
            id = Change
        }
    }
}
)";

// The screen over the real music manager and sound module, on a disc with
// the layout and one music file.
class SoundOptionsTest : public optionsmenu::OptionsScreenFixture<SoundOptionsScreen, SoundEventFixture> {
protected:
    void SetUp() override {
        SoundEventFixture::SetUp();
        StartMenu();
        Archive({Ini("menu.ui", kLayout)});
        std::vector<uint8_t> music;
        std::string err;
        ASSERT_TRUE(SoundTool_BuildMusic(Tone(320000, 300), Tone(320000, 500), &music, &err)) << err;
        WriteFile("menu.mus", music);
        TZMusic_Init();
        g_SaveGameData.settings.fMusicVolume = 0.5f;
        g_SaveGameData.settings.fSFXVolume = 0.75f;
        g_SaveGameData.settings.fDialogVolume = 1.0f;
        OpenScreen("SoundOptionsScreen");
    }
    void TearDown() override {
        StopMenu();
        bGamePaused = false;
        TZMusic_SetMasterVolume(1.0f);
        TZSound_SetMasterSFXVolume(1.0f);
        TZSound_SetMasterDialogueVolume(1.0f);
        TZMusic_Stop(0.0f);
        SoundEventFixture::TearDown();
    }
    // The menu music playing, as on the front end; the sound module opens the
    // stream over its next updates.
    void PlayMusic() {
        TZMusic_Play("menu", 1.0f, 0.0f, 0.0f, 0);
        for (int i = 0; i < 100 && !TZMusic_IsPlaying(); i++) Run(16);
        ASSERT_TRUE(TZMusic_IsPlaying());
    }
};

TEST_F(SoundOptionsTest, EnteringAppliesTheStoredVolumesAndStepsStopAtTheEnds) {
    EXPECT_FLOAT_EQ(screen->pBars[0]->fPercentage, TZMusic_GetMasterVolume());  // what the music kept
    EXPECT_FLOAT_EQ(TZSound_GetMasterSFXVolume(), 0.75f);
    EXPECT_EQ(screen->pOptions->selection, 0);
    screen->pOptions->SetSelection(2);
    screen->OnRight();
    EXPECT_FLOAT_EQ(g_SaveGameData.settings.fDialogVolume, 1.0f);  // the sound system keeps it in range
    for (int i = 0; i < 12; i++) screen->OnLeft();
    EXPECT_FLOAT_EQ(g_SaveGameData.settings.fDialogVolume, 0.0f);
    EXPECT_FLOAT_EQ(screen->pBars[2]->fPercentage, 0.0f);
    screen->pOptions->SetSelection(3);
    screen->OnSelect();  // reset: all three full
    EXPECT_FLOAT_EQ(g_SaveGameData.settings.fMusicVolume, TZMusic_GetMasterVolume());
    EXPECT_FLOAT_EQ(g_SaveGameData.settings.fSFXVolume, 1.0f);
    EXPECT_FLOAT_EQ(g_SaveGameData.settings.fDialogVolume, 1.0f);
}

TEST_F(SoundOptionsTest, TheMusicPlaysOnItsRowAndIsLeftAsTheGameNeedsIt) {
    PlayMusic();
    screen->Update();
    EXPECT_FALSE(TZMusic_IsPaused());
    screen->pOptions->SetSelection(1);
    screen->Update();
    EXPECT_TRUE(TZMusic_IsPaused());
    screen->pOptions->SetSelection(3);
    screen->Update();
    EXPECT_TRUE(TZMusic_IsPaused());  // the reset row leaves it as it is
    screen->pOptions->SetSelection(0);
    screen->Update();
    EXPECT_FALSE(TZMusic_IsPaused());
    // From the pause menu, leaving on the music row pauses the music again.
    bGamePaused = true;
    screen->OnExit();
    EXPECT_TRUE(TZMusic_IsPaused());
    EXPECT_FALSE(screen->bInScreen);
    // From the front end, leaving on another row lets it play.
    bGamePaused = false;
    screen->OnEnter();
    screen->pOptions->SetSelection(1);
    screen->Update();
    screen->OnExit();
    EXPECT_FALSE(TZMusic_IsPaused());
}

}  // namespace
}  // namespace optionssound
