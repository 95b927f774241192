// The sword boss hurt, the sample level "t56" (data/input/bosshurt_varkos.txt):
// the player character walks into the trigger that starts the fight of a
// sword boss that closes in within reach of its blade. Between the boss's
// gatherings of the force and its lightning, the hero's blows hurt it three
// times and it blocks two; its health follows its count of hits (half a hit
// a blow that hurts it) and it flinches from the blows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace swordbosshurt {
namespace {

// The boss made at load carries the fight's id (80) plus 3293274 once spawned.
WatchedActor sBoss(3293354, "sword boss");

void Watch(int) { sBoss.Record(); }

int Failed(const char* what) {
    for (const std::string& line : gWatched.out) fprintf(stderr, "  %s\n", line.c_str());
    return sBoss.Failed("sword boss hurt", what);
}

int Check() {
    // After a blow the health is set from the hits counted: 100 x (1 - 0.5 / 3) - 0.5 after the first.
    if (!gWatched.InOrder({"Level t56 start script", "boss fight", "Spawn: T56Varkos 10000 spawned by 80 at (0, 0, -500)",
                           "Actor: T56Varkos 10000 took 25 damage from TestHero 1: health 100 -> 75",
                           "Actor: T56Varkos 10000 took 25 damage from TestHero 1: health 82.8333 -> 57.8333",
                           "Actor: T56Varkos 10000 took 25 damage from TestHero 1: health 66.1667 -> 41.1667"}))
        return Failed("the hero's blows hurt the boss three times");
    if (gWatched.Printed("Actor: T56Varkos 10000 blocked a hit from TestHero 1") != 2)
        return Failed("the boss did not block two blows");
    if (gWatched.Printed("Varkos calls down the lightning") == 0) return Failed("no lightning");
    bool flinched = false;
    for (const WatchedActor::Frame& f : sBoss.frames) flinched = flinched || f.state == ACTORSTATE_Flinch;
    if (!flinched) return Failed("the boss never flinched");
    return 0;
}

TEST(SampleLevelSwordBossHurt, TheHerosBlowsHurtTheSwordBossWhichBlocksAndFlinches) {
    sBoss.frames.clear();
    // Frame 1200: the arena from the south, the sword boss in ivory and the hero
    // at blows north of the striped middle, the boss's meter short of its red end.
    ExpectWatchedLevelPasses("swordbosshurt", "bosshurt_varkos.txt", 1300, Check, "t56", Watch,
                             {1200, "t56_varkos_frame1200.png"});
}

}  // namespace
}  // namespace swordbosshurt
