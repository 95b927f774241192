/*
 * Builds, updates and frees obstruction objects, each with a separately allocated box or sphere
 * shape. Create sizes the object with room for its cover block and fills the shape from the
 * owner's model bounds. Box tests run in the owner's unscaled local space, so Update only has to
 * refresh the inverse matrix when the owner moves. Destroy leaves the link ring and the neighbour
 * list before it frees the memory.
 */
#include "game/AI/ObstructionObject.h"

#include <cmath>
#include <cstring>

#include "qv/core/QVHeap.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVProp.h"

int ObstructionCoverSizeof(unsigned int type, int count) {
    if (!(type & (OOT_Cover | OOT_Cover2))) return 0;
    // The block is two ints followed by one int per cover entry, with room for at least one entry:
    // a count of 3 needs 8 + 12 = 20 bytes.
    return count >= 1 ? 12 + 4 * (count - 1) : 12;
}

namespace {

void ResetCover(ObstructionObject* o, int count) {
    if (int* c = o->CoverBlock()) {
        c[0] = count > 0 ? count : 0;
        c[1] = 0;
        for (int i = 0; i < count; i++) c[2 + i] = 0;
    }
}

// The matrix with its scale taken out, inverted.
Matrix UnscaledInverse(const Matrix& m) {
    // Without scale the inverse keeps lengths, so distances to the local planes stay in world
    // units.
    Matrix unscaled = m;
    unscaled.NormaliseScale();
    Matrix inv;
    inv.Inverse(&unscaled);
    return inv;
}

QVVector3 ToLocal(const Matrix& inv, const QVVector3& p) {
    return inv.XAxis3() * p.x + inv.YAxis3() * p.y + inv.ZAxis3() * p.z + inv.Translation3();
}

}  // namespace

void ObstructionObject::SetupObstructionData(float radius, int coverCount) {
    SphereObstruction* s = Sphere();
    if (!s) return;
    s->radius = radius;
    s->distToCellSide = OBSTRUCTION_UNSET_DIST;
    s->normal = QVPlane();
    ResetCover(this, coverCount);
    m_type |= OOT_Linked;
}

void ObstructionObject::SetupObstructionData(const Matrix* m, const BoundingVolume* vol, int coverCount) {
    BoxObstruction* b = Box();
    if (!b || !vol) return;
    b->pMat = m;
    b->vol = *vol;
    b->inverse = m ? UnscaledInverse(*m) : Matrix::identity;
    const QVVector3 lo = vol->v1 - vol->v2, hi = vol->v1 + vol->v2;
    const QVVector3 normals[6] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 6; i++) {
        // The low corner lies on the three negative faces and the high corner on the three
        // positive ones, so two points serve six planes. The normals point outwards, which makes
        // distances negative inside.
        b->plane[i].Set(i < 3 ? lo : hi, normals[i]);
        b->block[i].dist = OBSTRUCTION_UNSET_DIST;
        b->block[i].plane = QVPlane();
    }
    b->radius = 0.5f * sqrtf((hi - lo).MagSquared());
    ResetCover(this, coverCount);
    m_type |= OOT_Linked;
}

float ObstructionObject::GetRadius() const {
    if (const BoxObstruction* b = Box()) return b->radius;
    if (const SphereObstruction* s = Sphere()) return s->radius;
    return 0.0f;
}

// Fills `sides` with the n faces of greatest signed distance, best first, and returns the first
// only if the point is behind all tested faces. In a box of half extent 3, the local point (2, 0,
// 0) is at -1 from face 3 and -5 from face 0, so face 3 is returned. Without `withVertical`,
// height plays no part.
int ObstructionObject::IsWithInBox(const QVVector3& p, int* sides, int n, bool withVertical) const {
    const BoxObstruction* b = Box();
    if (!b || n < 1) return -1;
    const QVVector3 local = ToLocal(b->inverse, p);
    float best[6];
    for (int i = 0; i < n && i < 6; i++) best[i] = -1e9f, sides[i] = -1;
    if (n > 6) n = 6;
    const QVVector3 up(0.0f, 1.0f, 0.0f);
    for (int f = 0; f < 6; f++) {
        const float d = b->plane[f].GetDistanceTo(local);
        if (d <= best[n - 1]) continue;
        if (!withVertical && fabsf(b->plane[f].GetNormal().Dot(up)) >= 0.996f) continue;
        int at = 0;
        while (at < n && best[at] >= d) at++;
        for (int k = n - 1; k > at; k--) {
            best[k] = best[k - 1];
            sides[k] = sides[k - 1];
        }
        best[at] = d;
        sides[at] = f;
    }
    return best[0] >= 0.0f ? -1 : sides[0];
}

void ObstructionObject::SetBlockedSideData(const QVVector3& point, float dist) {
    QVVector3 n = point - GetPos();
    n.Normalise();
    if (BoxObstruction* b = Box()) {
        int sides[2];
        // The return value is -1 for a point outside, so the nearest side is taken from the array,
        // which is filled either way.
        IsWithInBox(point, sides, 2, false);
        if (sides[0] < 0) return;
        b->block[sides[0]].dist = dist;
        b->block[sides[0]].plane.Set(point, n);
    } else if (SphereObstruction* s = Sphere()) {
        // A sphere keeps its smallest distance: 3 replaces 5, but 8 does not. A stored value below
        // -100 counts as unset and gives way to any distance.
        if (dist < s->distToCellSide || s->distToCellSide < -100.0f) {
            s->distToCellSide = dist;
            s->normal.Set(point, n);
        }
    }
}

void ObstructionObject::RemoveLink() {
    for (ObstructionObject* m = m_pLink; m && m != this; m = m->m_pLink)
        if (m->m_pLink == this) {
            m->m_pLink = m_pLink;
            break;
        }
    // An object linked to itself is a ring of one, the same state Create sets up.
    m_pLink = this;
    if (Sphere()) SetBlockedSideData(GetPos() + QVVector3(0.0f, 0.0f, 100000.0f), OBSTRUCTION_UNSET_DIST);
}

void ObstructionObject::Destroy() {
    RemoveLink();
    if (m_pPrev) {
        m_pPrev->m_pNext = m_pNext;
        m_pPrev->m_type |= OOT_Changed;
    }
    if (m_pNext) {
        m_pNext->m_pPrev = m_pPrev;
        m_pNext->m_type |= OOT_Changed;
    }
    m_pPrev = m_pNext = nullptr;
    if (m_pData) QVH_FREE(m_pData, __FILE__, __LINE__);
    m_pData = nullptr;
    QVH_FREE(this, __FILE__, __LINE__);
}

// ---- the operations that read the owner

ObstructionObject* ObstructionObject::Create(GameEntity* owner, QVProp* ownerProp, const unsigned int* ownerFlags,
                                             unsigned int type, int coverCount) {
    const int size = (int)sizeof(ObstructionObject) + ObstructionCoverSizeof(type, coverCount);
    ObstructionObject* o = (ObstructionObject*)QV_ALLOC(size);
    memset((void*)o, 0, (size_t)size);
    o->m_type = type | OOT_Linked;
    o->m_pOwner = owner;
    o->m_pOwnerProp = ownerProp;
    o->m_pOwnerFlags = ownerFlags;
    o->m_pLink = o;
    const BoundingVolume* v =
        ownerProp && ownerProp->pModel ? QVModel_GetBoundingVolume(ownerProp->pModel, SOT_Mesh, -1) : nullptr;
    // Without a model the shape gets zero bounds; a null volume would make the box setup return
    // early.
    const BoundingVolume none{};
    if (!v) v = &none;
    if (type & OOT_Box) {
        o->m_pData = QV_ALLOC(sizeof(BoxObstruction));
        memset(o->m_pData, 0, sizeof(BoxObstruction));
        BoundingVolume box;
        // The mesh bounds are read as a corner and a full size, while the box wants centre and
        // half extents: corner 2 and size 6 give centre 5 and half 3.
        box.v1 = v->v1 + v->v2 * 0.5f;
        box.v2 = v->v2 * 0.5f;
        o->SetupObstructionData(ownerProp ? ownerProp->pLocalToWorld : nullptr, &box, coverCount);
    } else {
        o->m_pData = QV_ALLOC(sizeof(SphereObstruction));
        memset(o->m_pData, 0, sizeof(SphereObstruction));
        o->SetupObstructionData(v->v1.w, coverCount);
    }
    return o;
}

void ObstructionObject::Update() {
    // The static bit wins when both bits are set.
    if ((m_type & (OOT_Static | OOT_Dynamic)) != OOT_Dynamic || !m_pOwnerProp) return;
    if (!m_pOwnerFlags || !(*m_pOwnerFlags & 0x80000000u)) return;
    m_type |= OOT_Moved;
    if (BoxObstruction* b = Box(); b && b->pMat) {
        Matrix unscaled = *b->pMat;
        unscaled.NormaliseScale();
        b->inverse.Inverse(&unscaled);
    }
}

QVVector3 ObstructionObject::GetPos() const {
    return m_pOwnerProp && m_pOwnerProp->pLocalToWorld ? m_pOwnerProp->pLocalToWorld->Translation3() : QVVector3();
}
