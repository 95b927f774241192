// The sample level "t1" with the first player's nunchuk stick pushed: the
// placed player character ("TestBiped" at (300, 0, -300)) walks and runs
// across the floor; without the stick it stands where it was placed. The
// picture cannot show it yet (actors are not drawn and the fixed camera does
// not follow them), so the level runs inside a child of the test, started
// as the game executable starts, and the child reads the player's actor
// after the last frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/Entities/Actors/Actor.h"
#include "game/GameSystems/Game.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "platform/Host.h"
#include "platform/MEM.h"
#include "platform/OS.h"
#include "platform/SC.h"
#include "platform/VI.h"
#include "platform/WPAD.h"
#include "qv/file/File.h"
#include "qv/render/GP.h"
#include "qv/system/Display.h"
#include "qv/system/System.h"
#include "qv/system/XFont.h"
#include "support/TempFolders.h"

namespace {

int sMoveFrames = 0, sMoveUpdates = 0;

// The frame loop ends at the update after the last frame's draw.
int CountedUpdate() {
    if (sMoveUpdates++ == sMoveFrames) return 1;
    return Game_Update();
}

// Runs "level=t1" for `frames` frames with the input script, as the game
// executable starts it, and writes the player's actor position to `out`
// ("x y z state", or "none"). Runs in a child: it ends the process.
[[noreturn]] void RunLevelAndReport(const std::string& input, const std::string& nand, const std::string& out,
                                    int frames) {
    sMoveFrames = frames;
    gHostOptions.disc = std::string(QV_BINARY_DIR) + "/disc";
    gHostOptions.nand = nand;
    gHostOptions.input = input;
    OSHostInit(false);
    File_SetLockstep(true);
    SCHostInitFromOptions();
    if (!WPADHostLoadScriptFromOptions() || !MEMHostInitArenas(gHostOptions.memFactor)) _exit(3);
    initialisationComplete = false;
    pMainThread = OSGetCurrentThread();
    OSSetPowerCallback(System_Power);
    OSSetResetCallback(System_Reset);
    GPInit(nullptr);
    System_SetCopyFilter(COPYFILTER_Interlaced, nullptr);
    gSystemPowerOff = false;
    gSystemReset = false;
    System_SetDisplayMode(1, 640, 480, 0, 24);
    const GXRenderModeObj* rm = GPGetRenderModeObj();
    XFONTInit(640, (((unsigned long)rm->fbWidth + 15) & ~15ul) * rm->xfbHeight * 2);
    XFONTSetFrameBuffer(VIGetCurrentFrameBuffer());
    XFONTSetFgColor(0);
    gDisplay.eGXPixelFmt = 1;
    gDisplay.bDither = 1;
    System_SetDefaultGraphicsState();
    gSystemGame = {Game_InitSystem, Game_Init, CountedUpdate, Game_Draw, Game_Deinit};
    static char commandLine[] = "level=t1";
    System_InitModule(nullptr, commandLine);
    gDisplay.orthoWidth = 640.0f;
    gDisplay.orthoHeight = 512.0f;
    Game_Init();
    initialisationComplete = true;
    System_DoGameLoop();

    FILE* f = fopen(out.c_str(), "w");
    if (!f) _exit(4);
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    Actor* a = p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
    if (a && a->pLocalToWorld && a->pSM) {
        const float* m = a->pLocalToWorld->m[3];
        fprintf(f, "%f %f %f %d\n", m[0], m[1], m[2], a->pSM->iState);
    } else {
        fprintf(f, "none\n");
    }
    fclose(f);
    _exit(0);
}

struct Where {
    bool found = false;
    float x = 0, y = 0, z = 0;
    int state = -1;
};

// The player's actor after `frames` frames of the level, with player 1's
// controller script plus `extra` input lines.
Where PlayerAfter(const std::string& dir, const std::string& name, const std::string& extra, int frames) {
    const std::string input = dir + "/" + name + ".txt", out = dir + "/" + name + ".out";
    {
        std::ifstream base(std::string(QV_SOURCE_DIR) + "/data/input/player1.txt");
        std::ofstream f(input);
        f << base.rdbuf() << "\n" << extra;
    }
    std::filesystem::create_directories(dir + "/nand-" + name);
    EXPECT_EXIT(RunLevelAndReport(input, dir + "/nand-" + name, out, frames), ::testing::ExitedWithCode(0), "");
    Where w;
    std::ifstream f(out);
    w.found = static_cast<bool>(f >> w.x >> w.y >> w.z >> w.state);
    return w;
}

float Horizontal(const Where& w, float x, float z) { return std::hypot(w.x - x, w.z - z); }

// The player stands at its place until the stick is pushed at frame 150,
// then walks off across the floor (its animations move it 150 units a
// second walking and 400 running) and stays on the floor.
TEST(SampleLevelPlayerMove, TheStickMovesThePlayerAcrossTheFloor) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    TempFolder folder("playermove");
    const std::string dir = folder.Path();

    const Where still = PlayerAfter(dir, "still", "", 300);
    ASSERT_TRUE(still.found);
    EXPECT_LT(Horizontal(still, 300.0f, -300.0f), 1.0f) << still.x << " " << still.z;
    EXPECT_NEAR(still.y, 0.0f, 1.0f);
    EXPECT_EQ(still.state, ACTORSTATE_Idle) << "standing on the floor, not falling";

    const Where moved = PlayerAfter(dir, "stick", "150 0 stick 0 1\n", 300);
    ASSERT_TRUE(moved.found);
    EXPECT_GT(Horizontal(moved, 300.0f, -300.0f), 100.0f) << moved.x << " " << moved.z;
    EXPECT_NEAR(moved.y, 0.0f, 1.0f) << "on the floor";
    EXPECT_EQ(moved.state, ACTORSTATE_WalkRun);
}

}  // namespace
