/*
 * Turns an actor's head toward an entity or an override point by moving a look-at target that an
 * animation control follows. Update keeps a yaw relative to the body and a pitch, eases or limits
 * them, and turns them back into a world point at the kept distance. A target is held for a
 * limited time, after which the weight fades out and the ability switches itself off. Init must
 * have made a source from the template's head data, or Update does nothing.
 */
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Animation/QVAnimDataLookAt.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"

namespace {

constexpr float kHeadPi = 3.14159265358979f;
// Closer than this, the point is looked at level, at this distance.
constexpr float kHeadNearDistance = 100.0f;

// asin of a sine read from the template, kept within [-1, 1] so that a value
// out of range limits fully rather than giving NaN.
float SineToAngle(float s) { return std::asin(s < -1.0f ? -1.0f : s > 1.0f ? 1.0f : s); }

QVAnimDataLookAt* LookAtOf(CQVAnimSourceData* s) { return static_cast<QVAnimDataLookAt*>(s); }

bool IsHarrier(Actor* a) {
    const ActorTemplateReflect* t = a ? a->GetTemplateReflect() : nullptr;
    return t && t->eGameActorType == GAT_HarrierMekkan;
}

}  // namespace

HeadLookAtAbility::HeadLookAtAbility(Actor* actor) {
    const ActorTemplateReflect* t = actor ? actor->GetTemplateReflect() : nullptr;
    Init(actor, t && t->iHeadDataCount > 0 ? &t->pHeadData[0] : nullptr);
}

HeadLookAtAbility::~HeadLookAtAbility() {
    QVAnimDataLookAt::Destroy(&m_pAnimSource);
    // The control was made by the owner's animator and is given back through it, so it is only
    // destroyed while that animator exists.
    if (m_pAnimControl && m_pOwner && m_pOwner->pAnimator) m_pOwner->pAnimator->DestroyControl(&m_pAnimControl);
    m_pAnimControl = nullptr;
}

void HeadLookAtAbility::Init(Actor* actor, HeadLookAtData* data) {
    m_pOwner = actor;
    m_pData = data;
    m_Enabled = true;
    m_time = m_tweenTime = m_currentTweenTime = 0.0f;
    const bool harrier = IsHarrier(actor);
    const QVVector3 forward(0.0f, 0.0f, -1.0f);
    // Without a record or bone names there is nothing to turn: no source, and
    // Update leaves the head alone.
    if (data && harrier) {
        // This type uses fixed bone names, but it still needs a head record to get here.
        m_pAnimSource = QVAnimDataLookAt::Create("z_Head", "HeadLookAt", forward, 1, "z_NeckPivot");
    } else if (data && data->boneCount > 0 && data->pBoneName && data->pBoneName[data->boneCount - 1]) {
        // The last name in the list is the bone that is aimed, and the count is passed along with
        // it. The test for a positive count comes first so that the index cannot be -1.
        m_pAnimSource = QVAnimDataLookAt::Create(data->pBoneName[data->boneCount - 1], "HeadLookAt", forward,
                                                 data->boneCount, nullptr);
    }
    if (QVAnimDataLookAt* source = LookAtOf(m_pAnimSource)) {
        m_pAnimControl = actor && actor->pAnimator ? actor->pAnimator->CreateControl(source) : nullptr;
        if (harrier) {
            // A quarter of pi limits the head to 45 degrees in pitch, and the next line does the
            // same for yaw.
            QVAnimControl_SetMaxPitch(m_pAnimControl, kHeadPi / 4.0f);
            QVAnimControl_SetMaxYaw(m_pAnimControl, kHeadPi / 4.0f);
        }
        source->upAxis = source->nodeLookAt.upAxis = QVVector3(0.0f, 1.0f, 0.0f);
        source->rotationFreedom = source->nodeLookAt.rotationFreedom = ADLA_HeadingPitch;
    }
    // A point a million units ahead makes the first look direction practically straight forward.
    m_targetPos = actor ? actor->GetPosition() + actor->GetFacing() * 1000000.0f : QVVector3();
    m_hTarget = static_cast<GameEntity*>(nullptr);
    m_lastYaw = m_lastPitch = m_distToTarget = 0.0f;
    m_UserDisabled = false;
    m_pvTargetPositionOverride = nullptr;
}

// A null target disables the ability at once, so the next Update switches the source off without a
// fade. The slow release happens only when Update itself lets a target go.
void HeadLookAtAbility::SetTarget(GameEntity* target) {
    m_hTarget = target;
    m_time = target && m_pData ? m_pData->forgetTime : 1.0f;
    m_Enabled = target != nullptr;
}

GameEntity* HeadLookAtAbility::GetTarget() { return m_hTarget.IsValid() ? m_hTarget.pEntity : nullptr; }

void HeadLookAtAbility::SnapOff() {
    m_pvTargetPositionOverride = nullptr;
    SetTarget(nullptr);
}

void HeadLookAtAbility::PlaceTarget(const QVVector3& chest, float facingYaw) {
    // Minus the third row of the rotation (pitch, yaw, no roll): the direction
    // of that yaw and pitch.
    m_targetPos = chest + TZMath_GetDirection(m_lastYaw + facingYaw, m_lastPitch) * m_distToTarget;
}

// Eases both angles to zero and sets the control's weight, with negative weights held at 0. It
// reads the record and the owner unchecked, so Update tests both before calling it.
void HeadLookAtAbility::ReturnToNeutral(float weight) {
    const float dt = gUpdateTimeDelta;
    m_lastPitch = TZMath_Smooth(m_lastPitch, 0.0f, m_pData->pitchRate, dt);
    m_lastYaw = m_pData->bPlayerHeadSmooth ? TZMath_TurnToAngle(m_lastYaw, 0.0f, m_pData->yawRate, dt)
                                           : TZMath_Smooth(m_lastYaw, 0.0f, m_pData->yawRate, dt);
    PlaceTarget(m_pOwner->GetChestPos(), TZMath_GetYaw(m_pOwner->GetFacing()));
    QVAnimControl_SetWeight(m_pAnimControl, weight > 0.0f ? weight : 0.0f);
}

void HeadLookAtAbility::Update() {
    QVAnimDataLookAt* source = LookAtOf(m_pAnimSource);
    if (!source || !m_pData || !m_pOwner) return;
    if (!m_Enabled) {
        source->SetActive(false);
        return;
    }
    source->SetActive(true);
    const float dt = gUpdateTimeDelta;
    if (m_UserDisabled) {
        m_currentTweenTime -= dt;
        // A tween of no length is over at once (and divides by nothing).
        ReturnToNeutral(m_tweenTime > 0.0f ? m_currentTweenTime / m_tweenTime : 0.0f);
        QVAnimLookAt_SetTargetPosition(m_pAnimControl, m_targetPos);
        source->SetActive(false);
        return;
    }
    // An override point is enough by itself, and it wins over the target when both are set.
    GameEntity* target = GetTarget();
    if (target || m_pvTargetPositionOverride) {
        QVVector3 p;
        if (m_pvTargetPositionOverride) p = *m_pvTargetPositionOverride;
        else if (target->IsActor()) p = static_cast<Actor*>(target)->GetChestPos();
        else p = target->GetPos();
        const QVVector3 chest = m_pOwner->GetChestPos();
        QVVector3 v = p - chest;
        // Read before the near case flattens the vector, so the pitch below still uses the real
        // height difference.
        const float h = v.y;
        if ((m_pOwner->GetPosition() - p).Magnitude() < kHeadNearDistance) {
            v.y = 0.0f;
            v = Normalise(v) * kHeadNearDistance;
        }
        // The hold time runs down even while the target is valid. With a forgetTime of 3, the head
        // follows for three seconds, then the target is dropped and the timer restarts at 1, which
        // becomes the fade weight over the next second unless an override is set.
        m_time -= dt;
        if (m_time <= 0.0f) {
            m_hTarget = static_cast<GameEntity*>(nullptr);
            m_time = 1.0f;
        }
        const QVVector3 d = Normalise(QVVector3(v.x, 0.0f, v.z));
        m_distToTarget = QVVector3(v.x, 0.0f, v.z).Magnitude();
        const QVVector3 facing = m_pOwner->GetFacing();
        const float facingYaw = TZMath_GetYaw(facing);
        // Yaw: the edge of the cone on the target's side when it is outside.
        const QVVector3 right(-facing.z, 0.0f, facing.x);
        // The limit is the cosine of the largest angle, so a dot product below it means the target
        // lies outside the cone.
        const bool outside = facing.Dot(d) < m_pData->maxYaw;
        const float s = -right.Dot(d) < 0.0f ? -1.0f : 1.0f;
        // Half pi minus the arcsine is the arccosine: a maxYaw of 0.5 gives 90 - 30 = 60 degrees,
        // signed for the target's side.
        const float edgeYaw = -s * (kHeadPi / 2.0f - SineToAngle(m_pData->maxYaw));
        if (m_pData->bPlayerHeadSmooth) {
            const float wanted = outside ? edgeYaw : TZMath_GetYaw(d) - facingYaw;
            m_lastYaw = TZMath_TurnToAngle(m_lastYaw, wanted, m_pData->yawRate, dt);
        } else if (outside || m_pvTargetPositionOverride) {
            m_lastYaw = TZMath_Smooth(m_lastYaw, edgeYaw, m_pData->yawRate, dt);
        } else {
            // Without the smoothing option, a target inside the cone is followed directly, with no
            // easing.
            m_lastYaw = TZMath_GetYaw(d) - facingYaw;
        }
        // Pitch toward the point at the distance kept, its height unchanged.
        const QVVector3 level = d * m_distToTarget;
        const float pitch = TZMath_GetPitch(QVVector3(level.x, h, level.z));
        m_lastPitch = TZMath_Smooth(m_lastPitch, pitch, m_pData->pitchRate, dt);
        // The field holds a sine and serves as the upper bound of the pitch: 0.5 stops it at 30
        // degrees. The other direction is not limited here.
        const float limit = SineToAngle(m_pData->minPitch);
        if (m_lastPitch > limit) m_lastPitch = limit;
        PlaceTarget(chest, facingYaw);
    } else {
        m_time -= dt;
        ReturnToNeutral(m_time);
        if (m_time <= 0.0f) m_Enabled = false;
    }
    // For this type the real position replaces the eased point, leaving the limits to the
    // control's own 45 degrees set in Init.
    if (IsHarrier(m_pOwner)) {
        if (GameEntity* t = GetTarget()) m_targetPos = t->GetPos();
        else if (m_pvTargetPositionOverride) m_targetPos = *m_pvTargetPositionOverride;
    }
    QVAnimLookAt_SetTargetPosition(m_pAnimControl, m_targetPos);
}

// Keeps the full length and the time left apart, because Update uses their ratio as the weight:
// 0.1 seconds into a tween of 0.5 it is 0.4 / 0.5 = 0.8. Init clears the disabled flag again.
void HeadLookAtAbility::Disable(float tween) {
    m_UserDisabled = true;
    m_tweenTime = m_currentTweenTime = tween;
}
