// The boss fight of the sample level "t2" (data/input/fight.txt): the level's
// start script switches its fight on and a training dummy, the first stage's
// boss, stands in front of the player character. Four blows of the sword beat
// it; the fight moves on to its second stage and the second dummy takes the
// first one's place. Four more beat it and the fight is over.
#include <gtest/gtest.h>

#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace fight {
namespace {

int Check() {
    if (!gWatched.InOrder({"BossFight: TestFight 20 OnStage1", "Spawn: TestDummy 3293294 spawned by 20 at (150, 0, 0)",
                           "BossFight: TestFight 20 OnNextStage", "BossFight: TestFight 20 OnStage2",
                           "BossFight: TestFight 20 OnFinish"}))
        return gWatched.Failed("fight", "the stages' lines in order");
    if (gWatched.PrintedStarting("Spawn: TestDummy 3293294 spawned by 20") != 2)
        return gWatched.Failed("fight", "each stage's boss spawned once under the fight's boss id");
    return 0;
}

TEST(SampleLevelFight, TheSecondBossTakesTheFirstOnesPlace) {
    // Frame 510: the second dummy standing where the first stood.
    ExpectWatchedLevelPasses("fight", "fight.txt", 900, Check, "t2", nullptr, {510, "t2_fight_frame510.png"});
}

}  // namespace
}  // namespace fight
