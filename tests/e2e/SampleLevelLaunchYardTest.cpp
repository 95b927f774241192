// The launch yard, the sample level "t70" (data/input/ride12a_slam.txt,
// ride12a_boost.txt, ride12a_quake.txt): from the tower's top the hero jumps
// onto the step robot and from its head down onto a robot on the ground, a
// launch from so high: the melee button on the way down slams it onto the
// rolling robot, the boost robot boosts it off, and the earthquake machine is
// taken over, turned as it rises and slammed in its timed window. In every
// run the pilot in the north-east is flung away by the throwing robot it
// jumps onto, and the stamping machine in the south-west stamps at its dummy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace launchyard {
namespace {

// Unique ids in "t70_a.lv3".
WatchedActor sRoller(40, "rolling robot"), sBooster(50, "boost robot"), sQuake(30, "earthquake machine"),
    sPilot(62, "pilot");

void Watch(int) {
    sRoller.Record();
    sBooster.Record();
    sQuake.Record();
    sPilot.Record();
}

void Clear() {
    for (WatchedActor* a : {&sRoller, &sBooster, &sQuake, &sPilot}) a->frames.clear();
}

int Failed(const WatchedActor& a, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return a.Failed("launchyard", what);
}

// What every run shows besides the hero: the pilot thrown off the robot it
// boards, flying and dying where it lands, and the stamping machine's shock.
int CheckYard() {
    if (!gWatched.InOrder({"Level t70 start script", "Actor: T70Pilot 62 is thrown off by T70ThrowRobot 61",
                           "Actor: T70Pilot 62 dies"}))
        return Failed(sPilot, "the pilot was not thrown off the throwing robot");
    const auto thrown = sPilot.Span(ACTORSTATE_Thrown);
    const auto dead = sPilot.Span(ACTORSTATE_Death);
    if (!thrown.first || !dead.first || dead.first <= thrown.second)
        return Failed(sPilot, "the thrown pilot did not fly and then die");
    if (gWatched.Printed("Actor: TestDummy 64 took 20 damage from T70Stomper 63: health 100 -> 80") != 1)
        return Failed(sPilot, "the stamping machine's shock did not hurt its dummy");
    return 0;
}

int CheckSlam() {
    if (int r = CheckYard()) return r;
    if (!gWatched.InOrder({"Actor: T70Hero 1 slams down onto the rolling robot",
                           "Actor: T70Hero 1 drives TestRoller 40 at (0, 0, -160)"}))
        return Failed(sRoller, "the hero did not slam onto the rolling robot and ride it");
    const size_t slam = gWatched.First(ACTORSTATE_SlamRQ);
    if (slam == gWatched.seen.size() || gWatched.In(ACTORSTATE_SlamRQ).size() < 10)
        return Failed(sRoller, "the slam did not play");
    // The slam ends on the robot's head: the hero lands there after it.
    size_t after = slam;
    while (after < gWatched.seen.size() && gWatched.seen[after].state == ACTORSTATE_SlamRQ) after++;
    if (after == gWatched.seen.size() || gWatched.seen[after].state != ACTORSTATE_JumpToActorLand)
        return Failed(sRoller, "the slam did not end on the robot's head");
    return 0;
}

int CheckBoost() {
    if (int r = CheckYard()) return r;
    if (!gWatched.InOrder({"Actor: T70BoostRobot 50 boosts its rider off"}))
        return Failed(sBooster, "the boost robot did not boost");
    const auto boost = sBooster.Span(ACTORSTATE_MountBoost);
    if (!boost.first || boost.second - boost.first < 5) return Failed(sBooster, "the boost did not play");
    // Thrown on: the hero is off the robot and no longer its driver.
    const WatchedActor::Frame* after = sBooster.At(boost.second + 1);
    if (!after || after->driven) return Failed(sBooster, "the boost robot kept its rider");
    return 0;
}

int CheckQuake() {
    if (int r = CheckYard()) return r;
    // The timed slam comes early in its window, so its shock is weak and
    // short: of the two shocks only one reaches the rolling robot ahead of the
    // turned machine.
    if (!gWatched.InOrder({"Actor: T70Hero 1 drives T70Quake 30 at (-300, 0, 40)",
                           "Actor: TestRoller 40 took 30 damage from T70Hero 1: health 100 -> 70",
                           "Actor: T70Hero 1 leaves T70Quake 30 at (-357, 0, 51)"}) ||
        gWatched.PrintedStarting("Actor: TestRoller 40 took") != 1)
        return Failed(sQuake, "the hero did not ride the earthquake machine through its two slams");
    // The stick turned the machine as it rose: it pivots about a point ahead
    // of it, so it moved and turned while ridden.
    const WatchedActor::Frame* before = sQuake.At(440);
    const WatchedActor::Frame* after = sQuake.At(470);
    if (!before || !after || std::fabs(after->yaw - before->yaw) < 0.05f ||
        std::fabs(after->x - before->x) + std::fabs(after->z - before->z) < 1.0f)
        return Failed(sQuake, "the machine did not pivot as it rose");
    return 0;
}

TEST(SampleLevelLaunchYard, TheHeroSlamsOntoTheRollingRobot) {
    Clear();
    // Frame 330: the hero on the rolling robot's head after the slam.
    ExpectWatchedLevelPasses("launchyard", "ride12a_slam.txt", 450, CheckSlam, "t70", Watch,
                             {330, "t70_slam_frame330.png"});
}

TEST(SampleLevelLaunchYard, TheBoostRobotThrowsTheHeroOn) {
    Clear();
    // Frame 330: the hero thrown on off the boost robot.
    ExpectWatchedLevelPasses("launchyard", "ride12a_boost.txt", 450, CheckBoost, "t70", Watch,
                             {330, "t70_boost_frame330.png"});
}

TEST(SampleLevelLaunchYard, TheEarthquakeMachineTurnsAndSlamsInTime) {
    Clear();
    // Frame 460: the machine slamming down in its timed window, turned west.
    ExpectWatchedLevelPasses("launchyard", "ride12a_quake.txt", 700, CheckQuake, "t70", Watch,
                             {460, "t70_quake_frame460.png"});
}

}  // namespace
}  // namespace launchyard
