/*
 * Runs PLACEHOLDER in each method; Create and SpawnActor return null and IsAlert returns false, so
 * callers have to cope with getting no spawn point and no actor.
 */
#include "game/Props/Spawn/SpawnPointObject.h"

#include "qv/core/Debug.h"

SpawnPointObject* SpawnPointObject::Create(GameEntity*, SpawnPointObjectData*, bool) {
    PLACEHOLDER();
    return nullptr;
}
void SpawnPointObject::Resolve() { PLACEHOLDER(); }
void SpawnPointObject::AttachToMatrix(const Matrix*) { PLACEHOLDER(); }
Actor* SpawnPointObject::SpawnActor(GameEntity*) {
    PLACEHOLDER();
    return nullptr;
}
void SpawnPointObject::PropertyMessage(QVMessage*) { PLACEHOLDER(); }
void SpawnPointObject::Dead(GameEntity*) { PLACEHOLDER(); }
bool SpawnPointObject::IsAlert() const {
    PLACEHOLDER();
    return false;
}
void SpawnPointObject::Alert() { PLACEHOLDER(); }
