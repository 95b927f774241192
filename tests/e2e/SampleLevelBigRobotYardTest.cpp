// The big robot yard, the sample level "t36" (data/input/robots4_fight.txt):
// two allies of the game's brain fight the big robots, each keeping within
// its robot's reach and dashing out of it when the robot stomps, while the
// duelist comes to the hero, takes a blow and raises its shield; and the hero
// jumps onto the harrier, takes it over, rides it and jumps off
// (data/input/robots4_ride.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace bigrobotyard {
namespace {

// The unique ids of "t36_a.lv3".
WatchedActor sDuelist(40, "duelist");
WatchedActor sTrispindle(50, "three-legged robot");
WatchedActor sTrispindleAlly(51, "three-legged robot's ally");
WatchedActor sHarrier(60, "harrier");
WatchedActor sHarrierAlly(61, "harrier's ally");
int sShieldFrames = 0;

void Watch(int) {
    for (WatchedActor* a : {&sDuelist, &sTrispindle, &sTrispindleAlly, &sHarrier, &sHarrierAlly}) a->Record();
    if (Actor* d = sDuelist.Get(); d && d->m_bVardanCombat_ShieldActive) sShieldFrames++;
}

void Clear() {
    for (WatchedActor* a : {&sDuelist, &sTrispindle, &sTrispindleAlly, &sHarrier, &sHarrierAlly}) a->frames.clear();
    sShieldFrames = 0;
}

int Failed(WatchedActor& actor, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return actor.Failed("big robot yard", what);
}

float Distance(const WatchedActor::Frame& a, const WatchedActor::Frame& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

int Check() {
    if (gWatched.seen.empty() || sTrispindle.frames.empty() || sHarrier.frames.empty())
        return Failed(sTrispindle, "no hero or no robots");
    if (!gWatched.InOrder({"AI: T36Ally 61 fights the big robot T36Harrier 60",
                           "AI: T36Ally 51 fights the big robot T36Trispindle 50", "AI: T36Duelist 40 duels TestHero 1",
                           "Actor: T36Duelist 40 took 25 damage from TestHero 1: health 1000 -> 975"}))
        return Failed(sDuelist, "the lines of the fights and the duel");
    // Each ally dashes out of its robot's stomp, and at the end stands within
    // the robot's reach (950 for the three-legged one, 550 for the harrier),
    // alive.
    const struct {
        WatchedActor* ally;
        WatchedActor* robot;
        float reach;
    } fights[] = {{&sTrispindleAlly, &sTrispindle, 950.0f}, {&sHarrierAlly, &sHarrier, 550.0f}};
    for (const auto& f : fights) {
        if (f.ally->frames.empty()) return Failed(*f.ally, "no ally");
        const auto dash = f.ally->Span(ACTORSTATE_Dash);
        fprintf(stderr, "%s: dashed from frame %d to %d\n", f.ally->name, dash.first, dash.second);
        if (!dash.first) return Failed(*f.ally, "the ally never dashed away from its robot");
        const float d = Distance(f.ally->frames.back(), f.robot->frames.back());
        if (d > f.reach + 100.0f) return Failed(*f.ally, "the ally is out of its robot's reach at the end");
        if (f.ally->frames.back().state == ACTORSTATE_Death) return Failed(*f.ally, "the ally died");
    }
    // The duelist answers the blow: its shield up for a second or more.
    fprintf(stderr, "duelist: %d frames behind its shield\n", sShieldFrames);
    if (sShieldFrames < 60) return Failed(sDuelist, "the duelist did not raise its shield");
    return 0;
}

TEST(SampleLevelBigRobotYard, AlliesFightTheBigRobotsAndTheDuelistShieldsItself) {
    Clear();
    // Frame 450: the hero before the duelist in white, the allies in the
    // middle of the yard facing the grey three-legged robot and the green
    // harrier by their striped stands.
    ExpectWatchedLevelPasses("robots4_fight", "robots4_fight.txt", 900, Check, "t36", Watch,
                             {450, "t36_robots_frame450.png"});
}

int CheckRide() {
    if (gWatched.seen.empty() || sHarrier.frames.empty()) return Failed(sHarrier, "no hero or no harrier");
    if (!gWatched.InOrder({"Actor: the player's first landing on an actor", "Actor: the player's first ride as a driver",
                           "Actor: TestHero 1 drives T36Harrier 60 at (488, 0, -10)",
                           "Actor: TestHero 1 leaves T36Harrier 60 at (63, 0, 489)", "Actor: T36Harrier 60 dies"}))
        return Failed(sHarrier, "the lines of the ride");
    // Driven for about a second and a half: the harrier moves with its driver
    // and has none once the hero has jumped off, back on the ground.
    int driven = 0;
    for (const WatchedActor::Frame& f : sHarrier.frames) driven += f.driven;
    fprintf(stderr, "harrier: %d frames driven\n", driven);
    if (driven < 60 || driven > 150) return Failed(sHarrier, "the harrier was not driven for its time");
    if (sHarrier.frames.back().driven) return Failed(sHarrier, "the harrier still has a driver");
    if (gWatched.seen.back().state == ACTORSTATE_Driver || gWatched.seen.back().y > 5.0f)
        return Failed(sHarrier, "the hero is still riding");
    return 0;
}

TEST(SampleLevelBigRobotYard, TheHeroRidesTheHarrierAndJumpsOff) {
    Clear();
    // Frame 420: the hero on the back of the green harrier, aglow as it is
    // driven, the three-legged robot on its stand behind.
    ExpectWatchedLevelPasses("robots4_ride", "robots4_ride.txt", 700, CheckRide, "t36", Watch,
                             {420, "t36_ride_frame420.png"});
}

}  // namespace
}  // namespace bigrobotyard
