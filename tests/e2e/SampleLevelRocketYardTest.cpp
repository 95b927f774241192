// The rocket yard, the sample level "t59": the player character raises its
// launcher with the secondary fire and fires it with the primary fire; the
// launch's "Fire" event lets the rocket go and its blast hurts the rocketeer
// to the north. The rocketeer's own rockets then fly at the hero and their
// blasts hurt it.
#include <gtest/gtest.h>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace rocketyard {
namespace {

int Failed(const char* what) { return gWatched.Failed("rocketyard", what); }

int Check() {
    // The hero aims and fires its launcher: it spends frames in the secondary
    // fire, and the one rocket it fires is the rocketeer's only hurt.
    if (gWatched.In(ACTORSTATE_FireSecondary).empty()) return Failed("the hero never aimed its launcher");
    if (!gWatched.InOrder({
            "Actor: the player's first secondary fire",
            "Actor: T59Rocketeer 30 took 25 damage from T59Hero 1: health 200 -> 175",
        }))
        return Failed("the hero's rocket striking the rocketeer");
    if (gWatched.PrintedStarting("Actor: T59Rocketeer 30 took ") != 1) return Failed("the rocketeer hurt more than once");
    // The rocketeer's rockets, slow and without a fall, reach the hero.
    if (gWatched.PrintedStarting("Actor: T59Hero 1 took 30 damage from T59Rocketeer 30") < 2)
        return Failed("the rocketeer's rockets striking the hero");
    return 0;
}

TEST(SampleLevelRocketYard, TheHeroesLauncherAndTheRocketeersRocketsStrike) {
    // Frame 600: the yard from behind the hero, the rocketeer to the north.
    ExpectWatchedLevelPasses("rocketyard", "datagaps_rockets.txt", 900, Check, "t59", nullptr,
                             {600, "t59_rockets_frame600.png"});
}

}  // namespace
}  // namespace rocketyard
