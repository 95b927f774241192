#pragma once
// The spawn record's object of a spawn point: what it spawns, when, and what
// its spawned actors hear. Not built yet: only what the actors call of it.
#include "game/AI/AIData.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class Actor;
class GameEntity;
class Matrix;
class Spawner;
struct QVMessage;

// One place a spawn point puts an actor: where and facing how (in the
// owner's model space for a point carried by an actor), how many targets it
// holds, the prop that may block it and the point the actor walks to.
struct SpawnPointData : QVHeapObject {
    QVVector3 vPos;
    QVVector3 vRot;
    int iTargetCount = 0;
    GameEntity* pBlockingProp = nullptr;
    QVVector3* pMoveToPoint = nullptr;
};

// The spawn point's record: its flags (SPF_ bits of AIData.h), its points,
// how many actors it makes in all and at once, the delay between them, the
// spawner it draws from, the unique id of the spawn point a carried driver
// comes from, and the brain data its actors start with.
struct SpawnPointObjectData {
    unsigned int flags = 0;
    int targetedPriority = 0;
    SpawnPointData* pPoints = nullptr;
    int numPoints = 0;
    int maxSpawnItems = 0;
    int maxActiveItems = 0;
    float spawnDelay = 0.0f;
    Spawner* pSpawner = nullptr;
    int pDriverSpawnpoint = 0;
    AIBrainData brainData;
};

class SpawnPointObject : public QVHeapObject {
public:
    SpawnPointObjectData* pData = nullptr;
    // A spawn point of the owner that spawns by the record (which the caller
    // keeps); null when none can be made.
    static SpawnPointObject* Create(GameEntity* owner, SpawnPointObjectData* data, bool placed);
    // Finds what the record names once the level is loaded.
    void Resolve();
    // The point's places follow the matrix (an owner's world matrix).
    void AttachToMatrix(const Matrix* m);
    // Spawns one actor at the next free place; null when none came.
    Actor* SpawnActor(GameEntity* requester);
    // Passes the message to the owner's property block, so the spawn point's
    // properties hear what its actors hear; nothing without owner or block.
    void PropertyMessage(QVMessage* msg);
    // One of the point's spawned actors has died.
    void Dead(GameEntity* actor);
    // Whether the point's actors have been alerted; alerts them.
    bool IsAlert() const;
    void Alert();
};
