// The ledges of the sample level "t1" (data/input/ledges.txt): the player
// character runs into the second area, jumps at the ledge block, hangs from
// its south side, shimmies east and round its south-east corner, and climbs
// onto it. The level runs inside a child of the test, started as the game
// executable starts; the child watches the player's actor every frame, keeps
// the game's own output lines, and checks both after the last frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/Entities/Actors/Actor.h"
#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameStart.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "platform/Host.h"
#include "qv/system/System.h"
#include "support/TempFolders.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace ledges {
namespace {

constexpr int kFrames = 800;

struct Seen {
    int state;
    float x, y, z, yaw;
};
int sUpdates = 0;
std::vector<Seen> sSeen;

Actor* PlayerActor() {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    return p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
}

int WatchedUpdate() {
    if (sUpdates++ == kFrames) return 1;
    const int r = Game_Update();
    if (Actor* a = PlayerActor(); a && a->pSM && a->pLocalToWorld) {
        const float* p = a->pLocalToWorld->m[3];
        sSeen.push_back({a->pSM->iState, p[0], p[1], p[2], a->fYaw});
    }
    return r;
}

std::vector<Seen> In(int state) {
    std::vector<Seen> out;
    for (const Seen& s : sSeen)
        if (s.state == state) out.push_back(s);
    return out;
}

int Failed(const char* what) {
    fprintf(stderr, "ledges: %s\n", what);
    for (size_t i = 0; i < sSeen.size(); i++) {
        const Seen& s = sSeen[i];
        if (i % 10 == 0 || (i > 0 && sSeen[i - 1].state != s.state))
            fprintf(stderr, "  %zu: state %d at %.1f %.1f %.1f yaw %.2f\n", i, s.state, s.x, s.y, s.z, s.yaw);
    }
    return 1;
}

// Index of the first frame in `state` (or the end).
size_t First(int state) {
    return std::find_if(sSeen.begin(), sSeen.end(), [&](const Seen& s) { return s.state == state; }) - sSeen.begin();
}

// The block stands from x = 1480 to 1680 and z = 380 to 500, 350 high; the
// actor hangs by its raised hands, about 175 below the top.
int Check(const std::vector<std::string>& out) {
    constexpr float kTop = 350.0f, kHang = 175.0f;
    // The grab: on the south side (its face at z = 380), facing north.
    const std::vector<Seen> grab = In(ACTORSTATE_LedgeGrab);
    if (grab.empty()) return Failed("no ledge grab");
    const Seen& held = grab.back();
    if (held.z > 380.0f || held.z < 320.0f || std::fabs(held.y - (kTop - kHang)) > 15.0f ||
        std::fabs(held.yaw - 3.1416f) > 0.05f)
        return Failed("not hanging from the south side");
    // The shimmy east along that side, at the hang's height and distance.
    const std::vector<Seen> shimmy = In(ACTORSTATE_ShimmyRightStart);
    if (shimmy.size() < 10) return Failed("no shimmy");
    for (const Seen& s : shimmy)
        if (std::fabs(s.z - held.z) > 5.0f || std::fabs(s.y - held.y) > 5.0f) return Failed("off the ledge while shimmying");
    if (shimmy.back().x - shimmy.front().x < 60.0f) return Failed("the shimmy did not go along the side");
    // Round the south-east corner onto the east side (its face at x = 1680), facing west.
    if (In(ACTORSTATE_ShimmyRightTurn).empty()) return Failed("no shimmy round the corner");
    const std::vector<Seen> hang = In(ACTORSTATE_LedgeHang);
    if (hang.empty() || hang.back().x < 1680.0f || hang.back().z < 380.0f || hang.back().z > 500.0f ||
        std::fabs(hang.back().yaw - 4.7124f) > 0.05f)
        return Failed("not hanging from the east side after the corner");
    // The climb, up onto the block's top, where the actor stands at the end.
    const std::vector<Seen> climb = In(ACTORSTATE_LedgeClimb);
    if (climb.empty()) return Failed("no climb");
    const Seen& end = sSeen.back();
    if (end.state != ACTORSTATE_Idle || std::fabs(end.y - kTop) > 1.0f || end.x < 1480.0f || end.x > 1680.0f ||
        end.z < 380.0f || end.z > 500.0f)
        return Failed("not standing on the block at the end");
    if (!(First(ACTORSTATE_LedgeGrab) < First(ACTORSTATE_ShimmyRightTurn) &&
          First(ACTORSTATE_ShimmyRightTurn) < First(ACTORSTATE_LedgeClimb)))
        return Failed("the moves came in another order");

    // Each move reported once, the first time it happened.
    std::vector<std::string> reported;
    for (const std::string& line : out)
        if (line.rfind("Actor: the player's first ", 0) == 0) reported.push_back(line);
    // The jump at the block is a jump to a wall, which the ledge catches.
    const std::vector<std::string> expected = {"Actor: the player's first wall jump",
                                               "Actor: the player's first ledge grab",
                                               "Actor: the player's first shimmy round a corner",
                                               "Actor: the player's first ledge climb"};
    if (reported != expected) {
        for (const std::string& line : reported) fprintf(stderr, "ledges: reported \"%s\"\n", line.c_str());
        return Failed("the moves were not reported once each, in order");
    }
    return 0;
}

[[noreturn]] void RunLedges(const std::string& dir) {
    const std::string outPath = dir + "/out.txt";
    if (!freopen(outPath.c_str(), "w", stdout)) _exit(4);
    gHostOptions.disc = std::string(QV_BINARY_DIR) + "/disc";
    gHostOptions.nand = dir + "/nand";
    gHostOptions.input = std::string(QV_SOURCE_DIR) + "/data/input/ledges.txt";
    static char commandLine[] = "level=t1";
    SystemGameEntries entries = Game_Entries();
    entries.Update = WatchedUpdate;
    if (!Game_StartOnHost(commandLine, entries)) _exit(3);
    System_DoGameLoop();
    fflush(stdout);
    std::vector<std::string> out;
    std::ifstream f(outPath);
    for (std::string line; std::getline(f, line);) out.push_back(line);
    const int code = Check(out);
    if (code == 0) fprintf(stderr, "ledges ran\n");
    fflush(stderr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    _exit(code);
}

TEST(SampleLevelLedges, TheLedgesScriptShowsAGrabAShimmyRoundACornerAndAClimb) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    TempFolder folder("ledges");
    std::filesystem::create_directories(folder.Path() + "/nand");
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunLedges(folder.Path()), ::testing::ExitedWithCode(0), "ledges ran");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace ledges
