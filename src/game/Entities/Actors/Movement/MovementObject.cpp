// The actor's movement body: the frame move with the edge test, push-out of
// overlapping bodies, the camera clamp and the dynamic collision quads;
// teleports, jumps and rail moves.
#include "game/Entities/Actors/Movement/MovementObject.h"

#include <algorithm>
#include <cmath>

#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionObject.h"
#include "game/QVPhysics/DynamicCollisionQuadManager.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/TZMath.h"
#include "gameplay/Tools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVFrustum.h"

namespace {

constexpr unsigned int kPropMoved = 0x80000;     // engine prop flag: the prop moved this frame
constexpr unsigned int kJumpAbility = 0x2;       // template defaultAbilities: the actor can jump
constexpr float kHalfPi = 1.5707963f;

CollisionData* DataOf(const Actor* a) { return a ? a->pCollisionData : nullptr; }
CollisionObject* ObjectOf(const Actor* a) {
    CollisionData* d = DataOf(a);
    return d ? d->pColObj : nullptr;
}
QVPhysicsActor* BodyOf(const Actor* a) {
    CollisionData* d = DataOf(a);
    return d ? d->PhysicsData : nullptr;
}

bool IsPlayerEntity(const GameEntity* e) {
    PlayerManager* pm = PlayerManager::Get();
    // A null entity must fail here, since it could otherwise equal a null answer from
    // GetPlayerEntity.
    if (!e || !pm) return false;
    return pm->GetPlayerEntity(0) == e || pm->GetPlayerEntity(1) == e;
}

bool PlayerOrDrivenByPlayer(const GameEntity* e) {
    return e && (IsPlayerEntity(e) || IsPlayerEntity(e->GetDriver()));
}

bool CanJump(const Actor* a) {
    if (!a) return false;
    const Actor* who = a->GetMount() ? a->GetMount() : a;
    const ActorTemplateReflect* t = who->GetTemplateReflect();
    return t && (t->defaultAbilities & kJumpAbility);
}

}  // namespace

// Signed: positive on the side the normal points to, and a true distance only for a unit normal.
// With plane (0, 1, 0, 5) a point at y 8 gives 3.
float Tools_PlaneDistance(const QVVector3& p, const QVVector4& plane) {
    return p.x * plane.x + p.y * plane.y + p.z * plane.z - plane.w;
}

void MovementObject::Init(Actor* owner, float radius, float height) {
    m_hEntityCollidedWith = nullptr;
    pIgnoreEntity = nullptr;
    pEntity = nullptr;
    pPhysicsMaterial = nullptr;
    pOwner = owner;
    fRadius = radius;
    fHeight = height;
    CollisionObject* o = ObjectOf(owner);
    vPos = o ? o->pos : QVVector3();
    fMinSlopeY = std::cos(50.0f * 3.14159265f / 180.0f);
    fSlowDownTimer = 0.0f;
    resolveType = 1;
    vPushVelocity = QVVector3();
    vAmountMoved = QVVector3();
    floorContact.Init();
    wallContact.Init();
    roofContact.Init();
}

MovementObject::~MovementObject() {
    // With both overrides back at neutral, ApplyCollisionOverride only restores the type's record.
    // That has to come before the delete, or the collision object would keep pointing at the freed
    // copy.
    fCapsuleScale = 1.0f;
    iModeOverride = -1;
    ApplyCollisionOverride();
    delete pOwnDesc;
}

void MovementObject::SetCapsuleScale(float scale) {
    fCapsuleScale = scale;
    ApplyCollisionOverride();
}

void MovementObject::SetCollisionModeOverride(int mode) {
    iModeOverride = mode;
    ApplyCollisionOverride();
}

void MovementObject::ApplyCollisionOverride() {
    // Back to the type's record first, so the copy is always taken from it.
    if (pOverridden && pOverridden->pDesc == pOwnDesc) pOverridden->pDesc = pTypeDesc;
    pOverridden = nullptr;
    pTypeDesc = nullptr;
    if (fCapsuleScale == 1.0f && iModeOverride < 0) return;
    CollisionObject* o = ObjectOf(pOwner);
    if (!o || !o->pDesc) return;
    if (!pOwnDesc) pOwnDesc = new ColObjDescriptor(*o->pDesc);
    else *pOwnDesc = *o->pDesc;
    pOwnDesc->capsuleLength *= fCapsuleScale;
    if (iModeOverride >= 0) pOwnDesc->collisionMode = (QVCollisionMode)iModeOverride;
    pTypeDesc = o->pDesc;
    pOverridden = o;
    o->pDesc = pOwnDesc;
}

// ---------------------------------------------------------------------------
// The frame move.

QVVector3 MovementObject::Move(const QVVector3& displacement, bool) {
    // Measured before push and edge test change the vector, so the wall flag below is dropped only
    // when the caller itself asked for movement.
    const float m = displacement.MagSquared();
    if (fSlowDownTimer > 0.0f || vPushVelocity.MagSquared() > 0.01f) fSlowDownTimer -= gUpdateTimeDelta;
    if (displacement.y < 0.0f && !(flags & MOVE_JumpStarted)) flags &= ~MOVE_Rising;
    CollisionObject* o = ObjectOf(pOwner);
    if (o) o->bGlueToGround = !(flags & (MOVE_JumpStarted | MOVE_Rising)) && gb.vGlydScrollUpDirection.y == 1.0f;

    QVVector3 v = displacement;
    if (vPushVelocity.MagSquared() > 0.0f) {
        v.x += vPushVelocity.x;
        v.z += vPushVelocity.z;
    }
    // This must run before MOVE_OnFloor is cleared below, because the edge test needs the floor
    // state left by the previous move or teleport. t lies level along the edge, so the projection
    // drops the part of v across the edge and its height too: with edge normal (1, 0, 0), v (3,
    // -1, 4) becomes (0, 0, 4).
    if (!(flags & MOVE_EdgeTestOff)) {
        flags &= ~MOVE_AtEdge;
        QVVector3 e;
        if (HackHackIsNearEdgeCheckHackHack(v, QVVector3(), &e)) {
            const QVVector3 t = Normalise(e).Cross(QVVector3::up);
            v = t * v.Dot(t);
            flags |= MOVE_AtEdge;
        }
    }
    // PushOutOfThings reads the floor state from this copy, since MOVE_OnFloor stays clear in
    // flags until the contacts are read after it.
    flagsPrev = flags;
    flags &= ~(MOVE_OnFloor | 0x2u | 0x4u | 0x10u | 0x20u);
    if (m > 0.0f) flags &= ~MOVE_AgainstWall;
    DynamicCollisionQuadPushout(v);

    if (CollisionData* d = DataOf(pOwner)) {
        d->vVel = v;
        d->ManualUpdate();
        d->vVel = QVVector3();
    }
    PushOutOfThings();
    if (pOwner) pOwner->flags |= kPropMoved;
    if (o && o->wall.numValid) flags |= MOVE_AgainstWall;
    if (o && o->floor.numValid) {
        flags |= MOVE_OnFloor;
        flags &= ~MOVE_Airborne;
    }
    vPushVelocity = QVVector3();
    flags &= ~MOVE_JumpStarted;
    return v;
}

// Casts five rays in a fan around the heading; the misses mark the directions where ground is
// lacking. The edge normal is the reversed sum of those directions, so it points from the drop
// back to the ground. Two further rays can still dismiss the edge, so outNormal may be written
// even when the answer is false.
bool MovementObject::HackHackIsNearEdgeCheckHackHack(const QVVector3& velocity, const QVVector3& bias,
                                                     QVVector3* outNormal) {
    if (!(flags & MOVE_OnFloor) || (flags & (MOVE_Airborne | MOVE_NoEdgeTest | MOVE_OnPlatform))) return false;
    const QVVector3 dir = Normalise(velocity);
    const float yaw = TZMath_GetYaw(dir);
    const QVVector3 p = GetPosition();
    QVPhysicsActor* own = BodyOf(pOwner);
    QVVector3 sum;
    bool edge = false;
    for (int k = 0; k < 5; k++) {
        const float a = yaw + (0.3125f * (float)k - 0.625f) - kHalfPi;
        const float s = std::sin(a), c = std::cos(a);
        QVCollisionResult r;
        r.Init();
        // From 50 above the body's position to 100 below it and 50 out, so a drop is noticed
        // before the body reaches it.
        if (!QVPhysics_RayCollide(QVVector3(p.x, p.y + 50.0f, p.z), QVVector3(p.x + 50.0f * c, p.y - 100.0f, p.z + 50.0f * s),
                                  &r, own, 3, 0)) {
            sum += QVVector3(c, 0.0f, s);
            edge = true;
        }
    }
    if (!edge) return false;
    const QVVector3 e = Normalise(-sum);
    if (outNormal) {
        if (bias.MagSquared() > 0.0f && e.Dot(bias) > 0.3f) *outNormal = Normalise(bias + (e - bias) * 0.1f);
        else *outNormal = e;
    }
    QVCollisionResult r;
    r.Init();
    // Since e points back to the ground, this lies out over the drop: 50 units for a radius of 30.
    // Ground within fEdgeDropHeight below it means the body may walk off.
    const QVVector3 q = p - e * (20.0f + fRadius);
    if (QVPhysics_RayCollide(q, q - QVVector3(0.0f, fEdgeDropHeight, 0.0f), &r, own, 3, 0)) return false;
    if (CanJump(pOwner)) {
        // For a level heading, jumpers look 80 ahead, from 100 above to 320 below their position;
        // a hit there lets them go on.
        const QVVector3 g = p + dir * 80.0f + QVVector3(0.0f, 100.0f, 0.0f);
        r.Init();
        if (QVPhysics_RayCollide(g, g - QVVector3(0.0f, 420.0f, 0.0f), &r, own, 7, 0)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Push-out and the camera clamp.

bool MovementObject::PushOutOfThings() {
    // The answer is false only when neither sphere touches a thing. Contacts that are then ignored
    // still give true, and so does push-out being off.
    flags &= ~MOVE_Squeezed;
    if (flags & MOVE_PushOutOff) return true;
    const QVVector3 p = GetPosition();
    vPos = p;
    const float r = fRadius, h = fHeight;
    QVVector3 lower = p + QVVector3(0.0f, r, 0.0f), upper = p + QVVector3(0.0f, r + h, 0.0f);
    // For radius 40 and height 100 the spheres have radius 20 at 40 and 140 above the position;
    // the low form uses radius 10 at 20 and 21.
    float testRadius = r / 2.0f;
    if (flags & MOVE_LowPushOut) {
        lower = p + QVVector3(0.0f, r / 2.0f, 0.0f);
        upper = p + QVVector3(0.0f, r / 2.0f + 1.0f, 0.0f);
        testRadius = r / 4.0f;
    }
    QVPhysicsActor* own = BodyOf(pOwner);
    // Ten contacts in all: the upper sphere's fill what the lower one left.
    QVCollisionResult results[MOVE_PUSHOUT_CONTACTS];
    int n = QVPhysics_SphereCollide(QVVector4(lower.x, lower.y, lower.z, testRadius), results, MOVE_PUSHOUT_CONTACTS,
                                    own, 7, 0, nullptr);
    n = std::clamp(n, 0, MOVE_PUSHOUT_CONTACTS);
    if (n < MOVE_PUSHOUT_CONTACTS) {
        const int m = QVPhysics_SphereCollide(QVVector4(upper.x, upper.y, upper.z, testRadius), results + n,
                                              MOVE_PUSHOUT_CONTACTS - n, own, 7, 0, nullptr);
        n += std::clamp(m, 0, MOVE_PUSHOUT_CONTACTS - n);
    }
    if (n == 0) return false;

    const GameEntityDescriptor* desc = pOwner ? pOwner->Desc() : nullptr;
    const unsigned int ignore = desc ? desc->colObjDesc.ignoreMatID : 0u;
    QVVector3 push;
    int counted = 0;
    for (int i = 0; i < n; i++) {
        const QVCollisionResult& c = results[i];
        if (c.matID & ignore) continue;
        QVProp* prop = c.pInfo ? c.pInfo->pProp : nullptr;
        if (prop && CollisionData::IsGameEntityProp(prop)) {
            const GameEntity* e = static_cast<const GameEntity*>(prop);
            if (e->IsActor() || (e->gameEntityFlags & GEFLAG_AttachedItem)) continue;
        }
        counted++;
        // The time serves as a depth here, with 0.1 added: 2 pushes 2.1 along the normal. A zero
        // one gives no push yet still counts, so the position is written below.
        if (c.time == 0.0f) continue;
        for (int j = 0; j < i; j++)
            if (c.normal.Dot(results[j].normal) < -0.99f) flags |= MOVE_Squeezed;
        push += c.normal * (0.1f + c.time);
    }
    if (PlayerOrDrivenByPlayer(pOwner)) {
        QVCollisionResult hits[6];
        QVCollisionResult* out[6];
        for (int i = 0; i < 6; i++) out[i] = &hits[i];
        const int k = SweepFrustum(p, p + push, fRadius, out);
        if (k > 0) {
            QVVector3 d;
            for (int i = 0; i < k; i++) d += hits[i].normal;
            // Only the level part of the clamp is used, so the height of the push survives. A push
            // of (3, 1, 0) against d (-1, 0, 0) becomes (0, 1, 0).
            d.y = 0.0f;
            d = Normalise(d);
            const float pd = push.Dot(d);
            if (pd < 0.0f && d.MagSquared() > 0.0f) push -= d * (pd / d.MagSquared());
        }
    }
    DynamicCollisionQuadPushout(push);
    if (counted > 0) {
        // A body that stood on the floor before the move is not pressed down into it.
        if ((flagsPrev & MOVE_OnFloor) && push.y < 0.0f) push.y = 0.0f;
        vPos += push;
        if (CollisionData* d = DataOf(pOwner)) d->SetPosition(vPos);
    }
    return true;
}

int MovementObject::SweepFrustum(const QVVector3& from, const QVVector3& to, float radius, QVCollisionResult** results) {
    CameraManager* cm = CameraManager::Get();
    const QVFrustum* frustum = nullptr;
    int planes = 0;
    if (cm) cm->GetPlayerClampFrustum(&frustum, &planes);
    unsigned int mask = (unsigned int)planes;
    if (!frustum || !(flags & MOVE_CameraClamped)) return 0;
    // The planes of bits 2 and 3 do not hold a body that is rising or airborne.
    if (flags & (MOVE_Rising | MOVE_Airborne)) mask &= ~0xCu;
    return SweepFrustumPlanes(frustum, mask & 0x3F, from, to, radius, results);
}

bool MovementObject::RailMove(const QVVector3& pos) {
    CameraManager* cm = CameraManager::Get();
    const QVFrustum* frustum = nullptr;
    int planes = 0;
    if (cm) cm->GetPlayerClampFrustum(&frustum, &planes);
    unsigned int mask = (unsigned int)planes;
    const QVVector3 dir = Normalise(pos - vPos);
    // Tested before anything changes: a refused position leaves the body and its flags as they
    // were. Without a frustum the move goes through.
    if (frustum && !Tools_IsSphereInsideEnabledFrustumPlanes(frustum, QVVector4(pos.x, pos.y, pos.z, fRadius), mask,
                                                             false, &dir))
        return false;
    Teleport(pos, 0x1ff);
    return true;
}

// ---------------------------------------------------------------------------
// Dynamic collision quads.

bool MovementObject::QuadsApply() {
    const GameEntity* driver = pOwner ? pOwner->GetDriver() : nullptr;
    const Actor* driverActor = driver && driver->IsActor() ? static_cast<const Actor*>(driver) : nullptr;
    // A player on its own needs no flag; a driven body needs MOVE_DynamicQuads on itself or on its
    // driver's movement object. In both cases a player must be the body or its driver.
    const bool quads = (flags & MOVE_DynamicQuads) || !driver ||
                       (driverActor && driverActor->pMovementObject &&
                        (driverActor->pMovementObject->flags & MOVE_DynamicQuads));
    return quads && (IsPlayerEntity(pOwner) || IsPlayerEntity(driver));
}

// The body counts as a band from y to y + fHeight, and as near when its distance to the plane is
// under fRadius on either side. Along the quad it must lie past the corner and less than fRadius
// beyond the width: with radius 30 and width 200, between 0 and 230.
bool MovementObject::QuadNear(int i, float y) {
    DynamicCollisionQuad* q = DynamicCollisionQuadManager::Get()->GetQuad(i);
    if (!q || !q->bEnabled) return false;
    if (y + fHeight < q->vBottomCorner.y || y > q->vTop.y) return false;
    const QVVector3 corner(q->vBottomCorner.x, y, q->vBottomCorner.z);
    if (std::fabs((vPos - corner).Dot(q->vPlaneNormal)) >= fRadius) return false;
    const float d = (vPos - corner).Dot(q->vPlaneDir);
    return d > 0.0f && d - fRadius < q->vWidthAndHeight.x;
}

bool MovementObject::IsIntersectingDynamicCollisionQuad(const QVVector3& pos) {
    DynamicCollisionQuadManager* qm = DynamicCollisionQuadManager::Get();
    if (!qm || !QuadsApply()) return false;
    for (int i = 0; i < qm->GetQuadCount(); i++)
        if (QuadNear(i, pos.y)) return true;
    return false;
}

void MovementObject::DynamicCollisionQuadPushout(QVVector3& v) {
    DynamicCollisionQuadManager* qm = DynamicCollisionQuadManager::Get();
    if (!qm || !QuadsApply()) return;
    for (int i = 0; i < qm->GetQuadCount(); i++) {
        if (!QuadNear(i, vPos.y)) continue;
        const DynamicCollisionQuad* q = qm->GetQuad(i);
        // Motion along the normal or level with the plane passes, so a quad blocks from one side
        // only.
        if (v.Dot(q->vPlaneNormal) >= 0.0f) continue;
        QVVector3 n = q->vPlaneNormal;
        // The normal is flattened so that falling and rising stay untouched: with n (1, 0, 0), v
        // (-3, -2, 4) becomes (0, -2, 4). A later quad sees the v already trimmed by earlier ones.
        n.y = 0.0f;
        n = Normalise(n);
        const float vn = v.Dot(n);
        if (vn < 0.0f && n.MagSquared() > 0.0f) v -= n * (vn / n.MagSquared());
    }
}

// ---------------------------------------------------------------------------
// Teleports and jumps.

void MovementObject::Teleport(const QVVector3& pos, int clearMask) {
    vPos = pos;
    CollisionData* d = DataOf(pOwner);
    CollisionObject* o = d ? d->pColObj : nullptr;
    if (o) {
        o->pos = pos;
        const bool glue = o->bGlueToGround;
        // This update has zero velocity and no ground glue, and the wall and floor contacts read
        // below come after it. The glue setting is then put back as it was.
        o->bGlueToGround = false;
        d->vVel = QVVector3();
        d->ManualUpdate();
        o->bGlueToGround = glue;
    } else if (d) {
        d->SetPosition(pos);
    }
    // Clearing comes before the contacts are read, so a mask holding MOVE_OnFloor does not wipe a
    // floor found at the new place. With mask 0 an old floor flag stays even if no floor is found.
    if (clearMask) flags &= ~(unsigned int)clearMask;
    if (o && o->wall.numValid) flags |= MOVE_AgainstWall;
    if (o && o->floor.numValid) {
        flags |= MOVE_OnFloor;
        flags &= ~MOVE_Airborne;
    }
}

void MovementObject::TeleportAndPushout(const QVVector3& pos) {
    flags &= ~MOVE_Jumping;
    Teleport(pos, 0);
    PushOutOfThings();
}

bool MovementObject::JumpMove(const QVVector3& pos) {
    if (IsIntersectingDynamicCollisionQuad(pos)) {
        // 0xC1 is MOVE_OnFloor, MOVE_JumpStarted and MOVE_Rising; MOVE_Airborne is left as it was,
        // and the body is not moved.
        flags &= ~0xC1u;
        return false;
    }
    Teleport(pos, 0x1ff);
    // Set after Teleport, which has just cleared both and would drop MOVE_Airborne on a floor
    // contact.
    flags |= MOVE_Rising | MOVE_Airborne;
    return true;
}

// ---------------------------------------------------------------------------
// Collision switch and contacts.

void MovementObject::EnableCollision() {
    flags &= ~MOVE_CollisionOff;
    if (CollisionData* d = DataOf(pOwner)) d->Enable();
}

void MovementObject::DisableCollision() {
    flags |= MOVE_CollisionOff;
    if (CollisionData* d = DataOf(pOwner)) d->Disable();
}

QVVector3 MovementObject::GetPosition() {
    CollisionData* d = DataOf(pOwner);
    return d ? d->GetPosition(-1) : vPos;
}

QVVector3 MovementObject::GetGroundNormal() {
    CollisionObject* o = ObjectOf(pOwner);
    // Looks only for a contact record, not at MOVE_OnFloor, and falls back to straight up.
    return o && o->floor.pCr ? o->floor.pCr[0].normal : QVVector3::up;
}

QVCollisionResult* MovementObject::GetFloorContact() { return (flags & MOVE_OnFloor) ? GetFloorContactAlways() : nullptr; }

QVCollisionResult* MovementObject::GetFloorContactAlways() {
    CollisionObject* o = ObjectOf(pOwner);
    return o ? o->floor.pCr : nullptr;
}

QVCollisionResult* MovementObject::GetWallContact() {
    CollisionObject* o = ObjectOf(pOwner);
    return (flags & MOVE_AgainstWall) && o ? o->wall.pCr : nullptr;
}

CollisionData* MovementObject::GetGroundGamePhysicsActor() {
    CollisionObject* o = ObjectOf(pOwner);
    if (!o || !o->floor.numValid) return nullptr;
    return CollisionData::Get(o->floor.pCr[0]);
}
