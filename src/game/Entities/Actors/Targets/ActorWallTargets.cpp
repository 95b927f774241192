// The wall, edge and vault target search: a fixed pattern of ray probes
// ahead of the actor (lengths and heights from its template) that finds a
// wall to jump onto, a 2-metre edge to jump up to, a ledge to grab, a wall
// behind to spring back from, or an obstacle low enough to vault.
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Movement/Actor2DPlaneConstraint.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/GameInfo/GlobalData.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "qv/collision/QVCollisionTypes.h"

namespace {

constexpr float kLedgeGrabDrop = 110.0f;       // the ledge-grab target below the top
constexpr float kWallHeadroom = 180.0f;        // room above a wall target
constexpr float kLevelTolerance = 0.1f;        // a top is level within this
constexpr float kMinStick = 0.01f;             // the ground search needs this much stick
constexpr unsigned int kNoBladeSlide = 0x40000;  // QVCID_NoBladeSlide

// A ray over all collision with the actor's own body kept out; true on a hit.
bool Ray(Actor* a, const QVVector3& from, const QVVector3& to, QVCollisionResult* hit) {
    // Without collision data there is no body to keep out, so own stays null. The result is
    // cleared on each call, which lets one QVCollisionResult serve a whole chain of probes.
    QVPhysicsActor* own = a->pCollisionData ? a->pCollisionData->PhysicsData : nullptr;
    hit->Init();
    return QVPhysics_RayCollide(from, to, hit, own, QVCM_All, 0) != 0;
}

// Fills only the type, position and normal; other fields of the record keep what they held.
void Write(TargetDataMove* rec, int type, const QVVector3& pos, const QVVector3& normal) {
    rec->iType = type;
    rec->vTargetPos = pos;
    rec->vTargetNormal = normal;
}

float Abs(float v) { return v < 0.0f ? -v : v; }

}  // namespace

// An edge is usable when a sphere of radius 40 fits above it. The centre lies 20 out along the
// wall normal and 80 up, so the sphere spans 40 to 120 above the edge and the edge itself does not
// touch it.
bool Actor::Is2mEdgeValid(const QVVector3& vTargetPos, const QVVector3& vTargetNormal) {
    const QVVector3 c = vTargetPos + vTargetNormal * 20.0f + QVVector3::up * 80.0f;
    QVCollisionResult hit;
    hit.Init();
    QVPhysicsActor* own = pCollisionData ? pCollisionData->PhysicsData : nullptr;
    return QVPhysics_SphereCollide(QVVector4(c.x, c.y, c.z, 40.0f), &hit, 1, own, QVCM_All, 8, nullptr) == 0;
}

// Returns true once a usable target is written, at most one per call. The tests run in order of
// preference and many failures end the search at once instead of trying the next kind. A false
// result does not mean the records are untouched: the spring-back and vault branches write before
// their last word, so go by the result.
bool Actor::GetWallTargets(TargetDataMove* pJumpTarget, TargetDataAutoMove* pAutoTarget) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t || !pMovementObject) return false;
    // Without a brain the direction and magnitude are zero, which ends the ground search at its
    // stick test.
    QVVector3 D = pBrain ? pBrain->GetMoveDirection() : QVVector3::zero;
    const float m = pBrain ? pBrain->GetMoveMagnitude() : 0.0f;
    const QVVector3 P = pMovementObject->GetPosition();
    if (IsAttachedTo2DPlane()) {
        // On a 2D plane the plane's direction replaces the stick's, while the magnitude m still
        // comes from the brain.
        if (!m_p2DPlaneConstraint->IsMovingInPlaneDirection(this)) return false;
        D = m_p2DPlaneConstraint->GetPlaneDirection(this);
    }
    // A negative state index means no current state, so the state flags are tested only behind
    // this check.
    const bool inState = pSM && pSM->iState >= 0;
    if (inState && TestStateFlags(ASF_Swinging)) return false;
    const QVVector3 up = QVVector3::up;
    QVCollisionResult hit;

    if (pJumpTarget && inState && TestStateFlags(ASF_OnWall)) {
        // Wall mode: across the gap, away from the wall unless pushed clearly away.
        const QVVector3 F = GetFacing();
        // The stick decides only when it is pushed far enough and points far enough from the
        // facing; otherwise the search goes straight back from the facing. Pushing the way the
        // actor faces gives a dot product near 1 and so picks -F.
        const QVVector3 W =
            m < t->onWallUseMoveDirectionMaxMagnitude || D.Dot(F) > t->onWallUseMoveDirectionCosAngle ? -F : D;
        const QVVector3 S1 = P + up * t->onWallrayCast1HorizontalHeightOffset;
        if (Ray(this, S1, S1 + W * t->onWallrayCast1HorizontalDistance, &hit)) {
            // Position, normal and material are copied out because the next Ray clears and refills
            // hit.
            const QVVector3 H1 = hit.pos, N1 = hit.normal;
            const unsigned int mat1 = hit.matID;
            // The actor has its back to the far wall, so that wall's normal must point roughly
            // along the facing. The dot product is signed: a surface turned the other way fails.
            if (F.Dot(N1) <= t->onWallrayCast1WallFacingCosAngle) return false;
            // Q lies a little beyond the face. The second ray drops onto it from above to find the
            // top of the wall.
            const QVVector3 Q = H1 + W * t->onWallraycast2VerticalHorizontalOffset;
            const QVVector3 wallPos = H1 + N1 * t->wallOffset;
            // No hit means no top was found within the probe's height, so the wall itself becomes
            // the target, held off the face by wallOffset.
            if (!Ray(this, Q + up * t->onWallraycast2VerticalHeightOffset, Q, &hit)) {
                if (!IsPlayerTargetPosInFrustum(wallPos) || (mat1 & kNoBladeSlide)) return false;
                Write(pJumpTarget, TMT_WallTarget, wallPos, N1);
                return true;
            }
            const QVVector3 H2 = hit.pos;
            // The height of the top above the probe's base sorts the wall: below 110 an edge to
            // jump up to, from 110 a ledge to grab, from 260 a plain wall.
            const float e = H2.y - Q.y;
            if (e >= 260.0f) {
                if (!IsPlayerTargetPosInFrustum(wallPos)) return false;
                Write(pJumpTarget, TMT_WallTarget, wallPos, N1);
                return true;
            }
            if (e < 110.0f) {
                if (!Is2mEdgeValid(H2, N1)) return false;
                Write(pJumpTarget, TMT_2MetreEdgeTarget, H2, N1);
                return true;
            }
            // The grab point lies on the face, 110 below the top. With e at 200 it is 90 above Q;
            // at the lower limit of 110 it is level with Q, so it never falls below the probe's
            // base.
            const QVVector3 T(H1.x, H2.y - kLedgeGrabDrop, H1.z);
            if (!IsPlayerTargetPosInFrustum(T)) return false;
            Write(pJumpTarget, TMT_LedgeGrabWallTarget, T, N1);
            return true;
        }
        // Reached only when the first ray met nothing: a second pair of rays with its own height
        // and length looks for an edge or a wall to spring back to.
        const QVVector3 S3 = P + up * t->onWallrayCast3HorizontalHeightOffset;
        if (!Ray(this, S3, S3 + W * t->onWallrayCast3HorizontalDistance, &hit)) return false;
        const QVVector3 H3 = hit.pos, N3 = hit.normal;
        const QVVector3 Q4 = H3 + W * t->onWallraycast4VerticalHorizontalOffset;
        if (!Ray(this, Q4 + up * t->onWallraycast4VerticalHeightOffset, Q4, &hit)) return false;
        const QVVector3 H4 = hit.pos, N4 = hit.normal;
        // Here the height is measured from the start of the third ray, not from the actor's
        // position or from Q4.
        const float e = H4.y - S3.y;
        if (HasAbility(AA_Jump) && e > 0.0f && e < t->onWalledge2mHeightMax &&
            Abs(N4.Dot(up)) > t->onWalledge2mGroundFacingCosAngle) {
            // A blocked edge ends the search before the spring-back target is written.
            if (!Is2mEdgeValid(H4, N3)) return false;
            Write(pJumpTarget, TMT_2MetreEdgeTarget, H4, N3);
            return true;
        }
        // The spring-back target is kept although nothing usable is reported.
        Write(pJumpTarget, TMT_WallJump180, H3, N3);
        return false;
    }

    // Ground mode.
    if (m < kMinStick) return false;
    const QVVector3 S1 = P + up * t->rayCast1HorizontalHeightOffset;
    if (!Ray(this, S1, S1 + D * t->rayCast1HorizontalDistance, &hit)) return false;
    const QVVector3 H1 = hit.pos, N1 = hit.normal;
    // Read before hit is reused. Only the jump targets need a static or kinematic surface; the
    // vault further down does not ask for it.
    const bool solid = StaticOrKinematic(hit);
    // The wall must be met fairly head-on; a glancing approach gives a small dot product and is
    // refused.
    if (Abs(N1.Dot(D)) <= t->rayCast1WallFacingCosAngle) return false;
    const QVVector3 Q = H1 + D * t->raycast2VerticalHorizontalOffset;
    const QVVector3 top = up * t->raycast2VerticalHeightOffset;
    const bool jumper = pJumpTarget && solid && HasAbility(AA_Jump);
    const QVVector3 S3 = P + up * t->rayCast3HorizontalHeightOffset;
    const QVVector3 S3end = S3 + D * t->raycast3HorizontalDistance;

    // No top in reach leaves only a plain wall. The third ray must meet it at its own height too,
    // and its hit sets the position while the normal stays that of the first ray.
    if (!Ray(this, Q + top, Q, &hit)) {
        if (!jumper || !Ray(this, S3, S3end, &hit) || (hit.matID & kNoBladeSlide)) return false;
        const QVVector3 T = hit.pos + N1 * t->wallOffset;
        // T is worked out before this ray overwrites hit. The 180 units above the target must be
        // free, and the target must be in view.
        if (Ray(this, T, T + up * kWallHeadroom, &hit) || !IsPlayerTargetPosInFrustum(T)) return false;
        Write(pJumpTarget, TMT_WallTarget, T, N1);
        return true;
    }
    const QVVector3 E = hit.pos, N2 = hit.normal;
    // The height of the top above the actor's position, which the edge, ledge, wall and vault
    // ranges below are all compared with.
    const float h = E.y - P.y;

    if (jumper) {
        if (t->edge2mHeightMin < h && h < t->edge2mHeightMax && Abs(N2.Dot(up)) > t->edge2mGroundFacingCosAngle) {
            // A top in the edge range that is out of view or blocked ends the search; no vault is
            // tried for it.
            if (!IsPlayerTargetPosInFrustum(E) || !Is2mEdgeValid(E, N1)) return false;
            Write(pJumpTarget, TMT_2MetreEdgeTarget, E, N1);
            return true;
        }
        // When the third ray misses, control falls through to the vault test.
        if (h > t->wallTargetRangeMin && Ray(this, S3, S3end, &hit)) {
            const QVVector3 H3 = hit.pos, N3 = hit.normal;
            // With h at 300 the grab point is 190 above the actor. A top outside this range, or a
            // hit out of view, goes on to the plain wall target, which has a view test of its own.
            if (280.0f < h && h < 320.0f && IsPlayerTargetPosInFrustum(H3)) {
                Write(pJumpTarget, TMT_LedgeGrabWallTarget, QVVector3(H3.x, E.y - kLedgeGrabDrop, H3.z), N3);
                return true;
            }
            if (hit.matID & kNoBladeSlide) return false;
            const QVVector3 T = H3 + N1 * t->wallOffset;
            const QVVector3 Pp = GetPos();
            const QVVector3 A = Pp + up * 50.0f;
            // The path is checked from 50 above the actor and over only 95% of the way, so that
            // the target wall does not count as an obstacle: for a target 400 away the ray covers
            // 380.
            const QVVector3 B = A + (T - Pp) * 0.95f;
            if (!IsPlayerTargetPosInFrustum(T) || Ray(this, A, B, &hit)) return false;
            Write(pJumpTarget, TMT_WallTarget, T, N1);
            return true;
        }
    }

    // Vault.
    if (!pAutoTarget || !HasAbility(AA_Vault) || !(t->vaultHeightMin < h && h < t->vaultHeightMax)) return false;
    // The face must be nearly upright and the top nearly level. Written as negated comparisons,
    // the tests also refuse a NaN.
    if (!(Abs(N1.y) < t->vaultMaxNormalUp) || !(Abs(N2.Dot(up)) > t->vaultMinNormalFacing)) return false;
    if (!IsPlayerTargetPosInFrustum(E)) return false;
    // The distance to the face along its normal, not along the move direction. The normal points
    // back at the actor, so a face in front gives a positive value.
    const float dist = -N1.Dot(H1 - P);
    // No vault without a distance from the face to scale by.
    if (!(dist > 0.0f) || !(t->vaultMaxDist > 0.0f)) return false;
    if (dist < t->vaultMinDist || dist > t->vaultMaxDist) return false;
    // From here the probes run straight across the obstacle along -N1, even when the approach is
    // at an angle. The top found there must match h within 0.1.
    const QVVector3 across = Q - N1 * t->raycast4VerticalHorizontalOffset;
    if (!Ray(this, across + top, across, &hit) || !(Abs((hit.pos.y - P.y) - h) < kLevelTolerance)) return false;
    pAutoTarget->vTargetPos = QVVector3(H1.x, E.y, H1.z);
    pAutoTarget->vTargetNormal = N1;
    // The distance is at most vaultMaxDist, so the scale is at least 1: half the maximum distance
    // gives 2.
    pAutoTarget->fScale = t->vaultMaxDist / dist;
    const QVVector3 over = E + up * 20.0f;
    // The way across must be free 20 above the top.
    if (Ray(this, over, over - N1 * t->raycast5VerticalHorizontalOffset2, &hit)) return false;
    const QVVector3 far = Q - N1 * t->raycast5VerticalHorizontalOffset2;
    // A surface at the far point must be level with the top, and the actor then vaults up onto it.
    // A step up or down there refuses the vault.
    if (Ray(this, far + top, far, &hit)) {
        if (!(Abs(hit.pos.y - E.y) < kLevelTolerance)) return false;
        pAutoTarget->iType = TMT_AutoVaultUp;
        return true;
    }
    // Nothing was found at the far point, so a sphere of radius 50, a further 40 across and 20
    // lower, tests the room to come down. Free room means vaulting over; a contact means staying
    // on top.
    const QVVector3 land = far - N1 * 40.0f - up * 20.0f;
    QVCollisionResult contact;
    contact.Init();
    const bool blocked = QVPhysics_SphereCollide(QVVector4(land.x, land.y, land.z, 50.0f), &contact, 1, nullptr,
                                                 QVCM_All, 0, nullptr) > 0;
    pAutoTarget->iType = blocked ? TMT_AutoVaultUp : TMT_AutoVault;
    return true;
}

// Starts the flip from a wall onto its top and returns 1, or returns 0 with the state unchanged. A
// zero move direction passes the first test, since only a push against the facing gives a negative
// product.
int Actor::CheckForWallFlipUpTransition() {
    const QVVector3 facing = GetFacing();
    if (!pBrain || facing.Dot(pBrain->GetMoveDirection()) < 0.0f || !pMovementObject) return 0;
    const QVVector3 up = QVVector3::up;
    const QVVector3 P = pMovementObject->GetPosition();
    QVPhysicsActor* own = pCollisionData ? pCollisionData->PhysicsData : nullptr;
    QVCollisionResult hit;
    hit.Init();
    // The wall goes on above: no flip-up.
    const QVVector3 high = P + up * 150.0f;
    if (QVPhysics_RayCollide(high, high + facing * 50.0f, &hit, own, QVCM_Static, 0)) return 0;
    const QVVector3 over = P + up * 180.0f + facing * 50.0f;
    hit.Init();
    // Looks down from 180 to 80 above the actor, 50 ahead, for the top. The hit position becomes
    // the end point of the jump.
    if (!QVPhysics_RayCollide(over, over - up * 100.0f, &hit, own, QVCM_Static, 0)) return 0;
    ActorDescriptor* d = Descriptor();
    // Entry 1 is the low-gravity spline, entry 0 the usual one; without a descriptor or spline
    // set, null is handed on.
    JumpSpline* spline = d && d->pJumpSplines ? d->pJumpSplines->pJumpFromWallFlipUp[gb.bIsLowGravityEnabled ? 1 : 0]
                                              : nullptr;
    if (pJumpAbility && pJumpAbility->pSplineJump)
        pJumpAbility->pSplineJump->Init(this, 0, spline, &hit.pos, ASJ_ToPoint, 1.0f, nullptr);
    SetState(ACTORSTATE_JumpFromWallFlipUp, false, false);
    return 1;
}
