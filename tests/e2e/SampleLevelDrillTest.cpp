// The drill yard, the sample level "t23" (data/input/ai2_drill.txt): the
// column of five robots (squad 1 of the team "Drill", whose squads file in
// two columns behind their leader) marches up the road behind its leader;
// the runner takes the obstacle course by the yard's node graph, vaulting
// the low wall and jumping onto the platform; the force adept pushes the
// training dummy before it over with the force; the pilot takes over the
// robot beside it, rides it and gets off; the gunner falls back from its
// target. The run says each of these in a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace drill {
namespace {

// The unique ids of "t23_a.lv3".
WatchedActor sLeader(61, "leader");
WatchedActor sFiles[4] = {WatchedActor(62, "robot 62"), WatchedActor(63, "robot 63"), WatchedActor(64, "robot 64"),
                          WatchedActor(65, "robot 65")};
WatchedActor sRunner(70, "runner");
WatchedActor sGunner(75, "gunner");

void Watch(int) {
    sLeader.Record();
    for (WatchedActor& m : sFiles) m.Record();
    sRunner.Record();
    sGunner.Record();
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("drill", what);
}

int Check() {
    for (const WatchedActor* a : {&sLeader, &sFiles[0], &sFiles[1], &sFiles[2], &sFiles[3], &sRunner, &sGunner})
        if (a->frames.empty()) return Failed(*a, "an actor of the yard is missing");
    // The course, the push and the ride, in their order.
    if (!gWatched.InOrder({"AI: TestRunner 70 walks to node CourseTop", "AI: TestRunner 70 vaults to node WallFar",
                           "Actor: TestForceDummy 73 thrown back by the force push of TestForceAdept 72",
                           "Actor: TestPilot 90 drives TestRobot 91 at (650, 0, -800)",
                           "AI: TestRunner 70 jumps to node CourseTop",
                           "Actor: TestPilot 90 leaves TestRobot 91 at (650, 0, -800)"}))
        return Failed(sRunner, "the lines of the course, the push and the ride");
    for (int id = 62; id <= 65; id++)
        if (gWatched.Printed("AI: TestDrillRobot " + std::to_string(id) + " keeps its place in the squad of TestDrillRobot 61") != 1)
            return Failed(sLeader, "a robot of the column did not take its place");
    if (gWatched.Printed("AI: TestDrillGunner 75 falls back from TestRangeDummy 76") < 2)
        return Failed(sGunner, "the gunner did not fall back from its target");

    // The march: the leader goes north up the road and the four go with it,
    // never far from it, and end well north of where they started.
    const WatchedActor::Frame& l0 = sLeader.frames.front();
    float north = l0.z;
    for (const WatchedActor::Frame& f : sLeader.frames) north = std::min(north, f.z);
    if (l0.z - north < 600.0f) return Failed(sLeader, "the leader did not march north");
    for (const WatchedActor& m : sFiles) {
        if (m.frames.size() != sLeader.frames.size()) return Failed(m, "a robot was not there all the run");
        for (size_t i = 0; i < m.frames.size(); i++) {
            const WatchedActor::Frame& c = sLeader.frames[i];
            if (std::hypot(m.frames[i].x - c.x, m.frames[i].z - c.z) > 800.0f) return Failed(m, "a robot left the column");
        }
        if (m.frames.front().z - m.frames.back().z < 400.0f) return Failed(m, "a robot did not march with the column");
    }
    // The runner ends on the platform, 100 up, beyond the wall.
    const WatchedActor::Frame& r = sRunner.frames.back();
    if (r.z > -300.0f || r.z < -600.0f || std::fabs(r.y - 100.0f) > 10.0f)
        return Failed(sRunner, "the runner is not on the platform");
    return 0;
}

TEST(SampleLevelDrill, TheColumnMarchesTheRunnerVaultsAndJumpsTheAdeptPushesThePilotRides) {
    sLeader.frames.clear();
    for (WatchedActor& m : sFiles) m.frames.clear();
    sRunner.frames.clear();
    sGunner.frames.clear();
    // Frame 450: the column marching up the concrete road in two files behind
    // its leader, the runner on the stone platform beyond the low brick wall,
    // the training dummy pushed over before the adept, the hero at the south
    // end; the palisade round it all.
    ExpectWatchedLevelPasses("drill", "ai2_drill.txt", 900, Check, "t23", Watch, {450, "t23_drill_frame450.png"});
}

}  // namespace
}  // namespace drill
