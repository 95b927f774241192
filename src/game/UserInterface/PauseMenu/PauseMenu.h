#pragma once
// The pause menu's face to the rest of the game.

// Set while the game is paused (scripts and rumble stand still).
extern bool bGamePaused;

// Pauses the game, sound, music and rumble and shows the subtitled movie
// screen with that movie.
void PauseMenu_ShowFMVScreen(const char* movieName);
// True while that movie screen plays.
bool PauseMenu_IsFMVPlaying();
void PauseMenu_AllowStartToQuit(bool allow);
