// The slide yard, the sample level "t52": the slider runs up the ramp's
// shallow slope of sliding metal, turns and, holding the jump lock, slides
// down it; it slides to the striped pad and past it, and jumps onto the
// ramp's steep slope facing uphill, which slides it down
// (data/input/moves6_slopes.txt). It walks into the trigger that switches the
// rail on, jumps across onto the rail and lands facing across it, walks
// along it, turns round at a run and walks off its end into the trigger
// that switches it off (data/input/moves6_rail.txt). Each of its jumps starts
// with the crouch of its launch. In "t52_a" the hopper, which has only the
// basic jump, hops on the spot, hops up onto the ramp and, from up there, off
// its side (data/input/moves6_hops.txt).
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

// The basic jump's hops: each a crouch (JumpInto) and then the hop; never the full jump.
std::vector<size_t> Hops() {
    std::vector<size_t> starts;
    for (size_t i = 1; i < gWatched.seen.size(); i++)
        if (gWatched.seen[i].state == ACTORSTATE_BasicJump && gWatched.seen[i - 1].state != ACTORSTATE_BasicJump) {
            if (gWatched.seen[i - 1].state != ACTORSTATE_JumpInto) return {};
            starts.push_back(i);
        }
    return starts;
}

// The highest point of the hop starting at `start`, and where it came down.
WatchedFrame Top(size_t start) {
    WatchedFrame top = gWatched.seen[start];
    for (size_t i = start; i < gWatched.seen.size() && gWatched.seen[i].state == ACTORSTATE_BasicJump; i++)
        if (gWatched.seen[i].y > top.y) top = gWatched.seen[i];
    return top;
}
size_t After(size_t start) {
    while (start < gWatched.seen.size() && gWatched.seen[start].state == ACTORSTATE_BasicJump) start++;
    return start;
}

int CheckHops() {
    if (!gWatched.InOrder({"Level t52_a start script", "the hopper is up on the ramp"}))
        return Failed("hops", "the hopper up on the ramp");
    const std::vector<size_t> hops = Hops();
    if (hops.size() != 3 || gWatched.First(ACTORSTATE_Jump) < gWatched.seen.size())
        return Failed("hops", "three hops of the basic jump and no full jump");
    // Standing still, it hops on the spot: about 100 up where it stands.
    const WatchedFrame up = Top(hops[0]), down0 = gWatched.seen[After(hops[0])];
    if (std::fabs(up.y - 100.0f) > 10.0f || std::fabs(down0.z - 700.0f) > 1.0f || std::fabs(down0.x) > 1.0f)
        return Failed("hops", "no hop on the spot");
    // Running north, it hops onto the ramp's shallow slope (z from 400 to -12).
    const WatchedFrame onRamp = gWatched.seen[After(hops[1])];
    if (onRamp.y < 40.0f || onRamp.z > 400.0f || onRamp.z < -12.0f || std::fabs(onRamp.x) > 1.0f)
        return Failed("hops", "no hop onto the ramp's slope");
    // From up on the ramp it hops east off its side (x = 150), falls and lands on the asphalt.
    const size_t off = After(hops[2]);
    if (std::sin(gWatched.seen[hops[2]].yaw) < 0.9f || gWatched.seen[hops[2]].y < 100.0f ||
        off >= gWatched.seen.size() || gWatched.seen[off].state != ACTORSTATE_Fall)
        return Failed("hops", "no hop east off the ramp");
    const WatchedFrame& last = gWatched.seen.back();
    if (last.state != ACTORSTATE_Idle || last.y > 0.5f || last.x < 200.0f)
        return Failed("hops", "standing on the asphalt east of the ramp at the end");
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

TEST(SampleLevelSlideYard, TheHopperHopsOnTheSpotUpOntoTheRampAndOffItsSide) {
    // Frame 320: the hopper in the air over the ramp's shallow slope.
    ExpectWatchedLevelPasses("hops", "moves6_hops.txt", 500, CheckHops, "t52_a", nullptr,
                             {320, "t52a_hops_frame320.png"});
}

}  // namespace
}  // namespace slideyard
