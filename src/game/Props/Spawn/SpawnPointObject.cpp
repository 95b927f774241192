#include "game/Props/Spawn/SpawnPointObject.h"

#include "qv/core/Debug.h"

void SpawnPointObject::PropertyMessage(QVMessage*) { PLACEHOLDER(); }
void SpawnPointObject::Dead(GameEntity*) { PLACEHOLDER(); }
bool SpawnPointObject::IsAlert() const {
    PLACEHOLDER();
    return false;
}
void SpawnPointObject::Alert() { PLACEHOLDER(); }
