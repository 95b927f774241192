// The climbing court, the sample level "t43": the climber jumps up onto the
// step's edge and on at once up onto the tower's, lowers itself over the
// tower's far edge to hang from it, jumps across onto the tall wall facing it
// and from the wall back up onto the tower's edge (data/input/moves5_edges.txt); it jumps onto the low wall,
// springs off it turning round, jumps onto it again and flips over its top
// (data/input/moves5_flip.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace climbingcourt {
namespace {

int Failed(const char* tag, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return gWatched.Failed(tag, what);
}

int CheckEdges() {
    if (!gWatched.InOrder({"Level t43 start script", "Actor: the player's first jump up onto an edge",
                           "Actor: the player's first ledge grab", "Actor: the player's first jump from wall to wall",
                           "Actor: the player's first wall slide",
                           "Actor: the player's first jump from a wall up onto an edge"}))
        return Failed("edges", "the jumps up onto the edges, the hang, the wall and the jump back up");
    // Three landings: on the step (180 high), on the tower (360) and, from the
    // wall, on the tower again at its north edge (z = -150).
    const std::vector<WatchedFrame> lands = gWatched.In(ACTORSTATE_JumpTo2mEdgeLand);
    if (lands.size() != 3 || std::fabs(lands[0].y - 180.0f) > 1.0f || std::fabs(lands[1].y - 360.0f) > 1.0f ||
        std::fabs(lands[2].y - 360.0f) > 1.0f || lands[2].z > -100.0f || lands[2].z < -150.0f)
        return Failed("edges", "the landings on the step, the tower and the tower again");
    // The press on the step's landing takes the climber straight on up.
    const size_t onStep = gWatched.First(ACTORSTATE_JumpTo2mEdgeLand);
    if (onStep + 1 >= gWatched.seen.size() || gWatched.seen[onStep + 1].state != ACTORSTATE_JumpTo2mEdge)
        return Failed("edges", "no jump on from the step's landing");
    // Over the tower's far edge it lowers itself to hang below the top (360) from its north face.
    const size_t lower = gWatched.First(ACTORSTATE_LedgeGrabFromAbove), hang = gWatched.First(ACTORSTATE_LedgeHang);
    if (lower >= hang || hang >= gWatched.seen.size() || gWatched.seen[hang].y > 250.0f ||
        gWatched.seen[hang].z > -150.0f)
        return Failed("edges", "no hang from the tower's far edge");
    // The jump back up starts on the tall wall (its face at z = -450), as the sword slides it down.
    const size_t start = gWatched.First(ACTORSTATE_JumpFromWallToEdgeStart);
    if (start == 0 || start >= gWatched.seen.size() || gWatched.seen[start - 1].state != ACTORSTATE_WallSlide ||
        gWatched.seen[start].z > -430.0f)
        return Failed("edges", "the jump to the edge does not start on the tall wall");
    const WatchedFrame& last = gWatched.seen.back();
    if (last.state != ACTORSTATE_Idle || std::fabs(last.y - 360.0f) > 1.0f)
        return Failed("edges", "standing on the tower at the end");
    return 0;
}

int CheckFlip() {
    if (!gWatched.InOrder({"Level t43 start script", "Actor: the player's first wall jump",
                           "Actor: the player's first turning jump off a wall",
                           "Actor: the player's first flip over the top of a wall"}))
        return Failed("flip", "the wall jump, the turning jump off and the flip over the top");
    // The turning jump leaves the low wall's face (x = 450) facing west and lands on the sand.
    const std::vector<WatchedFrame> back = gWatched.In(ACTORSTATE_JumpFromWallBack180);
    // (A yaw's facing is (sin, 0, -cos): west is a sine of -1.)
    if (back.empty() || back.front().x < 430.0f || std::sin(back.back().yaw) > -0.9f)
        return Failed("flip", "the turning jump does not leave the wall facing west");
    size_t land = gWatched.First(ACTORSTATE_JumpFromWallBack180);
    while (land < gWatched.seen.size() && gWatched.seen[land].state != ACTORSTATE_Land) land++;
    if (land >= gWatched.seen.size() || gWatched.seen[land].y > 1.0f)
        return Failed("flip", "no landing on the sand after the turning jump");
    // The flip starts from the sword's hold and ends standing on the wall's top (260 high).
    const size_t flip = gWatched.First(ACTORSTATE_JumpFromWallFlipUp);
    if (flip == 0 || flip >= gWatched.seen.size() || gWatched.seen[flip - 1].state != ACTORSTATE_WallStab)
        return Failed("flip", "the flip does not start from the wall");
    if (gWatched.First(ACTORSTATE_JumpFromWallFlipUpLand) < flip) return Failed("flip", "no landing of the flip");
    const WatchedFrame& last = gWatched.seen.back();
    if (last.state != ACTORSTATE_Idle || std::fabs(last.y - 260.0f) > 1.0f || last.x < 450.0f)
        return Failed("flip", "standing on the low wall at the end");
    return 0;
}

TEST(SampleLevelClimbingCourt, TheClimberJumpsUpOntoEdgesFromTheGroundAndFromAWall) {
    // Frame 560: the tall wall seen from over the tower, the climber leaving
    // it on its way back up onto the tower's striped edge.
    ExpectWatchedLevelPasses("edges", "moves5_edges.txt", 700, CheckEdges, "t43", nullptr,
                             {560, "t43_edges_frame560.png"});
}

TEST(SampleLevelClimbingCourt, TheClimberSpringsOffTheLowWallAndFlipsOverItsTop) {
    // Frame 360: the climber flipping over the top of the low wall, the step
    // and the tower behind it.
    ExpectWatchedLevelPasses("flip", "moves5_flip.txt", 600, CheckFlip, "t43", nullptr,
                             {360, "t43_flip_frame360.png"});
}

}  // namespace
}  // namespace climbingcourt
