#include "game/UserInterface/PauseMenu/PauseMenu.h"

#include "qv/core/Debug.h"

void PauseMenu_ShowFMVScreen(const char*) { PLACEHOLDER(); }
bool PauseMenu_IsFMVPlaying() {
    PLACEHOLDER();
    return false;
}
void PauseMenu_AllowStartToQuit(bool) { PLACEHOLDER(); }
void PauseMenu_ShowAutosaveErrorScreen() { PLACEHOLDER(); }
void PauseMenu_ShowAutosaveCardRemovedScreen() { PLACEHOLDER(); }

int PauseController = 0;
void PauseMenu_Init() { PLACEHOLDER(); }
void PauseMenu_InitSounds() { PLACEHOLDER(); }
void PauseMenu_Deinit() { PLACEHOLDER(); }
void PauseMenu_Update() { PLACEHOLDER(); }
void PauseMenu_Draw() { PLACEHOLDER(); }
void PauseMenu_Activate() { PLACEHOLDER(); }
void PauseMenu_DeActivate() { PLACEHOLDER(); }
void PauseMenu_SetController(int controller) {
    PLACEHOLDER();
    PauseController = controller;
}
bool PauseMenu_CanStartToQuit() {
    PLACEHOLDER();
    return false;
}
bool PauseMenu_IsSaving() {
    PLACEHOLDER();
    return false;
}
