// The game executable: takes the host options, then starts the program in
// the console's order, runs the frame loop and leaves through the console's
// ways out.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/GameSystems/Game.h"
#include "platform/DVD.h"
#include "platform/GX.h"
#include "platform/Host.h"
#include "platform/MEM.h"
#include "platform/OS.h"
#include "platform/SC.h"
#include "platform/VI.h"
#include "platform/WPAD.h"
#include "qv/core/QVCommandLine.h"
#include "qv/file/File.h"
#include "qv/render/GP.h"
#include "qv/system/Display.h"
#include "qv/system/System.h"
#include "qv/system/XFont.h"

#ifndef QV_DEFAULT_DISC
#define QV_DEFAULT_DISC "disc"
#endif
#ifndef QV_DEFAULT_NAND
#define QV_DEFAULT_NAND "nand"
#endif

namespace {

// Host set-up: options, clock, console settings, memory, remotes.
bool HostStart(int argc, char** argv, std::vector<char*>* gameArgv) {
    gameArgv->assign((size_t)argc + 1, nullptr);
    int gameArgc = 0;
    std::string error;
    if (!Host_ParseOptions(argc, argv, &gameArgc, gameArgv->data(), &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        Host_PrintUsage(stderr, argc > 0 ? argv[0] : "game");
        return false;
    }
    gameArgv->resize((size_t)gameArgc);
    if (gHostOptions.help) {
        Host_PrintUsage(stdout, argc > 0 ? argv[0] : "game");
        exit(0);
    }
    if (gHostOptions.disc.empty()) gHostOptions.disc = QV_DEFAULT_DISC;
    if (gHostOptions.nand.empty()) gHostOptions.nand = QV_DEFAULT_NAND;
    struct stat st;
    if (stat(gHostOptions.disc.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        fprintf(stderr, "host: disc folder %s not found; the drive is empty\n", gHostOptions.disc.c_str());
    OSHostInit(gHostOptions.realtime);
    // Headless runs read the disc in lockstep with the frames, so the same
    // run reaches the same state in the same frame.
    File_SetLockstep(!gHostOptions.realtime);
    SCHostInitFromOptions();
    if (gHostOptions.progressive) VIHostSetDTVStatus(1);
    WPADHostLoadScriptFromOptions();
    if (!MEMHostInitArenas(gHostOptions.memFactor)) {
        fprintf(stderr, "cannot reserve the console's memory\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> gameArgv;
    if (!HostStart(argc, argv, &gameArgv)) return 2;

    initialisationComplete = false;
    pMainThread = OSGetCurrentThread();
    OSSetPowerCallback(System_Power);
    OSSetResetCallback(System_Reset);
    DVDSetAutoFatalMessaging(TRUE);
    // The machine-exception screens have no counterpart on the host: a crash
    // there is reported by the host itself.

    GPInit(nullptr);
    // The paired-single quantisation registers have no counterpart here.
    System_SetCopyFilter(SCGetProgressiveMode() == 1 && VIGetDTVStatus() == 1 ? COPYFILTER_None
                                                                             : COPYFILTER_Interlaced,
                         nullptr);
    gSystemPowerOff = false;
    gSystemReset = false;
    System_SetDisplayMode(1, 640, 480, 0, 24);

    const GXRenderModeObj* rm = GPGetRenderModeObj();
    unsigned long fbSize = rm ? (((unsigned long)rm->fbWidth + 15) & ~15ul) * rm->xfbHeight * 2 : 0;
    XFONTInit(640, fbSize);
    XFONTSetFrameBuffer(VIGetCurrentFrameBuffer());
    XFONTSetFgColor(0);

    gDisplay.eGXPixelFmt = 1;
    gDisplay.bDither = 1;
    System_SetDefaultGraphicsState();

    static char commandLine[256];
    if (!System_JoinCommandLine((int)gameArgv.size(), gameArgv.data(), commandLine, (int)sizeof commandLine))
        fprintf(stderr, "game arguments longer than %d characters were left out\n", (int)sizeof commandLine - 1);

    gSystemGame = {Game_InitSystem, Game_Init, Game_Update, Game_Draw, Game_Deinit};
    System_InitModule(nullptr, commandLine);
    gDisplay.orthoWidth = 640.0f;
    gDisplay.orthoHeight = 512.0f;
    if (System_GetCommandLineParameter("pal", false)) {
        gDisplay.refreshHz = 50.0f;
        gDisplay.mode = 0;
        gDisplay.refreshPeriod = 1.0f / 50.0f;
    }
    Game_Init();
    initialisationComplete = true;

    System_DoGameLoop();

    Game_Deinit();
    System_DeinitModule();
    VISetBlack(TRUE);
    VIWaitForRetrace();
    VIWaitForRetrace();
    VIFlush();
    if (gSystemPowerOff) {
        System_Blackout();
        OSShutdownSystem();
    }
    if (gSystemReset) System_LeaveForReset();
    OSShutdownSystem();
    return 0;
}
