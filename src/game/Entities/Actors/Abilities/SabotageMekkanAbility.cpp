// The sabotage robot's ability: hover height, blades, the beam laser of its
// attack state and its two splines (the authored charge, the swarm loop).
#include "game/Entities/Actors/Abilities/SabotageMekkanAbility.h"

#include <cmath>
#include <new>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Actors/Kinds/Vardan.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/BeamLaser.h"
#include "game/GameInfo/GlobalData.h"
#include "game/UI/Hud/PZHud.h"
#include "gameplay/TZMath.h"
#include "gameplay/TZSpline.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {

constexpr float kTwoPi = 6.28318530717958f;
constexpr float kSplineStep = 0.025f;   // the sampling step of the spline queries
constexpr int kSwarmSplineNodes = 10;
constexpr int kBeamSlot = ItemLocation_Slot3;  // the beam laser's slot (the third: index 2)
constexpr float kBeamArrivedSqr = 400.0f;  // the beam's end within 20 of its goal
constexpr float kMaxPitchUp = 0.55f, kMaxPitchDown = -0.33f;

const ActorTemplateReflect* TemplateOf(const Actor* a) { return a ? a->GetTemplateReflect() : nullptr; }

// The brain's target when it is an actor.
Actor* BrainTargetActor(Actor* a) {
    IBrain* brain = a ? static_cast<IBrain*>(a->GetActiveBrain()) : nullptr;
    GameEntity* t = brain ? brain->GetTarget() : nullptr;
    return t && t->IsActor() ? static_cast<Actor*>(t) : nullptr;
}

// The cast gives null for an empty slot and for an item of another kind, so one null test is
// enough for the callers.
BeamLaser* BeamOf(Actor* a) {
    if (!a || !a->pAttachments) return nullptr;
    return dynamic_cast<BeamLaser*>(a->pAttachments->m_slot[kBeamSlot].pItem);
}

}  // namespace

// The first test prevents an overshoot: from 9.5 toward 10 with a step of 1 the result is exactly
// 10, while from 5 it is 6.
float LinearApproach(float current, float target, float step) {
    if (step >= std::fabs(target - current)) return target;
    return target > current ? current + step : current - step;
}

float SabotageMekkan_RingRadius(int position) {
    switch (position) {
    case 0: return 700.0f;
    case 1: return 1000.0f;
    case 2: return 1300.0f;
    default: return 0.0f;
    }
}

// For a spline of length 1000, a distance of 300 gives 750 and no stretch, 1000 gives 1450 and
// 1.45, and 2000 gives 2.45, which is cut to 2. The length test also keeps zero out of the
// division.
float SabotageMekkan_ChargeMultiplier(float horizontalDistance, float splineLength) {
    const float d = horizontalDistance + 450.0f;
    if (splineLength <= 0.0f || d <= splineLength) return 1.0f;
    return std::min(d / splineLength, 2.0f);
}

// The two sides differ: a pitch of 0.2 is taken over and 0.8 is held at 0.55, but -0.1 leaves the
// actor's pitch as it was, and -0.5 sets -0.33.
void SabotageMekkan_PitchRule(Actor* a, const QVVector3& d) {
    const float p = TZMath_GetPitch(d);
    if (p > 0.0f) {
        if (p < kMaxPitchUp) a->SetPitch(d);
        else a->SetPitch(kMaxPitchUp);
    } else if (p < kMaxPitchDown) {
        a->SetPitch(kMaxPitchDown);
    }
}

SabotageMekkanAbility::SabotageMekkanAbility(Actor* owner) : m_pOwner(owner), m_fBaseHeight(kUnsetBaseHeight) {
    m_lastGroundY = owner ? owner->GetPosition().y : 0.0f;
    JumpSplineManager* splines = JumpSplineManager::Get();
    m_pChargeSpline = splines ? splines->GetSpline("SabotageMekkanCharge") : nullptr;
    // Only a curve that can be evaluated is used for the charge.
    if (m_pChargeSpline && !JumpSplineManager::IsUsable(m_pChargeSpline)) m_pChargeSpline = nullptr;
    // The straight line between the first and last nodes, not the length along the curve.
    // nodeIndex counts the nodes, so the last one is at nodeIndex - 1.
    if (const PZSpline* s = m_pChargeSpline ? m_pChargeSpline->pSpline : nullptr)
        m_fMaxSplineDistance = (s->list[s->nodeIndex - 1].pos - s->list[0].pos).Magnitude();
    // The spline is built in place in heap memory; if the allocation fails the pointer stays null,
    // which the swarm methods test for.
    void* mem = QVH_ALLOC((int)sizeof(TZUniformSpline), __FILE__, __LINE__);
    m_pSwarmSpline = mem ? new (mem) TZUniformSpline : nullptr;
    if (m_pSwarmSpline) m_pSwarmSpline->Init(kSwarmSplineNodes, false);
}

SabotageMekkanAbility::~SabotageMekkanAbility() {
    if (m_pSwarmSpline) {
        // Undoes the constructor's steps in reverse, since the object was built in place in
        // QVH_ALLOC memory. The charge spline comes from JumpSplineManager and is not freed here.
        m_pSwarmSpline->Deinit();
        m_pSwarmSpline->~TZUniformSpline();
        QVH_FREE(m_pSwarmSpline, __FILE__, __LINE__);
    }
}

float SabotageMekkanAbility::BaseHeight() const {
    // The marker is stored and compared unchanged, so the exact float comparison works, and 0
    // remains usable as a real base height. With no floor contact the height falls back to 0.
    if (m_fBaseHeight != kUnsetBaseHeight) return m_fBaseHeight;
    MovementObject* mo = m_pOwner ? m_pOwner->pMovementObject : nullptr;
    const QVCollisionResult* floor = mo ? mo->GetFloorContactAlways() : nullptr;
    return floor ? floor->pos.y : 0.0f;
}

bool SabotageMekkanAbility::HoverHeightAchieved(float tolerance) const {
    if (!m_pOwner) return false;
    // At y 350 with a base of 50 and a desired height of 280 the robot is 20 off, so a tolerance
    // of 25 accepts it and 10 does not.
    return std::fabs(m_pOwner->GetPosition().y - BaseHeight() - m_fDesiredHoverHeight) <= tolerance;
}

int SabotageMekkanAbility::BladeBone() const {
    const ActorTemplateReflect* t = TemplateOf(m_pOwner);
    if (!t || t->iHomingCount <= 0 || !t->pHomingBomb) return -1;
    return t->pHomingBomb[0].boneIndex;
}

void SabotageMekkanAbility::SpinBladesStep() {
    const ActorTemplateReflect* t = TemplateOf(m_pOwner);
    // The angle advances even when there is no blade bone to turn. At the fallback rate of 25 a
    // frame of 0.02 seconds adds 0.5 radians.
    fChargeBladeRotationSpeed += (t ? t->ThrowBlade.fSpinSpeed : 25.0f) * gUpdateTimeDelta;
    const int bone = BladeBone();
    if (bone < 0) return;
    Matrix m = Matrix::identity;
    m.SetRotationYaw(-fChargeBladeRotationSpeed);
    m.SetTranslationToNone();
    QVAnimScript* script = m_pOwner->GetAnimActor();
    Animation* anim = script && script->pModel ? QVModel_GetAnimation(script->pModel) : nullptr;
    if (anim) anim->SetCustomMatrix(bone, &m, AMP_PostMultiply, true);
}

void SabotageMekkanAbility::Update() {
    if (!m_bSpinningBlades || !m_pOwner) return;
    if (m_bStopBlades) {
        const ActorTemplateReflect* t = TemplateOf(m_pOwner);
        const float step = (t ? t->ThrowBlade.fSpinSpeed : 25.0f) * gUpdateTimeDelta;
        // Wrapped into one turn so that the rest of the way to angle 0 can be measured: 20 radians
        // become about 1.15, leaving about 5.13. The blades keep their full rate until less than
        // one step is left.
        fChargeBladeRotationSpeed = std::fmod(fChargeBladeRotationSpeed, kTwoPi);
        if (kTwoPi - fChargeBladeRotationSpeed < step) {
            // At rest exactly at angle 0.
            fChargeBladeRotationSpeed = 0.0f;
            // Clearing both flags ends the updates and makes GetBladesStopped true.
            m_bStopBlades = m_bSpinningBlades = false;
            const int bone = BladeBone();
            QVAnimScript* script = m_pOwner->GetAnimActor();
            Animation* anim = script && script->pModel ? QVModel_GetAnimation(script->pModel) : nullptr;
            if (bone >= 0 && anim) {
                // The identity replaces the matrix of the last spin step, which would otherwise
                // leave the bone turned.
                Matrix m = Matrix::identity;
                anim->SetCustomMatrix(bone, &m, AMP_PostMultiply, true);
            }
            return;
        }
    }
    SpinBladesStep();
}

// ---------------------------------------------------------------------------
// The attack state's hooks

void SabotageMekkanAbility::ActorStateAttackEnter() {
    if (!m_pOwner) return;
    // The attack target of the targetting comes first; the brain's target is used only when that
    // handle is not valid or gives no entity.
    GameEntity* target = nullptr;
    if (m_pOwner->pTargetting && m_pOwner->pTargetting->targetDataAttack.hCurrentTarget.IsValid())
        target = m_pOwner->pTargetting->targetDataAttack.hCurrentTarget.pEntity;
    if (!target) {
        IBrain* brain = static_cast<IBrain*>(m_pOwner->GetActiveBrain());
        target = brain ? brain->GetTarget() : nullptr;
    }
    if (!target || !target->IsActor()) return;
    InstantChallengeManager* challenge = InstantChallengeManager::Get();
    const bool challengeRuns = challenge && challenge->m_challengeState == CS_AttemptingTimedChallenge;
    // During a boss fight or a running timed challenge the hero's cool-down is left untouched.
    if (gb.bBossFight || challengeRuns) return;
    Actor* hero = static_cast<Actor*>(target);
    if (hero->eActorType != AT_Vardan) return;
    const VardanTemplateReflect* t = dynamic_cast<const VardanTemplateReflect*>(hero->GetTemplateReflect());
    // The limits come from the hero's own template, with 4 to 8 seconds when it is not of the
    // expected type.
    const float lo = t ? t->fMinSabotageCoolDownTime : 4.0f, hi = t ? t->fMaxSabotageCoolDownTime : 8.0f;
    if (Vardan* v = dynamic_cast<Vardan*>(hero)) v->m_fSabotageAttackCoolDownTime = QVRand_Float(&gViewSeed, lo, hi);
}

void SabotageMekkanAbility::ActorStateAttackUpdate() {
    if (!m_pOwner) return;
    Actor* target = BrainTargetActor(m_pOwner);
    // Stands in when there is no target, so that a beam fired then gets a goal 10500 ahead.
    float distance = 10000.0f;
    if (target) {
        QVVector3 dir = target->GetPosition() - m_pOwner->GetPosition();
        distance = dir.Magnitude();
        dir = QVMath_Normalize(dir);
        if (m_bSwarmGoalActive) SabotageMekkan_PitchRule(m_pOwner, dir);
        m_pOwner->SetTargetYaw(dir);
    }
    if (!m_bFiringLaserBeam) return;
    BeamLaser* beam = BeamOf(m_pOwner);
    if (!beam) return;
    // Arrival is tested before the goal is worked out, so a beam with no target pointer, or one
    // within 20 of its goal, ends without a new goal being set.
    if (!beam->m_pTargetPosPtr || (beam->m_currentPos - *beam->m_pTargetPosPtr).MagSquared() < kBeamArrivedSqr) {
        beam->End();
        m_bFiringLaserBeam = false;
        return;
    }
    // The goal is fixed while this flag is set, so later moves of the target or turns of the robot
    // do not bend the sweep.
    if (m_bLaserTargetSet) return;
    QVVector3 f = m_pOwner->GetFacing();
    // Flattened and normalized again so that the sweep runs level and its length does not depend
    // on the robot's pitch.
    f.y = 0.0f;
    f = QVMath_Normalize(f);
    QVVector3 start = m_pOwner->GetPosition();
    if (target) start.y = target->GetPosition().y;
    // Reaches 500 past the target's distance: a target 800 away gives a goal 1300 ahead, at the
    // target's height.
    m_vLaserBeamTargetPosition = start + f * (500.0f + distance);
    m_bLaserTargetSet = true;
}

void SabotageMekkanAbility::ActorStateAttackExit() {
    if (!m_pOwner) return;
    Actor* target = BrainTargetActor(m_pOwner);
    // Without a target the robot's own position is recorded, so the field does not keep a value
    // from an earlier attack.
    SwarmTarget_vChargeTargetPosition = target ? target->GetPosition() : m_pOwner->GetPosition();
    if (m_bFiringLaserBeam) {
        if (BeamLaser* beam = BeamOf(m_pOwner)) beam->End();
        // Cleared even when the slot no longer holds a beam, so the next attack does not start
        // with the flag still set.
        m_bFiringLaserBeam = false;
    }
}

// ---------------------------------------------------------------------------
// The splines

QVVector3 SabotageMekkanAbility::ChargePoint(float t) const {
    const PZSpline* s = m_pChargeSpline ? m_pChargeSpline->pSpline : nullptr;
    if (!s) return QVVector3::zero;
    QVVector3 p = s->GetMeasure(t, &PZSpline_PositionMixer);
    // Only z is stretched; x and y keep their authored shape. A point at z 600 with a multiplier
    // of 1.5 moves to 900.
    p.z *= m_fChargeDistanceMultiplier;
    return p;
}

bool SabotageMekkanAbility::CreateSwarmSpline(float radius) {
    if (m_bSplineCreated || !m_pSwarmSpline) return false;
    // The node count and the length start again from zero, so a rebuilt spline keeps nothing of
    // the one before.
    m_pSwarmSpline->nodeIndex = 0;
    m_pSwarmSpline->maxDistance = 0.0f;
    // Scales a ring of radius 100 with its diagonal points at 70.71: a radius of 700 gives k = 7,
    // r = 700 and d of about 495.
    const float k = radius / 100.0f;
    const float r = 100.0f * k, d = 70.71f * k;
    const QVVector3 ring[8] = {QVVector3(0, 0, r),  QVVector3(d, 0, d),   QVVector3(r, 0, 0),  QVVector3(d, 0, -d),
                               QVVector3(0, 0, -r), QVVector3(-d, 0, -d), QVVector3(-r, 0, 0), QVVector3(-d, 0, d)};
    QVVector3 first;
    for (int i = 0; i < 8; i++) {
        QVVector3 n = ring[i];
        // Each node draws its own spread, so x and z move by up to 200 and y by up to 50, whatever
        // the radius.
        const float s = QVRand_Float(&gViewSeed, 1.0f, 2.0f);
        n.x += QVRand_Float(&gViewSeed, -100.0f * s, 100.0f * s);
        n.z += QVRand_Float(&gViewSeed, -100.0f * s, 100.0f * s);
        n.y += QVRand_Float(&gViewSeed, -50.0f, 50.0f);
        if (i == 0) first = n;
        m_pSwarmSpline->AddNode(n);
    }
    // The closing node copies the jittered first node, not ring[0], so that both ends coincide
    // before they are merged. That makes nine nodes, within the ten given to Init.
    m_pSwarmSpline->AddNode(first);
    m_pSwarmSpline->MergeEnds();
    m_pSwarmSpline->Smooth();
    // The radius before the jitter, which IsSplineStillValid then reckons with.
    m_fLastSplineRadius = radius;
    m_bSplineCreated = true;
    return true;
}

QVVector3 SabotageMekkanAbility::GetPosition(float t) const {
    // Zero means the centre itself here, as the spline's points are offsets from it.
    if (!m_pSwarmSpline || m_pSwarmSpline->nodeIndex < 2) return QVVector3::zero;
    return m_pSwarmSpline->GetMeasure(t, TZSpline_PositionMixer, nullptr);
}

float SabotageMekkanAbility::GetClosestSplineTime(QVVector3& centre, QVVector3& from, float yOffset) {
    const float base = (centre - from).Magnitude();
    float best = -1.0f, bestDist = 0.0f;
    for (float t = 0.0f; t <= 1.0f; t += kSplineStep) {
        QVVector3 q = GetPosition(t) + centre;
        q.y += yOffset;
        // Drops samples farther from the robot than the centre is, which leaves the near side.
        // Among the rest, the one closest to the centre wins, not the one closest to the robot.
        if ((q - from).Magnitude() > base) continue;
        const float d = (centre - q).Magnitude();
        if (best < 0.0f || d < bestDist) {
            best = t;
            bestDist = d;
        }
    }
    // Enters one step past the chosen sample, so 0.5 becomes 0.525. A best still at -1 means that
    // no sample qualified, and the entry is then at 0.
    return best < 0.0f ? 0.0f : best + kSplineStep;
}

void SabotageMekkanAbility::StartMovingToSpline(const QVVector3& targetPos) {
    m_bMoveToSpline = true;
    QVVector3 centre = targetPos;
    QVVector3 from = m_pOwner ? m_pOwner->GetPosition() : QVVector3::zero;
    const float t = GetClosestSplineTime(centre, from, MAX_SWARM_HOVER_HEIGHT);
    const QVVector3 p = GetPosition(t);
    // Kept as an offset from the target, without the hover height that the search added to its
    // samples.
    m_vMoveToSplinePosition = p;
    m_fSplineTime = t;
    m_fSwarmStartY = p.y;
    m_vLastTargetPosition = targetPos;
}

bool SabotageMekkanAbility::IsSplineStillValid(const QVVector3& targetPos, float maxRadius, float minRadius) {
    // With a radius of 1000 and limits of 600 and 1400, a target that moved 300 is accepted: the
    // ring's near side is 700 away and its far side 1300. A move of 500 is refused, as the near
    // side would be only 500 away. Height is ignored.
    if (m_fLastSplineRadius > maxRadius || maxRadius < minRadius) return false;
    const float dx = targetPos.x - m_vLastTargetPosition.x, dz = targetPos.z - m_vLastTargetPosition.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d > m_fLastSplineRadius - minRadius) return false;
    return m_fLastSplineRadius + d <= maxRadius;
}

void SabotageMekkanAbility::DrawSwarmSpline(Matrix*, float) {}
