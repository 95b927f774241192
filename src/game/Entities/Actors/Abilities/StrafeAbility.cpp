// The strafe ability and the aiming of a strafing actor: where the weapon
// points (the aim turned toward the requested direction, the weapon pitch,
// the arms' look-at targets), which enemy a shot goes to (the soft lock) and
// whether the ranged target stays locked (lock bit 7).
#include "game/Entities/Actors/Abilities/StrafeAbility.h"

#include <algorithm>
#include <cmath>

#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Animation/Animator.h"
#include "game/Animation/QVAnimDataLookAt.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Messages/GameMessages.h"
#include "game/UI/Hud/Reticle.h"
#include "gameplay/TZMath.h"
#include "gameplay/Tools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"

namespace {

constexpr float kPi = 3.14159265f;
// The clamp of the aim to the facing, and the aim's turn rate without a reticle.
constexpr float kMaxAimOffFacing = kPi / 3.0f;
constexpr float kAimTurnRate = 1.5f * kPi;
// How far ahead the arms aim without a reticle.
constexpr float kAimDistance = 200000.0f;
// The lock bit of the ranged target.
constexpr int kRangedLockBit = 7;

QVVector3 Unit(QVVector3 v) {
    v.Normalize();
    return v;
}

// d turned about the vertical so that its yaw grows by a (x' = x c - z s, z' = x s + z c).
QVVector3 TurnAboutVertical(const QVVector3& d, float a) {
    // With a of 90 degrees, (1, 0, 0) becomes (0, 0, 1); the height passes through unchanged.
    const float c = std::cos(a), s = std::sin(a);
    return QVVector3(d.x * c - d.z * s, d.y, d.x * s + d.z * c);
}

float Clamp01(float w) { return std::clamp(w, 0.0f, 1.0f); }

// Where the shots leave: the "r_Weapon01" ref point, else the actor's position.
QVVector3 Muzzle(const Actor* a) {
    const int ref = a->pModel ? QVModel_GetRefPointIndex(a->pModel, "r_Weapon01") : -1;
    if (ref < 0) return a->GetPosition();
    Matrix m;
    QVModel_CalculateRefPointWorldMatrix(a->pModel, ref, &m);
    return m.Translation3();
}

bool Reticle_IsOn(const Actor* a) { return a->m_reticle && a->m_reticle->m_isEnabled; }

Actor* AsActor(GameEntity* e) { return dynamic_cast<Actor*>(e); }

// False for null and for entities that are not actors, so callers must not read it as proof of a
// living target.
bool IsDeadActor(GameEntity* e) {
    const Actor* a = AsActor(e);
    return a && a->GetHealth() <= 0.0f;
}

QVVector3 EntityPosition(GameEntity* e) {
    if (const Actor* a = AsActor(e)) return a->GetPosition();
    return e->pLocalToWorld ? e->pLocalToWorld->Translation3() : QVVector3::zero;
}

GameEntity* Held(const GameEntityHandle& h) { return h.IsValid() ? h.pEntity : nullptr; }

// The line-of-sight record between the actor and the target, or null (either without team data).
LOSReadable* LosTo(Actor* a, GameEntity* target) {
    // No record means that sight is unknown, not blocked.
    TeamManager* teams = TeamManager::Get();
    const TeamData* own = a->pTeamData;
    const TeamData* other = target ? target->pTeamData : nullptr;
    if (!teams || !own || !other) return nullptr;
    return teams->GetLosDataForTarget(own->teamID, own->locationID, other->teamID, other->locationID);
}

// The weapon pitch wanted on the ground: along a moderate slope, level elsewhere.
float SlopePitch(Actor* a, const QVVector3& face) {
    const QVVector3 up(0.0f, 1.0f, 0.0f);
    MovementObject* mo = a->pMovementObject;
    const QVVector3 n = mo && mo->GetFloorContact() ? mo->GetGroundNormal() : up;
    const float d = n.Dot(up);
    // d is the cosine of the ground's tilt, so these bounds cover slopes of roughly 6 to 45
    // degrees; flatter or steeper ground gives a level weapon.
    if (!(d > 0.7f && d < 0.995f)) return 0.0f;
    // The two cross products lay the facing onto the ground plane: on level ground slope comes out
    // equal to a level facing.
    const QVVector3 side = Unit(face.Cross(up));
    const QVVector3 slope = Unit(n.Cross(side));
    return TZMath_GetPitch(-slope);
}

// The weapon ref point's x axis, negated, in the frame of the node that carries it.
QVVector3 WeaponForward(QVModel* model, const char* refPoint) {
    const int ref = model ? QVModel_GetRefPointIndex(model, refPoint) : -1;
    if (ref < 0) return QVVector3(-1.0f, 0.0f, 0.0f);
    Matrix refWorld, node, toNode, local;
    QVModel_CalculateRefPointWorldMatrix(model, ref, &refWorld);
    const RefPoint* data = QVModel_GetRefPointData(model, ref);
    QVModel_CalculateNodeWorldMatrix(model, data ? data->matrixIndex1 : 0, &node);
    // Multiplying by the inverse of the node's world matrix takes the actor's placement out, so
    // the axis depends on how the weapon sits on its node alone.
    toNode.Inverse(&node);
    local.Multiply(&refWorld, &toNode);
    return -local.XAxis3();
}

// A weapon arm's look-at: made, bound to the animator and switched off.
void MakeArmLookAt(StrafeAbility* s, int i, Animator* animator, const char* refPoint, const char* lookAtNode,
                   const char* name, const char* drivenNode, QVAnimDataLookAt_RotationFreedom freedom) {
    CQVAnimSourceData* src = QVAnimDataLookAt::Create(lookAtNode, name, WeaponForward(s->m_pOwner->pModel, refPoint),
                                                      1, drivenNode);
    s->pStrafeLookAt[i] = src;
    if (!src) return;
    QVAnimDataLookAt* look = static_cast<QVAnimDataLookAt*>(src);
    look->SetAngleLimits(kPi, kPi);
    look->upAxis = look->nodeLookAt.upAxis = QVVector3(0.0f, 1.0f, 0.0f);
    look->rotationFreedom = look->nodeLookAt.rotationFreedom = freedom;
    s->pLookAtControl[i] = animator->CreateControl(src);
    src->SetActive(false);
}

// Two or more of the eight weapon slots hold guns.
bool CarriesTwoGuns(Actor* a) {
    int guns = 0;
    for (int slot = ItemLocation_Slot1; slot <= ItemLocation_Slot8; slot++)
        if (a->GetItemType((ItemLocation)slot) & ItemType_AnyProjectile) guns++;
    return guns >= 2;
}

}  // namespace

// ---------------------------------------------------------------------------
// The ability

StrafeAbility::StrafeAbility(Actor* owner) : m_pOwner(owner) {
    if (!owner) return;
    const ActorDescriptor* d = owner->Descriptor();
    const ActorTemplateReflect* t = owner->GetTemplateReflect();
    const bool strafe = t && (t->defaultAbilities & AA_Strafe);
    if (d && d->pStrafeIdleAnims) {
        m_pLeftToFront = d->pStrafeIdleAnims->pLeftToForward;
        m_pRightToFront = d->pStrafeIdleAnims->pRightToForward;
    }
    if (d) m_pIdle = d->m_pSWeaponAnims ? d->m_pSWeaponAnims[0].pAim : d->anims.pAttackIdle;
    // One index serves both lists, so m_pSWeaponAnims must run parallel to pSecondary and be at
    // least as long. The first grenade entry wins and the search ends there.
    if (strafe && d && d->m_pSWeaponAnims && t->pSecondary)
        for (int i = 0; i < t->secondaryWeaponCount; i++)
            if (t->pSecondary[i].type == ItemType_Grenade) {
                const SecondaryWeaponAnims& s = d->m_pSWeaponAnims[i];
                m_pUpperAnims[0] = s.pStart;
                m_pUpperAnims[1] = s.pAim;
                m_pUpperAnims[2] = s.pFire;
                m_pUpperAnims[3] = s.pEnd;
                break;
            }
    Animator* animator = owner->pAnimator;
    if (animator) m_pLayer = animator->CreateLayer("SecLayer");
    m_overrideNodeIndex = owner->pModel ? Tools_GetMatchingNodeIndex(owner->pModel, "z_Spine01") : -1;
    // Actors without the strafe ability stop here with their layer and spine index set, but get no
    // blends or arm look-ats.
    if (!strafe || !animator || !d) return;
    if (const StrafeIdleAnims* idle = d->pStrafeIdleAnims) {
        pStrafeAnimSequencer_IdleFrontLeft = animator->CreateSynchedBlend(idle->pLeft, idle->pForward);
        pStrafeAnimSequencer_IdleFrontRight = animator->CreateSynchedBlend(idle->pRight, idle->pForward);
    }
    if (const StrafeRunAnims* run = d->pStrafeRunAnims) {
        // The order within each pair matters: StrafeRunSector's weight is the share of the first
        // animation, so swapping a pair would play the opposite end of its sector.
        pStrafeAnimSequencer_RunFrontLeft = animator->CreateSynchedBlend(run->pLeft, run->pForward);
        pStrafeAnimSequencer_RunFrontRight = animator->CreateSynchedBlend(run->pRight, run->pForward);
        pStrafeAnimSequencer_RunBackLeft = animator->CreateSynchedBlend(run->pLeft, run->pBackLeft);
        pStrafeAnimSequencer_RunBackRight = animator->CreateSynchedBlend(run->pRight, run->pBackRight);
        pStrafeAnimSequencer_RunBackLeftBack = animator->CreateSynchedBlend(run->pBackLeft, run->pBack);
        pStrafeAnimSequencer_RunBackRightBack = animator->CreateSynchedBlend(run->pBackRight, run->pBack);
    }
    MakeArmLookAt(this, 0, animator, "r_Weapon01", "z_R_Prop2", "LookAt1", "z_Spine03", ADLA_HeadingPitch);
    // Guns are counted just once, at construction, so a second gun picked up later brings no left
    // arm look-at.
    if (CarriesTwoGuns(owner))
        MakeArmLookAt(this, 1, animator, "r_Weapon02", "z_L_Prop2", "LookAt2", "z_L_Forearm", ADLA_Free);
    if (Animation* anim = owner->pModel ? QVModel_GetAnimation(owner->pModel) : nullptr) anim->EnableCustomMatrices(true, false);
    // MakeArmLookAt set both limits to pi; the first is narrowed to 60 degrees once the arms are
    // made.
    for (CQVAnimSourceData* src : pStrafeLookAt)
        if (src) static_cast<QVAnimDataLookAt*>(src)->SetAngleLimits(kPi / 3.0f, kPi);
}

StrafeAbility::~StrafeAbility() {
    Animator* animator = m_pOwner ? m_pOwner->pAnimator : nullptr;
    // The constructor makes blends, layer and look-ats only with an animator, so without one there
    // is nothing of them to release. The owner must still exist at this point.
    if (!animator) return;
    QVAnimSequencer** const blends[] = {
        &pStrafeAnimSequencer_IdleFrontLeft, &pStrafeAnimSequencer_IdleFrontRight,
        &pStrafeAnimSequencer_RunFrontLeft,  &pStrafeAnimSequencer_RunFrontRight,
        &pStrafeAnimSequencer_RunBackLeft,   &pStrafeAnimSequencer_RunBackRight,
        &pStrafeAnimSequencer_RunBackLeftBack, &pStrafeAnimSequencer_RunBackRightBack};
    for (QVAnimSequencer** b : blends) {
        // The animator must not keep playing a freed blend.
        if (*b && animator->pCurrentSequencer == *b) animator->pCurrentSequencer = nullptr;
        animator->DestroySynchedBlend(b);
    }
    if (m_pLayer) animator->DestroyLayer(m_pLayer);
    m_pLayer = nullptr;
    for (CQVAnimSourceData*& src : pStrafeLookAt) QVAnimDataLookAt::Destroy(&src);
    for (QVAnimControl*& control : pLookAtControl) {
        if (control) animator->DestroyControl(&control);
        control = nullptr;
    }
}

void StrafeAbility_UpdateWeight(StrafeAbility* a, float dt) {
    if (!a) return;
    // fDesiredWeight is the goal and both arms get the same eased value, so writing the goal fades
    // the look-ats instead of switching them.
    a->fActualWeight = TZMath_Smooth<float>(a->fActualWeight, a->fDesiredWeight, 5.0f, dt);
    for (QVAnimControl* control : a->pLookAtControl)
        if (control) QVAnimControl_SetWeight(control, a->fActualWeight);
}

QVVector3 StrafeRightAxis(const Actor* a) {
    const Matrix* m = a->pModel ? QVModel_GetWorldMatrix(a->pModel) : a->pLocalToWorld;
    return m ? -m->XAxis3() : QVVector3(-1.0f, 0.0f, 0.0f);
}

float StrafeAngle(const QVVector3& a, const QVVector3& m, const QVVector3& s) {
    // All three vectors should be unit length, with m and s at right angles. The clamp on q keeps
    // rounding errors from pushing std::acos out of its domain, which would give NaN.
    const float p = std::clamp(a.Dot(m), -1.0f, 1.0f);
    const float q = std::clamp(-a.Dot(s), -1.0f, 1.0f);
    float theta = std::acos(q) - kPi / 2.0f;
    // The arc cosine alone covers just the front half, so a negative p mirrors the angle to the
    // back. With a equal to m the result is 0, equal to s it is pi / 2, and directly opposite m it
    // is -pi.
    if (p < 0.0f) theta = q < 0.0f ? kPi - theta : -kPi - theta;
    return theta;
}

StrafeRunBlend StrafeRunSector(StrafeAbility* s, float theta) {
    // The sectors are 90 degrees wide in front and 45 behind. At 3 pi / 8 the front-left blend
    // gets 0.75; at 5 pi / 8 the back-left one gets 0.5. Neighbouring sectors meet on the same
    // animation, which keeps the change of blend smooth: at pi / 2 both sides are all left.
    const float q = kPi / 4.0f, h = kPi / 2.0f;
    if (theta >= 0.0f && theta < h) return {s->pStrafeAnimSequencer_RunFrontLeft, Clamp01(theta / h)};
    if (theta > -h && theta < 0.0f) return {s->pStrafeAnimSequencer_RunFrontRight, Clamp01(-theta / h)};
    if (theta >= h && theta < 3.0f * q) return {s->pStrafeAnimSequencer_RunBackLeft, Clamp01(1.0f - (theta - h) / q)};
    if (theta > -3.0f * q && theta <= -h)
        return {s->pStrafeAnimSequencer_RunBackRight, Clamp01(1.0f - (-(theta + h)) / q)};
    if (theta >= 3.0f * q) return {s->pStrafeAnimSequencer_RunBackLeftBack, Clamp01(1.0f - (theta - 3.0f * q) / q)};
    return {s->pStrafeAnimSequencer_RunBackRightBack, Clamp01((kPi + theta) / q)};
}

// ---------------------------------------------------------------------------
// Aiming

void Actor::StrafeAimWeapon(const QVVector3& dir, float* yawDiff, bool clamp) {
    StrafeAbility* s = pStrafeAbility;
    if (!s) return;
    const float dt = gUpdateTimeDelta;
    QVVector3 d = dir;
    // dir should be unit length, as its dot product is read as a cosine. Beyond 60 degrees the
    // facing itself is turned by 60 toward the requested side, so an aim 100 degrees off ends up
    // 60 degrees off, at the facing's height.
    if (clamp) {
        const QVVector3 f = GetFacing();
        if (std::acos(std::clamp(d.Dot(f), -1.0f, 1.0f)) > kMaxAimOffFacing)
            d = TurnAboutVertical(f, d.Dot(StrafeRightAxis(this)) > 0.0f ? -kMaxAimOffFacing : kMaxAimOffFacing);
    }
    QVVector3 muzzle = Muzzle(this);
    GameEntity* softLock = nullptr;
    CalculateSoftLock(d, &softLock, &muzzle);
    // Measured before the smoothed direction moves, so the caller gets the whole turn outstanding
    // at the start of the frame.
    const float delta = TZMath_GetSmallestAngle(TZMath_GetYaw(s->vSmoothFaceDir), TZMath_GetYaw(d));

    const bool reticle = Reticle_IsOn(this);
    if (reticle)
        s->vSmoothFaceDir = TZMath_Slerp(s->vSmoothFaceDir, d, std::clamp(10.0f * dt, 0.0f, 1.0f));
    else
        s->vSmoothFaceDir = TZMath_GetDirection(
            TZMath_TurnToAngle(TZMath_GetYaw(s->vSmoothFaceDir), TZMath_GetYaw(d), kAimTurnRate, dt));

    float pitch;
    // A reticle outranks the soft lock, which outranks the slope of the ground.
    if (reticle) {
        pitch = TZMath_GetPitch(-Unit(m_reticle->m_worldPos - muzzle));
    } else if (softLock) {
        MsgVector ask(MSG_GetAttackPos, QVVector3::zero);
        softLock->Message(&ask);
        pitch = TZMath_GetPitch(-Unit(ask.vValue - muzzle));
    } else {
        pitch = SlopePitch(this, s->vSmoothFaceDir);
    }
    // Two half steps of 4 * dt each. At 40 frames a second k is 0.1 and the pair closes 19 percent
    // of the gap; the cap at 1 stops a long frame from overshooting.
    const float k = std::min(0.5f * 8.0f * dt, 1.0f);
    s->fWeaponPitch += k * (pitch - s->fWeaponPitch);
    s->fWeaponPitch += k * (pitch - s->fWeaponPitch);

    Matrix m = Matrix::identity;
    TZMath_BuildMatrixFromFwd(&m, s->vSmoothFaceDir);
    Matrix tilt = Matrix::identity;
    // The tilt goes around the x axis of the already turned frame, so it is multiplied in after m;
    // around the world's x axis it would roll the weapon whenever the actor faces sideways.
    tilt.SetRotateAroundAxis(m.XAxis3(), s->fWeaponPitch);
    Matrix aimed = Matrix::identity;
    aimed.Multiply3x3(&m, &tilt);
    const QVVector3 aim = Unit(-aimed.ZAxis3());

    // Both arms share one target. Without a reticle it lies so far out that the lines from two
    // guns are practically parallel; with one, the target eases over instead of jumping.
    for (QVAnimControl* control : s->pLookAtControl) {
        if (!control) continue;
        QVAnimLookAt_SetTargetPosition(
            control, reticle ? TZMath_Smooth<QVVector3>(QVAnimLookAt_GetTargetPosition(control),
                                                        m_reticle->GetTargetPos(), 10.0f, dt)
                             : muzzle + aim * kAimDistance);
    }
    if (yawDiff) *yawDiff = delta;
}

void Actor::CalculateSoftLock(const QVVector3& aim, GameEntity** out, QVVector3* from) {
    // The result is cleared before the other exits, so returning early means no target.
    if (!out) return;
    *out = nullptr;
    if (!pTargetting) return;
    const QVVector3 origin = from ? *from : GetPosition();
    const bool player = pBrain && pBrain->IsPlayerBrain();
    if (player) {
        // This target and the locked one below are taken as they are, with no test of angle or
        // health.
        if (GameEntity* e = Held(pTargetting->targetDataAttack.hCurrentTarget)) {
            *out = e;
            return;
        }
    } else if (GameEntity* e = Held(GetRangedTargetData()->hLockedTarget)) {
        *out = e;
        return;
    }
    GameEntity* candidate = Held(GetRangedTargetData()->hCurrentTarget);
    if (!candidate || IsDeadActor(candidate)) return;
    QVVector3 to = EntityPosition(candidate) - origin;
    // Height is dropped so the cone test is about heading alone; aim should be close to level for
    // the same reason.
    to.y = 0.0f;
    const ActorTemplateReflect* t = GetTemplateReflect();
    const float angle = (t ? t->fSoftLockAngle : 11.0f) * (kPi / 180.0f);
    // Outside the cone only a player loses the target.
    if (Unit(to).Dot(aim) > std::cos(angle) || !player) *out = candidate;
}

void Actor::UpdateTargetLock() {
    const TargetDataAttack* rangedData = GetRangedTargetData();
    if (!rangedData) return;
    const TargetDataAttack& ranged = *rangedData;
    // The raw pointer is tested here, not the handle's validity, so that a lock on a vanished
    // target still gets in and is released.
    if (IsTargetLocked(kRangedLockBit) && ranged.hLockedTarget.pEntity) {
        // A target that no longer exists is no more enabled than a switched-off one.
        GameEntity* target = Held(ranged.hLockedTarget);
        const LOSReadable* los = target ? LosTo(this, target) : nullptr;
        if (!target || !Entity_IsEnabledInWorkingChunk(target) || (los && !los->bVisible) || IsDeadActor(target))
            UnlockTarget(kRangedLockBit);
        // A frame that drops a lock takes no new one; that waits for the next call.
        return;
    }
    GameEntity* candidate = Held(ranged.hCurrentTarget);
    if (candidate && !IsTargetLocked(kRangedLockBit)) {
        const LOSReadable* los = LosTo(this, candidate);
        // Taking a lock demands a record that says visible, while keeping one merely demands that
        // no record says hidden.
        if (los && los->bVisible) LockTarget(kRangedLockBit);
    }
}

void Actor::SetTargetLock() {
    const TargetDataAttack* ranged = GetRangedTargetData();
    // Locks without the line of sight that UpdateTargetLock asks for; its next call may drop the
    // lock again if a record shows the target hidden.
    if (ranged && Held(ranged->hCurrentTarget)) LockTarget(kRangedLockBit);
}
