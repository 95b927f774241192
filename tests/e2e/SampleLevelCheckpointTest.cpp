// The checkpoint run of the sample level "t1" (data/input/checkpoint.txt):
// the player character runs through the doorway, whose trigger prints
// "doorway", past the checkpoint just inside it, which becomes the active
// one, onto the deadly strip of floor south of the walks, which kills it; it
// comes back at once at the checkpoint and stands there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace checkpoint {
namespace {

int Check() {
    const std::vector<WatchedFrame>& seen = gWatched.seen;
    if (seen.empty()) return gWatched.Failed("checkpoint", "no player character");
    if (!gWatched.InOrder({"doorway", "Checkpoint: checkpoint 401 is the active one",
                           "RespawnRegion: TestHero 1 killed in respawn region 402", "Actor: TestHero 1 dies",
                           "Checkpoint: TestHero 1 respawned at checkpoint 401 (850, 0, -100)"}))
        return gWatched.Failed("checkpoint", "the lines of the doorway, the checkpoint, the kill and the respawn");
    // Never on the strip after the respawn: it ends standing at the checkpoint.
    const WatchedFrame& last = seen.back();
    if (std::fabs(last.x - 850.0f) > 20.0f || std::fabs(last.z + 100.0f) > 20.0f || last.y > 5.0f)
        return gWatched.Failed("checkpoint", "the character does not stand at the checkpoint");
    return 0;
}

TEST(SampleLevelCheckpoint, TheStripKillsThePlayerWhoComesBackAtTheCheckpoint) {
    // Frame 540: the hero standing at the checkpoint in the second area, its
    // back to the room's camera.
    ExpectWatchedLevelPasses("checkpoint", "checkpoint.txt", 600, Check, "t1", nullptr,
                             {540, "t1_checkpoint_frame540.png"});
}

}  // namespace
}  // namespace checkpoint
