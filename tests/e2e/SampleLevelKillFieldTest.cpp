// The kill field, the sample level "t112": the hero walks into the trigger
// that starts the fight of the missile hover boss; five seconds later the
// trigger's timer switches on the kill field over the arena, which kills the
// boss flying in it: the boss leaves its own state machine for its death, its
// fight finishes and takes it out of the arena.
#include <gtest/gtest.h>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace killfield {
namespace {

// The boss's unique id once its fight has made it.
WatchedActor sBoss(3293344, "boss");

void Watch(int) { sBoss.Record(); }

int Check() {
    if (!gWatched.InOrder({"Level t112 start script", "boss fight",
                           "Spawn: T41DraskBoss 10000 spawned by 70 at (0, 300, 0)",
                           "OrvanDrask: T41DraskBoss 10000 charges", "the kill field of the arena is switched on",
                           "Actor: T41DraskBoss 10000 dies", "BossFight: T41DraskFight 70 OnFinish"}))
        return sBoss.Failed("killfield", "the fight, the kill field and the boss's death");
    // Until the field kills it the boss is left to its own machine; killed, it
    // leaves it for its death and the fight takes it out of the arena.
    if (sBoss.frames.empty() || sBoss.frames.back().frame > 590)
        return sBoss.Failed("killfield", "the boss taken out once dead");
    for (const WatchedActor::Frame& f : sBoss.frames)
        if (f.state != ACTORSTATE_Override) return sBoss.Failed("killfield", "the boss in its own machine until killed");
    return 0;
}

TEST(SampleLevelKillField, TheKillFieldKillsTheBossFlyingInIt) {
    sBoss.frames.clear();
    // Frame 570: the boss's health bar draining away under the arena.
    ExpectWatchedLevelPasses("killfield", "drask_killfield.txt", 600, Check, "t112", Watch,
                             {570, "t112_killfield_frame570.png"});
}

}  // namespace
}  // namespace killfield
