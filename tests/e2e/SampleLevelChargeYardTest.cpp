// The charge yard, the sample level "t75" (data/input/ride10_charge.txt): the
// hero jumps onto the rolling robot's head and drives it; the melee button
// held starts a super charge, which re-seats the hero on the charging ball;
// fifteen shakes of the remote fill it, and letting the button go throws the
// hero off while the ball charges on, striking the dummy up its lane. The
// level's script straps the trooper's jet-pack on and takes it off again, and
// kills the dummy standing in the yard's pit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace chargeyard {
namespace {

// The rolling robot's unique id in "t75_a.lv3".
WatchedActor sRoller(40, "roller");

void Watch(int) { sRoller.Record(); }

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    for (size_t i = 1; i < sRoller.frames.size(); i++)
        if (sRoller.frames[i].state != sRoller.frames[i - 1].state)
            fprintf(stderr, "  frame %d: roller state %d\n", sRoller.frames[i].frame, sRoller.frames[i].state);
    return sRoller.Failed("chargeyard", what);
}

int Check() {
    if (!gWatched.InOrder({"Level t75 start script", "Actor: T75Trooper 70 straps its jet-pack on",
                           "Actor: T75Trooper 70 takes its jet-pack off", "Actor: TestDummy 81 dies"}))
        return Failed("the script's jet-pack and the pit's kill");
    if (!gWatched.InOrder({"Actor: T75Hero 1 drives T75Roller 40 at (450, 0, 350)",
                           "Actor: T75Roller 40 starts a super charge with T75Hero 1 on its head",
                           "Actor: T75Hero 1 has charged T75Roller 40 full",
                           "Actor: T75Roller 40 lets its super charge go and throws T75Hero 1 off"}))
        return Failed("the ride, the super charge, its fill and its release");
    if (gWatched.Printed("Actor: TestDummy 41 took 100 damage from T75Roller 40: health 100 -> 0") != 1)
        return Failed("the charging ball did not strike the dummy up its lane");
    // The ball charges after its release (the hero thrown off) and leaves the charge later.
    const auto charge = sRoller.Span(ACTORSTATE_Charge);
    if (charge.first == 0 || charge.first > 500) return Failed("the ball never charged");
    if (sRoller.frames.back().state == ACTORSTATE_Charge) return Failed("the ball never left its charge");
    return 0;
}

TEST(SampleLevelChargeYard, TheHeroSuperChargesTheRollingRobot) {
    sRoller.frames.clear();
    // Frame 600: the hero on the charging ball, the dummies up its lane.
    ExpectWatchedLevelPasses("chargeyard", "ride10_charge.txt", 900, Check, "t75", Watch,
                             {600, "t75_charge_frame600.png"});
}

}  // namespace
}  // namespace chargeyard
