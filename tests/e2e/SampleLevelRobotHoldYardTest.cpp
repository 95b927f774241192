// The robot hold yard, the sample level "t80" (data/input/ai10_hold.txt): the
// hold hero holds the three-legged robot with the force while its ally stands
// by it; the ally, seeing the robot held, keeps the hold going (its attack's
// force-control phase) until the hold ends. The hero walks east through the
// trigger that calls that ally back (its attack ends), turns to the harrier
// robot and holds it; the second ally, which the script command
// "AIAttackHarrierMekkan" set on the harrier, runs to the held robot's attack
// position and swings at it (its attack's melee phase) until the hold ends.
// Last the hero walks south into the trigger that calls the second ally back.
#include <gtest/gtest.h>

#include <string>

#include "game/Entities/Brains/AIBigRobotAttacks.h"
#include "game/Entities/Brains/AIBrain.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace robotholdyard {
namespace {

// The unique ids of "t80_a.lv3".
WatchedActor sTrispindleAlly(51, "three-legged robot's ally");
WatchedActor sHarrierAlly(61, "harrier's ally");

// Frames each ally's big robot attack spent in each phase, and whether the
// first ally's attack was still running once the trigger called it back.
int sTrispindleFrames[AIAction_AttackTrispindleMekkan::STATE_Count] = {};
int sHarrierFrames[AIAction_AttackHarrierMekkan::STATE_Count] = {};
bool sCalledBack = false, sSecondCalledBack = false;
int sAttackAfterCallBack = 0, sHarrierAttackAfterCallBack = 0;

void Watch(int) {
    sTrispindleAlly.Record();
    sHarrierAlly.Record();
    if (Actor* a = sTrispindleAlly.Get(); a && a->pAIBrain) {
        AIAction_AttackTrispindleMekkan* attack = a->pAIBrain->pAction_AttackTrispindleMekkan;
        if (attack && attack->m_status == AIAction::Active) {
            const int s = attack->GetState();
            if (s >= 0 && s < AIAction_AttackTrispindleMekkan::STATE_Count) sTrispindleFrames[s]++;
            if (sCalledBack) sAttackAfterCallBack++;
        }
    }
    if (Actor* a = sHarrierAlly.Get(); a && a->pAIBrain) {
        AIAction_AttackHarrierMekkan* attack = a->pAIBrain->pAction_AttackHarrierMekkan;
        if (attack && attack->m_status == AIAction::Active) {
            const int s = attack->GetState();
            if (s >= 0 && s < AIAction_AttackHarrierMekkan::STATE_Count) sHarrierFrames[s]++;
            if (sSecondCalledBack) sHarrierAttackAfterCallBack++;
        }
    }
    sCalledBack = sCalledBack || gWatched.Printed("the hero calls its ally back") > 0;
    sSecondCalledBack = sSecondCalledBack || gWatched.Printed("the hero calls its second ally back") > 0;
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Actor: TestHeroHold", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("robotholdyard", what);
}

int Check() {
    if (!gWatched.InOrder({"Level t80 start script", "AI: T36Ally 61 fights the big robot T80Harrier 60",
                           "AI: T36Ally 51 fights the big robot T80Trispindle 50",
                           "Actor: TestHeroHold 1 holds T80Trispindle 50 with the force (\"Back\")",
                           "Actor: TestHeroHold 1 lets go of T80Trispindle 50", "the hero calls its ally back",
                           "Actor: TestHeroHold 1 holds T80Harrier 60 with the force (\"Seat\")",
                           "Actor: TestHeroHold 1 lets go of T80Harrier 60", "the hero calls its second ally back"}))
        return Failed(sTrispindleAlly, "the lines of the two holds and the calls back");
    // The first ally keeps the hold going for as long as it lasts (three
    // seconds at most), and its attack ends when the hero calls it back.
    const int control = sTrispindleFrames[AIAction_AttackTrispindleMekkan::STATE_ForceControl];
    if (control < 60 || control > 185) return Failed(sTrispindleAlly, "the first ally's force-control phase");
    if (sAttackAfterCallBack != 0) return Failed(sTrispindleAlly, "the first ally's attack went on after the call back");
    // The second ally swings at the held harrier from its attack position.
    if (sHarrierFrames[AIAction_AttackHarrierMekkan::STATE_MeleeAttack] < 30)
        return Failed(sHarrierAlly, "the second ally's melee phase at the held harrier");
    if (sHarrierAttackAfterCallBack != 0) return Failed(sHarrierAlly, "the second ally's attack went on after the call back");
    return 0;
}

TEST(SampleLevelRobotHoldYard, AlliesKeepTheHoldAndStrikeTheHeldHarrier) {
    sTrispindleAlly.frames.clear();
    sHarrierAlly.frames.clear();
    for (int& f : sTrispindleFrames) f = 0;
    for (int& f : sHarrierFrames) f = 0;
    sCalledBack = sSecondCalledBack = false;
    sAttackAfterCallBack = sHarrierAttackAfterCallBack = 0;
    // Frame 700: the hero holding the harrier, its ally swinging at it.
    ExpectWatchedLevelPasses("robotholdyard", "ai10_hold.txt", 1000, Check, "t80", Watch,
                             {700, "t80_hold_frame700.png"});
}

}  // namespace
}  // namespace robotholdyard
