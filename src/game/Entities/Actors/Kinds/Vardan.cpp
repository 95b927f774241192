/*
 * Keeps one record per carried sword and runs the hero's frame around them. Loading builds the
 * records from the attachment slots, teardown releases them, and in between the attack states,
 * network states and messages switch the swords while the alpha pass draws their glow as
 * camera-facing strips. Force powers start in the target-action step, where a button press and the
 * targeting data decide between pushing things at once and entering a force state. The prompt,
 * rumble and powerup effects depend on a player steering the hero, so those paths check for player
 * info first.
 */
#include "game/Entities/Actors/Kinds/Vardan.h"

#include <cstdio>

#include "game/Animation/Animator.h"
#include "game/Camera/Camera.h"
#include "game/Camera/CameraManager.h"
#include "game/Effects/DecalFX.h"
#include "game/Effects/ElectricityFX.h"
#include "game/Effects/NQScreenEffectManager.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/Brandglow.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/VibrationManager.h"
#include "game/UI/Hud/PZHud.h"
#include "gameplay/QVSound.h"
#include "gameplay/Tools.h"
#include "qv/collision/QVCollision.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"

REFLECT_RECORD_REFLECTALL_BASE(VardanTemplateReflect, VARDANTEMPLATEREFLECT_FIELDS, ActorTemplateReflect)

bool VardanDescriptor::CreateReflect() { return AdoptTemplate(QV_NEW VardanTemplateReflect); }

void VardanDescriptor::LoadDone() {
    ActorDescriptor::LoadDone();
    // The record belongs to the type, so raising the radius here reaches every actor that uses
    // this descriptor; a push-out radius of 20 with a collision radius of 35 becomes 35.
    ActorTemplateReflect* t = const_cast<ActorTemplateReflect*>(ActorTemplate());
    if (t && t->pushOutRadius < t->collisionRadius) t->pushOutRadius = t->collisionRadius;
}

int Vardan_TrailNodeNames(bool newTrails, char names[kVardanTrailNodes][16]) {
    // (Node numbers have two digits at most: the names fit their sixteen bytes.)
    static_assert(kVardanTrailNodes < 100);
    // The remainder leaves the numbers 1 to 21 unchanged and bounds the printed text to two
    // digits; the longest name takes 12 characters and its terminator.
    if (newTrails) {
        for (int i = 0; i < kVardanTrailNodes; i++) snprintf(names[i], 16, "z_R_Trail_%u", unsigned(i + 1) % 100u);
        return kVardanTrailNodes;
    }
    // The zero is part of the format for 1 to 9, and the tenth name goes without it. Entries from
    // index 10 on stay unwritten, so a caller must not read past the returned count.
    for (int i = 0; i < 9; i++) snprintf(names[i], 16, "z_R_Trail_0%u", unsigned(i + 1) % 100u);
    snprintf(names[9], 16, "z_R_Trail_%d", 10);
    return 10;
}

namespace {

constexpr unsigned int kSwordDisabled = 0x80000;

IBrain* Brain(Actor* a) { return a->pBrain; }
bool Peek(Actor* a, GameInputAction b) { return Brain(a) && Brain(a)->PeekPressed(b); }
void Pop(Actor* a, GameInputAction b) {
    if (Brain(a)) Brain(a)->PopPressed(b);
}
// Without a state machine this gives -1, the value the checks below treat as no state, so
// comparisons with a real state simply fail.
int State(const Actor* a) { return a->pSM ? a->pSM->iState : -1; }

void Rumble(Actor* a) {
    if (!a->pPlayerInfo) return;
    if (VibrationManager* v = VibrationManager::Get()) v->VibrationPlay(a->pPlayerInfo->index, GIVE_Rumble, 0.3f, 1.0f);
}

Actor* ActorOf(const GameEntityHandle& h) {
    GameEntity* e = h.IsValid() ? h.pEntity : nullptr;
    return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
}

// The player's HUD block of a hero a player steers, or null.
PlayerHud* Hud(Actor* a) {
    PZHud* hud = PZHud::Get();
    // The HUD has blocks for players 0 and 1, so a non-null result also proves that pPlayerInfo is
    // set and its index fits; DrawAlpha relies on that.
    if (!hud || !a->pPlayerInfo || a->pPlayerInfo->index < 0 || a->pPlayerInfo->index > 1) return nullptr;
    return &hud->m_player[a->pPlayerInfo->index];
}

// The world position of a ref point of the model; its origin without one.
QVVector3 RefPointPos(QVModel* model, int index) {
    Matrix m = Matrix::identity;
    if (model && index >= 0) QVModel_CalculateRefPointWorldMatrix(model, index, &m);
    else if (model) m = *QVModel_GetWorldMatrix(model);
    return m.Translation3();
}

// One vertex of the glow's strips: its colour, its texture coordinate, then
// its position (every vertex carries the three).
void Vertex(const QVVector4& colour, float u, float v, const QVVector3& p) {
    QVSetColorV(colour);
    QVSetTexCoord1F(u, v);
    QVSetPositionV(p);
}

bool ComboMeterFull(Actor* owner) {
    PlayerHud* hud = Hud(owner);
    const ComboMeter* meter = hud ? hud->m_pComboMeter : nullptr;
    return meter && meter->m_currentNumSegments == meter->m_numSegments;
}

}  // namespace

// --- Creation and teardown ---------------------------------------------------

void Vardan::LoadDone() {
    // Set before the actor's own loading, so that code already sees the type.
    eActorType = AT_Vardan;
    Actor::LoadDone();
    m_buttonAdded = false;
    actorFX.vHitFlashColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    m_pBladeImpactSound = QVSound_Create("BladeImpact");
    bTrailOn = false;
    // Cleared before CreateBladeData, which can return early without writing them; a count of 0
    // then keeps every loop over the swords from touching the null array.
    m_pBlade = nullptr;
    m_numBlades = 0;
    if (pAttachments) CreateBladeData();
    pPlayerMarkerMat = QVMaterial_Create("UI_PlayerTarget");
    pPlayerMarkerModel = QVModel_Create("DecalBox", nullptr, 2, nullptr);
    m_BladeThrow_fSpinRotation = m_BladeThrow_fCircleRotation = 0.0f;
    m_BladeThrow_bStarted = m_BladeThrow_bEnded = false;
    m_BladeThrow_iNumber = 0;
    m_pBladeThrowSound = QVSound_Create("BladeThrowLP");
    m_pBladeThrowSoundChannel = nullptr;
    m_pForceLiftDoorSound = QVSound_Create("ForceFloorStruggle1");
    doubleDamageFX.Init(this);
    invincibilityFX.Init(this);
    autotargetFX.Init(this);
    m_iTotalSabotageMekkansSwarming = 0;
    m_bSwarmLevelRadius1Active = m_bSwarmLevelRadius2Active = m_bSwarmLevelRadius3Active = false;
    // A value that is not positive means no cooldown is running, and Update leaves it alone.
    m_fSabotageAttackCoolDownTime = -1.0f;
}

// Works in two passes with the same test: the first counts the slots that hold a sword, the second
// fills one record for each in slot order. Swords in slots 2 and 5 give records 0 and 1, whatever
// the other slots hold. The array pointer is overwritten, so records from an earlier call must be
// freed first.
void Vardan::CreateBladeData() {
    AttachmentManager* m = pAttachments;
    if (!m) return;
    int count = 0;
    for (int s = 0; s < AttachmentManager::kSlots; s++)
        if ((m->GetAnimType((ItemLocation)s) & ItemType_Blade) && m->m_slot[s].pItem) count++;
    if (!count) return;
    m_pBlade = QV_NEW BladeData[count];
    if (!m_pBlade) return;
    m_numBlades = count;
    const ActorTemplateReflect* t = GetTemplateReflect();
    char names[kVardanTrailNodes][16];
    const int named = Vardan_TrailNodeNames(t && t->bNewTrails, names);
    int k = 0;
    for (int s = 0; s < AttachmentManager::kSlots && k < count; s++) {
        AttachedItem* item = m->m_slot[s].pItem;
        if (!(m->GetAnimType((ItemLocation)s) & ItemType_Blade) || !item) continue;
        BladeData& b = m_pBlade[k++];
        // The sword stays the property of the attachment manager; the record borrows it, and
        // FreeBladeData leaves it alone.
        b.pBrandglow = item;
        b.pOwner = this;
        b.pElectricityTarget = new ElectricityFXTargetManager;
        if (b.pElectricityTarget) b.pElectricityTarget->Init(item->pModel, 2);
        b.pTrailMat = QVMaterial_Create("FX_BladeTrail0");
        b.pBladeGlowMat = QVMaterial_Create("FX_BWGlow");
        b.pBladeMat = QVMaterial_Create("FX_BWBlade");
        b.pBladePowerUpMat = QVMaterial_Create("FX_PowerupBlade");
        b.tipRefPoint = item->pModel ? QVModel_GetRefPointIndex(item->pModel, "R_TrailTip") : -1;
        b.baseRefPoint = item->pModel ? QVModel_GetRefPointIndex(item->pModel, "R_TrailBase") : -1;
        if (pModel) {
            const int plane = QVModel_GetSubObjectIndex(pModel, SOT_Mesh, "M_R_BladeTrailPLane");
            // Both -1 and 0xffff are taken as a mesh that was not found. The model's own trail
            // plane is switched off here.
            if (plane != -1 && plane != 0xffff) QVModel_EnableSubObject(pModel, SOT_Mesh, plane, false, 15);
        }
        for (int i = 0; i < kVardanTrailNodes; i++) {
            // Only the first named entries hold text, so the index is tested before the name is
            // used. With the old trails, entries 10 to 20 get -1, and a lookup result of 0xffff is
            // turned into -1 too, leaving readers one value to test.
            const int node = i < named && pModel ? Tools_GetMatchingNodeIndex(pModel, names[i]) : -1;
            b.iTrailNodeIndices[i] = node == 0xffff ? -1 : node;
        }
    }
}

// Releases what each record owns before the array itself goes. Afterwards the pointer is null and
// the count 0, so a second call does nothing.
void Vardan::FreeBladeData() {
    for (int i = 0; i < m_numBlades; i++) {
        BladeData& b = m_pBlade[i];
        for (QVMaterial** mat : {&b.pTrailMat, &b.pBladeGlowMat, &b.pBladeMat, &b.pBladePowerUpMat})
            if (*mat) QVMaterial_Destroy(mat);
        if (b.pElectricityTarget) {
            b.pElectricityTarget->Deinit();
            delete b.pElectricityTarget;
            b.pElectricityTarget = nullptr;
        }
    }
    delete[] m_pBlade;
    m_pBlade = nullptr;
    m_numBlades = 0;
}

void Vardan::Deinit() {
    // The hero's own resources go first and the actor's teardown runs last, the reverse of
    // LoadDone.
    FreeBladeData();
    if (pPlayerMarkerMat) QVMaterial_Destroy(&pPlayerMarkerMat);
    if (pPlayerMarkerModel) QVModel_Destroy(pPlayerMarkerModel);
    pPlayerMarkerModel = nullptr;
    for (QVSound** s : {&m_pBladeImpactSound, &m_pBladeThrowSound, &m_pForceLiftDoorSound})
        if (*s) QVSound_Destroy(s);
    doubleDamageFX.Deinit();
    invincibilityFX.Deinit();
    autotargetFX.Deinit();
    Actor::Deinit();
}

// --- Frame -------------------------------------------------------------------

void Vardan::Update() {
    // Copied before Actor::Update can move the hero; afterwards it would already be this frame's
    // matrix.
    if (pLocalToWorld) mLastLTW = *pLocalToWorld;
    Actor::Update();
    bTrailOn = false;
    // The effects follow the player's powerups each frame. Without player progress they keep their
    // last setting but are still updated below.
    if (pPlayerInfo)
        if (PlayerProgressData* progress = pPlayerInfo->GetPlayerProgressData()) {
            doubleDamageFX.Enable(progress->IsPowerupActive(PUT_DoubleDamage));
            invincibilityFX.Enable(progress->IsPowerupActive(PUT_Invincibility));
            autotargetFX.Enable(progress->IsPowerupActive(PUT_Combo));
        }
    doubleDamageFX.Update();
    invincibilityFX.Update();
    autotargetFX.Update();
    if (State(this) == ACTORSTATE_ForceUsing && IsPlayerBrainActive()) Rumble(this);
    if (Actor* mount = GetMount()) {
        const ActorTemplateReflect* mt = mount->GetTemplateReflect();
        if (mt && mt->bMountOutline) {
            if (NQScreenEffectManager* screen = NQScreenEffectManager::Get())
                screen->DrawOutline(pModel, actorFX.vOutlineColor);
            // The stab event plays on the rider's animation, but the effect belongs to the mount,
            // so it is passed on as a message that lives only for this call.
            if (pAnimator && pAnimator->GetEventState("TOYStabFX")) {
                QVMessage stab;
                stab.eType = MSG_ToyStabFX;
                stab.pSender = this;
                mount->Message(&stab);
            }
        }
    }
    // The step that crosses zero is the last: 0.01 seconds left and a frame of 0.03 give -0.02,
    // and the test then stops the countdown.
    if (m_fSabotageAttackCoolDownTime > 0.0f) m_fSabotageAttackCoolDownTime -= gUpdateTimeDelta;
}

void Vardan::DrawAlpha() {
    GameEntity* target = pTargetting && pTargetting->targetDataForce.hCurrentTarget.IsValid()
                             ? pTargetting->targetDataForce.hCurrentTarget.pEntity
                             : nullptr;
    const bool playerActive = IsPlayerBrainActive();
    if (target && playerActive) {
        MsgCanForceSelect ask;
        ask.pSender = this;
        target->Message(&ask);
        // The target answers by writing into the message, so this is read only after the call
        // returns.
        if (ask.bCanIBe) {
            if (VISFXManager* fx = VISFXManager::Get()) fx->DrawForceSelectionEffect(target->pModel);
            if (PlayerHud* hud = Hud(this)) {
                ButtonInfo info{};
                info.buttonToSpam = CB_None;
                info.pAttachedTo = this;
                info.vPos = GetPosition();
                info.fHeightOffset = 260.0f;
                info.fScaleFactor = 2.5f;
                info.bDraw3D = true;
                info.bShowBackground = false;
                // Every button starts as -1, so the one chosen below is the only one set to 1. The
                // choice follows the player's own control setting, with circle or B as the
                // fallback when there are no settings.
                for (int& b : info.activeButtons) b = -1;
                PlayerSettings* settings = PlayerInfo::GetPlayerSettings();
                const int slot = pPlayerInfo->index;
                info.activeButtons[settings && settings->bWiiBlaster[slot] ? CB_SquareOrX : CB_CircleOrB] = 1;
                hud->ShowConsoleButtons(true, &info);
                m_buttonAdded = true;
            }
        }
    } else if (m_buttonAdded) {
        if (PlayerHud* hud = Hud(this)) hud->ShowConsoleButtons(false, nullptr);
        m_buttonAdded = false;
    }
    for (int i = 0; i < m_numBlades; i++)
        if (m_pBlade[i].DrawBladeGlow() && !glowReported) {
            glowReported = true;
            OSReport("Actor: %s %d's blade glows\n", QVProp_TypeName(this),
                     uniqueID);
        }
    doubleDamageFX.Draw();
    invincibilityFX.Draw();
    autotargetFX.Draw();
}

// Builds the strips in world space from the sword's base point B, the blade direction D and a side
// vector S that turns with the camera. The tip point T only steers the tip cap; the visible length
// comes from how far the blade is out.
bool Vardan::BladeData::DrawBladeGlow() {
    AttachedItem* sword = pBrandglow;
    if (!sword) return false;
    const float p = sword->GetBladePercentOn();
    if (p <= 0.01f) return false;
    // A blade half out is 43 units long, half of the full 86.
    const float L = kVardanBladeLength * p;
    const QVVector4 colour = sword->GetBladeColor();
    QVModel* model = sword->pModel;
    const QVVector3 B = RefPointPos(model, baseRefPoint), T = RefPointPos(model, tipRefPoint);
    const Matrix* world = model ? QVModel_GetWorldMatrix(model) : sword->pLocalToWorld;
    // The blade runs along the model's negative z axis. Without a matrix, the same axis of the
    // world stands in.
    const QVVector3 D = world ? -world->ZAxis3() : QVVector3(0.0f, 0.0f, -1.0f);
    CameraManager* cameras = CameraManager::Get();
    Camera* camera = cameras ? cameras->GetCamera(CID_Player) : nullptr;
    const QVVector3 E = camera ? camera->m_cameraDataVisual.matrix.Translation3() : QVVector3::zero;
    QVVector3 V = E - B;
    V.Normalise();
    // S is at right angles to both the blade and the line to the camera, so widening a strip along
    // S keeps its flat side towards the viewer.
    QVVector3 S = D.Cross(V);
    S.Normalise();
    QVVector3 toB = B - E, toT = T - E;
    toB.Normalise();
    toT.Normalise();
    // The caps extend the strip past both ends. For a blade along y seen from positive z, S is x,
    // Ub is negative y (away from the tip) and Ut is positive y, which is why the tip's product is
    // negated.
    QVVector3 Ub = toB.Cross(S);
    Ub.Normalise();
    QVVector3 Ut = -toT.Cross(S);
    Ut.Normalise();

    if (pOwner && ComboMeterFull(pOwner)) {
        const float w = 30.0f;
        // V points at the camera, so taking this away sets the halo 5 units behind the blade. It
        // reaches 30 units past both ends and to each side: a full blade gets a quad 146 long and
        // 60 wide, fading with p.
        const QVVector3 back = V * 5.0f;
        QVMaterial_SetMaterial(pBladePowerUpMat);
        QVPrimitive(4, 0);
        QVBegin(4);
        const QVVector4 white(1.0f, 1.0f, 1.0f, p);
        Vertex(white, 0.0f, 0.0f, B + S * w - D * w - back);
        Vertex(white, 1.0f, 0.0f, B - S * w - D * w - back);
        Vertex(white, 0.0f, 1.0f, B + S * w + D * (L + w) - back);
        Vertex(white, 1.0f, 1.0f, B - S * w + D * (L + w) - back);
        QVEnd();
        QVEndPrimitive();
    }
    for (int pass = 0; pass < 2; pass++) {
        // This is half the width: the glow is 14 units across and the core 10, with caps of 10.5
        // and 7.5 units. The core comes second so that it lies over the tinted glow.
        const float w = pass == 0 ? 7.0f : 5.0f;
        QVMaterial_SetMaterial(pass == 0 ? pBladeGlowMat : pBladeMat);
        QVPrimitive(4, 0);
        QVBegin(8);
        const QVVector4 c = pass == 0 ? colour : QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
        const QVVector3 tip = B + D * L;
        // The texture runs from 0 to 0.5 across the base cap, stays at 0.5 along the whole blade
        // and runs on to 1 across the tip cap. The length therefore never stretches the rounded
        // ends.
        Vertex(c, 0.0f, 0.0f, B + S * w + Ub * (1.5f * w));
        Vertex(c, 1.0f, 0.0f, B - S * w + Ub * (1.5f * w));
        Vertex(c, 0.0f, 0.5f, B + S * w);
        Vertex(c, 1.0f, 0.5f, B - S * w);
        Vertex(c, 0.0f, 0.5f, tip + S * w);
        Vertex(c, 1.0f, 0.5f, tip - S * w);
        Vertex(c, 0.0f, 1.0f, tip + S * w + Ut * (1.5f * w));
        Vertex(c, 1.0f, 1.0f, tip - S * w + Ut * (1.5f * w));
        QVEnd();
        QVEndPrimitive();
    }
    return true;
}

// --- Swords ------------------------------------------------------------------

void Vardan::TurnBladeOn() {
    for (int i = 0; i < m_numBlades; i++)
        if (m_pBlade[i].pBrandglow) m_pBlade[i].pBrandglow->TurnBladeOn();
}

void Vardan::TurnBladeOff() {
    for (int i = 0; i < m_numBlades; i++)
        if (m_pBlade[i].pBrandglow) m_pBlade[i].pBrandglow->TurnBladeOff();
}

void Vardan::State_Attack_Enter() {
    Actor::State_Attack_Enter();
    TurnBladeOn();
}
void Vardan::State_Attack_Exit() {
    Actor::State_Attack_Exit();
    TurnBladeOff();
}
void Vardan::State_JumpKill_Enter() {
    Actor::State_JumpKill_Enter();
    TurnBladeOn();
}
void Vardan::State_JumpKill_Exit() {
    Actor::State_JumpKill_Exit();
    TurnBladeOff();
}

void Vardan::UpdateNetworkStateMachine() {
    // Mirrors what the attack state's enter and exit do locally, but only for actors whose type is
    // still AT_Vardan.
    if (m_netCurrentState == ACTORSTATE_Attack && eActorType == AT_Vardan) {
        if (m_netCurrentStateType == NST_Enter) TurnBladeOn();
        else if (m_netCurrentStateType == NST_Exit) TurnBladeOff();
    }
    Actor::UpdateNetworkStateMachine();
}

void Vardan::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_BladeOn: {
            const MsgBladeOn* m = static_cast<MsgBladeOn*>(msg);
            for (int i = 0; i < m_numBlades; i++) {
                AttachedItem* s = m_pBlade[i].pBrandglow;
                if (!s) continue;
                // The fast flag works in opposite ways: switching on, it picks the plain call over
                // the slow one; switching off, it picks the immediate call over the plain one.
                if (m->m_bladeOn) m->m_fast ? s->TurnBladeOn() : s->TurnBladeOnSlow();
                else m->m_fast ? s->TurnBladeOffImediate() : s->TurnBladeOff();
            }
            break;
        }
        case MSG_EnableBlade: {
            const MsgEnableBlade* m = static_cast<MsgEnableBlade*>(msg);
            // The cast widens the mask before it is inverted. Inverted as 32 bits it would be
            // 0xfff7ffff and would also clear any flags above bit 31.
            if (m->m_enable) iActorFlags &= ~(unsigned long long)kSwordDisabled;
            else iActorFlags |= kSwordDisabled;
            if (pAutoBlockAbility) pAutoBlockAbility->m_bEnabled = m->m_enable;
            // Drops the attack in progress and the queued transition, so neither carries on across
            // the change.
            pCurrentAttackState = nullptr;
            pNextActorTransition = nullptr;
            break;
        }
        case MSG_GetElectricityTarget: {
            MsgGetElectricityTarget* m = static_cast<MsgGetElectricityTarget*>(msg);
            // Lightning caught on the blade needs the first sword's targets; in any other state,
            // or without a sword, the actor's own set answers. The return keeps the actor's
            // handler from seeing the message.
            m->pTarget = State(this) == ACTORSTATE_LightningBall && m_numBlades > 0 ? m_pBlade[0].pElectricityTarget
                                                                                   : &actorFX.electricityTarget;
            return;
        }
        default:
            break;
    }
    Actor::Message(msg);
}

void Vardan::ApplyWallSlideDecal(QVCollisionResult contact) {
    AttachedItem* sword = m_numBlades > 0 ? m_pBlade[0].pBrandglow : nullptr;
    if (!sword) return;
    // Moved slightly off the wall along its normal, then put at the sword's height, so the mark
    // follows the blade and not the contact point.
    QVVector3 pos = contact.pos + contact.normal * 0.15f;
    pos.y = sword->GetPos().y;
    Brandglow* brandglow = dynamic_cast<Brandglow*>(sword);
    DecalFX::SpawnDecal(pos, -contact.normal, QVVector3(50.0f, 10.0f, 10.0f), QVVector3(0.0f, 1.0f, 0.0f),
                        brandglow ? brandglow->pBladeSlashDecal : nullptr);
    VISFXManager* fx = VISFXManager::Get();
    TrailParticleSystem* sparks = fx ? fx->pGenericSparks : nullptr;
    if (!sparks) return;
    for (int i = 0; i < 3; i++) {
        TrailParticle* p = sparks->CreateParticle();
        // No particle now means none for the remaining turns either, so the loop ends.
        if (!p) break;
        const QVVector3 dir = AttachedItem_SparkDirection();
        p->vel = dir * 750.0f * QVRand_Float(&gViewSeed, 0.0f, 1.0f);
        p->pos = pos;
        // Full red with green between 0.5 and 1 gives sparks from orange to yellow.
        p->colour = QVVector4(1.0f, QVRand_Float(&gViewSeed, 0.5f, 1.0f), 0.0f, 1.0f);
        p->scale = QVRand_Float(&gViewSeed, 3.0f, 6.0f);
    }
}

// --- Force -------------------------------------------------------------------

bool Vardan::UpdateTargetActions(bool a_onRail, bool bQueuedJump, bool bJumpFromActor) {
    // The actor's own actions come first, and a true result ends the step, so at most one action
    // starts per call. A rider gets no force powers, and neither does a hero whose state carries
    // one of the masked flags.
    if (Actor::UpdateTargetActions(a_onRail, bQueuedJump, bJumpFromActor)) return true;
    if (GetMount()) return false;
    if (pSM && pSM->iState >= 0 && (GetStateFlags() & ((0x12ull << 32) | 0x40101938ull))) return false;
    // Tried before lightning because both read GIA_Force: a press that pushes something must not
    // start lightning too.
    if (CheckForcePush(false, false)) return true;
    // Reached only when no push was made, so the sound that CheckForcePush starts on a gate or
    // platform ends here.
    if (m_pForceLiftDoorSound) m_pForceLiftDoorSound->Stop();
    return CheckMorrakLightning() || CheckForceBlast() || CheckForceThrow();
}

bool Vardan::CheckForcePower(unsigned int bit, GameInputAction button, int state) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t || !(t->forcePowers.ability & bit) || !Peek(this, button) || State(this) == state) return false;
    if (!pMovementObject || !(pMovementObject->flags & MOVE_OnFloor)) return false;
    // Taken only after every test has passed; a press made in the air or without the ability is
    // left for other code to read.
    Pop(this, button);
    SetState(state, false, false);
    return true;
}

bool Vardan::CheckMorrakLightning() { return CheckForcePower(FP_MorrakLightning, GIA_Force, ACTORSTATE_MorrakLightning); }
bool Vardan::CheckForceBlast() { return CheckForcePower(FP_ForceBlast, GIA_ForceBlast, ACTORSTATE_ForceBlast); }
bool Vardan::CheckForceThrow() { return CheckForcePower(FP_ForceThrow, GIA_ForceThrow, ACTORSTATE_ForceThrow); }

// Serves two callers. The player's button needs a press and a state other than force use or
// attack, and reaches only holdable actors, gates and platforms; the attack system skips those
// limits. Actors are pushed first, then the prop, and true means at least one of the two branches
// ran.
bool Vardan::CheckForcePush(bool fromAttackSystem, bool pushProps) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (!t || !(t->forcePowers.ability & FP_ForcePush)) return false;
    const int state = State(this);
    const bool pressed = Peek(this, GIA_Force);
    const bool proceed =
        fromAttackSystem || (pressed && state != ACTORSTATE_ForceUsing && state != ACTORSTATE_Attack);
    if (!proceed) return false;
    Pop(this, GIA_Force);
    bool pushed = false;
    Actor* target = pTargetting ? ActorOf(pTargetting->targetDataAttack.hCurrentForceTarget) : nullptr;
    // An attack does not push an actor that is already held or flying from a push; it gives up
    // before the prop is looked at.
    if (target && fromAttackSystem) {
        const int ts = State(target);
        if (ts == ACTORSTATE_ForceControlled || ts == ACTORSTATE_ForcePushed) return false;
    }
    if (target) {
        Actor* ridden = target->GetMount();
        // A rider counts as holdable when its mount is, so a push can reach a character through
        // what it rides.
        const bool holdable = target->HasAbility2(AA2_ForceHold) || (ridden && ridden->HasAbility2(AA2_ForceHold));
        if (fromAttackSystem || holdable) {
            if (!AttackSystem_ShieldActive(target)) ForceSystem_ForcePushActor(target, true, fromAttackSystem, pushProps);
            if (!m_ForceSystem_bForceHoldEventActive) {
                TargetDataAttack& attack = pTargetting->targetDataAttack;
                // The other targets are pushed as secondary ones, at most 16 of them whatever the
                // total says. An active force-hold event limits the push to the main target.
                for (int i = 0; i < attack.iTotalForceTargets && i < 16; i++)
                    if (Actor* other = ActorOf(attack.hForceTargetList[i]))
                        if (!AttackSystem_ShieldActive(other))
                            ForceSystem_ForcePushActor(other, false, fromAttackSystem, pushProps);
            }
            pushed = true;
        }
    }
    GameEntity* prop = pTargetting && pTargetting->targetDataForce.hCurrentTarget.IsValid()
                           ? pTargetting->targetDataForce.hCurrentTarget.pEntity
                           : nullptr;
    if (prop && (fromAttackSystem || prop->IsGate() || prop->IsPlatForm()) && !m_ForceSystem_bForceHoldEventActive) {
        MsgForceApplied push(this);
        // The damage comes from the first push entry of the type's record, or from a default-built
        // entry when the record has none.
        push.fForceDamage = t->forcePowers.pForcePush && t->forcePowers.iForcePushCount > 0
                                ? t->forcePowers.pForcePush[0].fForceDamage
                                : ForcePush().fForceDamage;
        push.bFromAttackSystem = fromAttackSystem;
        // Both answers start as false, so a prop that ignores the message counts as refusing the
        // push state.
        push.bCanForcePush = push.bSetForcePushState = false;
        prop->Message(&push);
        if (push.bCanForcePush && push.bSetForcePushState && State(this) != ACTORSTATE_ForcePush) {
            // Stored before the state change, so the push state can find its target as soon as it
            // is entered.
            m_hForcePushTarget = prop;
            SetState(ACTORSTATE_ForcePush);
            QVVector3 pos = GetPosition();
            if (m_pForceLiftDoorSound) m_pForceLiftDoorSound->Play(&pos);
        }
        if (pushProps) ForceSystem_ForcePushPropTargets(fromAttackSystem);
        pushed = true;
    }
    if (!pushed) return false;
    Rumble(this);
    return true;
}

const VardanTemplateReflect* Vardan::GetVardanTemplateReflect() const {
    // The cast is unchecked and relies on the descriptor having adopted a hero record or one
    // derived from it, as the CreateReflect of VardanDescriptor does.
    return pDescriptor ? static_cast<const VardanTemplateReflect*>(GetTemplateReflect()) : nullptr;
}
