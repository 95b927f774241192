// The actor's per-character effects and the hero's effect objects.
#include "game/Entities/Actors/Core/ActorFX.h"

#include <cmath>
#include <cstdio>

#include "game/Animation/Animator.h"
#include "game/Effects/CharacterBodyFXManager.h"
#include "game/Effects/ForceCollectableFX.h"
#include "game/Effects/NQScreenEffectManager.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/PropertyKinds/Property_ElectricityFX.h"
#include "game/Entities/PropertyKinds/Property_ParticleSystem.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Messages/GameMessages.h"
#include "game/Reflection/VISFXReflect.h"
#include "gameplay/TZMath.h"
#include "gameplay/Tools.h"
#include "qv/collision/QVCollisionTypes.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"

namespace {

const QVVector4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The position of the prop's matrix, or the origin when it has none.
QVVector3 PropPosition(const QVProp* p) {
    return p && p->pLocalToWorld ? p->pLocalToWorld->Translation3() : QVVector3::zero;
}

// One particle into a particle type, as the actor's effects emit them.
void EmitOne(int type, const QVVector3& pos) {
    // EmitOne takes an id that FXInit resolved beforehand. FXInit stores -1 when there was no
    // effects manager, so a negative id is refused here rather than passed on.
    VISFXManager* vis = VISFXManager::Get();
    if (!vis || type < 0) return;
    vis->BeginParticleEmission(type);
    // The random values are drawn into named locals because C++ leaves the evaluation order of
    // call arguments open. Drawing them inside the call could change which value each argument
    // gets from gViewSeed.
    const float a = QVRand_Float(&gViewSeed, 0.0f, 7.0f);
    const float b = QVRand_Float(&gViewSeed, 1.0f, 1.5f);
    vis->EmitParticle(pos, QVVector3::zero, kWhite, 1.0f, a, b);
    vis->EndParticleEmission();
}

// One particle of the hero effects: the drawn angle is not used by the emission.
void EmitFlash(const char* type, const QVVector3& pos) {
    // Unlike EmitOne, this looks the particle type up by name at each call, so its callers need no
    // cached id.
    VISFXManager* vis = VISFXManager::Get();
    if (!vis) return;
    vis->BeginParticleEmission(vis->ResolveVISFXParticleSystemID(type));
    const float angle = QVRand_Float(&gViewSeed, 0.0f, 2.0f * 3.14159265f);
    vis->EmitParticle(pos, QVVector3::zero, kWhite, 1.0f, angle, 1.0f);
    vis->EndParticleEmission();
}

// Resolves the effect by name at each call and plays it with the given matrix, so the caller
// decides both place and orientation. It does nothing when there is no effects manager.
void PlayEffect(const char* name, const Matrix& at) {
    VISFXManager* vis = VISFXManager::Get();
    if (!vis) return;
    EffectData d;
    d.mLTW = at;
    vis->DoEffect(vis->ResolveEffectID(name), d);
}

// Scales a vector to length one, for example (0, 3, 4) to (0, 0.6, 0.8). A zero vector has no
// direction and would divide by zero, so it yields the fallback instead.
QVVector3 UnitOr(const QVVector3& v, const QVVector3& fallback) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? QVVector3(v.x / l, v.y / l, v.z / l) : fallback;
}

// Sparks from a point into the generic-spark trail system, stopping early
// when it has no free particle. Directions are drawn z, y, x.
void EmitSparks(const QVVector3& at, int count, float speed, float yMin, float yMax, bool orange,
                const QVVector4* defaultColour) {
    VISFXManager* vis = VISFXManager::Get();
    TrailParticleSystem* sparks = vis ? vis->pGenericSparks : nullptr;
    if (!sparks) return;
    for (int i = 0; i < count; i++) {
        // The x and z ranges are fixed at half a unit either way, so yMin and yMax shape the
        // spray. With -0.5 to 2.5 the sparks lean upwards; with -2.5 to 2.5 they go up and down
        // alike.
        const float z = QVRand_Float(&gViewSeed, -0.5f, 0.5f);
        const float y = QVRand_Float(&gViewSeed, yMin, yMax);
        const float x = QVRand_Float(&gViewSeed, -0.5f, 0.5f);
        const QVVector3 dir = UnitOr(QVVector3(x, y, z), QVVector3(0.0f, 1.0f, 0.0f));
        // The speed argument is an upper bound: each spark gets a random fraction of it, so a
        // burst spreads out instead of moving as a shell.
        const QVVector3 vel = dir * (speed * QVRand_Float(&gViewSeed, 0.0f, 1.0f));
        // The orange flag wins over defaultColour, and a null defaultColour means white. Orange
        // also costs one more draw from gViewSeed per spark, for a green value between 0.5 and 1.
        QVVector4 colour = defaultColour ? *defaultColour : kWhite;
        if (orange) colour = QVVector4(1.0f, QVRand_Float(&gViewSeed, 0.5f, 1.0f), 0.0f, 1.0f);
        const float scale = QVRand_Float(&gViewSeed, 3.0f, 6.0f);
        // The particle is requested after the draws, so a spark that finds no room has still
        // advanced gViewSeed by its full set of values.
        TrailParticle* tp = sparks->CreateParticle();
        if (!tp) return;
        tp->pos = at;
        tp->vel = vel;
        tp->colour = colour;
        tp->scale = scale;
    }
}

// Reads as false for an actor without player info or progress data, so callers need not check
// whether the actor is a player.
bool PowerupActive(const Actor* a, PowerUpType type) {
    PlayerInfo* p = a->pPlayerInfo;
    PlayerProgressData* progress = p ? p->GetPlayerProgressData() : nullptr;
    return progress && progress->IsPowerupActive(type);
}

bool HasBought(const Actor* a, int category, int item) { return a->pPlayerInfo && a->pPlayerInfo->HasBought(category, item); }

// The result points into the actor's own targeting object, so it is valid only as long as that
// object is. It is null for actors without targeting.
const TargetDataMove* MoveTarget(const Actor* a) { return a->pTargetting ? &a->pTargetting->targetDataMove : nullptr; }


}  // namespace

// ---------------------------------------------------------------------------
// The hero's respawn glow

void VardanRespawnFX::Init(Actor* owner) {
    pOwner = owner;
    state = VRFX_None;
    fStateTimer = 0.0f;
    pFlaresModel = QVModel_Create("FX_VardanRespawn", nullptr, 2, nullptr);
    // Init leaves the glow resting with clear flares, and Draw shows nothing until Enable(true)
    // moves the state on.
    fFlaresAlpha = 0.0f;
    fRaysEmitTimer = 0.0f;
    bInitialised = true;
}

// Frees the flares model but not the object, which FXDeinit deletes afterwards. Clearing the
// pointer and the flag makes a second call harmless and turns Enable, Update and Draw into no-ops
// until the next Init.
void VardanRespawnFX::Deinit() {
    if (bInitialised && pFlaresModel) QVModel_Destroy(pFlaresModel);
    pFlaresModel = nullptr;
    bInitialised = false;
}

void VardanRespawnFX::Enable(bool on) {
    if (!bInitialised) return;
    if (on) {
        state = VRFX_Enter;
        fStateTimer = 1.0f;
        fFlaresAlpha = 0.0f;
        return;
    }
    // Without this test, repeated calls with false would keep resetting the two-second timer and
    // the exit state would not end.
    if (state == VRFX_None || state == VRFX_Exit) return;
    state = VRFX_Exit;
    fStateTimer = 2.0f;
}

// Runs the glow through its states. Enter lasts one second: alpha climbs at 2 per second, so it is
// full after half a second and then holds. Exit lasts two seconds: alpha falls at 1 per second, so
// the flares are clear after one second at most, and the state then rests at None. Enter leads to
// Exit by itself, without a call to Enable(false).
void VardanRespawnFX::Update() {
    if (!bInitialised) return;
    const float dt = gUpdateTimeDelta;
    fStateTimer -= dt;
    // Counts down in every state, resting ones too, so it has usually run out by the time the glow
    // starts and the first ray comes at once.
    fRaysEmitTimer -= dt;
    switch (state) {
        case VRFX_Enter:
            // The switch to Exit does not leave the case, so this last frame still raises alpha
            // and may emit a ray. The fade begins with the next update.
            if (fStateTimer <= 0.0f) {
                state = VRFX_Exit;
                fStateTimer = 2.0f;
            }
            fFlaresAlpha = std::fmin(fFlaresAlpha + 2.0f * dt, 1.0f);
            if (fRaysEmitTimer <= 0.0f) {
                // The timer is set afresh rather than added to, so at most one ray comes per
                // update. At 30 updates a second it goes 0.05, 0.017, -0.017, which gives a ray
                // every second update, about 15 a second.
                fRaysEmitTimer = 0.05f;
                EmitFlash("CollectionRays", PropPosition(pOwner) + QVVector3(0.0f, 100.0f, 0.0f));
            }
            break;
        case VRFX_Exit:
            fFlaresAlpha = std::fmax(fFlaresAlpha - dt, 0.0f);
            if (fStateTimer <= 0.0f) state = VRFX_None;
            break;
        default:
            break;
    }
}

void VardanRespawnFX::Draw() {
    if (!bInitialised || state == VRFX_None || !pFlaresModel) return;
    NQScreenEffectManager* screen = NQScreenEffectManager::Get();
    if (!screen) return;
    // The fade is carried wholly by the alpha of the model's colour; Update works it out and this
    // line hands it over.
    QVModel_SetColor(pFlaresModel, QVVector4(1.0f, 1.0f, 1.0f, fFlaresAlpha));
    // Only the position is taken from the owner, so the flares do not turn with the character. The
    // drawn model's matrix is preferred, with the prop's own matrix as the fallback.
    Matrix m = Matrix::identity;
    const QVModel* ownerModel = pOwner ? pOwner->pModel : nullptr;
    m.Translation3() = ownerModel ? QVModel_GetWorldMatrix(ownerModel)->Translation3() : PropPosition(pOwner);
    QVModel_SetWorldMatrix(pFlaresModel, m);
    screen->DrawModel(pFlaresModel, true, (QVRenderLayer)3, nullptr);
}

// ---------------------------------------------------------------------------
// The hero's death burst

void VardanDeathFX::Init(Actor* owner) {
    state = VDFX_None;
    pOwner = owner;
    fStateTimer = 0.0f;
    // Looked up once, since a node index holds for the model it came from. It is -1 when there is
    // no owner or model.
    iRootNodeIdx = owner && owner->pModel ? Tools_GetMatchingNodeIndex(owner->pModel, "root") : -1;
    bInitialised = true;
}

void VardanDeathFX::Update() {
    if (!bInitialised) return;
    fStateTimer -= gUpdateTimeDelta;
    if (state == VDFX_Enter && fStateTimer <= 0.0f) {
        state = VDFX_Exit;
        fStateTimer = 10.0f;
        QVVector3 at = PropPosition(pOwner);
        if (pOwner && pOwner->pModel && iRootNodeIdx >= 0)
            QVModel_CalculateNodeWorldPosition(pOwner->pModel, iRootNodeIdx, &at);
        for (int i = 0; i < 5; i++) ForceCollectableFX::Spawn(at, nullptr, false);
        EmitFlash("FX_ForcePushFlash", at);
    } else if (state == VDFX_Exit && fStateTimer <= 0.0f) {
        state = VDFX_None;
    }
}

// ---------------------------------------------------------------------------
// The hero's power-up glow

void VardanPowerupFX::Init(Actor* owner) {
    m_bEnabled = false;
    for (int i = 0; i < 5; i++) {
        char name[32];
        // The names count from one while the slots count from zero, so slot 0 holds
        // "PowerupFX_01". A property that is missing or of another type leaves its slot null, and
        // the other methods skip such slots.
        snprintf(name, sizeof name, "PowerupFX_%02d", i + 1);
        m_pPowerupFX[i] = owner ? dynamic_cast<Property_ParticleSystem*>(owner->FindProperty(name)) : nullptr;
    }
}

void VardanPowerupFX::Deinit() {
    // The pointers are only forgotten, not deleted: they were found on the owner with
    // FindProperty, not made here.
    for (Property_ParticleSystem*& p : m_pPowerupFX) p = nullptr;
}

void VardanPowerupFX::Enable(bool on) {
    // ActorFX_UpdatePowerupFX passes the wanted state at each call, so this test makes sure that
    // the properties get a message on a change and not on every call.
    if (on == m_bEnabled) return;
    m_bEnabled = on;
    for (Property_ParticleSystem* p : m_pPowerupFX)
        if (p) {
            QVMessage msg{on ? (int)MSG_On : (int)MSG_Off, nullptr};
            p->Message(&msg);
        }
}

void VardanPowerupFX::SetColor(QVVector4 colour) {
    for (Property_ParticleSystem* p : m_pPowerupFX)
        if (p) p->SetColor(colour);
}

// ---------------------------------------------------------------------------
// Questions the actor's update and draw ask of its effects

bool ActorFX_RespawnEntering(const ActorFX& fx) {
    // Deinit clears bInitialised but leaves the state as it was, so the flag has to be tested
    // along with the state.
    return fx.respawnFX && fx.respawnFX->bInitialised && fx.respawnFX->state == VRFX_Enter;
}

bool ActorFX_DeathRunning(const ActorFX& fx) {
    return fx.deathFX && fx.deathFX->bInitialised && fx.deathFX->state != VDFX_None;
}

void ActorFX_UpdatePowerupFX(ActorFX& fx, const PlayerProgressData* progress) {
    if (!fx.powerupFX || !progress) return;
    VISFXManager* vis = VISFXManager::Get();
    // Each active power-up overwrites the colour set before it, so when several run together the
    // one with the highest number decides. With types 1 and 3 active, the glow ends up in the
    // colour of type 3.
    for (int t = 0; t < PUT_MaxTimedPowerUps; t++) {
        if (!progress->IsPowerupActive((PowerUpType)t)) continue;
        // A power-up the effect database has no record of keeps the last colour.
        if (const PowerupFXData* d = vis ? vis->GetPowerupData(t) : nullptr) fx.powerupFX->SetColor(d->colour);
    }
    // Enable comes after the colour so that a glow being switched on already has its new tint.
    fx.powerupFX->Enable(progress->IsPowerupActive(PUT_None));
}

// ---------------------------------------------------------------------------
// The actor's effects

void Actor::FXReset() {
    actorFX.vHitFlashColor = QVVector4(1.0f, 0.1f, 0.1f, 1.0f);
    actorFX.fHitFlashIntensity = 0.0f;
}

// Looks up by name, once, what FXUpdate and FXDraw use on each frame, and stores it as ids, node
// indices and pointers. A failed lookup leaves -1 or null, and the later code tests for that
// before use, so an actor lacking a model, template or property simply goes without that effect.
void Actor::FXInit() {
    ActorFX& fx = actorFX;
    FXReset();
    fx.electricityTarget.Init(pModel, 0);
    VISFXManager* vis = VISFXManager::Get();
    fx.iHitFlashPSID = vis ? vis->ResolveVISFXParticleSystemID("HitFlashLight") : -1;
    fx.iHitFlashEffectID = vis ? vis->ResolveEffectID("FX_HitFlash2Effect") : -1;
    fx.iJumpDustPSID = vis ? vis->ResolveVISFXParticleSystemID("BlasterSmokeSlow") : -1;
    fx.iBladeClashPSID = vis ? vis->ResolveVISFXParticleSystemID("BladeClashGlow") : -1;
    fx.iPushChargePSID = vis ? vis->ResolveVISFXParticleSystemID("FX_PushPowerupMist") : -1;
    fx.iPushFlashPSID = vis ? vis->ResolveVISFXParticleSystemID("FX_ForcePushFlash") : -1;

    // The const is cast away because the foot-node array and the effect ids below are written into
    // the template itself, which all actors of the type share.
    ActorTemplateReflect* t = const_cast<ActorTemplateReflect*>(GetTemplateReflect());
    CharacterBodyFXManager* bodyFX = CharacterBodyFXManager::Get();
    fx.cbfxDesc = t && bodyFX ? bodyFX->CreateDesc(t->pName, &t->bodyFX, pModel) : CharacterBodyFXDescHandle();

    fx.pElectrocutedProperty = dynamic_cast<Property_ElectricityFX*>(FindProperty("ElectrocutedFX"));
    fx.fElectrocutedTimer = 0.0f;
    fx.vOutlineColor = QVVector4(1.0f, 1.0f, 0.4f, 1.0f);
    fx.bPayAttention = false;
    fx.fPushChargeEmissionTimer = 0.0f;
    fx.pHolographicMat = QVMaterial_Create("FX_HoloFootStep");

    // An index of -1 switches off both the push and blast effects and the charge mist in FXUpdate.
    fx.iHandRefPtIdx0 = t && t->pPushRefPointName && pModel ? QVModel_GetRefPointIndex(pModel, t->pPushRefPointName) : -1;

    // The foot nodes belong to the type: looked up by its first actor, kept
    // until the type goes.
    if (t && t->footStepEffects.iNodeNameCount > 0) {
        ActorFootStepEffects& steps = t->footStepEffects;
        // The allocation happens once per type, but the loops below run in the FXInit of each
        // actor and write the same shared array and effect ids again.
        if (!steps.pFootNodeIdx)
            steps.pFootNodeIdx = static_cast<int*>(QVH_ALLOC(sizeof(int) * steps.iNodeNameCount, __FILE__, __LINE__));
        for (int i = 0; steps.pFootNodeIdx && i < steps.iNodeNameCount; i++)
            steps.pFootNodeIdx[i] =
                pModel && steps.ppFootNodeNames[i] ? Tools_GetMatchingNodeIndex(pModel, steps.ppFootNodeNames[i]) : -1;
        for (int i = 0; i < steps.iEffectCount; i++)
            steps.pEffects[i].iEffectID =
                vis && steps.pEffects[i].pEffectName ? vis->ResolveEffectID(steps.pEffects[i].pEffectName) : -1;
    }

    fx.iMountFXRefPtIdx = fx.iMountFXRefPtIdx2 = -1;
    fx.pMountScorchMat = nullptr;
    fx.pMountScorchModel = nullptr;
    // The scorch material doubles as a marker for machines that throw sparks: FXUpdate and
    // MessageHandler_ToyStabFX both require it to be set along with the first reference point. The
    // second point is optional.
    if (t && t->pMountFXRefPtName) {
        fx.iMountFXRefPtIdx = pModel ? QVModel_GetRefPointIndex(pModel, t->pMountFXRefPtName) : -1;
        fx.pMountScorchMat = QVMaterial_Create("FX_LaserImpactDecalSmall");
        fx.pMountScorchModel = QVModel_Create("DecalBox", nullptr, 2, nullptr);
        if (t->pMountFXRefPtName2)
            fx.iMountFXRefPtIdx2 = pModel ? QVModel_GetRefPointIndex(pModel, t->pMountFXRefPtName2) : -1;
    }

    // Makes a selection marker and starts its "Idle" animation. A script without that animation is
    // still returned, and one that cannot be created gives null, which FXUpdate and FXDraw skip.
    auto marker = [](const char* name) {
        QVAnimScript* s = QVAnimScript::Create(name, 0, true);
        if (s)
            if (QVAnim* idle = s->GetAnim("Idle")) s->SetAnim(idle, 1.0f, 0.0f, 0, -1);
        return s;
    };
    if (gameEntityFlags & GEFLAG_Player) {
        // Objects that already exist are kept and only initialised again, so running FXInit twice
        // does not allocate them twice.
        if (!fx.respawnFX) fx.respawnFX = QV_NEW VardanRespawnFX;
        if (!fx.deathFX) fx.deathFX = QV_NEW VardanDeathFX;
        if (!fx.powerupFX) fx.powerupFX = QV_NEW VardanPowerupFX;
        fx.respawnFX->Init(this);
        fx.deathFX->Init(this);
        fx.powerupFX->Init(this);
        // The ability is tested at this moment, so an actor that gains it later has no marker
        // until FXInit runs again.
        if (HasAbility(AA_Swing) && !fx.pSwingSelection) fx.pSwingSelection = marker("P0701_SwingSelection");
        if (HasAbility(AA_Jump) && !fx.pJumpSelection) fx.pJumpSelection = marker("P0704_JumpSelection");
    } else {
        Actor* mount = GetMount();
        // A rider is judged by its mount's template and an actor on foot by its own. Only the
        // respawn glow is made here; the death and power-up objects stay with the player.
        const ActorTemplateReflect* mt = mount ? mount->GetTemplateReflect() : t;
        if (mt && (mt->defaultAbilities3 & AA3_Respawnable)) {
            if (!fx.respawnFX) fx.respawnFX = QV_NEW VardanRespawnFX;
            fx.respawnFX->Init(this);
        }
    }

    fx.pStunFXModel = t && t->StunFXModelName ? QVModel_Create(t->StunFXModelName, nullptr, 2, nullptr) : nullptr;
    fx.bStunFXEnabled = false;
    fx.iHeadNodeIdx = pModel ? Tools_GetMatchingNodeIndex(pModel, "Z_Head") : -1;
}

void Actor::FXDeinit() {
    ActorFX& fx = actorFX;
    // The loop goes over the addresses of the two pointers so that it can clear the fields
    // themselves, not copies of them.
    for (QVAnimScript** s : {&fx.pSwingSelection, &fx.pJumpSelection})
        if (*s) {
            (*s)->Destroy();
            *s = nullptr;
        }
    fx.electricityTarget.Deinit();
    if (CharacterBodyFXManager* bodyFX = CharacterBodyFXManager::Get()) bodyFX->DestroyDesc(&fx.cbfxDesc);
    // The handle is emptied even when the manager is already gone, so no stale handle stays
    // behind.
    fx.cbfxDesc = CharacterBodyFXDescHandle();
    if (fx.pHolographicMat) QVMaterial_Destroy(&fx.pHolographicMat);
    if (fx.pMountScorchMat) QVMaterial_Destroy(&fx.pMountScorchMat);
    if (fx.pMountScorchModel) QVModel_Destroy(fx.pMountScorchModel);
    fx.pMountScorchModel = nullptr;
    // The template's foot-node array stays: other actors of the type use it,
    // and the type frees it when it goes.
    if (fx.respawnFX) fx.respawnFX->Deinit();
    if (fx.deathFX) fx.deathFX->Deinit();
    if (fx.powerupFX) fx.powerupFX->Deinit();
    // The deletes must follow the Deinit calls, because these classes declare no destructor of
    // their own and it is the respawn glow's Deinit that frees its flares model. Deleting a null
    // pointer does nothing, so actors without these objects need no test.
    delete fx.respawnFX;
    delete fx.deathFX;
    delete fx.powerupFX;
    // FXInit makes new objects only where it finds null, so these pointers must be cleared for the
    // actor to be set up again.
    fx.respawnFX = nullptr;
    fx.deathFX = nullptr;
    fx.powerupFX = nullptr;
    if (fx.pStunFXModel) QVModel_Destroy(fx.pStunFXModel);
    fx.pStunFXModel = nullptr;
}

// Advances the timers and turns animation events into effects. Much of it hangs on GetEventState,
// so an effect appears in the updates in which the animator reports its event. The managers are
// fetched once at the top, and each block tests the ones it needs.
void Actor::FXUpdate() {
    ActorFX& fx = actorFX;
    const float dt = gUpdateTimeDelta;
    VISFXManager* vis = VISFXManager::Get();
    NQScreenEffectManager* screen = NQScreenEffectManager::Get();
    const ActorTemplateReflect* t = GetTemplateReflect();

    // The markers are animated whether or not there is a target to show them on, since FXDraw
    // decides that separately.
    for (QVAnimScript* s : {fx.pSwingSelection, fx.pJumpSelection})
        if (s) s->Animate(s->pModel ? QVModel_GetAnimation(s->pModel) : nullptr, -1, nullptr);

    // The boss hit flash: a red outline that fades over a second.
    if (IsBoss() && fx.fHitFlashIntensity > 0.0f && screen && pModel) {
        const QVVector4& c = fx.vHitFlashColor;
        // The fade darkens the colour and leaves alpha at 1. At intensity 0.5 the default colour
        // (1, 0.1, 0.1) is drawn as (0.5, 0.05, 0.05).
        const float k = fx.fHitFlashIntensity;
        screen->DrawOutline(pModel, QVVector4(c.x * k, c.y * k, c.z * k, 1.0f));
    }
    // Counted down for all actors, not just bosses, and after the outline is drawn, so the first
    // frame shows the full intensity.
    fx.fHitFlashIntensity = std::fmax(0.0f, fx.fHitFlashIntensity - dt);

    fx.electricityTarget.Update();

    if (fx.fElectrocutedTimer > 0.0f && fx.pElectrocutedProperty) {
        fx.fElectrocutedTimer -= dt;
        if (fx.fElectrocutedTimer <= 0.0f) {
            // Setting the timer to exactly zero closes the outer test, so Disable is called once
            // when the time runs out and not on every later update.
            fx.fElectrocutedTimer = 0.0f;
            fx.pElectrocutedProperty->Disable();
        }
    }

    // Footsteps: the effect of the floor's material under the foot whose event fires.
    QVCollisionResult* floor = pAnimator && pMovementObject ? pMovementObject->GetFloorContact() : nullptr;
    // The floor contact is null without an animator or movement object, so this one test also
    // covers the use of pAnimator in the loop.
    if (floor && t && vis) {
        const ActorFootStepEffects& steps = t->footStepEffects;
        const Matrix ltw = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
        const QVVector3 p = GetPosition();
        for (int i = 0; i < steps.iEffectCount; i++) {
            const ActorFootStepEffectMap& map = steps.pEffects[i];
            // One step can match several entries: each map for this material is tried, and each of
            // its events that is firing plays the map's effect once.
            if (map.collID != floor->matID) continue;
            for (int e = 0; e < map.iEventNameCount; e++) {
                if (!pAnimator->GetEventState(map.ppEventNames[e])) continue;
                // A foot beyond the names, or one the model lacks, places nothing.
                if (!steps.pFootNodeIdx || map.actorFoot < 0 || map.actorFoot >= steps.iNodeNameCount) continue;
                const int node = steps.pFootNodeIdx[map.actorFoot];
                if (node < 0 || !pModel) continue;
                QVVector3 foot;
                QVModel_CalculateNodeWorldPosition(pModel, node, &foot);
                EffectData d;
                d.mLTW = ltw;
                // The effect takes x and z from the foot but its height from the actor, raised by
                // 0.05, so it stays near the ground while the foot node is higher up. With the
                // actor at height 2 it plays at 2.05. Its orientation is the actor's.
                d.mLTW.Translation3() = QVVector3(foot.x, p.y + 0.05f, foot.z);
                vis->DoEffect(map.iEffectID, d);
            }
        }
    }

    Actor* driver = GetMountDriver();
    if (screen && pModel) {
        // The attention outline wins over the ridden one, so the model gets at most one of the two
        // in an update.
        if (fx.bPayAttention)
            screen->DrawOutline(pModel, QVVector4(1.0f, 0.7f, 0.0f, 1.0f));
        else if (driver && t && t->bMountOutline)
            screen->DrawOutline(pModel, fx.vOutlineColor);
    }

    // Sparks of a ridden machine at work.
    if (driver && fx.pMountScorchMat && fx.iMountFXRefPtIdx >= 0 && pSM && vis) {
        const int s = pSM->iState;
        if (s == ACTORSTATE_MountedDriver || s == ACTORSTATE_MineLayer || s == ACTORSTATE_Charge ||
            s == ACTORSTATE_EarthQuakeMachine || s == ACTORSTATE_WhirlWind) {
            // The driver's brain is read, not the machine's, because the one riding it gives the
            // input.
            IBrain* brain = static_cast<IBrain*>(driver->GetActiveBrain());
            const bool hard = brain && brain->PeekPressed(GIA_Melee);
            const int count = hard ? 5 : 2;
            // The top speed is 375 normally and 1125 while melee is pressed, along with five
            // sparks per point instead of two. This repeats on each update for as long as the
            // machine stays in one of these states.
            const float speed = 0.75f * 500.0f * (hard ? 3.0f : 1.0f);
            QVVector3 at;
            QVModel_CalculateRefPointWorldPosition(pModel, fx.iMountFXRefPtIdx, &at);
            EmitSparks(at, count, speed, -2.5f, 2.5f, false, vis->GetBladeSparkColour(0));
            if (fx.iMountFXRefPtIdx2 >= 0) {
                QVModel_CalculateRefPointWorldPosition(pModel, fx.iMountFXRefPtIdx2, &at);
                EmitSparks(at, count, speed, -0.5f, 2.5f, true, nullptr);
            }
        }
    }

    // The push and the blast from the hand.
    if (fx.iHandRefPtIdx0 >= 0 && pAnimator && pModel) {
        const bool push = pAnimator->GetEventState("ForcePush");
        const bool blast = pAnimator->GetEventState("ForceBlast");
        if (push || blast) {
            QVVector3 at;
            QVModel_CalculateRefPointWorldPosition(pModel, fx.iHandRefPtIdx0, &at);
            Matrix m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
            m.Translation3() = at;
            // An active blast power-up turns a push into a blast. A push alone plays the push
            // effect, a push with the power-up plays the blast, and a blast event plays the blast
            // either way. If both events fire without the power-up, both effects play.
            const bool blastUp = PowerupActive(this, PUT_ForceBlast);
            if (push && !blastUp) {
                PlayEffect("ForcePushEffect", m);
                EmitOne(fx.iPushFlashPSID, at);
            }
            if ((push && blastUp) || blast) {
                PlayEffect(HasBought(this, 2, 4) ? "ForceBlastWideEffect" : "ForceBlastEffect", m);
                EmitOne(fx.iPushFlashPSID, at);
            }
        }
    }

    // The charge of a push gathering in the hand.
    fx.fPushChargeEmissionTimer -= dt;
    if (fx.iHandRefPtIdx0 >= 0 && fx.fPushChargeEmissionTimer <= 0.0f && pAnimator && pModel &&
        pAnimator->GetEventState("ForcePushCharge")) {
        // The timer also runs down between charges, so the first mist of a new charge normally
        // comes at once and the next ones at least 0.15 seconds apart.
        fx.fPushChargeEmissionTimer = 0.15f;
        QVVector3 at;
        QVModel_CalculateRefPointWorldPosition(pModel, fx.iHandRefPtIdx0, &at);
        EmitOne(fx.iPushChargePSID, at);
    }

    // The ground slam.
    if (pAnimator && pAnimator->GetEventState("SuperJumpGroundSlam")) {
        const Matrix m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
        // Either of the two purchases is enough for the large shockwave, and having both adds
        // nothing more. The ripple plays in both cases.
        PlayEffect(HasBought(this, 2, 7) || HasBought(this, 2, 6) ? "SuperJumpShockwaveLarge" : "SuperJumpShockwave", m);
        PlayEffect("RippleDistort", m);
    }

    // The power-up glow has no update of its own; it changes only through ActorFX_UpdatePowerupFX.
    if (fx.respawnFX) fx.respawnFX->Update();
    if (fx.deathFX) fx.deathFX->Update();

    // The swing target glows while it is the move target.
    const TargetDataMove* move = MoveTarget(this);
    if (move && move->iType == TMT_SwingTarget && move->hCurrentTarget.IsValid())
        if (Property* glow = move->hCurrentTarget.pEntity->FindProperty("ActivateGlows")) {
            // The message goes to a property of the target, not of this actor, and is sent again
            // on each update while the target holds. No matching off message is sent from here.
            QVMessage msg{MSG_HoldOn, nullptr};
            glow->Message(&msg);
        }
}

void Actor::FXDraw() {
    ActorFX& fx = actorFX;
    QVVector4 colour = kWhite;
    // Player index 0 gets blue markers and any other index orange ones, so two players can tell
    // their targets apart. An actor without player info draws them white.
    if (pPlayerInfo)
        colour = pPlayerInfo->index == 0 ? QVVector4(0.27f, 0.65f, 0.96f, 1.0f) : QVVector4(0.96f, 0.65f, 0.27f, 1.0f);
    const TargetDataMove* move = MoveTarget(this);

    if (fx.pSwingSelection && fx.pSwingSelection->pModel && move && move->iType == TMT_SwingTarget &&
        move->hCurrentTarget.IsValid()) {
        const QVVector3& n = move->vTargetNormal;
        // (0, 1, 0) × n, written out.
        const QVVector3 fwd(n.z, 0.0f, -n.x);
        Matrix m = Matrix::identity;
        // The forward vector is level and at right angles to the target's normal, so the marker
        // stands side-on to it. A normal of (0, 0, 1) gives (1, 0, 0).
        TZMath_BuildMatrixFromFwd(&m, fwd);
        m.Translation3() = move->vTargetPos;
        QVModel_SetWorldMatrix(fx.pSwingSelection->pModel, m);
        QVModel_SetColor(fx.pSwingSelection->pModel, colour);
        QVModel_Draw(fx.pSwingSelection->pModel, nullptr);
    }

    // The jump marker also needs movement input, so it disappears when the player lets go of the
    // stick. The ability is tested again here because the marker was made back in FXInit.
    if (fx.pJumpSelection && fx.pJumpSelection->pModel && move && move->iType == TMT_JumpPoint && pBrain &&
        pBrain->GetMoveMagnitude() > 0.0f && HasAbility(AA_Jump)) {
        Matrix m = Matrix::identity;
        m.Translation3() = move->vTargetPos;
        QVModel_SetWorldMatrix(fx.pJumpSelection->pModel, m);
        QVModel_SetColor(fx.pJumpSelection->pModel, colour);
        QVModel_Draw(fx.pJumpSelection->pModel, nullptr);
    }

    DrawHolographicFootstepFX();
    if (fx.respawnFX) fx.respawnFX->Draw();
    if (fx.deathFX) fx.deathFX->Draw();

    if (fx.bStunFXEnabled && fx.pStunFXModel && fx.iHeadNodeIdx >= 0 && pModel)
        if (NQScreenEffectManager* screen = NQScreenEffectManager::Get()) {
            Matrix m = Matrix::identity;
            // The node's position is written straight into the matrix's translation. The rotation
            // stays identity, so the stun model follows the head without tilting with it.
            QVModel_CalculateNodeWorldPosition(pModel, fx.iHeadNodeIdx, &m.Translation3());
            QVModel_SetWorldMatrix(fx.pStunFXModel, m);
            screen->DrawModel(fx.pStunFXModel, true, (QVRenderLayer)3, nullptr);
        }
}

void Actor::DrawHolographicFootstepFX() {}

void Actor::MessageHandler_ToyStabFX() {
    ActorFX& fx = actorFX;
    // The same conditions as for the working sparks in FXUpdate, except that the machine's state
    // does not matter: a driver, the scorch material and the first reference point.
    if (!GetMountDriver() || !fx.pMountScorchMat || fx.iMountFXRefPtIdx < 0 || !pModel) return;
    VISFXManager* vis = VISFXManager::Get();
    if (!vis) return;
    QVVector3 at;
    QVModel_CalculateRefPointWorldPosition(pModel, fx.iMountFXRefPtIdx, &at);
    // A single burst of 60 sparks at up to 1125, the same top speed as the hard working sparks,
    // followed by one hit-flash particle at the same point.
    EmitSparks(at, 60, 0.75f * 1500.0f, -0.5f, 2.5f, false, vis->GetBladeSparkColour(5));
    EmitOne(fx.iHitFlashPSID, at);
}

void Actor::EnableSabotageMekkanTrails(bool on) {
    // Names the actor has no property for are skipped, so calling this on an actor without these
    // trails does nothing.
    for (const char* name : {"Leg_Trail_0", "Leg_Trail_1", "Leg_Trail_2", "BottomFire"})
        if (Property* p = FindProperty(name)) {
            QVMessage msg{on ? (int)MSG_On : (int)MSG_Off, nullptr};
            p->Message(&msg);
        }
}
