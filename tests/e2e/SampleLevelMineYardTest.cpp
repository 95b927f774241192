// The mine yard, the sample level "t82" (data/input/weap12_mines.txt): the
// start script enables the two mines placed in the yard. The yard mine idles
// and opens over its own opening animation; the hero's first swing lets go a
// push of the force that throws the crate ahead of it onto the yard mine,
// which is struck, settles onto the surface the blow names and lies open.
// The timed mine opens at once and counts down; the hero turns west and its
// second swing throws the timed mine at the mine carrier, near which it goes
// off.
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace mineyard {
namespace {

int Check() {
    if (gWatched.seen.size() < 300) return gWatched.Failed("mine yard", "no player");
    // The yard mine opens over its animation until the crate thrown by the
    // first swing strikes it; it settles onto the blow's surface and, its
    // opening played, lies open at once.
    if (!gWatched.InOrder({"Teams: level \"t82\" has 2 teams", "Level t82 start script",
                           "Mine: T82Mine 70 is struck and settles at (0, 0, 90)",
                           "Mine: T82Mine 70 has settled at (0, 10, 110)", "Mine: T82Mine 70 lies open at (0, 10, 110)"}))
        return gWatched.Failed("mine yard", "the yard mine was struck, settled and lay open");
    // The timed mine opens at once and counts down 20 s; the second swing
    // throws it at the carrier, the hero's force target, and it goes off as
    // it comes within 150 of that enemy, long before its count-down ends.
    if (!gWatched.InOrder({"Mine: T82TimedMine 71 lies open at (-200, 0, 300)",
                           "Mine: T82TimedMine 71 thrown by T82Hero 1 at (-400, 220, 0) a second",
                           "Actor: T82Dummy 85 took 40 damage from T82Hero 1: health 100 -> 60",
                           "Mine: T82TimedMine 71 goes off at (-257, 20, 300), thrown by the force"}))
        return gWatched.Failed("mine yard", "the timed mine was thrown at the carrier and went off near it");
    return 0;
}

TEST(SampleLevelMineYard, TheCrateSettlesTheYardMineAndTheThrownTimedMineGoesOff) {
    // Frame 240: the crate thrown over the yard mine at the dummy beyond, the
    // timed mine west of the hero and the carrier beyond it.
    ExpectWatchedLevelPasses("weap12_mines", "weap12_mines.txt", 540, Check, "t82", nullptr,
                             {240, "t82_mines_frame240.png"});
}

}  // namespace
}  // namespace mineyard
