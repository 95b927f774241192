// The mine yard, the sample level "t82" (data/input/weap12_mines.txt): the
// start script enables the two mines placed in the yard. The yard mine idles,
// opens over its own opening animation and lies open; the hero's first swing
// lets go a push of the force that throws the crate ahead of it onto the yard
// mine, which is struck, settles onto the surface the blow names and lies
// open again. The timed mine opens at once and counts down; the hero turns
// west and its second swing throws the timed mine at the mine carrier, near
// which it goes off. The mine in the carrier's hand is never laid.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace mineyard {
namespace {

int Check() {
    if (gWatched.seen.size() < 300) return gWatched.Failed("mine yard", "no player");
    if (!gWatched.InOrder({"Level t82 start script", "Mine: T82Mine 70 lies open at (0, 0, 20)",
                           "Mine: T82Mine 70 is struck and settles", "Mine: T82Mine 70 has settled",
                           "Mine: T82Mine 70 lies open"}))
        return gWatched.Failed("mine yard", "the yard mine opened, was struck, settled and lay open again");
    if (!gWatched.InOrder({"Level t82 start script", "Mine: T82TimedMine 71 thrown by T82Hero 1",
                           "Mine: T82TimedMine 71 goes off"}))
        return gWatched.Failed("mine yard", "the timed mine was thrown and went off");
    if (!gWatched.Has(", thrown by the force")) return gWatched.Failed("mine yard", "the blast was not the force's");
    return 0;
}

TEST(SampleLevelMineYard, TheCrateSettlesTheYardMineAndTheThrownTimedMineGoesOff) {
    // Frame 200: the crate thrown onto the yard mine, the timed mine west of the hero.
    ExpectWatchedLevelPasses("weap12_mines", "weap12_mines.txt", 480, Check, "t82", nullptr,
                             {200, "t82_mines_frame200.png"});
}

}  // namespace
}  // namespace mineyard
