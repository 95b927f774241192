// The boss arena, the sample level "t31" (data/input/bosses_drask.txt): the
// player character walks into the trigger before it, which starts the fight
// of the missile hover boss "TestDraskBoss". The boss's second hover fight
// starts at its first stage: it takes to the air, moves unseen to its safe
// position and charges at the hero three times (the hero steps out of its way
// each time), then fires its missile volley.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace bossarena {
namespace {

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("OrvanDrask: ", 0) == 0 || line.rfind("BossFight", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    fprintf(stderr, "boss arena: %s\n", what);
    return 1;
}

int Check() {
    // The fight's boss (the fight's id 70 plus 3293274) takes off, then each
    // of its three charges follows an unseen move; the volley comes after the
    // fourth unseen move.
    const std::string boss = "OrvanDrask: TestDraskBoss 10000 ";
    if (!gWatched.InOrder({"Level t31 start script", "boss fight", "Spawn: TestDraskBoss 10000 spawned by 70 at (0, 300, 0)"}))
        return Failed("the trigger starts the fight and places the boss");
    // Its lines once the fight has placed it.
    std::vector<std::string> moves;
    for (const std::string& line : gWatched.After("Spawn: TestDraskBoss 10000 "))
        if (line.rfind(boss, 0) == 0) moves.push_back(line.substr(boss.size()));
    const std::vector<std::string> expected = {"launches",     "moves unseen", "charges", "moves unseen", "charges",
                                               "moves unseen", "charges",      "moves unseen", "fires its missiles"};
    if (moves != expected) return Failed("three unseen moves each with its charge, a fourth and the missile volley");
    // The boss made by the fight at load takes off once before the fight
    // places it, under the same id.
    if (gWatched.Printed("OrvanDrask: TestDraskBoss 10000 launches") != 2)
        return Failed("the boss takes off once as it is made and once in the fight");
    return 0;
}

TEST(SampleLevelBossArena, TheMissileBossMovesUnseenChargesThreeTimesAndFiresItsMissiles) {
    // Frame 400: the boss hovering by the arena's west wall as it shows
    // itself after an unseen move, the hero south-east of the middle.
    ExpectWatchedLevelPasses("bossarena", "bosses_drask.txt", 1200, Check, "t31", nullptr, {400, "t31_drask_frame400.png"});
}

}  // namespace
}  // namespace bossarena
