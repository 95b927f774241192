// The swarm yard, the sample level "t205" (data/input/swarm20_yard.txt): two
// sabotage robots take their places in the swarm round the standing hero. The
// wall-walking one charges from the east into the stone slab, hovers, finds the
// slab's body ahead and mounts its east face; the other charges from the north,
// hovers just before the hero and dies of the hero's second blow, giving up
// its place in the swarm (the hero counts one swarming robot fewer and its
// ring is free again, the other robot's kept).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Actors/Kinds/Vardan.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace swarmyard {
namespace {

// The unique ids of "t205_a.lv3".
constexpr int kHeroId = 1;
WatchedActor sRobot(20, "sabotage robot");
WatchedActor sWallRobot(21, "wall-walking robot");

// The hero's swarm record before each update.
struct Swarm {
    int frame, count;
    bool ring[3];
};
std::vector<Swarm> sSwarm;
QVVector3 sWallNormal;  // the wall-walking robot's wall, once it has mounted one

void Watch(int) {
    sRobot.Record();
    sWallRobot.Record();
    if (Vardan* hero = dynamic_cast<Vardan*>(World::Find(kHeroId)))
        sSwarm.push_back({gFrameCounter + 1,
                          hero->m_iTotalSabotageMekkansSwarming,
                          {hero->m_bSwarmLevelRadius1Active, hero->m_bSwarmLevelRadius2Active,
                           hero->m_bSwarmLevelRadius3Active}});
    Actor* walker = sWallRobot.Get();
    if (walker && walker->pWallWalkAbility && walker->pSM && walker->pSM->iState == ACTORSTATE_WallMountInternal)
        sWallNormal = walker->pWallWalkAbility->vWallNormal;
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Sabotage: ", 0) == 0 || line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("swarm yard", what);
}

const Swarm* SwarmAt(int frame) {
    for (const Swarm& s : sSwarm)
        if (s.frame == frame) return &s;
    return nullptr;
}

int Check() {
    if (!gWatched.InOrder({"Sabotage: T205WallSabotage 21 charges TestHero 1", "Sabotage: T205WallSabotage 21 hovers",
                           "Actor: T205WallSabotage 21 mounts a wall from the floor",
                           "Actor: T205Sabotage 20 took 25 damage from TestHero 1: health 50 -> 25",
                           "Actor: T205Sabotage 20 dies", "Sabotage: T205Sabotage 20 leaves the swarm round TestHero 1"}))
        return Failed(sRobot, "the lines of the mount and of the kill");
    if (gWatched.PrintedStarting("Sabotage: T205WallSabotage 21 leaves") != 0)
        return Failed(sWallRobot, "the living robot left the swarm");

    // The mount: straight out of the hover, against the slab's east face
    // (x 420), facing its body.
    const std::pair<int, int> hover = sWallRobot.Span(ACTORSTATE_QKHover);
    const std::pair<int, int> mount = sWallRobot.Span(ACTORSTATE_WallMountInternal);
    const WatchedActor::Frame* on = sWallRobot.At(mount.first);
    if (!mount.first || !hover.first || hover.second + 1 != mount.first || !on)
        return Failed(sWallRobot, "the robot mounts the wall out of its hover");
    if (on->x < 420.0f || on->x > 420.0f + 225.0f || std::fabs(on->z) > 200.0f)
        return Failed(sWallRobot, "the robot mounts where the slab stands");
    if (sWallNormal.x < 0.9f) {
        fprintf(stderr, "wall normal %.2f %.2f %.2f\n", sWallNormal.x, sWallNormal.y, sWallNormal.z);
        return Failed(sWallRobot, "the robot's wall is the slab's east face");
    }
    // The robot without the wall walk hovers before the hero and looks for no wall.
    if (!sRobot.Span(ACTORSTATE_QKHover).first || sRobot.Span(ACTORSTATE_WallMountInternal).first ||
        sRobot.Span(ACTORSTATE_WallMountExternal).first)
        return Failed(sRobot, "only the wall walker mounts a wall");

    // Both robots held a ring round the hero until the death freed the dying
    // one's: the count drops by one, that ring's flag clears, the other's stays.
    const int death = sRobot.Span(ACTORSTATE_Death).first;
    const Swarm *before = SwarmAt(death - 1), *after = SwarmAt(death + 1), *last = sSwarm.empty() ? nullptr : &sSwarm.back();
    if (!death || !before || !after || !last) return Failed(sRobot, "the robot dies");
    if (before->count != 2 || !before->ring[0] || !before->ring[1] || before->ring[2]) {
        fprintf(stderr, "before the death: %d robots, rings %d %d %d\n", before->count, before->ring[0], before->ring[1],
                before->ring[2]);
        return Failed(sRobot, "the two robots swarm the hero on the first two rings");
    }
    for (const Swarm* s : {after, last})
        if (s->count != 1 || s->ring[0] || !s->ring[1] || s->ring[2]) {
            fprintf(stderr, "frame %d: %d robots, rings %d %d %d\n", s->frame, s->count, s->ring[0], s->ring[1],
                    s->ring[2]);
            return Failed(sRobot, "the dead robot's ring is free, the other's kept");
        }
    return 0;
}

TEST(SampleLevelSwarmYard, ADyingSabotageRobotLeavesTheSwarmAndAWallWalkerMountsTheSlab) {
    sRobot.frames.clear();
    sWallRobot.frames.clear();
    sSwarm.clear();
    // Frame 330: the hero over the robot it has just cut down, the force
    // energy of the kill flying to it, and the wall-walking robot at the foot
    // of the slab's east face.
    ExpectWatchedLevelPasses("swarm yard", "swarm20_yard.txt", 600, Check, "t205", Watch,
                             {330, "t205_swarm_frame330.png"});
}

}  // namespace
}  // namespace swarmyard
