#include "game/GameSystems/InGame.h"

#include "qv/core/Debug.h"

void InGame_Init() { PLACEHOLDER(); }
void InGame_Update() { PLACEHOLDER(); }
void InGame_Draw() { PLACEHOLDER(); }
void InGame_Deinit() { PLACEHOLDER(); }
