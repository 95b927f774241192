// The obstruction record's operations that read its owning entity.
#include <cstring>

#include "game/AI/ObstructionObject.h"
#include "game/Entities/GameEntity.h"
#include "qv/core/QVHeap.h"
#include "qv/render/QVModel.h"

ObstructionObject* ObstructionObject::Create(GameEntity* owner, unsigned int type, int coverCount) {
    // The cover data, sized by type and count, shares the object's heap block; the shape data
    // below gets a block of its own.
    const int size = (int)sizeof(ObstructionObject) + ObstructionCoverSizeof(type, coverCount);
    ObstructionObject* o = (ObstructionObject*)QV_ALLOC(size);
    memset((void*)o, 0, (size_t)size);
    o->m_type = type | OOT_Linked;
    o->m_pOwner = owner;
    o->m_pLink = o;
    const BoundingVolume* v = owner && owner->pModel ? QVModel_GetBoundingVolume(owner->pModel, SOT_Mesh, -1) : nullptr;
    const BoundingVolume none{};
    // Stands in when there is no owner, model or volume, so the setup below has something to read.
    if (!v) v = &none;
    if (type & OOT_Box) {
        o->m_pData = QV_ALLOC(sizeof(BoxObstruction));
        memset(o->m_pData, 0, sizeof(BoxObstruction));
        BoundingVolume box;
        // Turns a corner and full size into a centre and half extents: a corner at 2 with size 6
        // gives centre 5 and half extent 3.
        box.v1 = v->v1 + v->v2 * 0.5f;
        box.v2 = v->v2 * 0.5f;
        o->SetupObstructionData(owner ? owner->pLocalToWorld : nullptr, &box, coverCount);
    } else {
        o->m_pData = QV_ALLOC(sizeof(SphereObstruction));
        memset(o->m_pData, 0, sizeof(SphereObstruction));
        o->SetupObstructionData(v->v1.w, coverCount);
    }
    return o;
}

void ObstructionObject::Update() {
    // An obstruction with both the static and dynamic bits set is skipped too.
    if ((m_type & (OOT_Static | OOT_Dynamic)) != OOT_Dynamic || !m_pOwner) return;
    if (!(m_pOwner->gameEntityFlags & 0x80000000u)) return;
    m_type |= OOT_Moved;
    if (BoxObstruction* b = Box(); b && b->pMat) {
        // Works on a copy, so the owner's matrix keeps its scale while the inverse is built
        // without it.
        Matrix unscaled = *b->pMat;
        unscaled.NormaliseScale();
        b->inverse.Inverse(&unscaled);
    }
}

QVVector3 ObstructionObject::GetPos() const {
    return m_pOwner && m_pOwner->pLocalToWorld ? m_pOwner->pLocalToWorld->Translation3() : QVVector3();
}
