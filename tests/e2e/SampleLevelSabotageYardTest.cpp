// The sabotage yard, the sample level "t39_a" (data/input/ai4_sabotage.txt):
// the sabotage robot, hidden under its cloak, slips to a cover point round
// its target and shows itself there; at the point it rises 2 metres to fire
// and keeps to its point. The guard turns to the target that has no cover
// near it and fights it in the open.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace sabotageyard {
namespace {

// The unique ids of "t39_a_yard.lv3".
WatchedActor sSaboteur(31, "sabotage robot");
WatchedActor sGuard(33, "guard");

void Watch(int) {
    sSaboteur.Record();
    sGuard.Record();
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Sabotage: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("sabotageyard", what);
}

int Check() {
    for (const WatchedActor* a : {&sSaboteur, &sGuard})
        if (a->frames.empty()) return Failed(*a, "an actor of the yard is missing");
    // Hidden, it slips to the nearest point of its target's cover and shows
    // itself there; then it takes off and hovers.
    if (!gWatched.InOrder({"AI: T39Saboteur 31 targets TestRangeDummy 41",
                           "AI: T39Saboteur 31 shows itself at cover point SabotageCoverRight",
                           "Sabotage: T39Saboteur 31 hovers"}))
        return Failed(sSaboteur, "the lines of the sabotage robot");
    // It stays at its point (-250, -150) and rises there about 2 metres.
    float highest = 0.0f;
    for (const WatchedActor::Frame& f : sSaboteur.frames) {
        if (f.frame < 300) continue;
        if (std::hypot(f.x + 250.0f, f.z + 150.0f) > 100.0f) return Failed(sSaboteur, "it drifted off its point");
        highest = std::max(highest, f.y);
    }
    if (highest < 150.0f || highest > 250.0f) return Failed(sSaboteur, "it did not rise 2 metres");
    // The guard turns from the west target, which has cover near it, to the
    // east one, which has none.
    if (!gWatched.InOrder({"AI: TestCoverGunner 33 targets TestRangeDummy 41",
                           "AI: TestCoverGunner 33 targets TestRangeDummy 42"}))
        return Failed(sGuard, "the guard's targets");
    return 0;
}

TEST(SampleLevelSabotageYard, TheSabotageRobotFightsFromCoverTheGuardInTheOpen) {
    sSaboteur.frames.clear();
    sGuard.frames.clear();
    // Frame 300: the sabotage yard from the south, high over the hero on the
    // paved walk; the sabotage robot risen over its cover point, its target
    // by the north wall beyond, the guard and its target on the right.
    ExpectWatchedLevelPasses("sabotageyard", "ai4_sabotage.txt", 900, Check, "t39_a", Watch,
                             {300, "t39a_sabotage_frame300.png"});
}

}  // namespace
}  // namespace sabotageyard
