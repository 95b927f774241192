#pragma once
// The script system that actors' goal scripts run on, with the game's
// message strings, for the benchmarks that run AI brains outside a level.
#include "game/Messages/GameMessages.h"
#include "game/Script/GameScript.h"
#include "game/Script/Language/ScriptManager.h"

struct BenchScripts {
    GameMessageStrings* strings = nullptr;
    ScriptManager* scripts = nullptr;
    GameScript* game = nullptr;

    void Start() {
        strings = new GameMessageStrings;
        scripts = new ScriptManager;
        scripts->Init();
        game = new GameScript;
        game->Init();
    }
    void Stop() {
        if (game) game->Deinit();
        delete game;
        if (scripts) scripts->Deinit();
        delete scripts;
        delete strings;
        game = nullptr;
        scripts = nullptr;
        strings = nullptr;
    }
};
