// The sample level "TS1_01" with the first player's nunchuk stick pushed and its
// jump button pressed: the placed player character ("TestHero" at
// (300, 0, -300)) walks and runs across the floor and jumps and lands; without
// input it stands where it was placed. The level runs inside a child of the
// test, started as the game executable starts, and the child watches the
// player's actor each frame and reads it after the last.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameStart.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "platform/Host.h"
#include "qv/system/System.h"
#include "support/TempFolders.h"

namespace {

int sMoveFrames = 0, sMoveUpdates = 0;
bool sJumped = false;   // the player's actor was seen in the jump state
float sHighest = 0.0f;  // the highest it was seen

Actor* PlayerActor() {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    return p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
}

// The frame loop ends at the update after the last frame's draw.
int CountedUpdate() {
    if (sMoveUpdates++ == sMoveFrames) return 1;
    const int r = Game_Update();
    if (Actor* a = PlayerActor(); a && a->pSM && a->pLocalToWorld) {
        sJumped |= a->pSM->iState == ACTORSTATE_Jump;
        sHighest = std::max(sHighest, a->pLocalToWorld->m[3][1]);
    }
    return r;
}

// What a run expects of the player's actor after its last frame.
struct Expect {
    float minMove, maxMove;  // horizontal distance from where it was placed
    int state;
    bool jumped = false;  // it jumped (rising more than a metre) on the way
};

// Runs "level=TS1_01" for `frames` frames with the input script, as the game
// executable starts it, then checks the player's actor against `e` and ends
// the process: 0 when it matches, 1 (saying where the actor is) when not.
// Runs in a fresh child process, which removes its own folder `dir`.
[[noreturn]] void RunLevelAndCheck(const std::string& dir, const std::string& input, int frames, const Expect& e) {
    sMoveFrames = frames;
    gHostOptions.disc = std::string(QV_BINARY_DIR) + "/disc";
    gHostOptions.nand = dir + "/nand";
    gHostOptions.input = input;
    static char commandLine[] = "level=TS1_01";
    SystemGameEntries entries = Game_Entries();
    entries.Update = CountedUpdate;
    if (!Game_StartOnHost(commandLine, entries)) _exit(3);
    System_DoGameLoop();

    Actor* a = PlayerActor();
    int code = 1;
    if (!a || !a->pLocalToWorld || !a->pSM) {
        fprintf(stderr, "no player actor\n");
    } else {
        const float* m = a->pLocalToWorld->m[3];
        const float moved = std::hypot(m[0] - 300.0f, m[2] + 300.0f);
        // On the floor (y = 0), within the expected distance, in the expected state.
        const bool jumped = sJumped && sHighest > 100.0f;
        if (std::fabs(m[1]) < 1.0f && moved >= e.minMove && moved <= e.maxMove && a->pSM->iState == e.state &&
            jumped == e.jumped)
            code = 0;
        fprintf(stderr, "player at %.2f %.2f %.2f (%.2f from its place), state %d, %s (highest %.2f)\n", m[0], m[1],
                m[2], moved, a->pSM->iState, jumped ? "jumped" : "did not jump", sHighest);
    }
    fflush(stderr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    _exit(code);
}

// Runs the level in a child with player 1's controller script plus `extra`
// input lines.
void CheckPlayerAfter(const char* what, const std::string& extra, int frames, const Expect& e) {
    TempFolder folder("playermove");
    const std::string dir = folder.Path(), input = dir + "/input.txt";
    {
        std::ifstream base(std::string(QV_SOURCE_DIR) + "/data/input/player1.txt");
        std::ofstream f(input);
        f << base.rdbuf() << "\n" << extra;
    }
    std::filesystem::create_directories(dir + "/nand");
    // A fresh process: the test program's own engine threads are not the level's.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunLevelAndCheck(dir, input, frames, e), ::testing::ExitedWithCode(0), "player at") << what;
    GTEST_FLAG_SET(death_test_style, style);
}

// The player stands at its place on the floor; pushed at frame 200 (the
// level is on the screen by then), the stick makes it walk off across the
// floor (its animations move it 150 units a second walking and 400
// running), and it stays on the floor.
TEST(SampleLevelPlayerMove, TheStickMovesThePlayerAcrossTheFloor) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    CheckPlayerAfter("no input: standing, not falling", "", 350, {0.0f, 1.0f, ACTORSTATE_Idle});
    CheckPlayerAfter("the stick pushed", "200 0 stick 0 1\n", 350, {100.0f, 1e6f, ACTORSTATE_WalkRun});
}

// The jump button (A) makes the player jump along the level's jump spline and
// land back on the floor: on the spot when standing, on along the stick while
// running.
TEST(SampleLevelPlayerMove, TheJumpButtonJumpsAndLands) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    CheckPlayerAfter("a standing jump", "200 0 press A\n203 0 release A\n", 350,
                     {0.0f, 1.0f, ACTORSTATE_Idle, true});
    CheckPlayerAfter("a running jump", "200 0 stick 0 -1\n250 0 press A\n253 0 release A\n", 380,
                     {300.0f, 1e6f, ACTORSTATE_WalkRun, true});
}

}  // namespace
