// The moves of the sample level "t1" (data/input/moves.txt): the player
// character runs into the second area, walks along the rail and off its open
// end, vaults over the block beyond it, jumps onto the free-standing wall,
// where the sword holds it, and jumps back off it. The level runs inside a
// child of the test, started as the game executable starts; the child watches
// the player's actor every frame, keeps the game's own output lines, and
// checks both after the last frame.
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
namespace moves {
namespace {

constexpr int kFrames = 600;

// Where the player's actor was, frame by frame.
struct Seen {
    int state;
    float x, y, z;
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
        sSeen.push_back({a->pSM->iState, p[0], p[1], p[2]});
    }
    return r;
}

// The frames spent in `state`, in order.
std::vector<Seen> In(int state) {
    std::vector<Seen> out;
    for (const Seen& s : sSeen)
        if (s.state == state) out.push_back(s);
    return out;
}

// Index of the first frame in `state` (or the end).
size_t First(int state) {
    return std::find_if(sSeen.begin(), sSeen.end(), [&](const Seen& s) { return s.state == state; }) - sSeen.begin();
}

int Failed(const char* what) {
    fprintf(stderr, "moves: %s\n", what);
    return 1;
}

// The checks of the run; 0 when all hold.
int Check(const std::vector<std::string>& out) {
    // The rail walk: along the rail (z = 250) eastward from its west part, the
    // actor's feet on the floor (after the frames that put it on the line).
    const std::vector<Seen> rail = In(ACTORSTATE_RailWalk);
    if (rail.size() < 10) return Failed("no rail walk");
    for (size_t i = 3; i < rail.size(); i++)
        if (std::fabs(rail[i].z - 250.0f) > 1.0f || std::fabs(rail[i].y) > 1.0f) {
            fprintf(stderr, "moves: at %.1f %.1f %.1f, frame %zu of the rail walk\n", rail[i].x, rail[i].y, rail[i].z, i);
            return Failed("off the rail while walking it");
        }
    if (rail.back().x - rail.front().x < 100.0f) return Failed("the rail walk did not go along the rail");
    // The vault: over the block (100 high, x from 1150 to 1250) and down beyond it.
    const std::vector<Seen> vault = In(ACTORSTATE_Vault);
    if (vault.empty()) return Failed("no vault");
    float top = 0.0f;
    for (const Seen& s : vault) top = std::max(top, s.y);
    if (top < 100.0f || vault.front().x > 1150.0f || vault.back().x < 1250.0f)
        return Failed("the vault did not go over the block");
    // The wall jump: up onto the wall's south face (z = 480), held there by
    // the sword, then the jump back off it.
    const std::vector<Seen> stab = In(ACTORSTATE_WallStab);
    if (In(ACTORSTATE_JumpToWall).empty() || stab.empty()) return Failed("no jump onto the wall");
    if (stab.front().z < 440.0f || stab.front().z > 480.0f || stab.front().y < 100.0f)
        return Failed("not held on the wall's face");
    if (In(ACTORSTATE_JumpFromWallBack).empty()) return Failed("no jump back off the wall");
    // In that order, and standing on the floor at the end.
    if (!(First(ACTORSTATE_RailWalk) < First(ACTORSTATE_Vault) && First(ACTORSTATE_Vault) < First(ACTORSTATE_JumpToWall)))
        return Failed("the moves came in another order");
    if (sSeen.back().state != ACTORSTATE_Idle || std::fabs(sSeen.back().y) > 1.0f)
        return Failed("not standing on the floor at the end");

    // Each move reported once, the first time it happened.
    std::vector<std::string> reported;
    for (const std::string& line : out)
        if (line.rfind("Actor: the player's first ", 0) == 0) reported.push_back(line);
    const std::vector<std::string> expected = {"Actor: the player's first rail walk", "Actor: the player's first vault",
                                               "Actor: the player's first wall jump"};
    if (reported != expected) return Failed("the moves were not reported once each, in order");
    return 0;
}

[[noreturn]] void RunMoves(const std::string& dir) {
    const std::string outPath = dir + "/out.txt";
    if (!freopen(outPath.c_str(), "w", stdout)) _exit(4);
    gHostOptions.disc = std::string(QV_BINARY_DIR) + "/disc";
    gHostOptions.nand = dir + "/nand";
    gHostOptions.input = std::string(QV_SOURCE_DIR) + "/data/input/moves.txt";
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
    if (code == 0) fprintf(stderr, "moves ran\n");
    fflush(stderr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    _exit(code);
}

TEST(SampleLevelMoves, TheMovesScriptShowsARailWalkAVaultAndAWallJump) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    TempFolder folder("moves");
    std::filesystem::create_directories(folder.Path() + "/nand");
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunMoves(folder.Path()), ::testing::ExitedWithCode(0), "moves ran");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace moves
