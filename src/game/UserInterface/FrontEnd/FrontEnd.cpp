#include "game/UserInterface/FrontEnd/FrontEnd.h"

#include "qv/core/Debug.h"

void FrontEnd_Init() { PLACEHOLDER(); }
void FrontEnd_Update() { PLACEHOLDER(); }
void FrontEnd_Draw() { PLACEHOLDER(); }
void FrontEnd_Deinit() { PLACEHOLDER(); }

void FrontEnd_Goto(FrontEndStates) { PLACEHOLDER(); }
void CreditsLayer::Activate(bool) { PLACEHOLDER(); }

bool bStartNewGame = false;
