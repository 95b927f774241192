// The wall court, the sample level "t62", another way: the wall climber jumps
// at the jump point on the pole and, in the air, jumps again; the second jump
// locks on to the jump point and carries it there.
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace wallcourtlock {
namespace {

int Failed(const char* what) { return gWatched.Failed("wallcourtlock", what); }

int Check() {
    if (!gWatched.InOrder({
            "Actor: the player's first jump to a jump point",
            "Actor: the player's first locked jump to a target",
        }))
        return Failed("the jump and the locked second jump to the jump point");
    // The swing bar and the walls nearby take no part.
    if (gWatched.Printed("Actor: the player's first swing") != 0 ||
        gWatched.Printed("Actor: the player's first wall jump") != 0)
        return Failed("another target taken");
    return 0;
}

TEST(SampleLevelWallCourtLock, TheSecondJumpLocksOnToTheJumpPoint) {
    // Frame 290: the climber in its second jump, the pole with the jump point
    // to the right, the north wall behind.
    ExpectWatchedLevelPasses("wallcourtlock", "states1_lock.txt", 400, Check, "t62", nullptr,
                             {290, "t62_lock_frame290.png"});
}

}  // namespace
}  // namespace wallcourtlock
