#include "game/UserInterface/FrontEnd/FrontEnd.h"

#include "qv/core/Debug.h"

void FrontEnd_Goto(FrontEndStates) { PLACEHOLDER(); }
CreditsLayer* CreditsLayer::Get() {
    PLACEHOLDER();
    return nullptr;
}
void CreditsLayer::Activate(bool) { PLACEHOLDER(); }
