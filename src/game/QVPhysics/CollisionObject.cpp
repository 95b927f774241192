// The swept-sphere mover: set-up, the per-move update, the sphere test, the
// contact classes, the two resolvers, teleporting and gluing to the ground.
#include "game/QVPhysics/CollisionObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "game/Camera/CameraManager.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/QVPhysics/QVPhysicsMessages.h"
#include "gameplay/Tools.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVFrustum.h"
#include "qv/scene/QVProp.h"
#include "qv/scene/QVSceneManager.h"

// Height of near-level ground met by the upper sphere, FLT_MAX when there is none. SphereCheck
// writes it and CollisionObject::Update applies it; all objects share it, so each move resets it
// first.
float s_fBellyGroundHeight = FLT_MAX;
// Written by ModifyCollisionResult for side hits and read by the COR_Override response. It keeps
// its last value when a later hit is not on the side.
float collisionDepth = 0.0f;

namespace {
constexpr float kSkin = 0.05f;  // how far short of a surface a sweep stops
// About 0.866. A unit normal whose y reaches this leans at most 30 degrees from vertical.
const float kSin60 = std::sin(3.14159265f / 3.0f);
}  // namespace

// Tests the sign bit after subtracting one from the raw bits. Positive zero wraps round and gives
// -1, while negative zero gives 1, so the slide code gets a non-zero sign even when no correction
// is needed.
float Sgn(float f) {
    unsigned int bits;
    memcpy(&bits, &f, sizeof bits);
    return ((bits - 1u) & 0x80000000u) ? -1.0f : 1.0f;
}

// Reports no hits while a feature camera plays. Up to six planes can be struck, so out needs six
// usable record pointers.
int SweepFrustum(const QVVector3& start, const QVVector3& end, float radius, QVCollisionResult** out) {
    CameraManager* cm = CameraManager::Get();
    if (!cm || cm->IsFeatureCamPlaying()) return 0;
    const QVFrustum* frustum = nullptr;
    int planes = 0;
    cm->GetPlayerClampFrustum(&frustum, &planes);
    const unsigned int mask = (unsigned int)planes;
    return SweepFrustumPlanes(frustum, mask & 0x3F, start, end, radius, out);
}

// Each selected plane is swept on its own, so a corner yields one record per plane struck. Records
// are packed from the front: mask 5 tests planes 0 and 2, and a hit on plane 2 alone lands in
// out[0].
int SweepFrustumPlanes(const QVFrustum* frustum, unsigned int mask, const QVVector3& start, const QVVector3& end,
                       float radius, QVCollisionResult** out) {
    if (!frustum) return 0;
    int n = 0;
    for (int k = 0; k < 6; k++) {
        if (!(mask & (1u << k))) continue;
        float t = 1.0f;
        QVVector3 hitPos;
        QVVector4 plane;
        if (!Tools_SweepSphereFrustumIntersect(frustum, start, end, radius, &t, &hitPos, &plane, 1u << k)) continue;
        QVCollisionResult* r = out[n++];
        r->Init();
        r->bCollide = true;
        r->time = t;
        r->pos = hitPos;
        const QVVector3 normal(plane.x, plane.y, plane.z);
        // A zero normal becomes up, which adds nothing to the horizontal sum that Update builds
        // from these records.
        r->normal = normal.MagSquared() > 0.0f ? normal : QVVector3::up;
    }
    return n;
}

// The message only borrows its pointers, and SphereCheck passes a record on its own stack. The
// quick resolver passes a null result, so receivers must check pCr.
void CollisionObjectCollideMsg::Init(QVCollisionInfo* info, CollisionObject* object, QVCollisionResult* result) {
    eType = MSG_CollisionObjectCollide;
    pSender = nullptr;
    pInfo = info;
    pCollisionObject = object;
    pCr = result;
}

// ---------------------------------------------------------------------------
// Set-up.

void CollisionObject::Init(ColObjDescriptor* desc, const QVVector3& at, void* physActor, QVCollisionInfo* info,
                           bool addItem, bool testFlag0, unsigned int itemFlags, bool) {
    testFlags = 0;
    pDesc = desc;
    floor.numValid = wall.numValid = roof.numValid = 0;
    floor.maxResults = desc->floor.maxStoredResults > 0 ? desc->floor.maxStoredResults : 0;
    wall.maxResults = desc->wall.maxStoredResults > 0 ? desc->wall.maxStoredResults : 0;
    roof.maxResults = desc->roof.maxStoredResults > 0 ? desc->roof.maxStoredResults : 0;
    if (!wall.pCr) {
        // The three lists share one block: sizes 4, 8 and 2 make 14 records, with walls starting
        // at 4 and roofs at 12. One record is still allocated when all sizes are zero.
        const int n = floor.maxResults + wall.maxResults + roof.maxResults;
        QVCollisionResult* block = static_cast<QVCollisionResult*>(QV_ALLOC(sizeof(QVCollisionResult) * (n ? n : 1)));
        memset(static_cast<void*>(block), 0, sizeof(QVCollisionResult) * (n ? n : 1));
        floor.pCr = block;
        wall.pCr = block + floor.maxResults;
        roof.pCr = wall.pCr + wall.maxResults;
    }
    pInfo = info;
    pos = at;
    ignoreMatID = desc->ignoreMatID;
    SetTestFlag(0, testFlag0);
    testFlags |= COTF_NotDeep;
    // The resolver is chosen here once; changing the descriptor's setting later has no effect
    // until the next Init.
    pResolve = desc->bUseQuickCollision ? &CollisionObject::ResolveCollisionsQuick : &CollisionObject::ResolveCollisions;
    if (addItem && gQV)
        if (QVCollisionManager* items = gQV->GetCollisionManager())
            items->AddSphere(&pos, desc->radius, desc->yOffset, QVVector4(1.0f, 1.0f, 1.0f, 1.0f), desc->collisionMode,
                             pInfo, itemFlags, nullptr);
    // Runs before the physics actor is assigned, and leaves in the lists whatever contacts the
    // push-out ended on.
    Teleport(pos, 5.0f, 50);
    pPhysActor = static_cast<QVPhysicsActor*>(physActor);
    testFlags |= COTF_Grounding;
    if (!desc->bCollisionWithDynamicProps) testFlags |= COTF_StaticPhysicsOnly;
    pIgnoreInfo = nullptr;
}

void CollisionObject::Deinit() {
    // The floor pointer is the start of the shared block, so this one free covers the wall and
    // roof lists too.
    if (floor.pCr) QVH_FREE(floor.pCr, __FILE__, __LINE__);
    floor.pCr = wall.pCr = roof.pCr = nullptr;
    floor.numValid = wall.numValid = roof.numValid = 0;
    pDesc = nullptr;
    pos = QVVector3();
}

void CollisionObject::SetTestFlag(int bit, bool on) {
    if (bit < 0 || bit > 31) return;
    if (on) testFlags |= 1 << bit;
    else testFlags &= ~(1 << bit);
}

// Only the counts are cleared. Old records stay in the slots, so readers must stay below numValid.
void CollisionObject::ResetResults() { floor.numValid = wall.numValid = roof.numValid = 0; }

// Offset from the lower sphere's centre to the upper one's. A zero length makes
// ModifyCollisionResult treat the object as a plain sphere.
QVVector3 CollisionObject::Axis() const { return QVVector3(0.0f, pDesc ? pDesc->capsuleLength : 0.0f, 0.0f); }

void CollisionObject::Message(QVMessage* msg) {
    if (msg && msg->eType == MSG_ODECollision) {
        ODECollisionMessage* m = static_cast<ODECollisionMessage*>(msg);
        // The contact's own normal serves as the direction. For a unit normal the product is 1, so
        // the override response is taken only when overrideRatio is above 1.
        StoreResult(&m->cr, &m->cr.normal, false);
    }
}

// ---------------------------------------------------------------------------
// The move.

void CollisionObject::Update(QVVector3* vel) {
    // Must live until the function returns, as it covers every sweep below, including those made
    // through the resolver.
    QVCollisionTempDisableHelper off(pInfo, false);
    testFlags &= ~COTF_Updated;
    if (!pDesc || !vel) return;
    // Moves shorter than 0.01 are skipped unless the flag asks for them. The contacts of the last
    // move then remain, because the lists are reset further down, and COTF_Updated stays clear.
    if (vel->MagSquared() < 0.0001f && !(testFlags & COTF_ResolveTiny)) return;
    s_fBellyGroundHeight = FLT_MAX;
    // Sweeps work on the sphere's centre, pos lies yOffset below it. The offset is taken off again
    // after resolving, so the difference is a pure movement.
    QVVector3 start = pos + QVVector3(0.0f, pDesc->yOffset, 0.0f);
    ResetResults();
    (this->*pResolve)(&start, vel, pDesc->maxTries);
    start.y -= pDesc->yOffset;
    QVVector3 delta = start - pos;
    CollisionEntity* entity = CollisionEntity::Of(pInfo ? pInfo->pProp : nullptr);
    if (entity && entity->IsPlayerControlled()) {
        QVCollisionResult hits[6];
        QVCollisionResult* out[6];
        for (int i = 0; i < 6; i++) out[i] = &hits[i];
        // Only player-controlled entities are held inside the camera's planes, and the test uses
        // the path already resolved against the world.
        const int n = SweepFrustum(pos, start, 100.0f, out);
        if (n > 0) {
            QVVector3 s;
            for (int i = 0; i < n; i++) s += hits[i].normal;
            s.y = 0.0f;
            s = Normalise(s);
            const float ds = delta.Dot(s);
            // Removes the part of the move that goes out through the planes. With s = (1,0,0), a
            // delta of (-3,0,2) has ds = -3 and becomes (0,0,2). Opposite normals can cancel to
            // zero, hence the length test before dividing.
            if (ds < 0.0f && s.MagSquared() > 0.0f) delta -= s * (ds / s.MagSquared());
        }
        entity->DynamicQuadPushout(delta);
    }
    pos += delta;
    // Comes after the move is added, so the ground height found by the upper sphere replaces the
    // resolved height.
    if (s_fBellyGroundHeight < FLT_MAX) pos.y = s_fBellyGroundHeight;
    testFlags |= COTF_Updated;
}

bool CollisionObject::SphereCheck(const QVVector3& start, const QVVector3& end, float radius, QVCollisionResult* out,
                                  QVCollisionMode mode, unsigned int ignore) {
    QVCollisionResult lower, upper;
    lower.Init();
    upper.Init();
    const bool hitLower = QVCollision_SweepSphereCollide(start, end, radius, &lower, mode, (int)ignore, 1);
    bool hitUpper = false;
    const QVVector3 axis = Axis();
    if (testFlags & COTF_SecondSphere)
        hitUpper = QVCollision_SweepSphereCollide(start + axis, end + axis, radius, &upper, mode, (int)ignore, 1);
    if (!hitLower && !hitUpper) return false;
    // The earlier contact wins; on equal times the lower sphere's is kept.
    QVCollisionResult* hit = (hitUpper && (!hitLower || upper.time < lower.time)) ? &upper : &lower;
    QVProp* hitProp = hit->pInfo ? hit->pInfo->pProp : nullptr;
    if (hitProp) {
        CollisionObjectCollideMsg m;
        m.Init(hit->pInfo, this, hit);
        // Sent before the result is copied out, so a change the receiver makes to the record
        // reaches the caller.
        hitProp->Message(&m);
    }
    CopyResult(hit, out);
    // Both the surface normal and the line from the contact to the upper centre must be within 30
    // degrees of vertical. This accepts ground under the upper sphere and rejects ledges that it
    // merely brushes.
    if (hit == &upper && upper.normal.y >= kSin60) {
        const QVVector3 up = Normalise(start + axis - upper.pos);
        if (up.y >= kSin60) s_fBellyGroundHeight = upper.pos.y;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Contact classes.

ContextInfo* CollisionObject::GetContextInfoForResult(QVCollisionResult* cr, ContextInfoDesc*& desc) {
    const unsigned int m = cr->matID;
    const float ny = cr->normal.y;
    // Order matters: a wall material beats any slope, then floor, then roof, and what is left is a
    // wall. With ratios 0.7 and -0.7, a normal y of 0.9 is floor, -0.9 roof and 0.2 wall.
    if (m & pDesc->wall.matID) {
        desc = &pDesc->wall;
        return &wall;
    }
    if (ny > pDesc->floor.ratio || (m & pDesc->floor.matID)) {
        desc = &pDesc->floor;
        return &floor;
    }
    if (ny < pDesc->roof.ratio || (m & pDesc->roof.matID)) {
        desc = &pDesc->roof;
        return &roof;
    }
    desc = &pDesc->wall;
    return &wall;
}

ContextInfo* CollisionObject::StoreResult(QVCollisionResult* cr, QVVector3* dir, bool force) {
    ContextInfoDesc* d = nullptr;
    ContextInfo* ctx = GetContextInfoForResult(cr, d);
    // Starts from the general response. A direction that meets the surface more squarely than the
    // ratio allows takes the class's own: with overrideRatio -0.5, a product of -0.9 switches and
    // -0.2 does not.
    ctx->resolveType = pDesc->resolveType;
    if (force) ctx->resolveType = COR_Override;
    else if (dir && dir->Dot(cr->normal) < d->overrideRatio) ctx->resolveType = d->resolveOverride;
    // A contact at exactly the same position refreshes its slot instead of using up another.
    int slot = -1;
    for (int i = 0; i < ctx->numValid; i++)
        if (ctx->pCr[i].pos == cr->pos) slot = i;
    if (slot < 0 && ctx->numValid < ctx->maxResults) slot = ctx->numValid++;
    if (slot >= 0) {
        CopyResult(cr, &ctx->pCr[slot]);
        ctx->latest = slot;
    } else {
        // The list is full, so the contact is dropped and the last stored one stands in. A list of
        // capacity zero gives -1 here, which CalculateNewVelocity avoids by testing numValid
        // first.
        ctx->latest = ctx->numValid - 1;
    }
    return ctx;
}

// The target's faceNormal survives the copy, so it must be valid or initialised beforehand.
void CollisionObject::CopyResult(QVCollisionResult* from, QVCollisionResult* to) {
    const QVVector3 face = to->faceNormal;
    *to = *from;
    to->faceNormal = face;
}

// Not a full sort: the record with the greatest time is swapped into last place. Times 3, 9, 5
// become 3, 5, 9, but 9, 5, 3 become 3, 5, 9 only because of the swap.
void CollisionObject::SortResults() {
    ContextInfo* lists[3] = {&floor, &wall, &roof};
    for (ContextInfo* c : lists) {
        if (c->numValid < 2) continue;
        int far = 0;
        for (int i = 1; i < c->numValid; i++)
            if (c->pCr[i].time > c->pCr[far].time) far = i;
        std::swap(c->pCr[far], c->pCr[c->numValid - 1]);
    }
}

// ---------------------------------------------------------------------------
// The full resolver.

void CollisionObject::ResolveCollisions(QVVector3* start, QVVector3* vel, int tries) {
    // Kept from the first try, since later slides project the remaining distance onto it rather
    // than onto the last deflected direction.
    QVVector3 origDir = Normalise(*vel);
    const QVVector3 axis = Axis();
    const float radius = pDesc->radius;
    QVCollisionResult prev;
    bool hasPrev = false;
    // Each try sweeps, advances to just short of the nearest contact and deflects the rest.
    // Movement still left after the last try is dropped.
    for (int t = 0; t < tries; t++) {
        if (vel->MagSquared() < kSkin * kSkin) {
            // Too short to sweep, so too short to pass through anything: a
            // first move of that size is made as it is.
            if (t == 0) *start += *vel;
            break;
        }
        float len = vel->Magnitude();
        const QVVector3 dir = *vel / len;
        const QVVector3 end = *start + *vel;
        QVCollisionResult cr0, cr1, cr2;
        cr0.Init();
        cr1.Init();
        cr2.Init();
        SphereCheck(*start, end, radius, &cr0, pDesc->collisionMode, ignoreMatID);
        // A hit on another collision info of the object's own prop does not count.
        if (cr0.bCollide && pInfo && cr0.pInfo && cr0.pInfo->pProp && cr0.pInfo->pProp == pInfo->pProp)
            cr0.bCollide = false;
        QVPhysicsActor* a1 = nullptr;
        QVPhysicsActor* a2 = nullptr;
        if (pPhysActor && QVPhysicsActor_IsKinematic(pPhysActor) && !QVPhysicsActor_IsRagdolling(pPhysActor)) {
            QVPhysicsActorCollisionEnabler off(pPhysActor, false);
            unsigned long collide = 0, category = 0;
            QVPhysicsActor_GetCollisionFlags(pPhysActor, &collide, &category);
            // The flags are changed for the object's own queries only. They are read first and put
            // back after the second ray, so nothing in between may leave the block.
            QVPhysicsActor_SetCollisionFlags(pPhysActor, collide & ~0x4ul, 0);
            int count = 1;
            a1 = QVPhysics_RaycastClosestShapeCR(*start, end, radius, &cr1, pDesc->collisionMode, (int)ignoreMatID,
                                                 &count, pPhysActor, true, true, false);
            if (testFlags & COTF_SecondSphere) {
                count = 1;
                a2 = QVPhysics_RaycastClosestShapeCR(*start + axis, end + axis, radius, &cr2, pDesc->collisionMode,
                                                     (int)ignoreMatID, &count, pPhysActor, true, true, false);
            }
            QVPhysicsActor_SetCollisionFlags(pPhysActor, collide, category);
        }
        if (testFlags & COTF_StaticPhysicsOnly) {
            // With the static-only flag set, actors that are not kinematic do not stop the move.
            if (a1 && !QVPhysicsActor_IsKinematic(a1)) cr1.bCollide = false;
            if (a2 && !QVPhysicsActor_IsKinematic(a2)) cr2.bCollide = false;
        }
        if (!cr0.bCollide && !cr1.bCollide && !cr2.bCollide) {
            *start += *vel;
            break;
        }
        QVCollisionResult* best = cr0.bCollide ? &cr0 : nullptr;
        // Strict comparison settles ties: the world sweep first, then the upper physics hit, then
        // the lower.
        for (QVCollisionResult* c : {&cr2, &cr1})
            if (c->bCollide && (!best || c->time < best->time)) best = c;
        QVCollisionResult hit = *best;
        // Must come before StoreResult, because it can add a material bit that changes which list
        // the contact falls into.
        const bool force = ModifyCollisionResult(start, vel, &origDir, end, hit, len);
        QVVector3 d0 = dir;
        ContextInfo* ctx = StoreResult(&hit, &d0, force);
        // Dividing by the approach cosine keeps the gap at kSkin measured along the normal. A move
        // of 10 hitting at time 0.5 advances 4.95 head-on and 4.9 at a cosine of 0.5. The lower
        // bound avoids dividing by zero, and grazing hits clamp to no advance.
        const float d = std::max(-dir.Dot(hit.normal), 1e-6f);
        const float advance = std::max(len * hit.time - kSkin / d, 0.0f);
        *start += dir * advance;
        len -= advance;
        if (len < kSkin) break;
        CalculateNewVelocity(vel, &dir, len, ctx, hasPrev ? &prev : nullptr, origDir);
        prev = hit;
        hasPrev = true;
    }
}

bool CollisionObject::ModifyCollisionResult(QVVector3* start, QVVector3* vel, QVVector3*, const QVVector3& end,
                                            QVCollisionResult& cr, float len) {
    const QVVector3 axis = Axis();
    // A sphere without a capsule has no side to correct.
    if (axis.y <= 0.0f) return false;
    // Centre of the lower sphere at the moment of contact.
    const QVVector3 c = *start + (end - *start) * cr.time;
    // From the lower centre to the contact: between 0 and 1 along the axis is
    // the capsule's side, below or above it one of its caps.
    const QVVector3 rel = cr.pos - c;
    // Position of the contact along the capsule: with an axis of length 100 and a contact 40 above
    // the lower centre, t is 4000 / 10000 = 0.4, a side hit.
    const float t = axis.Dot(rel) / axis.Dot(axis);
    if (t <= 0.01f || t >= 0.99f) return false;
    // Marks side hits with material bit 1, which GetContextInfoForResult then compares with the
    // descriptor's material masks.
    cr.matID |= 1;
    const QVVector3 perp = rel - axis * t;
    // Points from the contact back towards the capsule's axis. A surface normal more than about 45
    // degrees from vertical replaces it below.
    QVVector3 n = -Normalise(perp);
    // With radius 30 and a contact 28 from the axis, the depth is 2 and the push 2.1, unless less
    // movement than that remains.
    collisionDepth = pDesc->radius - perp.Magnitude();
    if (std::fabs(QVVector3::up.Dot(cr.normal)) < 0.707f) n = cr.normal;
    const float push = std::min(0.1f + collisionDepth, len);
    QVVector3 pushVec = n * push;
    const QVVector3 proj = n * vel->Dot(n);
    // Cancels motion into the surface as well as pushing out: a push of 2.1 against a velocity of
    // -5 along n becomes 7.1.
    if (pushVec.Dot(proj) < 0.0f) pushVec -= proj;
    *vel = Normalise(*vel) * (len - push) + pushVec;
    return false;
}

void CollisionObject::CalculateNewVelocity(QVVector3* vel, const QVVector3* dir, float len, ContextInfo* ctx,
                                           QVCollisionResult* prev, const QVVector3& origDir) {
    // Without a stored contact, latest cannot be used as an index, and the velocity stays as it
    // is.
    if (!ctx || ctx->numValid <= 0) return;
    const QVVector3 n = ctx->pCr[ctx->latest].normal;
    const QVVector3 rem = *dir * len;
    switch (ctx->resolveType) {
        case COR_Slide: {
            *vel = origDir * rem.Dot(origDir);
            // Removes the motion into the surface and adds a skin's width. If the velocity along
            // the normal is -6, d is 6 and 6.05 is added, leaving 0.05 away from it.
            const float d = -vel->Dot(n);
            *vel += n * (d + kSkin * Sgn(d));
            if (prev && vel->Dot(prev->normal) < 0.0f) {
                *vel = origDir * rem.Dot(origDir);
                // The slide would run into the previous surface, so the move follows the crease
                // where both planes meet. The small push along both normals keeps it off them.
                const QVVector3 c = n.Cross(prev->normal);
                *vel = c * vel->Dot(c);
                *vel += (prev->normal + n) * 0.1f;
            }
            break;
        }
        case COR_SlideXZ: {
            *vel = origDir * rem.Dot(origDir);
            // Corrects sideways only, leaving the vertical speed alone. For n = (0.6, 0.8, 0) and
            // a velocity of -3 along it, d is 5, and 5 along x contributes 5 * 0.6 = 3, which
            // cancels it before the skin is added.
            QVVector3 h(n.x, 0.0f, n.z);
            const float L = h.Magnitude();
            h = Normalise(h);
            const float d = L > 0.0f ? -vel->Dot(n) / L : 0.0f;
            *vel += h * (d + kSkin * Sgn(d));
            break;
        }
        // A zero velocity ends the resolver at its short-move test on the next try.
        case COR_Stop:
            *vel = QVVector3();
            break;
        // Mirrors the remainder: -4 along the normal gains 8 and leaves at 4.
        case COR_Bounce:
            *vel = rem;
            *vel += n * (2.0f * -vel->Dot(n));
            break;
        // Builds on the velocity as ModifyCollisionResult left it, whereas the other responses
        // start again from the remaining distance.
        case COR_Override: {
            const float d = -vel->Dot(n);
            *vel += n * (d + kSkin * Sgn(d) + collisionDepth);
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// The quick resolver: one ray for long moves, else one overlap and a push-out.

void CollisionObject::ResolveCollisionsQuick(QVVector3* start, QVVector3* vel, int) {
    // Unlike the full resolver, moves below the skin width are not made at all.
    if (vel->MagSquared() < kSkin * kSkin) return;
    const float radius = pDesc->radius;
    const QVVector3 end = *start + *vel;
    // A move of a radius or more could end beyond a thin surface, where an overlap test at the end
    // point would miss it, so a ray is tried first.
    if (vel->MagSquared() >= radius * radius) {
        QVCollisionResult hit;
        hit.Init();
        // The ray runs one radius past the end to cover the sphere's front. Surfaces facing
        // steeply down are left to the overlap test.
        if (QVPhysics_RayCollide(*start, end + Normalise(*vel) * radius, &hit, QVCM_All, (int)ignoreMatID) &&
            hit.normal.y > -0.5f) {
            QVVector3 d = Normalise(*vel);
            StoreResult(&hit, &d, false);
            *start = hit.pos + hit.normal * (1.01f * radius);
            *vel = QVVector3();
            return;
        }
    }
    QVVector3 p = end;
    // The query sphere is five percent larger and the push-out gets the inverse scale: radius 50
    // is tested at 52.5, and 52.5 / 1.05 is 50 again.
    const float r = 1.05f * radius;
    // The query sets every record itself; storage left unset here keeps the
    // 40 records (4.5 KB) from being cleared twice on every move.
    alignas(QVCollisionResult) unsigned char storage[sizeof(QVCollisionResult) * 40];
    QVCollisionResult* results = reinterpret_cast<QVCollisionResult*>(storage);
    const int n = QVPhysics_SphereCollide(p, r, results, 40, pDesc->collisionMode, (int)ignoreMatID, pPhysActor, false,
                                          false, nullptr);
    if (n <= 0) {
        *start += *vel;
        return;
    }
    bool deep = false;
    // For overlaps, time is compared as a distance. A contact without collision info that lies
    // deeper than the test radius clears bit 9 at the end.
    for (int i = 0; i < n; i++)
        if (!results[i].pInfo && results[i].time > r) deep = true;
    bool pushed[40] = {};
    QVVector3 dir = Normalise(*vel);
    Tools_PushOut(results, p, n, r, pushed, 1.0f / 1.05f, &dir, false);
    // Only the first contact's prop is told, and without a result record.
    if (results[0].pInfo && results[0].pInfo->pProp) {
        CollisionObjectCollideMsg m;
        m.Init(results[0].pInfo, this, nullptr);
        results[0].pInfo->pProp->Message(&m);
    }
    for (int i = 0; i < n; i++)
        if (pushed[i]) StoreResult(&results[i], &dir, false);
    SortResults();
    *start = p;
    SetTestFlag(9, !deep);
}

// ---------------------------------------------------------------------------
// Teleporting and the ground.

bool CollisionObject::Teleport(const QVVector3& at, float, int tries) {
    QVCollisionTempDisableHelper off(pInfo, false);
    const float radius = pDesc->radius;
    QVVector3 p = at + QVVector3(0.0f, pDesc->yOffset, 0.0f);
    // A target at practically the origin gets no push-out, only the cleared lists and the new
    // position. In all other cases tries bounds the passes.
    const int passes = at.MagSquared() < 1e-5f ? 0 : (tries > 0 ? tries : 0);
    // Lift per pass: radius 50 with 50 tries gives 0.1 + 1 = 1.1.
    const float step = passes ? 0.1f + radius / (float)tries : 0.0f;
    QVCollisionResult results[6];
    bool pushed[6] = {};
    int n = 0;
    for (int k = 0; k < passes; k++) {
        const QVVector3 prev = p;
        n = QVPhysics_SphereCollide(p, radius, results, 6, pDesc->collisionMode, (int)ignoreMatID, nullptr, true,
                                    false, nullptr);
        if (n <= 0) {
            n = 0;
            break;
        }
        for (bool& b : pushed) b = false;
        Tools_PushOut(results, p, n, radius, pushed, 1.0f, nullptr, true);
        float depth = 0.0f;
        for (int i = 0; i < n; i++)
            if (pushed[i] && results[i].time > depth) depth = results[i].time;
        // Being pushed down, or staying level while deeply embedded, counts as the wrong way out,
        // so the sphere is raised from its previous height. At radius 50 a depth of 20 lifts it by
        // 1.1, and a depth of 48 by 36. Otherwise a depth below 0.25 is accepted as settled.
        if (p.y < prev.y || (p.y == prev.y && depth > 0.2f * radius)) {
            p.y = prev.y + (depth < 0.9f * radius ? step : 0.75f * depth);
        } else if (depth < 0.25f) {
            break;
        }
    }
    ResetResults();
    QVVector3 up = QVVector3::up;
    // Stops at the first contact that did not push, so only the leading run is stored.
    for (int i = 0; i < n && pushed[i]; i++) StoreResult(&results[i], &up, false);
    pos = p - QVVector3(0.0f, pDesc->yOffset, 0.0f);
    // Reports success even when the passes ran out with overlaps remaining.
    return true;
}

void CollisionObject::GlueToGround() {
    const QVVector3 c = pos + QVVector3(0.0f, pDesc->yOffset, 0.0f);
    QVCollisionResult hit;
    hit.Init();
    // The ray reaches 20 below pos; a miss leaves the position alone.
    if (!QVCollision_RayCollide(c, pos - QVVector3(0.0f, 20.0f, 0.0f), &hit, QVCM_Static, 0x1000)) return;
    const float dist = (c - hit.pos).Dot(hit.normal);
    pos = hit.pos - hit.normal * (pDesc->radius - dist);
}

// ---------------------------------------------------------------------------
// The hero variant.

void VardanCollisionObject::Init(ColObjDescriptor* desc, const QVVector3& at, void* physActor, QVCollisionInfo* info,
                                 bool addItem, bool testFlag0, unsigned int itemFlags, bool unused) {
    // Off during the base set-up, whose teleport would otherwise be free to glue before the set-up
    // is complete.
    bGlueToGround = false;
    bTotalPushOut = false;
    // Radius 50 and capsule length 100 give 20 + 10 + 50 = 80.
    glueToGroundDist = 0.4f * desc->radius + 10.0f + 0.5f * desc->capsuleLength;
    CollisionObject::Init(desc, at, physActor, info, addItem, testFlag0, itemFlags, unused);
    bGlueToGround = true;
    stuckTime = 0.0f;
    // Set after the base Init, which clears all test flags.
    testFlags |= COTF_SecondSphere;
}

void VardanCollisionObject::Update(QVVector3* vel) {
    QVCollisionTempDisableHelper off(pIgnoreInfo, false);
    if (!pDesc || !vel) return;
    const QVVector3 oldPos = pos;
    const QVVector3 oldVel = *vel;
    // Without horizontal movement the floor response becomes a stop, so a purely vertical move
    // does not slide down a slope. The descriptor is left at COR_Slide afterwards, whatever it
    // held before.
    if (std::fabs(vel->x) + std::fabs(vel->z) < 0.0001f) pDesc->floor.resolveOverride = COR_Stop;
    CollisionObject::Update(vel);
    pDesc->floor.resolveOverride = COR_Slide;
    // Gluing is only tried when the move itself found no floor.
    if (bGlueToGround && floor.numValid == 0) GlueToGround();
    FixStickPoints(&pos, vel, oldPos, oldVel);
}

bool VardanCollisionObject::Teleport(const QVVector3& at, float unused, int tries) {
    CollisionObject::Teleport(at, unused, tries);
    if (bGlueToGround && floor.numValid == 0) GlueToGround();
    return true;
}

void VardanCollisionObject::GlueToGround() {
    QVCollisionTempDisableHelper off(pInfo, false);
    const float saved = pDesc->radius;
    // The resolver reads its radius from the descriptor, so the narrow probe is made by changing
    // it for a while. It must be restored before leaving.
    pDesc->radius = saved * 0.4f;
    // For radius 50 and capsule length 100 the probe has radius 20 and starts 70 above pos. Its
    // bottom travels 80, from 50 above to 30 below.
    QVVector3 start = pos + QVVector3(0.0f, 0.5f * pDesc->capsuleLength + pDesc->radius, 0.0f);
    pDesc->floor.resolveOverride = COR_Stop;
    const int savedSecond = testFlags & COTF_SecondSphere;
    // The probe is a single sphere. Only the second-sphere flag returns to its earlier value;
    // COTF_Grounding is set afterwards in any case.
    testFlags &= ~(COTF_SecondSphere | COTF_Grounding);
    QVVector3 down(0.0f, -glueToGroundDist, 0.0f);
    // The contact lists are not reset here, so probe contacts join those of the move, and a
    // landing shows up as a floor contact below.
    ResolveCollisions(&start, &down, 3);
    testFlags |= COTF_Grounding | savedSecond;
    pDesc->floor.resolveOverride = COR_Slide;
    // Uses the reduced radius, so it has to run before the old one is put back. Without a floor
    // the position is unchanged.
    if (floor.numValid > 0) pos = start - QVVector3(0.0f, pDesc->radius, 0.0f);
    pDesc->radius = saved;
}

// Frees an object wedged between two opposing walls by replacing the caller's velocity. The
// current move is already done, so the new velocity matters for what the caller does next.
void VardanCollisionObject::FixStickPoints(QVVector3* at, QVVector3* vel, const QVVector3& oldPos,
                                           const QVVector3& oldVel) {
    if (wall.numValid < 2) {
        stuckTime = 0.0f;
        return;
    }
    // Compares squares, so the limit is about 22 percent of the intended distance.
    const bool barelyMoved = (*at - oldPos).MagSquared() < 0.05f * oldVel.MagSquared();
    for (int i = 0; i < wall.numValid; i++)
        for (int j = i + 1; j < wall.numValid; j++) {
            const QVCollisionResult& a = wall.pCr[i];
            const QVCollisionResult& b = wall.pCr[j];
            // The normals must be more than about 110 degrees apart, with no floor or roof contact
            // and the position in front of both planes.
            const bool qualifies = a.normal.Dot(b.normal) < -0.342f && floor.numValid == 0 && roof.numValid == 0 &&
                                   barelyMoved && (a.pos - *at).Dot(a.normal) < 0.0f &&
                                   (b.pos - *at).Dot(b.normal) < 0.0f;
            if (!qualifies) {
                stuckTime = 0.0f;
                continue;
            }
            stuckTime += gUpdateTimeDelta;
            // The push begins after about a sixth of a second, some ten frames at 60 per second,
            // and grows with the time spent stuck.
            if (stuckTime > 0.16667f)
                *vel = (a.normal + b.normal) * (stuckTime * 4.0f * (0.5f + a.time + b.time) * pDesc->radius);
            // Leaving at the first qualifying pair adds the frame time at most once per call.
            return;
        }
}
