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

TEST_F(MemoryCardFlowTest, ProbeDeviceState) {
    Check();
    printf("present %d formatted %d prepared %d files %d blocks %d freefiles %d cards %d dirty %d\n", card.present,
           card.formatted, card.prepared, card.numFilesPresent, card.freeBlocks, card.freeFiles,
           TZMemoryCard::numCardsPresent, card.dirtyData);
}

}  // namespace
