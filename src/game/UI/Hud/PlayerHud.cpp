#include "game/UI/Hud/PZHud.h"

void PlayerHud::RemoveCollectable() { PLACEHOLDER(); }
void PlayerHud::AddCollectable(int) { PLACEHOLDER(); }
void PlayerHud::SetCollectableText(const char*) { PLACEHOLDER(); }
