// The shield court, the sample level "t72": on the pillar yard's ground and
// among its physics shapes, a hero whose type resolves its moves the cheap way
// (one overlap test where it ends up and a push out, no sweep) walks into the
// stone block, which pushes it back out, along its face and on past the ball
// and the post, pushed out of each; the shield target's blaster shield is set
// up with a physics body of its own from the "PX_" point of its model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace shieldcourt {
namespace {

int Failed(const char* what) {
    for (size_t i = 0; i < gWatched.seen.size(); i += 20)
        fprintf(stderr, "  update %zu: hero at (%.1f, %.1f, %.1f)\n", i, gWatched.seen[i].x, gWatched.seen[i].y,
                gWatched.seen[i].z);
    return gWatched.Failed("shield court", what);
}

// The hero's nearest approach (across the ground) to a shape standing at
// (x, z), over the whole run.
float Nearest(float x, float z) {
    float d = 1e9f;
    for (const WatchedFrame& f : gWatched.seen) d = std::min(d, std::hypot(f.x - x, f.z - z));
    return d;
}

// The shield of T72ShieldTarget 30.
WatchedShield sShield(30);

void Watch(int) { sShield.Record(); }

int Check() {
    if (gWatched.seen.size() < 300) return Failed("no player");
    // Switched off as it loads and on as it stands up, its own body is there,
    // switched on, every update it is up, and its pane is drawn.
    if (sShield.up < 60) return Failed("the shield was not up for a second");
    if (sShield.withBody != sShield.up) return Failed("the shield is up without its own body");
    if (sShield.small != 0) return Failed("the shield was up but not drawn");
    if (!gWatched.InOrder({"Level t72 start script", "Shield: the shield of T72ShieldTarget 30 is up"}))
        return Failed("the level's start and the shield");
    // Pushed back out of the block's south face (z = 50, x from -120 to
    // 120), the ball (radius 50 at x = -290, z = -200) and the post (radius
    // 40 at x = -340, z = -520): the hero's radius is 40; the push out comes
    // after the move, so a frame may end a little inside a round shape.
    float faceZ = 1e9f;
    for (const WatchedFrame& f : gWatched.seen)
        if (f.x > -120.0f && f.x < 120.0f) faceZ = std::min(faceZ, f.z);
    if (faceZ < 85.0f || faceZ > 95.0f) return Failed("the push out of the block");
    const float ball = Nearest(-290.0f, -200.0f), post = Nearest(-340.0f, -520.0f);
    if (ball < 75.0f || ball > 100.0f) return Failed("the push out of the ball");
    if (post < 65.0f || post > 90.0f) return Failed("the push out of the post");
    return 0;
}

TEST(SampleLevelShieldCourt, TheCheapMoverIsPushedOutOfTheShapes) {
    // Frame 270: the hero past the block, the shield target beyond.
    ExpectWatchedLevelPasses("shieldcourt", "physics9_court.txt", 450, Check, "t72", Watch,
                             {270, "t72_court_frame270.png"});
}

}  // namespace
}  // namespace shieldcourt
