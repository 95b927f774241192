// The turret yard, the sample level "t74" (data/input/ride12b_turrets.txt):
// the three-legged robot with four turrets walks up to the hero and stomps,
// its guns letting go of their aim as the leg comes down and the robot
// settling in its own state after the stomp; the hero walks west through the
// trigger that turns the robot's turrets away and the one that gives them back
// their targets, to the stomping machine, whose stamp's shock wave shakes the
// hero's remote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace turretyard {
namespace {

// The unique ids of "t74_a.lv3".
WatchedActor sRobot(50, "three-legged robot");

void Watch(int) { sRobot.Record(); }

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0 || line.rfind("Turret: ", 0) == 0 || line.rfind("the hero", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    return sRobot.Failed("turret yard", what);
}

int Check() {
    if (sRobot.frames.empty()) return Failed("no robot");
    // Each of the four turrets lets go of its aim at the stomp, once.
    for (const char* node : {"Head", "L_UpperArm", "R_UpperArm", "Spine"}) {
        const std::string line = std::string("Turret: the turret on ") + node + " of T74Trispindle 50 stops aiming";
        if (gWatched.Printed(line.c_str()) != 1) return Failed("a turret did not let go of its aim once");
    }
    if (!gWatched.InOrder({"Level t74 start script", "AI: T74Trispindle 50 targets T66Hero 1",
                           "Turret: the turret on Spine of T74Trispindle 50 stops aiming",
                           "Actor: T74Trispindle 50 settles", "the hero turns the turrets of the robot away",
                           "Actor: the turrets of T74Trispindle 50 stop targeting",
                           "the hero gives the turrets of the robot back their targets",
                           "Actor: the turrets of T74Trispindle 50 target again",
                           "AI: T74Stomper 60 targets T66Hero 1"}))
        return Failed("the lines of the stomp, the settle and the two triggers");
    // The machine's stamps shake the remote, each once, after it took the hero as its target.
    if (gWatched.Printed("Actor: the shock wave of T74Stomper 60 shakes the remote of player 1") < 1 ||
        gWatched.out.end() == std::find(std::find(gWatched.out.begin(), gWatched.out.end(),
                                                  "AI: T74Stomper 60 targets T66Hero 1"),
                                        gWatched.out.end(),
                                        "Actor: the shock wave of T74Stomper 60 shakes the remote of player 1"))
        return Failed("the shock wave of the stomping machine");
    return 0;
}

TEST(SampleLevelTurretYard, TheRobotStompsAndSettlesItsTurretsTurnAwayAndBackAndTheShockWaveShakesTheRemote) {
    sRobot.frames.clear();
    // Frame 240: the robot's stomp over the hero, its front leg turned to it.
    ExpectWatchedLevelPasses("ride12b_turrets", "ride12b_turrets.txt", 700, Check, "t74", Watch,
                             {240, "t74_turrets_frame240.png"});
}

}  // namespace
}  // namespace turretyard
