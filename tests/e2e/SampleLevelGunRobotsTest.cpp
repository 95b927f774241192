// The gun robots' yard, the sample level "t76" (data/input/ride10_guns.txt):
// the hero takes over the weaver robot, whose ridden weapon is a chargeable
// turret (held and let go with the melee button), and jumps off; then takes
// over the gun robot, whose machine gun it has for three seconds before the
// robot blows itself apart under it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace gunrobots {
namespace {

// The two robots' unique ids in "t76_a.lv3".
WatchedActor sWeaver(30, "weaver robot"), sGun(31, "gun robot");

void Watch(int) {
    sWeaver.Record();
    sGun.Record();
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    sWeaver.Failed("gunrobots", what);
    return sGun.Failed("gunrobots", what);
}

// The frames the robot spent in its ridden weapon state with a driver.
int RiddenFrames(const WatchedActor& robot) {
    int n = 0;
    for (const WatchedActor::Frame& f : robot.frames) n += f.state == ACTORSTATE_MountedDriver && f.driven;
    return n;
}

int Check() {
    if (!gWatched.InOrder({"Level t76 start script", "Actor: TestHero 1 drives T76WeaverRobot 30 at (0, 0, 350)",
                           "Actor: TestHero 1 leaves T76WeaverRobot 30 at (0, 0, -67)",
                           "Actor: TestHero 1 drives T76GunRobot 31 at (0, 0, -400)", "Actor: T76GunRobot 31 dies"}))
        return Failed("the two rides and the gun robot's end");
    // The weaver robot is ridden through the charge and the release of its
    // turret (frames 330 to 390), the gun robot for its three seconds.
    if (RiddenFrames(sWeaver) < 120) return Failed("the weaver robot was not ridden with its turret");
    const int gun = RiddenFrames(sGun);
    if (gun < 170 || gun > 190) return Failed("the gun robot's machine gun did not last three seconds");
    return 0;
}

TEST(SampleLevelGunRobots, TheHeroRidesTheWeaverAndTheGunRobot) {
    sWeaver.frames.clear();
    sGun.frames.clear();
    // Frame 660: the hero on the gun robot, its blade up.
    ExpectWatchedLevelPasses("gunrobots", "ride10_guns.txt", 900, Check, "t76", Watch,
                             {660, "t76_guns_frame660.png"});
}

}  // namespace
}  // namespace gunrobots
