// The checkpoint run of the sample level "TS1_01" (data/input/checkpoint.txt):
// the player character runs through the doorway, whose trigger prints
// "doorway" and unlocks the doorway's portal lock (which switches the path
// nodes through the doorway off), past the checkpoint just inside it, which
// becomes the active one, onto the deadly strip of floor south of the walks,
// which kills it; it comes back at once at the checkpoint and stands there.
// On the way it takes the force crystal that stands beside the checkpoint.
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
    // The doorway's trigger switches on the guards' spawn point: its two guards
    // come into play, one at each of its points.
    if (!gWatched.InOrder({"doorway", "Spawn: TestGuard 10000 spawned by 411 at (800, 0, 120)",
                           "Spawn: TestGuard 10001 spawned by 411 at (800, 0, -120)"}))
        return gWatched.Failed("checkpoint", "the guards spawned after the doorway");
    // The doorway's navigation marks load in no cell (the level's cell map is
    // empty); the trigger unlocks the lock, which switches its linked path nodes off.
    for (const char* line : {"PortalLock: 420 locked; it stands in no cell",
                             "PathNodeProp: 421 loaded: paths 1, nodes 3, nodes in a cell 0",
                             "WarpPoint: 422 \"DoorWarp\" listed at (700, 0, 0)", "CellDataProp: 423 at (600, 0, 0) in no cell",
                             "NavCellProp: 424 marks no cell as death ground",
                             "PathOverride: 425: a path of 2 points on no cell"})
        if (gWatched.Printed(line) != 1) return gWatched.Failed("checkpoint", line);
    if (!gWatched.InOrder({"doorway", "PortalLock: 420 unlocked; it stands in no cell",
                           "PathNodeProp: 421 disabled: its nodes unlinked, cells validated 0"}) ||
        gWatched.PrintedStarting("PathNodeProp: 421 disabled") != 1)
        return gWatched.Failed("checkpoint", "the doorway unlocks its portal lock, which switches its path nodes off once");
    if (!gWatched.InOrder({"doorway", "Checkpoint: checkpoint 401 is the active one",
                           "RespawnRegion: TestHero 1 killed in respawn region 402", "Actor: TestHero 1 dies",
                           "Checkpoint: TestHero 1 respawned at checkpoint 401 (850, 0, -100)"}))
        return gWatched.Failed("checkpoint", "the lines of the doorway, the checkpoint, the kill and the respawn");
    // The force crystal beside the checkpoint flies to the player running past
    // it and is taken, once (it does not come back).
    if (!gWatched.InOrder({"doorway", "Collectable: TestForceCrystal 430 collected by TestHero 1"}) ||
        gWatched.PrintedStarting("Collectable: ") != 1)
        return gWatched.Failed("checkpoint", "the force crystal is taken once, after the doorway");
    // Never on the strip after the respawn: it ends standing at the checkpoint.
    const WatchedFrame& last = seen.back();
    if (std::fabs(last.x - 850.0f) > 20.0f || std::fabs(last.z + 100.0f) > 20.0f || last.y > 5.0f)
        return gWatched.Failed("checkpoint", "the character does not stand at the checkpoint");
    return 0;
}

TEST(SampleLevelCheckpoint, TheStripKillsThePlayerWhoComesBackAtTheCheckpoint) {
    // Frame 540: the hero standing at the checkpoint in the second area, its
    // back to the room's camera, the two guards beside the doorway.
    ExpectWatchedLevelPasses("checkpoint", "checkpoint.txt", 600, Check, "TS1_01", nullptr,
                             {540, "t1_checkpoint_frame540.png"});
}

}  // namespace
}  // namespace checkpoint
