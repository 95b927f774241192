// The wall walker's way down, the sample level "t58": while the player
// character stands aside, the AI wall walker walks from the top of the block
// over its edge onto the wall below, down the wall, and off it onto the floor
// at its foot; a second walker, made on the block's east face, holds still
// there until its brain sets it walking up the face and over the top.
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace walldown {
namespace {

int Failed(const char* what) { return gWatched.Failed("walldown", what); }

int Check() {
    // The walker's steps, each once and in this order.
    if (!gWatched.InOrder({
            "Actor: TestWallWalker 70 mounts a wall over its edge",
            "Actor: TestWallWalker 70 walks on the wall",
            "Actor: TestWallWalker 70 steps off the wall",
            "Actor: TestWallWalker 70 stands at the foot of the wall",
        }))
        return Failed("the steps of the way down");
    if (gWatched.Printed("Actor: TestWallWalker 70 mounts a wall from the floor") != 0)
        return Failed("climbed back up");
    // The walker made on the wall starts there, standing, then walks.
    if (!gWatched.InOrder({
            "Actor: TestWallWalker 10000 holds still on the wall",
            "Actor: TestWallWalker 10000 walks on the wall",
            "Actor: TestWallWalker 10000 climbs over the top of the wall",
        }))
        return Failed("the walker made on the wall");
    return 0;
}

TEST(SampleLevelWallDown, TheWalkerWalksDownTheWallOntoTheFloor) {
    // Frame 260: the walker stepping off the south face (seen edge-on, left),
    // the second walker on the east face, the hero in front.
    ExpectWatchedLevelPasses("walldown", "moves7_walldown.txt", 330, Check, "t58", nullptr,
                             {260, "t58_walldown_frame260.png"});
}

}  // namespace
}  // namespace walldown
