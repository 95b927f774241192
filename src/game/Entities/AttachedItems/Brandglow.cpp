/*
 * Drives a sword whose blade is switched on and off through iBladeState, and makes the sparks,
 * glow and wall marks of its hits. Turning it on or off only picks a state, which Update then
 * works through over several frames, using fOnOffTimer and m_preOffTimer. While the blade is out,
 * Update also samples the tip positions; the tip movement kept in vBladeTipVel steers the sparks
 * in OnHit when no actor was struck. LoadDone must run first, as it creates the light, the tip
 * array and the hit effect used here. A lookup at the end pairs some sounds with others for the
 * remote.
 */
#include "game/Entities/AttachedItems/Brandglow.h"

#include <algorithm>
#include <cmath>

#include "game/Effects/DecalFX.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameInfo/Music.h"
#include "game/Props/Lights/GameLight.h"
#include "game/Props/Lights/GameLightManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/QVSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"
#include "platform/OS.h"
#include "qv/scene/QVProp.h"

REFLECT_RECORD_REFLECTALL(BladeRefs, BLADEREFS_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(BrandglowTemplateReflect, BRANDGLOWTEMPLATEREFLECT_FIELDS, MeleeWeaponTemplateReflect)

namespace {

// The two extension times are in seconds; the chosen one is kept in m_onOffTime, by which Update
// divides the time gone.
constexpr float kFastOnTime = 0.15f;
constexpr float kSlowOnTime = 0.75f;
constexpr float kPreOffTime = 4.0f;
constexpr unsigned char kAllPasses = 15;
constexpr unsigned long long kActorSwordHidden = 0x80000ull;  // iActorFlags: the sword is put away
constexpr unsigned int kNoBladeSlide = 0x40000;               // QVCID_NoBladeSlide
constexpr unsigned int kNoBladeMark = 0x8000;
constexpr float kLightRadius = 130.0f;
constexpr float kDecalReach = 300.0f;
constexpr int kDecalRayMask = 0x4000;

// Either bit is enough to refuse the blade. OnHit asks this about the struck surface and again
// about the wall its decal ray finds.
bool SurfaceRefusesBlade(unsigned int matID) { return (matID & (kNoBladeSlide | kNoBladeMark)) != 0; }

// Gives null for a missing result, a result without pInfo and a prop that is no game entity. The
// downcast is made only after that test of its kind.
GameEntity* ResultEntity(const QVCollisionResult* r) {
    QVProp* prop = r && r->pInfo ? r->pInfo->pProp : nullptr;
    return CollisionData::IsGameEntityProp(prop) ? static_cast<GameEntity*>(prop) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The type

bool BrandglowDescriptor::CreateReflect() {
    pReflect = QV_NEW BrandglowTemplateReflect;
    return pReflect != nullptr;
}

void BrandglowDescriptor::LoadDone() {
    MeleeWeaponDescriptor::LoadDone();
    // -1 means no such reference point. The indices stay so until a sword with a model looks them
    // up in Brandglow::LoadDone.
    if (BrandglowTemplateReflect* t = static_cast<BrandglowTemplateReflect*>(pReflect))
        for (int i = 0; i < t->refBladeCount; i++) t->pRefs[i].baseRefPoint = t->pRefs[i].tipRefPoint = -1;
    VISFXManager* fx = VISFXManager::Get();
    iClashGlowPSID = fx ? fx->ResolveVISFXParticleSystemID("BladeClashGlow") : -1;
}

// ---------------------------------------------------------------------------
// The sword

bool Brandglow::CreateReflect() {
    pReflect = QV_NEW BrandglowReflect;
    return pReflect != nullptr;
}

// The cast is not checked, so the sword's template has to be a BrandglowTemplateReflect. It may be
// null, which callers test for.
BrandglowTemplateReflect* Brandglow::GetBrandglowTemplate() const {
    return static_cast<BrandglowTemplateReflect*>(GetTemplateReflect());
}

void Brandglow::InitSounds(BrandglowTemplateReflect* t) {
    ResourceTracker* rt = GetResourceTracker();
    if (!t || !rt) return;
    // Pairs each sound member with its name in the record. A member without a name is not written,
    // so LoadDone has to null all four beforehand.
    const struct {
        QVSound** sound;
        const char* name;
    } sounds[] = {{&m_pTurnOnSound, t->pTurnOnSound},
                  {&m_pTurnOffSound, t->pTurnOffSound},
                  {&m_pBladeHumSound, t->pBladeHumSound},
                  {&m_pBladeSparksSound, t->pBladeSparksSound}};
    for (const auto& s : sounds)
        if (s.name) rt->CreateSound(s.sound, s.name);
}

void Brandglow::LoadDone() {
    MeleeWeapon::LoadDone();
    BrandglowTemplateReflect* t = GetBrandglowTemplate();
    pHitEffect = nullptr;
    // If the prop created is no TrailParticleSystem, the cast gives null and OnHit then returns at
    // once.
    if (t && t->pHitEffect && gQV)
        pHitEffect = dynamic_cast<TrailParticleSystem*>(gQV->CreateProp(t->pHitEffect, nullptr, nullptr));

    const int blades = t ? t->refBladeCount : 0;
    // One remembered tip per blade, under the same index as in pRefs. With no blades the pointer
    // stays null, and Update then skips the sampling.
    pTipPos = blades > 0 ? (QVVector3*)QV_ALLOC(sizeof(QVVector3) * blades) : nullptr;
    for (int i = 0; i < blades; i++) {
        BladeRefs& r = t->pRefs[i];
        // The indices found are stored in the template record, not in the sword itself. A missing
        // model or name gives -1.
        r.tipRefPoint = pModel && r.pBladeTip ? QVModel_GetRefPointIndex(pModel, r.pBladeTip) : -1;
        r.baseRefPoint = pModel && r.pBladeBase ? QVModel_GetRefPointIndex(pModel, r.pBladeBase) : -1;
        if (pTipPos) pTipPos[i] = QVVector3::zero;
    }

    m_pTurnOnSound = m_pTurnOffSound = m_pBladeHumSound = m_pBladeSparksSound = nullptr;
    m_preOffTimer = 0.0f;
    m_IsHumPlaying = false;
    m_onOffTime = kFastOnTime;
    fOnOffTimer = 0.0f;
    iBladeState = BladeState_Off;
    bladeBlade.fPercentOn = 0.0f;

    bladeBlade.iSubObjectIdx = pModel ? QVModel_GetSubObjectIndex(pModel, SOT_Mesh, "M_Blade") : -1;
    ShowBlade(false);

    bladeBlade.mSubobjectLocalMatrix = Matrix::identity;
    bladeBlade.vBladeColour = t ? t->vBladeColour : QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    bladeBlade.m_pTrailGlowMaterial = QVMaterial_Create("FX_BladeTrailGlow");

    InitSounds(t);

    pBladeSlashDecal = DecalFX::ResolveDecalDesc("FX_DecalBladeSlash");
    vBladeTipVel = QVVector3::zero;

    bladeBlade.pLight = GameLightManager::AddDynamicLight();
    if (GameLight* l = bladeBlade.pLight) {
        l->color = QVVector4(0.1f, 0.4f, 2.0f, 1.0f);
        l->SetRadius(kLightRadius);
    }
    bladeBlade.pTrail = nullptr;
    bladeBlade.pMaterial = QVMaterial_Create("FX_BladeTrail0");
}

void Brandglow::Deinit() {
    if (bladeBlade.pMaterial) QVMaterial_Destroy(&bladeBlade.pMaterial);
    GameLightManager::RemoveDynamicLight(bladeBlade.pLight);
    // Update and Disable test this pointer, so it must not outlive the light's removal.
    bladeBlade.pLight = nullptr;
    if (bladeBlade.m_pTrailGlowMaterial) QVMaterial_Destroy(&bladeBlade.m_pTrailGlowMaterial);
    bladeBlade.m_pTrailGlowMaterial = nullptr;
    if (pTipPos) QVH_FREE(pTipPos, __FILE__, __LINE__);
    pTipPos = nullptr;
    MeleeWeapon::Deinit();
}

// A sword without an owner, or with an owner that is no actor, is never hidden by this.
bool Brandglow::OwnerHidesSword() const {
    return pOwner && pOwner->IsActor() && (static_cast<Actor*>(pOwner)->iActorFlags & kActorSwordHidden);
}

void Brandglow::ShowBlade(bool show) {
    const int idx = bladeBlade.iSubObjectIdx;
    // Both -1 and an index whose low 16 bits are all set mean that the model has no blade mesh.
    if (!pModel || idx == -1 || (idx & 0xFFFF) == 0xFFFF) return;
    QVModel_EnableSubObject(pModel, SOT_Mesh, idx, show, kAllPasses);
}

void Brandglow::BuildBladeMatrix() {
    Matrix& m = bladeBlade.mSubobjectLocalMatrix;
    m = Matrix::identity;
    const int idx = bladeBlade.iSubObjectIdx;
    if (!pModel || idx == -1 || (idx & 0xFFFF) == 0xFFFF) return;
    const float p = bladeBlade.fPercentOn;
    const QVVector3* origin = QVModel_GetSubObjectOrigin(pModel, SOT_Mesh, idx);
    // The z offset is scaled by the same factor as the mesh, so both shrink together along z while
    // x and y keep their full size. With the origin at z 40 and the blade half out, the offset is
    // -20.
    if (origin) m.SetTranslation(QVVector3(-origin->x, -origin->y, -origin->z * p));
    m.Scale3x3(&m, QVVector3(1.0f, 1.0f, p));
    QVModel_SetSubObjectLocalMatrix(pModel, SOT_Mesh, idx, &m);
}

void Brandglow::StopHum() {
    // The flag lets this be called at any time; a hum that is not playing is left alone.
    if (!m_IsHumPlaying) return;
    if (m_pBladeHumSound) m_pBladeHumSound->Stop();
    m_IsHumPlaying = false;
}

void Brandglow::Update() {
    ShowBlade(false);
    GameLight* light = bladeBlade.pLight;
    if (pModel && light) {
        const int hit = QVModel_GetRefPointIndex(pModel, "r_hit01");
        if (hit >= 0) {
            Matrix w;
            QVModel_CalculateRefPointWorldMatrix(pModel, hit, &w);
            // The radius shares the vector with the position, in w, so it is saved before the
            // position is overwritten and put back after.
            const float radius = light->pos.w;
            light->pos = w.Translation3();
            light->pos.w = radius;
        }
    }
    QVVector3 at = pLocalToWorld ? pLocalToWorld->Translation3() : QVVector3::zero;
    const BrandglowTemplateReflect* t = GetBrandglowTemplate();
    const float dt = gUpdateTimeDelta;

    switch (iBladeState) {
    case BladeState_TurnOn:
        // TurnOn lasts a single update, which clears the timer and starts the sounds. The blade
        // begins to grow in the next one.
        iBladeState = BladeState_TurningOn;
        fOnOffTimer = 0.0f;
        // The hum starts only together with a turn-on sound.
        if (m_pTurnOnSound) {
            m_pTurnOnSound->Play(&at);
            if (!m_IsHumPlaying && m_pBladeHumSound) {
                m_pBladeHumSound->Play(&at);
                m_IsHumPlaying = true;
            }
        }
        break;
    case BladeState_TurnOff:
        iBladeState = BladeState_TurningOff;
        fOnOffTimer = 0.0f;
        if (m_pTurnOffSound) m_pTurnOffSound->Play(&at);
        break;
    case BladeState_Off:
        // Nothing sweeps or lights while the blade is in.
        if (light) light->bEnabled = false;
        ShowBlade(false);
        // Returning here also skips MeleeWeapon::Update at the end.
        return;
    case BladeState_PreOff:
        m_preOffTimer += dt;
        // Until the wait is over, PreOff falls through and the blade goes on behaving as in On.
        // After that, the break skips the light and tip work, and the next update handles TurnOff.
        if (m_preOffTimer >= kPreOffTime) {
            m_preOffTimer = 0.0f;
            iBladeState = BladeState_TurnOff;
            break;
        }
        [[fallthrough]];
    case BladeState_On:
        if (light) light->bEnabled = true;
        for (int i = 0; t && i < t->refBladeCount && pTipPos && pModel; i++) {
            const BladeRefs& r = t->pRefs[i];
            if (r.tipRefPoint < 0) continue;
            QVVector3 tip;
            QVModel_CalculateRefPointWorldPosition(pModel, r.tipRefPoint, &tip);
            // Has to come before pTipPos[0] is overwritten. The result is the tip's path since the
            // last sample, not divided by the frame time, and only the first blade supplies it.
            if (i == 0) vBladeTipVel = tip - pTipPos[0];
            pTipPos[i] = tip;
        }
        break;
    case BladeState_TurningOn:
        ShowBlade(true);
        fOnOffTimer += dt;
        // With m_onOffTime at 0.75 and 0.3 seconds gone, the blade is 0.4 out. The limit of 1
        // keeps a long frame from stretching it past full length.
        bladeBlade.fPercentOn = std::min(fOnOffTimer / m_onOffTime, 1.0f);
        BuildBladeMatrix();
        if (bladeBlade.fPercentOn >= 1.0f) iBladeState = BladeState_On;
        break;
    case BladeState_TurningOff:
        // Retracting takes one second whatever the extension took.
        fOnOffTimer += dt;
        // After 0.25 seconds the blade is still 0.75 out. This case does not touch the light; the
        // Off case puts it out in the update after the blade is in.
        bladeBlade.fPercentOn = std::max(1.0f - fOnOffTimer, 0.0f);
        BuildBladeMatrix();
        if (bladeBlade.fPercentOn <= 0.0f) {
            iBladeState = BladeState_Off;
            StopHum();
        }
        break;
    default:
        break;
    }
    MeleeWeapon::Update();
}

void Brandglow::Draw() {
    if (OwnerHidesSword()) return;
    MeleeWeapon::Draw();
}

void Brandglow::Enable() {
    MeleeWeapon::Enable();
    if (pModel) QVModel_SetColor(pModel, QVVector4(1.0f, 1.0f, 1.0f, 1.0f));
}

// Puts the blade away at once, without waiting for Update to work through the states. The turn-off
// sound is not played, as that belongs to the TurnOff case.
void Brandglow::Disable() {
    MeleeWeapon::Disable();
    ShowBlade(false);
    StopHum();
    if (bladeBlade.pLight) bladeBlade.pLight->bEnabled = false;
    iBladeState = BladeState_Off;
    bladeBlade.fPercentOn = 0.0f;
}

// ---------------------------------------------------------------------------
// Requests: they only set the state; the update does the work.

void Brandglow::RequestOn(float extendTime) {
    switch (iBladeState) {
    case BladeState_Off:
    case BladeState_TurningOff:
        // A blade caught while retracting extends again from zero, because TurnOn clears the timer
        // that its length is worked out from.
        iBladeState = BladeState_TurnOn;
        m_onOffTime = extendTime;
        break;
    case BladeState_TurnOff:
    case BladeState_PreOff:
        // Calling off a pending switch-off needs no new extension, so neither the timer nor the
        // turn-on sound starts again.
        iBladeState = BladeState_On;
        break;
    default:
        break;
    }
}

void Brandglow::TurnBladeOn() {
    if (OwnerHidesSword()) return;
    RequestOn(kFastOnTime);
}

// Takes 0.75 seconds, five times as long as TurnBladeOn.
void Brandglow::TurnBladeOnSlow() {
    const GameEntity* owner = pOwner;
    OSReport("Brandglow: the blade of %s %d comes on slowly\n", QVProp_TypeName(owner), owner ? owner->LogID() : 0);
    RequestOn(kSlowOnTime);
}

void Brandglow::TurnBladeOff() {
    // A blade that is Off must stay so, since PreOff would enable its light. Repeated calls during
    // PreOff do not restart the wait.
    if (iBladeState != BladeState_Off) iBladeState = BladeState_PreOff;
}

// Skips the PreOff wait, but the retraction of one second still follows.
void Brandglow::TurnBladeOffImediate() { iBladeState = BladeState_TurnOff; }

// ---------------------------------------------------------------------------
// Hit effects

void Brandglow::OnHit(const QVVector3& hitPos, QVCollisionResult* result, MsgDamage* msg) {
    // A null result does not stop the sparks; only a known surface can refuse them.
    if (!pHitEffect || (result && SurfaceRefusesBlade(result->matID))) return;
    const QVVector3 facing = pOwner ? pOwner->GetFacing() : QVVector3::zero;
    Actor* ownerActor = pOwner && pOwner->IsActor() ? static_cast<Actor*>(pOwner) : nullptr;
    const QVVector3 ownerPos = ownerActor                                  ? ownerActor->GetPosition()
                               : pOwner && pOwner->pLocalToWorld ? pOwner->pLocalToWorld->Translation3()
                                                                 : QVVector3::zero;
    // The ray for the wall mark starts at the owner's x and z but at the height of the hit, so
    // with a level facing the mark lies as high as the strike.
    const QVVector3 rayStart(ownerPos.x, hitPos.y, ownerPos.z);
    const QVVector3 rayEnd = rayStart + facing * kDecalReach;

    GameEntity* e = ResultEntity(result);
    Actor* actor = e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
    CollisionData* c = e ? e->GetPhysicsActor() : nullptr;
    VISFXManager* fx = VISFXManager::Get();
    QVVector4 colour(1.0f, 1.0f, 1.0f, 1.0f);
    // The message's response picks the spark colour only when an actor was struck; otherwise 0 is
    // passed.
    if (fx) colour = *fx->GetBladeSparkColour(actor && msg ? msg->responseType : 0);

    // An actor without a physics body can opt out through its template. This comes before the
    // sound and the sparks, so neither is produced.
    if (actor && !c) {
        const ActorTemplateReflect* at = actor->GetTemplateReflect();
        if (at && at->bDisableBrandglowCollision == 1) return;
    }

    QVVector3 at = hitPos;
    if (m_pBladeSparksSound) m_pBladeSparksSound->Play(&at);

    // Without an actor the sparks follow the tip's movement. With one, they fly from the owner
    // towards the actor, with a fixed length of 100 in place of the tip's.
    QVVector3 base = vBladeTipVel;
    if (actor) {
        QVVector3 d = actor->GetPosition() - ownerPos;
        // Owner and actor at the same spot have no direction between them; zero is used to avoid
        // dividing by a length of 0.
        if (d.MagSquared() < 1e-12f) d = QVVector3::zero;
        else d = d * (1.0f / d.Magnitude());
        base = d * 100.0f;
    }
    const float length = base.Magnitude();
    const QVVector3 dir = length > 0.0f ? base * (1.0f / length) : QVVector3::zero;
    // A struck actor gives length 100, so speed 1000 and 13 + 10 = 23 sparks. A still tip gives
    // speed 700 and 19 sparks, and the clamp stops at 30.
    const float speed = 3.0f * length + 700.0f;
    const int count = std::clamp((int)(speed / 75.0f), 0, 20) + 10;
    for (int i = 0; i < count; i++) {
        TrailParticle* p = pHitEffect->CreateParticle();
        // When no further particle is to be had, the burst ends early and the rest of the hit goes
        // on.
        if (!p) break;
        const QVVector3 r = AttachedItem_SparkDirection();  // then the speed
        const float k = QVRand_Float(&gViewSeed, 0.25f, 1.0f);
        p->colour = colour;
        p->pos = hitPos;
        // The random part is weighted by 0.75 so that the spray scatters around dir, and k varies
        // each spark between a quarter and the whole of the speed.
        p->vel = (dir + r * 0.75f) * speed * k;
        p->scale = 12.0f;
    }

    // The number is drawn before fx is tested, so the shared random sequence advances even without
    // an effects manager.
    if (QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 2) == 0 && fx) {
        const int glow = pDescriptor ? static_cast<BrandglowDescriptor*>(pDescriptor)->iClashGlowPSID : -1;
        fx->BeginParticleEmission(glow);
        fx->EmitParticle(hitPos, QVVector3::zero, QVVector4(1.0f, 1.0f, 1.0f, 1.0f), 0.0f, 0.0f, 0.0f);
        fx->EndParticleEmission();
    }

    // Sparks, sound and glow appear either way; the mark on the wall is left only while damage is
    // enabled.
    if (!m_bDamageEnabled) return;
    // The owner's own body stays out of the ray.
    QVPhysicsActor* own = pOwner && pOwner->pCollisionData ? pOwner->pCollisionData->PhysicsData : nullptr;
    QVCollisionResult wall;
    wall.Init();
    if (!QVPhysics_RayCollide(rayStart, rayEnd, &wall, own, QVCM_Static, kDecalRayMask)) return;
    // Marks are kept off game entities and off surfaces that refuse the blade, even when the ray
    // reaches them.
    if (ResultEntity(&wall) || SurfaceRefusesBlade(wall.matID)) return;
    const QVVector3 size(QVRand_Float(&gViewSeed, 50.0f, 80.0f), 10.0f, 10.0f);
    // The mark is lifted 0.15 along the normal so that it does not lie in the wall's own plane,
    // and it faces into the wall.
    DecalFX::SpawnDecal(wall.pos + wall.normal * 0.15f, -wall.normal, size, dir, pBladeSlashDecal);
}

// ---------------------------------------------------------------------------
// The remote's speaker

bool SoundGoesOnWiimote(int sound, int& wiiSound, float& volume) {
    // Two different sounds may share one counterpart, as the two GS_BlasterVXT rows do.
    const struct {
        int sound, wii;
    } table[] = {
        {GS_BerrikBladeStrikeHoz, GS_BladeStrikeHozWii}, {GS_BerrikBladeStrikeVert, GS_BladeStrikeVertWii},
        {GS_BlasterVXT, GS_BlasterVXTWii},               {GS_BlasterVXTPistol, GS_BlasterVXTWii},
        {GS_JoryStammPistolFire, GS_JoryStammPistolFireWii},
    };
    for (const auto& row : table)
        if (row.sound == sound) {
            wiiSound = row.wii;
            volume = 1.0f;
            return true;
        }
    // For a sound not in the table, wiiSound and volume are left as the caller had them, so they
    // count only when the result is true.
    return false;
}
