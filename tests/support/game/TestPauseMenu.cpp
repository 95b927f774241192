// The pause menu's test seam: game tests link this stand-in of the pause
// menu's placeholders; it counts the autosave screens in TestUI().
// Stands in for: src/game/UserInterface/PauseMenu/PauseMenu.cpp
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "support/game/TestUI.h"

void PauseMenu_ShowFMVScreen(const char*) { }
bool PauseMenu_IsFMVPlaying() {
    return false;
}
void PauseMenu_AllowStartToQuit(bool) { }
void PauseMenu_ShowAutosaveErrorScreen() { TestUI().autosaveErrorScreens++; }
void PauseMenu_ShowAutosaveCardRemovedScreen() { TestUI().autosaveCardRemovedScreens++; }

int PauseController = 0;
void PauseMenu_Init() { }
void PauseMenu_InitSounds() { }
void PauseMenu_Deinit() { }
void PauseMenu_Update() { }
void PauseMenu_Draw() { }
void PauseMenu_Activate() { }
void PauseMenu_DeActivate() { }
void PauseMenu_SetController(int controller) {
        PauseController = controller;
}
bool PauseMenu_CanStartToQuit() {
    return false;
}
bool PauseMenu_IsSaving() {
    return false;
}
