// The gun robot's range, the sample level "t93" (data/input/ride13_override.txt):
// the hero takes over the gun robot, whose mini-gun its driver fires with the
// melee button; pressed as the gun fires, the button puts the gun on its
// override rate (six volleys a second in place of two) until the press is
// taken; the bolts reach the training dummy ahead, and after three seconds the
// robot blows itself apart under the hero.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace gunrobotrange {
namespace {

// The unique ids of "t93_a.lv3".
WatchedActor sRobot(31, "gun robot");

// Each frame the robot is driven: whether its gun is on its override rate, and
// the time until its next shot may leave (each shot sets it anew).
struct GunFrame {
    int frame;
    bool overridden;
    float pause;
};
std::vector<GunFrame> sGun;

void Watch(int frame) {
    sRobot.Record();
    Actor* robot = sRobot.Get();
    if (!robot || !robot->GetDriver()) return;
    if (ProjectileWeapon* gun = ProjectileWeapon::AsGun(robot->GetActiveItem()))
        sGun.push_back({frame, (gun->m_fireMode & ProjectileWeapon::kFireModeOverrideRate) != 0,
                        gun->m_firePause});
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return sRobot.Failed("gun robot's range", what);
}

int Check() {
    if (!gWatched.InOrder({"Level t93 start script", "Actor: TestHero 1 drives T93GunRobot 31 at (0, 0, 350)",
                           "Actor: TestDummy 40 took 4 damage from TestHero 1: health 100 -> 96",
                           "Actor: T93GunRobot 31 dies"}))
        return Failed("the lines of the take-over, the dummy's first hit and the robot's end");
    // The volleys (a rise of the time to the next shot), with the frames they
    // came in and whether the gun was on its override rate.
    std::vector<GunFrame> volleys;
    for (size_t i = 1; i < sGun.size(); i++)
        if (sGun[i].pause > sGun[i - 1].pause) volleys.push_back(sGun[i]);
    if (volleys.size() < 4) return Failed("the gun's volleys");
    // Two volleys on the override rate, closer than the gun's own rate allows
    // (half a second), then the gun back on its own rate.
    int fast = 0;
    for (size_t i = 1; i < volleys.size(); i++)
        if (volleys[i].overridden && volleys[i - 1].overridden && volleys[i].frame - volleys[i - 1].frame < 20) fast++;
    if (fast < 1) return Failed("two volleys at the override rate");
    const GunFrame& last = volleys.back();
    if (last.overridden || last.frame - volleys[volleys.size() - 2].frame < 25)
        return Failed("the gun back on its own rate once the press was taken");
    return 0;
}

TEST(SampleLevelGunRobotRange, TheHeldMeleeButtonFiresTheRiddenGunAtItsOverrideRate) {
    sRobot.frames.clear();
    sGun.clear();
    // Frame 310: the hero on the robot, the dummy ahead.
    ExpectWatchedLevelPasses("ride13_override", "ride13_override.txt", 520, Check, "t93", Watch,
                             {310, "t93_override_frame310.png"});
}

}  // namespace
}  // namespace gunrobotrange
