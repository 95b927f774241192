// The camp, the sample level "t11" (data/input/camp.txt): the squad of three
// soldiers (squad 1 of the team "Camp") marches north up the parade ground,
// the commander walking the node graph, the other two keeping their places in
// the squad's formation round it; the porter follows the player character as
// it walks toward the tents; the sentry goes to the action point "Post" and
// stands there; the scout, out of the camera's view at the
// start, walks into it to the action point "Gate"; the duelist, a sword
// fighter of the hero's kind, fights the camp's practice target with the
// sword fighter's combat action, its blows landing. The run says each of
// these in a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace camp {
namespace {

// The unique ids of "t11_a.lv3".
constexpr int kCommanderId = 41, kPorterId = 44, kSentryId = 45, kScoutId = 46;
WatchedActor sCommander(kCommanderId, "commander");
WatchedActor sMembers[2] = {WatchedActor(42, "soldier 42"), WatchedActor(43, "soldier 43")};
WatchedActor sPorter(kPorterId, "porter");
WatchedActor sSentry(kSentryId, "sentry");
WatchedActor sScout(kScoutId, "scout");

void Watch(int) {
    sCommander.Record();
    for (WatchedActor& m : sMembers) m.Record();
    sPorter.Record();
    sSentry.Record();
    sScout.Record();
}

float Dist(const WatchedActor::Frame& a, float x, float z) { return std::hypot(a.x - x, a.z - z); }

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("camp", what);
}

int Check() {
    for (const WatchedActor* a : {&sCommander, &sMembers[0], &sMembers[1], &sPorter, &sSentry, &sScout})
        if (a->frames.empty()) return Failed(*a, "an actor of the camp is missing");
    if (gWatched.seen.empty()) return Failed(sCommander, "no player character");
    // Each behaviour's line, once.
    for (const char* line : {"AI: TestSoldier 42 keeps its place in the squad of TestSoldier 41",
                             "AI: TestSoldier 43 keeps its place in the squad of TestSoldier 41",
                             "AI: TestPorter 44 follows TestHero 1", "AI: TestSoldier 41 walks to node North",
                             "AI: TestScout 46 comes into the camera's view",
                             "AI: TestSentry 45 reaches action point Post",
                             "AI: TestDuelist 47 duels TestRangeDummy 48"})
        if (gWatched.Printed(line) != 1) {
            fprintf(stderr, "  expected once: %s\n", line);
            return Failed(sCommander, "a line of the camp");
        }
    if (gWatched.PrintedStarting("AI: TestScout 46 stayed out") != 0) return Failed(sScout, "the scout was removed");
    if (gWatched.PrintedStarting("Actor: TestRangeDummy 48 took 25 damage from TestDuelist 47") < 3)
        return Failed(sCommander, "the duelist's blows did not land");

    // The march: the commander goes north up the parade ground; the two others
    // go with it, never farther than the formation's reach from it, and end
    // well north of where they started.
    const WatchedActor::Frame& c0 = sCommander.frames.front();
    float north = c0.z;
    for (const WatchedActor::Frame& f : sCommander.frames) north = std::min(north, f.z);
    if (c0.z - north < 600.0f) return Failed(sCommander, "the commander did not march north");
    for (const WatchedActor& m : sMembers) {
        if (m.frames.size() != sCommander.frames.size()) return Failed(m, "a soldier was not there all the run");
        for (size_t i = 0; i < m.frames.size(); i++) {
            const WatchedActor::Frame& c = sCommander.frames[i];
            if (Dist(m.frames[i], c.x, c.z) > 700.0f) return Failed(m, "a soldier left the squad's formation");
        }
        if (m.frames.front().z - m.frames.back().z < 400.0f) return Failed(m, "a soldier did not march with the squad");
    }
    // The porter ends near the player character, closer than it started.
    const WatchedFrame& hero = gWatched.seen.back();
    const float porterStart = Dist(sPorter.frames.front(), gWatched.seen.front().x, gWatched.seen.front().z);
    const float porterEnd = Dist(sPorter.frames.back(), hero.x, hero.z);
    if (porterEnd > 320.0f || porterEnd >= porterStart) return Failed(sPorter, "the porter did not follow");
    // The sentry walked from the south of the camp to its post and stands
    // there for the rest of the run.
    if (Dist(sSentry.frames.front(), 450.0f, 500.0f) > 10.0f) return Failed(sSentry, "the sentry started elsewhere");
    for (size_t i = sSentry.frames.size() - 120; i < sSentry.frames.size(); i++)
        if (Dist(sSentry.frames[i], 700.0f, -400.0f) > 60.0f) return Failed(sSentry, "the sentry is not at its post");
    // The scout came from the south-east corner to the gate.
    if (Dist(sScout.frames.front(), 1100.0f, 1150.0f) > 10.0f || Dist(sScout.frames.back(), 450.0f, 650.0f) > 60.0f)
        return Failed(sScout, "the scout did not walk in to the gate");
    return 0;
}

TEST(SampleLevelCamp, TheSquadMarchesInFormationThePorterFollowsAndTheSentryAndScoutTakeTheirPoints) {
    sCommander.frames.clear();
    for (WatchedActor& m : sMembers) m.frames.clear();
    sPorter.frames.clear();
    sSentry.frames.clear();
    sScout.frames.clear();
    // Frame 450: the squad in formation on the parade ground, the sentry on
    // its way to the post, the scout come in from the south-east, the porter
    // by the player character, the duelist at its target by the tents; the
    // palisade round it all.
    ExpectWatchedLevelPasses("camp", "camp.txt", 900, Check, "t11", Watch, {450, "t11_camp_frame450.png"});
}

}  // namespace
}  // namespace camp
