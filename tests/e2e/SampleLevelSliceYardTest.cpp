// The slice yard, the sample level "t45" (data/input/combat6_slice.txt):
// the player character, the sample hero, walks north to the sliced dummy
// "T45SliceDummy" and cuts its left arm off with the sword; the dummy
// staggers and, its flinch over, stands on as a sliced actor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace sliceyard {
namespace {

// The sliced dummy's unique id in "t45_a.lv3".
WatchedActor sDummy(71, "sliced dummy");

void Watch(int) { sDummy.Record(); }

int Check() {
    if (sDummy.frames.empty()) return gWatched.Failed("slice yard", "no dummy");
    if (!gWatched.InOrder({"Actor: TestHero 1's blade glows", "Actor: T45SliceDummy 71 lost slice piece 0 (M_L_Arm)",
                           "Actor: T45SliceDummy 71 took 25 damage from TestHero 1: health 300 -> 275"}))
        return sDummy.Failed("slice yard", "the lines of the cut");
    // Its arm gone, the dummy flinches and then stands as a sliced actor to
    // the end of the run, never back in its idle.
    const auto sliced = sDummy.Span(ACTORSTATE_Sliced);
    fprintf(stderr, "slice yard: sliced %d-%d\n", sliced.first, sliced.second);
    if (sliced.first == 0) return sDummy.Failed("slice yard", "the dummy never stood sliced");
    if (sDummy.Span(ACTORSTATE_Flinch).first == 0 || sDummy.Span(ACTORSTATE_Flinch).first > sliced.first)
        return sDummy.Failed("slice yard", "the dummy did not flinch before it stood sliced");
    if (sliced.second != sDummy.frames.back().frame) return sDummy.Failed("slice yard", "the dummy left its sliced stand");
    for (const WatchedActor::Frame& f : sDummy.frames)
        if (f.frame > sliced.first && f.state == ACTORSTATE_Idle)
            return sDummy.Failed("slice yard", "the sliced dummy went back to its idle");
    return 0;
}

TEST(SampleLevelSliceYard, TheHeroCutsTheDummysArmOffAndItStandsSliced) {
    sDummy.frames.clear();
    // Frame 390: the hero on the walk beside the dummy it has just cut, the
    // yard's sand and brick walls round them.
    ExpectWatchedLevelPasses("sliceyard", "combat6_slice.txt", 600, Check, "t45", Watch,
                             {390, "t45_slice_frame390.png"});
}

}  // namespace
}  // namespace sliceyard
