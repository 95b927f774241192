/*
 * Runs a shield carried by an owner as a state machine. Activate, Deactivate, Update and incoming
 * damage choose the next state, and SetState does the work of entering it: switching the collision
 * body, starting animations and sounds and setting m_timer. Update then counts the timer down, or
 * follows the animator or m_scale, until the state is over. Health and the allowance of returned
 * shots are filled on load, on reset and after regeneration, and damage is taken only while the
 * shield is Up. Animations and the pop effect are looked up in the descriptor and read from there
 * by the shields.
 */
#include "game/Entities/AttachedItems/BlasterShield.h"

#include <algorithm>
#include <cstring>

#include "game/Animation/Animator.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/PropertyKinds/Property_ElectricityFX.h"
#include "platform/OS.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionManager.h"
#include "gameplay/QVSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

REFLECT_RECORD_REFLECTALL_BASE(BlasterShieldTemplateReflect, BLASTERSHIELDTEMPLATEREFLECT_FIELDS,
                               AttachedItemTemplateReflect)

namespace {

constexpr unsigned int kShieldMaterialBit = 0x4000;
constexpr float kRetractRate = 2.0f;     // size lost per second while retracting
constexpr float kElectrocutedTime = 2.0f;  // the owner's crackle when the shield pops

// Sounds the record does not name stay null, so callers can pass them here untested.
void StopSound(QVSound* s) {
    if (s) s->Stop();
}

}  // namespace

// ---------------------------------------------------------------------------
// The type

bool BlasterShieldDescriptor::CreateReflect() {
    pReflect = QV_NEW BlasterShieldTemplateReflect;
    return pReflect != nullptr;
}

// Turns the record's names into pointers and an effect id, so a running shield needs no lookup by
// name. A missing name gives a null animation, which PlayAnim ignores, or the id -1, which skips
// the pop.
void BlasterShieldDescriptor::LoadDone() {
    AttachedItemDescriptor::LoadDone();
    if (!pAnimScr) return;
    const BlasterShieldTemplateReflect* t = static_cast<const BlasterShieldTemplateReflect*>(pReflect);
    if (!t) return;
    pActivate = t->pActivateName ? QVAnimDataSet_FindAnim(pAnimScr, t->pActivateName) : nullptr;
    pOn = t->pOnName ? QVAnimDataSet_FindAnim(pAnimScr, t->pOnName) : nullptr;
    pDeactivate = t->pDeactivateName ? QVAnimDataSet_FindAnim(pAnimScr, t->pDeactivateName) : nullptr;
    VISFXManager* fx = VISFXManager::Get();
    iShieldPopFXID = fx && t->pShieldPopFXName ? fx->ResolveEffectID(t->pShieldPopFXName) : -1;
}

// ---------------------------------------------------------------------------
// The shield

bool BlasterShield::CreateReflect() {
    pReflect = QV_NEW BlasterShieldReflect;
    return pReflect != nullptr;
}

// The cast is checked at run time and gives null for a missing record or one of another type.
// Callers test for that, and the numbers they read through it fall back on 0.
BlasterShieldTemplateReflect* BlasterShield::GetShieldTemplate() const {
    return dynamic_cast<BlasterShieldTemplateReflect*>(const_cast<AttachedItemTemplateReflect*>(GetTemplateReflect()));
}

// A pointer whose sound has no name is left as it was, so LoadDone has to null all three before
// calling this.
void BlasterShield::InitSounds(BlasterShieldTemplateReflect* t) {
    ResourceTracker* rt = GetResourceTracker();
    if (!t || !rt) return;
    if (t->pOnSound) rt->CreateSound(&pTurnOn, t->pOnSound);
    if (t->pOffSound) rt->CreateSound(&pTurnOff, t->pOffSound);
    if (t->pLoopSound) rt->CreateSound(&pLoop, t->pLoopSound);
}

void BlasterShield::LoadDone() {
    AttachedItem::LoadDone();
    BlasterShieldTemplateReflect* t = GetShieldTemplate();
    pTurnOn = pTurnOff = pLoop = nullptr;
    m_numOwnShots = t ? t->reflectedShots : 0;
    m_pActor = nullptr;
    m_state = BSS_Broken;  // so that SetState(BSS_Off) below runs its entry
    m_requestedState = BSS_Off;
    m_health = t ? t->maxHealth : 0.0f;
    m_activateWhenAlert = false;

    // The body comes from a "PX_" reference point of type 1 (the last one wins).
    const int refs = pModel ? QVModel_GetNmbrOfRefPoints(pModel) : 0;
    for (int i = 0; i < refs; i++) {
        const char* name = QVModel_GetRefPointName(pModel, i);
        if (!name || strncmp(name, "PX_", 3) != 0 || QVModel_GetRefPointType(pModel, i) != 1) continue;
        // The bit is set on the descriptor, so it belongs to the type and not to this one shield.
        if (pDescriptor) Desc()->materialID |= kShieldMaterialBit;
        CollisionManager* manager = CollisionManager::Get();
        CollisionData* body = manager ? manager->Add() : nullptr;
        if (!body) continue;
        // An earlier matching point has already given a body; it is destroyed first so that
        // replacing m_pActor does not lose it.
        if (m_pActor) CollisionData::Destroy(m_pActor);
        body->Init(this, pModel, i, &m_PhysDesc);
        // The body starts disabled because the shield starts Off; entering BSS_Up enables it.
        body->Disable();
        m_pActor = body;
    }
    InitSounds(t);
    SetState(BSS_Off, false);
}

void BlasterShield::Deinit() {
    pLoop = nullptr;
    AttachedItem::Deinit();
    // Destroying the record also takes it out of the collision manager's table.
    CollisionData::Destroy(m_pActor);
    // SetBodyEnabled and SetWorldMatrix test this pointer, so it must not keep pointing at the
    // destroyed body.
    m_pActor = nullptr;
    m_PhysDesc.Deinit();
}

// Goes to Off without a retracting phase. SetState does nothing when the shield is Off already, so
// health, shots and flags are restored here and not in its entry code.
void BlasterShield::Reset() {
    const BlasterShieldTemplateReflect* t = GetShieldTemplate();
    SetState(BSS_Off, false);
    m_requestedState = BSS_Off;
    m_health = t ? t->maxHealth : 0.0f;
    m_numOwnShots = t ? t->reflectedShots : 0;
    m_activateWhenAlert = false;
}

void BlasterShield::PlayAnim(QVAnim* anim) {
    if (anim && pAnimator) pAnimator->PlayAnim(anim, 0.0f, 1.0f, 0.0f, -1.0f);
}

void BlasterShield::SetBodyEnabled(bool on) {
    if (!m_pActor) return;
    if (on) m_pActor->Enable();
    else m_pActor->Disable();
}

// An owner that is no actor, or an actor without a brain, counts as not alert.
bool BlasterShield::OwnerAlert() const {
    if (!pOwner || !pOwner->IsActor()) return false;
    IBrain* brain = static_cast<Actor*>(pOwner)->pBrain;
    return brain && brain->IsAlert();
}

// With an animator this returns before touching m_scale, so the phases are then timed by the
// animation. The translation is copied over separately, so that a change of size leaves the shield
// in its place.
void BlasterShield::SetScale(float s) {
    if (pAnimator) return;
    m_scale = s;
    if (!HasModel() || !pModel || !pLocalToWorld) return;
    Matrix m;
    m.Scale3x3(pLocalToWorld, s);
    m.SetTranslation(pLocalToWorld->Translation3());
    QVModel_SetWorldMatrix(pModel, m);
}

void BlasterShield::Shrink(float f) {
    const BlasterShieldTemplateReflect* t = GetShieldTemplate();
    if (!t || !t->bShrinkOnHit) return;
    // Linear in f: with the default minShrinkPercent of 0.5, f 0 gives 0.5, f 0.5 gives 0.75 and f
    // 1 gives 1. Nothing clamps f, so callers must keep it within 0..1.
    m_scale = t->minShrinkPercent + f * (1.0f - t->minShrinkPercent);
    if (!HasModel() || !pModel) return;
    Matrix m = *QVModel_GetWorldMatrix(pModel);
    // The model's matrix still carries the size from the last call. It is brought back to unit
    // scale first, or repeated calls would multiply their factors.
    m.NormaliseScale();
    Matrix scaled;
    scaled.Scale3x3(&m, m_scale);
    scaled.SetTranslation(m.Translation3());
    QVModel_SetWorldMatrix(pModel, scaled);
}

bool BlasterShield::IsImmune(DamageType type) const {
    const BlasterShieldTemplateReflect* t = GetShieldTemplate();
    for (int i = 0; t && i < t->immunityCount; i++)
        if ((unsigned int)t->pImmunity[i] == type) return true;
    return false;
}

namespace {

// One line of the run's output when a shield stands up or breaks, naming its
// holder by type and id.
void ReportShield(const BlasterShield* shield, const char* what) {
    const GameEntity* owner = shield->pOwner;
    OSReport("Shield: the shield of %s %d %s\n", QVProp_TypeName(owner), owner ? owner->uniqueID : 0,
             what);
}

}  // namespace

void BlasterShield::SetState(unsigned short state, bool) {
    if (state == m_state) return;
    // Read before m_state is overwritten, so that a break is reported only for a shield that was
    // standing.
    const bool wasUp = m_state == BSS_Up;
    m_state = state;
    const BlasterShieldTemplateReflect* t = GetShieldTemplate();
    const BlasterShieldDescriptor* d = dynamic_cast<const BlasterShieldDescriptor*>(pDescriptor);
    QVVector3 at = GetPos();
    switch (state) {
        case BSS_Off:
            SetBodyEnabled(false);
            SetScale(0.0f);
            m_timer = 0.0f;
            break;
        case BSS_Waiting:
            m_timer = t ? t->delayedTurnOnTime : 0.0f;
            break;
        case BSS_Deploying:
            m_timer = 0.0f;
            if (pTurnOn && Entity_IsEnabledInWorkingChunk(this)) pTurnOn->Play(&at);
            PlayAnim(d ? d->pActivate : nullptr);
            break;
        case BSS_Up:
            ReportShield(this, "is up");
            // Written directly, since SetScale leaves m_scale alone when there is an animator.
            m_scale = 1.0f;
            SetBodyEnabled(true);
            if (pLoop) pLoop->Play(&at);
            PlayAnim(d ? d->pOn : nullptr);
            break;
        case BSS_Retracting:
            StopSound(pLoop);
            if (pTurnOff) pTurnOff->Play(&at);
            SetBodyEnabled(false);
            PlayAnim(d ? d->pDeactivate : nullptr);
            break;
        case BSS_Broken:
            if (wasUp) ReportShield(this, "broke");
            SetScale(0.0f);
            // A broken shield comes back by default. This is set on entry, so that Activate or
            // Deactivate can still change it while the timer runs.
            m_requestedState = BSS_Deploying;
            PlayAnim(d ? d->pDeactivate : nullptr);
            StopSound(pLoop);
            StopSound(pTurnOn);
            if (pTurnOff) pTurnOff->Play(&at);
            SetBodyEnabled(false);
            m_timer = t ? t->regenerationTime : 0.0f;
            break;
        default:
            break;
    }
}

void BlasterShield::Activate() {
    // A shield already on its way up is left alone, so a repeated call does not restart its
    // deployment.
    if (m_state == BSS_Waiting || m_state == BSS_Deploying || m_state == BSS_Up) return;
    const BlasterShieldTemplateReflect* t = GetShieldTemplate();
    // Only an actor as owner can hold the activation back. The flag remembers the request, and
    // Update calls this method again once the owner is alert.
    if (t && t->bInactiveWhenNotAlert && pOwner && pOwner->IsActor() && !OwnerAlert()) {
        m_activateWhenAlert = true;
        return;
    }
    m_activateWhenAlert = false;
    const unsigned short target = t && t->delayedTurnOnTime > 0.0f ? BSS_Waiting : BSS_Deploying;
    StopSound(pTurnOff);
    // A broken shield only notes the target, which Update enters when the regeneration time is
    // over; activating it cannot cut that time short.
    if ((m_state == BSS_Off || m_state == BSS_Retracting) && m_health > 0.0f) SetState(target, false);
    else m_requestedState = target;
    // Full size at once.
    if (pModel) QVModel_SetColor(pModel, QVVector4(1.0f, 1.0f, 1.0f, 1.0f));
    m_scale = 1.0f;
    if (HasModel() && pModel && pLocalToWorld) {
        Matrix m = *pLocalToWorld;
        m.NormaliseScale();
        QVModel_SetWorldMatrix(pModel, m);
    }
}

void BlasterShield::Deactivate() {
    // Cleared before the early return, because a shield whose activation is waiting for an alert
    // owner may still be Off.
    m_activateWhenAlert = false;
    if (m_state == BSS_Off || m_state == BSS_Retracting) return;
    StopSound(pLoop);
    StopSound(pTurnOn);
    // The regeneration goes on, but ends in Off instead of a new deployment.
    if (m_state == BSS_Broken) m_requestedState = BSS_Off;
    else SetState(BSS_Retracting, false);
}

void BlasterShield::Update() {
    AttachedItem::Update();
    if (m_activateWhenAlert && OwnerAlert()) {
        m_activateWhenAlert = false;
        Activate();
    }
    const BlasterShieldTemplateReflect* t = GetShieldTemplate();
    const float dt = gUpdateTimeDelta;
    switch (m_state) {
        case BSS_Waiting:
            m_timer -= dt;
            if (m_timer <= 0.0f) SetState(BSS_Deploying, false);
            break;
        case BSS_Deploying:
            // Without an animator, a shield that regenerates undisturbed starts here at size 0; at
            // the default rate of 4 per second it is full after a quarter of a second.
            SetScale(std::min(m_scale + dt * (t ? t->deploymentRate : 0.0f), 1.0f));
            // An animator, if there is one, decides when the phase ends. The scale cannot, because
            // SetScale does not change it then.
            if (pAnimator ? pAnimator->IsFinished() : m_scale >= 1.0f) SetState(BSS_Up, false);
            break;
        case BSS_Retracting:
            // From full size, at 2 per second, this takes half a second.
            SetScale(std::max(m_scale - kRetractRate * dt, 0.0f));
            if (pAnimator ? pAnimator->IsFinished() : m_scale <= 0.0f) SetState(BSS_Off, false);
            break;
        case BSS_Broken:
            m_timer -= dt;
            if (m_timer <= 0.0f) {
                // The regenerated shield enters its next state first and gets its health and shots
                // back right after, within the same update.
                SetState(m_requestedState, false);
                m_health = t ? t->maxHealth : 0.0f;
                m_numOwnShots = t ? t->reflectedShots : 0;
            }
            break;
        default:
            break;
    }
}

void BlasterShield::Draw() {
    // Relies on the order of the state values: Off and Waiting lie below Deploying and are not
    // drawn. Broken lies above it and is hidden by its spent health instead.
    if (m_state < BSS_Deploying || m_health <= 0.0f) return;
    AttachedItem::Draw();
}

void BlasterShield::Message(QVMessage* msg) {
    // Damage is settled before the base class gets the message, so the base may see a responseType
    // already changed here.
    if (msg && msg->eType == MSG_Damage) MessageHandler_Damage(static_cast<MsgDamage*>(msg));
    AttachedItem::Message(msg);
}

void BlasterShield::Enable() {
    AttachedItem::Enable();
    Activate();
}

void BlasterShield::Disable() {
    AttachedItem::Disable();
    Deactivate();
}

void BlasterShield::MessageHandler_Damage(MsgDamage* msg) {
    if (m_state != BSS_Up || IsImmune((DamageType)msg->type)) return;
    // The owner's own attacks pass its shield.
    if (pOwner && msg->pSender == pOwner) {
        // This covers a sender that is the owner itself. A returned shot names the owner in pOwner
        // but has another sender, so it gets past this test to the count below.
        msg->responseType = DR_Cloaked;
        return;
    }
    const BlasterShieldTemplateReflect* t = GetShieldTemplate();
    // The causes below that break the shield outright set health to 0 and leave the rest to the
    // common test further down. Returned shots are counted before comparing: with reflectedShots
    // 2, the first leaves 1 and the second leaves 0, which breaks it.
    if (!t || t->bShrinkOnHit) return;
    // One of the owner's own shots, sent back at it.
    if (pOwner && msg->pOwner == pOwner && --m_numOwnShots <= 0) m_health = 0.0f;
    if (msg->type == DamageType_ShockWave && msg->pSender && msg->pSender->IsActor()) {
        // A jump slam breaks it.
        const Actor* a = static_cast<const Actor*>(msg->pSender);
        const int last = a->pSM ? a->pSM->iLastState : -1;
        if (last == ACTORSTATE_Jump || (last == ACTORSTATE_JumpToActor && a->bLaunch)) m_health = 0.0f;
    }
    if (msg->type == DamageType_WorldCollision) {
        // Other world collisions end here and cost no health.
        if (msg->eFlinchReaction != FR_WallCollision) return;
        m_health = 0.0f;
    }
    for (int i = 0; i < t->vulnerabilityCount; i++)
        if ((unsigned int)t->pVulnerability[i] == msg->type) m_health = 0.0f;
    // Health must stay above 0: from 80, a hit of 30 leaves 50, and another of 50 leaves exactly 0
    // and breaks the shield.
    m_health -= msg->fDamageValue;
    if (m_health > 0.0f) return;

    const BlasterShieldDescriptor* d = dynamic_cast<const BlasterShieldDescriptor*>(pDescriptor);
    VISFXManager* fx = VISFXManager::Get();
    if (d && d->iShieldPopFXID != -1 && fx) {
        EffectData e;
        e.mLTW = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
        e.vVelocity = QVVector3::zero;
        e.vColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
        e.vScale = QVVector3(1.0f, 1.0f, 1.0f);
        e.vRot = QVVector3::zero;
        fx->DoEffect(d->iShieldPopFXID, e);
    }
    if (pOwner && pOwner->IsActor()) {
        Actor* a = static_cast<Actor*>(pOwner);
        if (a->actorFX.pElectrocutedProperty) {
            a->actorFX.fElectrocutedTimer = kElectrocutedTime;
            a->actorFX.pElectrocutedProperty->On();
        }
    }
    SetState(BSS_Broken, false);
}

void BlasterShield::SetWorldMatrix(const Matrix& m) {
    if (!pModel || !HasModel()) {
        TeleportTransform(m);
        return;
    }
    const Matrix* world = QVModel_GetWorldMatrix(pModel);
    const float s = world ? world->XAxis3().Magnitude() : 1.0f;
    const AttachedItemDescriptor* d = static_cast<const AttachedItemDescriptor*>(pDescriptor);
    Matrix p = m;
    if (d && d->attachRefIndex > -1) {
        Matrix ref, inverse;
        QVModel_GetRefPointMatrix(pModel, d->attachRefIndex, &ref, false);
        // Takes out the attachment point's own offset, so that this point, and not the model's
        // origin, lands on m. With an unrotated point at z 10 and m at the origin, the model goes
        // to z -10.
        inverse.InverseSimple(&ref);
        p.Multiply(&inverse, &m);
    }
    Matrix scaled;
    scaled.Scale3x3(&p, s);
    scaled.SetTranslation(p.Translation3());
    TeleportTransform(scaled);
    // The body is given only the new position, not the rotation or size.
    if (m_pActor) m_pActor->SetPosition(scaled.Translation3());
}
