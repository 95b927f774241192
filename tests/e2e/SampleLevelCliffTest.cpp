// The cliff, the sample level "t150" (data/input/cliff_speeder.txt): the
// player drives the sample speeder north up the road onto the shelf 320 above
// the sand where it was placed and on off the shelf's edge: with no ground
// under it for far below, it falls as a body does, its hover given up, until
// it is back down to the height it started at, where it hovers again.
#include <gtest/gtest.h>

#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace cliff {
namespace {

// The shelf's north edge (z) and height ("t150_a_all.obj").
constexpr float kEdgeZ = -700.0f, kShelfY = 320.0f;

int Failed(const char* what) { return gWatched.Failed("cliff", what); }

int Check() {
    const std::vector<WatchedFrame>& seen = gWatched.seen;
    if (seen.empty()) return Failed("no speeder");
    if (!gWatched.InOrder({"Level t150 start script"})) return Failed("the level's start");
    // Up the road onto the shelf, hovering over it.
    size_t edge = seen.size();
    for (size_t i = 0; i < seen.size(); i++)
        if (seen[i].z < kEdgeZ) {
            edge = i;
            break;
        }
    if (edge == seen.size() || edge < 2) return Failed("never drove off the shelf's edge");
    if (seen[edge - 1].y < kShelfY + 30.0f) return Failed("not hovering over the shelf at its edge");
    // Off the edge it falls faster and faster: each frame's drop grows for
    // the next 20 frames (the speed of a fall under gravity).
    if (edge + 22 > seen.size()) return Failed("the run ended at the edge");
    float drop = 0.0f;
    for (size_t i = edge + 1; i < edge + 21; i++) {
        const float d = seen[i - 1].y - seen[i].y;
        if (d <= drop) return Failed("not falling faster each frame past the edge");
        drop = d;
    }
    // Back at the height it was placed at it hovers over the chasm again,
    // no lower than the sand's level.
    if (seen.back().z > kEdgeZ - 300.0f) return Failed("stopped short over the chasm");
    if (seen.back().y < 0.0f || seen.back().y > 200.0f) return Failed("not hovering at the sand's level at the end");
    return 0;
}

TEST(SampleLevelCliff, TheSpeederFallsOffTheShelfUnderGravity) {
    ExpectWatchedLevelPasses("cliff_speeder", "cliff_speeder.txt", 400, Check, "t150", nullptr,
                             {300, "t150_cliff_frame300.png"});
}

}  // namespace
}  // namespace cliff
