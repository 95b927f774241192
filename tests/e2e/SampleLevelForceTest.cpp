// The force yard, the sample level "t10" (data/input/force.txt): the player
// character, the sample hero with the force's push and blast
// ("TestHeroForce"), pushes with the force (Z) at the force dummy straight
// ahead, which is thrown back (its state "ForcePushed"), moving away north,
// and dies; later the force blast (the remote's Right) plays on the spot and
// its wave takes 20 from each of the two dummies beside the hero. The hero
// keeps its spot throughout; each of these says a line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace force {
namespace {

const float kSpawnX = 0.0f, kSpawnZ = 300.0f;
// The pushed dummy's unique id in "t10_a.lv3", and where it stands.
constexpr int kPushedId = 41;
const float kPushedZ = 0.0f;

WatchedActor sPushed(kPushedId, "pushed dummy");

void Watch(int) { sPushed.Record(); }

int Failed(const char* what) { return sPushed.Failed("force", what); }

int Check() {
    const std::vector<WatchedFrame>& seen = gWatched.seen;
    if (seen.empty()) return Failed("no player character");
    if (!gWatched.InOrder({"Actor: TestForceDummy 41 thrown back by the player's force push",
                           "Actor: TestForceDummy 41 dies", "Actor: the player's first force blast",
                           "Actor: TestForceDummy 43 took 20 damage from TestHeroForce 1: health 100 -> 80",
                           "Actor: TestForceDummy 42 took 20 damage from TestHeroForce 1: health 100 -> 80"}))
        return Failed("the push, the death and the blast were not reported once each, in order");
    if (gWatched.Reported() != std::vector<std::string>{"Actor: the player's first force blast"})
        return Failed("another first move was reported");
    // The dummy: thrown back at the press (frame 200), north, away from the hero.
    int pushed = 0;
    float farthest = kPushedZ;
    for (const WatchedActor::Frame& f : sPushed.frames) {
        if (f.state == ACTORSTATE_ForcePushed) pushed++;
        if (f.state == ACTORSTATE_ForcePushed && f.z < farthest) farthest = f.z;
        if (f.frame < 200 && f.state == ACTORSTATE_ForcePushed) return Failed("the dummy was pushed before the press");
    }
    if (pushed < 5) return Failed("the dummy was not thrown back");
    if (farthest > kPushedZ - 50.0f) return Failed("the dummy did not fly back north");
    // The hero: the blast at its press (frame 400: the hero is seen from its
    // level's start to the last frame), on the spot.
    const size_t blast = gWatched.First(ACTORSTATE_ForceBlast);
    const long blastFrame = (long)blast + (long)(gWatched.frames - (int)seen.size()) + 1;
    if (blast >= seen.size() || blastFrame < 398 || blastFrame > 410) return Failed("no blast at the press");
    for (const WatchedFrame& f : seen)
        if (std::hypot(f.x - kSpawnX, f.z - kSpawnZ) > 30.0f || std::fabs(f.y) > 1.0f)
            return Failed("the hero left its spot");
    if (seen.back().state != ACTORSTATE_Idle) return Failed("the hero did not stand again at the end");
    return 0;
}

TEST(SampleLevelForce, TheForceHeroThrowsADummyBackAndBlastsTheTwoBesideIt) {
    // Frame 224: the pushed dummy thrown back beyond its spot, drawn pale,
    // the hero between the striped bars with a dummy to each side of it, in
    // the brick-walled yard.
    ExpectWatchedLevelPasses("force", "force.txt", 600, Check, "t10", Watch, {224, "t10_force_frame224.png"});
}

}  // namespace
}  // namespace force
