#pragma once
// The spawn record's object of a spawn point: what it spawns, when, and what
// its spawned actors hear. Not built yet: only what the actors call of it.
#include "qv/core/QVHeap.h"

struct QVMessage;

class SpawnPointObject : public QVHeapObject {
public:
    // Passes the message to the owner's property block, so the spawn point's
    // properties hear what its actors hear; nothing without owner or block.
    void PropertyMessage(QVMessage* msg);
};
