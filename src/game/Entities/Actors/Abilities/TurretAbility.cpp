/*
 * Turns a turret part of an actor's model toward a target, by one of two paths that Setup picks
 * from the rotation type. The two "New" types rotate a single node directly through a custom
 * matrix; the others hand a target point to a look-at control of the animator. Setup has to come
 * first, because Update does nothing without an owner and a turret record. On the look-at path
 * Update settles whether the turret is under control, lets the target mode choose a point, and
 * eases yaw and pitch toward it. The yaw is kept relative to the owner's, so the turret turns
 * along with its carrier.
 */
#include "game/Entities/Actors/Abilities/TurretAbility.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/Animation/Animator.h"
#include "game/Animation/QVAnimDataLookAt.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Messages/GameMessages.h"
#include "game/UI/Hud/Reticle.h"
#include "gameplay/TZMath.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {
constexpr float kPi = 3.14159f, kTwoPi = 6.28319f;
// Directions become look-at points by going this far out from the turret or its owner.
constexpr float kLookDistance = 4000.0f;
// -100 or less: no limit.
constexpr float kNoLimit = -100.0f;
constexpr float kDegToRad = 0.0174533f;
// The values of m_targetMode. Auto and manual replace each other in Update according to the stick;
// the others are not left by any code here. Both back modes act alike.
enum : unsigned int { kModeAuto = 0, kModeManual = 1, kModeForce = 2, kModeBack = 3, kModeBack2 = 4, kModeSpin = 5 };

bool Ends(const char* s, const char* tail) {
    if (!s || !tail) return false;
    // The tail is compared without regard to case against the last m characters: for "Bip_Turret"
    // and "turret" the lengths are 10 and 6, so the comparison starts at index 4. A tail longer
    // than the string never matches.
    const size_t n = strlen(s), m = strlen(tail);
    return m <= n && Str_CompareIgnoreCase(s + (n - m), tail) == 0;
}
// The first node (or ref point) whose name ends in the given name, -1 when none.
int NodeBySuffix(QVModel* model, const char* name) {
    Animation* anim = model ? QVModel_GetAnimation(model) : nullptr;
    if (!anim || !name) return -1;
    for (int i = 0; i < anim->GetNmbrOfNodes(); i++)
        if (Ends(anim->GetNodeName(i), name)) return i;
    return -1;
}
int RefPointBySuffix(QVModel* model, const char* name) {
    if (!model || !name) return -1;
    for (int i = 0; i < QVModel_GetNmbrOfRefPoints(model); i++)
        if (Ends(QVModel_GetRefPointName(model, i), name)) return i;
    return -1;
}
// Gives null for a null source as well as for one of another kind, so callers test the result.
QVAnimDataLookAt* LookAt(CQVAnimSourceData* s) { return dynamic_cast<QVAnimDataLookAt*>(s); }
const char* TemplateName(const Actor* a) {
    const ActorDescriptor* d = a->Descriptor();
    return d ? d->pName : nullptr;
}
bool NamedIgnoringCase(const char* a, const char* b) { return a && Str_CompareIgnoreCase(a, b) == 0; }
const char* LevelName() {
    World* w = World::Get();
    return w && w->pCurrLevel ? w->pCurrLevel->pName : nullptr;
}
// The attack position of a valid entity.
QVVector3 AttackPos(GameEntity* e) {
    MsgVector ask(MSG_GetAttackPos, QVVector3::zero);
    e->Message(&ask);
    return ask.vValue;
}
// Takes one turn off an angle above pi, so 3.5 becomes -2.78319; other angles pass unchanged.
float Wrap(float a) { return a > kPi ? a - kTwoPi : a; }
// A limit in use must not be negative, because std::clamp needs its lower bound to be no greater
// than its upper one.
float Clamp(float a, float limit) { return limit > kNoLimit ? std::clamp(a, -limit, limit) : a; }
}  // namespace

void QVAnimSourceData_SetLookAtUpAxis(CQVAnimSourceData* source, const QVVector3& up) {
    // The axis is stored twice, in the source and in its nested node data, and both copies are
    // kept equal.
    if (QVAnimDataLookAt* s = LookAt(source)) s->upAxis = s->nodeLookAt.upAxis = up;
}

TurretAbility::~TurretAbility() {
    // The control was made from the look-at source, so it goes first, while the source still
    // exists. The owner is dereferenced here and must outlive this object.
    if (m_pControl && m_pOwner && m_pOwner->pAnimator) m_pOwner->pAnimator->DestroyControl(&m_pControl);
    m_pControl = nullptr;
    QVAnimDataLookAt::Destroy(&m_pLookAt);
    // Only undone when Setup switched custom matrices on, so a setting made by someone else is
    // left alone.
    if (m_customMatricesEnabled && m_pOwner) m_pOwner->EnableCustomMatrices(false);
}

// Keeps the pointer to the record instead of a copy: Update goes on reading limits, offset and
// rotation type from it, so the record has to live as long as the ability.
void TurretAbility::Setup(Actor* owner, TurretData* data) {
    m_pOwner = owner;
    m_pTurret = data;
    if (!owner || !data) return;
    xAction = data->bUseLeftStick ? GIA_LeftXDir : GIA_RightXDir;
    yAction = data->bUseLeftStick ? GIA_LeftYDir : GIA_RightYDir;
    m_maxRotSpeed = data->maxRotSpeed;
    if (data->rotateType == TRT_YawNew || data->rotateType == TRT_PitchNew) {
        if (!m_customMatricesEnabled) {
            owner->EnableCustomMatrices(true);
            m_customMatricesEnabled = true;
        }
        // Names match by their ending. If no node matches, the index stays -1 and
        // UpdateCustomMatrix returns without turning anything.
        m_turretNodeIndex = NodeBySuffix(owner->pModel, data->pLookNodeName);
        m_turretRefIndex = RefPointBySuffix(owner->pModel, data->pAttachRefName);
        m_fInitialYaw = 0.0f;
        m_bOverride = false;
        // Only the yaw type reads this angle while the override is on; the pitch type has a fixed
        // override angle of its own.
        m_fOverrideTargetAngle = data->rotateType == TRT_YawNew ? kPi : 0.0f;
        m_pitch = m_currentYaw = m_currentPitch = 0.0f;
        m_pLookAt = nullptr;
        m_pControl = nullptr;
        return;
    }
    m_pLookAt = QVAnimDataLookAt::Create(data->pLookNodeName, "Turret", data->lookAtDir, data->numBonesAffected, nullptr);
    // An up axis must not run parallel to the look direction. When the two are within about 8
    // degrees (a dot product of 0.99 or more), the negated forward axis stands in for up.
    QVAnimSourceData_SetLookAtUpAxis(m_pLookAt, data->lookAtDir.Dot(QVVector3::up) >= 0.99f ? -QVVector3::forward
                                                                                           : QVVector3::up);
    if (QVAnimDataLookAt* s = LookAt(m_pLookAt)) s->rotationFreedom = s->nodeLookAt.rotationFreedom = ADLA_HeadingPitch;

    const char* type = TemplateName(owner);
    if (NamedIgnoringCase(type, "V_GLYD") || NamedIgnoringCase(type, "V_GLYD_Mirabet")) {
        const char* level = LevelName();
        const bool locked = level && (!strcmp(level, "TS3_11") || !strcmp(level, "NV2_08"));
        if (QVAnimDataLookAt* s = LookAt(m_pLookAt))
            s->SetAngleLimits(locked ? 0.0f : data->maxYaw, locked ? 0.0f : data->maxYaw);
        data->maxYaw = data->maxPitch = kNoLimit;
    }
    m_pControl = m_pLookAt && owner->pAnimator ? owner->pAnimator->CreateControl(m_pLookAt) : nullptr;
    // This type also gets its limits on the control itself, besides the clamping done in Update.
    if (m_pControl && NamedIgnoringCase(type, "v_RWLK")) {
        QVAnimControl_SetMaxPitch(m_pControl, data->maxPitch);
        QVAnimControl_SetMaxYaw(m_pControl, data->maxYaw);
    }
    if (m_pLookAt) m_pLookAt->SetActive(true);

    // Starts with a point straight ahead of the owner, so the control has a valid target before
    // the first Update.
    m_targetPos = owner->GetPosition() + owner->GetFacing() * kLookDistance;
    if (m_pControl) QVAnimLookAt_SetTargetPosition(m_pControl, m_targetPos);
    m_autoTimer = m_oldYaw = m_pitch = m_currentYaw = 0.0f;
    m_targetMode = kModeAuto;
    m_forceTargetPos = QVVector3::zero;

    m_turretNodeIndex = NodeBySuffix(owner->pModel, data->pLookNodeName);
    // UpdateForce turns this matrix and keeps its translation, which makes the node's position
    // taken here the pivot of the force mode.
    m_forceData.mTurretMatrix = Matrix::identity;
    m_forceData.mTurretMatrix.SetRotationYaw(-kPi);
    if (m_turretNodeIndex >= 0) m_forceData.mTurretMatrix.SetTranslation(owner->GetNodeWorldMatrix(m_turretNodeIndex).Translation3());
    m_fSpinValue = 0.0f;
    // Negative times make UpdateSpin treat its phase as over on the first call. That call only
    // flips a spin of 0 and marks the opposite phase; the second call then draws the first random
    // speed and duration.
    m_fSpinTime = m_fCurrentSpinTime = -1.0f;
    m_bSpinOpposite = false;
    m_bControlStatus = true;
    m_bLastControlStatusSet = false;
}

void TurretAbility::SetControlStatus(bool on) {
    // Logs real changes only, while the status and the source's active flag below are written on
    // every call.
    if (on != m_bControlStatus && m_pOwner && m_pTurret)
        OSReport("Turret: the turret on %s of %s %d %s\n", m_pTurret->pLookNodeName ? m_pTurret->pLookNodeName : "its body",
                 QVProp_TypeName(m_pOwner), m_pOwner->uniqueID, on ? "takes aim again" : "stops aiming");
    m_bControlStatus = on;
    if (m_pLookAt) m_pLookAt->SetActive(on);
}

void TurretAbility::FireWeapon() {
    AttachedItem* item = m_pOwner ? m_pOwner->GetActiveItem() : nullptr;
    const AttachedItemTemplateReflect* t = item ? item->GetTemplateReflect() : nullptr;
    // The active item is fired only if its template marks it as a turret weapon; with any other
    // item in hand the call does nothing.
    if (t && t->bTurretWeapon) m_pOwner->UpdateWeapons(false, false, true, false);
}

// The turned pose appears at once because the current animation is evaluated again after Update,
// without waiting for the next animation step. Update runs in full here, so its timers and
// smoothing also advance by one time step.
void TurretAbility::RotateInstantly(float angle) {
    m_currentYaw = TZMath_NormaliseAngle(m_currentYaw + angle);
    Update();
    Animator* a = m_pOwner ? m_pOwner->pAnimator : nullptr;
    QVAnimScript* script = a ? a->pAnimScr : nullptr;
    if (script && script->currAnim.pQVAnim && m_pOwner->pModel)
        script->Animate(QVModel_GetAnimation(m_pOwner->pModel), -1, nullptr);
}

// Expects an owner and a record, which Update has checked. Rotates the node about its own origin,
// with a yaw or a pitch depending on the rotation type.
void TurretAbility::UpdateCustomMatrix() {
    Actor* owner = m_pOwner;
    QVModel* model = owner->pModel;
    Animation* anim = model ? QVModel_GetAnimation(model) : nullptr;
    if (!anim || m_turretNodeIndex < 0) return;
    const float dt = gUpdateTimeDelta;
    // The frame that directions to the target are measured from: the attach ref point when one was
    // found, otherwise the actor's own matrix.
    Matrix R = owner->pLocalToWorld ? *owner->pLocalToWorld : Matrix::identity;
    if (m_turretRefIndex >= 0) QVModel_CalculateRefPointWorldMatrix(model, m_turretRefIndex, &R);
    GameEntity* target = nullptr;
    if (const TargetDataAttack* ranged = owner->GetRangedTargetData())
        if (ranged->hCurrentTarget.IsValid()) target = ranged->hCurrentTarget.pEntity;
    // The zero stands for no target and is not used as a position, since both branches that read T
    // test the target first.
    const QVVector3 T = target ? AttackPos(target) : QVVector3::zero;
    const QVVector4 o = anim->GetNodeOrigin(m_turretNodeIndex);
    const QVVector3 origin(o.x, o.y, o.z);
    Matrix toOrigin = Matrix::identity, turn = Matrix::identity, custom;
    toOrigin.SetTranslation(-origin);
    if (m_pTurret->rotateType == TRT_YawNew) {
        float wanted = m_currentYaw;
        AttachedItem* item = owner->GetActiveItem();
        if (m_bOverride) {
            wanted = m_fOverrideTargetAngle;
        } else if (target && item && item->pLocalToWorld) {
            QVVector3 toItem = item->pLocalToWorld->Translation3() - R.Translation3();
            toItem.Normalise();
            // Corrects by the error of the weapon itself: if the item lies at yaw 0.2 from the
            // mount and the target at 0.7, the wanted yaw is the current one plus 0.5. Without a
            // target or an item the turret holds its yaw.
            wanted = m_currentYaw + TZMath_GetSmallestAngle(TZMath_GetYaw(toItem), TZMath_GetYaw(T - R.Translation3()));
        }
        m_currentYaw = TZMath_SmoothToAngle(m_currentYaw, wanted, 1.0f, dt);
        turn.SetRotationYaw(m_currentYaw);
    } else {
        float wanted = 0.0f;
        if (m_bOverride) {
            wanted = -0.436332f;
        } else if (target) {
            QVVector3 d = T - R.Translation3();
            d.Normalise();
            // Only downward pitch is used. For a target 30 degrees below, d.y is -0.5, the angle
            // 0.523599 less 0.137881 is 0.385718, and the wanted pitch is -0.385718. A target
            // above clamps to 0, and a steep one stops at -0.785398. The inner clamp keeps
            // rounding from taking asin out of its domain.
            wanted = -std::clamp(-std::asin(std::clamp(d.y, -1.0f, 1.0f)) - 0.137881f, 0.0f, 0.785398f);
        }
        m_currentPitch = TZMath_SmoothToAngle(m_currentPitch, wanted, 1.0f, dt);
        // The record gives a heading in degrees; the added quarter turn makes the axis
        // perpendicular to it, so the node tips along that heading.
        const QVVector3 axis = TZMath_GetDirection(m_pTurret->pitchPivotAxis * kDegToRad + 1.5707963f);
        turn.SetRotateAroundAxis(axis, m_currentPitch);
    }
    // Completes the turn about the node's origin: toOrigin moves the origin to zero, turn rotates
    // and moves it back. Without the pair the node would swing round the zero point of the model.
    turn.SetTranslation(origin);
    custom.Multiply(&toOrigin, &turn);
    anim->SetCustomMatrix(m_turretNodeIndex, &custom, AMP_PreMultiply, false);
}

void TurretAbility::UpdateForce() {
    ForceControlData& f = m_forceData;
    const float dt = gUpdateTimeDelta;
    if (f.fYawDelta != 0.0f) {
        // Pushes the yaw in the direction of fYawDelta until it has moved that far from fOrigYaw,
        // then snaps to fTargetYaw. With a steady speed of 2, a step of 0.1 and a delta of 0.5, it
        // moves 0.2, then 0.4, and snaps on the third step.
        f.fTurretYaw += (f.fYawDelta < 0.0f ? -f.fForceSpeed : f.fForceSpeed) * dt;
        const float moved = f.fTurretYaw - f.fOrigYaw;
        if ((f.fYawDelta < 0.0f && moved <= f.fYawDelta) || (f.fYawDelta > 0.0f && moved >= f.fYawDelta)) {
            f.fTurretYaw = f.fTargetYaw;
            f.fYawDelta = 0.0f;
        }
    }
    if (f.fTurretSpeed > 0.0f) {
        // Drifts back toward the rest yaw without passing it.
        if (f.fTurretYaw < kPi) f.fTurretYaw = std::min(kPi, f.fTurretYaw + f.fTurretSpeed * dt);
        else if (f.fTurretYaw > kPi) f.fTurretYaw = std::max(kPi, f.fTurretYaw - f.fTurretSpeed * dt);
    }
    // The position is read before the rotation is set and written back after it, so the pivot
    // stays the same whatever the rotation call does to the matrix.
    const QVVector3 at = f.mTurretMatrix.Translation3();
    f.mTurretMatrix.SetRotationYaw(f.fTurretYaw);
    f.mTurretMatrix.SetTranslation(at);
    if (m_pControl) QVAnimLookAt_SetTargetPosition(m_pControl, at + f.mTurretMatrix.ZAxis3());
    // The return speed builds up to at most 0.8 while the push speed fades to no less than 0. Both
    // change after use, so they take effect from the next step.
    f.fTurretSpeed = std::min(0.8f, f.fTurretSpeed + f.fSpeedBuild * dt);
    f.fForceSpeed = std::max(0.0f, f.fForceSpeed - f.fSpeedDecay * dt);
}

// Spins in pairs of phases: one way for a random time, then back at the same speed for the same
// time. A speed of 5 for 0.2 swings about 1 radian out and 1 back.
void TurretAbility::UpdateSpin(const QVVector3& node, float yaw) {
    const float dt = gUpdateTimeDelta;
    m_fCurrentSpinTime -= dt;
    m_currentYaw += m_fSpinValue * dt;
    if (m_fCurrentSpinTime <= 0.0f) {
        if (!m_bSpinOpposite) {
            m_bSpinOpposite = true;
            m_fSpinValue = -m_fSpinValue;
        } else {
            m_bSpinOpposite = false;
            m_fSpinTime = QVRand_Float(&gViewSeed, 0.1f, 0.4f);
            m_fSpinValue = QVRand_Float(&gViewSeed, 4.0f, 9.0f);
            if (QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 1)) m_fSpinValue = -m_fSpinValue;
        }
        m_fCurrentSpinTime = m_fSpinTime;
    }
    // Together these two lines keep the yaw between 0 and a full turn: 7 becomes 0.71681, 4 drops
    // to -2.28319 and comes back to 4, and -1 becomes 5.28319.
    if (m_currentYaw > kPi) m_currentYaw -= kTwoPi;
    if (m_currentYaw < 0.0f) m_currentYaw += kTwoPi;
    // The owner's turn since the last call is added once more, so the point leads a turning owner
    // by one step.
    const QVVector3 L = node + TZMath_GetDirection(m_currentYaw + yaw + (yaw - m_oldYaw)) * kLookDistance;
    if (m_pControl) QVAnimLookAt_SetTargetPosition(m_pControl, L);
    m_oldYaw = yaw;
}

void TurretAbility::Update() {
    Actor* owner = m_pOwner;
    TurretData* data = m_pTurret;
    if (!owner || !data) return;
    const unsigned int rt = data->rotateType;
    if (rt == TRT_YawNew || rt == TRT_PitchNew) {
        UpdateCustomMatrix();
        return;
    }
    const float dt = gUpdateTimeDelta;
    Animator* animator = owner->pAnimator;

    // Who controls it: off on a wall (and back as it was afterwards), else the animation's events.
    if (owner->IsOnAWall()) {
        // Saved on the first wall frame only; a later save would record the off state set just
        // below and the turret would not come back.
        if (!m_bLastControlStatusSet) {
            m_bLastControlStatus = m_bControlStatus;
            m_bLastControlStatusSet = true;
        }
        if (m_bControlStatus) SetControlStatus(false);
    } else if (m_bLastControlStatusSet) {
        SetControlStatus(m_bLastControlStatus);
        m_bLastControlStatusSet = false;
    } else if (animator) {
        // Events are read only off the wall and not in the frame that restores the saved status,
        // so they cannot override that restore.
        if (!m_bControlStatus && animator->GetEventState("EnableTurrets")) SetControlStatus(true);
        else if (m_bControlStatus && animator->GetEventState("DisableTurrets")) SetControlStatus(false);
    }
    if (owner->HasAbility2(AA2_TrispindleMekkan) && owner->ActorOnJumpTarget()) {
        if (m_bControlStatus) SetControlStatus(false);
        return;
    }

    const QVVector3 N = m_turretNodeIndex >= 0 ? owner->GetNodeWorldMatrix(m_turretNodeIndex).Translation3()
                                               : owner->GetPosition();
    const float Y = owner->fYaw;
    IBrain* brain = owner->pBrain;
    // True only with a brain, which is why the manual mode can use the brain without another
    // check.
    const bool stick = brain && std::fabs(brain->GetState(yAction)) + std::fabs(brain->GetState(xAction)) > 0.0f;
    switch (m_targetMode) {
    case kModeAuto: {
        Actor* driver = owner->GetMountDriver();
        Actor* who = driver ? driver : owner;
        GameEntity* target = nullptr;
        // A driver's ranged target takes precedence over the owner's, so a mounted turret follows
        // whoever steers it.
        if (const TargetDataAttack* ranged = who->GetRangedTargetData())
            if (ranged->hCurrentTarget.IsValid()) target = ranged->hCurrentTarget.pEntity;
        const ActorTemplateReflect* dt2 = driver ? driver->GetTemplateReflect() : nullptr;
        if (target && brain && brain->IsEnabled()) m_targetPos = AttackPos(target);
        else if (dt2 && dt2->eGameActorType == GAT_WeaverMekkan && brain)
            m_targetPos = N + brain->GetMoveDirection() * kLookDistance;
        else m_targetPos = N + owner->GetFacing() * kLookDistance;
        if (stick) {
            // The switch counts from the next call; this frame still aims at the automatic target
            // chosen above.
            m_targetMode = kModeManual;
            m_autoTimer = 1.0f;
        }
        break;
    }
    case kModeManual:
        if (stick) {
            m_autoTimer = 1.0f;
            m_targetPos = N + brain->GetFaceDirection() * kLookDistance;
        } else {
            // After the stick is released the last manual target is held until the timer of 1 runs
            // out.
            m_autoTimer -= dt;
            if (m_autoTimer <= 0.0f) m_targetMode = kModeAuto;
        }
        break;
    case kModeForce:
        UpdateForce();
        // Force and spin set the control's target themselves, so they skip the easing and the
        // reticle below.
        return;
    case kModeBack:
    case kModeBack2:
        m_targetPos = N - owner->GetFacing() * kLookDistance;
        break;
    case kModeSpin:
        UpdateSpin(N, Y);
        return;
    default:
        break;
    }

    QVVector3 L;
    if (rt & TRT_Yaw) {
        const float rel = TZMath_GetSmallestAngle(Y, TZMath_GetYaw(m_targetPos - N));
        const float e = TZMath_GetSmallestAngle(m_currentYaw, rel);
        // Eases by a share of the remaining error and never past it: an error of 0.4 at speed 5
        // and a step of 0.1 moves 0.2, while speed 20 would give 0.8 and is cut to 0.4.
        const float step = std::min(std::fabs(e), std::fabs(e) * m_maxRotSpeed * dt);
        m_currentYaw = Wrap(m_currentYaw + (e < 0.0f ? -step : step));
        m_currentYaw = Clamp(m_currentYaw, data->maxYaw);
        L = N + TZMath_GetDirection(m_currentYaw + Y + (Y - m_oldYaw)) * kLookDistance;
    } else {
        L = owner->GetPosition() + owner->GetFacing() * kLookDistance;
    }
    L.y += data->yOffset;
    if (rt & (TRT_YawNew | TRT_PitchNew)) {
        L = m_targetPos;
    } else if (rt & TRT_Pitch) {
        const QVVector3 d = m_targetPos - N;
        if (data->bUseOldPitchCalculation) {
            // Uses the pitch left by the previous call; the value smoothed below shows in the aim
            // one call later.
            L.y += kLookDistance * TZMath_GetDirection(0.0f, m_pitch).y;
            m_pitch = TZMath_SmoothToAngle(m_pitch, TZMath_GetSmallestAngle(m_pitch, TZMath_GetPitch(d)), m_maxRotSpeed, dt);
            m_pitch = Clamp(Wrap(m_pitch), data->maxPitch);
        } else {
            m_pitch = TZMath_SmoothToAngle(m_pitch, -TZMath_GetPitch(d), m_maxRotSpeed, dt);
            m_pitch = Clamp(Wrap(m_pitch), data->maxPitch);
            Matrix facing = Matrix::identity, pitch = Matrix::identity, aim = Matrix::identity;
            // The facing comes from the yaw result with the height offset already in it. If no
            // matrix can be built from that direction, L keeps its value without the pitch.
            if (TZMath_BuildMatrixFromFwd(&facing, QVMath_Normalize(L - N))) {
                pitch.SetRotationPitch(m_pitch);
                aim.Multiply3x3(&pitch, &facing);
                // Places the point along the negated Z axis at the target's own distance,
                // replacing the long look distance.
                L = N - aim.ZAxis3() * d.Magnitude();
            }
        }
    }
    // A reticle's point wins over the computed one, but yaw and pitch have still been advanced, so
    // aiming goes on from current angles once the reticle is gone.
    if (m_pControl) QVAnimLookAt_SetTargetPosition(m_pControl, m_pReticle ? m_pReticle->GetTargetPos() : L);
    m_oldYaw = Y;
}
