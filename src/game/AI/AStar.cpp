#include "game/AI/AStar.h"

#include "qv/core/Debug.h"

void AStar_Init() { PLACEHOLDER(); }
void AStar_Deinit() { PLACEHOLDER(); }
