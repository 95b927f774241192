// The machine hall, the sample level "t33" (data/input/props3_hall.txt): the
// player character, the sample hero, walks north up the hall's walk past its
// machines, props made of components. The shuttle laps its spline from the
// start; the first trigger sends the cart along its rails (it tells the
// signal lamp of each waypoint and of the end of the rails) and switches the
// spawner of crates on; the second tells the message relay to close, and its
// two beacons each signal the lamp, whose count of signals says when both
// have; the third sends the rider onto the hall's path network, rings the
// bell and has the summoner call the training dummy to the walk's end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "qv/scene/QVSceneManager.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace machinehall {
namespace {

// Where the moving props were, first and last (unique ids of "t33_a.lv3").
struct Track {
    int id;
    bool seen = false;
    float x0 = 0, z0 = 0, x = 0, y = 0, z = 0;
    float travelled = 0;  // the sum of the frames' steps on the ground
};
Track sTracks[] = {{120}, {121}, {130}, {150}};

void Watch(int) {
    for (Track& t : sTracks) {
        QVProp* p = QVSceneManager::PropResolver_Resolve(t.id);
        if (!p || !p->pLocalToWorld) continue;
        const float* m = p->pLocalToWorld->m[3];
        if (!t.seen) {
            t.seen = true;
            t.x0 = t.x = m[0];
            t.z0 = t.z = m[2];
        }
        t.travelled += std::hypot(m[0] - t.x, m[2] - t.z);
        t.x = m[0];
        t.y = m[1];
        t.z = m[2];
    }
}

int Failed(const char* what) {
    for (const Track& t : sTracks)
        fprintf(stderr, "  prop %d: from (%.0f, %.0f) to (%.0f, %.0f, %.0f), %.0f travelled\n", t.id, t.x0, t.z0, t.x,
                t.y, t.z, t.travelled);
    return gWatched.Failed("machine hall", what);
}

const Track& TrackOf(int id) {
    for (const Track& t : sTracks)
        if (t.id == id) return t;
    return sTracks[0];
}

int Check() {
    if (!gWatched.InOrder({"Level t33 start script", "the cart is sent off",
                           "PropSpawner: 170 placed prop 0 at (380, 100, 300)",
                           "PropSpawner: 170 placed prop 0 at (560, 100, 300)", "the relay is told to close",
                           "the beacons have both signalled", "PropSpawner: 170 placed prop 0 at (740, 100, 300)",
                           "the rider joins the network", "SummonEntity: 180 moved 96 to (0, 0, -650)",
                           "the lamp is struck by a blade", "the cart is at the end of its rails",
                           "the lamp block leaps"}))
        return Failed("the triggers' lines, the spawner, the beacons, the summoner, the cart and the lamp");
    // The cart passes its two inner waypoints and the last one before its end.
    if (gWatched.Printed("the cart passes a waypoint") != 3) return Failed("the cart passes three waypoints");
    if (gWatched.PrintedStarting("PropSpawner: 170 placed prop ") != 3) return Failed("three crates are spawned");
    // The cart stands at the end of its rails; the shuttle and the glider
    // went round their loops; the rider ran on along the network.
    const Track& cart = TrackOf(130);
    if (std::fabs(cart.x - 450.0f) > 1.0f || std::fabs(cart.z + 300.0f) > 1.0f) return Failed("the cart at its end");
    if (TrackOf(120).travelled < 1500.0f) return Failed("the shuttle goes round its spline");
    if (TrackOf(121).travelled < 1000.0f) return Failed("the glider follows its transform path");
    if (TrackOf(150).travelled < 300.0f) return Failed("the rider runs along the network");
    return 0;
}

TEST(SampleLevelMachineHall, TheTriggersSetTheHallsMachinesGoing) {
    for (Track& t : sTracks) t = Track{t.id};
    // Frame 360: the hero on the steel walk past the first trigger, the
    // shuttle on its loop in the west, the beacons striped either side of the
    // walk, the glider and the lamp in the north and the vents' dust behind.
    ExpectWatchedLevelPasses("machinehall", "props3_hall.txt", 1200, Check, "t33", Watch,
                             {360, "t33_hall_frame360.png"});
}

}  // namespace
}  // namespace machinehall
