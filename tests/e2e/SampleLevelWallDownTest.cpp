// The wall walker's way down, the sample level "t58": while the player
// character stands aside, the AI wall walker walks from the top of the block
// over its edge onto the wall below, down the wall, off it onto the floor at
// its foot and on to the node beyond, where it leaves the level; a second
// walker, made on the block's east face, holds still there until its brain
// sets it walking up the face and over the top.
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
            "Actor: TestWallWalker 70 despawned by a script",
        }))
        return Failed("the steps of the way down and on to the node past the foot");
    // It counts the wall's foot reached where it lands, so it goes on, never back up.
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
    ExpectWatchedLevelPasses("walldown", "moves7_walldown.txt", 500, Check, "t58", nullptr,
                             {260, "t58_walldown_frame260.png"});
}

}  // namespace
}  // namespace walldown
