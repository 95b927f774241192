// The wall walker's yard, the sample level "t6": while the player character
// stands aside, the AI wall walker walks to the foot of the wall, mounts it,
// walks up it, climbs over its top and stands on the block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace wallwalk {
namespace {

int Failed(const char* what) { return gWatched.Failed("wallwalk", what); }

int Check() {
    // The walker's steps, each once and in this order.
    if (!gWatched.InOrder({
            "Actor: TestWallWalker 70 mounts a wall from the floor",
            "Actor: TestWallWalker 70 walks on the wall",
            "Actor: TestWallWalker 70 climbs over the top of the wall",
            "Actor: TestWallWalker 70 stands on top of the wall",
        }))
        return Failed("the steps of the climb");
    if (gWatched.Printed("Actor: TestWallWalker 70 steps off the wall") != 0) return Failed("stepped off the wall");
    return 0;
}

TEST(SampleLevelWallWalk, TheWalkerClimbsTheWallAndOverItsTop) {
    // Frame 300: the green walker at the foot of the stone wall, the hero
    // aside, the concrete yard and its brick walls round them, under the sky.
    ExpectWatchedLevelPasses("wallwalk", "wallwalk.txt", 500, Check, "t6", nullptr, {300, "t6_wallwalk_frame300.png"});
}

}  // namespace
}  // namespace wallwalk
