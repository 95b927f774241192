/*
 * Holds what launched shots have in common, from the resolved animations, effect and decal of the
 * type to the steps of an impact. The weapon passes in itself and its owner through Setup, a
 * derived shot enables the entity when it fires, and that shot's own hit handling hands over to
 * Projectile::OnHit. There the sound, effect and decal come first, then the shock wave, and last
 * the message to the owner. Switching on or off is also sent to the entity itself as messages.
 */
#include "game/Entities/AttachedItems/Projectile.h"

#include "game/Effects/DecalFX.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/MsgListType.h"
#include "game/Reflection/ReflectTables.h"
#include "gameplay/QVSound.h"
#include "gameplay/TZMath.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"

const EnumReflect ProjectileFlagsTable[] = {
    {"PF_DirectFire", PF_DirectFire},
    {"PF_StoppedByCollision", PF_StoppedByCollision},
    {"PF_RequiresWeaponLock", PF_RequiresWeaponLock},
    {nullptr, 0},
};
// A later line of a type (a derived type's, after its alias) adds to the value so far.
const int ProjectileFlagsFlags = REFLECT_ACCUMULATE;

REFLECT_RECORD_REFLECTALL(ProjectileAnimList, PROJECTILEANIMLIST_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(ProjectileTemplateReflect, PROJECTILETEMPLATEREFLECT_FIELDS, GameEntityTemplateReflect)

namespace {

// Surfaces that take no decal: material bits of glass and of shot-through surfaces.
constexpr unsigned int kNoDecalMaterial = 0x40000 | 0x8000;

}  // namespace

void Projectile_CreateCallback(QVProp*, void*) {}

// ---------------------------------------------------------------------------
// The type

bool ProjectileDescriptor::CreateReflect() {
    pReflect = QV_NEW ProjectileTemplateReflect;
    return pReflect != nullptr;
}

void ProjectileDescriptor::LoadDone() {
    GameEntityDescriptor::LoadDone();
    pStartAnim = pLoopAnim = nullptr;
    ProjectileTemplateReflect* t = static_cast<ProjectileTemplateReflect*>(pReflect);
    if (!t) return;
    // Names are looked up in the type's own animation set, so both pointers stay null when the set
    // or the record is absent.
    if (t->animCount > 0 && pAnimScr) {
        if (t->pAnimations[0].pStart) pStartAnim = QVAnimDataSet_FindAnim(pAnimScr, t->pAnimations[0].pStart);
        if (t->pAnimations[0].pLoop) pLoopAnim = QVAnimDataSet_FindAnim(pAnimScr, t->pAnimations[0].pLoop);
    }
    // The id in the file counts for nothing: the effect is always the named one.
    VISFXManager* fx = VISFXManager::Get();
    t->iCollisionEffectID = fx && t->pCollisionEffect ? fx->ResolveEffectID(t->pCollisionEffect) : -1;
    t->pCollisionDecal = t->pCollisionDecalName ? DecalFX::ResolveDecalDesc(t->pCollisionDecalName) : nullptr;
}

// ---------------------------------------------------------------------------
// The projectile

bool Projectile::CreateReflect() {
    pReflect = QV_NEW ProjectileReflect;
    return pReflect != nullptr;
}

ProjectileTemplateReflect* Projectile::GetTemplateReflect() const {
    return pDescriptor ? static_cast<ProjectileTemplateReflect*>(Desc()->pReflect) : nullptr;
}

// One matching bit is enough: a type with flags 0x3 answers yes to 0x1 and also to 0x5. Asking
// with 0 gives no.
bool Projectile::IsEnabled(unsigned int flags) const {
    const ProjectileTemplateReflect* t = GetTemplateReflect();
    return t && (t->projectileFlags & flags) != 0;
}

void Projectile::LoadDone() {
    GameEntity::LoadDone();
    m_pOwner = nullptr;
    m_hIgnoreProp = nullptr;
    m_bFiring = false;
    m_bIgnoreTeams = false;
    m_pHitSound = nullptr;
    const ProjectileTemplateReflect* t = GetTemplateReflect();
    if (t && t->pHitSoundName)
        if (ResourceTracker* rt = GetResourceTracker()) rt->CreateSound(&m_pHitSound, t->pHitSoundName);
}

void Projectile::Deinit() { GameEntity::Deinit(); }

void Projectile::Resolve() {
    GameEntity::Resolve();
    // The call is virtual, so a derived shot's own Disable runs here and must cope with never
    // having been fired.
    Disable();
}

void Projectile::Enable() {
    GameEntity::Enable();
    QVMessage on{MSG_On, this};
    Message(&on);
}

// MSG_Reset goes out before MSG_Off, and both follow the base call.
void Projectile::Disable() {
    GameEntity::Disable();
    QVMessage reset{MSG_Reset, this};
    Message(&reset);
    QVMessage off{MSG_Off, this};
    Message(&off);
}

// Until somebody carries the weapon, the owner is the weapon itself, because
// ProjectileWeapon::LoadDone passes itself for both arguments.
void Projectile::Setup(GameEntity* owner, ProjectileWeapon* weapon) {
    m_pOwner = owner;
    m_pWeapon = weapon;
}

void Projectile::OnHit(QVCollisionResult& res) {
    const ProjectileTemplateReflect* t = GetTemplateReflect();
    if (m_pHitSound) {
        // Stopped first so that quick hits in a row each start the sound afresh.
        m_pHitSound->Stop();
        m_pHitSound->Play(&res.pos);
    }

    // The effect faces back out of the surface, scattered a little.
    EffectData effect;
    effect.mLTW = Matrix::identity;
    effect.vVelocity = QVVector3::zero;
    effect.vColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    effect.vScale = QVVector3(1.0f, 1.0f, 1.0f);
    effect.vRot = QVVector3::zero;
    effect.fTime = 1.0f;
    effect.pModel = nullptr;
    effect.iRefPtIdx = -1;
    effect.iNodeIdx = -1;
    const float c = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    const float b = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    const float a = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    // Each axis shifts by at most 0.25, together no more than about 0.43. That is shorter than a
    // unit normal, so the sum cannot shrink to zero before it is normalised.
    QVVector3 forward = -res.normal + QVVector3(a, b, c) * 0.25f;
    forward.Normalize();
    TZMath_BuildMatrixFromFwd(&effect.mLTW, forward);

    // Decals go on static surfaces only.
    if (t && t->pCollisionDecal && !CollisionData::Get(res) && !(res.matID & kNoDecalMaterial)) {
        QVVector3 side = QVVector3(0.0f, 1.0f, 0.0f).Cross(res.normal);
        side.Normalize();
        // The decal sits 0.1 off the surface so that it does not share the wall's depth and
        // flicker.
        DecalFX::SpawnDecal(res.pos + res.normal * 0.1f, -res.normal, DecalFX::GetScale(t->pCollisionDecal), side,
                            t->pCollisionDecal);
    }

    effect.mLTW.SetTranslation(res.pos);
    VISFXManager* fx = VISFXManager::Get();
    if (fx && t) fx->DoEffect(t->iCollisionEffectID, effect);

    // Exactly -1, the default, means no shock wave; a damage of 0 still sends one out.
    if (t && t->shockWaveDamage != -1.0f) {
        if (fx) {
            EffectData ring = effect;
            // The ring keeps the world's axes and drops the scattered facing of the main effect.
            ring.mLTW = Matrix::identity;
            ring.mLTW.SetTranslation(res.pos);
            fx->DoEffect(fx->ResolveEffectID("ComboPointEffect"), ring);
        }
        GameEntity* driver = m_pOwner ? m_pOwner->GetDriver() : nullptr;
        // When the owner is being driven, the wave is credited to the driver and not to what it
        // drives.
        GameEntity* sender = driver ? driver : m_pOwner;
        MsgDamage wave(DamageType_ShockWave, sender, nullptr, sender);
        wave.SetDamageAmount(t->shockWaveDamage);
        // The vector packs a sphere, with the centre in x, y, z and the reach in w: the default
        // reaches 400 units around the point of impact.
        if (World* w = World::Get())
            w->BroadcastMessage(&wave, QVVector4(res.pos.x, res.pos.y, res.pos.z, t->shockWaveRadius), MLT_Explosion,
                                nullptr);
    }

    // The owner hears of a hit only when the struck prop leads to a game entity; a plain wall
    // sends no MSG_Hit.
    if (res.bCollide && res.pInfo && res.pInfo->pProp && m_pOwner) {
        CollisionData* cd = CollisionData::Get(res);
        TZProp* hit = cd ? cd->GetEntity() : nullptr;
        if (hit && CollisionData::IsGameEntityProp(hit)) {
            MsgEntity told(MSG_Hit, static_cast<GameEntity*>(hit));
            m_pOwner->Message(&told);
        }
    }
}
