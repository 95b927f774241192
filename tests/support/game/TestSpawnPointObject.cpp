// The spawn point object's test seam (TestSpawnPointObject.h).
// Stands in for: src/game/Props/Spawn/SpawnPointObject.cpp
#include "support/game/TestSpawnPointObject.h"

TestSpawnPointState& TestSpawnPoints() {
    static TestSpawnPointState state;
    return state;
}

SpawnPointObject* SpawnPointObject::Create(GameEntity*, SpawnPointObjectData* data, bool) {
    TestSpawnPointState& s = TestSpawnPoints();
    // The request is counted and its data kept even when null is answered.
    s.creates++;
    s.data = data;
    if (!s.create) return nullptr;
    // Nothing here deletes the object.
    SpawnPointObject* p = new SpawnPointObject;
    p->pData = data;
    return p;
}
void SpawnPointObject::Resolve() { TestSpawnPoints().resolves++; }
void SpawnPointObject::AttachToMatrix(const Matrix* m) { TestSpawnPoints().attachedTo = m; }
Actor* SpawnPointObject::SpawnActor(GameEntity*) {
    TestSpawnPointState& s = TestSpawnPoints();
    // The count before this call is the index, so with yields of {a, b} the third spawn answers
    // null and spawns still reaches 3.
    const size_t i = (size_t)s.spawns++;
    return i < s.yields.size() ? s.yields[i] : nullptr;
}
void SpawnPointObject::PropertyMessage(QVMessage*) {}
void SpawnPointObject::Dead(GameEntity*) {}
bool SpawnPointObject::IsAlert() const { return false; }
void SpawnPointObject::Alert() {}
