#pragma once
// The spawn record's object of a spawn point: what it spawns, when, and what
// its spawned actors hear. Not built yet: only what the actors call of it.
#include "qv/core/QVHeap.h"

class GameEntity;
struct QVMessage;

// The spawn point's record: its flags (SPF_SnapToGround 0x20,
// SPF_DisableCollisionTest 0x80) and the unique id of the spawn point a
// carried driver comes from.
struct SpawnPointObjectData {
    unsigned int flags = 0;
    int pDriverSpawnpoint = 0;
};

class SpawnPointObject : public QVHeapObject {
public:
    SpawnPointObjectData* pData = nullptr;
    // Passes the message to the owner's property block, so the spawn point's
    // properties hear what its actors hear; nothing without owner or block.
    void PropertyMessage(QVMessage* msg);
    // One of the point's spawned actors has died.
    void Dead(GameEntity* actor);
    // Whether the point's actors have been alerted; alerts them.
    bool IsAlert() const;
    void Alert();
};
