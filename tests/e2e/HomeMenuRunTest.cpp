// The HOME button from the boot without a level (data/input/fe_home.txt):
// pressed during the legal notice, before the title screen allows the HOME
// button menu, it shows the sign that the menu cannot open now; on the main
// menu it opens the menu, and Home in the menu closes it again. The sign and
// the main menu after the menu closed (drawn as before it opened: the menu
// puts back the vertex formats and the view it changed) are held against their
// recorded pictures.
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

namespace homemenurun {
namespace {

constexpr int kFrames = 1100;

int Failed(const char* what) { return gWatched.Failed("fe_home", what); }

int Check() {
    if (!gWatched.InOrder({"FrontEnd: screen \"Copyright\"", "FrontEnd: screen \"MainMenuScreen\"",
                           "HBM: the HOME button menu opened", "HBM: the HOME button menu closed, back to the game"}))
        return Failed("the sign during the notice, then the HOME button menu opened and closed on the main menu");
    return 0;
}

TEST(HomeMenuRun, TheMenuOpensOnTheMainMenuAndTheGameShowsAgainWhenItCloses) {
    ExpectWatchedLevelPasses("fe_home", "fe_home.txt", kFrames, Check, "", nullptr, {330, "fe_home_sign.png", 0}, "",
                             {1100, "fe_home_back.png", 0});
}

}  // namespace
}  // namespace homemenurun
