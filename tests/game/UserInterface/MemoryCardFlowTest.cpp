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
#include "support/game/TestUI.h"

namespace {

int sFlowFiles[] = {3, 4520, 4520, 4520};

// The save menus' screens over the real save layer and flash memory in a
// temporary folder, their widgets recorded by the framework's double.
class MemoryCardFlowTest : public ::testing::Test {
protected:
    TempFlash flash{"mcflow"};
    UISystem system;
    UIContainer frame, prompts, skip;
    UIObject border, prompt0;
    UIText message, noCard, selectText, noFiles, b0text, b1text, b2text;
    UIButtonGroup buttons;
    UIContainer button0, button1, button2;

    void SetUp() override {
        TestUI().Clear();
        gUpdateTimeDelta = 1.0f / 60.0f;
        QVMemoryCard_InitModule();
        QVMemoryCard_SetAppInfo("Title", "", sFlowFiles);
        TZMemoryCard::InitModule(3);
        Autosave_InitModule();
        MCActionScreen::pGameDataCopy = nullptr;
        MemoryCardScreen::selectedCard = nullptr;
        MemoryCardScreen::selectedFile = -1;
        MemoryCardScreen::bNewGame = false;
        g_SaveGameData = SaveGameData();
        TestUI().system = &system;
        TestUI().Add(nullptr, &system, "system");
        TestUI().Add(&system, &frame, "mc_default");
        TestUI().Add(&frame, &border, "Border");
        TestUI().Add(&system, &prompts, "common_prompts");
        TestUI().Add(&prompts, &prompt0, "Hint");
    }
    void TearDown() override {
        Autosave_Reset();
        TZMemoryCard::state = TZMC_Idle;
        TZMemoryCard::currentCard = nullptr;
        MemoryCardScreen::selectedCard = nullptr;
        MemoryCardScreen::operation = -1;
        MemoryCardScreen::bNewGame = false;
        TestUI().system = nullptr;
    }
    // Gives `screen` the children the save menus' files give it.
    void Build(MemoryCardScreen* screen, const char* name) {
        TestUI().Add(&system, screen, name);
        TestUI().Add(screen, &message, "Message");
        TestUI().Add(screen, &skip, "skipPrompt");
        TestUI().Add(screen, &noCard, "NoCardText");
        TestUI().Add(screen, &selectText, "SelectText");
        TestUI().Add(screen, &noFiles, "NoFiles");
        TestUI().Add(screen, &buttons, "Buttons");
        TestUI().Add(&buttons, &button0, "File1");
        TestUI().Add(&buttons, &button1, "File2");
        TestUI().Add(&buttons, &button2, "File3");
        TestUI().Add(&button0, &b0text, "Text");
        TestUI().Add(&button1, &b1text, "Text");
        TestUI().Add(&button2, &b2text, "Text");
        screen->Init();
        screen->LoadResources();
        screen->Resolve();
    }
    void Flash() {
        OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
        NANDHostUpdate();
        QVMemoryCard_Update();
    }
    // Runs device requests to their end.
    void Settle() {
        for (int i = 0; i < 1000 && TZMemoryCard::Update(); i++) Flash();
    }
    // Frames of `screen` until the log's last entry starts with `prefix`; the entry, or "".
    std::string RunUntil(UIObject* screen, const std::string& prefix, int frames = 600) {
        for (int i = 0; i < frames; i++) {
            Flash();
            size_t before = TestUI().log.size();
            screen->Update();
            for (size_t k = before; k < TestUI().log.size(); k++)
                if (TestUI().log[k].rfind(prefix, 0) == 0) return TestUI().log[k];
        }
        return "";
    }
    void Check() {
        card.SetState(TZMC_CheckCard);
        Settle();
    }
    // A formatted, prepared device holding a save of the current data in `slot`.
    void SaveInto(int slot, char* image = nullptr) {
        static char buffer[SGD_SIZE];
        if (!image) {
            g_SaveGameData.SaveState(buffer);
            image = buffer;
        }
        Check();
        if (!card.prepared) {
            card.SetState(TZMC_Prepare);
            Settle();
        }
        card.SaveData(slot, image, SGD_SIZE, "Save game description");
        Settle();
        ASSERT_FALSE(TZMemoryCard::WasErrorDuringLast());
        Check();
    }
    bool Logged(const std::string& entry) const { return TestUI().Count(entry) > 0; }
};

TEST_F(MemoryCardFlowTest, OneDeviceIsPickedAndItsSaveAreaCreatedBeforeFileSelection) {
    MCSelectCardScreen select;
    Build(&select, "MCSelectCard");
    MemoryCardScreen::operation = 1;
    select.OnEnter();
    EXPECT_EQ(RunUntil(&select, "change"), "change MCAction");  // never waits for the player
    EXPECT_EQ(MemoryCardScreen::selectedCard, &card);
    EXPECT_FALSE(Logged("show NoCardText"));
    ASSERT_EQ(MCActionScreen::action, 2);  // formatted, no save area yet

    MCActionScreen action;
    TestUI().Clear();
    TestUI().system = &system;
    Build(&action, "MCAction");
    action.OnEnter();
    EXPECT_EQ(TestUI().textIds[&b0text], "TEXT_MENU_YES");
    EXPECT_EQ(buttons.GetSelection(), 1);  // "no" preselected
    buttons.SetSelection(0);
    TestUI().pressed["confirm"] = true;
    action.Update();
    TestUI().pressed["confirm"] = false;
    EXPECT_EQ(RunUntil(&action, "change"), "change MCSelectFile");
    EXPECT_EQ(card.prepared, 1);
    action.FreeResources();
}

TEST_F(MemoryCardFlowTest, SavingIntoAnEmptyFileAsksNothingAndHandsTheFileToAutosave) {
    SaveInto(0);
    MCActionScreen action;
    Build(&action, "MCAction");
    MemoryCardScreen::selectedCard = &card;
    MemoryCardScreen::selectedFile = 1;
    MemoryCardScreen::operation = 1;
    MCActionScreen::action = 7;
    action.OnEnter();
    EXPECT_EQ(action.state, 1);
    EXPECT_EQ(TestUI().log.back(), "disable Buttons");
    EXPECT_EQ(RunUntil(&action, "pop"), "pop system");
    EXPECT_TRUE(card.fileInfo[1].exists);
    EXPECT_EQ(Autosave_State().autosaveCard, &card);
    EXPECT_EQ(Autosave_State().autosaveFile, 1);

    // Saving over it asks, with "no" preselected; "no" goes back to the files.
    TestUI().log.clear();
    action.OnEnter();
    EXPECT_EQ(action.state, 0);
    EXPECT_EQ(buttons.GetSelection(), 1);
    TestUI().pressed["confirm"] = true;
    action.Update();
    EXPECT_EQ(TestUI().log.back(), "change MCSelectFile");
    EXPECT_EQ(MemoryCardScreen::selectedFile, -1);
    action.FreeResources();
}

TEST_F(MemoryCardFlowTest, ARefusedLoadNamesItsSlotAndChangesNothing) {
    char image[SGD_SIZE];
    g_SaveGameData.SaveState(image);
    image[SGD_SETTINGS + 20] = 7;  // a bool out of range
    SaveInto(2, image);
    g_SaveGameData.settings.fMusicVolume = 0.25f;

    MCActionScreen action;
    Build(&action, "MCAction");
    MemoryCardScreen::selectedCard = &card;
    MemoryCardScreen::selectedFile = 2;
    MemoryCardScreen::operation = 0;
    MCActionScreen::action = 7;
    action.OnEnter();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 400 && action.state != 4; i++) {
        Flash();
        action.Update();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(action.state, 4);
    EXPECT_NE(out.find("slot 2"), std::string::npos) << out;
    EXPECT_EQ(TestUI().textIds[&message], "TEXT_MEMCARD_READFAIL");
    EXPECT_EQ(g_SaveGameData.settings.fMusicVolume, 0.25f);
    EXPECT_EQ(Autosave_State().autosaveCard, nullptr);
    EXPECT_FALSE(Logged("pop system"));
    // Back from the error returns to the files.
    TestUI().pressed["back"] = true;
    action.Update();
    EXPECT_EQ(TestUI().log.back(), "change MCSelectFile");
    action.FreeResources();
}

TEST_F(MemoryCardFlowTest, LoadingOffersOnlyTheFilesThatExist) {
    SaveInto(2);
    MCSelectFileScreen files;
    Build(&files, "MCSelectFile");
    MemoryCardScreen::selectedCard = &card;
    MemoryCardScreen::operation = 0;
    files.OnEnter();
    EXPECT_TRUE(Logged("disable File1"));
    EXPECT_TRUE(Logged("disable File2"));
    EXPECT_TRUE(Logged("enable File3"));
    EXPECT_TRUE(Logged("reset File3"));
    EXPECT_EQ(buttons.GetSelection(), 2);
    EXPECT_TRUE(Logged("hide NoFiles"));
    TestUI().pressed["confirm"] = true;
    Flash();
    files.Update();
    EXPECT_EQ(TestUI().log.back(), "change MCAction");
    EXPECT_EQ(MCActionScreen::action, 7);
    EXPECT_EQ(MemoryCardScreen::selectedFile, 2);
}

TEST_F(MemoryCardFlowTest, FileInfoShowsPlayTimeAndCompletion) {
    Check();
    MemoryCardScreen::selectedCard = &card;
    MCFileInfo info;
    UIText percent, time, level, msg;
    TestUI().Add(&system, &info, "File2");
    TestUI().Add(&info, &percent, "Percent");
    TestUI().Add(&info, &time, "Time");
    TestUI().Add(&info, &level, "Level");
    TestUI().Add(&info, &msg, "Message");
    info.Init();
    info.Resolve();
    EXPECT_EQ(info.file, 1);
    unsigned char* h = card.fileInfo[1].header;
    memcpy(h, "TS1_01", 6);
    WriteBEF32(h + SGD_HDR_GAMETIME, 3725.0f);
    WriteBE32(h + SGD_HDR_GAMECOMPLETE, 1);
    card.fileInfo[1].exists = 1;
    TestUI().log.clear();
    info.SendMsg(UIMSG_Reset);
    EXPECT_STREQ(info.gameTime, "01:02:05");
    const std::string name = info.pLevelNameTranslation;
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.back(), '*');
    EXPECT_TRUE(Logged("hide Message"));
    EXPECT_TRUE(Logged("show Time"));

    card.fileInfo[1].corrupt = 1;
    TestUI().log.clear();
    info.Reset();
    EXPECT_EQ(TestUI().textIds[&msg], "TEXT_MEMCARD_CORRUPT");
    EXPECT_TRUE(Logged("show Message"));
    EXPECT_TRUE(Logged("hide Time"));
}

TEST_F(MemoryCardFlowTest, NoSpaceQuestionOffersDataManagementOrPlayingWithoutSaving) {
    Check();
    MCQueryScreen query;
    Build(&query, "MCQuery");
    MemoryCardScreen::selectedCard = &card;
    MemoryCardScreen::operation = 1;
    MCQueryScreen::query = 6;
    card.freeBlocks = 5;
    query.OnEnter();
    EXPECT_EQ(TestUI().textIds[&message], "TEXT_MEMCARD_NOFREESPACE_1BLOCK");
    EXPECT_EQ(TestUI().textIds[&b0text], "TEXT_MEMCARD_MANAGECARD");
    EXPECT_EQ(TestUI().textIds[&b1text], "TEXT_WII_MEMCARD_WITHOUTSAVING");
    Settle();
    TestUI().pressed["back"] = true;
    query.Update();
    EXPECT_EQ(TestUI().log.back(), "change MCSelectFile");  // the device is still there

    TestUI().pressed["back"] = false;
    TestUI().pressed["confirm"] = true;
    buttons.SetSelection(1);
    Settle();
    query.Update();
    EXPECT_FALSE(g_SaveGameData.settings.bAutoSave);
    EXPECT_EQ(TestUI().log.back(), "pop system");

    // An unknown device: a message and no button.
    MCQueryScreen::query = 5;
    TestUI().log.clear();
    Settle();
    query.OnEnter();
    EXPECT_EQ(TestUI().textIds[&message], "TEXT_MEMCARD_UNKNOWNDEVICE");
    EXPECT_FALSE(Logged("show File1"));
    EXPECT_TRUE(Logged("reset Buttons"));
}

TEST_F(MemoryCardFlowTest, StartUpCheckLeavesQuietlyWithASaveArea) {
    SaveInto(0);
    MCLoadCheckScreen check;
    Build(&check, "LoadCheck");
    check.OnEnter();
    EXPECT_TRUE(Logged("pointer off 1"));
    EXPECT_EQ(RunUntil(&check, "pop"), "pop system");
    EXPECT_FALSE(Logged("show Message"));
}

TEST_F(MemoryCardFlowTest, StartUpCheckWithoutRoomTurnsAutosaveOffOnTheSecondButton) {
    Check();
    card.freeBlocks = 5;  // the game needs 6
    MCLoadCheckScreen check;
    Build(&check, "LoadCheck");
    check.OnEnter();
    EXPECT_EQ(RunUntil(&check, "pointer on"), "pointer on 0");
    EXPECT_EQ(check.state, 3);
    EXPECT_EQ(TestUI().textIds[&message], "TEXT_MEMCARD_NOFREESPACE_1BLOCK");
    EXPECT_EQ(TestUI().textIds[&b1text], "TEXT_CONTINUE_SAVELOAD");
    EXPECT_EQ(buttons.GetSelection(), 1);
    Settle();
    TestUI().pressed["confirm"] = true;
    EXPECT_EQ(RunUntil(&check, "pop"), "pop system");
    EXPECT_FALSE(g_SaveGameData.settings.bAutoSave);
    EXPECT_EQ(Autosave_State().autosaveCard, nullptr);
}

}  // namespace
