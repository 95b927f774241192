#pragma once
// The AI's obstruction record of an entity: its kind and size, and its links
// in a scene container's list and in its ring of containers.
#include "qv/math/QVVector3.h"

class GameEntity;

enum : unsigned int {
    OOT_Sphere = 0x1,
    OOT_Box = 0x2,
    OOT_ShapeMask = 0x7,
    OOT_Static = 0x8,
    OOT_Dynamic = 0x10,
    OOT_Linked = 0x100000,   // the record sits in a container's list
    OOT_Changed = 0x400000,  // a neighbour in the list changed
};

struct ObstructionObject {
    unsigned int kind = 0;
    float radius = 0.0f;
    QVVector3 pos;
    ObstructionObject* pPrev = nullptr;
    ObstructionObject* pNext = nullptr;
    ObstructionObject* pLink = this;  // ring of the record's container entries
    QVVector3 blockedPoint;
    float blockedDist = 0.0f;

    // The record of an entity, from its model's bounding volume.
    static ObstructionObject* Create(GameEntity* entity, unsigned int kind, int flags);
    // Rebuilds the record's shape after the owner moved.
    void Update();
    // Unlinks and frees the record.
    void Destroy();
};
