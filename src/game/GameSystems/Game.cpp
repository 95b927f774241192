#include "game/GameSystems/Game.h"

#include "qv/core/Debug.h"

void Game_InitSystem() { PLACEHOLDER(); }
void Game_Init() { PLACEHOLDER(); }
int Game_Update() {
    PLACEHOLDER();
    return 0;
}
void Game_Draw() { PLACEHOLDER(); }
void Game_Deinit() { PLACEHOLDER(); }
