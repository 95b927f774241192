#pragma once
// The spawner's test seam: game tests link this stand-in of the spawner's
// operations (TestSpawner.cpp) instead of the module's own, and record here
// which actors came back and how.
#include <vector>

#include "game/Entities/Spawner.h"

struct TestSpawnerCall {
    Actor* actor;
    SpawnPointObject* spawnPoint;
    bool recycled;  // RecycleActor rather than DespawnActor
};

std::vector<TestSpawnerCall>& TestSpawnerCalls();
