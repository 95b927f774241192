// The squad yard, the sample level "t44" (data/input/ai5_squad.txt): the
// quartermaster walks to the switch and uses it, which opens the gate across
// the walk; the squad's commander, marching north along the yard's node
// graph, waits before the gate's closed doorway until then and marches
// through. The quartermaster then sends the squad's soldier after its
// commander, walks to its stores and leaves the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace squadyard {
namespace {

// The unique ids of "t44_yard.lv3".
WatchedActor sLeader(41, "commander");
WatchedActor sSoldier(42, "soldier");
WatchedActor sQuartermaster(45, "quartermaster");

void Watch(int) {
    sLeader.Record();
    sSoldier.Record();
    sQuartermaster.Record();
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Gate: ", 0) == 0 || line.rfind("the ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("squadyard", what);
}

int Check() {
    for (const WatchedActor* a : {&sLeader, &sSoldier, &sQuartermaster})
        if (a->frames.empty()) return Failed(*a, "an actor of the yard is missing");
    // The commander sets off north (again on each lap) before the switch is used.
    const std::vector<std::string>& out = gWatched.out;
    const auto first = std::find(out.begin(), out.end(), "AI: TestSoldier 41 walks to node North");
    const auto used = std::find(out.begin(), out.end(), "the switch of the squad yard is used");
    if (first == out.end() || used < first) return Failed(sLeader, "the commander did not set off first");
    if (!gWatched.InOrder({"the switch of the squad yard is used", "Gate: T44Gate 52 opened",
                           "the gate of the squad yard is open", "AI: TestSoldier 42 walks to node North",
                           "AI: TestSoldier 45 reaches action point Store"}))
        return Failed(sQuartermaster, "the lines of the switch, the gate and the march");
    // The commander waits before the closed doorway (the gate at z = -300)
    // and only passes it once the switch has opened the gate.
    int waited = 0;
    for (const WatchedActor::Frame& f : sLeader.frames)
        if (f.z < -150.0f && f.z > -300.0f) waited++;
    if (waited < 60) return Failed(sLeader, "the commander did not wait before the gate");
    float north = 0.0f;
    for (const WatchedActor::Frame& f : sLeader.frames) north = std::min(north, f.z);
    if (north > -520.0f) return Failed(sLeader, "the commander did not march through the gate");
    // The soldier stays in its place until it is sent on, then follows.
    float soldierNorth = 0.0f;
    for (const WatchedActor::Frame& f : sSoldier.frames) soldierNorth = std::min(soldierNorth, f.z);
    if (soldierNorth > -300.0f) return Failed(sSoldier, "the soldier was not sent through the gate");
    // The quartermaster leaves the game at its stores, before the run ends.
    const WatchedActor::Frame& last = sQuartermaster.frames.back();
    if (last.frame >= gWatched.frames - 10) return Failed(sQuartermaster, "the quartermaster did not leave");
    if (std::hypot(last.x - 480.0f, last.z + 350.0f) > 150.0f)
        return Failed(sQuartermaster, "the quartermaster left away from its stores");
    return 0;
}

TEST(SampleLevelSquadYard, TheSwitchOpensTheGateForTheSquadsMarch) {
    sLeader.frames.clear();
    sSoldier.frames.clear();
    sQuartermaster.frames.clear();
    // Frame 300: the squad yard from the south, high over the hero on the
    // paved walk; the commander waits before the closed gate in the north,
    // the soldier keeps its place on the right, and the quartermaster uses
    // the switch on the left, by its stores.
    ExpectWatchedLevelPasses("squadyard", "ai5_squad.txt", 1100, Check, "t44", Watch, {300, "t44_squad_frame300.png"});
}

}  // namespace
}  // namespace squadyard
