// The swing yard, the sample level "t34": the swinger (the climbing hero that
// swings on bars) jumps up to the eastern bar and swings from it, swings on
// to the western bar, climbs onto it and stands on its line, drops back to
// hanging, turns round on the bar, swings back to the eastern bar and lets
// go; on the ground it turns half round on the spot into a run, runs half
// round, stops and turns half round at a walk (data/input/moves4_swing.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace swingyard {
namespace {

// The grips of the bars: the eastern at x = 250, the western at x = -150,
// both at (x, 305, 0); the western bar's line runs along its top at y = 318.
constexpr float kEastBarX = 250.0f, kWestBarX = -150.0f, kGripY = 305.0f, kLineY = 318.0f;
constexpr float kPi = 3.14159265f;

int Failed(const char* tag, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return gWatched.Failed(tag, what);
}

// The index of the first frame in `state` at or after `from` (or the end).
size_t Next(int state, size_t from) {
    while (from < gWatched.seen.size() && gWatched.seen[from].state != state) from++;
    return from;
}

// Hanging from the bar at `barX`: the body below the grip, within an arm's
// reach of it across the bar.
bool HangsFrom(const WatchedFrame& f, float barX) {
    return std::fabs(f.x - barX) < 40.0f && std::fabs(f.z) < 40.0f && f.y > kGripY - 220.0f && f.y < kGripY - 100.0f;
}

int CheckSwing() {
    if (!gWatched.InOrder({"Level t34 start script", "Actor: the player's first swing",
                           "Actor: the player's first swing from bar to bar", "Actor: the player's first climb onto a bar",
                           "Actor: the player's first drop from a bar to hanging",
                           "Actor: the player's first turn round on a bar",
                           "Actor: the player's first dismount from a bar"}))
        return Failed("swing", "the swing, the swing across, the climb, the drop, the turn and the dismount");
    const size_t n = gWatched.seen.size();
    // Up to the eastern bar, across to the western one.
    const size_t first = Next(ACTORSTATE_Swing, 0);
    const size_t across = Next(ACTORSTATE_SwingDismountToSwing, first);
    const size_t second = Next(ACTORSTATE_Swing, across);
    if (second >= n || Next(ACTORSTATE_JumpToSwingProp, 0) > first || !HangsFrom(gWatched.seen[first], kEastBarX) ||
        !HangsFrom(gWatched.seen[second], kWestBarX))
        return Failed("swing", "not hanging from the eastern bar, then the western one");
    // Up onto the western bar, standing on its line across it (facing west).
    const size_t line = Next(ACTORSTATE_RailIdleFacing90, Next(ACTORSTATE_SwingMountIdle, second));
    if (line >= n) return Failed("swing", "not on the bar's line after the climb");
    for (size_t i = line; i < n && gWatched.seen[i].state == ACTORSTATE_RailIdleFacing90; i++) {
        const WatchedFrame& f = gWatched.seen[i];
        if (std::fabs(f.x - kWestBarX) > 1.0f || std::fabs(f.y - kLineY) > 1.0f || std::fabs(f.z) > 130.0f)
            return Failed("swing", "off the bar's line while standing on it");
    }
    // Down to hanging again, then round: the same grip, the other way.
    const size_t drop = Next(ACTORSTATE_SwingMountDropToSwing, line);
    const size_t hang = Next(ACTORSTATE_Swing, drop);
    const size_t turn = Next(ACTORSTATE_SwingSwitchDirection, hang);
    const size_t turned = Next(ACTORSTATE_Swing, turn);
    if (turned >= n || !HangsFrom(gWatched.seen[hang], kWestBarX) || !HangsFrom(gWatched.seen[turned], kWestBarX))
        return Failed("swing", "not hanging from the western bar before and after the turn");
    const float yawTurn = std::fabs(gWatched.seen[turned].yaw - gWatched.seen[hang].yaw);
    if (std::fabs(yawTurn - kPi) > 0.05f) return Failed("swing", "the turn on the bar is not a half turn");
    // Back across to the eastern bar, and off it, east, to the ground.
    const size_t back = Next(ACTORSTATE_Swing, Next(ACTORSTATE_SwingDismountToSwing, turned));
    const size_t off = Next(ACTORSTATE_SwingDismount, back);
    const size_t land = Next(ACTORSTATE_Land, off);
    if (land >= n || !HangsFrom(gWatched.seen[back], kEastBarX) || gWatched.seen[land].x < kEastBarX + 100.0f)
        return Failed("swing", "not back on the eastern bar and off it to the east");
    // On the ground the half turns: on the spot into a run, while running,
    // the stop, and on the spot at a walk; it ends standing on the ground.
    size_t at = land;
    for (int state : {ACTORSTATE_RunStart180, ACTORSTATE_Run180, ACTORSTATE_WalkRunStop, ACTORSTATE_IdleTurn180}) {
        at = Next(state, at);
        if (at >= n) return Failed("swing", "a half turn or the stop on the ground is missing");
    }
    const WatchedFrame& last = gWatched.seen.back();
    if (last.state != ACTORSTATE_Idle || last.y > 1.0f || std::fabs(last.x) > 780.0f)
        return Failed("swing", "not standing in the yard at the end");
    return 0;
}

TEST(SampleLevelSwingYard, TheSwingerSwingsFromBarToBarClimbsUpTurnsAndLetsGo) {
    // Frame 320: the swinger in the air between the two bars, on its way
    // from the eastern bar to the western one.
    ExpectWatchedLevelPasses("swing", "moves4_swing.txt", 1100, CheckSwing, "t34", nullptr,
                             {320, "t34_swing_frame320.png"});
}

}  // namespace
}  // namespace swingyard
