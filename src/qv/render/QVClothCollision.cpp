// Cloth collision: spheres, capsules, planes and hulls placed from a model's
// reference points, the shared pools of global shapes, the inclusion pass
// by bound box and the push-out of the free nodes.
#include <cmath>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/OS.h"
#include "qv/core/Debug.h"
#include "qv/file/QV3Resource.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVModel.h"
#include "qv/render/SoftBody.h"
#include "qv/core/QVString.h"

// An entry of these pools is known by its index, which a global slot keeps in prim, so entries
// must not be moved or compacted while a slot is in use.
SoftSphere QVCloth::spheres[CLOTH_GLOBAL_SPHERES];
SoftPlane QVCloth::planes[CLOTH_GLOBAL_PLANES];
SoftCapsule QVCloth::capsules[CLOTH_GLOBAL_CAPSULES];
SoftSweepSphere QVCloth::sweepSpheres[CLOTH_SWEEP_SPHERES];
GlobalCollisionSlot QVCloth::globalCollisionPrim[CLOTH_GLOBAL_SLOTS];
// Each of these is one past the highest index that IncludeCollision marked, not a number of
// shapes: with entries 2 and 7 marked the value is 8, and ApplyCollision still tests the flag of
// every entry below it.
int QVCloth::includedSweepCount = 0;
int QVCloth::includedSphereCount = 0;
int QVCloth::includedPlaneCount = 0;
int QVCloth::includedCapsuleCount = 0;

namespace {

// Ignores case; a null name has no prefix, so callers can pass a reference point's name unchecked.
bool HasPrefix(const char* name, const char* prefix) {
    return name && strnicmp(name, prefix, (int)strlen(prefix)) == 0;
}

// The model's range of cloth collision points, false when it has none.
bool CollisionRange(const QVModel* model, int* first, int* count) {
    const CustomDataEntry* e = model->pTemplate->FindCustomData(MDL_CDT_CLOTHCOLLISION);
    if (!e) return false;
    *first = e->extra;
    *count = e->count;
    return true;
}

// Finds the first free pool entry by stepping from flag word to flag word, so one loop serves all
// three shape types: `flags` must be the flag field of element 0 and `stride` the size of the
// whole shape. The entry is marked taken and active at once but keeps its old geometry until
// UpdateGlobalCollisionPrims places it. Returns -1 when every entry is taken.
int Take(u32* flags, int stride, int n) {
    for (int i = 0; i < n; i++) {
        u32* f = (u32*)((u8*)flags + i * stride);
        if (!(*f & SOFT_ALLOCATED)) {
            *f |= SOFT_ALLOCATED | SOFT_ACTIVE;
            return i;
        }
    }
    return -1;
}

// Box [lo, hi] overlaps the cloth's box (strictly).
bool Overlaps(const QVVector3& lo, const QVVector3& hi, const QVCollisionAABB& B) {
    return hi.x > B.min.x && hi.y > B.min.y && hi.z > B.min.z && lo.x < B.max.x && lo.y < B.max.y && lo.z < B.max.z;
}
// Tests the box around the sphere rather than the sphere itself. A sphere just off a corner may
// therefore be included without touching, which costs only some extra node tests.
bool SphereIn(const SoftSphere& s, const QVCollisionAABB& B) {
    const QVVector3 c(s.sphere.x, s.sphere.y, s.sphere.z), r(s.sphere.w, s.sphere.w, s.sphere.w);
    return Overlaps(c - r, c + r, B);
}
// Measures the plane against the sphere around the cloth's box: it is near when its distance from
// the box centre is below half the diagonal. With half extents (1, 2, 2) that limit is 3, so a
// plane 2.5 away is included. Comparing squares spares the root and ignores which side the centre
// is on.
bool PlaneIn(const SoftPlane& p, const QVCollisionAABB& B) {
    const QVVector3 C = (B.min + B.max) * 0.5f, h = B.max - C;
    const float d = p.plane.x * C.x + p.plane.y * C.y + p.plane.z * C.z + p.plane.w;
    return d * d < h.MagSquared();
}
QVVector3 Min3(const QVVector3& a, const QVVector3& b) {
    return QVVector3(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
QVVector3 Max3(const QVVector3& a, const QVVector3& b) {
    return QVVector3(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
// Grows the segment's box by the radius on every side, which encloses the rounded ends as well.
// The ends may come in either order because Min3 and Max3 sort them per axis.
bool SegmentIn(const QVVector3& a, const QVVector3& b, float r, const QVCollisionAABB& B) {
    const QVVector3 g(r, r, r);
    return Overlaps(Min3(a, b) - g, Max3(a, b) + g, B);
}

// Moves a point inside the sphere along the line from the centre out to the surface. A point
// exactly at the centre has no direction to leave by and stays, which also avoids dividing by
// zero.
void PushSphere(const SoftSphere& s, QVVector3& p) {
    const QVVector3 c(s.sphere.x, s.sphere.y, s.sphere.z);
    const QVVector3 v = p - c;
    const float d2 = v.MagSquared(), r = s.sphere.w;
    if (d2 < r * r && d2 > 0.0f) {
        const QVVector3 q = c + v * (r / std::sqrt(d2));
        p.x = q.x, p.y = q.y, p.z = q.z;
    }
}
void PushCapsule(const SoftCapsule& c, QVVector3& p) {
    const float len2 = c.ray.MagSquared();
    // t is the point's place along the axis as a fraction of its length, 0 at the start and 1 at
    // the end. A capsule of no length uses t = 0 and so acts as a sphere.
    float t = len2 > 0.0f ? c.ray.Dot(p - c.capsuleStart) / len2 : 0.0f;
    // Early out for points more than a radius beyond either end. negRadDivLen is negative: with
    // length 4 and radius 1 it is -0.25, so t must lie between -0.25 and 1.25 to go on.
    if (len2 > 0.0f && (t <= c.negRadDivLen || t >= 1.0f - c.negRadDivLen)) return;
    // Clamping to the segment gives the nearest axis point, so beyond the ends the push is that of
    // a sphere and between them that of a cylinder.
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    const QVVector3 q = c.capsuleStart + c.ray * t;
    const QVVector3 v = p - q;
    const float d2 = v.MagSquared();
    if (d2 < c.radius * c.radius && d2 > 0.0f) {
        const QVVector3 r = q + v * (c.radius / std::sqrt(d2));
        p.x = r.x, p.y = r.y, p.z = r.z;
    }
}
// d is negative behind the plane, so subtracting d times the normal moves the point forward: at d
// = -2 it moves 2 along a unit normal and lands on the plane. Points in front are left alone.
void PushPlane(const SoftPlane& pl, QVVector3& p) {
    const float d = pl.plane.x * p.x + pl.plane.y * p.y + pl.plane.z * p.z + pl.plane.w;
    if (d < 0.0f) {
        p.x -= d * pl.plane.x;
        p.y -= d * pl.plane.y;
        p.z -= d * pl.plane.z;
    }
}

// Fills the derived fields that PushCapsule and SegmentIn read. `axis` must be a unit vector for L
// to be the true length. The flags are left as they are, and a zero length skips the division.
void PlaceCapsule(SoftCapsule& c, const QVVector3& start, const QVVector3& axis, float L, float R) {
    c.capsuleStart = start;
    c.capsuleEnd = start + axis * L;
    c.capsuleDir = axis;
    c.ray = c.capsuleEnd - c.capsuleStart;
    c.radius = R;
    c.length = L;
    c.negRadDivLen = L != 0.0f ? -R / L : 0.0f;
}

}  // namespace

void SoftBody_Init() {
    QVCloth::globalForces[0] = SoftForce{QVVector3(), 0};
    // Slots 1 to 3 start as air velocities and slot 0 as an acceleration, the same default kinds
    // that SetForce uses.
    for (int i = 1; i < 4; i++) QVCloth::globalForces[i] = SoftForce{QVVector3(), 1};
    for (SoftSweepSphere& s : QVCloth::sweepSpheres) s.flags &= ~(SOFT_ALLOCATED | SOFT_ACTIVE);
    for (SoftSphere& s : QVCloth::spheres) s.flags &= ~(SOFT_ALLOCATED | SOFT_ACTIVE);
    for (SoftPlane& s : QVCloth::planes) s.flags &= ~(SOFT_ALLOCATED | SOFT_ACTIVE);
    for (SoftCapsule& s : QVCloth::capsules) s.flags &= ~(SOFT_ALLOCATED | SOFT_ACTIVE);
    // The cleared inUse byte is what marks a slot free. prim becomes 0 here, a valid pool index,
    // so inUse has to be tested before prim is used.
    memset(QVCloth::globalCollisionPrim, 0, sizeof QVCloth::globalCollisionPrim);
    QVCloth::includedSweepCount = QVCloth::includedSphereCount = 0;
    QVCloth::includedPlaneCount = QVCloth::includedCapsuleCount = 0;
}

void SoftBody_Deinit() {}

int QVCloth::AllocateSphere() { return Take(&spheres[0].flags, sizeof(SoftSphere), CLOTH_GLOBAL_SPHERES); }
int QVCloth::AllocatePlane() { return Take(&planes[0].flags, sizeof(SoftPlane), CLOTH_GLOBAL_PLANES); }
int QVCloth::AllocateCapsule() { return Take(&capsules[0].flags, sizeof(SoftCapsule), CLOTH_GLOBAL_CAPSULES); }

void QVCloth::CreateInternalCollisionSpheres(int n) {
    pSpheres = (SoftSphere*)QVHeap_AllocAndZero((unsigned)(n * sizeof(SoftSphere)));
    sphereCount = n;
}
void QVCloth::CreateInternalCollisionPlanes(int n) {
    pPlanes = (SoftPlane*)QVHeap_AllocAndZero((unsigned)(n * sizeof(SoftPlane)));
    planeCount = n;
}
void QVCloth::CreateInternalCollisionCapsules(int n) {
    pCapsules = (SoftCapsule*)QVHeap_AllocAndZero((unsigned)(n * sizeof(SoftCapsule)));
    capsuleCount = n;
}

// Gives every "r_p_g_" point of the model a slot and a pool entry; UpdateGlobalCollisionPrims then
// places the shapes. Nothing checks for an earlier registration, so a second call without
// ReleaseGlobalCollision between would claim a second set.
void QVCloth::RegisterGlobalCollision(QVModel* model) {
    int first, count;
    if (!CollisionRange(model, &first, &count)) return;
    for (int i = first; i < first + count; i++) {
        if (!HasPrefix(QVModel_GetRefPointName(model, i), "r_p_g_")) continue;
        GlobalCollisionSlot* slot = nullptr;
        for (GlobalCollisionSlot& s : globalCollisionPrim)
            if (!s.inUse) {
                slot = &s;
                break;
            }
        if (!slot) {
            OSReport("QVCloth: no free global collision slot for %s of %s\n", QVModel_GetRefPointName(model, i),
                     QVModel_GetName(model));
            // With no slot left the remaining points could not be registered either, so the search
            // ends here. Points already registered keep their slots.
            return;
        }
        const int type = QVModel_GetRefPointType(model, i);
        slot->model = model;
        slot->refPoint = i;
        slot->inUse = 1;
        // Type 3 is a capsule, type 4 a plane, and any other type a sphere. Release and update
        // choose the pool by the same rule, so the three places must agree. When the pool is full
        // the slot stays claimed with prim -1, which both of them skip.
        slot->prim = type == 3 ? AllocateCapsule() : type == 4 ? AllocatePlane() : AllocateSphere();
        if (slot->prim < 0)
            OSReport("QVCloth: the global collision pool is full; %s of %s is not placed\n",
                     QVModel_GetRefPointName(model, i), QVModel_GetName(model));
    }
}

// Must run while the model's reference points can still be read, since the type that selects the
// pool is asked from the model again and not kept in the slot.
void QVCloth::ReleaseGlobalCollision(QVModel* model) {
    for (GlobalCollisionSlot& s : globalCollisionPrim) {
        if (!s.inUse || s.model != model) continue;
        if (s.prim >= 0) {
            const int type = QVModel_GetRefPointType(model, s.refPoint);
            u32& f = type == 3 ? capsules[s.prim].flags : type == 4 ? planes[s.prim].flags : spheres[s.prim].flags;
            // Clearing the included flag too keeps ApplyCollision from using the entry before the
            // next inclusion pass.
            f &= ~(SOFT_ALLOCATED | SOFT_ACTIVE | SOFT_INCLUDED);
        }
        s = GlobalCollisionSlot{nullptr, 0, -1, 0};
    }
}

// Works in two passes over the reference points: the first picks and counts them by shape, the
// second fills index arrays of exactly that size. Entry i of an index array belongs to entry i of
// the matching shape array, which UpdateCollisionPrims relies on.
void QVCloth::SetupCollision() {
    QVModel* model = pModel;
    int first, count;
    if (CollisionRange(model, &first, &count)) {
        const char* name = GetName();
        const size_t nameLen = name ? strlen(name) : 0;
        int taken[CLOTH_MAX_INTERNAL_POINTS], nTaken = 0, nCaps = 0, nPlanes = 0, nSpheres = 0;
        for (int i = first; i < first + count; i++) {
            const char* rp = QVModel_GetRefPointName(model, i);
            if (HasPrefix(rp, "r_p_g_")) continue;
            // A "r_p_p_" point belongs to the cloths whose name its remainder begins with,
            // ignoring case: for a cloth called "cape" both "r_p_p_cape" and "r_p_p_cape2" are
            // taken. A cloth without a name takes none of them. Points with other names, apart
            // from the global ones, serve every cloth of the model.
            if (HasPrefix(rp, "r_p_p_") && (!name || strnicmp(rp + 6, name, (int)nameLen) != 0)) continue;
            if (nTaken == CLOTH_MAX_INTERNAL_POINTS) {
                OSReport("QVCloth: %s of %s has more than %d collision points; %s is left out\n", name ? name : "",
                         QVModel_GetName(model), CLOTH_MAX_INTERNAL_POINTS, rp ? rp : "");
                // Goes on instead of stopping, so each point left out is reported by name. The
                // limit protects the fixed array `taken`.
                continue;
            }
            taken[nTaken++] = i;
            const int type = QVModel_GetRefPointType(model, i);
            (type == 3 ? nCaps : type == 4 ? nPlanes : nSpheres)++;
        }
        if (nTaken) {
            if (nCaps) {
                pCapsuleIndices = (int*)QVHeap_AllocAndZero((unsigned)(nCaps * sizeof(int)));
                CreateInternalCollisionCapsules(nCaps);
            }
            if (nPlanes) {
                pPlaneIndices = (int*)QVHeap_AllocAndZero((unsigned)(nPlanes * sizeof(int)));
                CreateInternalCollisionPlanes(nPlanes);
            }
            if (nSpheres) {
                pSphereIndices = (int*)QVHeap_AllocAndZero((unsigned)(nSpheres * sizeof(int)));
                CreateInternalCollisionSpheres(nSpheres);
            }
            int c = 0, p = 0, s = 0;
            for (int k = 0; k < nTaken; k++) {
                const int type = QVModel_GetRefPointType(model, taken[k]);
                if (type == 3) pCapsuleIndices[c++] = taken[k];
                else if (type == 4) pPlaneIndices[p++] = taken[k];
                else pSphereIndices[s++] = taken[k];
            }
            // Places the shapes at once, so that they do not sit zeroed at the world origin until
            // the next update.
            UpdateCollisionPrims();
        }
    }
    if (const CustomDataEntry* h = model->pTemplate->FindCustomData(MDL_CDT_CLOTHHULL)) {
        // The hull records are used where they lie in the template's data, so the template must
        // outlive the cloth. Without data the count is 0 and ApplyCollision never touches the
        // pointer.
        pHulls = (const ClothCollisionHull*)h->pCustomData;
        hullCount = h->pCustomData ? h->count : 0;
    }
}

void QVCloth::UpdateCollisionPrims() {
    if (!sphereCount && !planeCount && !capsuleCount) return;
    // One factor for all sizes, because a sphere or capsule has a single radius: a scale of (1, 2,
    // 3) gives 2, and a radius of 0.5 becomes 1.
    const float a = (scale.x + scale.y + scale.z) / 3.0f;
    for (int i = 0; i < sphereCount; i++) {
        const int rp = pSphereIndices[i];
        QVVector3 c;
        QVModel_CalculateRefPointWorldPosition(pModel, rp, &c);
        const int type = QVModel_GetRefPointType(pModel, rp);
        const float r = type == 1 ? QVModel_GetRefPointData(pModel, rp)->shape[0] : QVModel_GetRefPointRadius(pModel, rp);
        pSpheres[i].sphere = QVVector4(c.x, c.y, c.z, r * a);
    }
    for (int i = 0; i < planeCount; i++) {
        const int rp = pPlaneIndices[i];
        Matrix M;
        QVModel_GetRefPointMatrix(pModel, rp, &M, true);
        QVVector3 c;
        QVModel_CalculateRefPointWorldPosition(pModel, rp, &c);
        const QVVector3 n = M.row[1];
        const float* sv = QVModel_GetRefPointData(pModel, rp)->shape;
        // The last component is chosen so that the reference point itself gives 0: for centre (0,
        // 3, 0) and normal (0, 1, 0) it is -3.
        pPlanes[i].plane = QVVector4(n.x, n.y, n.z, -c.Dot(n));
        pPlanes[i].center = c;
        pPlanes[i].radius = std::sqrt(sv[0] * sv[0] + sv[1] * sv[1]) * a;
    }
    for (int i = 0; i < capsuleCount; i++) {
        const int rp = pCapsuleIndices[i];
        Matrix M;
        QVModel_GetRefPointMatrix(pModel, rp, &M, true);
        QVVector3 axis = M.row[1];
        axis.Normalize();
        QVVector3 start;
        QVModel_CalculateRefPointWorldPosition(pModel, rp, &start);
        const float* sv = QVModel_GetRefPointData(pModel, rp)->shape;
        // The reference point is one end of the capsule, not its middle. shape[0] is the length
        // and shape[1] the radius: (2, 0.5) at a factor of 2 gives length 4 and radius 1.
        PlaceCapsule(pCapsules[i], start, axis, sv[0] * a, sv[1] * a);
    }
}

// Places the shared shapes from the current pose of the models that own them. No cloth scale
// enters here, since one shape can act on cloths of different scales.
void QVCloth::UpdateGlobalCollisionPrims() {
    for (const GlobalCollisionSlot& s : globalCollisionPrim) {
        if (!s.inUse || s.prim < 0 || !s.model) continue;
        Matrix M;
        QVModel_GetRefPointMatrix(s.model, s.refPoint, &M, true);
        const int type = QVModel_GetRefPointType(s.model, s.refPoint);
        const float* sv = QVModel_GetRefPointData(s.model, s.refPoint)->shape;
        const QVVector3 t(M.row[3].x, M.row[3].y, M.row[3].z);
        if (type == 3) {
            const QVVector3 ray = M.row[1] * sv[0];
            SoftCapsule& c = capsules[s.prim];
            c.capsuleStart = t;
            c.capsuleEnd = t + ray;
            c.ray = c.capsuleEnd - c.capsuleStart;
            // The length is measured from the finished ray because row 1 of the matrix is used as
            // it comes and may not have unit length; the direction is normalised separately for
            // the same reason.
            c.length = c.ray.Magnitude();
            c.capsuleDir = c.ray;
            c.capsuleDir.Normalize();
            c.radius = sv[1];
            c.negRadDivLen = c.length != 0.0f ? -c.radius / c.length : 0.0f;
        } else if (type == 4) {
            SoftPlane& p = planes[s.prim];
            const QVVector3 n = M.row[1];
            p.plane = QVVector4(n.x, n.y, n.z, -t.Dot(n));
            p.center = t;
            p.radius = std::sqrt(sv[0] * sv[0] + sv[1] * sv[1]);
        } else {
            spheres[s.prim].sphere = QVVector4(t.x, t.y, t.z, QVModel_GetRefPointRadius(s.model, s.refPoint));
        }
    }
}

// Marks the shapes near this cloth's bound box, which must be up to date. The flags of the global
// shapes are shared between cloths and describe the last cloth that ran this, so ApplyCollision
// has to follow before another cloth's turn.
void QVCloth::IncludeCollision() {
    const QVCollisionAABB& B = bound;
    if (useGlobalCollision) {
        for (int i = 0; i < CLOTH_SWEEP_SPHERES; i++) {
            SoftSweepSphere& s = sweepSpheres[i];
            s.flags &= ~SOFT_INCLUDED;
            if ((s.flags & SOFT_ACTIVE) && SegmentIn(s.start, s.end, s.radius, B)) {
                s.flags |= SOFT_INCLUDED;
                // The counts are not reset first. If nothing is near, the old count stays and
                // merely lengthens the loop in ApplyCollision, because every flag was cleared on
                // the way.
                includedSweepCount = i + 1;
            }
        }
        for (int i = 0; i < CLOTH_GLOBAL_SPHERES; i++) {
            spheres[i].flags &= ~SOFT_INCLUDED;
            if ((spheres[i].flags & SOFT_ACTIVE) && SphereIn(spheres[i], B)) {
                spheres[i].flags |= SOFT_INCLUDED;
                includedSphereCount = i + 1;
            }
        }
        for (int i = 0; i < CLOTH_GLOBAL_PLANES; i++) {
            planes[i].flags &= ~SOFT_INCLUDED;
            if ((planes[i].flags & SOFT_ACTIVE) && PlaneIn(planes[i], B)) {
                planes[i].flags |= SOFT_INCLUDED;
                includedPlaneCount = i + 1;
            }
        }
        for (int i = 0; i < CLOTH_GLOBAL_CAPSULES; i++) {
            SoftCapsule& c = capsules[i];
            c.flags &= ~SOFT_INCLUDED;
            if ((c.flags & SOFT_ACTIVE) && SegmentIn(c.capsuleStart, c.capsuleEnd, c.radius, B)) {
                c.flags |= SOFT_INCLUDED;
                includedCapsuleCount = i + 1;
            }
        }
    }
    // The cloth's own shapes have no active flag to pass; nearness alone decides.
    for (int i = 0; i < sphereCount; i++) {
        pSpheres[i].flags &= ~SOFT_INCLUDED;
        if (SphereIn(pSpheres[i], B)) pSpheres[i].flags |= SOFT_INCLUDED;
    }
    for (int i = 0; i < planeCount; i++) {
        pPlanes[i].flags &= ~SOFT_INCLUDED;
        if (PlaneIn(pPlanes[i], B)) pPlanes[i].flags |= SOFT_INCLUDED;
    }
    for (int i = 0; i < capsuleCount; i++) {
        SoftCapsule& c = pCapsules[i];
        c.flags &= ~SOFT_INCLUDED;
        if (SegmentIn(c.capsuleStart, c.capsuleEnd, c.radius, B)) c.flags |= SOFT_INCLUDED;
    }
}

// Each shape is handled once, in order, and a push out of one can carry a node into another, so
// later shapes win. The cloth's own planes come last, and no sphere, capsule or hull moves a node
// behind them afterwards.
void QVCloth::ApplyCollision() {
    const int nodes = NodeCount();
    for (int h = 0; h < hullCount; h++) CollideHull(pNodeList, nodes, pHulls[h], QVModel_GetWorldMatrix(pModel));
    // Runs one push over the nodes and passes over those of weight 0, which are pinned and must
    // keep their place.
    auto each = [&](auto&& push) {
        for (int n = 0; n < nodes; n++)
            if (pNodeList[n].weight != 0.0f) push(pNodeList[n].pos);
    };
    for (int i = 0; i < sphereCount; i++)
        if (pSpheres[i].flags & SOFT_INCLUDED) each([&](QVVector3& p) { PushSphere(pSpheres[i], p); });
    for (int i = 0; i < capsuleCount; i++)
        if (pCapsules[i].flags & SOFT_INCLUDED) each([&](QVVector3& p) { PushCapsule(pCapsules[i], p); });
    if (useGlobalCollision) {
        for (int i = 0; i < includedSphereCount; i++)
            if (spheres[i].flags & SOFT_INCLUDED) each([&](QVVector3& p) { PushSphere(spheres[i], p); });
        for (int i = 0; i < includedCapsuleCount; i++)
            if (capsules[i].flags & SOFT_INCLUDED) each([&](QVVector3& p) { PushCapsule(capsules[i], p); });
        for (int i = 0; i < includedSweepCount; i++)
            if (sweepSpheres[i].flags & SOFT_INCLUDED) each([&](QVVector3& p) {
                QVVector3 out;
                if (sweepSpheres[i].TestPoint(p, &out)) p.x = out.x, p.y = out.y, p.z = out.z;
            });
        for (int i = 0; i < includedPlaneCount; i++)
            if (planes[i].flags & SOFT_INCLUDED) each([&](QVVector3& p) { PushPlane(planes[i], p); });
    }
    for (int i = 0; i < planeCount; i++)
        if (pPlanes[i].flags & SOFT_INCLUDED) each([&](QVVector3& p) { PushPlane(pPlanes[i], p); });
}

// Brings the hull's planes into world space once, then tests the nodes against them. A node is
// inside when it lies behind every plane, and it leaves through the nearest face.
void QVCloth::CollideHull(ClothNode* nodes, int count, const ClothCollisionHull& hull, const Matrix* m) {
    const int n = (int)ReadBE32(hull.raw + MDL_CLOTHHULL_PLANES);
    // Also guards the two fixed arrays below, which hold CLOTH_MAX_HULL_PLANES entries.
    if (n <= 0 || n > CLOTH_MAX_HULL_PLANES) return;  // the loader refuses such hulls
    const u8* planesAt = pModel->pTemplate->pTemplateData + ReadBE32(hull.raw + MDL_CLOTHHULL_P_PLANES);
    QVVector3 N[CLOTH_MAX_HULL_PLANES];
    float D[CLOTH_MAX_HULL_PLANES];
    for (int k = 0; k < n; k++) {
        const u8* r = planesAt + k * MDL_CLOTHHULL_PLANE_SIZE;
        const QVVector3 nl(ReadBEF32(r), ReadBEF32(r + 4), ReadBEF32(r + 8));
        const float d = ReadBEF32(r + 12);
        QVVector3 nw = m->row[0] * nl.x + m->row[1] * nl.y + m->row[2] * nl.z;
        nw.Normalize();
        // With a unit normal this is a point on the plane. It is carried to world space and the
        // distance term rebuilt from it: normal (0, 1, 0) with d = -2 gives (0, 2, 0), a model
        // raised by 5 makes it (0, 7, 0), and D becomes -7.
        const QVVector3 pl = nl * -d;
        const QVVector3 q = m->row[0] * pl.x + m->row[1] * pl.y + m->row[2] * pl.z + m->row[3];
        N[k] = nw;
        D[k] = -nw.Dot(q);
    }
    for (int i = 0; i < count; i++) {
        QVVector3& p = nodes[i].pos;
        float best = -100000000.0f;
        int bestK = -1;
        bool inside = true;
        for (int k = 0; k < n && inside; k++) {
            const float v = N[k].Dot(p) + D[k];
            // One plane with the node in front or exactly on it proves the node outside, so the
            // loop ends early.
            if (v >= 0.0f) inside = false;
            else if (v > best) best = v, bestK = k;
        }
        // `best` is the negative distance closest to zero. With distances -3 and -0.5 the node
        // moves 0.5 along the second normal, the shortest way out.
        if (inside && bestK >= 0) p += N[bestK] * -best;
    }
}

// The push follows the ray from `start` through p, not the shortest way out, and ends where that
// ray leaves the swept volume. `dir` must be a unit vector and `length` the distance from start to
// end.
int SoftSweepSphere::TestPoint(const QVVector3& p, QVVector3* out) {
    const QVVector3 d = p - start;
    const float du = d.Dot(dir);
    const float t = du < 0.0f ? 0.0f : du > length ? length : du;
    const QVVector3 c = start + dir * t;
    if ((p - c).MagSquared() > radius * radius) {
        flags &= ~SOFT_TOUCHED;
        return 0;
    }
    flags |= SOFT_TOUCHED;
    const float dd = d.MagSquared();
    // Behind the start, or with no sweep at all, only the start sphere matters, so the point goes
    // radially to its surface.
    if (du <= 0.0f || length == 0.0f) {
        *out = dd > 0.0f ? start + d * (radius / std::sqrt(dd)) : p;
        return 1;
    }
    const QVVector3 g = start - end;
    const float gd = g.Dot(d);
    // Discriminant of the quadratic in k for start + d * k lying on the end sphere. The larger
    // root, taken below, is the far side, where the ray comes out.
    const float disc = 4.0f * gd * gd - 4.0f * dd * (g.MagSquared() - radius * radius);
    if (disc > 0.0f) {
        const float k = (-2.0f * gd + std::sqrt(disc)) / (2.0f * dd);
        // The hit counts only when it lies at or past the end along the axis. With the sweep from
        // 0 to 4 on x and radius 1, the point (4.5, 0, 0) gives k = 10/9 and goes to (5, 0, 0).
        if ((d * k).Dot(dir) >= length) {
            *out = start + d * k;
            return 1;
        }
    }
    // Otherwise the ray leaves through the side. h2 is the squared distance from the axis, and
    // scaling d brings that distance up to the radius: in the same sweep (1, 0.5, 0) has h2 =
    // 0.25, so it is doubled to (2, 1, 0).
    const float h2 = dd - du * du;
    *out = h2 > 0.0f ? start + d * (radius / std::sqrt(h2)) : p;
    return 1;
}
