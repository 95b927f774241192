// The pillar yard, the sample level "t71": the block, the post and the ball
// of the yard are the physics points of its drawn ground ("t71_a"), built
// into one static body when the chunk loads, and not in its collision. The
// sample hero walks into the block, slides along its face and past its corner
// into the ball and then the post, kept out of each; the hoist, a crate
// riding its path, keeps a kinematic body that moves with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace pillaryard {
namespace {

// The hoist's body as the level plays: whether it was ever seen dynamic,
// seen kinematic, and how far north and south it went.
struct Seen {
    bool hoistKinematic = false, hoistDynamic = false;
    float hoistMinZ = 1e9f, hoistMaxZ = -1e9f;
};
Seen sSeen;

void Watch(int) {
    GameEntity* e = World::Find(20);
    CollisionData* c = e ? e->pCollisionData : nullptr;
    if (!c || !c->PhysicsData) return;
    if (QVPhysicsActor_IsKinematic(c->PhysicsData)) sSeen.hoistKinematic = true;
    else sSeen.hoistDynamic = true;
    Matrix m;
    QVPhysicsActor_GetTransform(c->PhysicsData, &m, -1);
    sSeen.hoistMinZ = std::min(sSeen.hoistMinZ, m.m[3][2]);
    sSeen.hoistMaxZ = std::max(sSeen.hoistMaxZ, m.m[3][2]);
}

// The hero's nearest approach (across the ground) to a shape standing at
// (x, z), over the whole run.
float Nearest(float x, float z) {
    float d = 1e9f;
    for (const WatchedFrame& f : gWatched.seen) d = std::min(d, std::hypot(f.x - x, f.z - z));
    return d;
}

int Failed(const char* what) {
    for (size_t i = 0; i < gWatched.seen.size(); i += 20)
        fprintf(stderr, "  update %zu: hero at (%.1f, %.1f, %.1f)\n", i, gWatched.seen[i].x, gWatched.seen[i].y,
                gWatched.seen[i].z);
    fprintf(stderr, "  hoist kinematic %d dynamic %d, z %.1f to %.1f\n", sSeen.hoistKinematic, sSeen.hoistDynamic,
            sSeen.hoistMinZ, sSeen.hoistMaxZ);
    return gWatched.Failed("pillar yard", what);
}

int Check() {
    if (gWatched.seen.size() < 300) return Failed("no player");
    if (gWatched.Printed("Level t71 start script") != 1) return Failed("the level's start");
    // Nothing the yard's models leave behind at shut-down (the model the
    // level's body was built from goes with the chunk's loading).
    for (const std::string& line : gWatched.out)
        if (line.find("was still alive at shut-down") != std::string::npos) return Failed(line.c_str());
    // The block's south face is at z = 50 (x from -120 to 120): the hero
    // (radius 40) walks into it, stops short of it, though the yard's
    // collision has nothing there, and slides west along it.
    float faceZ = 1e9f;
    for (const WatchedFrame& f : gWatched.seen)
        if (f.x > -120.0f && f.x < 120.0f) faceZ = std::min(faceZ, f.z);
    if (faceZ < 87.0f || faceZ > 95.0f) return Failed("the stop at the block");
    // Past its corner the hero walks into the ball (radius 50 at x = -290,
    // z = -200) and then the post (radius 40 at x = -340, z = -520), and
    // slides round each.
    const float ball = Nearest(-290.0f, -200.0f), post = Nearest(-340.0f, -520.0f);
    if (ball < 87.0f || ball > 95.0f) return Failed("the stop at the ball");
    if (post < 77.0f || post > 85.0f) return Failed("the stop at the post");
    // The hoist rides its path as a kinematic body from the start.
    if (!sSeen.hoistKinematic || sSeen.hoistDynamic) return Failed("the hoist's kinematic body");
    if (sSeen.hoistMaxZ - sSeen.hoistMinZ < 400.0f) return Failed("the hoist's ride");
    return 0;
}

TEST(SampleLevelPillarYard, TheYardsOwnPhysicsStopsTheHeroAndTheHoistRidesKinematic) {
    // Frame 270: the hero against the ball, past the block's corner.
    ExpectWatchedLevelPasses("pillaryard", "physics9_pillars.txt", 450, Check, "t71", Watch,
                             {270, "t71_pillars_frame270.png"});
}

}  // namespace
}  // namespace pillaryard
