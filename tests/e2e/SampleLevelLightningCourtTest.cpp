// The lightning court, the sample level "t87" (data/input/combat12_lightning.txt):
// the hero takes the double-damage power-up and starts the sword boss's fight;
// its second blow in a row (each dealing twice its 25) brings the boss's force
// blast and its lightning. Zapped with B held, the hero gathers the lightning
// into a ball, holds it and throws it as B is let go; the boss, which takes the
// first ball thrown, turns it back at the hero. The hero calls the sorceress in
// to take the boss's place, has the dummy's swing played, kills the dummy with
// two blows (its combo counting again) and walks into the fly-over. Its
// partner, the sorceress as the second player, dies on the deadly ground where
// it starts and comes back at the checkpoint by the sword bosses' respawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace lightningcourt {
namespace {

// The boss of the current stage carries the fight's id (80) plus 3293274 once spawned.
WatchedActor sBoss(3293354, "boss");
// The hero, and its partner, the second player (the sorceress), left to its AI.
WatchedActor sHero(1, "hero");
WatchedActor sPartner(2, "partner");

void Watch(int) {
    sBoss.Record();
    sHero.Record();
    sPartner.Record();
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out) fprintf(stderr, "  %s\n", line.c_str());
    return sBoss.Failed("lightning court", what);
}

int Check() {
    // The partner, killed on the deadly ground where it starts, comes back at
    // the checkpoint that the hero's start makes the active one, standing.
    if (!gWatched.InOrder({"Level t87 start script", "RespawnRegion: T87Partner 2 killed in respawn region 63",
                           "Checkpoint: checkpoint 62 is the active one",
                           "Checkpoint: T87Partner 2 respawned at checkpoint 62 (-700, 0, 450)"}))
        return Failed("the partner's death and its return at the checkpoint");
    const WatchedActor::Frame* back = sPartner.At(300);
    if (!back || back->state != ACTORSTATE_Idle || std::fabs(back->x + 700.0f) > 1.0f ||
        std::fabs(back->z - 450.0f) > 1.0f)
        return Failed("the partner does not stand at the checkpoint");
    if (!gWatched.InOrder({"Level t87 start script", "Collectable: T87DoubleDamage 61 collected by T87Hero 1",
                           "boss fight", "Spawn: T87Varkos 10000 spawned by 80 at (0, 0, 0)",
                           "Actor: T87Varkos 10000 took 50 damage from T87Hero 1: health 100 -> 50",
                           "Actor: T87Varkos 10000 took 50 damage from T87Hero 1: health 82.8333 -> 32.8333",
                           "Actor: T87Hero 1 gathers the lightning into a ball", "the hero turns the lightning back",
                           "Actor: T87Hero 1 throws the lightning ball at T87Varkos 10000",
                           "Varkos: T87Varkos 10000 turns the lightning ball back",
                           "Varkos: T87Varkos 10000 reflects the lightning at T87Hero 1"}))
        return Failed("the doubled blows, the lightning ball and its reflection in turn");
    if (!gWatched.InOrder({"Varkos: T87Varkos 10000 reflects the lightning at T87Hero 1",
                           "the hero calls the sorceress in", "Spawn: T87Nyxa 10001 spawned by 80 at (0, 0, 0)",
                           "BossFight: T87Fight 80 OnNextStage", "the sorceress takes the place of the sword boss",
                           "the dummy swings", "Actor: TestDummy 60 plays Biped_Swing1", "Actor: TestDummy 60 dies",
                           "fly over", "fly over done"}))
        return Failed("the sorceress, the dummy's swing and death and the fly-over in turn");
    // Two blows on the boss, then (its combo run out) two on the dummy.
    if (gWatched.Printed("Actor: the combo of T87Hero 1 counts 1 (Swing1, 3 s to the next)") != 2 ||
        gWatched.Printed("Actor: the combo of T87Hero 1 counts 2 (Swing1, 3 s to the next)") != 2)
        return Failed("the combo did not count two blows twice");

    // The boss's blast and lightning before the ball, its reflection after
    // it; the hero holds the ball in between.
    const int blast = sBoss.Span(ACTORSTATE_ForceBlast).first;
    const int lightning = sBoss.Span(ACTORSTATE_MorrakLightning).first;
    const auto reflect = sBoss.Span(ACTORSTATE_Override);
    if (!blast || !lightning || !reflect.first || !(blast < lightning && lightning < reflect.first))
        return Failed("the boss's blast, lightning and reflection in turn");
    const auto ball = sHero.Span(ACTORSTATE_LightningBall);
    if (ball.second - ball.first < 60) return Failed("the hero held the ball for less than a second");
    // The ball is gathered during the lightning; its throw's "Release" hits
    // the boss, which starts its reflection while the hero finishes the throw.
    if (ball.first < lightning || ball.first >= reflect.first || ball.second < reflect.first)
        return Failed("the ball was not gathered during the lightning and thrown at the boss");
    // The reflection runs its animation to its end (two thirds of a second).
    if (reflect.second - reflect.first < 30) return Failed("the reflection was cut short");
    return 0;
}

TEST(SampleLevelLightningCourt, TheHeroTurnsTheLightningIntoABallThatTheSwordBossReflects) {
    sBoss.frames.clear();
    sHero.frames.clear();
    sPartner.frames.clear();
    // Frame 600: the hero, in blue, holding the ball of lightning before the
    // sword boss in ivory in the arena's middle.
    ExpectWatchedLevelPasses("lightningcourt", "combat12_lightning.txt", 1400, Check, "t87", Watch,
                             {600, "t87_lightning_frame600.png"});
}

}  // namespace
}  // namespace lightningcourt
