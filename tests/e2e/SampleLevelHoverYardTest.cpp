// The hover yard, the sample level "t28": the hero jumps from the head of a
// robot into the hover tank's hatch and shakes the tank apart from inside
// with the melee button (data/input/riders_tank.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace hoveryard {
namespace {

// The unique ids of "t28_a.lv3".
WatchedActor sPilot(70, "pilot");
WatchedActor sGlyd(71, "platform");
WatchedActor sRobot(80, "robot");
WatchedActor sTank(81, "tank");

void Watch(int) {
    sPilot.Record();
    sGlyd.Record();
    sRobot.Record();
    sTank.Record();
}

void Clear() {
    for (WatchedActor* a : {&sPilot, &sGlyd, &sRobot, &sTank}) a->frames.clear();
}

int Failed(WatchedActor& actor, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return actor.Failed("hover yard", what);
}

int CheckTank() {
    if (gWatched.seen.empty() || sTank.frames.empty()) return Failed(sTank, "no hero or no tank");
    if (!gWatched.InOrder({"Actor: the player's first landing on an actor", "Actor: TestHoverHero 1 is inside the hover tank",
                           "Actor: TestTank 81 is wrecked from inside", "Actor: TestHoverHero 1 is thrown out of the hover tank"}))
        return Failed(sTank, "the lines of the hop into the hatch and the wreck");
    // From the robot's head into the hatch: the hero hidden inside while the
    // mashed tank shakes, a good deal faster than its four seconds.
    if (gWatched.First(ACTORSTATE_JumpToActorLand) >= gWatched.First(ACTORSTATE_JumpInsideHVK) ||
        gWatched.In(ACTORSTATE_DriverHVK).empty())
        return Failed(sTank, "the hero did not go from the robot into the tank");
    int shaking = 0;
    for (const WatchedActor::Frame& f : sTank.frames) shaking += f.state == ACTORSTATE_MountedHVK;
    fprintf(stderr, "tank: %d frames shaken\n", shaking);
    if (shaking < 60 || shaking > 200) return Failed(sTank, "the tank was not shaken at the mash's speed");
    if (sTank.frames.back().state != ACTORSTATE_HVKDeath || sTank.frames.back().driven)
        return Failed(sTank, "the tank is not wrecked and empty");
    // Thrown out of the hatch toward the ground east of the tank, and landed there.
    const WatchedFrame& end = gWatched.seen.back();
    if (end.y > 5.0f || end.x < 600.0f || end.x > 800.0f || end.z < 100.0f || end.z > 350.0f)
        return Failed(sTank, "the hero did not land beside the tank");
    return 0;
}

TEST(SampleLevelHoverYard, TheHeroWrecksTheHoverTankFromInside) {
    Clear();
    // Frame 510: the hero inside the hover tank on the east pad, the tank
    // aglow as it shakes, the robot it came from beside it.
    ExpectWatchedLevelPasses("riders_tank", "riders_tank.txt", 700, CheckTank, "t28", Watch,
                             {510, "t28_tank_frame510.png"});
}

}  // namespace
}  // namespace hoveryard
