// The spawner's test seam (TestSpawner.h).
// Stands in for: src/game/Entities/Spawner.cpp
#include "support/game/TestSpawner.h"

std::vector<TestSpawnerCall>& TestSpawnerCalls() {
    static std::vector<TestSpawnerCall> calls;
    return calls;
}

// Both ways back share one list, which keeps their order; the actor itself is left untouched.
void Spawner::DespawnActor(Actor* actor, SpawnPointObject* spawnPoint) {
    TestSpawnerCalls().push_back({actor, spawnPoint, false});
}
void Spawner::RecycleActor(Actor* actor, SpawnPointObject* spawnPoint) {
    TestSpawnerCalls().push_back({actor, spawnPoint, true});
}
