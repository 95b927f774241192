// The sabotage field, the sample level "t86" (data/input/sab12_field.txt): the
// blade robot swarms the standing hero and, at its melee press, spins its
// blades (the spine of its body, turned by a bone-relative custom matrix)
// until they come to rest, strikes, which makes the hero wait before the next
// sabotage attack, hovers and sets down; the hero runs off while the robot
// flies to its ring, which it rebuilds round the hero's new place. The cloaked
// robot ends a fight at its cover point and is called off by the trigger the
// hero runs through, which also sends the hero's ally at the harrier robot:
// the hero cuts a piece off the harrier, the ally holds it with the force
// (its attack's force-control phase) and leaves that phase when the second
// piece goes.
#include <gtest/gtest.h>

#include <string>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Actors/Kinds/Vardan.h"
#include "game/Entities/Brains/AIBigRobotAttacks.h"
#include "game/Entities/Brains/AIBrain.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace sabotagefield {
namespace {

// The unique ids of "t86_a.lv3".
WatchedActor sSpinner(21, "blade robot");
WatchedActor sAlly(61, "harrier's ally");

int sForceControlFrames = 0;
bool sLeftForceControl = false;
// Spins started while the hero's wait between sabotage attacks was running.
int sSpinsDuringWait = 0, sWaitFrames = 0;
int sLastSpinnerState = -1;

void Watch(int) {
    sSpinner.Record();
    sAlly.Record();
    const Actor* spinner = sSpinner.Get();
    GameEntity* e = World::Find(1);
    const Vardan* hero = e && e->IsActor() ? dynamic_cast<const Vardan*>(static_cast<Actor*>(e)) : nullptr;
    if (spinner && spinner->pSM && hero) {
        const int state = spinner->pSM->iState;
        const bool waiting = hero->GetSabotageAttackCoolDownTime() > 0.0f;
        if (waiting) sWaitFrames++;
        if (state == ACTORSTATE_QKSpinAttack && sLastSpinnerState != state && waiting) sSpinsDuringWait++;
        sLastSpinnerState = state;
    }
    if (Actor* a = sAlly.Get(); a && a->pAIBrain) {
        AIAction_AttackHarrierMekkan* attack = a->pAIBrain->pAction_AttackHarrierMekkan;
        if (attack && attack->m_status == AIAction::Active) {
            if (attack->GetState() == AIAction_AttackHarrierMekkan::STATE_ForceControl) sForceControlFrames++;
            else if (sForceControlFrames > 0) sLeftForceControl = true;
        }
    }
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Sabotage: ", 0) == 0 || line.rfind("Actor: T86", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("sabotagefield", what);
}

int Check() {
    if (!gWatched.InOrder({"Level t86 start script", "AI: T39Saboteur 31 ends its fight at its cover point",
                           "the hero calls the raider off", "AI: T39Saboteur 31 is called off its cover fight",
                           "Actor: T86Harrier 60 lost slice piece 0 (no meshes)",
                           "AI: T36Ally 61 fights the big robot T86Harrier 60",
                           "Actor: T86Harrier 60 lost slice piece 1 (no meshes)"}))
        return Failed(sSpinner, "the lines of the cover fight, the call off and the cuts");
    if (gWatched.Printed("Sabotage: T86Spinner 21 spins its blades at TestHero 1") < 2 ||
        gWatched.Printed("Sabotage: T86Spinner 21 sets down") < 2 ||
        gWatched.PrintedStarting("Sabotage: T86Spinner 21 rebuilds its ring round TestHero 1") < 1)
        return Failed(sSpinner, "the spins, the landings and the rebuilt ring");
    // The first spin: 2 s of spinning and then on until the blades are at
    // rest, a turn at most (a quarter of a second at 25 radians a second).
    const auto spin = sSpinner.Span(ACTORSTATE_QKSpinAttack);
    int firstSpin = 0;
    for (const WatchedActor::Frame& f : sSpinner.frames) {
        if (f.frame < spin.first) continue;
        if (f.state != ACTORSTATE_QKSpinAttack) break;
        firstSpin++;
    }
    if (firstSpin < 120 || firstSpin > 160) return Failed(sSpinner, "the first spin's length");
    // The landing drops the robot to the ground before it swarms again.
    if (sSpinner.Span(ACTORSTATE_QKHoverLand).first == 0) return Failed(sSpinner, "the landing");
    // The strike after a spin starts the hero's wait, and no spin starts during it.
    if (sWaitFrames == 0 || sSpinsDuringWait != 0) return Failed(sSpinner, "the hero's wait between sabotage attacks");
    // The ally holds the cut harrier until its second piece goes.
    if (sForceControlFrames < 10 || !sLeftForceControl) return Failed(sAlly, "the ally's force-control phase");
    return 0;
}

TEST(SampleLevelSabotageField, BladeSpinCoverFightAndCutHarrier) {
    sSpinner.frames.clear();
    sAlly.frames.clear();
    sForceControlFrames = sSpinsDuringWait = sWaitFrames = 0;
    sLeftForceControl = false;
    sLastSpinnerState = -1;
    // Frame 180: the hero on the field, the blade robot spinning far to the
    // north, the harrier in the east.
    ExpectWatchedLevelPasses("sabotagefield", "sab12_field.txt", 1500, Check, "t86", Watch,
                             {180, "t86_sabotage_frame180.png"});
}

}  // namespace
}  // namespace sabotagefield
