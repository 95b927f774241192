#include "game/AI/NodeGraphManager.h"

void NodeGraphManager::RemoveEntity(GameEntity*) { PLACEHOLDER(); }
