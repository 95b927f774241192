/*
 * Neither call reads its actor or spawn point; each only runs PLACEHOLDER.
 */
#include "game/Entities/Spawner.h"

#include "qv/core/Debug.h"

void Spawner::DespawnActor(Actor*, SpawnPointObject*) { PLACEHOLDER(); }
void Spawner::RecycleActor(Actor*, SpawnPointObject*) { PLACEHOLDER(); }
