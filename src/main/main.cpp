// The game executable: takes the host options, then starts the program in
// the console's order, runs the frame loop and leaves through the console's
// ways out.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameStart.h"
#include "platform/GXHost.h"
#include "platform/Host.h"
#include "platform/OS.h"
#include "platform/VI.h"
#include "qv/core/QVCommandLine.h"
#include "qv/system/System.h"

#ifndef QV_DEFAULT_DISC
#define QV_DEFAULT_DISC "disc"
#endif
#ifndef QV_DEFAULT_NAND
#define QV_DEFAULT_NAND "nand"
#endif

namespace {

// The host options: the game's own arguments left over, the disc and flash
// folders defaulted.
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
    // Nothing here reads the draws back: each one is let go once drawn.
    GXHostKeepDraws(false);
    if (gHostOptions.disc.empty()) gHostOptions.disc = QV_DEFAULT_DISC;
    if (gHostOptions.nand.empty()) gHostOptions.nand = QV_DEFAULT_NAND;
    // Headless, a run has no window to close: one without an end says first how to end it.
    if (gHostOptions.frames < 0) {
        printf("host: no --frames=N, so the game runs until it is stopped: press Ctrl-C to stop it\n");
        fflush(stdout);
    }
    struct stat st;
    if (stat(gHostOptions.disc.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        fprintf(stderr, "host: disc folder %s not found; the drive is empty\n", gHostOptions.disc.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> gameArgv;
    if (!HostStart(argc, argv, &gameArgv)) return 2;

    static char commandLine[256];
    if (!System_JoinCommandLine((int)gameArgv.size(), gameArgv.data(), commandLine, (int)sizeof commandLine))
        fprintf(stderr, "game arguments longer than %d characters were left out\n", (int)sizeof commandLine - 1);
    if (!Game_StartOnHost(commandLine, Game_Entries())) return 2;

    System_DoGameLoop();

    Game_EndOnHost();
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
