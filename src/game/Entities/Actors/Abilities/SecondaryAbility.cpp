/*
 * Steers an aim end point frame by frame and turns it into a curve from the muzzle, shared by the
 * guide arrow and the held projectile. Enable picks the mode and a starting direction, distance
 * and end point; Update then reworks those same fields, so each frame starts from the last one's
 * aim. In Update the two modes just propose a direction and distance, and one common stage after
 * them applies the turn rate, the weapon's range and the height. SetYawAndPitch puts the result on
 * the spine node, and Disable takes that matrix off again along with the target lock.
 */
#include "game/Entities/Actors/Abilities/SecondaryAbility.h"

#include <algorithm>
#include <cmath>

#include "game/Camera/Camera.h"
#include "game/Camera/CameraData.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Abilities/StrafeAbility.h"
#include "game/Entities/AttachedItems/Projectile.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/LevelProps/SplineArrow.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/UI/Hud/Reticle.h"
#include "gameplay/TZMath.h"
#include "gameplay/Tools.h"
#include "qv/collision/QVCollisionTypes.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// The lock bit aiming takes on the ranged target.
constexpr int kAimLockBit = 7;
// The locked or fresh end point sits this far above the target.
constexpr float kAboveTarget = 100.0f;
// Stick deflection (summed) that counts as steering.
constexpr float kStickDeadZone = 0.1f;
// Manual aim lasts this long after the left stick lets go.
constexpr float kManualHoldTime = 0.2f;
// The end point follows the ground below it at up to this speed.
constexpr float kEndClimbRate = 500.0f;
// The ground probe: from above the end point to below it; only surfaces
// flatter than this count as ground; the end point rests this far above.
constexpr float kProbeUp = 250.0f, kProbeDown = 500.0f, kFlatGround = 0.707f, kAboveGround = 50.0f;
constexpr int kProbeMask = 0x4000;
// Arc height per unit of aim distance for an indirect-fire weapon.
constexpr float kArcPerDistance = 0.2f;

// The active item when it is a projectile weapon of a secondary kind.
ProjectileWeapon* SecondaryGun(Actor* a) {
    // Accepts a null actor, so a gun returned from here also proves the actor is there; Update
    // relies on that after its one null test.
    AttachedItem* item = a ? a->GetActiveItem() : nullptr;
    if (!item || item->GetAttachedType() != AIT_ProjectileWeapon) return nullptr;
    if (!(a->GetActiveItemType() & ItemType_AnySecondary)) return nullptr;
    return dynamic_cast<ProjectileWeapon*>(item);
}

float Stick(IBrain* b, GameInputAction action) { return b ? b->GetState(action) : 0.0f; }

// Length of v, which becomes unit length (zero stays zero).
float TakeLength(QVVector3& v) {
    const float d = v.Magnitude();
    // The returned length is the one before scaling: (3, 0, 4) becomes (0.6, 0, 0.8) and gives 5.
    // A zero vector is left out because it would divide by zero.
    if (d > 0.0f) v = v * (1.0f / d);
    return d;
}

void StopLockOn(ProjectileWeapon* gun) {
    if (gun && gun->m_pProjectile) gun->m_pProjectile->StopLockOn();
}

// The secondary anim record of the actor's active secondary set, or null.
const SecondaryAnimNames* SecondaryRecord(Actor* a) {
    const ActorTemplateReflect* t = a ? a->GetTemplateReflect() : nullptr;
    const int i = a ? a->secodaryActiveItemAnimSet : -1;
    return t && t->pSecondary && i >= 0 && i < t->secondaryWeaponCount ? &t->pSecondary[i] : nullptr;
}

// The model's animation when it has the node (a missing spine is left alone).
Animation* AnimationWithNode(Actor* a, int node) {
    Animation* anim = a && a->pModel ? QVModel_GetAnimation(a->pModel) : nullptr;
    return anim && node < anim->GetNmbrOfNodes() ? anim : nullptr;
}

void NoCallback(QVProp*, void*) {}

}  // namespace

SecondaryAbility::SecondaryAbility(Actor* owner) : m_pOwner(owner) {
    m_targetMode = owner && owner->m_reticle ? 1 : 0;
    m_targetDir = owner ? owner->GetFacing() : QVVector3(0.0f, 0.0f, -1.0f);
    // The arrow is whatever the disc calls "SplineArrow": a type of another class under that name gives none.
    if (gQV) m_pArrow = dynamic_cast<SplineArrow*>(gQV->CreateProp("SplineArrow", NoCallback, nullptr));
}

bool SecondaryAbility::UseNodeOverride() {
    const SecondaryAnimNames* r = SecondaryRecord(m_pOwner);
    return r && r->iEnableOverrideNode != 0;
}

GameEntity* SecondaryAbility::GetTargetProp() {
    if (m_targetMode != 0 || !m_pOwner) return nullptr;
    TargetDataAttack* ranged = m_pOwner->GetRangedTargetData();
    return ranged && ranged->hCurrentTarget.IsValid() ? ranged->hCurrentTarget.pEntity : nullptr;
}

void SecondaryAbility::Enable() {
    Actor* a = m_pOwner;
    if (!a) return;
    m_targetMode = a->m_reticle ? 1 : 0;
    if (a->pBrain) m_targetDir = a->pBrain->GetMoveDirection();
    m_autoTimer = 0.0f;
    if (ProjectileWeapon* gun = SecondaryGun(a)) {
        const ProjectileWeaponTemplateReflect* t = gun->GetTemplateReflect();
        m_distance = t ? t->speed : 6000.0f;
        TargetDataAttack* ranged = a->GetRangedTargetData();
        if (ranged && ranged->hCurrentTarget.IsValid())
            m_end = ranged->hCurrentTarget.pEntity->GetPos() + QVVector3(0.0f, kAboveTarget, 0.0f);
        else
            m_end = a->GetPosition() + m_targetDir * m_distance + StrafeRightAxis(a) * m_xOffset;
    }
    if (UseNodeOverride()) {
        const int node = Tools_GetMatchingNodeIndex(a->pModel, "z_Spine01");
        // A result of -1 would wrap to 65535 here, which AnimationWithNode then turns away as past
        // the model's node count.
        m_overrideNodeIndex = (unsigned short)node;
    }
}

void SecondaryAbility::Disable() {
    Actor* a = m_pOwner;
    if (!a) return;
    if (UseNodeOverride())
        if (Animation* anim = AnimationWithNode(a, m_overrideNodeIndex))
            anim->SetCustomMatrix(m_overrideNodeIndex, nullptr, AMP_None, true);
    // Actor::UpdateTargetLock uses the same bit number, 7, so this gives up a lock taken there as
    // well.
    a->UnlockTarget(kAimLockBit);
    StopLockOn(SecondaryGun(a));
}

void SecondaryAbility::TweenOut() {
    const float dt = gUpdateTimeDelta;
    SetYawAndPitch(TZMath_Smooth<float>(m_currentYaw, 0.0f, kPi, dt), TZMath_Smooth<float>(m_currentPitch, 0.0f, kPi, dt));
    if (m_pOwner && m_pOwner->pPlayerInfo && m_pArrow) m_pArrow->m_dir = -1.0f;
}

void SecondaryAbility::SetYawAndPitch(float yaw, float pitch) {
    // Stored before the checks, so the easing in TweenOut still progresses when no node can be
    // turned.
    m_currentYaw = yaw;
    m_currentPitch = pitch;
    if (!UseNodeOverride()) return;
    Animation* anim = AnimationWithNode(m_pOwner, m_overrideNodeIndex);
    if (!anim) return;
    // A turn by the yaw about the node's own origin.
    const QVVector4 o = anim->GetNodeOrigin(m_overrideNodeIndex);
    // The steps apply from left to right: the node's origin moves to zero, the turn happens there,
    // and the origin moves back. With the turn alone, the spine would swing around the model's
    // origin instead of twisting in place.
    Matrix toOrigin = Matrix::identity, turn = Matrix::identity, back = Matrix::identity, m;
    toOrigin.SetTranslation(QVVector3(-o.x, -o.y, -o.z));
    turn.SetRotationPYR(QVVector3(0.0f, yaw, 0.0f));
    back.SetTranslation(QVVector3(o.x, o.y, o.z));
    m.Multiply(&toOrigin, &turn);
    m.Multiply(&back);
    anim->SetCustomMatrix(m_overrideNodeIndex, &m, AMP_PreMultiply, true);
}

void SecondaryAbility::Update() {
    Actor* a = m_pOwner;
    ProjectileWeapon* gun = SecondaryGun(a);
    if (!gun) return;
    const ProjectileWeaponTemplateReflect* wt = gun->GetTemplateReflect();
    const float speed = wt ? wt->speed : 6000.0f;
    const float minRange = wt ? wt->minRange : 0.0f;
    const float range = wt ? wt->range : 5000.0f;
    const bool direct = gun->IsDirectFire();
    const bool player = a->pPlayerInfo != nullptr;
    IBrain* brain = a->pBrain;
    Projectile* projectile = gun->m_pProjectile;
    const float dt = gUpdateTimeDelta;
    const QVVector3 P = gun->GetFirePos();
    // Kept before the modes overwrite m_targetDir: the slerp further down starts from it, which is
    // what stops the aim from snapping to a new target.
    const QVVector3 d0 = m_targetDir;

    // The guide arrow.
    if (player && m_pArrow) {
        if (!a->m_reticle || !direct) {
            m_pArrow->m_dir = 1.0f;
            m_pArrow->m_bDrawTarget = !direct;
        }
        m_pArrow->Update();
    }

    if (m_targetMode == 0) {
        TargetDataAttack* ranged = a->GetRangedTargetData();
        if (!a->IsTargetLocked(kAimLockBit) && ranged && ranged->hCurrentTarget.IsValid()) a->LockTarget(kAimLockBit);
        GameEntity* locked = ranged && ranged->hLockedTarget.IsValid() ? ranged->hLockedTarget.pEntity : nullptr;
        if (locked && (!locked->IsActor() || static_cast<Actor*>(locked)->GetHealth() > 0.0f)) {
            const QVVector3 target = locked->GetPos();
            m_targetDir = target - a->GetPosition();
            m_distance = TakeLength(m_targetDir);
            // Closes 2 * dt of the gap, about 7 percent at 30 frames a second. Only the height
            // lasts beyond this frame's end, since x and z are rebuilt from the direction and
            // distance below.
            m_end = m_end + (target + QVVector3(0.0f, kAboveTarget, 0.0f) - m_end) * (2.0f * dt);
            if (brain && brain->GetState(GIA_FireSecondary) != 0.0f && projectile)
                projectile->StartLockOn(ranged->hLockedTarget);
        } else {
            // With no live target the direction stays and the distance drifts toward the speed
            // value; the old height is put back because the climb step at the end is what may
            // change it.
            m_distance += (speed - m_distance) * dt;
            const float y = m_end.y;
            m_end = a->GetPosition() + m_targetDir * m_distance + StrafeRightAxis(a) * m_xOffset;
            m_end.y = y;
            StopLockOn(gun);
            a->UnlockTarget(kAimLockBit);
        }
        // Opposite deflections of the right stick's x and the left stick's y cancel here.
        const float steer = std::fabs(Stick(brain, GIA_RightXDir) + Stick(brain, GIA_LeftYDir)) +
                            std::fabs(Stick(brain, GIA_LeftXDir)) + std::fabs(Stick(brain, GIA_RightYDir));
        if (steer > kStickDeadZone) {
            // Manual aim begins with the next frame, as the other branch is skipped in this one.
            // The timer is primed so that it does not fall straight back.
            m_targetMode = 1;
            m_autoTimer = kManualHoldTime;
            StopLockOn(gun);
            a->UnlockTarget(kAimLockBit);
        }
    } else if (m_targetMode == 1) {
        if (a->m_reticle) {
            m_end = a->m_reticle->m_worldPos;
        } else {
            // Stick directions are taken relative to the player camera but on a frame whose up is
            // the world's, so camera pitch does not tilt the movement. Without a camera the
            // identity leaves them on the world axes.
            Matrix frame = Matrix::identity;
            CameraManager* cameras = CameraManager::Get();
            if (Camera* camera = cameras ? cameras->GetCamera(CID_Player) : nullptr)
                TZMath_BuildMatrixFromUp(&frame, QVVector3(0.0f, 1.0f, 0.0f),
                                         -camera->m_cameraDataVisual.matrix.ZAxis3());
            const QVVector3 left(Stick(brain, GIA_LeftXDir), 0.0f, Stick(brain, GIA_LeftYDir));
            const QVVector3 right(Stick(brain, GIA_RightXDir), 0.0f, Stick(brain, GIA_RightYDir));
            // The stronger stick wins rather than the sum, so pushing both does not double the
            // speed.
            const QVVector3 s = left.Magnitude() > right.Magnitude() ? left : right;
            const QVVector3 move = frame.XAxis3() * s.x + frame.YAxis3() * s.y + frame.ZAxis3() * s.z;
            const ActorTemplateReflect* t = a->GetTemplateReflect();
            // At the default 1200 units a second, a half-pushed stick moves the point 10 units in
            // a 60th of a second.
            m_end = m_end + move * ((t ? t->fArrowMoveSpeed : 1200.0f) * dt);
        }
        m_targetDir = m_end - P;
        m_distance = TakeLength(m_targetDir);
        if (std::fabs(Stick(brain, GIA_LeftXDir)) + std::fabs(Stick(brain, GIA_LeftYDir)) > kStickDeadZone)
            m_autoTimer = kManualHoldTime;
        else
            m_autoTimer -= dt;
        // A reticle keeps manual mode going however far the timer has run down.
        if (!a->m_reticle && m_autoTimer <= 0.0f) m_targetMode = 0;
    }

    // Turn rate, then the weapon's range.
    const SecondaryAnimNames* record = SecondaryRecord(a);
    // The slerp takes a share of the remaining angle, not a fixed step: at 30 frames a second and
    // the default 0.9 it is about 0.094.
    m_targetDir = TZMath_Slerp(d0, m_targetDir, kPi * dt * (record ? record->rotSpeed : 0.9f));
    // The minimum is applied last, so it wins should it exceed the range.
    m_distance = std::max(std::min(m_distance, range), minRange);
    TakeLength(m_targetDir);
    // The height is carried over because the sloped direction would otherwise replace it, and the
    // climb limit below needs the old value to step from.
    const float keptY = m_end.y;
    m_end = P + m_targetDir * m_distance;
    m_end.y = keptY;

    // The end point's height follows flat ground below it (indirect fire) or the muzzle.
    float wantedY = P.y;
    // A miss or a surface steeper than about 45 degrees leaves the wanted height at the muzzle's.
    if (!direct) {
        QVCollisionResult hit;
        hit.Init();
        const QVVector3 from = m_end + QVVector3(0.0f, kProbeUp, 0.0f), to = m_end - QVVector3(0.0f, kProbeDown, 0.0f);
        if (QVPhysics_RayCollide(from, to, &hit, QVCM_Static, kProbeMask) && hit.normal.y > kFlatGround)
            wantedY = hit.pos.y + kAboveGround;
    }
    const float step = kEndClimbRate * dt;
    // At 50 frames a second the step is 10, so a ledge 60 units higher takes six frames to climb.
    m_end.y += std::clamp(wantedY - m_end.y, -step, step);

    // An aim distance of 1000 gives an arc height of 200.
    const float arc = direct ? 0.0f : kArcPerDistance * m_distance;
    if (player && m_pArrow) m_pArrow->Start(P, m_end, arc);
    if (projectile) projectile->SetSpline(P, m_end, arc);

    const QVVector3 facing = a->GetFacing();
    SetYawAndPitch(TZMath_GetSmallestAngle(TZMath_GetYaw(facing), TZMath_GetYaw(m_targetDir)),
                   TZMath_GetSmallestAngle(TZMath_GetPitch(facing), TZMath_GetPitch(m_targetDir)));
}
