// The robot pair, the sample level "t66" (data/input/states3_robots.txt): the
// hero, which jumps from one actor's head to another's with an attack, jumps
// onto the head of the near robot; a jump from there goes for the far robot
// ahead and lands on its head with the attack landing; a jump from that one,
// with nothing ahead, takes the hero off it and down to the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace robotpair {
namespace {

WatchedActor sHero(1, "hero");  // the player character, by the frames of the input script

void Watch(int) { sHero.Record(); }

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    for (size_t i = 1; i < sHero.frames.size(); i++)
        if (sHero.frames[i].state != sHero.frames[i - 1].state)
            fprintf(stderr, "  frame %d: state %d at %.0f %.0f %.0f\n", sHero.frames[i].frame, sHero.frames[i].state,
                    sHero.frames[i].x, sHero.frames[i].y, sHero.frames[i].z);
    return sHero.Failed("robotpair", what);
}

// Whether the hero stands on a robot's head (the robots stand at z 0 and -300).
bool OnHead(const WatchedActor::Frame* f, float robotZ) {
    return f && f->state == ACTORSTATE_JumpToActorLand && f->y > 120.0f && std::fabs(f->z - robotZ) < 40.0f;
}

int Check() {
    if (!gWatched.InOrder({"Actor: the player's first landing on an actor",
                           "Actor: T66Hero 1 lands an attack jump on TestRobot 31",
                           "Actor: T66Hero 1 jumps off TestRobot 31"}))
        return Failed("the lines of the landing, the attack jump and the jump off");
    // Only the far robot is jumped off: the jump on from the near one is no dismount.
    if (gWatched.PrintedStarting("Actor: T66Hero 1 jumps off ") != 1) return Failed("a second jump off");
    // On the near robot's head, then on the far one's, then down north of it.
    if (!OnHead(sHero.At(235), 0.0f)) return Failed("the hero was not on the near robot's head");
    if (!OnHead(sHero.At(320), -300.0f)) return Failed("the hero was not on the far robot's head");
    const WatchedActor::Frame& last = sHero.frames.back();
    if (last.y > 5.0f || last.z > -330.0f) return Failed("the hero did not come down north of the far robot");
    return 0;
}

TEST(SampleLevelRobotPair, TheHeroJumpsFromHeadToHeadWithAnAttack) {
    sHero.frames.clear();
    // Frame 260: the yard from behind the hero, the hero in the air between the two heads, sword up.
    ExpectWatchedLevelPasses("robotpair", "states3_robots.txt", 480, Check, "t66", Watch,
                             {260, "t66_robots_frame260.png"});
}

}  // namespace
}  // namespace robotpair
