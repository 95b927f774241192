// The climbing yard, the sample level "t21": the climbing hero (the sample hero
// with the smooth transitions) sets off straight ahead from a stand through
// its walk-run start (turned to the side first, it runs at once); it shimmies into the inner corner of two ledge blocks and
// climbs onto the second (data/input/moves2_corner.txt), uses the switch and
// hangs from the overhang's thin ledge (data/input/moves2_beam.txt), and takes
// the speed power-up on its way to the poles, whose tops it jumps between
// (data/input/moves2_poles.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace climbingyard {
namespace {

int Failed(const char* tag, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0 || line.rfind("Collectable: ", 0) == 0 || line == "switch used")
            fprintf(stderr, "  %s\n", line.c_str());
    return gWatched.Failed(tag, what);
}

// Setting off straight ahead from a stand, the walk-run start of the smooth transitions.
bool StartsFromAStand() { return gWatched.First(ACTORSTATE_WalkRunStart) < gWatched.seen.size(); }

int CheckCorner() {
    if (!StartsFromAStand()) return Failed("corner", "no walk-run start");
    if (!gWatched.InOrder({"Level t21 start script", "Actor: the player's first ledge grab",
                           "Actor: the player's first shimmy into an inner corner",
                           "Actor: the player's first ledge climb"}))
        return Failed("corner", "the grab, the inner corner and the climb");
    // Round the corner it hangs from the second block's west face, facing east.
    const size_t from = gWatched.First(ACTORSTATE_ShimmyMoveFromInnerCorner);
    const size_t climb = gWatched.First(ACTORSTATE_LedgeClimb);
    if (from >= climb || climb >= gWatched.seen.size()) return Failed("corner", "round the corner before the climb");
    const WatchedFrame& hang = gWatched.seen[climb];
    if (std::fabs(hang.x - 80.0f) > 15.0f || hang.z < 400.0f) return Failed("corner", "on the second block's west face");
    // It ends standing on the second block's top.
    const WatchedFrame& last = gWatched.seen.back();
    if (std::fabs(last.y - 350.0f) > 2.0f || last.x < 100.0f || last.x > 300.0f || last.z < 360.0f || last.z > 480.0f)
        return Failed("corner", "standing on the second block");
    return 0;
}

int CheckBeam() {
    if (!StartsFromAStand()) return Failed("overhang", "no walk-run start");
    if (!gWatched.InOrder({"Actor: the player's first interaction", "switch used",
                           "Actor: the player's first ledge grab", "Actor: the player's first thin-ledge shimmy",
                           "Actor: the player's first ledge climb"}))
        return Failed("overhang", "the switch, the thin ledge's grab and shimmy and the climb");
    // The interaction lasts the switch's second and more (the hero's three animations).
    if (gWatched.In(ACTORSTATE_Interact).size() < 60) return Failed("overhang", "the interaction is cut short");
    // It ends on the overhang's slab, 250 high.
    const WatchedFrame& last = gWatched.seen.back();
    if (std::fabs(last.y - 250.0f) > 2.0f || last.x < -590.0f || last.x > -410.0f)
        return Failed("overhang", "standing on the overhang");
    return 0;
}

int CheckPoles() {
    if (!gWatched.InOrder({"Collectable: TestSpeedPowerUp 30 collected by TestClimber 1",
                           "Actor: the player's first jump to a jump point"}))
        return Failed("poles", "the power-up, then the jump to a pole");
    // On both pole tops (170 high), turning on the first.
    int onA = 0, onB = 0;
    for (const WatchedFrame& f : gWatched.In(ACTORSTATE_JumpPointIdle)) {
        if (std::fabs(f.y - 170.0f) > 1.0f || std::fabs(f.x - 500.0f) > 1.0f) continue;
        onA += std::fabs(f.z - 450.0f) < 1.0f;
        onB += std::fabs(f.z - 150.0f) < 1.0f;
    }
    if (onA == 0 || onB == 0) return Failed("poles", "standing on both poles");
    if (gWatched.In(ACTORSTATE_JumpPointIdleTurn).empty()) return Failed("poles", "no turn on a pole");
    // Off the second pole, on the ground north of it at the end.
    const WatchedFrame& last = gWatched.seen.back();
    if (last.y > 1.0f || last.z > 100.0f) return Failed("poles", "on the ground north of the poles");
    return 0;
}

TEST(SampleLevelClimbingYard, TheHeroShimmiesIntoAnInnerCornerAndClimbsOntoTheSecondBlock) {
    // Frame 360: the hero hanging in the inner corner between the two ledge
    // blocks, turning from the first's face to the second's.
    ExpectWatchedLevelPasses("corner", "moves2_corner.txt", 600, CheckCorner, "t21", nullptr,
                             {360, "t21_corner_frame360.png"});
}

TEST(SampleLevelClimbingYard, TheHeroUsesTheSwitchAndHangsFromTheOverhangsThinLedge) {
    // Frame 540: the hero hanging from the overhang's front by its hands, the
    // wall under the slab behind its feet.
    ExpectWatchedLevelPasses("overhang", "moves2_beam.txt", 800, CheckBeam, "t21", nullptr,
                             {540, "t21_overhang_frame540.png"});
}

TEST(SampleLevelClimbingYard, TheHeroTakesTheSpeedPowerUpAndJumpsFromPoleToPole) {
    // Frame 480: the hero on the second pole's top, the first pole behind it.
    ExpectWatchedLevelPasses("poles", "moves2_poles.txt", 700, CheckPoles, "t21", nullptr,
                             {480, "t21_poles_frame480.png"});
}

}  // namespace
}  // namespace climbingyard
