// The combat yard, the sample level "t29" (data/input/combat3_yard.txt): the
// player character, the hold hero ("TestHeroHold"), swings its sword (B) at
// the force crate ahead of it, a force prop of its own class, whose push of
// the force throws the crate north over the dummy beyond it, which braces
// itself. Then the hero turns west and pushes the stun dummy with the force
// (Z): the dummy reels from the push's blow and, at its reel's "Stun" event,
// stands dazed for two seconds. Meanwhile the caster strikes its post with
// arcs of its lightning gun and the taunter taunts the hero (an emote).
// In the second run (data/input/combat3_shatter.txt) the hero walks east over
// the relic, an artefact, which it takes, and swings at the force barrel, a
// destructable that the push of the force throws and that breaks into shards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace combatyard {
namespace {

// The unique ids in "t29_a.lv3": the crate's dummy, the stun dummy, the
// taunter and the crate.
WatchedActor sCrateDummy(83, "crate dummy");
WatchedActor sStun(85, "stun dummy");
WatchedActor sTaunter(94, "taunter");
constexpr int kCrateId = 84;
const float kCrateX = 0.0f, kCrateZ = 150.0f;
float sCrateFarthest = 0.0f;  // how far the crate came from its place
WatchedFlight sCrateFlight{kCrateId, 83, kCrateX, kCrateZ};

void Watch(int) {
    sCrateDummy.Record();
    sStun.Record();
    sTaunter.Record();
    if (GameEntity* crate = World::Find(kCrateId)) {
        const QVVector3 p = crate->GetPos();
        sCrateFarthest = std::max(sCrateFarthest, std::hypot(p.x - kCrateX, p.z - kCrateZ));
    }
    sCrateFlight.Record();
}

int Failed(const char* what) { return sStun.Failed("combat yard", what); }

int Check() {
    if (gWatched.seen.empty()) return Failed("no player character");
    if (!gWatched.InOrder({"AI: T29Taunter 94 targets TestHeroHold 1", "AI: T29Caster 92 targets T29Post 93",
                           "Actor: T29StunDummy 85 took 20 damage from TestHeroHold 1: health 300 -> 280"}))
        return Failed("the taunt, the caster's aim and the push's blow were not reported once each, in order");
    // Each frame of an arc burns the frame's share of 20 a second into the post.
    const long burns = gWatched.PrintedStarting("Actor: T29Post 93 took 0.333");
    fprintf(stderr, "combat yard: %ld frames of arcs on the post\n", burns);
    if (burns < 30) return Failed("the caster's arcs did not strike the post");
    // The swing (the press at frame 180) throws the crate from its place; the
    // dummy beyond it braces itself against the push.
    fprintf(stderr, "combat yard: the crate came %.0f from its place\n", sCrateFarthest);
    if (sCrateFarthest < 200.0f) return Failed("the crate did not fly");
    // It flies in an arc, up over the straight line to the dummy's chest.
    fprintf(stderr, "combat yard: the crate rose %.0f above the line to the dummy's chest\n", sCrateFlight.rise);
    if (sCrateFlight.rise < 0.0f) return Failed("the crate did not arc");
    const auto braced = sCrateDummy.Span(ACTORSTATE_ForceControlled);
    if (braced.first < 180 || braced.first > 230) return Failed("the crate's dummy did not brace itself at the swing");
    // The push (the press at frame 360): the stun dummy is dazed for its two
    // seconds, then stands again with the rest of its health.
    const auto dazed = sStun.Span(ACTORSTATE_Stunned);
    fprintf(stderr, "combat yard: stun dummy dazed %d-%d\n", dazed.first, dazed.second);
    if (dazed.first < 360 || dazed.first > 420) return Failed("the stun dummy was not dazed by the push");
    if (dazed.second - dazed.first < 110) return Failed("the daze was cut short");
    if (sStun.frames.back().state == ACTORSTATE_Stunned) return Failed("the stun dummy did not stand again");
    // The taunter's emote, again and again.
    if (sTaunter.Span(ACTORSTATE_Emote).first == 0) return Failed("the taunter did not taunt");
    return 0;
}

TEST(SampleLevelCombatYard, TheHeroThrowsTheCrateAndDazesADummyWhileTheCasterStrikesItsPost) {
    sCrateDummy.frames.clear();
    sStun.frames.clear();
    sTaunter.frames.clear();
    sCrateFarthest = 0.0f;
    sCrateFlight.rise = 0.0f;
    // Frame 420: the hero turned west, its sword out, before the stun dummy
    // standing dazed in its block; the crate's dummy beyond the hero's bars,
    // the crate fallen by the north wall, the caster and its post, the relic,
    // the barrel and its dummy on the left, the taunter on the right, in the
    // brick-walled yard.
    ExpectWatchedLevelPasses("combatyard", "combat3_yard.txt", 600, Check, "t29", Watch,
                             {420, "t29_combatyard_frame420.png"});
}

// The second run: the relic taken, then the swing's push, which throws the
// dummy back and breaks the barrel (it breaks at the push: the sword's blow
// before it is less than its health).
int ShatterCheck() {
    if (gWatched.seen.empty()) return gWatched.Failed("shatter", "no player character");
    if (!gWatched.InOrder({"Artefact: T29Relic 86 (artefact 7) collected by TestHeroHold 1",
                           "Actor: TestForceDummy 88 thrown back by the player's force push",
                           "Destructable: T29Barrel 87 destroyed (PropDestroyed)", "barrel shattered"}))
        return gWatched.Failed("shatter", "the relic, the push and the barrel's break were not reported once each, in order");
    if (gWatched.PrintedStarting("Actor: TestForceDummy 88 dies") != 0) return gWatched.Failed("shatter", "the dummy died");
    return 0;
}

TEST(SampleLevelCombatYard, TheHeroTakesTheRelicAndThePushBreaksTheBarrel) {
    // Frame 345: the hero east of its bars, its sword out after the swing,
    // the relic taken, a shard of the barrel on the floor where the barrel
    // stood, the barrel's dummy pushed back beyond it.
    ExpectWatchedLevelPasses("shatter", "combat3_shatter.txt", 600, ShatterCheck, "t29", nullptr,
                             {345, "t29_shatter_frame345.png"});
}

}  // namespace
}  // namespace combatyard
