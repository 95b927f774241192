#include "game/UserInterface/PauseMenu/PauseMenu.h"

#include "qv/core/Debug.h"

bool bGamePaused = false;

void PauseMenu_ShowFMVScreen(const char*) { PLACEHOLDER(); }
bool PauseMenu_IsFMVPlaying() {
    PLACEHOLDER();
    return false;
}
void PauseMenu_AllowStartToQuit(bool) { PLACEHOLDER(); }
