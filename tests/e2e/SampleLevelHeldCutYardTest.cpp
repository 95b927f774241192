// The held-cut yard, the sample level "t180" (data/input/held_cut.txt): the
// hold hero holds the harrier robot with the force by its seat; the ally, set
// on the robot by the script command "AIAttackHarrierMekkan", runs to the
// held robot's attack position and swings at it as it closes in (its swing
// holds on while it walks). The blow cuts off the robot's piece that only
// comes off during the hold "Seat", and the cut ends the hold on both sides:
// the hero lets go before the hold's three seconds run out.
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace heldcutyard {
namespace {

// The unique ids of "t180_a.lv3" (the hero is the player's actor).
WatchedActor sHero(1, "hold hero");
WatchedActor sHarrier(60, "harrier robot");

int sCutFrame = -1;        // the first frame that saw the piece gone
bool sHeldAtCut = false;   // the robot was held (by the hero) in the frame before
bool sHoldAfterCut = false;  // either side still had a hold after the cut

void Watch(int frame) {
    sHero.Record();
    sHarrier.Record();
    Actor* hero = sHero.Get();
    Actor* robot = sHarrier.Get();
    if (!hero || !robot) return;
    if (sCutFrame < 0) {
        if (robot->SlicedSystem_IsPieceRemoved(0)) sCutFrame = frame;
        else sHeldAtCut = robot->m_ForceSystem_bForceHoldEventActive && hero->m_ForceSystem_bForceHoldEventActive &&
                          robot->m_ForceSystem_hForceEventActor.IsValid() &&
                          robot->m_ForceSystem_hForceEventActor.pActor == hero;
        return;
    }
    if (robot->m_ForceSystem_bForceHoldEventActive || hero->m_ForceSystem_bForceHoldEventActive) sHoldAfterCut = true;
}

int Failed(const WatchedActor& who, const char* what) { return who.Failed("heldcutyard", what); }

int Check() {
    if (!gWatched.InOrder({"Level t180 start script",
                           "Actor: TestHeroHold 1 holds T180Harrier 60 with the force (\"Seat\")",
                           "AI: T180Ally 61 fights the big robot T180Harrier 60",
                           "Actor: a cut frees T180Harrier 60 from the force hold (\"Seat\") of TestHeroHold 1",
                           "Actor: T180Harrier 60 lost slice piece 0 (no meshes)"}))
        return Failed(sHarrier, "the hold, the ally's fight and the cut that ends the hold");
    if (gWatched.PrintedStarting("Actor: TestHeroHold 1 lets go of ") != 0)
        return Failed(sHero, "the hold ended by the cut, not by its time or the button");
    if (sCutFrame < 0 || !sHeldAtCut) return Failed(sHarrier, "the piece cut while the hero held the robot");
    if (sHoldAfterCut) return Failed(sHarrier, "a hold left running on either side after the cut");
    return 0;
}

TEST(SampleLevelHeldCutYard, AnAllysBlowCutsAPieceOffTheHeldRobotAndEndsTheHold) {
    sHero.frames.clear();
    sHarrier.frames.clear();
    sCutFrame = -1;
    sHeldAtCut = sHoldAfterCut = false;
    // Frame 232: the ally's blow sparking on the held robot as the piece comes off.
    ExpectWatchedLevelPasses("heldcutyard", "held_cut.txt", 300, Check, "t180", Watch, {232, "t180_cut_frame232.png"});
}

}  // namespace
}  // namespace heldcutyard
