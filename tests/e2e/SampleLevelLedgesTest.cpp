// The ledges of the sample level "TS1_01" (data/input/ledges.txt): the player
// character runs into the second area, jumps at the ledge block, hangs from
// its south side, shimmies east and round its south-east corner, and climbs
// onto it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace ledges {
namespace {

int Failed(const char* what) { return gWatched.Failed("ledges", what); }

// The block stands from x = 1480 to 1680 and z = 380 to 500, 350 high; the
// actor hangs by its raised hands, about 175 below the top.
int Check() {
    constexpr float kTop = 350.0f, kHang = 175.0f;
    // The grab: on the south side (its face at z = 380), facing north.
    const std::vector<WatchedFrame> grab = gWatched.In(ACTORSTATE_LedgeGrab);
    if (grab.empty()) return Failed("no ledge grab");
    const WatchedFrame& held = grab.back();
    if (held.z > 380.0f || held.z < 320.0f || std::fabs(held.y - (kTop - kHang)) > 15.0f ||
        std::fabs(held.yaw - 3.1416f) > 0.05f)
        return Failed("not hanging from the south side");
    // The shimmy east along that side, at the hang's height and distance.
    const std::vector<WatchedFrame> shimmy = gWatched.In(ACTORSTATE_ShimmyRightStart);
    if (shimmy.size() < 10) return Failed("no shimmy");
    for (const WatchedFrame& s : shimmy)
        if (std::fabs(s.z - held.z) > 5.0f || std::fabs(s.y - held.y) > 5.0f) return Failed("off the ledge while shimmying");
    if (shimmy.back().x - shimmy.front().x < 60.0f) return Failed("the shimmy did not go along the side");
    // Round the south-east corner onto the east side (its face at x = 1680), facing west.
    if (gWatched.In(ACTORSTATE_ShimmyRightTurn).empty()) return Failed("no shimmy round the corner");
    const std::vector<WatchedFrame> hang = gWatched.In(ACTORSTATE_LedgeHang);
    if (hang.empty() || hang.back().x < 1680.0f || hang.back().z < 380.0f || hang.back().z > 500.0f ||
        std::fabs(hang.back().yaw - 4.7124f) > 0.05f)
        return Failed("not hanging from the east side after the corner");
    // The climb, up onto the block's top, where the actor stands at the end.
    const std::vector<WatchedFrame> climb = gWatched.In(ACTORSTATE_LedgeClimb);
    if (climb.empty()) return Failed("no climb");
    const WatchedFrame& end = gWatched.seen.back();
    if (end.state != ACTORSTATE_Idle || std::fabs(end.y - kTop) > 1.0f || end.x < 1480.0f || end.x > 1680.0f ||
        end.z < 380.0f || end.z > 500.0f)
        return Failed("not standing on the block at the end");
    if (!(gWatched.First(ACTORSTATE_LedgeGrab) < gWatched.First(ACTORSTATE_ShimmyRightTurn) &&
          gWatched.First(ACTORSTATE_ShimmyRightTurn) < gWatched.First(ACTORSTATE_LedgeClimb)))
        return Failed("the moves came in another order");

    // Each move reported once, the first time it happened.
    const std::vector<std::string> reported = gWatched.Reported();
    // The jump at the block is a jump to a wall, which the ledge catches.
    const std::vector<std::string> expected = {"Actor: the player's first wall jump",
                                               "Actor: the player's first ledge grab",
                                               "Actor: the player's first shimmy round a corner",
                                               "Actor: the player's first ledge climb"};
    if (reported != expected) {
        for (const std::string& line : reported) fprintf(stderr, "ledges: reported \"%s\"\n", line.c_str());
        return Failed("the moves were not reported once each, in order");
    }
    return 0;
}

TEST(SampleLevelLedges, TheLedgesScriptShowsAGrabAShimmyRoundACornerAndAClimb) {
    ExpectWatchedLevelPasses("ledges", "ledges.txt", 800, Check);
}

}  // namespace
}  // namespace ledges
