// The sorceress's arena, the sample level "t42" (data/input/bosses5_nyxa.txt):
// the player character walks into the trigger before it, which starts the
// fight of the sorceress "TestNyxa". Her fight goal starts at its second
// stage: she blasts, leaps to her spot near the hero (the fight's event
// "NyxaJumpToPlayer") and turns to face it, waiting for it to come close; the
// hero walks up to her, close enough for her to take up the sword fight, and
// swings its sword.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace sorceressarena {
namespace {

int Failed(const char* what) {
    for (const std::string& line : gWatched.out) fprintf(stderr, "  %s\n", line.c_str());
    fprintf(stderr, "sorceress arena: %s\n", what);
    return 1;
}

int Check() {
    // The boss made at load is placed by the fight's spawn point and then
    // carries the fight's id (70) plus 3293274.
    if (!gWatched.InOrder({"Level t42 start script", "boss fight", "Spawn: TestNyxa 10000 spawned by 70 at (0, 0, -500)",
                           "AI: TestNyxa 10000 targets TestHero 1", "Nyxa leaps at the hero"}))
        return Failed("the trigger starts the fight, the sorceress targets the hero and leaps near it");
    // Untouched, she never leaps to the middle nor summons.
    if (gWatched.Printed("Nyxa leaps to the middle") != 0 || gWatched.Printed("Nyxa summons a helper") != 0)
        return Failed("no leap to the middle and no summons without a hit");
    return 0;
}

TEST(SampleLevelSorceressArena, TheSorceressBlastsAndLeapsToHerSpotNearTheHero) {
    // Frame 600: the sorceress in crimson at her spot south of the arena's
    // middle fighting the hero just south of her, sparks between their blades.
    ExpectWatchedLevelPasses("sorceressarena", "bosses5_nyxa.txt", 900, Check, "t42", nullptr,
                             {600, "t42_nyxa_frame600.png"});
}

}  // namespace
}  // namespace sorceressarena
