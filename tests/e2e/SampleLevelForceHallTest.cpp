// The force hall, the sample level "t22" (data/input/combat2_hold.txt): the
// player character, the hold hero ("TestHeroHold"), lifts the dummy straight
// ahead with the force (Z held) in the dummy's hold event "Lift": the hero
// holds (its state "ForceUsing"), the dummy hangs in the force (its state
// "ForceControlled") until the press ends and the hero lets go. Then the hero
// turns to the force crate beside it and swings its sword (B), whose push of
// the force throws the crate at the steady dummy beyond it: the dummy
// braces itself against the push (held in place, "ForceControlled") and the
// crate strikes it. Each of these says a line. Last the hero turns to the
// stab dummy behind it and swings again: the swing is a stab, from which the
// dummy reels (its state "StabFlinch") without losing health.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace forcehall {
namespace {

// The unique ids in "t22_a.lv3": the held dummy, the steady dummy, the stab
// dummy and the crate.
WatchedActor sHeld(81, "held dummy");
WatchedActor sSteady(83, "steady dummy");
WatchedActor sStab(85, "stab dummy");
constexpr int kCrateId = 84;
const float kCrateX = -250.0f, kCrateZ = 300.0f;
float sCrateFarthest = 0.0f;  // how far the crate came from its place (it stands on the floor)
WatchedFlight sCrateFlight{kCrateId, 83, kCrateX, kCrateZ};

void Watch(int) {
    sHeld.Record();
    sSteady.Record();
    sStab.Record();
    if (GameEntity* crate = World::Find(kCrateId)) {
        const QVVector3 p = crate->GetPos();
        sCrateFarthest = std::max(sCrateFarthest, std::hypot(p.x - kCrateX, p.y, p.z - kCrateZ));
    }
    sCrateFlight.Record();
}

int Failed(const char* what) {
    sHeld.Failed("force hall", what);
    return sSteady.Failed("force hall", what);
}

// The same for the player character (seen from the level's start to the
// last frame).
std::pair<int, int> HeroSpan(int state) {
    const std::vector<WatchedFrame>& seen = gWatched.seen;
    const int offset = gWatched.frames - (int)seen.size() + 1;
    int first = 0, last = 0;
    for (size_t i = 0; i < seen.size(); i++)
        if (seen[i].state == state) {
            if (!first) first = (int)i + offset;
            last = (int)i + offset;
        }
    return {first, last};
}

int Check() {
    if (gWatched.seen.empty()) return Failed("no player character");
    if (!gWatched.InOrder({"Actor: TestHeroHold 1 holds TestHoldDummy 81 with the force (\"Lift\")",
                           "Actor: TestHeroHold 1 lets go of TestHoldDummy 81",
                           "ForceProp: HallCrate 84 thrown by TestHeroHold 1 at TestSteadyDummy 83",
                           "Actor: TestSteadyDummy 83 took 10 damage from TestHeroHold 1: health 100 -> 90"}))
        return Failed("the hold, the release, the throw and the blow were not reported once each, in order");
    if (gWatched.PrintedStarting("Actor: TestHoldDummy 81 took") != 0) return Failed("the held dummy was hurt");
    // The hold: from the press (frame 120) to the release (frame 240), both
    // of them in their states of the hold, and not again.
    const auto holding = HeroSpan(ACTORSTATE_ForceUsing), held = sHeld.Span(ACTORSTATE_ForceControlled);
    fprintf(stderr, "force hall: hero holding %d-%d, dummy held %d-%d\n", holding.first, holding.second, held.first,
            held.second);
    if (holding.first < 120 || holding.first > 126 || held.first < 120 || held.first > 126)
        return Failed("the hold did not start at the press");
    if (holding.second < 235 || holding.second > 260 || held.second < 235 || held.second > 300)
        return Failed("the hold did not end with the press");
    // The push that throws the crate: the steady dummy braces itself where it
    // stands; the crate flies from its place.
    const auto braced = sSteady.Span(ACTORSTATE_ForceControlled);
    if (braced.first < 400 || braced.first > 440) return Failed("the steady dummy did not brace itself at the swing");
    const WatchedActor::Frame& last = sSteady.frames.back();
    if (std::hypot(last.x + 380.0f, last.z - 300.0f) > 20.0f) return Failed("the steady dummy was moved");
    fprintf(stderr, "force hall: the crate came %.0f from its place\n", sCrateFarthest);
    if (sCrateFarthest < 40.0f) return Failed("the crate did not fly");
    // It flies in an arc, up over the straight line to the dummy's chest.
    fprintf(stderr, "force hall: the crate rose %.0f above the line to the dummy's chest\n", sCrateFlight.rise);
    if (sCrateFlight.rise < 0.0f) return Failed("the crate did not arc");
    // The stab (the press at frame 520): the dummy reels, unhurt, and stands again.
    const auto reeling = sStab.Span(ACTORSTATE_StabFlinch);
    fprintf(stderr, "force hall: stab dummy reeling %d-%d\n", reeling.first, reeling.second);
    if (reeling.first < 520 || reeling.first > 580) return Failed("the stab dummy did not reel from the stab");
    if (sStab.frames.back().state == ACTORSTATE_StabFlinch) return Failed("the stab dummy did not stand again");
    if (gWatched.PrintedStarting("Actor: TestStabDummy 85 took") != 0) return Failed("the stab took health");
    return 0;
}

TEST(SampleLevelForceHall, TheHeroHoldsADummyAndThrowsTheCrateAtAnother) {
    sHeld.frames.clear();
    sSteady.frames.clear();
    sStab.frames.clear();
    sCrateFarthest = 0.0f;
    sCrateFlight.rise = 0.0f;
    // Frame 450: the hero, its sword out after the swing, between the striped
    // bars, the held dummy standing again beyond it, the stab dummy in front,
    // and the crate tumbling in sparks at the steady dummy, which braces
    // itself, in the brick-walled hall.
    ExpectWatchedLevelPasses("forcehall", "combat2_hold.txt", 660, Check, "t22", Watch,
                             {450, "t22_forcehall_frame450.png"});
}

}  // namespace
}  // namespace forcehall
