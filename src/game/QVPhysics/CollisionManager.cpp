#include "game/QVPhysics/CollisionManager.h"

#include "game/QVPhysics/QVPhysics.h"

void CollisionManager::Init() { QVPhysics_InitModule(); }

void CollisionManager::Deinit() { QVPhysics_DeinitModule(); }

void CollisionManager::Update() {
    // The collision data of the entities are updated between the two when
    // they are built.
    QVPhysics_UpdateCollisions();
    QVPhysics_UpdatePositions();
}

CollisionData* CollisionManager::Add() {
    PLACEHOLDER();
    return nullptr;
}
