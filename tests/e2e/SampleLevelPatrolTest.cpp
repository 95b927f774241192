// The patrol of the sample level "TS1_01" ("TestPatrol", of no team): its goal
// sends it from node to node of the graph "t1_nav", up onto the ledge, down
// the drop by the graph's jump link and round the floor's loop. The run says
// where each step sends it and each jump it makes, in the loop's order, and
// the patrol is seen on top of the ledge and at each node of the loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/Entities/Core/World.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace patrol {
namespace {

// The patrol's unique id in "t1_a.lv3".
constexpr int kPatrolId = 32;

struct Node {
    const char* name;
    float x, y, z;
    bool reached;
};
// The nodes of "t1_nav" in the order the patrol walks them.
Node sNodes[] = {{"LedgeTop", -120, 90, 220, false}, {"LedgeFoot", -120, 0, 380, false},
                 {"NW", -450, 0, 380, false},        {"SW", -450, 0, -200, false},
                 {"SE", 450, 0, -200, false},        {"NE", 400, 0, 380, false}};

// Marks the nodes the patrol stands at (within 80 on the floor; on the ledge,
// within 80 across and at least 80 up).
void Watch(int) {
    GameEntity* e = World::Find(kPatrolId);
    if (!e || !e->pLocalToWorld) return;
    const float* m = e->pLocalToWorld->m[3];
    for (Node& n : sNodes) {
        const float across = std::hypot(m[0] - n.x, m[2] - n.z);
        if (across < 80.0f && (n.y > 0.0f ? m[1] >= 80.0f : m[1] < 20.0f)) n.reached = true;
    }
}

int Failed(const char* what) { return gWatched.Failed("patrol", what); }

int Check() {
    // The patrol's own lines, in order.
    std::vector<std::string> lines;
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: TestPatrol 32 ", 0) == 0) lines.push_back(line.substr(18));
    const std::vector<std::string> expected = {
        "walks to node LedgeTop", "jumps to node LedgeTop", "walks to node LedgeFoot", "jumps to node LedgeFoot",
        "walks to node NW",       "walks to node SW",       "walks to node SE",        "walks to node NE",
        "walks to node LedgeTop", "jumps to node LedgeTop"};
    if (lines.size() < expected.size()) {
        for (const std::string& l : lines) fprintf(stderr, "patrol: %s\n", l.c_str());
        return Failed("the patrol did not go round its loop and back onto the ledge");
    }
    for (size_t i = 0; i < expected.size(); i++)
        if (lines[i] != expected[i]) {
            fprintf(stderr, "patrol: line %zu is \"%s\", not \"%s\"\n", i, lines[i].c_str(), expected[i].c_str());
            return Failed("the patrol's steps are out of order");
        }
    for (const Node& n : sNodes)
        if (!n.reached) {
            fprintf(stderr, "patrol: never at %s\n", n.name);
            return Failed("the patrol missed a node");
        }
    return 0;
}

TEST(SampleLevelPatrol, ThePatrolWalksTheLoopAndJumpsDownTheDrop) {
    ExpectWatchedLevelPasses("patrol", "player1.txt", 1200, Check, "TS1_01", Watch);
}

}  // namespace
}  // namespace patrol
