// The sorceress hurt, the sample level "t55" (data/input/bosshurt_nyxa.txt):
// the player character walks into the trigger that starts the fight of a
// sorceress who closes in within reach of its blade. Its blows hurt her, she
// flinches from the first and blocks the next; the second that hurts her makes
// a whole hit, which her fight goal answers with a force blast and a leap to
// the arena's middle, where she summons a helper.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace sorceresshurt {
namespace {

// The boss made at load carries the fight's id (70) plus 3293274 once spawned.
WatchedActor sBoss(3293344, "sorceress");

void Watch(int) { sBoss.Record(); }

int Failed(const char* what) {
    for (const std::string& line : gWatched.out) fprintf(stderr, "  %s\n", line.c_str());
    return sBoss.Failed("sorceress hurt", what);
}

// The first recorded frame (index) at or after `from` in `state`, or the end.
size_t FirstIn(int state, size_t from = 0) {
    for (size_t i = from; i < sBoss.frames.size(); i++)
        if (sBoss.frames[i].state == state) return i;
    return sBoss.frames.size();
}

int Check() {
    if (!gWatched.InOrder({"Level t55 start script", "boss fight", "Spawn: T55Nyxa 10000 spawned by 70 at (0, 0, -500)",
                           "Nyxa leaps at the hero", "Actor: T55Nyxa 10000 took 25 damage from TestHero 1: health 120 -> 95",
                           "Actor: T55Nyxa 10000 blocked a hit from TestHero 1",
                           "Actor: T55Nyxa 10000 took 25 damage from TestHero 1: health 95 -> 70",
                           "Nyxa leaps to the middle", "Nyxa summons a helper"}))
        return Failed("the hero's blows hurt her, she blocks one, and the whole hit sends her to the middle to summon");
    // Only the whole hit (two blows of half a hit each) sends her away: one leap to the middle.
    if (gWatched.Printed("Nyxa leaps to the middle") != 1) return Failed("not one leap to the middle");
    if (sBoss.frames.empty()) return Failed("no boss");
    // The first blow makes her flinch; the whole hit makes her blast before she leaps.
    const size_t flinch = FirstIn(ACTORSTATE_Flinch), blast = FirstIn(ACTORSTATE_ForceBlast, flinch);
    if (flinch == sBoss.frames.size()) return Failed("she never flinched");
    if (blast == sBoss.frames.size()) return Failed("no force blast after her flinch");
    return 0;
}

TEST(SampleLevelSorceressHurt, TheHerosBlowsHurtTheSorceressUntilAWholeHitSendsHerToTheMiddle) {
    sBoss.frames.clear();
    // Frame 880: the arena from the south, the sorceress in crimson north of the
    // striped middle after her leap, the hero south of it, the boss's meter short
    // of its red end.
    ExpectWatchedLevelPasses("sorceresshurt", "bosshurt_nyxa.txt", 1000, Check, "t55", Watch,
                             {880, "t55_nyxa_frame880.png"});
}

}  // namespace
}  // namespace sorceresshurt
