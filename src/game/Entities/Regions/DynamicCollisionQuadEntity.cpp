/*
 * Turns two corner points from a record into a wall for the collision quad manager, which is
 * handed the address of the quad inside the record. LoadDone fills and lists it, Message switches
 * it, and Deinit takes it off the list before the base class shuts down.
 */
#include "game/Entities/Regions/DynamicCollisionQuadEntity.h"

#include <cmath>

REFLECT_RECORD_REFLECTALL_BASE(DynamicCollisionQuadEntityReflect, DYNAMICCOLLISIONQUADENTITYREFLECT_FIELDS,
                               GameEntityReflect)

bool DynamicCollisionQuadEntity::CreateReflect() {
    pReflect = QV_NEW DynamicCollisionQuadEntityReflect;
    return pReflect != nullptr;
}

void DynamicCollisionQuadEntity::LoadDone() {
    GameEntity::LoadDone();
    DynamicCollisionQuadEntityReflect* r = Record();
    if (!r) return;
    DynamicCollisionQuad& q = r->quad;
    q.vBottomCorner = r->vBottomCorner;
    q.vTop = r->vTop;
    const float dx = r->vTop.x - r->vBottomCorner.x, dz = r->vTop.z - r->vBottomCorner.z;
    // The width is the horizontal distance between the corners: 3 apart in x and 4 in z, with a
    // rise of 2, gives (5, 2, 0).
    q.vWidthAndHeight = QVVector3(sqrtf(dx * dx + dz * dz), r->vTop.y - r->vBottomCorner.y, 0.0f);
    q.bEnabled = r->bInitiallyEnabled != 0;
    q.bDirection = r->bDirection != 0;
    // Listed once its record is read (the manager reads the record's wall).
    if (DynamicCollisionQuadManager* m = DynamicCollisionQuadManager::Get()) m->Add(this, &q);
}

void DynamicCollisionQuadEntity::Deinit() {
    if (DynamicCollisionQuadManager* m = DynamicCollisionQuadManager::Get()) m->Remove(this);
    GameEntity::Deinit();
}

void DynamicCollisionQuadEntity::Message(QVMessage* msg) {
    if (!msg) return;
    DynamicCollisionQuadEntityReflect* r = Record();
    if (msg->eType == MSG_Enable || msg->eType == MSG_Disable) {
        // Without a record the message still ends here.
        if (r) r->quad.bEnabled = msg->eType == MSG_Enable;
        return;
    }
    GameEntity::Message(msg);
}
