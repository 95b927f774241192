#pragma once
// A level entity that owns a fixed pool of pre-made actors of one type and
// hands them out to the spawn points that name it. Not built yet: only what
// the actors call of it when they leave play.
#include "game/Entities/GameEntity.h"

class Actor;
class SpawnPointObject;

class Spawner : public GameEntity {
public:
    // Takes the actor back into the pool and tells the spawn point it is gone.
    void DespawnActor(Actor* actor, SpawnPointObject* spawnPoint);
    // Takes the actor back into the pool and lets the spawn point use it again.
    void RecycleActor(Actor* actor, SpawnPointObject* spawnPoint);
};
