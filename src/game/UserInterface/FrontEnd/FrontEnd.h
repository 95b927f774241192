#pragma once
// The front end's game state (menus of the user interface), and the front end and the credits as the rest of the
// game reaches them.
#include "game/GameSystems/ShellPlaceholder.h"

void FrontEnd_Init();
void FrontEnd_Update();
void FrontEnd_Draw();
void FrontEnd_Deinit();

enum FrontEndStates { FES_ExitGame = 4 };
void FrontEnd_Goto(FrontEndStates state);

class CreditsLayer : public Singleton<CreditsLayer> {
    SHELL_MANAGER_BODY(CreditsLayer)
    bool m_bActive = false;
    void Activate(bool on);
};
