// The step yard, the sample level "t151" (data/input/step_slope.txt): the
// slider walks off the top of the stepped slope onto its long slope of sliding
// metal, which slides it down; it crosses the narrow step at its foot in one
// frame's slide, lands on the step's edge with only the lower slope ahead and
// so slides on down that, braking, until it stops. Meanwhile the jumper
// crosses to the lift by its node graph: the lift carries the link's far node
// and has no jump point, so the jumper jumps at the plate itself.
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace stepyard {
namespace {

// The unique ids of "t151_a.lv3".
WatchedActor sJumper(47, "jumper");

// The step's height and its north edge (z) ("t151_a_all.obj").
constexpr float kStepY = 200.0f, kStepEndZ = 389.0f;

void Watch(int) { sJumper.Record(); }

int Failed(const char* what) { return sJumper.Failed("step yard", what); }

int Check() {
    if (!gWatched.InOrder({"Level t151 start script", "Actor: the player's first steep slide",
                           "AI: T44Swinger 47 walks to node OnLift", "AI: T44Swinger 47 jumps to node OnLift"}))
        return Failed("the slide and the jump to the lift");
    // The steep slide goes on into the slide back, never through the steep
    // slide's end, and the slide back starts past the step, down the lower
    // slope.
    const size_t steep = gWatched.First(ACTORSTATE_SteepSlopeSlide);
    const size_t back = gWatched.First(ACTORSTATE_SlideBackFromSlope);
    if (steep == gWatched.seen.size() || back == gWatched.seen.size() || back < steep)
        return Failed("no slide back after the steep slide");
    for (size_t i = steep; i < back; i++)
        if (gWatched.seen[i].state != ACTORSTATE_SteepSlopeSlide) return Failed("left the steep slide before the slide back");
    if (!gWatched.In(ACTORSTATE_SteepSlopeSlideEnd).empty()) return Failed("the steep slide's end played");
    const WatchedFrame& start = gWatched.seen[back];
    if (start.z > kStepEndZ - 100.0f || start.y > kStepY - 50.0f) return Failed("the slide back began short of the lower slope");
    // It slides on north, slowing, and stops.
    const std::vector<WatchedFrame> sliding = gWatched.In(ACTORSTATE_SlideBackFromSlope);
    if (sliding.size() < 2 || sliding.back().z >= start.z) return Failed("did not slide on");
    if (gWatched.seen.back().state == ACTORSTATE_SlideBackFromSlope) return Failed("still sliding back at the end");
    // The jumper leaves the ground and comes down at the lift's plate (160
    // across round x 450, z 0).
    const std::pair<int, int> jump = sJumper.Span(ACTORSTATE_Jump);
    if (!jump.first) return Failed("the jumper never jumped");
    const WatchedActor::Frame* up = sJumper.At((jump.first + jump.second) / 2);
    const WatchedActor::Frame* landed = sJumper.At(jump.second + 20);
    if (!up || up->y < 100.0f) return Failed("the jumper's jump did not leave the ground");
    if (!landed || landed->x < 370.0f || landed->x > 530.0f || landed->z < -80.0f || landed->z > 80.0f)
        return Failed("the jumper not at the lift's plate");
    return 0;
}

TEST(SampleLevelStepYard, TheSlideCrossesTheNarrowStepAndSlidesBackAndTheJumperJumpsAtTheLift) {
    sJumper.frames.clear();
    ExpectWatchedLevelPasses("step_slope", "step_slope.txt", 400, Check, "t151", Watch,
                             {210, "t151_slide_frame210.png"});
}

}  // namespace
}  // namespace stepyard
