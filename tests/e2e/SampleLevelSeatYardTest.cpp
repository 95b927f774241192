// The seat yard, the sample level "t161" (data/input/hold16_seat.txt): the
// player character, the hold hero, holds the harrier robot by its seat with
// the force (its hold event "Seat") while its ally runs up and strikes the
// robot. The seat's plate is a slice piece that a blade takes off only
// during that hold: the ally's blow cuts it, which ends the hold on both
// sides though the force's button is still held.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace seatyard {
namespace {

// The unique ids in "t161_a.lv3": the player and the robot.
WatchedActor sHero(1, "hero");
WatchedActor sRobot(60, "harrier robot");
int sCutFrame = 0;        // the first frame the robot's seat plate was gone
bool sHeldAfterCut = false;  // either side still in the hold after it

void Watch(int) {
    sHero.Record();
    sRobot.Record();
    Actor* robot = sRobot.Get();
    Actor* hero = sHero.Get();
    if (!robot || !hero || !robot->pSlicedPieceStatusList) return;
    if (!sCutFrame && !robot->pSlicedPieceStatusList[0]) sCutFrame = gFrameCounter + 1;
    if (sCutFrame && (robot->m_ForceSystem_bForceHoldEventActive || hero->m_ForceSystem_bForceHoldEventActive))
        sHeldAfterCut = true;
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Actor: ", 0) == 0 || line.rfind("AI: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return sRobot.Failed("seat yard", what);
}

int Check() {
    if (!gWatched.InOrder({"Actor: TestHeroHold 1 holds T161Harrier 60 with the force (\"Seat\")",
                           "Actor: T161Harrier 60 lost slice piece 0 (no meshes)"}))
        return Failed("the lines of the hold and the cut");
    fprintf(stderr, "the seat's plate cut at frame %d\n", sCutFrame);
    // The cut comes while the force's button is still held (frames 200 to 500).
    if (sCutFrame <= 200 || sCutFrame >= 500) return Failed("the plate was not cut during the hold");
    if (sHeldAfterCut) return Failed("the hold went on after the cut");
    return 0;
}

TEST(SampleLevelSeatYard, ABlowDuringTheSeatHoldCutsThePlateAndEndsTheHold) {
    sHero.frames.clear();
    sRobot.frames.clear();
    sCutFrame = 0;
    sHeldAfterCut = false;
    // FRAME:
    ExpectWatchedLevelPasses("seat yard", "hold16_seat.txt", 700, Check, "t161", Watch, {300, "t161_seat_frame300.png"});
}

}  // namespace
}  // namespace seatyard
