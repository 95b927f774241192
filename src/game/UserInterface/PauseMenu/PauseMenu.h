#pragma once
// The pause menu's face to the rest of the game.

// The game's pause flag, bGamePaused, is in the global record.
#include "game/GameInfo/GlobalData.h"

// Pauses the game, sound, music and rumble and shows the subtitled movie
// screen with that movie.
void PauseMenu_ShowFMVScreen(const char* movieName);
// True while that movie screen plays.
bool PauseMenu_IsFMVPlaying();
void PauseMenu_AllowStartToQuit(bool allow);
// Autosave's messages: a failed save, a device or file that changed under it.
void PauseMenu_ShowAutosaveErrorScreen();
void PauseMenu_ShowAutosaveCardRemovedScreen();

// The controller that opened the pause menu.
extern int PauseController;
void PauseMenu_Init();
void PauseMenu_InitSounds();
void PauseMenu_Deinit();
void PauseMenu_Update();
void PauseMenu_Draw();
void PauseMenu_Activate();
void PauseMenu_DeActivate();
void PauseMenu_SetController(int controller);
bool PauseMenu_CanStartToQuit();
bool PauseMenu_IsSaving();
