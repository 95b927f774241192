#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/MemoryCard/Autosave.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "gameplay/TZMemoryCard.h"
#include "platform/NAND.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/memcard/QVMemoryCard.h"
#include "support/TempFolders.h"
#include "support/game/PauseMenuFixture.h"

namespace {

int sAutosaveFiles[] = {3, 4520, 4520, 4520};

// Autosave over the real save layer and flash memory in a temporary folder;
// its messages open in the level's pause menu.
class AutosaveTest : public ::testing::Test {
protected:
    TempFlash flash{"autosave"};
    PauseMenuFixture pause;
    void SetUp() override {
        ASSERT_TRUE(pause.Start());
        gUpdateTimeDelta = 1.0f / 60.0f;
        QVMemoryCard_InitModule();
        QVMemoryCard_SetAppInfo("Title", "", sAutosaveFiles);
        TZMemoryCard::InitModule(3);
        Autosave_InitModule();
        Autosave_LoadResources();
    }
    void TearDown() override {
        pause.Stop();
        Autosave_FreeResources();
        Autosave_Reset();
        Autosave_State().autosave_state = 0;
        Autosave_State().withoutSaving = false;
        TZMemoryCard::state = TZMC_Idle;
        TZMemoryCard::currentCard = nullptr;
        MemoryCardScreen::selectedCard = nullptr;
    }
    // One frame: flash completions, the save layer, then autosave.
    void Frame() {
        OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
        NANDHostUpdate();
        QVMemoryCard_Update();
        Autosave_Update();
    }
    // Runs frames until autosave is back at rest; returns the frames taken.
    int RunAutosave() {
        Autosave_Activate(false);
        int frames = 0;
        while (Autosave_State().autosave_state != 0 && frames < 2000) {
            Frame();
            frames++;
        }
        return frames;
    }
    // A manual save of slot 1 as the save screens make it, handed to autosave.
    void ManualSave() {
        static char image[SGD_SIZE];
        g_SaveGameData.SaveState(image);
        card.SetState(TZMC_CheckCard);
        while (TZMemoryCard::Update()) {
            NANDHostUpdate();
            QVMemoryCard_Update();
        }
        card.SaveData(1, image, SGD_SIZE, "Save game description");
        while (TZMemoryCard::Update()) {
            NANDHostUpdate();
            QVMemoryCard_Update();
        }
        ASSERT_FALSE(TZMemoryCard::WasErrorDuringLast());
        Autosave_SetCard(&card);
        Autosave_SetFile(1, card.fileInfo[1].time, false);
        Autosave_EnableRemovalCheck(true);
    }
};

TEST_F(AutosaveTest, SavesOverTheFileItLastWroteAndKeepsItsNewStamp) {
    ManualSave();
    ASSERT_TRUE(Autosave_CanSave());
    const TimerInfo before = Autosave_State().autosaveTimeStamp;
    OSHostAdvanceTime(OSSecondsToTicks(2));
    RunAutosave();
    EXPECT_EQ(pause.Top(), "");
    EXPECT_FALSE(bGamePaused);
    EXPECT_TRUE(Autosave_CanSave());
    TimerInfo d;
    TimerInfo after = Autosave_State().autosaveTimeStamp;
    Timer_GetDifference(&d, (TimerInfo*)&before, &after);
    EXPECT_GE(d.seconds, 2);  // the file's new stamp was taken over

    // The next autosave passes the stamp check too.
    OSHostAdvanceTime(OSSecondsToTicks(1));
    RunAutosave();
    EXPECT_EQ(pause.Top(), "");
    EXPECT_FALSE(bGamePaused);
    EXPECT_TRUE(Autosave_CanSave());
}

TEST_F(AutosaveTest, AFileWithAStampOneMillisecondOffIsNotOverwritten) {
    ManualSave();
    std::vector<unsigned char> file = [&] {
        FILE* f = fopen((flash.Root() + "/Data1").c_str(), "rb");
        std::vector<unsigned char> v(8192);
        v.resize(fread(v.data(), 1, v.size(), f));
        fclose(f);
        return v;
    }();
    TimerInfo stamp = Autosave_State().autosaveTimeStamp;
    stamp.milliseconds = stamp.milliseconds == 999 ? 998 : stamp.milliseconds + 1;
    Autosave_SetFile(1, stamp, false);
    g_SaveGameData.header.gameTime += 100.0f;  // something new that must not be written
    RunAutosave();
    g_SaveGameData.header.gameTime -= 100.0f;
    // The message shows above the pause main screen, the game paused.
    EXPECT_EQ(pause.Top(), "AutosaveCardRemoved");
    EXPECT_EQ(pause.Below(), "PauseMainMenuScreen");
    EXPECT_TRUE(bGamePaused);
    EXPECT_FALSE(Autosave_CanSave());
    EXPECT_EQ(MemoryCardScreen::selectedCard, &card);
    FILE* f = fopen((flash.Root() + "/Data1").c_str(), "rb");
    std::vector<unsigned char> now(8192);
    now.resize(fread(now.data(), 1, now.size(), f));
    fclose(f);
    EXPECT_EQ(now, file);
}

TEST_F(AutosaveTest, WithoutADeviceNothingIsSavedOrShown) {
    EXPECT_FALSE(Autosave_CanSave());
    EXPECT_EQ(RunAutosave(), 1);  // back at rest on its first update
    EXPECT_EQ(pause.Top(), "");
    EXPECT_FALSE(bGamePaused);
    Autosave_SetCard(nullptr);
    EXPECT_TRUE(Autosave_IsWithoutSaving());
}

TEST_F(AutosaveTest, ActivatingWhileASaveRunsDoesNothing) {
    ManualSave();
    Autosave_Activate(false);
    Frame();
    ASSERT_EQ(Autosave_State().autosave_state, 2);
    Autosave_State().currentFile = 7;  // a second activation would take the file again
    Autosave_Activate(false);
    EXPECT_EQ(Autosave_State().currentFile, 7);
    EXPECT_EQ(Autosave_State().autosave_state, 2);
    Autosave_State().currentFile = 1;
    // The icon slid in by 6 per second during that frame.
    EXPECT_NEAR(Autosave_State().autosaveIconOffset, 0.1f, 1e-5);
}

}  // namespace
