// The level select from the boot without a level (data/input/fe_levels.txt):
// the main menu's Level Select lists the categories of "levels.ini"; a
// category opens its list of levels and closes again, and a level chosen in
// the Combat list ("t9") is loaded. The game drives the hero until A on the
// remote takes it over. Held against their recorded pictures: the Combat list
// open with "t9" chosen beside the framed hint, whose text has moved up two
// lines by then, and the hero walked up the range by the player, the
// HUD showing its points where it said "Press A to join".
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

namespace levelselectrun {
namespace {

constexpr int kFrames = 1950;

int Failed(const char* what) { return gWatched.Failed("fe_levels", what); }

int Check() {
    if (!gWatched.InOrder({"FrontEnd: screen \"MainMenuScreen\"", "FrontEnd: screen \"LevelSelect\"",
                           "FrontEnd: level \"t9\" chosen", "Game: state 7 (in game)", "Level t9 start script"}))
        return Failed("the level select, then t9 chosen in its Combat list and played");
    return 0;
}

TEST(LevelSelectRun, ALevelChosenFromItsCategoryIsLoadedAndTheRemoteTakesOverItsHero) {
    ExpectWatchedLevelPasses("fe_levels", "fe_levels.txt", kFrames, Check, "", nullptr,
                             {1380, "fe_levels_combat.png", 0}, "", {1920, "fe_levels_t9.png", 0});
}

}  // namespace
}  // namespace levelselectrun
