// The springer's yard, the sample level "t57": while the player character
// stands, its ally jumps at the hero's head (the hero's seat, a driver's jump
// target) from behind it and springs off again; the hero, a player's actor,
// is not ridden: it reacts and stands again.
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace springeryard {
namespace {

int Failed(const char* what) { return gWatched.Failed("springeryard", what); }

int Check() {
    if (!gWatched.InOrder({
            "Actor: TestSpringer 20 jumps onto a player's actor",
            "Actor: TestHeroCarrier 1 reacts to the actor that sprang off it",
        }))
        return Failed("the jump onto the hero and the hero's reaction");
    // A hero that is jumped on is not a mount that lost its driver: it lives.
    if (gWatched.Printed("Actor: TestHeroCarrier 1 dies") != 0) return Failed("the hero died");
    return 0;
}

TEST(SampleLevelSpringerYard, TheAllyJumpsOntoTheHeroAndSpringsOff) {
    // Frame 190: the springer in its leap beside the hero, in the steel yard.
    ExpectWatchedLevelPasses("springeryard", "moves7_springer.txt", 360, Check, "t57", nullptr,
                             {190, "t57_springer_frame190.png"});
}

}  // namespace
}  // namespace springeryard
