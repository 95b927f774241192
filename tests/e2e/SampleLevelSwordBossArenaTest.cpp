// The sword boss's second arena, the sample level "t49"
// (data/input/bosses6_varkos.txt): the player character walks into the
// trigger before it, which starts the sword boss's fight at its second stage.
// The boss walks to the arena's middle, the hero walks up to it and swings
// its sword; attacked, the boss goes back to the middle to gather the force
// (the fight's event "ActivateFightState"), lets go a large force blast and
// calls down the lightning (the event "ActivateMorrakLightning").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace swordbossarena {
namespace {

// The boss made at load is placed by the fight's spawn point and then
// carries the fight's id (80) plus 3293274.
WatchedActor sBoss(3293354, "sword boss");

void Watch(int) { sBoss.Record(); }

int Failed(const char* what) {
    for (const std::string& line : gWatched.out) fprintf(stderr, "  %s\n", line.c_str());
    return sBoss.Failed("sword boss arena", what);
}

// The first frame (index) at which the boss is in `state`, or the end.
size_t FirstIn(int state) {
    for (size_t i = 0; i < sBoss.frames.size(); i++)
        if (sBoss.frames[i].state == state) return i;
    return sBoss.frames.size();
}

int Check() {
    if (!gWatched.InOrder({"Level t49 start script", "boss fight", "Spawn: T49Varkos 10000 spawned by 80 at (0, 0, -500)",
                           "Varkos calls down the lightning"}))
        return Failed("the trigger starts the fight and the boss calls down the lightning once");
    // Attacked, it goes to the middle to gather the force before the lightning (and again after it).
    const std::vector<std::string>& out = gWatched.out;
    const auto gather = std::find(out.begin(), out.end(), "Varkos goes to the middle to gather the force");
    const auto called = std::find(out.begin(), out.end(), "Varkos calls down the lightning");
    if (gather == out.end() || gather > called) return Failed("the boss did not gather the force before its lightning");
    if (sBoss.frames.empty()) return Failed("no boss");
    // The fight state's blast comes before its lightning.
    const size_t blast = FirstIn(ACTORSTATE_ForceBlast), lightning = FirstIn(ACTORSTATE_MorrakLightning);
    if (blast == sBoss.frames.size() || lightning == sBoss.frames.size() || lightning < blast)
        return Failed("no force blast followed by the lightning");
    return 0;
}

TEST(SampleLevelSwordBossArena, AttackedTheSwordBossBlastsAndCallsDownTheLightning) {
    sBoss.frames.clear();
    // Frame 600: the arena from the south, the sword boss in ivory near the
    // middle and the hero before it, swinging.
    ExpectWatchedLevelPasses("swordbossarena", "bosses6_varkos.txt", 1200, Check, "t49", Watch,
                             {600, "t49_varkos_frame600.png"});
}

}  // namespace
}  // namespace swordbossarena
