#pragma once
// Autosave: writes the save data back to the file the player last loaded or
// saved, without a menu, with a small pulsing icon while it works.
struct TimerInfo;
class TZMemoryCard;

void Autosave_InitModule();
void Autosave_LoadResources();
void Autosave_FreeResources();
void Autosave_Reset();
void Autosave_SetCard(TZMemoryCard* card);
void Autosave_SetFile(int file, const TimerInfo& stamp, bool bSystem);
void Autosave_EnableRemovalCheck(bool on);
bool Autosave_IsWithoutSaving();
bool Autosave_IsActive();
bool Autosave_CanSave();
// Starts a save of the game data unless one runs.
void Autosave_Activate(bool bSystem);
// Once a frame, from the in-game frame and the front end.
void Autosave_Update();
void Autosave_Draw();
