#pragma once
// The game's start on the host, in the console's order, shared by the
// executable and by the harnesses that play the game in their own process.
#include "qv/system/System.h"

// With the host options already in gHostOptions: the clock (lockstep disc
// reads unless real time), the console settings, the remotes' input script,
// the two memories, the graphics and display, the engine's system module
// over `commandLine` with the game's frame-loop entry points `entries`, and
// the game itself. False, with a message, when the input script cannot be
// read or has a bad line (nothing is started then) or the console's memory
// cannot be reserved.
bool Game_StartOnHost(char* commandLine, const SystemGameEntries& entries);

// Tears the started game down in the reverse order of its start (the game,
// then the engine's modules), before the process's static destruction: a run
// that leaves through `exit` (the console's ways out run it as an exit hook)
// or returns from `main` calls it first. Nothing when the game is not
// started, or when the main thread stands still inside the idle function
// (it is not between frames then; such a run leaves without destroying its
// statics).
void Game_EndOnHost();

// The game's own entry points, as the executable installs them.
SystemGameEntries Game_Entries();
