// The guard post, the sample level "t53" (data/input/ai6_post.txt): the
// player character, the sample hero, walks north into the trigger of the
// guard post, which puts the sentry in play from its spawn point; the sentry
// spots the hero, is startled (its alert) and attacks it. The gunner guards
// the yard, where there is no cover: it falls in toward the hero, attacks
// the west target in the open and, once the marksman has felled that
// target, strafes aside before it takes the east one. The rider gets on the
// closest big robot it sees and, with no enemy in sight, its attack is wild
// fire. The swinger swings on its bar and, its path's next link being a
// jump, climbs up onto the bar before it jumps down past it. The sabotage
// robot, with no cover point in the yard, stays under its cloak and looks
// for a target again and again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Brains/AIAttackAction.h"
#include "game/Entities/Brains/AIBrain.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace guardpost {
namespace {

// The unique ids of "t53_a.lv3"; the sentry takes the spawner's first id.
WatchedActor sGunner(33, "gunner");
WatchedActor sRider(50, "rider");
WatchedActor sBrute(51, "big robot");
WatchedActor sSwinger(60, "swinger");
WatchedActor sSentry(10000, "sentry");
WatchedActor sSaboteur(37, "sabotage robot");
int sWildFireFrames = 0;  // frames the rider's attack spent in wild fire

void Watch(int) {
    for (WatchedActor* a : {&sGunner, &sRider, &sBrute, &sSwinger, &sSentry, &sSaboteur}) a->Record();
    Actor* rider = sRider.Get();
    AIAction_Attack* attack = rider && rider->pAIBrain ? rider->pAIBrain->pAction_Attack : nullptr;
    if (attack && attack->m_status == AIAction::Active && attack->m_pSM->iState == AIAction_Attack::STATE_WildFire)
        sWildFireFrames++;
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Actor: T53", 0) == 0 || line.rfind("Spawn: ", 0) == 0 ||
            line.rfind("the ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("guardpost", what);
}

// Whether each line was printed, its first time after the first of the
// one before (the gunner names its target again each time it looks anew).
bool FirstsInOrder(const std::vector<std::string>& lines) {
    auto at = gWatched.out.begin();
    for (const std::string& line : lines) {
        at = std::find(at, gWatched.out.end(), line);
        if (at == gWatched.out.end()) {
            fprintf(stderr, "missing or out of order: %s\n", line.c_str());
            return false;
        }
    }
    return true;
}

// The first frame (0 when never) at which the actor was in the state.
int FirstIn(const WatchedActor& a, int state) { return a.Span(state).first; }

int Check() {
    if (!gWatched.InOrder({"the hero reaches the guard post", "Spawn: T53Sentry 10000 spawned by 46 at (0, 0, 0)",
                           "AI: T53Sentry 10000 is alerted", "AI: T53Sentry 10000 targets TestHero 1"}))
        return Failed(sSentry, "the lines of the trigger, the spawn and the sentry's alert");
    // Startled: its alert plays before it goes for the hero.
    if (!FirstIn(sSentry, ACTORSTATE_Alert)) return Failed(sSentry, "the sentry was never startled");
    if (gWatched.Printed("Actor: TestHero 1 blocked a hit from T53Sentry 10000") == 0)
        return Failed(sSentry, "the sentry did not attack the hero");

    // The gunner falls in toward the hero, then stands to attack.
    if (!FirstsInOrder({"AI: T53Gunner 33 targets T53Target 34", "Actor: T53Target 34 dies",
                        "AI: T53Gunner 33 targets T53Target 35"}))
        return Failed(sGunner, "the lines of the gunner's targets");
    if (sGunner.frames.empty()) return Failed(sGunner, "the gunner is missing");
    const WatchedActor::Frame* before = nullptr;
    int strafed = 0;
    for (const WatchedActor::Frame& f : sGunner.frames)
        if (f.z > 0.0f && f.x < 300.0f && !before) before = &f;
    if (!before) return Failed(sGunner, "the gunner did not fall in toward the hero");
    // After the west target falls the gunner strafes: it runs aside (its
    // strafe run, to the side it draws) well away from where it stood.
    for (const WatchedActor::Frame& f : sGunner.frames)
        if (f.frame > 300 && f.state == ACTORSTATE_StrafeRun && !strafed) strafed = f.frame;
    if (!strafed) return Failed(sGunner, "the gunner never strafed after the target fell");
    const WatchedActor::Frame* stood = sGunner.At(strafed - 1);
    float away = 0.0f;
    for (const WatchedActor::Frame& f : sGunner.frames)
        if (stood && f.frame >= strafed) away = std::max(away, std::hypot(f.x - stood->x, f.z - stood->z));
    if (away < 300.0f) return Failed(sGunner, "the gunner's strafe did not take it aside");

    // The rider mounts the robot and attacks with no target: wild fire.
    if (gWatched.Printed("Actor: T53Rider 50 drives T53Brute 51 at (-450, 0, -450)") != 1)
        return Failed(sRider, "the rider did not get on the big robot");
    if (sBrute.frames.empty() || !sBrute.frames.back().driven) return Failed(sBrute, "the big robot is not ridden");
    if (sWildFireFrames < 300) return Failed(sRider, "the rider's attack is not wild fire");

    // The swinger swings, climbs onto the bar and jumps down past it.
    if (!gWatched.InOrder({"AI: T44Swinger 60 walks to node PastBar", "AI: T44Swinger 60 jumps to node PastBar"}))
        return Failed(sSwinger, "the lines of the swinger");
    const int swing = FirstIn(sSwinger, ACTORSTATE_Swing), mount = FirstIn(sSwinger, ACTORSTATE_SwingMount);
    if (!swing || !mount || mount < swing) return Failed(sSwinger, "the swinger did not climb onto its bar");
    const WatchedActor::Frame& last = sSwinger.frames.back();
    if (last.y > 1.0f || last.x < -300.0f) return Failed(sSwinger, "the swinger did not jump down past its bar");

    // The sabotage robot hides once and, finding no point, only looks again.
    if (gWatched.Printed("AI: T39Saboteur 37 hides under its cloak") != 1 ||
        gWatched.PrintedStarting("AI: T39Saboteur 37 targets ") < 3 ||
        gWatched.PrintedStarting("AI: T39Saboteur 37 shows itself") != 0)
        return Failed(sSaboteur, "the sabotage robot's lines");
    return 0;
}

TEST(SampleLevelGuardPost, TheSentryTheGunnerTheRiderAndTheSwinger) {
    for (WatchedActor* a : {&sGunner, &sRider, &sBrute, &sSwinger, &sSentry, &sSaboteur}) a->frames.clear();
    sWildFireFrames = 0;
    // Frame 720: the guard post from the south, high over the hero on the
    // paved walk with the sentry before it; the gunner strafing north past
    // them, the swinger down past its bar, the rider on the big robot in the
    // north-west.
    ExpectWatchedLevelPasses("guardpost", "ai6_post.txt", 900, Check, "t53", Watch, {720, "t53_post_frame720.png"});
}

}  // namespace
}  // namespace guardpost
