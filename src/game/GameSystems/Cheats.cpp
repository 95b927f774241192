#include "game/GameSystems/Cheats.h"

void Cheats::InitCheats() { PLACEHOLDER(); }
void Cheats::UpdateCheats() { PLACEHOLDER(); }
