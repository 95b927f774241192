// The gun-rail yard, the sample level "t89" (data/input/ride13_gunrail.txt):
// the hero holds the three-legged robot with the force and lets go; while the
// robot breathes out of the hold a blow of the sword cuts its two side guns
// off. Held a second time and let go, the robot, two guns down, launches the
// hero that lands on its last gun rail onto its back, where the hero slices
// it apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace gunrailyard {
namespace {

// The unique ids of "t89_a.lv3".
WatchedActor sHero(1, "hero");
WatchedActor sRobot(50, "three-legged robot");

void Watch(int) {
    sHero.Record();
    sRobot.Record();
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("gun-rail yard", what);
}

int Check() {
    if (sHero.frames.empty() || sRobot.frames.empty()) return Failed(sHero, "no hero or no robot");
    const char* hold = "Actor: T89Hero 1 holds T89Trispindle 50 with the force (\"Back\")";
    const char* letGo = "Actor: T89Hero 1 lets go of T89Trispindle 50";
    if (gWatched.Printed(hold) != 2 || gWatched.Printed(letGo) != 2 ||
        !gWatched.InOrder({"Level t89 start script", "Actor: T89Trispindle 50 lost slice piece 2 (no meshes) and 1 more",
                           "Actor: the player's first landing on a rail", "Actor: T89Trispindle 50 dies"}))
        return Failed(sRobot, "the lines of the two holds, the cut guns, the rail and the robot's end");
    // The guns go between the two holds.
    const auto at = [](const char* line, int nth) {
        int seen = 0;
        for (size_t i = 0; i < gWatched.out.size(); i++)
            if (gWatched.out[i] == line && ++seen == nth) return (int)i;
        return -1;
    };
    const int cut = at("Actor: T89Trispindle 50 lost slice piece 2 (no meshes) and 1 more", 1);
    if (!(at(letGo, 1) < cut && cut < at(hold, 2))) return Failed(sRobot, "the guns cut between the two holds");
    // The robot is held twice and breathes out of each hold in the same state.
    int holds = 0;
    for (size_t i = 1; i < sRobot.frames.size(); i++)
        if (sRobot.frames[i].state == ACTORSTATE_ForceControlled &&
            sRobot.frames[i - 1].state != ACTORSTATE_ForceControlled)
            holds++;
    if (holds != 2) return Failed(sRobot, "two force holds of the robot");
    // From the gun rail the hero leaps onto the robot, which is still in its
    // second hold's state, and rises over its back.
    const auto leap = sHero.Span(ACTORSTATE_JumpToTrispindle);
    if (!leap.first) return Failed(sHero, "the leap from the gun rail");
    const WatchedActor::Frame* start = sRobot.At(leap.first);
    if (!start || start->state != ACTORSTATE_ForceControlled) return Failed(sRobot, "held as the hero leaps");
    float top = 0.0f;
    for (const WatchedActor::Frame& f : sHero.frames)
        if (f.frame >= leap.first && f.frame <= leap.second && f.y > top) top = f.y;
    if (top < 250.0f) return Failed(sHero, "the leap over the robot's back");
    // The landing slices the robot apart.
    const auto dead = sRobot.Span(ACTORSTATE_Death);
    if (!dead.first || dead.first < leap.first) return Failed(sRobot, "the robot's death after the leap");
    return 0;
}

TEST(SampleLevelGunRailYard, TheHeldRobotLaunchesTheHeroFromItsLastGunRailOntoItsBack) {
    sHero.frames.clear();
    sRobot.frames.clear();
    // Frame 530: the hero high over the robot's back.
    ExpectWatchedLevelPasses("ride13_gunrail", "ride13_gunrail.txt", 620, Check, "t89", Watch,
                             {530, "t89_gunrail_frame530.png"});
}

}  // namespace
}  // namespace gunrailyard
