// Ray and sphere queries over the physics bodies, and the functions that
// merge them with the engine's collision: the nearest ray, the closest
// shapes of a swept or still sphere, a sphere into an array, and the
// wrappers that keep the caller's own body out of the test.
#include <cfloat>
#include <cmath>

#include "game/QVPhysics/QVPhysicsInternal.h"
#include "gameplay/TZProp.h"
#include "qv/physics/QVSweptCapsule.h"

namespace {

// The queries share this one object: its probes, contact scratch, rayresult and numResults. One
// query must therefore be finished and its results copied before the next starts, and a callback
// must not start another.
QVPhysics_Internal_odeGlobal& G() { return QVPhysics_Internal::globalPhysics; }

QVVector3 V(const dReal* p) { return QVVector3((float)p[0], (float)p[1], (float)p[2]); }

QVPhysicsActor_Internal* Owner(dGeomID geom) {
    QVPhysics_GeomData* r = (QVPhysics_GeomData*)dGeomGetData(geom);
    // A geom without a record has no owner, so the functions that take the actor from here accept
    // null.
    return r ? r->pParentClass : nullptr;
}

unsigned int MatId(dGeomID geom) {
    QVPhysics_GeomData* r = (QVPhysics_GeomData*)dGeomGetData(geom);
    // Material 0 shares no bit with any ignore mask, so a geom without a record is never filtered
    // out by material.
    return r ? r->matId : 0;
}

// The registration of the actor's info, else of its prop.
QVCollisionInfo* InfoColInfo(QVPhysicsActor_Internal* a) {
    QVPhysicsActor_Info* info = a ? a->Info() : nullptr;
    if (!info) return nullptr;
    if (info->pColInfo) return info->pColInfo;
    return info->pProp ? &info->pProp->colInfo : nullptr;
}

// Unlike InfoColInfo this passes over the info's own pColInfo and answers only with the prop's
// registration.
QVCollisionInfo* PropColInfo(QVPhysicsActor_Internal* a) {
    QVPhysicsActor_Info* info = a ? a->Info() : nullptr;
    return info && info->pProp ? &info->pProp->colInfo : nullptr;
}

QVVector4 Colour(QVPhysicsActor_Internal* a) { return a ? a->groundColour : QVVector4(0, 0, 0, 0); }

unsigned long ModeMask(int mode) {
    // Only the low three bits choose the shapes. Combinations that aren't listed, such as static
    // with dynamic, take all shapes.
    switch (mode & 7) {
    case 0: return QV_NO_SHAPES;
    case QVCM_Static: return QV_STATIC_SHAPES;
    case QVCM_Dynamic: return QV_DYNAMIC_SHAPES;
    case QVCM_Ground: return QV_MESH_SHAPES;
    case QVCM_Static | QVCM_Ground: return QV_STATIC_SHAPES;
    default: return QV_ALL_SHAPES;
    }
}

// The common filter of both callbacks: the two boxes meet in y, the words
// match and both geoms are on.
bool Candidate(dGeomID geom, dGeomID probe) {
    if (!dGeomIsEnabled(geom) || !dGeomIsEnabled(probe)) return false;
    // A match in one direction is enough. ProbeOn gives the probe the category QV_RAYCAST_SHAPES,
    // so a geom is accepted if its category is among the wanted shapes or if it asks to collide
    // with ray casts.
    if (!(dGeomGetCategoryBits(geom) & dGeomGetCollideBits(probe)) &&
        !(dGeomGetCategoryBits(probe) & dGeomGetCollideBits(geom)))
        return false;
    dReal a[6], b[6];
    dGeomGetAABB(geom, a);
    dGeomGetAABB(probe, b);
    // ODE orders the box as min and max of x, then y, then z. The broad phase is asked about x and
    // z only, so y has to be tested here. Boxes that just touch still count as meeting.
    return !(a[2] > b[3] || a[3] < b[2]);
}

typedef void (*GeomCallback)(void* query, dGeomID geom, dGeomID probe);

// Every geom behind one broad-phase box.
void VisitBox(QVPhysics_BroadPhaseSPAABB* box, GeomCallback cb, QVPhysicsRaycast* query, dGeomID probe) {
    if (!box->m_active || !box->m_userData) return;
    // m_type decides what m_userData points to: an actor with a chain of geom records for 1 and 2,
    // a single record for 4. Other types are passed over, since the cast would be wrong for them.
    if (box->m_type == 1 || box->m_type == 2) {
        QVPhysicsActor_Internal* a = (QVPhysicsActor_Internal*)box->m_userData;
        for (QVPhysics_GeomData* r = a->ODEdata.pGeoms; r; r = r->pNext)
            if (r->geom) cb(query, r->geom, probe);
    } else if (box->m_type == 4) {
        QVPhysics_GeomData* r = (QVPhysics_GeomData*)box->m_userData;
        if (r->geom) cb(query, r->geom, probe);
    }
}

struct Visit {
    GeomCallback cb;
    dGeomID probe;
};

// GetOverlaps hands through two plain pointers: user1 is the query, user2 the callback and the
// probe.
void OverlapVisit(QVPhysics_BroadPhaseSPAABB* box, void* user1, void* user2) {
    Visit* v = (Visit*)user2;
    VisitBox(box, v->cb, (QVPhysicsRaycast*)user1, v->probe);
}

bool Sensible(const QVVector3& v) {
    return SensibleFloat(-1e8f, v.x, 1e8f) && SensibleFloat(-1e8f, v.y, 1e8f) && SensibleFloat(-1e8f, v.z, 1e8f);
}

// The scope of one probe: placed and on for the query, off after it.
struct ProbeOn {
    dGeomID g;
    ProbeOn(dGeomID probe, unsigned long shapes) : g(probe) {
        // The wanted shapes are set anew for each query, as the probe still carries the mask of
        // the last one.
        dGeomSetCollideBits(g, shapes);
        dGeomSetCategoryBits(g, QV_RAYCAST_SHAPES);
        dGeomEnable(g);
    }
    // As a destructor this runs on every way out of the scope. Candidate rejects a disabled geom,
    // so a resting probe can't turn up as a hit.
    ~ProbeOn() { dGeomDisable(g); }
};

}  // namespace

bool SensibleFloat(const float& lo, const float& value, const float& hi) {
    // NaN and infinity are rejected, and both limits themselves are allowed.
    return std::isfinite(value) && value >= lo && value <= hi;
}

// Returns the distance of p from the endless line through a and b, and in t how far along it the
// foot lies, as a fraction that may be below 0 or above 1. For a (0,0,0), b (10,0,0) and p
// (4,3,0), along is 4, t is 0.4 and the distance sqrt(25 - 16) = 3.
float CalcPerpDist(QVVector3* a, QVVector3* b, QVVector3* p, float& t) {
    const QVVector3 ab = *b - *a, ap = *p - *a;
    const float L = sqrtf(ab.Dot());
    // Points this close give no usable direction and would divide by almost zero, so the pair is
    // treated as the single point a.
    if (L < 0.001f) {
        t = 0.0f;
        return sqrtf(ap.Dot());
    }
    const float along = ap.Dot(ab) / L;
    t = along / L;
    const float h2 = ap.Dot() - along * along;
    // Rounding can bring h2 just below 0 when p lies on the line; the square root would then be
    // NaN.
    return sqrtf(h2 > 0 ? h2 : 0);
}

// Finds where the sphere's centre is when its surface first reaches the hit. From (0,0,0) to
// (10,0,0) with radius 5 and hit (8,3,0), the hit is 3 off the path, so the centre stops h = 4
// before the foot at 8: distance 4, centre (4,0,0). Either output may be null.
void CalcPosOnSweepSphereFirstHits(const QVVector3& start, const QVVector3& end, float radius, const QVVector3& hit,
                                   QVVector3* position, float* distance) {
    QVVector3 a = start, b = end, p = hit;
    float f;
    const float perp = CalcPerpDist(&a, &b, &p, f);
    const float h = sqrtf(std::max(0.0f, radius * radius - perp * perp));
    QVVector3 d = end - start;
    const float L = sqrtf(d.Dot());
    if (L > 0) d = d * (1.0f / L);
    // This may be negative when the sphere already covers the hit at its start. A hit further from
    // the path than the radius has h = 0 and gives the nearest point of the path.
    const float dist = f * L - h;
    if (distance) *distance = dist;
    if (position) *position = start + d * dist;
}

void QVPhysicsRaycast::Init() {
    rayStart = rayDir = QVVector3();
    length = radius = 0.0f;
    ignoreMatId = 0;
    bCheckForCollisionOnlyNoResults = false;
    spaabbActor = nullptr;
}

void QVPhysicsRaycastResult::Init() {
    position = QVVector3();
    normal = QVVector3(0, 0, 1);
    colour = QVVector4(0, 0, 0, 0);
    // An empty slot counts as infinitely far, which SortResult relies on to put any real hit in
    // front of it.
    distance = FLT_MAX;
    actor = nullptr;
    matID = 0;
    pColInfo = nullptr;
}

// ---------------------------------------------------------------------------
// The nearest ray.

void StoreResult(int slot, int c, dGeomID geom) {
    QVPhysics_Internal_odeGlobal& g = G();
    g.numResults = 1;
    QVPhysicsRaycastResult& r = g.rayresult[slot];
    const dContactGeom& k = g.contact[c].geom;
    QVPhysicsActor_Internal* a = Owner(geom);
    // For a ray ODE puts the distance from the ray's start into depth, so the callback can compare
    // hits by it.
    r.distance = (float)k.depth;
    r.actor = Handle(a);
    r.matID = MatId(geom);
    r.position = V(k.pos);
    // ODE's normal points into the first geom passed to dCollide, here the one that was hit.
    // Turned round, it points out of the surface.
    r.normal = -V(k.normal);
    r.pColInfo = InfoColInfo(a);
    g.rayResultGeoms[slot] = geom;
    r.colour = Colour(a);
}

void QVPhysics_SimpleRayCallback(void* query, dGeomID geom, dGeomID probe) {
    QVPhysics_Internal_odeGlobal& g = G();
    QVPhysicsRaycast* q = (QVPhysicsRaycast*)query;
    if (!Candidate(geom, probe)) return;
    if (dCollide(geom, probe, 1, &g.contact[0].geom, sizeof(dContact)) < 1) return;
    // One shared bit is enough to ignore the geom. The mask is the caller's flags value, so each
    // flag bit also acts as a material bit.
    if (MatId(geom) & q->ignoreMatId) return;
    // contact[0] is overwritten by each geom, so the best hit so far lives in rayresult[0]. At
    // equal distance the first one found stays.
    if (g.numResults > 0 && !(g.contact[0].geom.depth < g.rayresult[0].distance)) return;
    StoreResult(0, 0, geom);
}

void QVPhysics_BroadPhaseRaycastSimple(QVPhysicsRaycast& query, dGeomID probe) {
    dReal b[6];
    dGeomGetAABB(probe, b);
    Visit v{QVPhysics_SimpleRayCallback, probe};
    QVPhysics_BroadPhaseSPManager::GetOverlaps((float)b[0], (float)b[1], (float)b[4], (float)b[5], OverlapVisit,
                                                &query, &v);
}

int QVPhysics_Internal::RayCollide(const QVVector3& start, const QVVector3& end, QVCollisionResult* result,
                                   QVCollisionMode mode, int flags) {
    QVPhysics_Internal_odeGlobal& g = G();
    // On this and the other returns of 0 the result isn't written, so the caller has to initialise
    // it.
    if (!pPhysics || !Sensible(start) || !Sensible(end) || !g.sweptRay) return 0;
    unsigned long shapes = ModeMask(mode);
    if (flags & 0x100000) shapes &= ~(unsigned long)QV_CHARACTER_RAGDOLL_SHAPES;
    g.numResults = 0;
    g.rayresult[0].Init();
    QVPhysicsRaycast q;
    q.Init();
    q.rayStart = start;
    q.rayDir = end - start;
    q.length = sqrtf(q.rayDir.Dot());
    q.ignoreMatId = (unsigned int)flags;
    // A ray without length hits nothing (and has no direction to set).
    if (!(q.length > 0.0f)) return 0;
    {
        dGeomRaySet(g.sweptRay, start.x, start.y, start.z, q.rayDir.x, q.rayDir.y, q.rayDir.z);
        // dGeomRaySet keeps only the direction of the vector; the length has to be set separately.
        dGeomRaySetLength(g.sweptRay, q.length);
        ProbeOn on(g.sweptRay, shapes);
        QVPhysics_BroadPhaseRaycastSimple(q, g.sweptRay);
    }
    if (g.numResults < 1) return 0;
    const QVPhysicsRaycastResult& r = g.rayresult[0];
    result->pos = r.position;
    result->normal = r.normal;
    result->color = r.colour;
    result->matID = r.matID;
    result->bCollide = true;
    result->pInfo = PropColInfo(Internal(r.actor));
    // The time is the fraction of the ray covered: a hit at 2.5 on a ray of length 10 gives 0.25.
    // A ray of 0.1 or shorter gives 0.
    result->time = std::fabs(q.length) > 0.1f ? r.distance / q.length : 0.0f;
    if (result->time < 0) result->time = 0;
    return 1;
}

int QVPhysics_RayCollide(const QVVector3& start, const QVVector3& end, QVCollisionResult* result, QVCollisionMode mode,
                         int flags) {
    QVCollisionResult engine, physics;
    engine.Init();
    physics.Init();
    // Both queries write to results of their own, since one may leave its result untouched. When
    // both hit, the smaller time wins and a tie goes to physics, so both times must be fractions
    // of the same start and end.
    QVCollision_RayCollide(start, end, &engine, mode, flags);
    QVPhysics_Internal::RayCollide(start, end, &physics, mode, flags);
    if (!engine.bCollide && !physics.bCollide) {
        result->bCollide = false;
    } else if (engine.bCollide != physics.bCollide) {
        *result = engine.bCollide ? engine : physics;
    } else {
        *result = engine.time < physics.time ? engine : physics;
    }
    return result->bCollide ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Many hits of a swept or still sphere.

void QVPhysics_RayNearCallback(void* query, dGeomID geom, dGeomID probe) {
    QVPhysics_Internal_odeGlobal& g = G();
    QVPhysicsRaycast* q = (QVPhysicsRaycast*)query;
    if (!Candidate(geom, probe)) return;
    const int n = dCollide(geom, probe, kPhysScratchContacts, &g.contact[0].geom, sizeof(dContact));
    if (n < 1) return;
    // This setting of the probe decides below what the stored distance means: travel along the
    // path when it is on, ODE's depth when it is off.
    const bool internal = dGeomWantsInternalCollisions(probe);
    QVPhysicsActor_Internal* a = Owner(geom);
    const unsigned int mat = MatId(geom);
    for (int c = 0; c < n; c++) {
        if (mat & q->ignoreMatId) continue;
        const dContactGeom& k = g.contact[c].geom;
        QVVector3 u = q->rayDir;
        // A still sphere has no direction. A zero vector avoids the division and makes foot the
        // start itself.
        if (u.Dot() < 1e-6f)
            u = QVVector3();
        else
            u = u * (1.0f / sqrtf(u.Dot()));
        const QVVector3 normal = -V(k.normal);
        const QVVector3 p = V(k.pos);
        QVVector3 s = q->rayStart, e = q->rayStart + q->rayDir, pp = p;
        float t;
        CalcPerpDist(&s, &e, &pp, t);
        // A contact behind the start is measured from the start.
        if (t < 0) t = 0;
        const float along = q->length * t;
        const QVVector3 foot = q->rayStart + u * along;
        // The same geometry as in CalcPosOnSweepSphereFirstHits, but never below 0. Start (0,0,0),
        // path (10,0,0), radius 5 and contact (8,3,0) give along 8, h 4 and swept 4. For a still
        // sphere along is 0, so swept is 0 too.
        const float h = sqrtf(std::max(q->radius * q->radius - (p - foot).Dot(), 0.0f));
        const float swept = std::max(along - h, 0.0f);
        const float depth = (float)k.depth;
        QVVector3 pos = p;
        // A contact exactly at the sphere's centre with a depth above the radius means that the
        // centre is inside the shape. The point is then moved out to the surface: radius 1 and
        // depth 3 shift it by 2 along the normal.
        if (!internal && p.x == q->rayStart.x && p.y == q->rayStart.y && p.z == q->rayStart.z && depth > q->radius)
            pos = p + normal * (depth - q->radius);
        // The first eight contacts are stored as they come, and one geom may take several slots.
        // Sorting is left to Raycast.
        if (g.numResults < 8) {
            QVPhysicsRaycastResult& r = g.rayresult[g.numResults];
            r.actor = Handle(a);
            r.normal = normal;
            r.position = pos;
            r.matID = mat;
            r.pColInfo = InfoColInfo(a);
            // Raycast sets bFixPosition for the still sphere only. Distance and shift are then
            // half the depth: 0.4 deep gives 0.2.
            if (internal && g.bFixPosition) {
                r.distance = 0.5f * depth;
                r.position = pos + normal * (0.5f * depth);
            } else {
                r.distance = internal ? swept : depth;
            }
            if (a) r.colour = a->groundColour;
            g.rayResultGeoms[g.numResults] = geom;
            g.numResults++;
            continue;
        }
        int own = -1, other = -1;
        for (int i = 0; i < 8; i++) {
            // Picks out two slots in one pass: the furthest one already held by this geom and the
            // furthest one held by others.
            int& slot = g.rayResultGeoms[i] == geom ? own : other;
            if (slot < 0 || g.rayresult[i].distance > g.rayresult[slot].distance) slot = i;
        }
        int target = -1;
        if (own >= 0) {
            // A geom that already has a slot may only improve its own furthest one, so a shape
            // with many contacts can't push the others out.
            if (swept < g.rayresult[own].distance) target = own;
        } else {
            target = other;
        }
        if (target < 0) continue;
        QVPhysicsRaycastResult& r = g.rayresult[target];
        r.distance = swept;
        r.actor = Handle(a);
        r.position = p;
        r.normal = normal;
        r.matID = mat;
        r.pColInfo = InfoColInfo(a);
        if (a) r.colour = a->groundColour;
        g.rayResultGeoms[target] = geom;
    }
}

void QVPhysics_BroadPhaseRaycast(QVPhysicsRaycast& query, dGeomID probe) {
    dReal b[6];
    dGeomGetAABB(probe, b);
    QVPhysicsActor_Internal* own = Internal(query.spaabbActor);
    if (own) {
        const QVPhysics_BroadPhaseSPAABB& box = own->broadPhaseSPAABB;
        // When the actor's own box encloses the probe in x and z, whatever overlaps the probe also
        // overlaps that box. Its stored pairs then suffice and the wider search is saved. A probe
        // that sticks out could meet boxes missing from the pairs.
        if (box.m_active && box.m_minExtents[0] <= b[0] && box.m_maxExtents[0] >= b[1] &&
            box.m_minExtents[1] <= b[4] && box.m_maxExtents[1] >= b[5]) {
            for (QVPhysics_BroadPhaseSPPair* p = box.m_firstSPAABBPair; p; p = p->m_next)
                if (p->m_otherEntity) VisitBox(p->m_otherEntity, QVPhysics_RayNearCallback, &query, probe);
            return;
        }
    }
    Visit v{QVPhysics_RayNearCallback, probe};
    QVPhysics_BroadPhaseSPManager::GetOverlaps((float)b[0], (float)b[1], (float)b[4], (float)b[5], OverlapVisit,
                                                &query, &v);
}

// Inserts a hit into a list kept in rising order of distance, whose unused entries must hold
// FLT_MAX. With capacity 3, adding 2 to {1, 4, empty} gives {1, 2, 4}. A full list loses its last
// entry, and equal distances keep their order of arrival.
void SortResult(QVPhysicsRaycastResult* results, const QVPhysicsRaycastResult* hit, int capacity) {
    for (int i = 0; i < capacity; i++) {
        if (!(results[i].distance > hit->distance)) continue;
        // Shifts from the back, so that no entry is overwritten before it has been moved on.
        for (int k = capacity - 1; k > i; k--) results[k] = results[k - 1];
        results[i] = *hit;
        return;
    }
}

// A query with length sweeps a capsule from start to end; one without tests a still sphere. The
// caller must have initialised results, and q.length must be the length of rayDir, as it is used
// to make the unit vector.
int QVPhysics_Internal::Raycast(QVPhysicsRaycast& q, QVPhysicsRaycastResult* results, int capacity,
                                QVPhysicsShapeTypes shapes, bool edgeNormals, bool internal) {
    QVPhysics_Internal_odeGlobal& g = G();
    g.numResults = 0;
    for (QVPhysicsRaycastResult& r : g.rayresult) r.Init();
    if (!pPhysics) return 0;
    if (q.length > 0) {
        if (!g.sCapsule) return 0;
        const QVVector3 u = q.rayDir * (1.0f / q.length);
        // ODE places a capsule by its centre, hence the middle of the path.
        const QVVector3 mid = q.rayStart + q.rayDir * 0.5f;
        dMatrix3 R;
        // The capsule's z axis points back to the start: the sweep runs along u.
        dRFromZAxis(R, -u.x, -u.y, -u.z);
        dGeomSweptCapsuleSetParams(g.sCapsule, q.radius, q.length);
        dGeomSetPosition(g.sCapsule, mid.x, mid.y, mid.z);
        dGeomSetRotation(g.sCapsule, R);
        dGeomCapsuleSetSwept(g.sCapsule, 1);
        dGeomCapsuleSetWantsEdgeNormals(g.sCapsule, edgeNormals);
        dGeomSetWantsInternalCollisions(g.sCapsule, internal);
        {
            ProbeOn on(g.sCapsule, shapes);
            QVPhysics_BroadPhaseRaycast(q, g.sCapsule);
        }
        const QVVector3 end = q.rayStart + q.rayDir;
        int kept = 0;
        for (int k = 0; k < g.numResults; k++) {
            QVPhysicsRaycastResult hit = g.rayresult[k];
            const QVVector3 d = hit.position - q.rayStart;
            // Behind the start only what the sphere touches where it starts.
            if (q.rayDir.Dot(d) <= 0 && d.Dot() > q.radius * q.radius) continue;
            // A normal that points along the movement belongs to a surface the sphere is moving
            // away from, so it can't stop the sweep.
            if (hit.normal.Dot(u) > 0) continue;
            const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
            const float big = std::max(ax, std::max(ay, az));
            // Estimates the length of d without a square root: the largest part plus a quarter of
            // the others. With d (3,4,0) and radius 5 it is 4.75, so the hit counts as touching at
            // the start. Otherwise the distance is worked out anew, replacing what the callback
            // stored.
            if (big + 0.25f * (ax + ay + az - big) < q.radius)
                hit.distance = 0;
            else
                CalcPosOnSweepSphereFirstHits(q.rayStart, end, q.radius, hit.position, nullptr, &hit.distance);
            SortResult(results, &hit, capacity);
            kept++;
        }
        return std::min(kept, capacity);
    }
    if (!g.sweptSphereTemp) return 0;
    const QVVector3 at = q.rayStart + q.rayDir;
    dGeomSphereSetRadius(g.sweptSphereTemp, q.radius > 0 ? q.radius : 0.0f);
    dGeomSetPosition(g.sweptSphereTemp, at.x, at.y, at.z);
    dGeomSetWantsInternalCollisions(g.sweptSphereTemp, internal);
    // Read by QVPhysics_RayNearCallback. It must be off again after the query, or a later sweep
    // with internal collisions would store half depths instead of distances.
    g.bFixPosition = true;
    {
        ProbeOn on(g.sweptSphereTemp, shapes);
        QVPhysics_BroadPhaseRaycast(q, g.sweptSphereTemp);
    }
    g.bFixPosition = false;
    for (int k = 0; k < g.numResults; k++) SortResult(results, &g.rayresult[k], capacity);
    return g.numResults;
}

// On entry *count is the room in results, on return the number filled. The returned actor belongs
// to results[0], and is null when nothing was filled.
QVPhysicsActor* QVPhysics_RaycastClosestShapeCR(const QVVector3& start, const QVVector3& end, float radius,
                                                QVCollisionResult* results, QVCollisionMode mode, int flags,
                                                int* count, QVPhysicsActor* own, bool edgeNormals, bool internal,
                                                bool ragdolls) {
    QVPhysicsRaycastResult local[8];
    for (QVPhysicsRaycastResult& r : local) r.Init();
    QVPhysicsRaycast q;
    q.Init();
    q.rayStart = start;
    q.rayDir = end - start;
    q.length = sqrtf(q.rayDir.Dot());
    q.radius = radius;
    q.ignoreMatId = (unsigned int)flags;
    // Used only for the shortcut through the actor's stored pairs. It doesn't keep that actor out
    // of the results; HideOwn does that.
    q.spaabbActor = own;
    unsigned long shapes = ModeMask(mode);
    if (ragdolls) shapes |= QV_CHARACTER_RAGDOLL_SHAPES;
    // Comes after the ragdolls argument has been applied, so this flag wins when both are given.
    if (flags & 0x100000) shapes &= ~(unsigned long)QV_CHARACTER_RAGDOLL_SHAPES;
    const int capacity = count ? *count : 0;
    const int n = QVPhysics_Internal::Raycast(q, local, 8, (QVPhysicsShapeTypes)shapes, edgeNormals, internal);
    if (n <= 0 || !results || capacity <= 0) {
        if (count) *count = n <= 0 ? n : 0;
        return nullptr;
    }
    const int limit = std::min(n, capacity);
    int filled = 0;
    QVPhysicsActor* first = nullptr;
    for (int i = 0; i < limit; i++) {
        const QVPhysicsRaycastResult& h = local[i];
        // A hit whose registration is off is skipped without leaving a gap, because filled counts
        // separately from i.
        if (h.pColInfo && !h.pColInfo->bEnabled) continue;
        QVCollisionResult& r = results[filled++];
        r.Init();
        r.pos = h.position;
        r.normal = h.normal;
        r.pInfo = h.pColInfo;
        r.matID = h.matID;
        r.bCollide = true;
        r.color = h.colour;
        if (q.length > 0) {
            r.time = h.distance / q.length;
            if (r.time < 0) r.time = 0;
        } else {
            // A still sphere has no path to take a fraction of, so time carries the plain distance
            // here.
            r.time = h.distance;
        }
        if (filled == 1) first = h.actor;
    }
    *count = filled;
    return first;
}

int QVPhysics_SphereCollide(const QVVector3& centre, float radius, QVCollisionResult* results, int capacity,
                            QVCollisionMode mode, int flags, QVPhysicsActor* own, bool internal, bool ragdolls,
                            QVPhysicsActor** hitActor) {
    const int n = QVCollision_SphereCollide(centre, radius, results, capacity, mode, flags);
    // With no room left the physics bodies aren't asked and *hitActor isn't written, so the caller
    // should set it beforehand.
    if (n >= capacity) return n;
    int k = capacity - n;
    // The physics hits follow the engine's: with capacity 8 and 3 engine hits they start at
    // results[3] and have room for 5. Each part keeps its own order; the whole isn't sorted by
    // time.
    QVPhysicsActor* hit = QVPhysics_RaycastClosestShapeCR(centre, centre, radius, results + n, mode, flags, &k, own,
                                                          false, internal, ragdolls);
    if (hitActor) *hitActor = hit;
    return n + std::max(k, 0);
}

// ---------------------------------------------------------------------------
// The wrappers that hide the caller's body.

namespace {

struct HideOwn {
    QVPhysicsActor* own = nullptr;
    QVCollisionInfo* info = nullptr;
    explicit HideOwn(QVPhysicsActor* a) {
        // A body that is already off is left alone, so the destructor doesn't switch on something
        // the caller had disabled.
        if (!a || !QVPhysicsActor_IsEnabled(a)) return;
        own = a;
        info = PropColInfo(Internal(a));
        if (info) info->bEnabled = false;
        // The registration and the actor are separate switches, and the wrapped queries look at
        // both the engine's collision and the physics bodies, so both are turned off.
        QVPhysicsActor_Disable(a);
    }
    ~HideOwn() {
        if (!own) return;
        if (info) info->bEnabled = true;
        QVPhysicsActor_Enable(own);
    }
};

}  // namespace

int QVPhysics_RayCollide(const QVVector3& start, const QVVector3& end, QVCollisionResult* result, QVPhysicsActor* own,
                         int mode, int flag) {
    // Must live until the query has returned; its destructor then turns the body on again.
    HideOwn hide(own);
    // The value also reaches ignoreMatId, so physics geoms whose material has this bit are skipped
    // as well.
    const int flags = (mode == QVCM_Static || flag > 0) ? 0x4000 : 0;
    return QVPhysics_RayCollide(start, end, result, (QVCollisionMode)mode, flags);
}

int QVPhysics_SphereCollide(const QVVector4& sphere, QVCollisionResult* results, int capacity, QVPhysicsActor* own,
                            int mode, int, QVPhysicsActor** hitActor) {
    HideOwn hide(own);
    // The radius travels in sphere.w. The unnamed argument has no effect, internal collisions are
    // on and ragdoll shapes aren't added.
    return QVPhysics_SphereCollide(QVVector3(sphere.x, sphere.y, sphere.z), sphere.w, results, capacity,
                                   (QVCollisionMode)mode, 0, own, true, false, hitActor);
}
