// The boss arena of "t41" (data/input/drask5_volleys.txt): the player
// character walks into the trigger before it, which starts the second fight
// of the missile hover boss "T41DraskBoss". The boss belongs to the enemy
// team through its fight, so it targets the hero; it moves unseen between the
// hover nodes beside the hero, charges over it three times, and fires its
// volley of three at it, which ends in an unseen move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace bossvolleys {
namespace {

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("OrvanDrask: ", 0) == 0 || line.rfind("BossFight", 0) == 0 || line.rfind("AI: ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    fprintf(stderr, "boss volleys: %s\n", what);
    return 1;
}

int Check() {
    // The fight's boss (the fight's id 70 plus 3293274).
    const std::string boss = "OrvanDrask: T41DraskBoss 10000 ";
    if (!gWatched.InOrder({"Level t41 start script", "boss fight", "AI: T41DraskBoss 10000 targets TestHero 1"}))
        return Failed("the trigger starts the fight and the boss targets the hero");
    // Its lines once the fight has placed it: it takes off first.
    const std::vector<std::string> placed = gWatched.After("Spawn: T41DraskBoss 10000 ");
    if (placed.empty() || std::find(placed.begin(), placed.end(), boss + "launches") == placed.end())
        return Failed("the boss takes off once placed");
    std::vector<std::string> moves;
    for (const std::string& line : placed)
        if (line.rfind(boss, 0) == 0 && line != boss + "launches") moves.push_back(line.substr(boss.size()));
    // A volley that did not end would leave the boss in it to the run's end:
    // the unseen move after it comes only once the volley is over.
    const std::vector<std::string> expected = {"moves unseen", "charges", "moves unseen", "charges",
                                               "moves unseen", "charges", "moves unseen", "fires its missiles",
                                               "moves unseen"};
    if (moves != expected) return Failed("three charges, then a volley, each after an unseen move, and the volley ends");
    return 0;
}

TEST(SampleLevelBossVolleys, TheMissileBossTargetsTheHeroAndEndsItsVolley) {
    // Frame 1000: the hero standing on the arena's plates south of the
    // middle, the boss hovering north of it,
    // the boss's health meter along the bottom of the screen.
    ExpectWatchedLevelPasses("bossvolleys", "drask5_volleys.txt", 1200, Check, "t41", nullptr,
                             {1000, "t41_drask5_frame1000.png"});
}

}  // namespace
}  // namespace bossvolleys
