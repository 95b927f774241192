#pragma once
// The game's entry points, called by the program start and the frame loop,
// the game's first two states and its run-wide switches.
#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/GameStateMachine.h"
#include "qv/math/QVRand.h"
#include "qv/math/QVVector3.h"

struct QVMaterial;

// Engine defaults that must hold before the heaps exist.
void Game_InitSystem();
void Game_Init();
// Always 0 (the frame loop goes on).
int Game_Update();
void Game_Draw();
void Game_Deinit();

void Game_CheckCommandLineParameters();
void Game_RegisterLanguageArchive();
void Game_UnregisterLanguageArchive();

// The states' table: 0 translation set-up, 1 game set-up, 2 front-end
// loading, 3 front end, 4 level loading, 5 loading over a captured screen,
// 6 loading with the intro screen, 7 in game.
#define GAME_STATE_COUNT 8
extern GameStateMachineState gameStates[GAME_STATE_COUNT];

void TranslationSetup_Init();
void TranslationSetup_Update();
void TranslationSetup_Draw();
void TranslationSetup_Deinit();
void GameSetup_Init();
void GameSetup_Update();
void GameSetup_Draw();
void GameSetup_Deinit();

extern const char* pLevel;
extern bool bDrawControllerRemoved;
extern int gameSetupPackageHandle;
