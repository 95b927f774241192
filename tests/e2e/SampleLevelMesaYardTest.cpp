// The mesa yard, the sample level "t91" (data/input/move13_mesa.txt): the
// hero waits on the stepping plate on the mesa's top while the porter, sent
// to it, holds back (a target on a platform within 600 is left to path
// following, and the porter has no graph); the hero sprints into the range
// dummy and its full sprint rams it (never itself); the gunner, guarding with
// no post, rates the cover points by the player nearest them and fires; the
// bolt's large backward flinch staggers the hero over the mesa's south edge,
// where it catches the edge backward and hangs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace mesayard {
namespace {

// The unique ids of "t91_a.lv3".
WatchedActor sPorter(45, "porter");

void Watch(int) { sPorter.Record(); }

int Failed(const char* what) { return sPorter.Failed("mesayard", what); }

// The porter's travel between two frames of the script.
float Travel(int from, int to) {
    const WatchedActor::Frame* a = sPorter.At(from);
    const WatchedActor::Frame* b = sPorter.At(to);
    if (!a || !b) return -1.0f;
    return std::hypot(b->x - a->x, b->z - a->z);
}

int Check() {
    if (gWatched.seen.size() < 400 || sPorter.frames.empty()) return Failed("no player or no porter");
    if (!gWatched.InOrder({"Level t91 start script", "Platform: T91Hero 1 rides T84Plate 30",
                           "Actor: the player's first sprint", "Platform: T91Hero 1 leaves T84Plate 30",
                           "Actor: TestRangeDummy 42 took 25 damage: health 400 -> 375",
                           "AI: T91Gunner 33 targets T91Hero 1", "Actor: the player's first ledge grab"}))
        return Failed("the plate, the ram, the gunner's target and the grab in turn");
    // The ram strikes what the sprinter runs into, never the sprinter.
    if (gWatched.PrintedStarting("Actor: T91Hero 1 took 25 damage") != 0) return Failed("the sprinter rammed itself");

    // While the hero rides the plate the porter stays put; once it has left
    // the plate the porter walks toward it.
    const float held = Travel(200, 260), walked = Travel(280, 330);
    fprintf(stderr, "porter: %.0f while the hero is on the plate, %.0f after\n", held, walked);
    if (held < 0.0f || held > 5.0f || walked < 100.0f) return Failed("the porter did not hold back for the plate");

    // The shot's large backward flinch carries the hero over the south edge
    // (z = 100, 500 up) into the backward grab, then the hang.
    const size_t flinch = gWatched.First(ACTORSTATE_Flinch);
    const size_t grab = gWatched.First(ACTORSTATE_LedgeGrabFromAboveBackward);
    const size_t hang = gWatched.First(ACTORSTATE_LedgeHang);
    const size_t end = gWatched.seen.size();
    if (flinch == end || grab == end || hang == end || !(flinch < grab && grab < hang))
        return Failed("no flinch, backward grab and hang in turn");
    if (gWatched.First(ACTORSTATE_LedgeGrabFromAbove) != end) return Failed("the grab was not the backward one");
    const WatchedFrame& g = gWatched.seen[grab];
    if (g.y < 490.0f || g.z < 60.0f) return Failed("the backward grab was not at the mesa's south edge");
    return 0;
}

TEST(SampleLevelMesaYard, RamsTheDummyHoldsThePorterBackAndStaggersTheHeroIntoTheBackwardGrab) {
    sPorter.frames.clear();
    // Frame 540: the hero hanging from the mesa's south edge, the porter, the
    // gunner and the dummy on the top.
    ExpectWatchedLevelPasses("mesayard", "move13_mesa.txt", 600, Check, "t91", Watch, {540, "t91_mesa_frame540.png"});
}

}  // namespace
}  // namespace mesayard
