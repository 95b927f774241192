/*
 * Runs a gun's rounds, pauses and charge, and launches the one projectile entity it creates at
 * load and uses again for later shots. Fire checks the gates, picks a direction, hands over start,
 * aim and damage share, and then books the round, the volley and the next pause. Update counts
 * those pauses down, completes a timed reload and lets an unused charge run back. Charge has to be
 * repeated each frame, since Update drops its flag at the end. m_fireMode, m_ammo and m_chargeTime
 * carry the state between these calls, and the type's record sets the limits.
 */
#include "game/Entities/AttachedItems/ProjectileWeapon.h"

#include <algorithm>
#include <cmath>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/AttachedItems/Projectile.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Entities/PropertyKinds/Property_ParticleSystem.h"
#include "game/Script/Language/ScriptManager.h"
#include "gameplay/QVSound.h"
#include "gameplay/TZMath.h"
#include "gameplay/TZSound.h"
#include "qv/math/QVPlane.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

REFLECT_RECORD_REFLECTALL_BASE(ProjectileWeaponTemplateReflect, PROJECTILEWEAPONTEMPLATEREFLECT_FIELDS,
                               AttachedItemTemplateReflect)

namespace {

constexpr float kAimErrorSize = 2500.0f;
constexpr int kDoubleAmmoCategory = 2, kDoubleAmmoItem = 2;

// Gives null when the property is missing or of another kind, so callers test the result or pass
// it to Tell, which accepts null.
Property_ParticleSystem* ParticleProperty(GameEntity* e, const char* name) {
    return dynamic_cast<Property_ParticleSystem*>(e->FindProperty(name));
}

void Tell(Property* p, int type, GameEntity* sender) {
    if (!p) return;
    QVMessage msg{type, sender};
    p->Message(&msg);
}

}  // namespace

// ---------------------------------------------------------------------------
// The type

bool ProjectileWeaponDescriptor::CreateReflect() {
    pReflect = QV_NEW ProjectileWeaponTemplateReflect;
    return pReflect != nullptr;
}

void ProjectileWeaponDescriptor::LoadDone() {
    AttachedItemDescriptor::LoadDone();
    m_heightAdjust = 1.0f;
    m_fireRefIndex = -1;
    ProjectileWeaponTemplateReflect* t = static_cast<ProjectileWeaponTemplateReflect*>(pReflect);
    if (!t) return;
    // A negative playerAccuracy stands for none given, and the player then shares the general
    // value.
    if (t->playerAccuracy < 0.0f) t->playerAccuracy = t->accuracy;
    if (t->pOnFireScript) t->pOnFireScriptCompiled = ScriptManager::Compile(t->pOnFireScript);
}

void ProjectileWeaponDescriptor::Deinit() {
    // The compiled script is reached through the type's record, so it is destroyed before the base
    // teardown.
    if (ProjectileWeaponTemplateReflect* t = static_cast<ProjectileWeaponTemplateReflect*>(pReflect))
        if (t->pOnFireScriptCompiled) ScriptManager::Destroy(&t->pOnFireScriptCompiled);
    AttachedItemDescriptor::Deinit();
}

// ---------------------------------------------------------------------------
// The charge sounds

void WeaponChargeSoundController::Init(const ProjectileWeaponTemplateReflect* t, ResourceTracker* tracker) {
    m_pChargingSound = m_pChargeLevelSound = nullptr;
    if (t && tracker) {
        if (t->pChargingSound) tracker->CreateSound(&m_pChargingSound, t->pChargingSound);
        if (t->pChargeLevelSound) tracker->CreateSound(&m_pChargeLevelSound, t->pChargeLevelSound);
    }
    m_pChargingEmitter = m_pChargeLevelEmitter = nullptr;
    state = IDLE;
    m_fChargeLevel = 0.0f;
    m_bChargedThisFrame = false;
}

// The sounds were created through the resource tracker, so the pointers are dropped here and
// nothing is destroyed.
void WeaponChargeSoundController::Deinit() {
    m_pChargingSound = m_pChargeLevelSound = nullptr;
    m_pChargingEmitter = m_pChargeLevelEmitter = nullptr;
    state = IDLE;
    m_fChargeLevel = 0.0f;
}

// Meant to be called in each frame of charging. The level can rise but not fall here: after 0.6, a
// call with 0.4 leaves it at 0.6.
void WeaponChargeSoundController::Charging(float level, GameEntity*, QVVector3 pos) {
    if (!m_pChargingSound && !m_pChargeLevelSound) return;
    m_fChargeLevel = std::max(level, m_fChargeLevel);
    // A sound already playing continues.
    if (m_pChargingSound) {
        if (!m_pChargingSound->IsPlaying()) m_pChargingSound->Play(&pos);
        m_pChargingEmitter = m_pChargingSound;
    }
    if (m_pChargeLevelSound) {
        if (!m_pChargeLevelSound->IsPlaying()) m_pChargeLevelSound->Play(&pos);
        m_pChargeLevelEmitter = m_pChargeLevelSound;
        if (m_pChargeLevelSound->IsPlaying()) m_pChargeLevelSound->SetVolume(m_fChargeLevel);
    }
    state = CHARGING;
    m_bChargedThisFrame = true;
}

// Charging moves the state to CHARGING and marks the frame. A frame without that mark stops the
// charging sound and starts DISCHARGING, which fades the level sound and ends in IDLE. The mark is
// cleared at the end, so each frame has to earn it again.
void WeaponChargeSoundController::Update(GameEntity*) {
    if (state == IDLE) return;
    if (!m_bChargedThisFrame && m_pChargingSound) {
        m_pChargingSound->Stop();
        m_pChargingEmitter = nullptr;
        state = DISCHARGING;
    }
    if (state == DISCHARGING) {
        if (m_pChargeLevelSound) {
            // A full level fades in half a second, so a level of 0.6 takes 0.3 seconds.
            m_fChargeLevel -= gUpdateTimeDelta / 0.5f;
            if (m_fChargeLevel <= 0.0f) {
                m_fChargeLevel = 0.0f;
                state = IDLE;
                m_pChargeLevelSound->Stop();
                m_pChargeLevelEmitter = nullptr;
            }
        } else {
            state = IDLE;
            m_fChargeLevel = 0.0f;
        }
    }
    if (m_pChargeLevelSound) m_pChargeLevelSound->SetVolume(m_fChargeLevel);
    m_bChargedThisFrame = false;
}

// A shot cuts the charging sound but leaves the level sound to the fade in Update.
void WeaponChargeSoundController::OnFire(GameEntity*) {
    if (state == IDLE) return;
    if (m_pChargingSound) m_pChargingSound->Stop();
    m_pChargingEmitter = nullptr;
    state = DISCHARGING;
}

// Unlike OnFire this silences both sounds at once, because a disabled weapon may get no further
// Update to finish a fade.
void WeaponChargeSoundController::Disable(GameEntity*) {
    if (m_pChargingSound) m_pChargingSound->Stop();
    if (m_pChargeLevelSound) m_pChargeLevelSound->Stop();
    m_pChargingEmitter = m_pChargeLevelEmitter = nullptr;
    state = IDLE;
    m_fChargeLevel = 0.0f;
    m_bChargedThisFrame = false;
}

// ---------------------------------------------------------------------------
// The weapon: record and load

bool ProjectileWeapon::CreateReflect() {
    pReflect = QV_NEW ProjectileWeaponReflect;
    return pReflect != nullptr;
}

ProjectileWeaponTemplateReflect* ProjectileWeapon::GetTemplateReflect() const {
    return pDescriptor ? static_cast<ProjectileWeaponTemplateReflect*>(Desc()->pReflect) : nullptr;
}

// With m_bOwnVolley set, the size, pause and override rate all come from m_ownVolley, and the
// type's values for them are ignored.
int ProjectileWeapon::VolleySize() const {
    if (m_bOwnVolley) return m_ownVolley.volleySize;
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    return t ? t->volleySize : 0;
}

float ProjectileWeapon::VolleyTime() const {
    if (m_bOwnVolley) return m_ownVolley.volleyTime;
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    return t ? t->volleyTime : 0.0f;
}

float ProjectileWeapon::OverrideRateOfFire() const {
    if (m_bOwnVolley) return m_ownVolley.overrideRateofFire;
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    return t ? t->overrideRateofFire : 0.0f;
}

void ProjectileWeapon::ResetAmmo() {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    m_ammo.numberOfRounds = t ? t->magazineSize : 0;
    m_ammo.volleyPauseTime = m_ammo.reloadPauseTime = 0.0f;
    // The loaded magazine counts as one clip, so a type with 3 clips starts with 2 spare. A type
    // with -1, which Reload treats as endless, starts at -2; the count is only lowered while above
    // 0, so it never reaches the 0 that means none left.
    m_ammo.numClips = t ? t->numClips - 1 : 0;
    ResetVolleyCount();
}

// The type tag is tested before the cast, so an item with another tag gives null whatever its
// class.
ProjectileWeapon* ProjectileWeapon::AsGun(AttachedItem* item) {
    return item && item->GetAttachedType() == AIT_ProjectileWeapon ? dynamic_cast<ProjectileWeapon*>(item) : nullptr;
}

void ProjectileWeapon::LoadDone() {
    AttachedItem::LoadDone();
    ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    ProjectileWeaponDescriptor* d = static_cast<ProjectileWeaponDescriptor*>(pDescriptor);
    int index = -1;
    // The index is kept in the descriptor and so is shared by the weapons of this type. It stays
    // at -1 when the model lacks the named point.
    if (pModel && t && t->pFireRefName && d && QVModel_RefPointExists(pModel, t->pFireRefName, &index))
        d->m_fireRefIndex = index;

    ResetAmmo();
    m_firePause = 0.0f;
    m_timeTillFire = 0.0f;
    m_chargeTime = t ? t->chargeTime : 0.0f;
    m_fireMode = 0;
    m_fireControlModifier = 1.0f;
    pOwner = nullptr;

    m_pMuzzleFlash = ParticleProperty(this, "MuzzleFlash");
    m_pChargeEffect = ParticleProperty(this, "ChargeEffect");
    m_MuzzleData.pModel = t && t->pMuzzleFlashName ? QVModel_Create(t->pMuzzleFlashName, nullptr, 2, nullptr) : nullptr;
    m_MuzzleData.alpha = 0.0f;

    m_pProjectile = nullptr;
    if (t && t->bCreateProjectile && t->pProjectileName && gQV) {
        QVProp* made = gQV->CreateProp(t->pProjectileName, Projectile_CreateCallback, nullptr);
        // Whatever the type makes waits disabled: a type of another class (a
        // mine layer names its mine) is no projectile of this weapon, but it
        // must not come alive at the origin either.
        if (GameEntity* e = dynamic_cast<GameEntity*>(made)) e->gameEntityFlags |= GEFLAG_StartDisabled;
        m_pProjectile = dynamic_cast<Projectile*>(made);
        // The weapon stands in as the owner until Setup names a real one.
        if (m_pProjectile) m_pProjectile->Setup(this, this);
    }

    // The length does not matter, since UpdateAccuracy scales the vector to the wanted radius.
    m_accuracyModifier.target = QVVector3(1.0f, 0.0f, 0.0f);
    m_accuracyModifier.jitter = 2500.0f;
    m_pFireSound = nullptr;
    ResourceTracker* tracker = GetResourceTracker();
    if (t && t->pFireSound && tracker) tracker->CreateSound(&m_pFireSound, t->pFireSound);
    m_chargeSoundController.Init(t, tracker);
}

void ProjectileWeapon::Deinit() {
    if (m_MuzzleData.pModel) QVModel_Destroy(m_MuzzleData.pModel);
    m_MuzzleData.pModel = nullptr;
    m_chargeSoundController.Deinit();
    AttachedItem::Deinit();
}

void ProjectileWeapon::Setup(GameEntity* owner) {
    // Read before the base Setup runs. A weapon without a model of its own may have had no pModel
    // at load, so the fire point and the effects' reference points are looked up again below.
    const bool borrowed = !HasModel();
    AttachedItem::Setup(owner);
    if (m_pProjectile) m_pProjectile->Setup(owner, this);
    if (!borrowed || !pModel) return;
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    ProjectileWeaponDescriptor* d = static_cast<ProjectileWeaponDescriptor*>(pDescriptor);
    int index = -1;
    if (t && t->pFireRefName && d && QVModel_RefPointExists(pModel, t->pFireRefName, &index)) d->m_fireRefIndex = index;
    for (Property_ParticleSystem* p : {m_pMuzzleFlash, m_pChargeEffect})
        if (p && p->IsRefType()) static_cast<Property_ParticleSystemRef*>(p)->ResolveRefPoint();
}

// ---------------------------------------------------------------------------
// Queries

int ProjectileWeapon::GetNumRounds() {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    // Without a magazine the answer is 1 whatever m_ammo holds, so such a weapon does not look
    // spent.
    return !t || t->magazineSize <= 0 ? 1 : m_ammo.numberOfRounds;
}

int ProjectileWeapon::GetMagazineSize() const {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    return t ? t->magazineSize : 0;
}

// Looks at the loaded magazine alone; spare clips may remain. A weapon without a magazine is never
// empty.
bool ProjectileWeapon::IsEmpty() {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    return t && m_ammo.numberOfRounds <= 0 && t->magazineSize > 0;
}

// Says no only when the magazine is empty and the spare clips stand at exactly 0.
bool ProjectileWeapon::HaveAnyAmmo() const {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    const bool empty = t && t->magazineSize > 0 && m_ammo.numberOfRounds < 1;
    return !(empty && m_ammo.numClips == 0);
}

// A fire pause that ends within dt counts as over: 0.02 left is ready for a dt of 0.033. Fire
// compares the same timers with zero, so a yes here is a forecast and not a promise. Rounds are
// not looked at; IsEmpty answers that.
bool ProjectileWeapon::ReadyToFire(float dt) const {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    if (m_firePause > dt || IsReloading() || IsVolleyPaused() || m_timeTillFire > dt) return false;
    if (!m_pProjectile || !m_pProjectile->IsProjectileAvailable()) return false;
    return m_chargeTime <= 0.0f || (t && t->bFireAnyway);
}

bool ProjectileWeapon::IsReady() { return ReadyToFire(gUpdateTimeDelta); }

bool ProjectileWeapon::RequiresCharging() {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    return t && t->chargeTime > 0.0f;
}

// m_chargeTime is the charge still missing. It starts at the type's chargeTime, falls to 0 at full
// charge and rises again when charging stops.
bool ProjectileWeapon::IsCharging() const {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    return t && t->chargeTime > 0.0f && m_chargeTime > 0.0f && m_firePause <= 0.0f && !IsReloading();
}

bool ProjectileWeapon::HasCharged() {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    return t && t->chargeTime > 0.0f && m_chargeTime <= 0.0f;
}

bool ProjectileWeapon::HasAnyCharge() {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    // The margin of 0.01 hides rounding: with a chargeTime of 2 the answer turns to yes once less
    // than 1.99 is missing.
    return t && m_chargeTime < t->chargeTime - 0.01f;
}

bool ProjectileWeapon::IsTemp() {
    // A weapon made in code without a type has no placed record either.
    const AttachedItemReflect* r = pDescriptor ? static_cast<const AttachedItemReflect*>(pReflect) : nullptr;
    return r && r->bUseUntilOutOfAmmo;
}

float ProjectileWeapon::GetMessageRange() const {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    return t ? t->range : 0.0f;
}

float ProjectileWeapon::GetAnimFireRate() const {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    return t ? t->fAnimRate : 0.0f;
}

bool ProjectileWeapon::IsFiring() const { return m_pProjectile && m_pProjectile->IsFiring(); }

bool ProjectileWeapon::IsDirectFire() const { return m_pProjectile && m_pProjectile->IsEnabled(PF_DirectFire); }

float ProjectileWeapon::GetTimeInSimpleFireStateBeforeFiring() const {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    return t ? t->fTimeInSimpleFireStateBeforeFiring : -1.0f;
}

// Shots per second after the difficulty factor: 4 with a factor of 0.5 gives 2, which Fire turns
// into a pause of half a second.
float ProjectileWeapon::GetRateOfFire() const {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    if (!t) return 0.0f;
    const float rate = (m_fireMode & kFireModeOverrideRate) ? OverrideRateOfFire() : t->rateofFire;
    return rate * (gb.gameMode == TGM_Normal ? t->normalRateOfFireModifier : t->hardRateOfFireModifier);
}

// An owner that is missing, is not an actor or has no brain counts as a player here, which selects
// playerAccuracy.
bool ProjectileWeapon::OwnerIsNonPlayer() const {
    if (!pOwner || !pOwner->IsActor()) return false;
    const Actor* a = static_cast<const Actor*>(pOwner);
    return a->pBrain && !a->pBrain->IsPlayerBrain();
}

// ---------------------------------------------------------------------------
// Changes

void ProjectileWeapon::SetUnlimitedAmmo(bool on) {
    if (on) m_fireMode |= kFireModeUnlimitedAmmo;
    else m_fireMode &= ~kFireModeUnlimitedAmmo;
}

void ProjectileWeapon::SetIgnoreTeams(bool on) {
    m_bIgnoreDifficultyLevel = on;
    if (m_pProjectile) m_pProjectile->m_bIgnoreTeams = on;
}

void ProjectileWeapon::SetIgnoreProp(GameEntity* prop) {
    if (m_pProjectile) m_pProjectile->m_hIgnoreProp = prop;
}

// Written into the type's record, so the change reaches other weapons that share this descriptor.
void ProjectileWeapon::ModifyDamage(float f) {
    if (ProjectileWeaponTemplateReflect* t = GetTemplateReflect()) t->nonPlayerDamageModifier = f;
}

void ProjectileWeapon::Refill() {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    if (!t) return;
    m_ammo.numberOfRounds = t->magazineSize;
    m_ammo.numClips = t->numClips - 1;
    m_ammo.volleyPauseTime = m_ammo.reloadPauseTime = 0.0f;
    if (pOwner && pOwner->IsActor()) {
        PlayerInfo* info = static_cast<Actor*>(pOwner)->pPlayerInfo;
        // The purchase doubles the loaded rounds but not the clips: a magazine of 30 starts at 60
        // and goes back to 30 with the next reload.
        if (info && info->HasBought(kDoubleAmmoCategory, kDoubleAmmoItem)) m_ammo.numberOfRounds *= 2;
    }
}

// Sets the count and does not add to it: a magazine of 30 holds 60 afterwards, whether 5 or 25
// rounds were left.
void ProjectileWeapon::DoubleAmmo() {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    if (t) m_ammo.numberOfRounds = 2 * t->magazineSize;
}

// With rounds and clips both at 0, HaveAnyAmmo answers no for a weapon that has a magazine.
void ProjectileWeapon::Detach() {
    m_ammo.numberOfRounds = 0;
    m_ammo.numClips = 0;
}

// A volley size of 0 makes the whole magazine one volley, so a magazine of 30 gives a count of 30.
// Without a magazine the count stays 0.
void ProjectileWeapon::ResetVolleyCount() {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    const int volley = VolleySize();
    m_ammo.volleyCount = volley == 0 && t && t->magazineSize > 0 ? t->magazineSize : volley;
}

// Either completes the reload now or starts its timer, which Update runs down before calling back
// with immediate set. Weapons without a magazine use the same path to get their volley count back.
void ProjectileWeapon::Reload(bool immediate) {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    if (!t) return;
    if (immediate || t->reloadTime == 0.0f) {
        // Rounds are filled when the type has endless clips or a spare one is left. Otherwise they
        // stay as they are, though the pauses are still cleared.
        if (t->magazineSize > 0 && (t->numClips == -1 || m_ammo.numClips > 0)) m_ammo.numberOfRounds = t->magazineSize;
        m_ammo.volleyCount = VolleySize();
        m_ammo.volleyPauseTime = m_ammo.reloadPauseTime = 0.0f;
        if (m_ammo.numClips > 0) m_ammo.numClips--;
        return;
    }
    m_ammo.volleyPauseTime = 0.0f;
    // A running reload keeps its time, so repeated calls cannot push its end further away.
    if (IsReloading()) return;
    // The spread is at most half the reload time and at most 0.5 seconds, so the timer cannot
    // start at or below zero. A reload of 2 seconds takes 1.5 to 2.5, one of 0.4 takes 0.2 to 0.6.
    const float h = std::min(0.5f * t->reloadTime, 0.5f);
    m_ammo.reloadPauseTime = t->reloadTime + QVRand_Float(&gViewSeed, -h, h);
}

void ProjectileWeapon::Message(QVMessage* msg) {
    if (msg && msg->eType == MSG_Fire) MessageHandler_Fire();
    LitGameProp::Message(msg);
}

void ProjectileWeapon::MessageHandler_Fire() {
    // No target is passed, so a direct shot follows the weapon's facing. The result is not looked
    // at, and the script below runs even when no shot left.
    Fire(GetAttachmentFacing(), nullptr, nullptr, true);
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    if (t && t->pOnFireScriptCompiled) ScriptManager::Run(t->pOnFireScriptCompiled, this);
}

void ProjectileWeapon::Reset() {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    ResetAmmo();
    m_firePause = 0.0f;
    m_timeTillFire = 0.0f;
    m_fireMode = 0;
    m_chargeTime = t ? t->chargeTime : 0.0f;
    m_fireControlModifier = 1.0f;
    if (m_pProjectile) m_pProjectile->Stop();
}

// ---------------------------------------------------------------------------
// The frame

void ProjectileWeapon::Update() {
    LitGameProp::Update();
    // Without an owner neither the pauses nor the charge move.
    if (!pOwner) return;
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    const float dt = gUpdateTimeDelta;
    if (!(m_fireMode & kFireModeCharged)) {
        // Charge that is not kept up runs back as fast as it was gained: with a chargeTime of 2
        // and 0.5 missing, it takes 1.5 seconds to lose it all. For a type without charging the
        // value stays at 0.
        m_chargeTime = std::min(m_chargeTime + dt, t ? t->chargeTime : 0.0f);
        Tell(m_pChargeEffect, MSG_Off, this);
    }
    m_chargeSoundController.Update(this);

    if (m_firePause > 0.0f) m_firePause -= dt;
    // This timer and the volley pause may run below zero, as they are only ever tested for being
    // above it.
    m_timeTillFire -= dt;
    m_ammo.volleyPauseTime -= dt;
    // Guarded, unlike the two above, so that crossing zero completes the reload once and not in
    // each later frame.
    if (m_ammo.reloadPauseTime > 0.0f) {
        m_ammo.reloadPauseTime -= dt;
        if (m_ammo.reloadPauseTime <= 0.0f) Reload(true);
    }
    UpdateAccuracy();

    // A picked-up weapon that is spent goes once its last shot has ended.
    if (t && t->bHasModel && m_pProjectile && IsTemp() && IsEmpty() && m_ammo.numClips == 0 &&
        !m_pProjectile->IsEnabled() && !IsUncharging())
        Disable();

    // Cleared after the charge test above, so the next frame counts as charging only if Charge is
    // called again before it.
    m_fireMode &= ~(kFireModeCharged | kFireModeCharged2);
    // flashTime works as a rate: a value of 10 fades the flash from 1 to 0 in a tenth of a second.
    m_MuzzleData.alpha -= dt * (t ? t->flashTime : 0.0f);
}

// Lets the aim error wander over a sphere: a random nudge moves the point, and rescaling puts it
// back on the surface. Successive shots therefore drift and do not jump about.
void ProjectileWeapon::UpdateAccuracy() {
    if (!pOwner) return;
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    if (!t) return;
    const float aim = OwnerIsNonPlayer() ? t->accuracy : t->playerAccuracy;
    // Zero or less means no error at all, so a larger accuracy value gives a wider miss.
    if (aim <= 0.0f) {
        m_accuracyModifier.target = QVVector3::zero;
        return;
    }
    const float x = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    const float y = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    const float z = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    QVVector3& target = m_accuracyModifier.target;
    target += Normalise(QVVector3(x, y, z)) * m_accuracyModifier.jitter * gUpdateTimeDelta;
    // An accuracy of 0.1 with a modifier of 1 gives a radius of 250 units. Fire adds this to a
    // point at full range, so at a range of 5000 the shot strays by up to about 3 degrees.
    target = Normalise(target) * (kAimErrorSize * t->accuracy * m_fireControlModifier);
}

// Each call adds one frame of charge, and none is gained during the pause after a shot. The flag
// set here keeps Update from running the charge back.
void ProjectileWeapon::Charge() {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    if (!t || t->chargeTime <= 0.0f || m_firePause > 0.0f) return;
    Enable();
    m_fireMode |= kFireModeCharged;
    m_chargeTime = std::max(m_chargeTime - gUpdateTimeDelta, 0.0f);
    Tell(m_pChargeEffect, MSG_On, this);
    const float level = 1.0f - m_chargeTime / t->chargeTime;
    if (m_pChargeEffect && m_pChargeEffect->IsRefType()) {
        // The cube holds the effect small until late: half a charge shows at 0.125 of full size.
        const float s = level * level * level;
        static_cast<Property_ParticleSystemRef*>(m_pChargeEffect)->SetGroupScale(QVVector3(s, s, s));
    }
    m_chargeSoundController.Charging(level, this, pLocalToWorld ? pLocalToWorld->Translation3() : QVVector3::zero);
}

void ProjectileWeapon::OnFire(const QVVector3& pos) {
    if (m_pFireSound) {
        QVVector3 at = pos;
        TZSound_Play3D(m_pFireSound->id, &at, 0, 1.0f, false);
    }
    m_chargeSoundController.OnFire(this);
}

// ---------------------------------------------------------------------------
// Firing

bool ProjectileWeapon::Fire(const QVVector3& dir, GameEntity* target, GameEntity* damager, bool bAim) {
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    if (!t || !m_pProjectile || m_firePause > 0.0f) return false;
    // Under either flag the shot uses up no round and does not count towards the volley.
    const bool bypass = (m_fireMode & (kFireModeUnlimitedAmmo | kFireModeOverrideRate)) != 0;
    if (t->magazineSize > 0 && m_ammo.numberOfRounds <= 0 && !(m_fireMode & kFireModeOverrideRate)) return false;
    if (IsReloading() || IsVolleyPaused() || m_timeTillFire > 0.0f) return false;
    // A shot with charge still missing leaves only if the type has bFireAnyway; its damage share
    // is cut further down.
    if (m_chargeTime > 0.0f && !t->bFireAnyway) return false;

    const QVVector3 start = GetFirePos();
    QVVector3 aim = dir;
    m_pProjectile->SetTarget(target);

    if (!m_pProjectile->IsEnabled(PF_DirectFire)) {
        // Lobbed: the higher the farther.
        QVVector3 v = target && target->pLocalToWorld ? target->pLocalToWorld->Translation3() - start
                                                      : dir * t->speed * 0.6f;
        const float d = v.Mag3();
        // The height difference to the target is replaced by a rise that grows with the square of
        // the distance. At speed 1000 a distance of 800 gives 333.3 and 400 gives about 83.
        // Without a target, a unit dir gives 600 and so about 187.
        const float rise = d / (0.8f * t->speed);
        v.y = rise * rise * 333.3f;
        aim = Normalise(v);
    } else if (target && bAim) {
        QVVector3 point = target->pLocalToWorld ? target->pLocalToWorld->Translation3() : QVVector3::zero;
        // The target may answer with a better point than its origin, which is passed in as the
        // starting value.
        MsgVector ask(MSG_GetAttackPos, point);
        target->Message(&ask);
        point = ask.vValue;
        const QVVector3 toTarget = Normalise(point - start);
        const float dist = (point - start).Mag3();
        const QVVector3 a = Normalise(QVVector3(dir.x, 0.0f, dir.z));
        const QVVector3 b = Normalise(QVVector3(toTarget.x, 0.0f, toTarget.z));
        // overrideAngle is compared with a cosine, with height left out: 0.5 lets the aim snap to
        // targets within 60 degrees of dir. Outside that the shot keeps dir as it was given.
        if (a.Dot(b) > t->overrideAngle) {
            QVVector3 w = toTarget * t->range + m_accuracyModifier.target;
            const QVVector3 ownerPos = pOwner && pOwner->pLocalToWorld ? pOwner->pLocalToWorld->Translation3()
                                                                       : QVVector3::zero;
            const QVVector3 o = Normalise(point - ownerPos);
            const QVVector3 ownerX = pOwner && pOwner->pLocalToWorld ? pOwner->pLocalToWorld->XAxis3()
                                                                     : QVVector3(1.0f, 0.0f, 0.0f);
            const QVVector3 n = Normalise(ownerX.Cross(o));
            // The owner's x axis and the line to the target are parallel, so they span no plane
            // and dir is used unchanged.
            if (n.MagSquared() == 0.0f) {
                aim = dir;
            } else {
                // Keep the aim error from crossing the owner's line of sight before the target.
                QVPlane plane(ownerPos, n);
                float along = 0.0f;
                const QVVector3 h = plane.IntersectRayPlane(start, w, &along);
                // The plane holds the owner's line of sight, and along is taken as a share of the
                // range. At a range of 5000 a crossing at 0.2 lies 1000 units out; with the margin
                // of 100 that is still short of a target at 2000, so the shot is aimed anew.
                if (along > 0.0f && t->range * along + 100.0f < dist) {
                    const float r = QVRand_Float(&gViewSeed, -10.0f, 1.0f);
                    const float t2 = std::max(along, 0.25f);
                    // Aims through the crossing point and then on along the owner's line of sight.
                    // In the case above t2 is raised to 0.25, which leaves between 650 and 1750
                    // units of that second leg, depending on r.
                    w = (h - start) + o * (dist - (t->range * t2 + 100.0f * r));
                }
                aim = Normalise(w);
            }
        }
    } else if (bAim) {
        aim = Normalise(dir);
    }

    // Set before the launch, because it applies to the shot about to leave. With a chargeTime of
    // 2, 1.5 missing gives 0.25, while 1.9 missing gives 0.05 and is raised to 0.2.
    m_pProjectile->m_damagePercent =
        m_chargeTime > 0.0f && t->chargeTime > 0.0f
            ? std::clamp((t->chargeTime - m_chargeTime) / t->chargeTime, 0.2f, 1.0f)
            : 1.0f;
    const bool ok = m_pProjectile->Fire(start, aim);
    m_fireDirection = aim;
    if (!ok) return false;

    // Comes after the launch, since it credits shots that are already in flight.
    m_pProjectile->SetOverrideDamager(damager);
    OnFire(pLocalToWorld ? pLocalToWorld->Translation3() : start);
    const float rate = GetRateOfFire();
    // A type with an fAnimRate gets no pause here unless the override rate is on. A rate of 4
    // shots per second pauses for 0.25 seconds.
    if ((t->fAnimRate == 0.0f || (m_fireMode & kFireModeOverrideRate)) && rate > 0.0f) m_firePause = 1.0f / rate;
    if (t->magazineSize > 0 && !bypass) m_ammo.numberOfRounds--;
    m_fireMode &= ~(kFireModeCharged | kFireModeCharged2);
    Tell(m_pChargeEffect, MSG_Off, this);
    if (m_pMuzzleFlash) m_pMuzzleFlash->Burst(t->particleCount, nullptr, nullptr);
    m_MuzzleData.alpha = 1.0f;

    if ((VolleySize() > 0 || t->magazineSize > 0) && !bypass) {
        // With a volley of 3 and a magazine of 10, shots 3, 6 and 9 each start the volley pause.
        // The round was taken off above, so the test below sees what is really left.
        if (--m_ammo.volleyCount <= 0) {
            // A weapon without a magazine rests for its reload time after the volley, and
            // Reload(true) in Update then restores the count.
            if (t->magazineSize <= 0) m_ammo.reloadPauseTime = t->reloadTime;
            if (m_ammo.numberOfRounds > 0) {
                ResetVolleyCount();
                m_ammo.volleyPauseTime = VolleyTime();
                m_ammo.reloadPauseTime = 0.0f;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Place, facing, drawing, switching

QVVector3 ProjectileWeapon::GetFirePos() {
    const ProjectileWeaponDescriptor* d = static_cast<const ProjectileWeaponDescriptor*>(pDescriptor);
    if (pModel) {
        // The named fire point comes first, then the owner's position for a weapon without a model
        // of its own, then the weapon's own position, and the origin if there is no matrix.
        if (d && d->m_fireRefIndex >= 0) {
            QVVector3 p;
            QVModel_CalculateRefPointWorldPosition(pModel, d->m_fireRefIndex, &p);
            return p;
        }
        if (pOwner && !HasModel() && pOwner->pLocalToWorld) return pOwner->pLocalToWorld->Translation3();
    }
    return pLocalToWorld ? pLocalToWorld->Translation3() : QVVector3::zero;
}

QVVector3 ProjectileWeapon::GetAttachmentFacing() {
    if (!pModel) {
        if (!pOwner) return QVVector3::zero;
        // Without a model the weapon faces where its owner does, along negative z, preferring the
        // owner's model matrix to the entity's.
        const Matrix* m = pOwner->pModel ? QVModel_GetWorldMatrix(pOwner->pModel) : pOwner->pLocalToWorld;
        if (!m) m = pOwner->pLocalToWorld;
        return m ? -m->ZAxis3() : QVVector3::zero;
    }
    const ProjectileWeaponDescriptor* d = static_cast<const ProjectileWeaponDescriptor*>(pDescriptor);
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    Matrix m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
    if (d && d->m_fireRefIndex > -1) QVModel_CalculateRefPointWorldMatrix(pModel, d->m_fireRefIndex, &m);
    // refAxis names the axis of the fire point that leads out of the barrel; without a record it
    // is negative z.
    switch (t ? t->refAxis : MA_NegZ) {
        case MA_PosX: return m.XAxis3();
        case MA_NegX: return -m.XAxis3();
        case MA_PosY: return m.YAxis3();
        case MA_NegY: return -m.YAxis3();
        case MA_PosZ: return m.ZAxis3();
        default: return -m.ZAxis3();
    }
}

void ProjectileWeapon::Draw() {
    AttachedItem::Draw();
    if (!m_MuzzleData.pModel || m_MuzzleData.alpha <= 0.0f) return;
    Matrix m = Matrix::identity;
    TZMath_BuildMatrixFromFwd(&m, GetAttachmentFacing());
    m.SetTranslation(GetFirePos());
    QVModel_SetWorldMatrix(m_MuzzleData.pModel, m);
    const float a = m_MuzzleData.alpha;
    // The flash fades by darkening its colour while the fourth component stays at 1.
    QVModel_SetColor(m_MuzzleData.pModel, QVVector4(a, a, a, 1.0f));
    QVModel_Draw(m_MuzzleData.pModel, nullptr);
}

void ProjectileWeapon::Enable() {
    // Must be read before the base call, which switches the weapon on.
    const bool wasEnabled = IsEnabled();
    AttachedItem::Enable();
    const ProjectileWeaponTemplateReflect* t = GetTemplateReflect();
    // A weapon without a model of its own switches its projectile on along with itself. A
    // temporary one with a model instead starts fully transparent, but only when it was off
    // before.
    if (!HasModel() && m_pProjectile && t && t->bCreateProjectile) {
        m_pProjectile->Enable();
    } else if (IsTemp() && !wasEnabled && pModel) {
        if (const QVVector4* c = QVModel_GetColor(pModel)) {
            QVVector4 faded = *c;
            faded.w = 0.0f;
            QVModel_SetColor(pModel, faded);
        }
    }
}

// Shots in flight are cut off with the weapon. A reload under way is dropped without filling the
// magazine, and clearing m_fireMode also ends unlimited ammunition. Rounds, clips and charge keep
// their values.
void ProjectileWeapon::Disable() {
    AttachedItem::Disable();
    m_chargeSoundController.Disable(this);
    if (m_pProjectile && m_pProjectile->IsEnabled()) m_pProjectile->Disable();
    m_firePause = 0.0f;
    m_ammo.volleyPauseTime = m_ammo.reloadPauseTime = 0.0f;
    m_timeTillFire = 0.0f;
    m_fireMode = 0;
}
