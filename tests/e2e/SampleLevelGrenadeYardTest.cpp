// The grenade yard, the sample level "t213" (data/input/t213_shock.txt): the
// shock hero's swing lets go its template's shock wave, which cuts down the
// grenadier behind it while the grenadier is still raising its thrower, out
// of the blade's reach; leaving its aim early, the grenadier lets the grenade
// in its hand go along its facing. The range's gunner fires from its upper
// body and turns its legs a quarter turn to the target on its side. The hero's
// hold of the three-legged robot takes the grip at its front: the grip at its
// second sphere, nearer the hero, needs the robot's stomp, which it is not
// playing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "qv/render/QVModel.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace grenadeyard {
namespace {

// The unique ids of "t213_a.lv3" (the hero is the player's actor).
WatchedActor sHero(1, "shock hero");
WatchedActor sGrenadier(30, "grenadier");
WatchedActor sGunner(50, "gunner");
WatchedActor sRobot(60, "three-legged robot");

// The squared distances from the hero to the robot's two grips when the hold
// began (-1 before it).
float sFrontDist2 = -1.0f, sStompDist2 = -1.0f;

QVVector3 Grip(Actor* robot, const char* name) {
    const ActorTemplateReflect* t = robot->GetTemplateReflect();
    QVVector3 p = robot->GetPos();
    for (int i = 0; t && i < t->iForceHoldCount; i++) {
        const ForceHoldEvent& e = t->pForceHoldEventList[i];
        if (e.pName && std::string(e.pName) == name && e.iRefPointIndex >= 0 && robot->pModel)
            QVModel_CalculateRefPointWorldPosition(robot->pModel, e.iRefPointIndex, &p);
    }
    return p;
}

void Watch(int) {
    for (WatchedActor* a : {&sHero, &sGrenadier, &sGunner, &sRobot}) a->Record();
    Actor* hero = sHero.Get();
    Actor* robot = sRobot.Get();
    if (!hero || !robot || sFrontDist2 >= 0.0f || !hero->m_ForceSystem_bForceHoldEventActive) return;
    sFrontDist2 = (hero->GetPos() - Grip(robot, "Front")).MagSquared();
    sStompDist2 = (hero->GetPos() - Grip(robot, "Stomp")).MagSquared();
}

int Failed(const WatchedActor& who, const char* what) { return who.Failed("grenadeyard", what); }

float Facing(float yaw, float dx, float dz) {
    // An actor of yaw 0 faces -z (north); its yaw turns it toward +x.
    const float m = std::sqrt(dx * dx + dz * dz);
    return (std::sin(yaw) * dx - std::cos(yaw) * dz) / m;
}

int Check() {
    if (!gWatched.InOrder({"Level t213 start script",
                           "Actor: T213Gunner 50 turns its lower body toward its move (a quarter turn)",
                           "Actor: T213Grenadier 30 took 25 damage from T213Hero 1: health 25 -> 0",
                           "Actor: T213Grenadier 30 lets the grenade in its hand go along its facing",
                           "Actor: T213Grenadier 30 dies",
                           "Actor: T213Hero 1 holds T213Trispindle 60 with the force (\"Front\")",
                           "Actor: T213Hero 1 lets go of T213Trispindle 60"}))
        return Failed(sGrenadier, "the gunner's turn, the grenade let go, the shock wave's kill and the hold");
    if (gWatched.PrintedStarting("Actor: TestRangeDummy 51 took 10 damage from T213Gunner 50") < 3)
        return Failed(sGunner, "the gunner's bolts reaching its target after its turn");

    // The grenadier died out of its aim, before the throw of its fire animation.
    const auto died = sGrenadier.Span(ACTORSTATE_Death);
    const WatchedActor::Frame* before = sGrenadier.At(died.first - 1);
    if (!died.first || !before || before->state != ACTORSTATE_FireSecondary)
        return Failed(sGrenadier, "the grenadier killed while it aimed its grenade");
    // It stood behind the swinging hero, where the blade does not reach.
    const WatchedActor::Frame* hero = sHero.At(died.first);
    if (!hero || Facing(hero->yaw, before->x - hero->x, before->z - hero->z) > -0.5f)
        return Failed(sHero, "the grenadier behind the hero as the shock wave struck");

    // The gunner's legs turned from north to its target, 300 east.
    const auto firing = sGunner.Span(ACTORSTATE_IdleFire);
    const WatchedActor::Frame* start = sGunner.At(firing.first);
    const WatchedActor::Frame* late = sGunner.At(firing.first + 120);
    if (!start || !late || std::fabs(Facing(start->yaw, 300.0f, 0.0f)) > 0.2f ||
        Facing(late->yaw, 300.0f, 0.0f) < 0.9f)
        return Failed(sGunner, "the gunner's legs turned a quarter turn toward its target while it fired");

    if (gWatched.PrintedStarting("Actor: T213Hero 1 holds T213Trispindle 60 with the force (\"Stomp\")") != 0)
        return Failed(sRobot, "the stomp grip passed over while the robot stands");
    if (sFrontDist2 < 0.0f || !(sStompDist2 < sFrontDist2))
        return Failed(sRobot, "the stomp grip the nearer of the two when the hold began");
    return 0;
}

TEST(SampleLevelGrenadeYard, AShockWaveCutsDownTheGrenadierMidAimAndItsGrenadeLeavesItsHand) {
    for (WatchedActor* a : {&sHero, &sGrenadier, &sGunner, &sRobot}) a->frames.clear();
    sFrontDist2 = sStompDist2 = -1.0f;
    // Frame 200: the hero's swing, the grenade's blast on the sand beyond the
    // grenadier and the force energy of its death on the way to the hero.
    ExpectWatchedLevelPasses("grenadeyard", "t213_shock.txt", 420, Check, "t213", Watch,
                             {200, "t213_shock_frame200.png"});
}

}  // namespace
}  // namespace grenadeyard
