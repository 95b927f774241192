// The wall court, the sample level "t62": the wall climber vaults up onto a
// platform too deep to clear, jumps onto the tall wall beyond it and from the
// wall back to the jump point on the pole behind it, then from the west wall
// back to the swing bar before it and from the east wall down onto the rail
// before that one.
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace wallcourt {
namespace {

int Failed(const char* what) { return gWatched.Failed("wallcourt", what); }

int Check() {
    // The deep platform is vaulted up onto, never over.
    if (gWatched.Printed("Actor: the player's first vault up onto a block") != 1)
        return Failed("the vault up onto the platform");
    if (gWatched.Printed("Actor: the player's first vault") != 0) return Failed("a vault over the platform");
    // Each wall gives the jump back to what stands behind it, in the order met.
    if (!gWatched.InOrder({
            "Actor: the player's first wall jump",
            "Actor: the player's first jump from a wall to a jump point",
            "Actor: the player's first jump to a jump point",
            "Actor: the player's first jump from a wall to a swing bar",
            "Actor: the player's first swing",
            "Actor: the player's first jump from a wall to a rail",
        }))
        return Failed("the jumps from the three walls");
    return 0;
}

TEST(SampleLevelWallCourt, JumpsFromEachWallToWhatStandsBehindIt) {
    // Frame 570: the climber hanging from the swing bar it jumped to from the
    // west wall (right), the north wall behind, the platform in front.
    ExpectWatchedLevelPasses("wallcourt", "states1_court.txt", 1000, Check, "t62", nullptr,
                             {570, "t62_court_frame570.png"});
}

}  // namespace
}  // namespace wallcourt
