// The hover arena, the sample level "t17" (data/input/hoverboss.txt): the
// player character walks into the north-west corner, whose trigger starts
// the fight of the hover boss "TestHoverBoss": the boss takes to the air,
// fires its gattling and flies between the hover nodes of the arena's
// corners, while the gunner of the player's side shoots it with its blaster,
// a line for each hit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace hoverboss {
namespace {

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("OrvanDrask: ", 0) == 0 || line.rfind("BossFight", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    fprintf(stderr, "hover arena: %s\n", what);
    return 1;
}

int CountPrefix(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : gWatched.out) n += line.rfind(prefix, 0) == 0;
    return n;
}

int Check() {
    if (!gWatched.InOrder({"Level t17 start script", "hover fight", "OrvanDrask: TestHoverBoss 10000 fires its gattling"}))
        return Failed("the trigger starts the fight and the boss fires its gattling");
    // It takes off as its fight makes it, before the fight gives it the fight's id.
    // Made at load, the boss takes off there once, under the id it keeps in play.
    if (CountPrefix("OrvanDrask: TestHoverBoss 10000 launches") != 1) return Failed("the boss takes to the air once");
    if (CountPrefix("OrvanDrask: TestHoverBoss 10000 flies to ") < 2) return Failed("two flights or more between the nodes");
    // The trigger's script names the gunner by its id: its bolts land.
    if (CountPrefix("OrvanDrask: TestHoverBoss 10000 took 1 damage (DamageType_Blaster)") < 3)
        return Failed("the gunner's blaster hits the boss three times or more");
    return 0;
}

TEST(SampleLevelHoverBoss, TheBossTakesOffFiresItsGattlingFliesBetweenTheHoverNodesAndIsShot) {
    // Frame 750: the boss in the air over the arena's plates and walls,
    // firing its gattling at the player below it.
    ExpectWatchedLevelPasses("hoverboss", "hoverboss.txt", 1200, Check, "t17", nullptr, {750, "t17_hoverboss_frame750.png"});
}

}  // namespace
}  // namespace hoverboss
