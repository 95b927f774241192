// The stomp yard, the sample level "t64": the stomping machine, whose attack
// data gives its stomp as an actor state by number, walks up to the hero and
// the training dummy beside it and stomps; each stamp hurts every actor round
// it, the dummy until it dies, while the hero's auto-block turns its hits.
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace stompyard {
namespace {

int Failed(const char* what) { return gWatched.Failed("stompyard", what); }

int Check() {
    // Three stamps, the first two reaching both of the dummy's bodies and the
    // hero, the third after the dummy has died.
    if (gWatched.Printed("Actor: T64Stomper 30 stomps: 4 hits on the actors round it") != 2 ||
        gWatched.Printed("Actor: T64Stomper 30 stomps: 3 hits on the actors round it") != 1)
        return Failed("the three stamps");
    // A stamp hurts by 20 a hit and names no one (the machine has no driver).
    if (!gWatched.InOrder({
            "Actor: TestDummy 20 took 20 damage: health 100 -> 80",
            "Actor: TestDummy 20 took 20 damage: health 80 -> 60",
            "Actor: TestDummy 20 took 20 damage: health 60 -> 40",
            "Actor: TestDummy 20 took 20 damage: health 40 -> 20",
            "Actor: TestDummy 20 dies",
        }))
        return Failed("the dummy's hurts");
    if (gWatched.Printed("Actor: TestHero 1 blocked a hit") != 3) return Failed("the hero's blocks");
    return 0;
}

TEST(SampleLevelStompYard, TheMachineStompsHurtingTheActorsRoundIt) {
    // Frame 330: the machine at its first stamp beside the dummy and the hero.
    ExpectWatchedLevelPasses("stompyard", "states1_stomp.txt", 600, Check, "t64", nullptr,
                             {330, "t64_stomp_frame330.png"});
}

}  // namespace
}  // namespace stompyard
