// The sample level's player character on the screen: its body (blue suit)
// follows it as it walks and runs, and an actor told not to draw itself
// leaves the picture while everything else stays as it was. The level runs
// inside a child of the test, started as the game executable starts, which
// writes its screenshots and can reach the player's actor between frames.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameStart.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "platform/Host.h"
#include "platform/HostPng.h"
#include "qv/scene/QVSceneManager.h"
#include "qv/system/System.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace playerdraw {
namespace {

struct DrawRun {
    int frames = 0;
    int hideFrom = -1;           // from this update on the player's actor has m_bDisableDraw
    std::vector<int> stateAt;    // updates at which the player's state is written down
};

DrawRun sRun;
int sUpdates = 0;
FILE* sStates = nullptr;

Actor* PlayerActor() {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    return p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
}

int DrawRunUpdate() {
    if (sUpdates == sRun.frames) return 1;
    const int update = sUpdates++;
    const int r = Game_Update();
    Actor* a = PlayerActor();
    if (a && sRun.hideFrom >= 0 && update >= sRun.hideFrom) a->m_bDisableDraw = true;
    // The training dummy (id 30) wears the same suit: it stays out of every
    // picture, so that the suit's pixels are the player's alone.
    if (Actor* dummy = dynamic_cast<Actor*>(QVSceneManager::PropResolver_Resolve(30))) dummy->m_bDisableDraw = true;
    if (a && a->pSM && std::count(sRun.stateAt.begin(), sRun.stateAt.end(), update))
        fprintf(sStates, "%d %d\n", update, a->pSM->iState);
    return r;
}

// Runs "level=TS1_01" in this (child) process with player 1's controller script
// plus `extra`, the screenshots the tests look at into `dir`, the states into dir/states.txt.
[[noreturn]] void RunLevel(const std::string& dir, const std::string& extra) {
    const std::string input = dir + "/input.txt";
    {
        std::ifstream base(std::string(QV_SOURCE_DIR) + "/data/input/player1.txt");
        std::ofstream f(input);
        f << base.rdbuf() << "\n" << extra;
    }
    sStates = fopen((dir + "/states.txt").c_str(), "w");
    gHostOptions.disc = std::string(QV_BINARY_DIR) + "/disc";
    gHostOptions.nand = dir + "/nand";
    gHostOptions.input = input;
    gHostOptions.screenshot = dir;
    // The frames the tests below look at are written, and drawn.
    gHostOptions.screenshotAt = {199, 240, 289, 300, 349};
    gHostOptions.drawKept = true;
    static char commandLine[] = "level=TS1_01";
    SystemGameEntries entries = Game_Entries();
    entries.Update = DrawRunUpdate;
    if (!sStates || !Game_StartOnHost(commandLine, entries)) _exit(3);
    System_DoGameLoop();
    fclose(sStates);
    fprintf(stderr, "level ran\n");
    _exit(0);
}

// Runs the level in a fresh child (the test program's own engine threads are
// not the level's) and leaves its screenshots in `dir`.
void RunInChild(const std::string& dir, const DrawRun& run, const std::string& extra) {
    std::filesystem::create_directories(dir + "/nand");
    sRun = run;
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunLevel(dir, extra), ::testing::ExitedWithCode(0), "level ran");
    GTEST_FLAG_SET(death_test_style, style);
}

struct Picture {
    std::vector<u8> rgba;
    u32 width = 0, height = 0;
    bool Read(const std::string& path) {
        std::string error;
        return HostPng_Read(path.c_str(), 4096, &rgba, &width, &height, &error);
    }
    const u8* At(u32 x, u32 y) const { return &rgba[(y * width + x) * 4]; }
};

std::string Frame(const std::string& dir, int n) {
    char name[32];
    snprintf(name, sizeof name, "/frame%06d.png", n);
    return dir + name;
}

// The pixels of the character's suit: clearly blue, which nothing else of
// the level is (the floor and the crate are brown, the sky black).
struct Box {
    int count = 0;
    u32 x0 = ~0u, y0 = ~0u, x1 = 0, y1 = 0;
    bool Contains(u32 x, u32 y, u32 margin) const {
        return count && x + margin >= x0 && x <= x1 + margin && y + margin >= y0 && y <= y1 + margin;
    }
};
Box SuitPixels(const Picture& p) {
    Box b;
    for (u32 y = 0; y < p.height; y++)
        for (u32 x = 0; x < p.width; x++) {
            const u8* c = p.At(x, y);
            if (c[2] < c[0] + 40 || c[2] < c[1] + 20) continue;
            b.count++;
            b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        }
    return b;
}

std::vector<std::pair<int, int>> States(const std::string& dir) {
    std::vector<std::pair<int, int>> out;
    std::ifstream f(dir + "/states.txt");
    for (int u, s; f >> u >> s;) out.push_back({u, s});
    return out;
}

// A folder of the build for one run's output: named, not made up, because the
// child that writes into it runs the test from its start again (as a fresh
// process does) and must find the same folder; the test removes it at its end.
std::string RunFolder(const char* name) {
    const std::string dir = std::string(QV_BINARY_DIR) + "/e2e-playerdraw/" + name;
    std::filesystem::create_directories(dir);
    return dir;
}

bool DiscBuilt() { return std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"); }

// The stick held fully ahead from idle starts the walk-run; released after
// more than a second of running the character comes to idle. Its suit's
// pixels leave the place where it stood and stay in the picture.
TEST(SampleLevelPlayerDraw, TheCharacterWalksRunsStopsAndItsPixelsFollow) {
    if (!DiscBuilt()) GTEST_SKIP() << "the sample disc is not built";
    const std::string dir = RunFolder("walkrun");
    RunInChild(dir, {350, -1, {199, 210, 289, 349}}, "200 0 stick 0 1\n290 0 stick 0 0\n");
    const std::vector<std::pair<int, int>> states = States(dir);
    const std::vector<std::pair<int, int>> expected = {
        {199, ACTORSTATE_Idle}, {210, ACTORSTATE_WalkRun}, {289, ACTORSTATE_WalkRun}, {349, ACTORSTATE_Idle}};
    EXPECT_EQ(states, expected);

    Picture before, running, after;
    ASSERT_TRUE(before.Read(Frame(dir, 199)));
    ASSERT_TRUE(running.Read(Frame(dir, 289)));
    ASSERT_TRUE(after.Read(Frame(dir, 349)));
    const Box b = SuitPixels(before), r = SuitPixels(running), a = SuitPixels(after);
    EXPECT_GT(b.count, 20) << "the standing character is in view";
    EXPECT_GT(r.count, 20) << "the running character is in view";
    EXPECT_GT(a.count, 20) << "the stopped character is in view";
    // Its pixels moved: the suit's box left the standing place.
    const int moved = std::abs((int)(r.x0 + r.x1) - (int)(b.x0 + b.x1)) / 2 +
                      std::abs((int)(r.y0 + r.y1) - (int)(b.y0 + b.y1)) / 2;
    EXPECT_GT(moved, 4) << "standing box " << b.x0 << "," << b.y0 << "-" << b.x1 << "," << b.y1 << ", running box "
                        << r.x0 << "," << r.y0 << "-" << r.x1 << "," << r.y1;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// m_bDisableDraw takes the character out of the picture and nothing else:
// two runs of the same input differ only where the character stood.
TEST(SampleLevelPlayerDraw, DisableDrawLeavesOnlyTheCharacterOut) {
    if (!DiscBuilt()) GTEST_SKIP() << "the sample disc is not built";
    const std::string shown = RunFolder("shown"), hidden = RunFolder("hidden");
    const std::string input = "200 0 stick 0 1\n250 0 stick 0 0\n";
    RunInChild(shown, {301, -1, {}}, input);
    RunInChild(hidden, {301, 250, {}}, input);
    Picture s, h;
    ASSERT_TRUE(s.Read(Frame(shown, 300)));
    ASSERT_TRUE(h.Read(Frame(hidden, 300)));
    ASSERT_EQ(s.rgba.size(), h.rgba.size());
    const Box character = SuitPixels(s);
    ASSERT_GT(character.count, 20) << "the character is in view";
    EXPECT_EQ(SuitPixels(h).count, 0) << "no suit in the picture";
    // A pixel counts as changed when a channel moved by more than a few levels:
    // the electric posts' arcs light the walls with a flicker drawn from the
    // shared random seed, which the character's own drawing draws from too, so
    // lit surfaces away from it may differ by a level or two.
    const auto differs = [](const u8* a, const u8* b) {
        for (int c = 0; c < 3; c++)
            if (std::abs((int)a[c] - (int)b[c]) > 8) return true;
        return false;
    };
    int changed = 0, outside = 0;
    for (u32 y = 0; y < s.height; y++)
        for (u32 x = 0; x < s.width; x++)
            if (differs(s.At(x, y), h.At(x, y))) {
                changed++;
                // The head, hands and feet are skin-coloured: a small margin around the suit
                // holds them (seen from behind, the head is 13 rows above the suit).
                outside += !character.Contains(x, y, 14);
            }
    EXPECT_GT(changed, character.count - 1);
    EXPECT_EQ(outside, 0) << "pixels changed away from the character";
    // The earlier frames, with the character shown in both runs, are the same.
    Picture s2, h2;
    ASSERT_TRUE(s2.Read(Frame(shown, 240)));
    ASSERT_TRUE(h2.Read(Frame(hidden, 240)));
    EXPECT_EQ(s2.rgba, h2.rgba);
    std::error_code ec;
    std::filesystem::remove_all(shown, ec);
    std::filesystem::remove_all(hidden, ec);
}

}  // namespace
}  // namespace playerdraw
