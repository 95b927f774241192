/*
 * Plays the save and load menus frame by frame and checks which screen ends up on top, which texts
 * and buttons it shows and what reaches autosave. The screens pass their choices on through static
 * fields (device, slot, operation, action, query), so a test can enter halfway by setting those
 * fields and then pushing or changing to a screen. Each frame moves the clock, then the flash,
 * then the save layer, then the screens, so a result is there before the screens look for it.
 * Device preparation that is not itself under test runs without the screens, until the save layer
 * reports that it is idle.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/MemoryCard/Autosave.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "gameplay/TZMemoryCard.h"
#include "platform/ByteOrder.h"
#include "platform/NAND.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/memcard/QVMemoryCard.h"
#include "support/TempFolders.h"
#include "support/game/MemcardScreens.h"
#include "ui/UIControls.h"

namespace {

int sFlowFiles[] = {3, 4520, 4520, 4520};

// The save menus of the sample disc's "memcard.ui" in their screen system,
// over the real save layer and flash memory in a temporary folder, driven
// by presses of the scripted remote.
class MemoryCardFlowTest : public ::testing::Test {
protected:
    // Declared before the screens and so destroyed after them: the temporary folder outlives
    // whatever still uses the flash.
    TempFlash flash{"mcflow"};
    MemcardScreens ui;

    void SetUp() override {
        gUpdateTimeDelta = 1.0f / 60.0f;
        // A failed assert here skips the test body, but TearDown still runs, so it has to cope
        // with a half-finished set-up.
        ASSERT_TRUE(ui.Start());
        QVMemoryCard_InitModule();
        QVMemoryCard_SetAppInfo("Title", "", sFlowFiles);
        TZMemoryCard::InitModule(3);
        Autosave_InitModule();
        MemoryCardScreen::selectedCard = nullptr;
        MemoryCardScreen::selectedFile = -1;
        MemoryCardScreen::bNewGame = false;
        // The save data is global and some tests change its settings, such as turning autosave
        // off; fresh data keeps one test from deciding the next.
        g_SaveGameData = SaveGameData();
    }
    void TearDown() override {
        // The screens stop first, before the state they share is cleared. MCActionScreen::action
        // and MCQueryScreen::query are not cleared, so a test that opens one of those screens
        // directly sets its field first.
        ui.Stop();
        Autosave_Reset();
        TZMemoryCard::state = TZMC_Idle;
        TZMemoryCard::currentCard = nullptr;
        MemoryCardScreen::selectedCard = nullptr;
        MemoryCardScreen::operation = -1;
        MemoryCardScreen::bNewGame = false;
    }
    // One sixtieth of a second for the device alone: the clock moves first, then flash completions
    // arrive, then the save layer takes them up. The screens do not run.
    void Flash() {
        OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
        NANDHostUpdate();
        QVMemoryCard_Update();
    }
    // Runs device requests to their end.
    void Settle() {
        // TZMemoryCard::Update() returns true while a request is running. The limit of 1000 rounds
        // keeps a stuck request from hanging the test, but reaching it is not reported here; the
        // caller's own checks have to show it.
        for (int i = 0; i < 1000 && TZMemoryCard::Update(); i++) Flash();
    }
    void Frame() {
        Flash();
        ui.Frame();
    }
    // Frames until the screen on top is `name` ("" for an empty stack); false when it never is.
    bool RunUntilTop(const std::string& name, int frames = 600) {
        // A frame runs before each look, so even a screen already on top costs one frame. The
        // default of 600 frames is ten seconds of game time; tests pass 3 where only a change of
        // screen is due.
        for (int i = 0; i < frames; i++) {
            Frame();
            if (ui.Top() == name) return true;
        }
        return false;
    }
    void Check() {
        card.SetState(TZMC_CheckCard);
        Settle();
    }
    // A formatted, prepared device holding a save of the current data in `slot`.
    void SaveInto(int slot, char* image = nullptr) {
        // The write goes on during Settle(), so an image passed in must stay valid until this
        // method returns.
        static char buffer[SGD_SIZE];
        if (!image) {
            g_SaveGameData.SaveState(buffer);
            image = buffer;
        }
        Check();
        // A device without a save area needs this step before its first save; a second save in the
        // same test skips it.
        if (!card.prepared) {
            card.SetState(TZMC_Prepare);
            Settle();
        }
        card.SaveData(slot, image, SGD_SIZE, "Save game description");
        Settle();
        // A fatal assert in a helper leaves only the helper: the test is marked as failed but runs
        // on.
        ASSERT_FALSE(TZMemoryCard::WasErrorDuringLast());
        Check();
    }
    UIObject* Child(const char* screen, const char* name) {
        UIContainer* s = ui.Get<UIContainer>(screen);
        return s ? s->FindChild(name) : nullptr;
    }
    UIButtonGroup* Buttons(const char* screen) { return ui_cast<UIButtonGroup*>(Child(screen, "Buttons")); }
};

TEST_F(MemoryCardFlowTest, OneDeviceIsPickedAndItsSaveAreaCreatedBeforeFileSelection) {
    // Operation 1 is saving, 0 is loading.
    MemoryCardScreen::operation = 1;
    ui.system->ChangeScreen("MCSelectCard");
    ASSERT_TRUE(RunUntilTop("MCAction"));  // never waits for the player
    EXPECT_EQ(MemoryCardScreen::selectedCard, &card);
    EXPECT_FALSE(Child("MCSelectCard", "NoCardText")->bVisible);
    ASSERT_EQ(MCActionScreen::action, 2);  // formatted, no save area yet

    MCActionScreen* action = ui.Get<MCActionScreen>("MCAction");
    EXPECT_EQ(MemcardScreens::Id(action->pButton0Text), "TEXT_MENU_YES");
    EXPECT_EQ(Buttons("MCAction")->selection, 1);  // "no" preselected
    // Moves from the preselected "no" to "yes"; A alone would decline.
    Buttons("MCAction")->SetSelection(0);
    ui.Press("A");
    ASSERT_TRUE(RunUntilTop("MCSelectFile"));
    EXPECT_EQ(card.prepared, 1);
}

TEST_F(MemoryCardFlowTest, SavingIntoAnEmptyFileAsksNothingAndHandsTheFileToAutosave) {
    // Filling slot 0 leaves a prepared device on which slot 1 is still empty.
    SaveInto(0);
    MemoryCardScreen::selectedCard = &card;
    MemoryCardScreen::selectedFile = 1;
    MemoryCardScreen::operation = 1;
    // Action 7 works on the selected file; the operation decides whether it is saved or loaded.
    MCActionScreen::action = 7;
    ui.system->PushScreen("MCAction");
    Frame();
    MCActionScreen* action = ui.Get<MCActionScreen>("MCAction");
    EXPECT_EQ(action->state, 2);  // no question: confirmed and running at once
    EXPECT_FALSE(Buttons("MCAction")->bEnabled);
    ASSERT_TRUE(RunUntilTop("AutosaveWarning"));
    EXPECT_TRUE(card.fileInfo[1].exists);
    EXPECT_EQ(Autosave_State().autosaveCard, &card);
    EXPECT_EQ(Autosave_State().autosaveFile, 1);
    EXPECT_EQ(MemcardScreens::Id(Child("AutosaveWarning", "Success")), "TEXT_MEMCARD_SAVESUCCESSFUL");

    // Saving over it asks, with "no" preselected; "no" goes back to the files.
    MemoryCardScreen::selectedFile = 1;
    ui.system->ChangeScreen("MCAction");
    ASSERT_TRUE(RunUntilTop("MCAction"));
    EXPECT_EQ(action->state, 0);
    EXPECT_EQ(Buttons("MCAction")->selection, 1);
    ui.Press("A");
    ASSERT_TRUE(RunUntilTop("MCSelectFile", 3));
    EXPECT_EQ(MemoryCardScreen::selectedFile, -1);
}

TEST_F(MemoryCardFlowTest, ARefusedLoadNamesItsSlotAndChangesNothing) {
    char image[SGD_SIZE];
    g_SaveGameData.SaveState(image);
    image[SGD_SETTINGS + 20] = 7;  // a bool out of range
    SaveInto(2, image);
    // Changed in memory after the image was made, so still reading 0.25 at the end shows that the
    // refused load did not touch this setting.
    g_SaveGameData.settings.fMusicVolume = 0.25f;

    MemoryCardScreen::selectedCard = &card;
    MemoryCardScreen::selectedFile = 2;
    MemoryCardScreen::operation = 0;
    MCActionScreen::action = 7;
    ui.system->PushScreen("MCAction");
    MCActionScreen* action = ui.Get<MCActionScreen>("MCAction");
    testing::internal::CaptureStdout();
    // The screen's states as seen in these tests: 0 waits for an answer, 2 runs the operation, 4
    // shows an error.
    for (int i = 0; i < 400 && action->state != 4; i++) Frame();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(action->state, 4);
    // Slots count from zero, so this is the third file.
    EXPECT_NE(out.find("slot 2"), std::string::npos) << out;
    EXPECT_EQ(MemcardScreens::Id(action->pMessage), "TEXT_MEMCARD_READFAIL");
    EXPECT_TRUE(action->pMessage->bVisible);
    EXPECT_EQ(g_SaveGameData.settings.fMusicVolume, 0.25f);
    EXPECT_EQ(Autosave_State().autosaveCard, nullptr);
    EXPECT_EQ(ui.Top(), "MCAction");
    // Back from the error returns to the files.
    ui.Press("B");
    EXPECT_TRUE(RunUntilTop("MCSelectFile", 3));
}

TEST_F(MemoryCardFlowTest, LoadingOffersOnlyTheFilesThatExist) {
    SaveInto(2);
    MemoryCardScreen::selectedCard = &card;
    MemoryCardScreen::operation = 0;
    ui.system->ChangeScreen("MCSelectFile");
    Frame();
    UIButtonGroup* buttons = Buttons("MCSelectFile");
    ASSERT_NE(buttons, nullptr);
    EXPECT_FALSE(buttons->GetChild(0)->bEnabled);
    EXPECT_FALSE(buttons->GetChild(1)->bEnabled);
    EXPECT_TRUE(buttons->GetChild(2)->bEnabled);
    // With the first two buttons disabled, the selection starts on the one that can be used.
    EXPECT_EQ(buttons->selection, 2);
    EXPECT_FALSE(Child("MCSelectFile", "NoFiles")->bVisible);
    ui.Press("A");
    ASSERT_TRUE(RunUntilTop("MCAction", 3));
    // The file screen sets the action itself; tests that start at MCAction set the same value by
    // hand.
    EXPECT_EQ(MCActionScreen::action, 7);
    EXPECT_EQ(MemoryCardScreen::selectedFile, 2);
}

// Saving lists every slot, each described (an empty one says so), with the
// control hints under the list, as loading does; and after the action screen
// has hidden the hints.
TEST_F(MemoryCardFlowTest, SavingDescribesEverySlotUnderItsHints) {
    SaveInto(2);
    MemoryCardScreen::selectedCard = &card;
    MemoryCardScreen::operation = 1;
    UIContainer* root = ui_cast<UIContainer*>(ui.Get<UIContainer>("MCSelectFile")->GetRoot());
    ASSERT_NE(root, nullptr);
    UIContainer* prompts = ui_cast<UIContainer*>(root->FindChild("common_prompts"));
    ASSERT_NE(prompts, nullptr);
    ShowPrompt(prompts, false);
    ui.system->ChangeScreen("MCSelectFile");
    Frame();
    UIButtonGroup* buttons = Buttons("MCSelectFile");
    ASSERT_NE(buttons, nullptr);
    for (int slot = 0; slot < 3; slot++) {
        SCOPED_TRACE(slot);
        UIContainer* button = ui_cast<UIContainer*>(buttons->GetChild(slot));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->bEnabled);
        // Slots count from 0 but the names from 1: slot 0 is "File1".
        MCFileInfo* info = ui_cast<MCFileInfo*>(button->FindChild(("File" + std::to_string(slot + 1)).c_str()));
        ASSERT_NE(info, nullptr);
        if (slot == 2) {
            EXPECT_FALSE(info->pMsgText->bVisible);
            EXPECT_TRUE(info->pLevelText->bVisible);
            EXPECT_STRNE(info->pLevelNameTranslation, "");
        } else {
            EXPECT_EQ(MemcardScreens::Id(info->pMsgText), "TEXT_MEMCARD_EMPTY");
            EXPECT_TRUE(info->pMsgText->bVisible);
            EXPECT_FALSE(info->pLevelText->bVisible);
        }
    }
    EXPECT_EQ(buttons->selection, 0);
    for (int i = 0; i < prompts->GetChildCount(); i++) EXPECT_TRUE(prompts->GetChild(i)->bVisible) << i;
}

TEST_F(MemoryCardFlowTest, FileInfoShowsPlayTimeAndCompletion) {
    Check();
    MemoryCardScreen::selectedCard = &card;
    UIContainer* button = ui_cast<UIContainer*>(Buttons("MCSelectFile")->GetChild(1));
    ASSERT_NE(button, nullptr);
    MCFileInfo* info = ui_cast<MCFileInfo*>(button->FindChild("File2"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->file, 1);  // "File2" shows slot 1
    ASSERT_NE(info->pTimeText, nullptr);
    // The text control points at the info's own buffer, so rewriting gameTime changes the shown
    // text.
    EXPECT_EQ(info->pTimeText->pTextBuffer, info->gameTime);
    // No file is written: the header is filled in by hand, its numbers in big-endian order.
    unsigned char* h = card.fileInfo[1].header;
    memcpy(h, "TS1_01", 6);
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5, shown as 01:02:05.
    WriteBEF32(h + SGD_HDR_GAMETIME, 3725.0f);
    // A completed game is marked by a star at the end of the level name.
    WriteBE32(h + SGD_HDR_GAMECOMPLETE, 1);
    card.fileInfo[1].exists = 1;
    info->SendScriptMessage(UIMSG_Reset, 0);
    EXPECT_STREQ(info->gameTime, "01:02:05");
    const std::string name = info->pLevelNameTranslation;
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.back(), '*');
    EXPECT_FALSE(info->pMsgText->bVisible);
    EXPECT_TRUE(info->pTimeText->bVisible);

    // The file still counts as existing, so this shows that the corrupt mark wins over the normal
    // details.
    card.fileInfo[1].corrupt = 1;
    info->Reset();
    EXPECT_EQ(MemcardScreens::Id(info->pMsgText), "TEXT_MEMCARD_CORRUPT");
    EXPECT_TRUE(info->pMsgText->bVisible);
    EXPECT_FALSE(info->pTimeText->bVisible);
}

TEST_F(MemoryCardFlowTest, NoSpaceQuestionOffersDataManagementOrPlayingWithoutSaving) {
    Check();
    MemoryCardScreen::selectedCard = &card;
    MemoryCardScreen::operation = 1;
    MCQueryScreen::query = 6;
    // Set after Check(). With 6 blocks needed, 5 free are one short, which picks the one-block
    // message.
    card.freeBlocks = 5;
    ui.system->PushScreen("MCQuery");
    Frame();
    MCQueryScreen* query = ui.Get<MCQueryScreen>("MCQuery");
    EXPECT_EQ(MemcardScreens::Id(query->pMessage), "TEXT_MEMCARD_NOFREESPACE_1BLOCK");
    EXPECT_EQ(MemcardScreens::Id(query->pButtonText[0]), "TEXT_MEMCARD_MANAGECARD");
    EXPECT_EQ(MemcardScreens::Id(query->pButtonText[1]), "TEXT_WII_MEMCARD_WITHOUTSAVING");
    EXPECT_FALSE(query->pButton[2]->bVisible);
    // Lets a running device request end before the button is pressed.
    Settle();
    ui.Press("B");
    ASSERT_TRUE(RunUntilTop("MCSelectFile", 3));  // the device is still there

    ui.system->ChangeScreen("MCQuery");
    ASSERT_TRUE(RunUntilTop("MCQuery", 3));
    Settle();
    // The second button plays on without saving, which turns the autosave setting off.
    Buttons("MCQuery")->SetSelection(1);
    ui.Press("A");
    ASSERT_TRUE(RunUntilTop("", 3));  // popped: back to whatever came before
    EXPECT_FALSE(g_SaveGameData.settings.bAutoSave);

    // An unknown device: a message and no button.
    MCQueryScreen::query = 5;
    ui.system->PushScreen("MCQuery");
    Settle();
    Frame();
    EXPECT_EQ(MemcardScreens::Id(query->pMessage), "TEXT_MEMCARD_UNKNOWNDEVICE");
    for (int i = 0; i < 4; i++) EXPECT_FALSE(query->pButton[i]->bVisible) << i;
}

// A save screen that is the bottom of its system (reached by a change, not a
// push) has nothing to go back to: Back is refused once and the screen stays.
TEST_F(MemoryCardFlowTest, BackOnTheBottomScreenIsRefusedAndTheScreenStays) {
    Check();
    MemoryCardScreen::selectedCard = &card;
    MemoryCardScreen::operation = 0;
    MCQueryScreen::query = 7;
    ui.system->ChangeScreen("MCQuery");
    ASSERT_TRUE(RunUntilTop("MCQuery", 3));
    Settle();
    ui.Press("B");
    // The other tests see a change of screen within three frames of a press, so a wrong one would
    // show by now.
    for (int i = 0; i < 3; i++) Frame();
    EXPECT_EQ(ui.Top(), "MCQuery");
}

TEST_F(MemoryCardFlowTest, StartUpCheckLeavesQuietlyWithASaveArea) {
    SaveInto(0);
    ui.system->PushScreen("MCLoadCheck");
    Frame();
    EXPECT_FALSE(UITracker(1)->screenPoint);
    ASSERT_TRUE(RunUntilTop(""));
    // The screen has left the stack but still exists in the system, so its children can be read.
    EXPECT_FALSE(Child("MCLoadCheck", "Message")->bVisible);
}

TEST_F(MemoryCardFlowTest, StartUpCheckWithoutRoomTurnsAutosaveOffOnTheSecondButton) {
    Check();
    card.freeBlocks = 5;  // the game needs 6
    ui.system->PushScreen("MCLoadCheck");
    MCLoadCheckScreen* check = ui.Get<MCLoadCheckScreen>("MCLoadCheck");
    // State 3 is the question waiting for its answer.
    for (int i = 0; i < 600 && check->state != 3; i++) Frame();
    ASSERT_EQ(check->state, 3);
    EXPECT_TRUE(UITracker(0)->screenPoint);  // the pointers come on for the question
    EXPECT_EQ(MemcardScreens::Id(check->pMessage), "TEXT_MEMCARD_NOFREESPACE_1BLOCK");
    EXPECT_EQ(MemcardScreens::Id(ui.ButtonText(check, 1)), "TEXT_CONTINUE_SAVELOAD");
    // The second button is preselected, so A alone goes on without saving.
    EXPECT_EQ(check->pButtons->selection, 1);
    Settle();
    ui.Press("A");
    ASSERT_TRUE(RunUntilTop(""));
    EXPECT_FALSE(g_SaveGameData.settings.bAutoSave);
    EXPECT_EQ(Autosave_State().autosaveCard, nullptr);
}

}  // namespace
