// The force yard, the sample level "t67": the rocketeer of the rocket yard
// fires its slow rockets at a hero without a launcher; the push of the force
// in each swing of the hero finds the rocket in flight and turns it back at
// the rocketeer, whose own blast then hurts it, credited to the hero.
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace forceyard {
namespace {

int Failed(const char* what) { return gWatched.Failed("forceyard", what); }

int Check() {
    // Each of the three swings turns a rocket back, and each turned rocket
    // strikes the one who fired it, the blast counted for the hero.
    const std::string back = "Rocket: T59Rocket 0 sent back by T67Hero 1 at T59Rocketeer 30";
    if (gWatched.Printed(back) != 3) return Failed("three rockets turned back by the swings");
    if (!gWatched.InOrder({
            "Actor: T59Rocketeer 30 took 30 damage from T67Hero 1: health 200 -> 170",
            "Actor: T59Rocketeer 30 took 30 damage from T67Hero 1: health 170 -> 140",
            "Actor: T59Rocketeer 30 took 30 damage from T67Hero 1: health 140 -> 110",
        }))
        return Failed("the turned rockets striking the rocketeer");
    // Only the rocket that comes after the last swing reaches the hero.
    if (gWatched.PrintedStarting("Actor: T67Hero 1 took ") > 1) return Failed("the turned rockets striking the hero");
    return 0;
}

TEST(SampleLevelForceYard, TheSwingsPushTheRocketsBackAtTheRocketeer) {
    // Frame 540: the hero after its first swing, the rocketeer to the north.
    ExpectWatchedLevelPasses("forceyard", "combat9_turnback.txt", 900, Check, "t67", nullptr,
                             {540, "t67_turnback_frame540.png"});
}

}  // namespace
}  // namespace forceyard
