/*
 * Turns an actor's weapon arm, or a bastion robot's torso, toward a target through a look-at
 * animation control. Init picks the node and its aim axis from the actor type and creates the
 * source and the control that plays it. SetTarget stores whom to aim at, and Update asks that
 * entity for its attack position and moves the control's target there, jumping on the first frame
 * and easing afterwards.
 */
#include <algorithm>

#include "game/Animation/Animator.h"
#include "game/Animation/QVAnimDataLookAt.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Abilities/RangedAttackAbility.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"

namespace {

// The bastion robot's torso aims a little below its own forward.
constexpr float kBastionAimPitch = 0.0654498f;
// The arm turns at most a quarter of pi from its animated pose, either way.
constexpr float kWeaponAimLimit = 0.785398f;
// The eased aim closes this fraction per second of the gap, twice a frame.
constexpr float kWeaponAimEaseRate = 0.5f * 10.0f;

// The node's world matrix in the model's present pose; the identity without the node.
Matrix NodeWorld(QVModel* model, const char* name) {
    // Starting from the identity lets Init go on without a model, animation or node; its axis then
    // comes from the plain unit axes.
    Matrix m = Matrix::identity;
    Animation* anim = model ? QVModel_GetAnimation(model) : nullptr;
    const int node = anim ? QVAnimation_GetNodeIndex(anim, name) : -1;
    if (node >= 0) QVModel_CalculateNodeWorldMatrix(model, node, &m);
    return m;
}

// The cast is unchecked, so it may only be given sources made by QVAnimDataLookAt::Create, as Init
// does.
QVAnimDataLookAt* LookAtOf(CQVAnimSourceData* s) { return static_cast<QVAnimDataLookAt*>(s); }

}  // namespace

WeaponLookAtAbility::WeaponLookAtAbility(Actor* owner) : m_pOwner(owner) {
    m_hTarget = static_cast<GameEntity*>(nullptr);
    Init();
}

WeaponLookAtAbility::~WeaponLookAtAbility() {
    QVAnimDataLookAt::Destroy(&m_pAnimSource);
    if (m_pAnimControl && m_pOwner && m_pOwner->pAnimator) m_pOwner->pAnimator->DestroyControl(&m_pAnimControl);
    m_pAnimControl = nullptr;
}

// The aim axis is measured from the model's pose at the time of this call, so the model should
// already be in the pose the axis is meant for.
void WeaponLookAtAbility::Init() {
    Actor* a = m_pOwner;
    const ActorTemplateReflect* t = a ? a->GetTemplateReflect() : nullptr;
    const int type = t ? t->eGameActorType : GAT_Unknown;
    QVModel* model = a ? a->pModel : nullptr;
    const char* aimNode = "z_R_Prop2";
    const char* upNode = "z_Chest";
    QVVector3 axis;
    if (type == GAT_BastionMekkan) {
        aimNode = "z_Torso";
        upNode = nullptr;
        Matrix pitch = Matrix::identity, ref = NodeWorld(model, "z_Torso"), pitched;
        pitch.SetRotationPYR(QVVector3(kBastionAimPitch, 0.0f, 0.0f));
        pitched.Multiply(&pitch, &ref);
        axis = -pitched.ZAxis3();
    } else {
        if (type == GAT_BruteMekkan) aimNode = "z_R_ForeArm";
        axis = -NodeWorld(model, "z_Chest").XAxis3();
    }
    m_pAnimSource = QVAnimDataLookAt::Create(aimNode, "WeaponAim", axis, 1, upNode);
    if (QVAnimDataLookAt* source = LookAtOf(m_pAnimSource)) {
        source->SetAngleLimits(kWeaponAimLimit, kWeaponAimLimit);
        // The up axis and the rotation freedom are held both in the source and in its node
        // controller, and the two copies have to agree.
        source->upAxis = source->nodeLookAt.upAxis = QVVector3(0.0f, 1.0f, 0.0f);
        source->rotationFreedom = source->nodeLookAt.rotationFreedom = ADLA_HeadingPitch;
        m_pAnimControl = a && a->pAnimator ? a->pAnimator->CreateControl(source) : nullptr;
        if (m_pAnimControl) source->SetActive(true);
    }
    m_bEnabled = m_bSmooth = false;
}

void WeaponLookAtAbility::SetEnabled(bool on) {
    // The source is touched only when the state changes, so calling this every frame with the same
    // value is harmless.
    if (on != m_bEnabled && m_pAnimControl)
        if (QVAnimDataLookAt* source = QVAnimLookAt_Source(m_pAnimControl)) source->SetActive(on);
    m_bEnabled = on;
}

void WeaponLookAtAbility::SetTarget(GameEntity* target) {
    // This test must come before the handle is overwritten, as it looks at the previous target.
    // Going from no target, or to none, makes the next aim jump; changing from one valid target to
    // another keeps easing.
    if (!m_hTarget.IsValid() || !target) m_bSmooth = false;
    m_hTarget = target;
}

void WeaponLookAtAbility::Update() {
    Actor* a = m_pOwner;
    // Outside the idle-fire state the control keeps its last target position, and easing later
    // resumes from there.
    if (!a || !m_pAnimControl || !a->pSM || a->pSM->iState != ACTORSTATE_IdleFire) return;
    // The start and end of a burst on the upper body keep their own pose.
    if (RangedAttackAbility* ranged = a->pRangedAttackAbility)
        if (ranged->IsAnimActive(ranged->pStart) || ranged->IsAnimActive(ranged->pEnd)) return;
    if (!m_hTarget.IsValid()) return;
    // The message carries the answer back in vValue, which starts as zero and is read after the
    // call.
    MsgVector ask(MSG_GetAttackPos, QVVector3::zero);
    m_hTarget.pEntity->Message(&ask);
    const QVVector3 aim = ask.vValue;
    if (m_bSmooth) {
        // At 30 frames per second k is 5 / 30, about 0.17, and two steps close about 31 percent of
        // the gap. The cap at 1 matters for frames longer than 0.2 seconds, which would otherwise
        // overshoot the target.
        const float k = std::min(kWeaponAimEaseRate * gUpdateTimeDelta, 1.0f);
        const QVVector3 cur = QVAnimLookAt_GetTargetPosition(m_pAnimControl);
        const QVVector3 p1 = cur + (aim - cur) * k;
        QVAnimLookAt_SetTargetPosition(m_pAnimControl, p1 + (aim - p1) * k);
    } else {
        QVAnimLookAt_SetTargetPosition(m_pAnimControl, aim);
        m_bSmooth = true;
    }
}

void WeaponLookAtAbility_SetTarget(WeaponLookAtAbility* a, GameEntity* target) {
    if (a) a->SetTarget(target);
}
void WeaponLookAtAbility_Update(WeaponLookAtAbility* a) {
    if (a) a->Update();
}
void WeaponLookAtAbility_SetEnabled(WeaponLookAtAbility* a, bool on) {
    if (a) a->SetEnabled(on);
}
