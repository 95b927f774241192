// The save menus drawn by the running game: the sample disc's "memcard.ui"
// loaded into a screen system of the game's own heap and fonts, its device
// selection "MCSelectCard" entered for a save and drawn over a cleared screen
// in the menus' view, as the front end and the pause menu draw their trees.
// The level runs inside a child of the test, started as the game executable
// starts, which writes its screenshots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "support/GoldenFrames.h"
#include "support/MenuDrawRun.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace mcdraw {
namespace {

constexpr int kOpenAt = 200;  // the update that opens the save menus
constexpr int kLast = 230;    // the last update of the run
UIStringTable sStrings;
UISystem* sMenus = nullptr;
int sUpdates = 0;

int MenusUpdate() {
    if (sUpdates == kLast) return 1;
    sUpdates++;
    const int r = Game_Update();
    if (sUpdates == kOpenAt) {
        sStrings.Init(9216);
        UIStringTable_SetCurrent(&sStrings);
        MemoryCard_RegisterScreens();
        sMenus = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
        if (!sMenus || !sMenus->Load("memcard.ui", nullptr)) _exit(4);
        sMenus->Resolve();
        sMenus->LoadResources();
        sMenus->SendScriptMessage(UIMSG_Reset, 0);
        MemoryCardScreen::operation = 1;
        sMenus->ChangeScreen("MCSelectCard");
    }
    if (sMenus) {
        // The screen waits for the player's choice of device rather than
        // taking the console's one device by itself, so that its buttons show.
        if (MCSelectCardScreen* s = ui_cast<MCSelectCardScreen*>(sMenus->FindChild("MCSelectCard")))
            s->bAllowQuickPick = false;
        sMenus->Update();
    }
    return r;
}

void MenusDraw() { MenuDraw_Frame(sMenus); }

void WriteScreen() {
    const std::string dir = std::string(QV_BINARY_DIR) + "/e2e-mcdraw";
    std::ofstream(dir + "/screen.txt") << (sMenus && sMenus->GetCurrentScreen() ? sMenus->GetCurrentScreen()->GetName() : "");
}

TEST(MemoryCardScreenDraw, DeviceSelectionShowsItsFrameHeadingAndButtons) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    const std::string dir = std::string(QV_BINARY_DIR) + "/e2e-mcdraw";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/nand");
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(MenuDraw_Run(dir, MenusUpdate, MenusDraw, WriteScreen, "menus ran"), ::testing::ExitedWithCode(0),
                "menus ran");
    GTEST_FLAG_SET(death_test_style, style);
    std::ifstream f(dir + "/screen.txt");
    std::string screen;
    std::getline(f, screen);
    EXPECT_EQ(screen, "MCSelectCard");
    char name[32];
    snprintf(name, sizeof name, "/frame%06d.png", kLast);
    // After a deliberate change of "memcard.ui", the fonts or the renderer,
    // replace the golden picture with a new run's frame.
    EXPECT_LT(DifferentShare(dir + name, std::string(QV_SOURCE_DIR) + "/tests/e2e/golden/mc_selectcard.png", 24), 0.01)
        << dir + name;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mcdraw
