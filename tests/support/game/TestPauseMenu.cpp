// The pause menu's test seam: game tests link this stand-in of the pause
// menu's placeholders; it counts the autosave screens (TestPauseMenu.h).
// Stands in for: src/game/UserInterface/PauseMenu/PauseMenu.cpp
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "support/game/TestPauseMenu.h"

TestPauseMenuRecord& TestPauseMenu() {
    static TestPauseMenuRecord r;
    return r;
}

void PauseMenu_ShowFMVScreen(const char*) { }
bool PauseMenu_IsFMVPlaying() {
    return false;
}
void PauseMenu_AllowStartToQuit(bool) { }
void PauseMenu_ShowAutosaveErrorScreen() { TestPauseMenu().autosaveErrorScreens++; }
void PauseMenu_ShowAutosaveCardRemovedScreen() { TestPauseMenu().autosaveCardRemovedScreens++; }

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
