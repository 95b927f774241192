// The sword boss arena, the sample level "t18" (data/input/beam.txt): the
// player character, the sample hero, runs north over the launch pad, which
// hears that it is stood on ("OnBoostPressed", once for each step onto it),
// into the trigger of the north east corner, which switches the boss fight
// on; as its spawn point places the sword boss under the gantry the fight
// switches the arena's beam on, and three charging steps later the beam
// strikes the boss, which loses a third of its bar and flinches. The hero
// runs back south over the pad meanwhile: a second step onto it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace beamarena {
namespace {

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Varkos: ", 0) == 0 || line.rfind("TS3_09Beam: ", 0) == 0 ||
            line.rfind("Spawn: ", 0) == 0 || line.rfind("BossFight", 0) == 0 ||
            line.rfind("BoostEntity: ", 0) == 0 || line == "arena trigger" || line == "sword fight starts")
            fprintf(stderr, "  %s\n", line.c_str());
    fprintf(stderr, "beam arena: %s\n", what);
    return 1;
}

int Check() {
    // The pad's two presses: before the trigger on the way north, after the
    // fight starts on the way back.
    const std::vector<std::string>& out = gWatched.out;
    std::vector<size_t> presses;
    for (size_t i = 0; i < out.size(); i++)
        if (out[i] == "BoostEntity: 25 OnBoostPressed") presses.push_back(i);
    const size_t trigger = std::find(out.begin(), out.end(), "arena trigger") - out.begin();
    const size_t starts = std::find(out.begin(), out.end(), "sword fight starts") - out.begin();
    if (presses.size() != 2 || presses[0] > trigger || presses[1] < starts || starts == out.size())
        return Failed("the hero steps onto the launch pad once on its way north and once on its way back");
    if (!gWatched.InOrder({"Level t18 start script", "arena trigger",
                           "Spawn: TestSwordBoss 10000 spawned by 22 at (0, 0, 0)", "sword fight starts",
                           "TS3_09Beam: 24 charging",
                           "TS3_09Beam: 24 fires at (0, 400, 0)",
                           "Varkos: TestSwordBoss 10000 hit by the beam of TestArenaBeam 24 (hit 1 of 3)",
                           "Varkos: TestSwordBoss 10000 flinches from the beam",
                           "Varkos: TestSwordBoss 10000 health 66.1667"}))
        return Failed("the fight starts, the beam charges and strikes the boss, which flinches");
    return 0;
}

TEST(SampleLevelBeam, TheHeroStepsOnThePadAndTheBeamStrikesTheBossUnderTheGantry) {
    // Frame 630: the gantry's four arcs lit over the flinching boss, its
    // health bar below, the hero in front.
    ExpectWatchedLevelPasses("beam", "beam.txt", 900, Check, "t18", nullptr, {630, "t18_beam_frame630.png"});
}

}  // namespace
}  // namespace beamarena
