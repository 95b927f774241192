// The sword boss arena, the sample level "t18" (data/input/beam.txt): the
// player character, the sample hero, runs north over the launch pad into the
// trigger of the north east corner, which switches the boss fight on; the
// fight's first stage switches the arena's beam on, and three charging steps
// later the beam strikes the sword boss standing under the gantry, which
// loses a third of its bar and flinches.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace beamarena {
namespace {

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Varkos: ", 0) == 0 || line.rfind("TS3_09Beam: ", 0) == 0 ||
            line.rfind("BoostEntity: ", 0) == 0 || line.rfind("BossFight", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    fprintf(stderr, "beam arena: %s\n", what);
    return 1;
}

int Count(const std::string& text) {
    int n = 0;
    for (const std::string& line : gWatched.out) n += line == text;
    return n;
}

int Check() {
    if (Count("BoostEntity: 25 OnBoostPressed") < 1) return Failed("the player steps on the pad");
    if (!gWatched.InOrder({"Level t18 start script", "arena trigger", "sword fight starts", "TS3_09Beam: 24 charging",
                           "TS3_09Beam: 24 fires at (0, 400, 0)",
                           "Varkos: TestSwordBoss 3293296 hit by the beam of TestArenaBeam 24 (hit 1 of 3)",
                           "Varkos: TestSwordBoss 3293296 flinches from the beam",
                           "Varkos: TestSwordBoss 3293296 health 66.1667"}))
        return Failed("the fight starts, the beam charges and strikes the boss, which flinches");
    return 0;
}

// Disabled until the arena's run does what it checks: today the fight starts
// as the level loads, the boss is not struck and the hero does not reach the
// pad or the trigger (see the README's "t18").
TEST(SampleLevelBeam, DISABLED_TheBeamStrikesTheBossUnderTheGantryAndItFlinches) {
    // Frame 570: the gantry's four arcs lit over the boss, the hero in front.
    ExpectWatchedLevelPasses("beam", "beam.txt", 900, Check, "t18", nullptr, {570, "t18_beam_frame570.png"});
}

}  // namespace
}  // namespace beamarena
