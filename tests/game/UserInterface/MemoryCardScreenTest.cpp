#include <gtest/gtest.h>

#include <string>

#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "gameplay/TZMemoryCard.h"
#include "support/game/TestUI.h"

namespace {

class MemoryCardScreenTest : public ::testing::Test {
protected:
    UISystem system;
    MCSaveScreen screen;
    UIContainer frame;
    UIObject border;
    TZMemoryCard device;
    void SetUp() override {
        TestUI().Clear();
        TZMemoryCard::state = TZMC_Idle;  // no request left running
        TestUI().system = &system;
        TestUI().Add(nullptr, &system, "system");
        TestUI().Add(&system, &frame, "mc_default");
        TestUI().Add(&frame, &border, "Border");
        TestUI().Add(&system, &screen, "SaveGameScreen");
        MemoryCardScreen::selectedCard = &device;
        device.present = true;
        device.formatted = 1;
        device.freeBlocks = 100;
        device.freeFiles = 10;
    }
    void TearDown() override {
        MemoryCardScreen::selectedCard = nullptr;
        MemoryCardScreen::operation = -1;
        TestUI().system = nullptr;
    }
    std::string Examine(int operation) {
        MemoryCardScreen::operation = operation;
        TestUI().log.clear();
        screen.ExamineCard();
        return TestUI().log.empty() ? "" : TestUI().log.back();
    }
};

TEST_F(MemoryCardScreenTest, ExamineCardPicksTheNextScreen) {
    device.formatted = 0;
    EXPECT_EQ(Examine(1), "change MCAction");
    EXPECT_EQ(MCActionScreen::action, 4);  // format for a save
    EXPECT_EQ(Examine(0), "change MCQuery");
    EXPECT_EQ(MCQueryScreen::query, 4);  // not formatted, for a load

    device.formatted = 1;
    EXPECT_EQ(Examine(1), "change MCAction");
    EXPECT_EQ(MCActionScreen::action, 2);  // create the save area
    EXPECT_EQ(Examine(0), "change MCQuery");
    EXPECT_EQ(MCQueryScreen::query, 7);

    device.prepared = 1;
    device.freeBlocks = 5;  // below the six blocks the game needs
    EXPECT_EQ(Examine(1), "change MCQuery");
    EXPECT_EQ(MCQueryScreen::query, 6);
    device.numFilesPresent = 1;  // files already there: straight to them
    EXPECT_EQ(Examine(1), "change MCSelectFile");
    EXPECT_EQ(Examine(0), "change MCSelectFile");

    device.corrupt = true;
    EXPECT_EQ(Examine(1), "change MCQuery");
    EXPECT_EQ(MCQueryScreen::query, 3);
}

TEST_F(MemoryCardScreenTest, EntryScreenNameChoosesTheOperation) {
    struct Case {
        const char* name;
        int operation;
        bool newGame;
    };
    const Case cases[] = {{"SaveGameScreen", 1, false}, {"loadgame", 0, false}, {"Options", -1, false}};
    for (const Case& c : cases) {
        TestUI().names[&screen] = c.name;
        TestUI().log.clear();
        screen.Update();
        EXPECT_EQ(MemoryCardScreen::operation, c.operation) << c.name;
        EXPECT_EQ(MemoryCardScreen::bNewGame, c.newGame) << c.name;
        ASSERT_FALSE(TestUI().log.empty());
        EXPECT_EQ(TestUI().log.back(), "change MCSelectCard") << c.name;
    }
    screen.OnEnter();  // the entry screen hides the shared frame
    EXPECT_EQ(TestUI().log.back(), "hide Border");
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

}  // namespace
