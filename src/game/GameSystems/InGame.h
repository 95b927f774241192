#pragma once
// The in-game state: one frame of play.
void InGame_Init();
void InGame_Update();
void InGame_Draw();
void InGame_Deinit();
