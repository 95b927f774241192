#pragma once
// Program start, engine module start-up and shut-down, the frame loop, the
// power and reset buttons and the ways out of the program.
#include "platform/OS.h"
#include "platform/Types.h"
#include "qv/core/FrameGlobals.h"

extern bool initialisationComplete;
extern OSThread* pMainThread;
extern bool bMainThreadSuspended;
extern bool soundInitialised;
extern bool inputInitialised;
extern bool resetSoundDeinit;
extern bool bVibrationEnabled;
extern int exitedHbmMenu;
extern int g_performanceBarMode;

// The game's five entry points. The engine cannot link to the game layer
// above it, so `main` installs them here before System_InitModule; a null
// entry is skipped (Update then reports "go on").
struct SystemGameEntries {
    void (*InitSystem)();
    void (*Init)();
    int (*Update)();
    void (*Draw)();
    void (*Deinit)();
};
extern SystemGameEntries gSystemGame;

void System_InitModule(void*, char* commandLine);
void System_DeinitModule();
void System_DoGameLoop();
int System_Update_Normal();
void System_GameDraw();
void System_Power();
void System_Reset();
[[noreturn]] void System_DoReset(bool toMenu, bool leave, bool shutSound);
void* WPadAllocator(u32 size);
u8 WPadFree(void* p);
// Called by the frame loop as the home-button menu opens and as it closes.
void System_ActivateHBMCallback();
void System_DeactivateHBMCallback();

// Joins the arguments after the program name with single blanks into `out`
// (size bytes, always terminated). Arguments that do not fit are left out
// whole and false is returned.
bool System_JoinCommandLine(int argc, char** argv, char* out, int size);

// The black-out used on every way out: black, gamma 1.0, flush, two
// retraces, flush.
void System_Blackout();

// A reset's way out: a disc check that can be started restarts the program,
// else the console menu. Blacks out first.
[[noreturn]] void System_LeaveForReset();

// Tests: the next update measures its frame time from system time 0 again,
// and the frame time is one display period (1/60 s) until then.
void System_HostResetFrameTime();

// The names of the modules started by System_InitModule, in order; each is
// also printed as one line when it starts.
int System_GetStartedModuleCount();
const char* System_GetStartedModule(int i);
