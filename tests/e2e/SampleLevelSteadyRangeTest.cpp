// The steady range, the sample level "t201" (data/input/range20_steady.txt):
// the crouch range's gunner kneels and fires along the line north-east, where
// its three bolts of 10 bring the near target down for 250 force points; it
// spends them in the pause menu's shop on the steady hand (the combat
// catalogue's second item), kneels again and fires along the same line at the
// far target, each bolt from the crouch now the blaster's 10 times the steady
// hand's 1.5.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/GameUser/SaveGameData.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace steadyrange {
namespace {

// The player's unique id in "t201_a.lv3".
WatchedActor sGunner(1, "gunner");
unsigned sCombatBought = 0;

void Watch(int) {
    sGunner.Record();
    sCombatBought = g_SaveGameData.boughtData.combatBought;
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Shop: ", 0) == 0 || line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return sGunner.Failed("steady range", what);
}

int Check() {
    if (!gWatched.InOrder({"Actor: T201PrizeDummy 42 took 10 damage from T152Gunner 1: health 30 -> 20",
                           "Actor: T201PrizeDummy 42 dies", "Shop: bought \"COMBAT_STEADYHAND\" for 250 points",
                           "PauseMenu: closed", "Actor: T201PrizeDummy 42 is gone",
                           "Actor: TestRangeDummy 43 took 15 damage from T152Gunner 1: health 400 -> 385"}))
        return Failed("the lines of the near target, the shop and the far target");
    if (sCombatBought != 1u << 1) {
        fprintf(stderr, "combat purchases 0x%x\n", sCombatBought);
        return Failed("the save data does not hold the steady hand alone");
    }
    // Each bolt the far target takes was fired kneeling (the steady hand's
    // blows), and it takes nothing else.
    const long steady = gWatched.PrintedStarting("Actor: TestRangeDummy 43 took 15 damage from T152Gunner 1");
    if (steady < 3 || gWatched.PrintedStarting("Actor: TestRangeDummy 43 took ") != steady)
        return Failed("the far target did not take the steady hand's blows alone");
    // The gunner knelt to fire at the far target.
    const std::pair<int, int> crouch = sGunner.Span(ACTORSTATE_CrouchingFire);
    if (crouch.first == 0 || crouch.second < 830) return Failed("the gunner did not kneel to fire at the end");
    return 0;
}

TEST(SampleLevelSteadyRange, ACrouchingPlayersBoltCarriesTheSteadyHandBought) {
    sGunner.frames.clear();
    sCombatBought = 0;
    // Frame 870: the gunner firing from its crouch along the line north-east,
    // a bolt striking the far target.
    ExpectWatchedLevelPasses("steady range", "range20_steady.txt", 1000, Check, "t201", Watch,
                             {870, "t201_steady_frame870.png"});
}

}  // namespace
}  // namespace steadyrange
