// The menus walked from the boot without a level (data/input/ui_flow.txt):
// the strap reminder skipped with A, the legal notice, the publisher's movie,
// the save device check, A and B on the title screen, New Game and Normal on
// the main menu and the difficulty screen, the save menus making the save
// file, and the new game's level "t1" with remote 0's player in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/WatchedLevel.h"

namespace frontendflow {
namespace {

// Frames of the run held against their recorded pictures (every 30th frame is written).
const WatchedGolden kFrames[] = {
    {FE_FRAME_NOTICE, "fe_notice.png"},     {FE_FRAME_TITLE, "fe_title.png"},
    {FE_FRAME_MAINMENU, "fe_mainmenu.png"}, {FE_FRAME_DIFFICULTY, "fe_difficulty.png"},
    {FE_FRAME_CARD, "fe_card.png"},         {FE_FRAME_T1, "fe_t1.png"},
};

int Check() {
    if (!gWatched.InOrder({"FrontEnd: screen \"WiiStrapReminderScreen\"", "FrontEnd: screen \"Copyright\"",
                           "FrontEnd: screen \"PublisherVideo\"", "FrontEnd: screen \"SplashScreen\"",
                           "FrontEnd: screen \"MainMenuScreen\"", "FrontEnd: screen \"DifficultyScreen\"",
                           "FrontEnd: normal game mode"}))
        return gWatched.Failed("frontend", "the screens of the menus");
    if (gWatched.seen.empty()) return gWatched.Failed("frontend", "no player character in t1");
    const std::string dir = gHostOptions.screenshot;
    if (!std::filesystem::exists(gHostOptions.nand + "/Data0")) return gWatched.Failed("frontend", "no save file");
    for (const WatchedGolden& g : kFrames) {
        char frame[32];
        snprintf(frame, sizeof frame, "/frame%06d.png", g.frame);
        const double share =
            DifferentShare(dir + frame, std::string(QV_SOURCE_DIR) + "/tests/e2e/golden/" + g.name, 24);
        if (share >= 0.01) {
            fprintf(stderr, "frontend: frame %d differs from %s in %.1f %% of its pixels\n", g.frame, g.name,
                    share * 100.0);
            return 1;
        }
    }
    return 0;
}

TEST(FrontEndFlow, TheMenusLeadFromTheNoticesIntoANewGameOfT1) {
    ExpectWatchedLevelPasses("frontend", "ui_flow.txt", FE_FRAMES, Check, "", nullptr, {30, "fe_t1.png"});
}

}  // namespace
}  // namespace frontendflow
