// The sorceress's last stage, the sample level "t49_a"
// (data/input/bosses6_nyxa_throw.txt): the player character walks into the
// trigger before the arena, which starts the fight of the sorceress
// "TestNyxa" at its last stage. She blasts, leaps to the arena's middle and on
// to the cave spot in the north ("NyxaJumpToCentre", "NyxaJumpToCave"),
// throws at the hero three times with the force, the crates' spawner placing
// the crate she flings, summons a helper and pauses; the hero runs into the
// trigger round the middle, which calls her out of her pause.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace sorceresslaststage {
namespace {

// The boss made at load carries the fight's id (70) plus 3293274.
WatchedActor sNyxa(3293344, "sorceress");

void Watch(int) { sNyxa.Record(); }

int Failed(const char* what) {
    for (const std::string& line : gWatched.out) fprintf(stderr, "  %s\n", line.c_str());
    return sNyxa.Failed("sorceress last stage", what);
}

int Check() {
    if (!gWatched.InOrder({"Level t49_a start script", "boss fight", "Spawn: TestNyxa 10000 spawned by 70 at (0, 0, -500)",
                           "AI: TestNyxa 10000 targets TestHero 1", "Nyxa leaps to the middle", "Nyxa leaps to the cave",
                           "Nyxa summons a helper",
                           "Spawn: TestDummy 10001 spawned by 75 at (-400, 0, -200)", "the hero calls out the sorceress"}))
        return Failed("the leaps, the summons and the call out of the pause");
    // The spawner places the crate she flings (again once she is out of her pause).
    if (gWatched.Printed("PropSpawner: 20 placed prop 0 at (250, 100, -700)") < 1) return Failed("no crate to throw");
    // Three throws before the summons, and more once she is called out of her pause.
    int throws = 0;
    for (size_t i = 1; i < sNyxa.frames.size(); i++)
        if (sNyxa.frames[i].state == ACTORSTATE_ForceThrow && sNyxa.frames[i - 1].state != ACTORSTATE_ForceThrow) throws++;
    fprintf(stderr, "sorceress: %d throws\n", throws);
    if (throws < 3) return Failed("fewer than three throws");
    return 0;
}

TEST(SampleLevelSorceressLastStage, TheSorceressLeapsToTheCaveThrowsThriceAndSummons) {
    sNyxa.frames.clear();
    // Frame 600: the arena from the south, the sorceress on her cave spot in
    // the north, the crate beside her, the hero in the south.
    ExpectWatchedLevelPasses("sorceresslaststage", "bosses6_nyxa_throw.txt", 1200, Check, "t49_a", Watch,
                             {600, "t49_a_nyxa_frame600.png"});
}

}  // namespace
}  // namespace sorceresslaststage
