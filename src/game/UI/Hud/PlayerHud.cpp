#include "game/UI/Hud/PZHud.h"

void PlayerHud::RemoveCollectable() { PLACEHOLDER(); }
void PlayerHud::AddCollectable(int) { PLACEHOLDER(); }
void PlayerHud::SetCollectableText(const char*) { PLACEHOLDER(); }
void PlayerHud::ShowButtonPrompt(int) { PLACEHOLDER(); }
void PlayerHud::ClosePrompt() { PLACEHOLDER(); }
void PlayerHud::ShowConsoleButtons(bool, ButtonInfo*) { PLACEHOLDER(); }
void PlayerHud::SetForceHoldStatus(bool, const QVVector3*) { PLACEHOLDER(); }
