#pragma once
// The in-game state: one frame of play, its draw, and the level's set-up and
// tear-down around it.
#include "game/GameInfo/MenuFlags.h"

void InGame_Init();
void InGame_Update();
void InGame_Draw();
void InGame_Deinit();
// Frees the level's chunks, props, teams and world (nothing when none is
// loaded): the in-game state's tear-down, and the game's at the end of a run
// that stops while a level loads.
void InGame_FreeLevel();

// A pop-up owns the screen (the map screen's flag is with the menus' flags).
extern bool bPopupActive;
// The level's glow and depth-of-field settings.
extern bool bEnableFSGlow;
extern float fsGlowThreshold;
extern float matGlowThreshold;
extern bool bEnableDOF;
