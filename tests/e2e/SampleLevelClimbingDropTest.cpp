// The climbing court's drop, the sample level "t100" (data/input/drop15_court.txt):
// the drop climber lowers itself over the tower's far edge, and while its
// lowering's last animation (the hang) plays, from that animation's "Exit"
// event on, the jump button takes it off the edge at once, across onto the
// tall wall, without first hanging still from the edge.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace climbingdrop {
namespace {

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return gWatched.Failed("drop", what);
}

int Check() {
    if (!gWatched.InOrder({"Level t100 start script", "Actor: the player's first jump up onto an edge",
                           "Actor: the player's first ledge grab", "Actor: the player's first wall jump",
                           "Actor: the player's first wall slide"}))
        return Failed("the jumps up onto the edges, the lowering, the jump off it and the wall");
    // The lowering over the tower's far edge (its north face at z = -150)
    // ends in the jump: the climber never hangs still from the edge.
    const std::vector<WatchedFrame> lowering = gWatched.In(ACTORSTATE_LedgeGrabFromAbove);
    if (lowering.empty() || lowering.back().z > -100.0f) return Failed("no lowering over the tower's far edge");
    if (gWatched.First(ACTORSTATE_LedgeHang) < gWatched.seen.size())
        return Failed("the climber hung from the edge before it jumped");
    size_t after = gWatched.First(ACTORSTATE_LedgeGrabFromAbove);
    while (after < gWatched.seen.size() && gWatched.seen[after].state == ACTORSTATE_LedgeGrabFromAbove) after++;
    if (after >= gWatched.seen.size() || gWatched.seen[after].state != ACTORSTATE_JumpToWall)
        return Failed("the lowering does not end in a jump to the wall");
    // The jump takes it across the gap onto the tall wall (its face at z = -450).
    const std::vector<WatchedFrame> slide = gWatched.In(ACTORSTATE_WallSlide);
    if (slide.empty() || slide.front().z > -430.0f) return Failed("no slide down the tall wall");
    return 0;
}

TEST(SampleLevelClimbingDrop, TheClimberJumpsOffItsLoweringOverAnEdgeBeforeItHangs) {
    // Frame 330: the climber lowering itself over the tower's far edge, the
    // tall wall beyond it.
    ExpectWatchedLevelPasses("drop", "drop15_court.txt", 520, Check, "t100", nullptr,
                             {330, "t100_drop_frame330.png"});
}

}  // namespace
}  // namespace climbingdrop
