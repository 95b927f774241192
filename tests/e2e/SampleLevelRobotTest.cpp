// The robot yard, the sample level "t7" (data/input/robot.txt): the player
// character, the sample hero, jumps toward the robot "TestRobot", locks on to
// the top of its head with a double jump, lands there, takes it over with the
// melee button and drives it with the stick, north, east and west (the robot
// walking where it is steered), until it jumps off again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace robot {
namespace {

// The robot's unique id in "t7_a.lv3".
constexpr int kRobotId = 30;

// The robot, and the hero's state and place, recorded before each update.
WatchedActor sRobot(kRobotId, "robot");
struct Hero {
    int frame;
    int state;
    float x, y, z;
};
std::vector<Hero> sHero;

void Watch(int) {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    Actor* hero = p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
    if (!hero || !hero->pSM || !hero->pLocalToWorld) return;
    const size_t recorded = sRobot.frames.size();
    sRobot.Record();
    if (sRobot.frames.size() == recorded) return;  // no robot this frame
    const float* h = hero->pLocalToWorld->m[3];
    sHero.push_back({gFrameCounter + 1, hero->pSM->iState, h[0], h[1], h[2]});
}

int Failed(const char* what) { return sRobot.Failed("robot", what); }

// How far apart two yaws are.
float Apart(float a, float b) { return std::fabs(TZMath_GetSmallestAngle(a, b)); }

// The yaw of a direction on the ground.
float YawOf(float x, float z) { return TZMath_GetYaw(QVVector3(x, 0.0f, z)); }

int Check() {
    const std::vector<WatchedFrame>& seen = gWatched.seen;
    if (seen.empty() || sRobot.frames.empty()) return Failed("no hero or no robot");
    // The way on: the landing on the robot, the start of the ride, the ride.
    const size_t land = gWatched.First(ACTORSTATE_JumpToActorLand), start = gWatched.First(ACTORSTATE_DriverStart),
                 drive = gWatched.First(ACTORSTATE_Driver);
    if (land == seen.size()) return Failed("never landed on the robot");
    if (start == seen.size() || start < land) return Failed("never took the robot over");
    if (drive == seen.size() || drive < start) return Failed("never drove the robot");
    if (!gWatched.PrintedStarting("Actor: the player's first landing on an actor") ||
        !gWatched.PrintedStarting("Actor: the player's first ride as a driver") ||
        !gWatched.PrintedStarting("Actor: TestHero 1 drives TestRobot 30 at ") ||
        !gWatched.PrintedStarting("Actor: TestHero 1 leaves TestRobot 30 at "))
        return Failed("the ride's lines are missing");

    // While it drives, the hero stands on the top of the robot's head, and the
    // robot is in its ridden state with a driver.
    int ridden = 0;
    for (size_t i = 0; i < sRobot.frames.size(); i++) {
        const WatchedActor::Frame& f = sRobot.frames[i];
        const Hero& h = sHero[i];
        if (h.state != ACTORSTATE_Driver) continue;
        if (std::hypot(h.x - f.x, h.z - f.z) > 30.0f || h.y < 150.0f)
            return Failed("the driver is not on the robot's head");
        if (f.state == ACTORSTATE_MountedDriver && f.driven) ridden++;
    }
    if (ridden < 300) return Failed("the robot was not ridden for five seconds");

    // The stick steers it: north from frame 340 (the way it faces from the
    // start), east from frame 500 (the stick's left), west from frame 640.
    const WatchedActor::Frame *first = &sRobot.frames.front(), *north = sRobot.At(490), *east = sRobot.At(630),
                              *west = sRobot.At(735), *last = &sRobot.frames.back();
    if (!north || !east || !west) return Failed("the run is too short");
    if (Apart(first->yaw, YawOf(0.0f, -1.0f)) > 0.1f) return Failed("the robot did not start facing north");
    if (Apart(north->yaw, YawOf(0.0f, -1.0f)) > 0.2f) return Failed("the robot did not keep north");
    if (Apart(east->yaw, YawOf(1.0f, 0.0f)) > 0.2f) return Failed("the robot did not turn east");
    if (Apart(west->yaw, YawOf(-1.0f, 0.0f)) > 0.2f) return Failed("the robot did not turn west");
    // It walks where it is steered (its ride animations are the walk): north,
    // then east.
    const WatchedActor::Frame* steered = sRobot.At(340);
    if (!steered) return Failed("the run is too short");
    if (north->z > steered->z - 150.0f) return Failed("the robot did not walk north");
    if (east->x < north->x + 100.0f) return Failed("the robot did not walk east");

    // The jump off: the hero is back on the ground, the robot has no driver.
    if (seen.back().y > 5.0f || seen.back().state == ACTORSTATE_Driver) return Failed("did not get off the robot");
    if (last->driven) return Failed("the robot still has a driver");
    // Five seconds of wild fire later it dies where it stands: it falls as its
    // line is printed and walks no further.
    if (gWatched.Printed("Actor: TestRobot 30 dies") != 1) return Failed("the robot did not die");
    if (const char* wrong = sRobot.DeathNotShown()) return Failed(wrong);
    return 0;
}

TEST(SampleLevelRobot, TheHeroJumpsOntoTheRobotAndDrivesIt) {
    sRobot.frames.clear();
    sHero.clear();
    // Frame 600: the hero riding the grey robot across the steel plates of the
    // yard, its striped border and walls beyond, under the sky.
    ExpectWatchedLevelPasses("robot", "robot.txt", 900, Check, "t7", Watch, {600, "t7_robot_frame600.png"});
}

}  // namespace
}  // namespace robot
