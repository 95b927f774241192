// The slide yard, the sample level "t52": the slider runs up the ramp's
// shallow slope of sliding metal, turns and, holding the jump lock, slides
// down it; it slides to the striped pad and past it, and jumps onto the
// ramp's steep slope facing uphill, which slides it down
// (data/input/moves6_slopes.txt). It walks into the trigger that switches the
// rail on, jumps across onto the rail and lands facing across it, walks
// along it, turns round at a run and walks off its end into the trigger
// that switches it off (data/input/moves6_rail.txt). Each of its jumps starts
// with the crouch of its launch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace slideyard {
namespace {

int Failed(const char* tag, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0 || line.rfind("the rail", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return gWatched.Failed(tag, what);
}

// Every jump of the run takes off from the launch's crouch.
bool JumpsLaunched() {
    for (size_t i = 1; i < gWatched.seen.size(); i++)
        if (gWatched.seen[i].state == ACTORSTATE_Jump && gWatched.seen[i - 1].state != ACTORSTATE_Jump &&
            gWatched.seen[i - 1].state != ACTORSTATE_JumpLaunch)
            return false;
    return gWatched.First(ACTORSTATE_JumpLaunch) < gWatched.seen.size();
}

int CheckSlopes() {
    if (!gWatched.InOrder({"Level t52 start script", "Actor: the player's first guard stance",
                           "Actor: the player's first steep slide"}))
        return Failed("slopes", "the slope slide, the guard stance after it and the steep slide");
    // The shallow slide starts on the 20 degree slope facing down it (south:
    // a yaw of pi) and ends on the asphalt past the ramp's foot (z = 400).
    const std::vector<WatchedFrame> slope = gWatched.In(ACTORSTATE_SlopeSlide);
    if (slope.empty() || slope.front().y < 1.0f || std::cos(slope.front().yaw) > -0.9f || slope.back().z < 450.0f ||
        slope.back().y > 0.5f)
        return Failed("slopes", "no slide down the shallow slope");
    if (gWatched.First(ACTORSTATE_SlopeSlideEnd) < gWatched.First(ACTORSTATE_SlopeSlide))
        return Failed("slopes", "the shallow slide does not end");
    // The slide to the pad (at x = -300, z = -250) starts well south of it and ends 200 past it.
    const std::vector<WatchedFrame> slide = gWatched.In(ACTORSTATE_Slide);
    if (slide.empty() || slide.front().z < 300.0f || slide.back().z > -350.0f || std::fabs(slide.back().x + 300.0f) > 80.0f)
        return Failed("slopes", "no slide to the pad and past it");
    // The steep slide starts up on the 50 degree slope (z from -202 to -76),
    // where the slider met it facing uphill, and ends at its foot.
    const std::vector<WatchedFrame> steep = gWatched.In(ACTORSTATE_SteepSlopeSlide);
    if (steep.empty() || steep.front().z < -202.0f || steep.front().z > -76.0f || steep.front().y < 20.0f ||
        gWatched.First(ACTORSTATE_SteepSlopeSlideEnd) < gWatched.First(ACTORSTATE_SteepSlopeSlide))
        return Failed("slopes", "no steep slide");
    if (!JumpsLaunched()) return Failed("slopes", "a jump without its launch");
    const WatchedFrame& last = gWatched.seen.back();
    if (last.state != ACTORSTATE_Idle || last.y > 0.5f) return Failed("slopes", "standing on the asphalt at the end");
    return 0;
}

int CheckRail() {
    if (!gWatched.InOrder({"Level t52 start script", "the rail switches on", "Actor: the player's first rail walk",
                           "the rail switches off"}))
        return Failed("rail", "the rail switched on, walked and switched off");
    // The jump lands on the rail's line (x = 450, 2 high) facing across it (east).
    const std::vector<WatchedFrame> across = gWatched.In(ACTORSTATE_RailLandFacing90);
    if (across.empty() || std::fabs(across.front().x - 450.0f) > 1.0f || std::fabs(across.front().y - 2.0f) > 0.5f ||
        std::sin(across.front().yaw) < 0.9f)
        return Failed("rail", "no landing across the rail");
    if (gWatched.First(ACTORSTATE_RailWalk) < gWatched.First(ACTORSTATE_RailLandFacing90))
        return Failed("rail", "no walk along the rail after the landing");
    // Stopped, the stick pushed fully back turns it round at a run, and it walks south.
    const size_t turn = gWatched.First(ACTORSTATE_RailIdleTurn180Run);
    if (turn == 0 || turn >= gWatched.seen.size() || gWatched.seen[turn - 1].state != ACTORSTATE_RailIdle ||
        std::cos(gWatched.seen[turn].yaw) > -0.9f)
        return Failed("rail", "no turn round at a run on the rail");
    if (!JumpsLaunched()) return Failed("rail", "a jump without its launch");
    // Off the rail's south end (z = 350), standing in the trigger.
    const WatchedFrame& last = gWatched.seen.back();
    if (last.state != ACTORSTATE_Idle || last.z < 410.0f || std::fabs(last.x - 450.0f) > 10.0f)
        return Failed("rail", "standing past the rail's south end at the end");
    return 0;
}

TEST(SampleLevelSlideYard, TheSliderSlidesDownTheRampToThePadAndDownTheSteepSlope) {
    // Frame 265: the slider sliding down the ramp's shallow slope toward the camera.
    ExpectWatchedLevelPasses("slopes", "moves6_slopes.txt", 760, CheckSlopes, "t52", nullptr,
                             {265, "t52_slopes_frame265.png"});
}

TEST(SampleLevelSlideYard, TheSliderLandsAcrossTheRailWalksItAndTurnsRoundAtARun) {
    // Frame 360: the slider on the rail, facing across it, the ramp behind.
    ExpectWatchedLevelPasses("rail", "moves6_rail.txt", 600, CheckRail, "t52", nullptr,
                             {360, "t52_rail_frame360.png"});
}

}  // namespace
}  // namespace slideyard
