#pragma once
// The spawn point object's test seam: game tests link this stand-in
// (TestSpawnPointObject.cpp) instead of the module's own. A test says whether
// Create makes an object and which actors its spawns yield, and reads back
// what was asked of it.
#include <vector>

#include "game/Props/Spawn/SpawnPointObject.h"

struct TestSpawnPointState {
    bool create = false;            // Create makes an object (else null)
    std::vector<Actor*> yields;     // the spawns' actors in turn (null, or past the end: none)
    int creates = 0, resolves = 0, spawns = 0;
    const Matrix* attachedTo = nullptr;
    SpawnPointObjectData* data = nullptr;  // the record of the last Create
};

// Reset by every test that uses it.
TestSpawnPointState& TestSpawnPoints();
