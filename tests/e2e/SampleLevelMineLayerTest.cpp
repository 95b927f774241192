// The mine field, the sample level "t4" (data/input/minelayer.txt): the player
// character, the sample hero, jumps onto the mine layer "TestMineLayer", takes
// it over with the melee button and rides it north at a run, pressing the
// melee button three times a second: the mine layer lays a row of four mines
// at most every half second and at least 100 apart, then throws the hero off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/Entities/World.h"
#include "qv/core/FrameGlobals.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace minelayer {
namespace {

// The mine layer's unique id in "t4_a.lv3", and the mines its type lays.
constexpr int kMineLayerId = 30, kMines = 4;

// The mine layer before each update, with the update's frame.
struct Frame {
    int frame;
    int state;
    float x, z;
    bool driven;
};
std::vector<Frame> sFrames;

void Watch(int) {
    GameEntity* e = World::Find(kMineLayerId);
    Actor* a = e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
    if (!a || !a->pSM || !a->pLocalToWorld) return;
    const float* m = a->pLocalToWorld->m[3];
    sFrames.push_back({gFrameCounter + 1, a->pSM->iState, m[0], m[2], a->GetDriver() != nullptr});
}

int Failed(const char* what) {
    for (size_t i = 0; i < sFrames.size(); i += 10)
        fprintf(stderr, "  frame %d: mine layer state %d at %.1f %.1f%s\n", sFrames[i].frame, sFrames[i].state,
                sFrames[i].x, sFrames[i].z, sFrames[i].driven ? " driven" : "");
    return gWatched.Failed("minelayer", what);
}

// The mines the run reported, in order: where each was dropped.
struct Mine {
    int n;
    float x, y, z;
};
std::vector<Mine> Mines() {
    std::vector<Mine> mines;
    for (const std::string& line : gWatched.out) {
        Mine m{};
        if (sscanf(line.c_str(), "Actor: TestMineLayer 30 lays mine %d at (%f, %f, %f)", &m.n, &m.x, &m.y, &m.z) == 4)
            mines.push_back(m);
    }
    return mines;
}

int Check() {
    const std::vector<WatchedFrame>& seen = gWatched.seen;
    if (seen.empty() || sFrames.empty()) return Failed("no hero or no mine layer");
    // Onto the mine layer and riding it.
    const size_t land = gWatched.First(ACTORSTATE_JumpToActorLand), drive = gWatched.First(ACTORSTATE_Driver);
    if (land == seen.size()) return Failed("never landed on the mine layer");
    if (drive == seen.size() || drive < land) return Failed("never rode the mine layer");
    if (gWatched.Printed("Actor: the player's first ride as a driver") != 1 ||
        gWatched.Printed("Actor: TestHero 1 drives TestMineLayer 30 at (0, 0, 400)") != 1)
        return Failed("the mounting's lines are missing");
    int laying = 0;
    for (const Frame& f : sFrames) laying += f.state == ACTORSTATE_MineLayer && f.driven;
    if (laying < 60) return Failed("the mine layer was not ridden laying mines");

    // A row of four mines, numbered in order, along the run north, each at
    // least 100 from every other.
    const std::vector<Mine> mines = Mines();
    if ((int)mines.size() != kMines) return Failed("not four mines");
    for (int i = 0; i < kMines; i++) {
        if (mines[i].n != i + 1) return Failed("the mines are not numbered in order");
        if (std::fabs(mines[i].x) > 1.0f) return Failed("a mine off the row");
        if (i > 0 && mines[i].z > mines[i - 1].z - 100.0f) return Failed("a mine not 100 north of the one before");
    }

    // After the last mine the hero is thrown off, once: it leaves the mine layer
    // and is back on the ground, and the mine layer has no driver.
    int left = 0;
    for (const std::string& line : gWatched.out) left += line.rfind("Actor: TestHero 1 leaves TestMineLayer 30 at ", 0) == 0;
    if (left != 1) return Failed("the hero did not leave the mine layer once");
    if (seen.back().state == ACTORSTATE_Driver || seen.back().y > 5.0f) return Failed("the hero is still riding");
    if (sFrames.back().driven) return Failed("the mine layer still has a driver");
    return 0;
}

TEST(SampleLevelMineLayer, TheHeroRidesTheMineLayerAndLaysARowOfMines) {
    sFrames.clear();
    gWatched.onUpdate = Watch;
    ExpectWatchedLevelPasses("minelayer", "minelayer.txt", 700, Check, "t4");
    gWatched.onUpdate = nullptr;
}

}  // namespace
}  // namespace minelayer
