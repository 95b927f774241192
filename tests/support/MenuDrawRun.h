#pragma once
// Menus drawn by the running game in the end-to-end tests: a run of level
// "TS1_01" started as the game executable starts (sample disc, the first
// player's input, screenshots into the test's folder) whose update and draw
// entries are the test's, and the draw of a menu tree over a cleared screen
// in the menus' view, as the front end and the pause menu draw theirs.
// Header-only.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameStart.h"
#include "game/UserInterface/UITools.h"
#include "platform/Host.h"
#include "qv/math/QVRect.h"
#include "qv/render/QVView.h"
#include "qv/system/System.h"
#include "ui/UIScreen.h"

// The game's frame, then `menus` (when there are any) over it.
inline void MenuDraw_Frame(UISystem* menus) {
    Game_Draw();
    if (!menus) return;
    QVView_Push();
    QVView_Clear(7, QVVector4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    const QVRect menu{0.0f, 0.0f, 640.0f, 512.0f};
    QVView_SetOrtho(&menu);
    UITools_SetOrtho();
    menus->Draw(RenderContext());
    QVView_Pop();
}

// Runs the game loop with the given entries until the update asks to stop;
// `finish` (may be null) runs after the loop, then `done` goes to stderr and
// the process exits 0 (exit 3 when the game does not start).
[[noreturn]] inline void MenuDraw_Run(const std::string& dir, int (*update)(), void (*draw)(), void (*finish)(),
                                      const char* done) {
    gHostOptions.disc = std::string(QV_BINARY_DIR) + "/disc";
    gHostOptions.nand = dir + "/nand";
    gHostOptions.input = std::string(QV_SOURCE_DIR) + "/data/input/player1.txt";
    gHostOptions.screenshot = dir;
    static char commandLine[] = "level=TS1_01";
    SystemGameEntries entries = Game_Entries();
    entries.Update = update;
    entries.Draw = draw;
    if (!Game_StartOnHost(commandLine, entries)) _exit(3);
    System_DoGameLoop();
    if (finish) finish();
    fprintf(stderr, "%s\n", done);
    _exit(0);
}
