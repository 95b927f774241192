// The take-over yard, the sample level "t50": the level's script seats the
// pilot on its hover platform and has a spare one spawned on the west pad;
// the hero lands on a robot's head, jumps from it at the driven platform's
// front rail, hangs there until the melee button swings it up to kick the
// pilot off, drives the platform north through the triggers that set its
// course and send it back to its pad, and jumps off
// (data/input/vehicles6_takeover.txt). Another way
// (data/input/vehicles6_slice.txt): the hero lands on the grunt robot's head,
// drops off it after a second there, jumps back on and slices it apart with
// the melee button. Last (data/input/ride12b_glyd.txt) the take-over again,
// the stick pushed east while the course points north, which the course holds
// within its cone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace takeoveryard {
namespace {

// The unique ids of "t50_a.lv3".
WatchedActor sPilot(70, "pilot");
WatchedActor sGlyd(71, "platform");
WatchedActor sGrunt(82, "grunt");

void Watch(int) {
    sPilot.Record();
    sGlyd.Record();
    sGrunt.Record();
}

int Failed(WatchedActor& actor, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Actor: ", 0) == 0 || line.rfind("the ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    return actor.Failed("take-over yard", what);
}

int CheckTakeover() {
    if (gWatched.seen.empty() || sGlyd.frames.empty() || sPilot.frames.empty())
        return Failed(sGlyd, "no hero, no platform or no pilot");
    if (!gWatched.InOrder({"the pilot takes the seat of the platform",
                           "Spawn: TestGlyd 10000 spawned by 521 at (-350, 0, -150)",
                           "Actor: TestGlydSentry 70 drives TestTakeoverGlyd 71 at (550, 66, 230)",
                           "Actor: the player's first landing on an actor",
                           "Actor: TestGlydSentry 70 leaves TestTakeoverGlyd 71 at (550, 111, 230)",
                           "Actor: TestGlydSentry 70 dies",
                           "Actor: TestTakeoverHero 1 drives TestTakeoverGlyd 71 at (550, 110, 230)",
                           "the course of the platform points north", "the platform goes back to its pad",
                           "Actor: TestTakeoverHero 1 leaves TestTakeoverGlyd 71 at (550, 137, 198)"}))
        return Failed(sGlyd, "the lines of the seat, the take-over and the ride");
    // From the robot's head to the rail, hanging there, the swing up and the seat.
    const size_t order[] = {gWatched.First(ACTORSTATE_JumpToActorLand), gWatched.First(ACTORSTATE_JumpToGlydFront),
                            gWatched.First(ACTORSTATE_JumpToGlydFrontLand),
                            gWatched.First(ACTORSTATE_JumpToGlydTakeOver), gWatched.First(ACTORSTATE_Driver)};
    for (size_t i = 1; i < sizeof order / sizeof order[0]; i++)
        if (order[i] <= order[i - 1] || order[i] >= gWatched.seen.size())
            return Failed(sGlyd, "the hero did not go from the robot over the rail into the seat");
    // The pilot is kicked off its platform as the hero swings up, and dies.
    const auto kicked = sPilot.Span(ACTORSTATE_GLYDKickDismount);
    const Actor* pilot = sPilot.Get();
    if (!kicked.first || (pilot && pilot->GetHealth() > 0.0f)) return Failed(sPilot, "the pilot was not kicked off");
    // Driven north and back: the platform crossed the course's trigger and is
    // on its pad again, left without a driver.
    float north = 1e9f;
    for (const WatchedActor::Frame& f : sGlyd.frames)
        if (f.driven && f.frame > kicked.first) north = std::min(north, f.z);
    const WatchedActor::Frame& end = sGlyd.frames.back();
    fprintf(stderr, "platform: furthest north %.0f, at the end %.0f %.0f %.0f\n", north, end.x, end.y, end.z);
    if (north > -150.0f || end.driven || end.z < 150.0f || end.z > 260.0f)
        return Failed(sGlyd, "the platform was not driven north and sent back to its pad");
    // The hero dropped off onto the ground at the pad's north edge.
    const WatchedFrame& hero = gWatched.seen.back();
    if (hero.y > 5.0f || hero.x < 450.0f || hero.x > 650.0f || hero.z < -150.0f || hero.z > 100.0f)
        return Failed(sGlyd, "the hero is not on the ground by the pad");
    return 0;
}

int CheckSlice() {
    if (gWatched.seen.empty() || sGrunt.frames.empty()) return Failed(sGrunt, "no hero or no grunt");
    if (!gWatched.InOrder({"Actor: the player's first landing on an actor",
                           "Actor: TestGruntRobot 82 took 100 damage from TestTakeoverHero 1: health 100 -> 0",
                           "Actor: TestGruntRobot 82 dies"}))
        return Failed(sGrunt, "the lines of the landing and the slice");
    // On the head, off it after its second there, on again, and the kill.
    const size_t on = gWatched.First(ACTORSTATE_JumpToActorLand);
    size_t off = on;
    while (off < gWatched.seen.size() && gWatched.seen[off].state == ACTORSTATE_JumpToActorLand) off++;
    if (off >= gWatched.seen.size() || gWatched.seen[off].state != ACTORSTATE_FallFromActorLand || off - on < 55)
        return Failed(sGrunt, "the hero did not stay a second on the grunt's head and drop off it");
    size_t again = off;
    while (again < gWatched.seen.size() && gWatched.seen[again].state != ACTORSTATE_JumpToActorLand) again++;
    const size_t kill = gWatched.First(ACTORSTATE_JumpKill);
    if (again >= gWatched.seen.size() || kill >= gWatched.seen.size() || kill < again)
        return Failed(sGrunt, "the hero did not land on the grunt again and slice it");
    // The grunt is dead at the end, the hero no longer on it.
    if (sGrunt.frames.back().driven) return Failed(sGrunt, "the hero still stands on the grunt");
    const Actor* grunt = sGrunt.Get();
    if (grunt && grunt->GetHealth() > 0.0f) return Failed(sGrunt, "the grunt lives");
    return 0;
}

// The take-over again, the stick pushed hard east while the course points
// north (data/input/ride12b_glyd.txt): the platform is held within its cone
// about the course, once, between the two course triggers.
int CheckCone() {
    if (!gWatched.InOrder({"Actor: TestTakeoverHero 1 drives TestTakeoverGlyd 71 at (550, 110, 230)",
                           "the course of the platform points north",
                           "Actor: TestTakeoverGlyd 71 is held within its course's cone",
                           "the platform goes back to its pad"}))
        return Failed(sGlyd, "the lines of the ride held within the course's cone");
    return 0;
}

TEST(SampleLevelTakeoverYard, TheCourseHoldsThePlatformWithinItsCone) {
    for (WatchedActor* a : {&sPilot, &sGlyd, &sGrunt}) a->frames.clear();
    // Frame 590: the platform on its course north, the stick pushing east.
    ExpectWatchedLevelPasses("ride12b_glyd", "ride12b_glyd.txt", 720, CheckCone, "t50", Watch,
                             {590, "t50_glyd_frame590.png"});
}

TEST(SampleLevelTakeoverYard, TheHeroSlicesTheGruntRobotFromItsHead) {
    for (WatchedActor* a : {&sPilot, &sGlyd, &sGrunt}) a->frames.clear();
    // Frame 540: the hero on the grunt robot's head as its sword slices it
    // (the blow's flashes round it), the robot of the east and the hover
    // platform on its pad to the left.
    ExpectWatchedLevelPasses("vehicles6_slice", "vehicles6_slice.txt", 700, CheckSlice, "t50", Watch,
                             {540, "t50_slice_frame540.png"});
}

TEST(SampleLevelTakeoverYard, TheHeroTakesOverTheDrivenHoverPlatform) {
    for (WatchedActor* a : {&sPilot, &sGlyd, &sGrunt}) a->frames.clear();
    // Frame 450: the hero swinging up from the platform's front rail onto its
    // deck beside the pilot, on the east pad by the yard's east wall.
    ExpectWatchedLevelPasses("vehicles6_takeover", "vehicles6_takeover.txt", 720, CheckTakeover, "t50", Watch,
                             {450, "t50_takeover_frame450.png"});
}

}  // namespace
}  // namespace takeoveryard
