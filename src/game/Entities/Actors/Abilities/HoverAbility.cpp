/*
 * Finds a jet-pack's mesh, nozzles and effect properties by name once at construction, then serves
 * the hover states each frame. CalculateFacing smooths direction and velocity and turns the owner,
 * while UpdateAnimControls turns fHoverBlend into a mix of the idle and forward animations. Thrust
 * messages are passed on to the steam and flame properties as plain on or off. Parts that were not
 * found stay null or negative and are skipped.
 */
#include "game/Entities/Actors/Abilities/HoverAbility.h"

#include <algorithm>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property.h"
#include "gameplay/TZMath.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVProp.h"

namespace {

// Turn rate of the hover facing, radians per second (4 pi).
constexpr float kHoverTurnRate = 12.5664f;

// A valid mesh index (the model's tables mark "none" with 65535 too).
bool ValidSubObject(int index) { return index != -1 && index != 0xffff; }

// The flag follows the request even when there is no mesh to show, so the jet-pack can be enabled
// without a visible part.
void ShowJetPack(HoverAbility* h, bool on) {
    if (ValidSubObject(h->iJetPackSubObject) && h->pOwner && h->pOwner->pModel)
        QVModel_EnableSubObject(h->pOwner->pModel, SOT_Mesh, h->iJetPackSubObject, on, 2);
    h->bJetPackIsEnabled = on;
}

QVVector3 Unit(QVVector3 v) {
    v.Normalize();
    return v;
}

}  // namespace

HoverAbility::HoverAbility(Actor* owner) : pOwner(owner) {
    if (!owner) return;
    static const char* const kNozzles[2] = {"r_Jet01", "r_Jet02"};
    static const char* const kSteam[2] = {"JetSteam01", "JetSteam02"};
    static const char* const kFlame[2] = {"JetFlame01", "JetFlame02"};
    for (int i = 0; i < 2; i++) {
        iJetPackNozzleIndex[i] = owner->pModel ? QVModel_GetRefPointIndex(owner->pModel, kNozzles[i]) : -1;
        if (owner->pProperties) {
            pJetPackSteamProperty[i] = owner->FindProperty(kSteam[i]);
            pJetPackFlameProperty[i] = owner->FindProperty(kFlame[i]);
        }
    }
    // The template asked is the mount's while the actor rides one.
    Actor* mount = owner->GetMount();
    const ActorTemplateReflect* t = mount ? mount->GetTemplateReflect() : owner->GetTemplateReflect();
    if (t && (t->defaultAbilities2 & AA2_HasOptionalJetpack)) {
        iJetPackSubObject = owner->pModel ? QVModel_GetSubObjectIndex(owner->pModel, SOT_Mesh, "m_vexanJetPack") : -1;
        const World* world = World::Get();
        const LevelInfo* level = world ? world->pCurrLevel : nullptr;
        // An optional jet-pack starts as the level says, and stays off when no level is loaded.
        ShowJetPack(this, level && level->bVexansStartWithJetpack);
    } else {
        iJetPackSubObject = -1;
        // Without the optional flag, or without a template, there is no mesh to switch and
        // hovering is available from the start.
        bJetPackIsEnabled = true;
    }
    const ActorDescriptor* d = owner->Descriptor();
    // The blend needs both a descriptor and an animator; otherwise it stays null and
    // UpdateAnimControls returns early.
    if (d && owner->pAnimator)
        pStrafeAnim_Hover = owner->pAnimator->CreateSynchedBlend(d->anims.pStrafeHover_Idle, d->anims.pStrafeHover_Forward);
}

HoverAbility::~HoverAbility() {
    if (pStrafeAnim_Hover && pOwner && pOwner->pAnimator) {
        // The animator must let go of the blend before it is destroyed, or it would keep a pointer
        // to a dead sequencer.
        if (pOwner->pAnimator->pCurrentSequencer == pStrafeAnim_Hover) pOwner->pAnimator->pCurrentSequencer = nullptr;
        pOwner->pAnimator->DestroySynchedBlend(&pStrafeAnim_Hover);
    }
}

// A line of the run's output for each switch, naming the actor.
void HoverAbility::EnableJetPack() {
    ShowJetPack(this, true);
    if (pOwner) OSReport("Actor: %s %d straps its jet-pack on\n", QVProp_TypeName(pOwner), pOwner->uniqueID);
}
void HoverAbility::DisableJetPack() {
    ShowJetPack(this, false);
    if (pOwner) OSReport("Actor: %s %d takes its jet-pack off\n", QVProp_TypeName(pOwner), pOwner->uniqueID);
}

// Moves a fraction of the remaining angle each frame, not a fixed step: at 60 frames per second
// the fraction is 12.5664 / 60, about 0.21, so a gap of 90 degrees closes by about 19 in the first
// frame.
void HoverAbility::CalculateFacing(QVVector3& faceDir, const QVVector3& moveDir, float speed) {
    const float dt = gUpdateTimeDelta;
    // Held to 1 so that a long frame cannot push the direction past its goal.
    const float t = std::clamp(kHoverTurnRate * dt, 0.0f, 1.0f);
    vSmoothHoverDir.Normalize();
    faceDir.Normalize();
    const float y0 = pOwner ? pOwner->fYaw : 0.0f;
    float yaw;
    // In this mode the smoothed direction chases faceDir and the owner turns after the smoothed
    // one. In the other mode it chases moveDir, and the owner turns toward faceDir itself, so it
    // can face one way while drifting another.
    if (bRotateToMoveDirection) {
        vSmoothHoverDir = Unit(TZMath_Slerp(vSmoothHoverDir, faceDir, t));
        yaw = y0 + kHoverTurnRate * dt * TZMath_GetSmallestAngle(y0, TZMath_GetYaw(vSmoothHoverDir));
    } else {
        vSmoothHoverDir = Unit(TZMath_Slerp2(vSmoothHoverDir, moveDir, t));
        yaw = y0 + kHoverTurnRate * dt * TZMath_GetSmallestAngle(y0, TZMath_GetYaw(faceDir));
    }
    if (pOwner) pOwner->SetYaw(yaw);
    // The velocity eases toward the wanted one (or to rest) at one rate either way.
    const QVVector3 goal = speed > 0.1f ? moveDir * speed : QVVector3::zero;
    // At 60 frames per second a twelfth of the gap closes each frame: from rest toward 600, the
    // first frame gives 50.
    vSmoothHoverVel = vSmoothHoverVel + (goal - vSmoothHoverVel) * (5.0f * dt);
}

void HoverAbility::UpdateAnimControls() {
    Animator* animator = pOwner ? pOwner->pAnimator : nullptr;
    if (!animator || !pStrafeAnim_Hover) return;
    const ActorDescriptor* d = pOwner->Descriptor();
    QVAnimScript* script = animator->pAnimScr;
    // Starting the blend now would cut the lift-off short, so nothing changes until that animation
    // has finished or wrapped.
    if (d && script && d->anims.pStrafeHover_LiftOff && script->currAnim.pQVAnim == d->anims.pStrafeHover_LiftOff &&
        !(script->currAnim.flags & (QVAnimScript_AnimInfo::AF_Finished | QVAnimScript_AnimInfo::AF_Wrapped)))
        return;  // the lift-off plays out
    if (animator->pCurrentSequencer != pStrafeAnim_Hover) animator->PlayAnim(pStrafeAnim_Hover, 0.1f, 1.0f, 1.0f, 0.0f);
    // The weight runs opposite to fHoverBlend: 0 (idle) gives 1, 0.25 gives 0.75 and 1 (forward)
    // gives 0.
    pStrafeAnim_Hover->fBlendWeight = 1.0f - fHoverBlend;
    // Played again from where it is, so the new mix shows without restarting the cycle.
    if (animator->pCurrentSequencer == pStrafeAnim_Hover)
        animator->PlayAnim(pStrafeAnim_Hover, 0.0f, 1.0f, 1.0f - fHoverBlend, script ? script->currAnim.relPos : 0.0f);
}

void HoverAbility::UpdateRefPoints() {
    if (!pOwner || !pOwner->pModel) return;
    for (int index : iJetPackNozzleIndex) {
        // A ref point the model lacks has a negative index.
        if (index < 0) continue;
        Matrix m;
        QVModel_CalculateRefPointWorldMatrix(pOwner->pModel, index, &m);
    }
}

void HoverAbility::Message(QVMessage* msg) {
    if (!msg || msg->eType != MSG_SetJetpackThrust) return;
    QVMessage jets;
    // Thrust has no strength here: whatever is not exactly zero, even a negative value, switches
    // the jets on.
    jets.eType = static_cast<MsgSetJetpackThrust*>(msg)->m_fThrust != 0.0f ? MSG_On : MSG_Off;
    jets.pSender = nullptr;
    Property* const order[4] = {pJetPackSteamProperty[0], pJetPackSteamProperty[1], pJetPackFlameProperty[0],
                                pJetPackFlameProperty[1]};
    for (Property* p : order)
        if (p) p->Message(&jets);
}

void HoverAbility_EnableJetPack(Actor* actor, bool on) {
    // Actors without a hover ability ignore the switch.
    HoverAbility* h = actor ? actor->pHoverAbility : nullptr;
    if (!h) return;
    if (on) h->EnableJetPack();
    else h->DisableJetPack();
}
