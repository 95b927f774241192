// The felling yard, the sample level "t101" (data/input/cut15_yard.txt): the
// sample hero cuts down the training dummy before it with four blows of its
// sword; the dummy's type has a death of its own for a blade's kill, and the
// dummy falls in it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace fellingyard {
namespace {

// The unique id of "t101_a.lv3".
WatchedActor sDummy(40, "felling dummy");
// The frames the dummy spent dead, and of them those in its death for a cut.
int sDeadFrames = 0, sSliceDeathFrames = 0;

void Watch(int) {
    sDummy.Record();
    Actor* dummy = sDummy.Get();
    if (!dummy || !dummy->pSM || dummy->pSM->iState != ACTORSTATE_Death) return;
    sDeadFrames++;
    const ActorDescriptor* d = dummy->Descriptor();
    if (d && d->anims.pSliceDeathLG[0] && GroundCurrentAnim(dummy) == d->anims.pSliceDeathLG[0]) sSliceDeathFrames++;
}

int Check() {
    if (!gWatched.InOrder({"Level t101 start script", "Actor: T101Dummy 40 lost slice piece 0 (M_L_Arm)",
                           "Actor: T101Dummy 40 took 25 damage from TestHero 1: health 100 -> 75",
                           "Actor: T101Dummy 40 dies"}))
        return sDummy.Failed("felling yard", "the cut arm, the first blow and the dummy's death");
    if (sDeadFrames == 0) return sDummy.Failed("felling yard", "the dummy never died");
    // Its whole death is the one for a blade's kill.
    if (sSliceDeathFrames != sDeadFrames) {
        fprintf(stderr, "the death for a cut played %d of %d frames\n", sSliceDeathFrames, sDeadFrames);
        return sDummy.Failed("felling yard", "the dummy did not fall in its death for a cut");
    }
    return 0;
}

TEST(SampleLevelFellingYard, TheDummyCutDownByTheSwordFallsInItsDeathForACut) {
    sDummy.frames.clear();
    sDeadFrames = sSliceDeathFrames = 0;
    // Frame 480: the dummy falling, the hero's sword out.
    ExpectWatchedLevelPasses("felling yard", "cut15_yard.txt", 600, Check, "t101", Watch,
                             {480, "t101_cut_frame480.png"});
}

}  // namespace
}  // namespace fellingyard
