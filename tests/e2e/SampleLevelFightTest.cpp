// The boss fight of the sample level "t2" (data/input/fight.txt): the level's
// player spawn places the player character, player 1, and the start script
// switches the fight "TestFight" on; its first training dummy enters play in
// front of the player, four blows of the sword beat it, the second dummy
// takes its place (the fight's second stage) and four more blows end the
// fight.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace bossfight {
namespace {

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("BossFight: ", 0) == 0 || line.rfind("Spawn: ", 0) == 0 ||
            line.rfind("Actor: TestDummy", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    fprintf(stderr, "boss fight: %s\n", what);
    return 1;
}

int Check() {
    // Though both bosses answer to the fight's boss id (20 + 3293274) while
    // they fight, each is named in the output by the id it entered play with,
    // and each killing blow's line comes before its death's.
    if (!gWatched.InOrder({"Spawn: TestHero 1 spawned by 6 at (150, 0, 150)", "BossFight: TestFight 20 OnStage1",
                           "Level t2 start script", "Spawn: TestDummy 10001 spawned by 20 at (150, 0, 0)",
                           "Actor: TestDummy 10001 took 25 damage from TestHero 1: health 25 -> 0",
                           "Actor: TestDummy 10001 dies",
                           "Spawn: TestDummy 10002 spawned by 20 at (150, 0, 0)", "BossFight: TestFight 20 OnNextStage",
                           "BossFight: TestFight 20 OnStage2",
                           "Actor: TestDummy 10002 took 25 damage from TestHero 1: health 25 -> 0",
                           "Actor: TestDummy 10002 dies", "BossFight: TestFight 20 OnFinish"}))
        return Failed("the spawn places player 1, the start script switches the fight on, the first dummy falls, "
                      "the second takes its place and falls");
    if (gWatched.PrintedStarting("Spawn: TestHero ") != 1) return Failed("one player, from the player spawn");
    for (const char* dummy : {"Actor: TestDummy 10001 ", "Actor: TestDummy 10002 "})
        if (gWatched.PrintedStarting(std::string(dummy) + "took 25 damage from TestHero 1") != 4)
            return Failed("four blows beat each dummy");
    if (gWatched.PrintedStarting("Actor: TestDummy 3293294") != 0) return Failed("a dummy named by the fight's id");
    if (gWatched.PrintedStarting("BossFight: ") != 4) return Failed("no other stage event");
    return 0;
}

TEST(SampleLevelFight, TheHeroBeatsTheFirstDummyAndTheSecondTakesItsPlace) {
    // Frame 240: the hero's blade raised at the first dummy, which stands
    // ahead of it, the boss meter at the foot of the picture. Frame
    // 510: the second dummy where the first stood, the meter on its second
    // stage.
    ExpectWatchedLevelPasses("fight", "fight.txt", 900, Check, "t2", nullptr, {240, "t2_fight_frame240.png"}, "",
                             {510, "t2_fight_frame510.png"});
}

}  // namespace
}  // namespace bossfight
