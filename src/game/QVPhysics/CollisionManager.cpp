#include "game/QVPhysics/CollisionManager.h"

CollisionData* CollisionManager::Add() {
    PLACEHOLDER();
    return nullptr;
}
