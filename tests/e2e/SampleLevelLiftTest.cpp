// The robot yard's lift, the sample level "t7" (data/input/lift.txt): the
// hero jumps onto the jump point of the lift "TestLift" as it comes down to
// its foot, rides it up 150 and across 400 north, jumps onto the pole's
// point at its far end and off the pole to the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace liftyard {
namespace {

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Platform: ", 0) == 0 || line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return gWatched.Failed("lift", what);
}

// The player's recorded place after the update of the script's frame: the
// record starts once the level has made the player, and ends with the run.
const WatchedFrame* At(int frame) {
    const long index = (long)frame - 1 - (gWatched.updates - (long)gWatched.seen.size());
    return index >= 0 && index < (long)gWatched.seen.size() ? &gWatched.seen[(size_t)index] : nullptr;
}

int Check() {
    if (!gWatched.InOrder({"Level t7 start script", "Actor: the player's first jump to a jump point",
                           "Platform: TestHero 1 rides TestLift 60", "Platform: TestHero 1 leaves TestLift 60"}))
        return Failed("the hero jumps onto the lift, rides it and leaves it");
    // 900 frames: the lift starts, stops at the far end, comes back, stops at
    // its foot (the hero aboard), carries it across and stops, and starts back.
    if (gWatched.Printed("Platform: TestLift 60 OnMoveStart") != 4 ||
        gWatched.Printed("Platform: TestLift 60 OnMoveStop") != 3)
        return Failed("the lift starts four times and stops three times");
    // Aboard at its foot (on the ground's height or the plate's top) and at its
    // far end (on the plate's top, 20 above the lift's 150).
    const WatchedFrame* foot = At(570);
    const WatchedFrame* far = At(750);
    if (!foot || std::fabs(foot->x - 550.0f) > 1.0f || foot->y < -1.0f || foot->y > 21.0f || std::fabs(foot->z - 300.0f) > 1.0f)
        return Failed("on the lift at its foot at frame 570");
    if (!far || std::fabs(far->x - 550.0f) > 1.0f || std::fabs(far->y - 170.0f) > 1.0f || std::fabs(far->z + 100.0f) > 1.0f)
        return Failed("on the lift at its far end at frame 750");
    // Off the pole, on the ground beyond it at the end.
    const WatchedFrame& last = gWatched.seen.back();
    if (last.y > 1.0f || last.z > -200.0f) return Failed("on the ground north of the pole at the end");
    return 0;
}

TEST(SampleLevelLift, TheHeroRidesTheLiftAcrossTheYardAndStepsOffOntoThePole) {
    // Frame 570: the hero crouched on the lift at its foot, the pole and the
    // robot to the north. Frame 750: the lift raised at its far end, the hero
    // on it before the pole.
    ExpectWatchedLevelPasses("lift", "lift.txt", 900, Check, "t7", nullptr, {570, "t7_lift_frame570.png"}, "",
                             {750, "t7_lift_frame750.png"});
}

}  // namespace
}  // namespace liftyard
