// The robot workshop, the sample level "t24": the player character, the
// sample hero, rides the earthquake machine, raises it with an upward swing
// of the remote and slams it down with a downward one, whose shock hurts the
// two training dummies ahead of it, until its second slam throws the hero off
// (data/input/kinds2_quake.txt); or it rides the rolling robot up its lane
// into a dummy, which throws the hero off (data/input/kinds2_roll.txt); or it
// rides the homing bomb robot, shaking the remote until the robot throws it
// off and flies off as a bomb that bursts among two force dummies
// (data/input/kinds2_bomb.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace workshop {
namespace {

// Unique ids in "t24_a.lv3".
WatchedActor sQuake(30, "earthquake machine");
WatchedActor sRoller(40, "rolling robot");
WatchedActor sBomber(50, "homing bomb robot");

void WatchQuake(int) { sQuake.Record(); }
void WatchRoller(int) { sRoller.Record(); }
void WatchBomber(int) { sBomber.Record(); }

void PrintLines() {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
}

// The frames the robot spent in the state with a driver.
int DrivenIn(const WatchedActor& robot, int state) {
    int n = 0;
    for (const WatchedActor::Frame& f : robot.frames)
        if (f.state == state && f.driven) n++;
    return n;
}

// The hero is off the robot, back on the ground.
bool HeroOnTheGround() {
    const WatchedFrame& last = gWatched.seen.back();
    return last.state != ACTORSTATE_Driver && last.y < 5.0f;
}

int CheckQuake() {
    if (gWatched.seen.empty() || sQuake.frames.empty()) return sQuake.Failed("quake", "no hero or no machine");
    // Each slam's shock lands as the stamp comes down: the first hurts both
    // dummies ahead (30 each); the second, the last of the ride, throws the
    // hero off before its stamp lands. Left without a driver the machine
    // falls apart.
    if (!gWatched.InOrder({"Actor: the player's first landing on an actor", "Actor: the player's first ride as a driver",
                           "Actor: TestRiderHero 1 drives TestQuake 30 at (0, 0, 350)",
                           "Actor: TestDummy 32 took 30 damage from TestRiderHero 1: health 100 -> 70",
                           "Actor: TestDummy 31 took 30 damage from TestRiderHero 1: health 100 -> 70",
                           "Actor: TestRiderHero 1 leaves TestQuake 30 at (0, 0, 350)", "Actor: TestQuake 30 dies"})) {
        PrintLines();
        return sQuake.Failed("quake", "the lines of the ride, the shock, the throw and the fall");
    }
    if (gWatched.PrintedStarting("Actor: TestDummy") != 2) {
        PrintLines();
        return sQuake.Failed("quake", "the shock hurt the dummies more than once");
    }
    const int driven = DrivenIn(sQuake, ACTORSTATE_EarthQuakeMachine);
    fprintf(stderr, "quake: %d frames ridden as the earthquake machine\n", driven);
    if (driven < 250) return sQuake.Failed("quake", "the machine was not ridden in its earthquake state");
    if (!HeroOnTheGround()) return sQuake.Failed("quake", "the hero is still riding");
    return 0;
}

int CheckRoll() {
    if (gWatched.seen.empty() || sRoller.frames.empty()) return sRoller.Failed("roll", "no hero or no robot");
    if (!gWatched.InOrder({"Actor: the player's first landing on an actor", "Actor: the player's first ride as a driver",
                           "Actor: TestRiderHero 1 drives TestRoller 40 at (450, 0, 350)",
                           "Actor: TestRiderHero 1 leaves TestRoller 40 at (448, 0, -127)"})) {
        PrintLines();
        return sRoller.Failed("roll", "the lines of the ride and the throw");
    }
    // The ball strikes the dummy on its lane once, before the throw.
    const long hits = gWatched.PrintedStarting("Actor: TestDummy 41 took ");
    if (hits != 1) {
        PrintLines();
        return sRoller.Failed("roll", "the ball did not strike the lane's dummy once");
    }
    // Ridden rolling north up its lane, then charging on by itself.
    const int rolled = DrivenIn(sRoller, ACTORSTATE_RQTumbleRush);
    float north = 0.0f;
    bool charged = false;
    for (const WatchedActor::Frame& f : sRoller.frames) {
        if (f.state == ACTORSTATE_RQTumbleRush && f.driven) north = std::max(north, 350.0f - f.z);
        if (f.state == ACTORSTATE_Charge && !f.driven) charged = true;
    }
    fprintf(stderr, "roll: %d frames ridden rolling, %.0f north\n", rolled, north);
    if (rolled < 100 || north < 400.0f) return sRoller.Failed("roll", "the ball was not ridden up its lane");
    if (!charged) return sRoller.Failed("roll", "the ball did not charge on without its driver");
    if (!HeroOnTheGround()) return sRoller.Failed("roll", "the hero is still riding");
    return 0;
}

int CheckBomb() {
    if (gWatched.seen.empty() || sBomber.frames.empty()) return sBomber.Failed("bomb", "no hero or no robot");
    // The burst reaches both force dummies by the north wall and destroys the
    // bomb itself; the blast is the rider's.
    if (!gWatched.InOrder({"Actor: the player's first landing on an actor", "Actor: the player's first ride as a driver",
                           "Actor: TestRiderHero 1 drives TestBomber 50 at (-450, 0, 350)",
                           "Actor: TestRiderHero 1 leaves TestBomber 50 at (-450, 0, 350)",
                           "Actor: TestForceDummy 52 took 60 damage from TestRiderHero 1: health 100 -> 40",
                           "Actor: TestForceDummy 51 took 60 damage from TestRiderHero 1: health 100 -> 40",
                           "Actor: TestBomber 50 dies"})) {
        PrintLines();
        return sBomber.Failed("bomb", "the lines of the ride, the launch and the burst");
    }
    // Carried with its rider for the three seconds of the spin-up, then
    // flying north without one until it bursts.
    int carried = 0;
    float flown = 0.0f;
    for (const WatchedActor::Frame& f : sBomber.frames) {
        if (f.state != ACTORSTATE_HomingBomb) continue;
        if (f.driven) carried++;
        else flown = std::max(flown, 350.0f - f.z);
    }
    fprintf(stderr, "bomb: %d frames carried, flew %.0f north\n", carried, flown);
    if (carried < 180) return sBomber.Failed("bomb", "the robot was not carried through its spin-up");
    if (flown < 800.0f) return sBomber.Failed("bomb", "the bomb did not fly north to the dummies");
    if (!HeroOnTheGround()) return sBomber.Failed("bomb", "the hero is still riding");
    return 0;
}

TEST(SampleLevelWorkshop, TheHeroSlamsTheEarthquakeMachineDownBeforeTheDummies) {
    sQuake.frames.clear();
    // Frame 420: the hero on the ochre machine's head as it slams down on its
    // striped square, the two dummies ahead of it, the rolling robot on its
    // own square to the left, inside the workshop's brick walls.
    ExpectWatchedLevelPasses("quake", "kinds2_quake.txt", 900, CheckQuake, "t24", WatchQuake,
                             {420, "t24_quake_frame420.png"});
}

TEST(SampleLevelWorkshop, TheHeroRidesTheRollingRobotIntoADummy) {
    sRoller.frames.clear();
    // Frame 540: the hero on the rolling robot halfway up its concrete lane,
    // the earthquake machine on its striped square to the right.
    ExpectWatchedLevelPasses("roll", "kinds2_roll.txt", 900, CheckRoll, "t24", WatchRoller,
                             {540, "t24_roll_frame540.png"});
}

TEST(SampleLevelWorkshop, TheHeroLaunchesTheHomingBombAtTwoForceDummies) {
    sBomber.frames.clear();
    // Frame 630: the hero just thrown off the violet homing bomb robot, which
    // flies north toward the two force dummies by the north wall.
    ExpectWatchedLevelPasses("bomb", "kinds2_bomb.txt", 900, CheckBomb, "t24", WatchBomber,
                             {630, "t24_bomb_frame630.png"});
}

}  // namespace
}  // namespace workshop
