#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "gameplay/TZMemoryCard.h"
#include "support/game/MemcardScreens.h"

namespace {

// The shared screen base of the save menus, in the sample disc's "memcard.ui".
class MemoryCardScreenTest : public ::testing::Test {
protected:
    MemcardScreens ui;
    TZMemoryCard device;
    void SetUp() override {
        ASSERT_TRUE(ui.Start());
        TZMemoryCard::state = TZMC_Idle;  // no request left running
        MemoryCardScreen::selectedCard = &device;
        device.present = true;
        device.formatted = 1;
        device.freeBlocks = 100;
        device.freeFiles = 10;
    }
    void TearDown() override {
        MemoryCardScreen::selectedCard = nullptr;
        MemoryCardScreen::operation = -1;
        ui.Stop();
    }
    // The screen ExamineCard asks for, from the entry screen.
    std::string Examine(int operation) {
        MemoryCardScreen* screen = ui.Get<MemoryCardScreen>("SaveGameScreen");
        ui.system->ClearStack(screen);  // placed, not yet entered: the next request replaces it at once
        MemoryCardScreen::operation = operation;
        screen->ExamineCard();
        return ui.Top();
    }
};

TEST_F(MemoryCardScreenTest, ExamineCardPicksTheNextScreen) {
    device.formatted = 0;
    EXPECT_EQ(Examine(1), "MCAction");
    EXPECT_EQ(MCActionScreen::action, 4);  // format for a save
    EXPECT_EQ(Examine(0), "MCQuery");
    EXPECT_EQ(MCQueryScreen::query, 4);  // not formatted, for a load

    device.formatted = 1;
    EXPECT_EQ(Examine(1), "MCAction");
    EXPECT_EQ(MCActionScreen::action, 2);  // create the save area
    EXPECT_EQ(Examine(0), "MCQuery");
    EXPECT_EQ(MCQueryScreen::query, 7);

    device.prepared = 1;
    device.freeBlocks = 5;  // below the six blocks the game needs
    EXPECT_EQ(Examine(1), "MCQuery");
    EXPECT_EQ(MCQueryScreen::query, 6);
    device.numFilesPresent = 1;  // files already there: straight to them
    EXPECT_EQ(Examine(1), "MCSelectFile");
    EXPECT_EQ(Examine(0), "MCSelectFile");

    device.corrupt = true;
    EXPECT_EQ(Examine(1), "MCQuery");
    EXPECT_EQ(MCQueryScreen::query, 3);
}

TEST_F(MemoryCardScreenTest, EntryScreenNameChoosesTheOperationAndTheHeading) {
    struct Case {
        const char* name;
        int operation;
        const char* heading;
    };
    const Case cases[] = {{"SaveGameScreen", 1, "TEXT_MENU_SAVE_GAME"}, {"LoadGameScreen", 0, "TEXT_MENU_LOAD_GAME"}};
    UIContainer* frame = ui.Get<UIContainer>("mc_default");
    ASSERT_NE(frame, nullptr);
    UIObject* border = frame->FindChild("Border");
    UIObject* heading = frame->FindChild("HeadingText");
    ASSERT_NE(border, nullptr);
    for (const Case& c : cases) {
        ui.system->ChangeScreen(c.name);
        ui.Frame();  // entered: the entry hides the shared frame
        EXPECT_FALSE(border->bVisible) << c.name;
        EXPECT_EQ(MemoryCardScreen::operation, c.operation) << c.name;
        EXPECT_EQ(MemcardScreens::Id(heading), c.heading) << c.name;
        EXPECT_EQ(ui.system->waitingScreen, ui.Get<UIScreen>("MCSelectCard")) << c.name;
        ui.Frame();
        EXPECT_EQ(ui.Top(), "MCSelectCard") << c.name;
        EXPECT_TRUE(border->bVisible) << c.name;  // every other save screen shows it
    }
}

TEST_F(MemoryCardScreenTest, BlockSizesAndPlaceholders) {
    EXPECT_EQ(MemoryCard_GetSaveGameBlockSize(), 3);
    EXPECT_EQ(MemoryCard_GetTotalBlockSize(), 6);
    char out[MCTEXT_BUFFER_SIZE];
    EXPECT_EQ(MCText_Expand("%x block, 100%% \\\\ a\\nb %y", out), (int)strlen("1 block, 100% \\ a\nb 1"));
    EXPECT_STREQ(out, "1 block, 100% \\ a\nb 1");
    MemoryCardScreen::selectedCard = nullptr;
    MCText_Expand("[%s]", out);
    EXPECT_STREQ(out, "[]");  // no device, no name

    // A long expansion stops at the buffer's 320 bytes.
    std::string longText(400, 'a');
    EXPECT_EQ(MCText_Expand(longText.c_str(), out), MCTEXT_BUFFER_SIZE - 1);
    EXPECT_EQ(out[MCTEXT_BUFFER_SIZE - 1], 0);
    std::string percents;
    for (int i = 0; i < 400; i++) percents += "%x";
    EXPECT_EQ(MCText_Expand(percents.c_str(), out), MCTEXT_BUFFER_SIZE - 1);
}

// Every screen the save menus change to is in the sample file, with the
// children the screens look for.
TEST_F(MemoryCardScreenTest, TheSampleFileHoldsEveryScreenOfTheFlow) {
    for (const char* name : {"MCSelectCard", "MCSelectFile", "MCAction", "MCQuery", "MCLoadCheck", "AutosaveWarning",
                             "AutosaveCardRemoved", "SaveGameScreen", "LoadGameScreen", "NewGameScreen"})
        EXPECT_NE(ui.Get<UIScreen>(name), nullptr) << name;
    EXPECT_NE(ui.Get<MCSelectCardScreen>("MCSelectCard"), nullptr);
    EXPECT_NE(ui.Get<MCLoadCheckScreen>("MCLoadCheck"), nullptr);
    MCActionScreen* action = ui.Get<MCActionScreen>("MCAction");
    ASSERT_NE(action, nullptr);
    EXPECT_NE(action->pMessage, nullptr);
    EXPECT_NE(action->pButtons, nullptr);
    EXPECT_NE(action->pButton1Text, nullptr);
    EXPECT_NE(action->pPrompt, nullptr);  // the root's "common_prompts"
    MCQueryScreen* query = ui.Get<MCQueryScreen>("MCQuery");
    ASSERT_NE(query, nullptr);
    for (int i = 0; i < 4; i++) EXPECT_NE(query->pButtonText[i], nullptr) << i;
    EXPECT_NE(ui.Get<MCLoadCheckScreen>("MCLoadCheck")->pBG, nullptr);
}

}  // namespace
