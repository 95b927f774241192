// The mine field, the sample level "t4" (data/input/minelayer.txt): the player
// character, the sample hero, jumps onto the mine layer "TestMineLayer", takes
// it over with the melee button and rides it north at a run, pressing the
// melee button three times a second: the mine layer lays a row of four mines
// at most every half second and at least 100 apart, then throws the hero off;
// left without a driver, it falls apart 5 s later.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace minelayer {
namespace {

// The mine layer's unique id in "t4_a.lv3", and the mines its type lays.
constexpr int kMineLayerId = 30, kMines = 4;

// The mine layer, recorded before each update.
WatchedActor sMineLayer(kMineLayerId, "mine layer");

void Watch(int) { sMineLayer.Record(); }

int Failed(const char* what) { return sMineLayer.Failed("minelayer", what); }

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
    if (seen.empty() || sMineLayer.frames.empty()) return Failed("no hero or no mine layer");
    // Onto the mine layer and riding it.
    const size_t land = gWatched.First(ACTORSTATE_JumpToActorLand), drive = gWatched.First(ACTORSTATE_Driver);
    if (land == seen.size()) return Failed("never landed on the mine layer");
    if (drive == seen.size() || drive < land) return Failed("never rode the mine layer");
    if (gWatched.Printed("Actor: the player's first ride as a driver") != 1 ||
        gWatched.Printed("Actor: TestHero 1 drives TestMineLayer 30 at (0, 0, 400)") != 1)
        return Failed("the mounting's lines are missing");
    int laying = 0;
    for (const WatchedActor::Frame& f : sMineLayer.frames) laying += f.state == ACTORSTATE_MineLayer && f.driven;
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

    // Each mine lies where the layer's hand was as it dropped it, beside the
    // layer's own place (22 to its side, 50 behind the report's point, hand
    // high), never at the world's origin.
    std::vector<Mine> laid;
    for (const std::string& line : gWatched.out) {
        Mine m{};
        if (sscanf(line.c_str(), "Mine: TestMine %*d laid by TestMineLayer 30 at (%f, %f, %f)", &m.x, &m.y, &m.z) == 3)
            laid.push_back(m);
    }
    if ((int)laid.size() != kMines) return Failed("not four mines laid");
    for (int i = 0; i < kMines; i++)
        if (std::fabs(laid[i].x - mines[i].x) > 60.0f || std::fabs(laid[i].z - mines[i].z) > 100.0f)
            return Failed("a mine laid away from its layer");

    // After the last mine the hero is thrown off, once: it leaves the mine layer
    // and is back on the ground, and the mine layer has no driver.
    if (gWatched.PrintedStarting("Actor: TestHero 1 leaves TestMineLayer 30 at ") != 1) return Failed("the hero did not leave the mine layer once");
    if (seen.back().state == ACTORSTATE_Driver || seen.back().y > 5.0f) return Failed("the hero is still riding");
    if (sMineLayer.frames.back().driven) return Failed("the mine layer still has a driver");

    // Without a driver the mine layer keeps its riding state for its wild-fire
    // time (5 s), then dies, which ends that state.
    const auto left = std::find_if(gWatched.out.begin(), gWatched.out.end(), [](const std::string& l) {
        return l.rfind("Actor: TestHero 1 leaves TestMineLayer 30", 0) == 0;
    });
    if (std::find(left, gWatched.out.end(), "Actor: TestMineLayer 30 dies") == gWatched.out.end())
        return Failed("the mine layer did not die after the hero left it");
    const int riding = sMineLayer.Span(ACTORSTATE_MineLayer).second;
    if (!riding || riding >= sMineLayer.frames.back().frame) return Failed("the mine layer never left its riding state");
    int unridden = 0;
    for (const WatchedActor::Frame& f : sMineLayer.frames) unridden += f.state == ACTORSTATE_MineLayer && !f.driven;
    if (unridden < 270 || unridden > 330) return Failed("the mine layer did not fall apart 5 s after it lost its driver");
    // It falls as its line is printed, where it stands.
    if (const char* wrong = sMineLayer.DeathNotShown()) return Failed(wrong);
    return 0;
}

TEST(SampleLevelMineLayer, TheHeroRidesTheMineLayerAndLaysARowOfMines) {
    sMineLayer.frames.clear();
    // Frame 400: the hero riding the yellow mine layer across the earth of the
    // field, inside its palisade, under the sky.
    ExpectWatchedLevelPasses("minelayer", "minelayer.txt", 900, Check, "t4", Watch, {400, "t4_minefield_frame400.png"});
}

}  // namespace
}  // namespace minelayer
