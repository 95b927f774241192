/*
 * Hurts players who stand inside a volume, and runs a crusher whose damage follows its animation.
 * A damage region settles its rate in Resolve, then tests both player slots in
 * CheckForRegionTrigger, called from its own Update or by an owner. The piston links to such a
 * region by id: LoadLine reads the id, Resolve turns it into a pointer, and Update enables or
 * disables the region from the crush events. Force messages lower the piston's speed multiplier,
 * which Update reads to slow, hold and release the animation.
 */
#include "game/Entities/Regions/DamageRegion.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Regions/EntityAnim.h"
#include "game/GameUser/PlayerManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/scene/QVSceneManager.h"

#include <algorithm>

int DamageRegionTemplateReflect::ReflectAll(QVIniLine* line, ReflectMethod method) {
    ReflectMethod m = method;
    DAMAGEREGIONTEMPLATEREFLECT_FIELDS(REFLECT_CALL)
    return GameEntityTemplateReflect::ReflectAll(line, method);
}
REFLECT_RECORD_REFLECTALL_BASE(DamageRegionReflect, DAMAGEREGIONREFLECT_FIELDS, GameEntityReflect)

bool DamageRegionDescriptor::CreateReflect() {
    pReflect = QV_NEW DamageRegionTemplateReflect;
    return pReflect != nullptr;
}

// ---------------------------------------------------------------------------
// The damage region

bool DamageRegion::CreateReflect() {
    pReflect = QV_NEW DamageRegionReflect;
    return pReflect != nullptr;
}

void DamageRegion::Init() {
    GameEntity::Init();
    fDamageToApply = 0.0f;
}

void DamageRegion::Resolve() {
    GameEntity::Resolve();
    DamageRegionReflect* r = Record();
    if (r) RegionHelper::Resolve(&r->region);
    const DamageRegionTemplateReflect* t =
        pDescriptor ? static_cast<DamageRegionDescriptor*>(pDescriptor)->Record() : nullptr;
    // The record's rate wins over the template's, and -1 stands for unset in both. A record of -1
    // with a template of 30 gives 30; a record of 0 stays 0 and does not fall back. With neither
    // set the result is -1, which CheckForRegionTrigger takes as nothing to send.
    fDamageToApply = r && r->fDamageToApply != -1.0f ? r->fDamageToApply : (t ? t->fDamageToApply : -1.0f);
    // Reset here, so a value written before Resolve is lost.
    mParentWorldTransform = Matrix::identity;
}

void DamageRegion::Update() {
    GameEntity::Update();
    DamageRegionReflect* r = Record();
    if (r && r->bUpdateRegionCheck) CheckForRegionTrigger(r->bLocalSpace ? &mParentWorldTransform : nullptr, nullptr, false);
}

int DamageRegion::CheckForRegionTrigger(Matrix* matrix, QVVector3* offset, bool flag) {
    DamageRegionReflect* r = Record();
    PlayerManager* pm = PlayerManager::Get();
    if (!r || !pm) return 0;
    for (int slot = 0; slot < 2; slot++) {
        if (!pm->GetPlayerBySlot(slot)) continue;
        GameEntity* e = pm->GetPlayerEntity(slot);
        if (!e || !e->IsActor()) continue;  // a slot without an actor is left out
        Actor* a = static_cast<Actor*>(e);
        // An actor without a transform is tested at the world origin.
        QVVector3 pos = a->pLocalToWorld ? a->GetPos() : QVVector3::zero;
        if (r->bLocalSpace && matrix) {
            const QVVector3& t = matrix->Translation3();
            pos = pos - QVVector3(t.x, t.y, t.z);
        }
        if (!RegionHelper::IsTargetWithin(&r->region, pos, matrix, offset)) continue;
        if (a->pSM && a->pSM->iState == ACTORSTATE_Flinch) continue;
        if (fDamageToApply == -1.0f) continue;
        MsgDamage m(DamageType_Region, this, nullptr, this);
        // Turns the rate into this frame's share: 30 per second over a frame of 1/60 s is 0.5.
        m.SetDamageAmount(fDamageToApply * gUpdateTimeDelta);
        m.fExplosionForce = -1.0f;
        m.iMekkanType = -1;
        m.iAttackFlags = flag ? 0x8000 : 0;
        a->Message(&m);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The piston

namespace {
// The enum below indexes this table, so both must keep the same order.
const char* const kPistonEvents[] = {"Crush1", "Crush2", "ForceHold", nullptr};
enum { kCrush1 = 0, kCrush2 = 1, kForceHold = 2 };
}  // namespace

int PistonPropDescriptor::LoadLine(QVIniLine* line) {
    if (line && line->LoadFloat("fRange", &fRange)) return 1;
    return GameEntityDescriptor::LoadLine(line);
}

void PistonProp::Init() {
    GameEntity::Init();
    iPistonState = 0;
    fIncrease = 1.25f;
    fDecrease = 0.275f;
    fMin = -0.5f;
    fSpeedMultiplier = 1.0f;
    fPushTimer = 0.0f;
    pDamageRegion = nullptr;
    pTargetActor = nullptr;
    iDamageRegionID = -1;
    const float range = pDescriptor ? static_cast<PistonPropDescriptor*>(pDescriptor)->fRange : 0.0f;
    fRange = range != 0.0f ? range : 20.0f;
}

int PistonProp::LoadLine(QVIniLine* line) {
    if (line && line->LoadInt("pDamageRegionName", &iDamageRegionID)) return 1;
    return GameEntity::LoadLine(line);
}

void PistonProp::LoadDone() {
    GameEntity::LoadDone();
    if (QVAnimScript* s = EntityAnim_Script(this)) {
        s->InitEvents(const_cast<const char**>(kPistonEvents));
        if (QVAnim* idle = EntityAnim_Find(this, "Idle")) {
            pAnimator->pCurrentSequencer = nullptr;
            s->SetAnim(idle, 1.0f, 0.0f, 0, -1);
        }
    }
}

void PistonProp::Resolve() {
    GameEntity::Resolve();
    pDamageRegion = nullptr;
    if (iDamageRegionID >= 1) {
        // Only a damage region is taken as one.
        pDamageRegion = dynamic_cast<DamageRegion*>(QVSceneManager::PropResolver_Resolve(iDamageRegionID));
    }
}

void PistonProp::Update() {
    QVAnimScript* s = EntityAnim_Script(this);
    if (!s) return;
    GameEntity::Update();
    const float dt = gUpdateTimeDelta;
    switch (iPistonState) {
    case 0:
        // Speed comes back at 1.25 per second while each push takes 0.275: quick pushes bring it
        // from 1 to 0.725, 0.45 and 0.175, less what is regained between them. At 0.25 or below
        // the piston counts as slowed, and the script is not run slower than 0.25 in this state.
        fSpeedMultiplier = std::min(fSpeedMultiplier + fIncrease * dt, 1.0f);
        s->speedMultiplier = std::max(fSpeedMultiplier, 0.25f);
        if (fSpeedMultiplier <= 0.25f) iPistonState = 1;
        break;
    case 1:
        // Nothing is regained in this state. The hold needs both the ForceHold event and a
        // multiplier pushed to 0 or below, so the animation stops at that event and not wherever
        // the last push landed.
        if (s->CheckEvent(kForceHold) && fSpeedMultiplier <= 0.0f) {
            s->speedMultiplier = 0.0f;
            iPistonState = 2;
        }
        break;
    case 2:
        // The multiplier may start as low as -0.5, and the script stands still until it is above
        // 0: 0.4 s from the bottom, then 0.2 s more to reach 0.25 and run on.
        fSpeedMultiplier = std::min(fSpeedMultiplier + fIncrease * dt, 1.0f);
        s->speedMultiplier = std::max(fSpeedMultiplier, 0.0f);
        if (fSpeedMultiplier >= 0.25f) iPistonState = 0;
        break;
    default: break;
    }
    if (pDamageRegion) {
        if (s->CheckEvent(kCrush1) || s->CheckEvent(kCrush2)) pDamageRegion->Enable();
        else pDamageRegion->Disable();
    }
    // The pusher is let go when 1.5 s pass without a new push or when full speed is back,
    // whichever comes first. A single push from full speed is made up in 0.275 / 1.25 = 0.22 s.
    // The cap in std::min yields exactly 1.0f, which is what the equality test relies on.
    if (fPushTimer > 0.0f || fSpeedMultiplier == 1.0f) {
        fPushTimer -= dt;
        if (fPushTimer <= 0.0f || fSpeedMultiplier == 1.0f) {
            fPushTimer = 0.0f;
            // Only a pushing actor is let go: at full speed with nobody
            // pushing there is no actor to put back.
            if (pTargetActor) pTargetActor->SetState(ACTORSTATE_Idle, true, false);
            pTargetActor = nullptr;
        }
    }
}

void PistonProp::MessageHandler_ForceApplied(MsgForceApplied* msg) {
    GameEntity* sender = msg->pSender;
    if (!sender || !sender->IsActor()) return;
    Actor* a = static_cast<Actor*>(sender);
    // One actor pushes at a time: others are ignored until Update clears pTargetActor. An accepted
    // push restarts the timer.
    if (pTargetActor && pTargetActor != a) return;
    fPushTimer = 1.5f;
    pTargetActor = a;
    MsgPlayAnimation play("ForcePush", 1.0f, false);
    a->Message(&play);
    fSpeedMultiplier = std::max(fSpeedMultiplier - fDecrease, fMin);
}

void PistonProp::MessageHandler_FindForceTarget(MsgFindForceTarget* msg) {
    const QVVector3 d = GetPos() - msg->vPos;
    const float distSq = d.Dot(d);
    const float dist = sqrtf(distSq);
    // Below a distance of 0.001 the direction is zeroed rather than divided by a tiny length. With
    // the default range the limit is 100 * 20 = 2000 units. The arc value is compared with a dot
    // product, so a larger one means a narrower cone. A piston writes itself in when it is nearer
    // than the best so far, so one message passed round ends with the nearest.
    const QVVector3 dir = distSq < 1e-6f ? QVVector3::zero : d * (1.0f / dist);
    if (dist < 100.0f * fRange && dir.Dot(msg->vDir) > msg->fArcAngle && dist < msg->fBestWeight) {
        msg->pBestTarget = this;
        msg->fBestWeight = dist;
    }
}

void PistonProp::Message(QVMessage* msg) {
    if (!msg) return;
    if (msg->eType == MSG_ForceApplied) MessageHandler_ForceApplied(static_cast<MsgForceApplied*>(msg));
    else if (msg->eType == MSG_FindForceTarget) MessageHandler_FindForceTarget(static_cast<MsgFindForceTarget*>(msg));
    GameEntity::Message(msg);
}
