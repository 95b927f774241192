#include "game/GameSystems/GameStart.h"

#include <cstdio>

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
#include "qv/system/XFont.h"

SystemGameEntries Game_Entries() { return {Game_InitSystem, Game_Init, Game_Update, Game_Draw, Game_Deinit}; }

namespace {

bool sGameStarted = false;

// The exit hook: a run that leaves through one of the console's ways out
// tears the game down before the process's own statics go.
void EndAtExit() { Game_EndOnHost(); }

}  // namespace

void Game_EndOnHost() {
    // Inside the idle function the main thread stands still in the middle of
    // a frame (a disc error, a power press before the start completed), and
    // another thread does not know where the main one is: the game is not
    // between frames then and cannot be taken apart.
    if (!sGameStarted || OSHostInIdle() || !OSHostIsMainThread()) return;
    sGameStarted = false;
    Game_Deinit();
    System_DeinitModule();
}

bool Game_StartOnHost(char* commandLine, const SystemGameEntries& entries) {
    OSHostInit(gHostOptions.realtime);
    // Headless runs read the disc in lockstep with the frames, so the same
    // run reaches the same state in the same frame.
    File_SetLockstep(!gHostOptions.realtime);
    SCHostInitFromOptions();
    if (gHostOptions.progressive) VIHostSetDTVStatus(1);
    // A run asked to play a script it cannot read would play something else.
    if (!WPADHostLoadScriptFromOptions()) return false;
    if (!MEMHostInitArenas(gHostOptions.memFactor)) {
        fprintf(stderr, "cannot reserve the console's memory\n");
        return false;
    }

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

    gSystemGame = entries;
    System_InitModule(nullptr, commandLine);
    // A game archive the disc folder lacks, or one cut short, is a disc the
    // console could not read: its drive keeps retrying, and the disc-error
    // watch stands the game still on its text until the power button.
    if (Host_RunFailure() == HOST_EXIT_DISC) {
        fprintf(stderr, "game: the disc in %s cannot be read; the disc-error text stands until the power button\n",
                gHostOptions.disc.c_str());
        DVDHostSetDriveStatus(DVD_STATE_RETRY);
    }
    gDisplay.orthoWidth = 640.0f;
    gDisplay.orthoHeight = 512.0f;
    if (System_GetCommandLineParameter("pal", false)) {
        gDisplay.refreshHz = 50.0f;
        gDisplay.mode = 0;
        gDisplay.refreshPeriod = 1.0f / 50.0f;
    }
    Game_Init();
    initialisationComplete = true;
    sGameStarted = true;
    // Registered after every hook of the start (the remotes' report, the
    // sound file), so that it runs first: the game goes before what it used.
    OSHostAtExit(EndAtExit);
    return true;
}
