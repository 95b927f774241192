// The chain shop, the sample level "t83" (data/input/physics10_shop.txt): the
// sample hero walks north through three triggers. The first sends a steel
// ball into the crate hanging from the west gantry, whose strong joint is
// wrenched for a moment and holds, and drives a second ball down into the
// sand, where each step's sweep puts it back where it first touches; the
// second strikes the chain hanging east of the walk, whose severable bones
// come apart while it swings (two bones split, one simply let go). The beast
// standing unseen in the north is a large creature: its spheres and capsules
// are built as the level loads and follow its model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace chainshop {
namespace {

// The driven ball's lowest height once it was set going.
struct Seen {
    float ballLow = 1e9f;
    bool ballMoved = false;
};
Seen sSeen;

void Watch(int) {
    if (GameEntity* e = World::Find(87); e && e->pLocalToWorld) {
        const float y = e->pLocalToWorld->m[3][1];
        if (y < 290.0f) sSeen.ballMoved = true;
        if (sSeen.ballMoved) sSeen.ballLow = std::min(sSeen.ballLow, y);
    }
}

int Failed(const char* what) {
    fprintf(stderr, "  driven ball lowest at %.1f\n", sSeen.ballLow);
    return gWatched.Failed("chain shop", what);
}

int Check() {
    if (gWatched.seen.size() < 300) return Failed("no player");
    if (!gWatched.InOrder({"Physics: T83Beast 40 is a large creature of 2 spheres and 2 capsules",
                           "Level t83 start script", "the balls are set going", "the chain is struck",
                           "Physics: T83Chain 50 splits bone 1 (Z_Link): bone 5 stays on bone 0, bone 1 leaves with bone 2",
                           "Physics: T83Chain 50 splits bone 3 (Z_Weight): bone 6 stays on bone 2, bone 3 leaves",
                           "Physics: T83Chain 50 cuts bone 4 (Z_Tag) from bone 3"}))
        return Failed("the beast, the triggers and the cuts in turn");
    // The crate's joint: wrenched once by the ball for 0.2 s (13 steps), worn
    // by 2.2 of its 5 health, and it holds; once the crate is still the joint
    // is no longer watched. It never breaks.
    if (!gWatched.InOrder({"the balls are set going", "Physics: the joint of T83HangingCrate 0 holds (health 2.8)",
                           "Physics: the joint of T83HangingCrate 0 is at rest"}))
        return Failed("the crate's joint held through its wrench and came to rest");
    // The ball driven down at 1800 a second (30 a step, twice its radius)
    // never ends a step with its centre under the sand.
    if (!sSeen.ballMoved || sSeen.ballLow < 0.0f) return Failed("the driven ball kept out of the sand");
    return 0;
}

TEST(SampleLevelChainShop, TheChainComesApartTheJointHoldsAndTheBeastIsBuilt) {
    // Frame 420: the hero between the gantries, the chain in pieces under the
    // east one, the crate at rest under the west one.
    ExpectWatchedLevelPasses("chainshop", "physics10_shop.txt", 600, Check, "t83", Watch,
                             {420, "t83_shop_frame420.png"});
}

}  // namespace
}  // namespace chainshop
