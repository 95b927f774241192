// The pause menu's screens in TS1_01 (data/input/pause_status.txt): Plus opens
// the menu, Status shows the current mission's page, B goes back; Options and
// B, Exit Game and No, and B on the pause menu closes it. The status page is
// held against its recorded picture: the planet and the mission at the left,
// both players' totals and this level's figures in columns.
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

namespace pausestatusrun {
namespace {

constexpr int kFrames = 1140;

int Failed(const char* what) { return gWatched.Failed("pause_status", what); }

int Check() {
    if (!gWatched.InOrder({"PauseMenu: opened by controller 0", "PauseMenu: screen \"StatusScreen\"",
                           "PauseMenu: screen \"OptionsScreen\"", "PauseMenu: screen \"PauseMenuExitScreen\"",
                           "PauseMenu: closed"}))
        return Failed("the status, options and exit screens in turn, then the menu closed by B");
    // Each screen's B (and the exit screen's No) comes back to the pause menu's main screen.
    if (gWatched.Printed("PauseMenu: screen \"PauseMainMenuScreen\"") != 4)
        return Failed("the pause menu's main screen after each of the three screens");
    if (gWatched.Printed("PauseMenu: quit to the front end") != 0) return Failed("No on the exit screen quits nothing");
    return 0;
}

TEST(PauseStatusRun, TheStatusScreenShowsTheMissionPageAndBClosesTheMenu) {
    ExpectWatchedLevelPasses("pause_status", "pause_status.txt", kFrames, Check, "TS1_01", nullptr,
                             {360, "pause_status.png", 0});
}

}  // namespace
}  // namespace pausestatusrun
