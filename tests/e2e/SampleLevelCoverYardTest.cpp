// The cover yard, the sample level "t30" (data/input/ai3_cover.txt): the
// chameleon robot hides under its cloak and shows itself at the cover points
// round its target to shoot from there; the guard fights in the open from
// where it stands, 300 from its post, then guards from cover; the squire
// walks through its orders (a place and back, a node graph's node and a
// place while it shoots, its questions, holding its ground) and the herald
// its own (its bow, a walk shooting at the east target, its questions, a
// node and a place of its choosing, a grenade it does not carry); the mine
// dropper lays its mine unseen and leaves the game. The run says each of
// these in a line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace coveryard {
namespace {

// The unique ids of "t30_a.lv3".
WatchedActor sChameleon(31, "chameleon");
WatchedActor sGuard(33, "guard");
WatchedActor sSquire(34, "squire");
WatchedActor sDropper(35, "mine dropper");
WatchedActor sHerald(36, "herald");

void Watch(int) {
    sChameleon.Record();
    sGuard.Record();
    sSquire.Record();
    sDropper.Record();
    sHerald.Record();
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Actor: ", 0) == 0 || line.rfind("the ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("coveryard", what);
}

// Whether the actor came within `r` of (x, z) in some recorded frame.
bool CameNear(const WatchedActor& a, float x, float z, float r) {
    for (const WatchedActor::Frame& f : a.frames)
        if (std::hypot(f.x - x, f.z - z) < r) return true;
    return false;
}

int Check() {
    for (const WatchedActor* a : {&sChameleon, &sGuard, &sSquire, &sHerald, &sDropper})
        if (a->frames.empty()) return Failed(*a, "an actor of the yard is missing");
    // The mine dropper lays its mine, cloaked again it leaves the game; the
    // chameleon hides and shows itself at a point of the west target's cover.
    if (!gWatched.InOrder({"AI: TestMineDrop 35 lays its mine", "AI: TestMineDrop 35 leaves the game after its mine",
                           "AI: TestChameleon 31 hides under its cloak",
                           "AI: TestChameleon 31 shows itself at cover point WestCoverMiddle",
                           "the guard leaves its post"}))
        return Failed(sChameleon, "the lines of the mine, the chameleon and the guard");
    if (sDropper.frames.back().frame > 1000) return Failed(sDropper, "the mine dropper did not leave the game");
    // Its mine is the one laid: the one its drum makes at load as its
    // projectile waits disabled, never lying open where it was made.
    if (gWatched.PrintedStarting("Mine: ") != 2 ||
        !gWatched.InOrder({"Mine: TestMine 0 lies open at (-228, 115, 357)"}))
        return Failed(sDropper, "one mine, the laid one, lies open");
    const WatchedActor::Frame& c = sChameleon.frames.back();
    if (std::hypot(c.x + 450.0f, c.z + 50.0f) > 60.0f) return Failed(sChameleon, "the chameleon is not at its point");
    // The guard, 300 from its post, fights the targets in the open from where it stands.
    if (!CameNear(sGuard, 450.0f, 300.0f, 50.0f)) return Failed(sGuard, "the guard left its ground");
    // The squire's orders and the herald's questions, each in their order.
    if (!gWatched.InOrder({"the squire reaches the well", "the squire is back at its start",
                           "AI: TestSquire 34 walks to node SquireNorth", "the squire holds its ground"}))
        return Failed(sSquire, "the lines of the squire's orders");
    if (!CameNear(sSquire, 200.0f, 350.0f, 100.0f) || !CameNear(sSquire, 200.0f, 0.0f, 120.0f))
        return Failed(sSquire, "the squire did not walk to the well and the node");
    if (!gWatched.InOrder({"the herald bows", "the herald may not fall back", "the herald is clear of danger",
                           "the herald tries a grenade"}))
        return Failed(sHerald, "the lines of the herald's questions");
    return 0;
}

TEST(SampleLevelCoverYard, TheChameleonHidesTheSquiresObeyTheDropperLaysItsMine) {
    sChameleon.frames.clear();
    sGuard.frames.clear();
    sSquire.frames.clear();
    sDropper.frames.clear();
    sHerald.frames.clear();
    // Frame 540: the cover yard from the south, high over the hero on the
    // paved walk; the two targets by the north wall, the squire, the herald
    // and the guard about the yard, a crate by each side wall, the mine laid
    // before the hero.
    ExpectWatchedLevelPasses("coveryard", "ai3_cover.txt", 1200, Check, "t30", Watch, {540, "t30_cover_frame540.png"});
}

}  // namespace
}  // namespace coveryard
