/*
 * Runs a launch pad as a four-state machine driven by messages and by Update. Messages mark the
 * pad as stood on, start the launch or ask for a movement target; Update turns the standing mark
 * into press and release, and moves launch and reset on when their animations end. The standing
 * mark lasts for one Update, so the actor has to keep sending it. The animations are kept on the
 * descriptor and shared by its pads.
 */
#include "game/Entities/LevelProps/BoostEntity.h"

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/Tools.h"
#include "platform/OS.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {

// The order must match the Anim_ values, because LoadDone stores the animation of name i in
// anims[i].
const char* const kAnimNames[BoostEntityDescriptor::Anim_Count] = {"idle", "compress", "boost", "reset"};
// The answer's kind of movement target: a launch pad.
constexpr int kBoostTargetType = 2;

}  // namespace

REFLECT_RECORD_REFLECTALL_BASE(BoostEntityReflect, BOOSTENTITYREFLECT_FIELDS, GameEntityReflect)

bool BoostEntityDescriptor::CreateReflect() {
    pReflect = QV_NEW BoostEntityTemplateReflect;
    return pReflect != nullptr;
}

bool BoostEntity::CreateReflect() {
    pReflect = QV_NEW BoostEntityReflect;
    return pReflect != nullptr;
}

int BoostEntity::ReflectAll(QVIniLine* line, ReflectMethod method) { return GameEntity::ReflectAll(line, method); }

void BoostEntity::LoadDone() {
    GameEntity::LoadDone();
    eState = BS_Idle;
    bStandingOnMe = false;
    // The attach point is worked out once here: the model's reference point, else the model's or
    // entity's world position, else zero.
    const int ref = pModel ? Tools_GetMatchingRefPointIndex(pModel, "r_Attach") : -1;
    if (ref >= 0)
        QVModel_CalculateRefPointWorldPosition(pModel, ref, &vAttach);
    else if (const Matrix* m = pModel ? QVModel_GetWorldMatrix(pModel) : pLocalToWorld)
        vAttach = m->Translation3();
    else
        vAttach = QVVector3::zero;
    BoostEntityDescriptor* d = dynamic_cast<BoostEntityDescriptor*>(pDescriptor);
    if (d && !d->bAnimsFound && pAnimator) {
        for (int i = 0; i < BoostEntityDescriptor::Anim_Count; i++) d->anims[i] = pAnimator->FindAnim(kAnimNames[i]);
        // Set even when some names were not found, so the lookup is not repeated; a pad without an
        // animator leaves it to a later one.
        d->bAnimsFound = true;
    }
}

void BoostEntity::Play(int anim) {
    BoostEntityDescriptor* d = dynamic_cast<BoostEntityDescriptor*>(pDescriptor);
    QVAnim* a = d ? d->anims[anim] : nullptr;
    // With no animation to play this does nothing, yet the caller still changes state.
    if (!a || !pAnimator || !pAnimator->pAnimScr) return;
    pAnimator->pCurrentSequencer = nullptr;
    pAnimator->pAnimScr->SetAnim(a, 1.0f, 0.1f, 0, -1);
}

// No animator counts as finished, so launch and reset cannot get stuck waiting.
bool BoostEntity::AnimFinished() const { return !pAnimator || pAnimator->IsFinished(); }

void BoostEntity::Update() {
    GameEntity::Update();
    switch (eState) {
        case BS_Idle:
            if (bStandingOnMe) {
                OSReport("BoostEntity: %d OnBoostPressed\n", uniqueID);
                GenerateEvent("OnBoostPressed");
                Play(BoostEntityDescriptor::Anim_Compress);
                eState = BS_Compress;
            }
            break;
        case BS_Compress:
            if (!bStandingOnMe) {
                Play(BoostEntityDescriptor::Anim_Idle);
                eState = BS_Idle;
            }
            break;
        case BS_Launch:
            if (AnimFinished()) {
                eState = BS_Reset;
                Play(BoostEntityDescriptor::Anim_Reset);
            }
            break;
        case BS_Reset:
            if (AnimFinished()) {
                eState = BS_Idle;
                Play(BoostEntityDescriptor::Anim_Idle);
            }
            break;
    }
    // An actor on the pad reports itself every frame.
    bStandingOnMe = false;
}

void BoostEntity::MessageHandler_Launch() {
    // A launch is taken from idle too, without a prior press; during launch or reset it is
    // ignored, so the animation does not restart.
    if (eState != BS_Idle && eState != BS_Compress) return;
    eState = BS_Launch;
    Play(BoostEntityDescriptor::Anim_Boost);
}

void BoostEntity::MessageHandler_FindMoveTarget(MsgFindMoveTarget* msg) {
    QVVector3 d = vAttach - msg->vPos;
    // Height is dropped, so only horizontal distance ranks the targets.
    d.y = 0.0f;
    const float dist = d.Magnitude();
    // fBestWeight carries the nearest distance found so far: with 80 in it, a pad 60 away takes
    // over and one 90 away leaves the answer alone.
    if (!(dist < msg->fBestWeight)) return;
    const float radius = Record() ? Record()->fTargetRadius : 50.0f;
    if (msg->pSender && !msg->pSender->FrustumTargetCheck("Boost", vAttach, radius)) return;
    msg->pBestTarget = this;
    msg->fBestWeight = dist;
    msg->vTargetPos = vAttach;
    msg->iTargetType = kBoostTargetType;
}

void BoostEntity::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_IsTypeBoost: static_cast<MsgIsType*>(msg)->m_pEntity = this; break;
        case MSG_StandingOnMe: bStandingOnMe = true; break;
        case MSG_Launch: MessageHandler_Launch(); break;
        // Returns at once, so the base class does not see this query.
        case MSG_FindMoveTarget: MessageHandler_FindMoveTarget(static_cast<MsgFindMoveTarget*>(msg)); return;
        default: break;
    }
    GameEntity::Message(msg);
}
