#pragma once
// The game's entry points, called by the program start and the frame loop.

// Engine defaults that must hold before the heaps exist.
void Game_InitSystem();
void Game_Init();
// Non-zero ends the frame loop.
int Game_Update();
void Game_Draw();
void Game_Deinit();
