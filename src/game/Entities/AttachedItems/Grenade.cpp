/*
 * Runs an explosive that is thrown again and again as one body, with three timers as its state:
 * m_primed while it is held, m_life while it flies, m_drawParticles while the blast still shows.
 * Enable primes it, Fire swaps the primed time for flight time, and Update moves it, casts a ray
 * along the step and calls Explode on a contact or when time runs out. Explode broadcasts the
 * damage, clears both flight timers and leaves Disable to the particle timer. A spline has to be
 * set before Fire, which chooses the path by whether nodes are present.
 */
#include "game/Entities/AttachedItems/Grenade.h"

#include "game/Effects/ShapedTrailFXManager.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/GameUser/VibrationManager.h"
#include "game/Messages/MsgListType.h"
#include "game/Properties/Properties.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVMaterial.h"

REFLECT_RECORD_REFLECTALL(TrailData, TRAILDATA_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(GrenadeTemplateReflect, GRENADETEMPLATEREFLECT_FIELDS, ProjectileTemplateReflect)

namespace {

constexpr unsigned int kPassThroughMaterial = 0x8000;  // a surface grenades fly through
constexpr float kParticleTime = 2.0f;
// A squared length: a direction shorter than about 0.0022 counts as none, and Update then falls
// back to the current facing.
constexpr float kMinDirSq = 5e-6f;

// The thrower's physics body, or null.
QVPhysicsActor* BodyOf(GameEntity* e) {
    CollisionData* data = e ? e->GetPhysicsActor() : nullptr;
    return data ? data->PhysicsData : nullptr;
}

Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }

// The progress record of a human player's actor, or null.
PlayerProgressData* HumanProgress(GameEntity* e) {
    // Null for a computer-controlled player as well, so Explode opens a multi-kill session only
    // for a human thrower.
    Actor* a = AsActor(e);
    if (!a || !a->pPlayerInfo || a->pPlayerInfo->IsAIControlled()) return nullptr;
    return a->pPlayerInfo->GetPlayerProgressData();
}

}  // namespace

// ---------------------------------------------------------------------------
// The type

bool GrenadeDescriptor::CreateReflect() {
    pReflect = QV_NEW GrenadeTemplateReflect;
    return pReflect != nullptr;
}

void GrenadeDescriptor::LoadDone() {
    ProjectileDescriptor::LoadDone();
    GrenadeTemplateReflect* t = static_cast<GrenadeTemplateReflect*>(pReflect);
    if (!t) return;
    // Cleared first, so that a type without a trail record, or with an unnamed material, leaves
    // null for Deinit to test.
    pTrailMaterial = nullptr;
    if (t->trailDataCount > 0 && t->pTrailData[0].pMaterialName)
        pTrailMaterial = QVMaterial_Create(t->pTrailData[0].pMaterialName);
    // The effect's name is resolved once here and Explode uses the stored number; -1 stands for no
    // effect manager.
    VISFXManager* fx = VISFXManager::Get();
    t->iExplosionEffectID = fx ? fx->ResolveEffectID(t->pExplosionEffect) : -1;
}

void GrenadeDescriptor::Deinit() {
    if (pTrailMaterial) QVMaterial_Destroy(pTrailMaterial);
    pTrailMaterial = nullptr;
    ProjectileDescriptor::Deinit();
}

// ---------------------------------------------------------------------------
// The grenade

bool Grenade::CreateReflect() {
    pReflect = QV_NEW GrenadeReflect;
    return pReflect != nullptr;
}

GrenadeTemplateReflect* Grenade::GetGrenadeTemplate() const {
    return static_cast<GrenadeTemplateReflect*>(Projectile::GetTemplateReflect());
}

// Range over speed gives the flight time, so the two fallbacks belong together: 5000 / 6000 is
// about 0.83 seconds.
float Grenade::WeaponRange() const {
    const ProjectileWeaponTemplateReflect* w = m_pWeapon ? m_pWeapon->GetTemplateReflect() : nullptr;
    return w ? w->range : 5000.0f;
}

float Grenade::WeaponSpeed() const {
    const ProjectileWeaponTemplateReflect* w = m_pWeapon ? m_pWeapon->GetTemplateReflect() : nullptr;
    return w ? w->speed : 6000.0f;
}

QVVector3 Grenade::OwnerFacing() const { return m_pOwner ? m_pOwner->GetFacing() : QVVector3(0.0f, 1.0f, 0.0f); }

QVVector3 Grenade::WeaponPos() const { return m_pWeapon ? m_pWeapon->GetPos() : GetPos(); }

void Grenade::LoadDone() {
    Projectile::LoadDone();
    m_pos = m_dir = QVVector3::zero;
    m_life = m_primed = m_velocity = m_time = m_drawParticles = 0.0f;
    const GrenadeTemplateReflect* t = GetGrenadeTemplate();
    // SetSpline adds four nodes, which is what the default size of 4 provides for.
    m_spline.Init(t ? t->numSplineNodes : 4, false);
    m_bSplineMode = false;
    m_hTrail.Clear();
    m_pReflector = nullptr;
}

void Grenade::Deinit() {
    m_spline.Deinit();
    // The ribbon was given the address of m_pos, so it has to be freed before this object goes
    // away.
    if (ShapedTrailFXManager* trails = ShapedTrailFXManager::Get()) trails->FreeTrail(m_hTrail);
    m_hTrail.Clear();
    Projectile::Deinit();
}

void Grenade::Enable() {
    Projectile::Enable();
    // Prime returns at once during flight, so enabling a flying grenade leaves its path and time
    // alone.
    Prime();
    m_pReflector = nullptr;
}

// A node count of 0 is what Fire reads as a throw without spline, and a length of 0 makes
// UpdateSplineMovement return before it divides.
void Grenade::EmptySpline() {
    m_spline.nodeIndex = 0;
    m_spline.maxDistance = 0.0f;
}

void Grenade::Disable() {
    Projectile::Disable();
    if (m_pWeapon && !IsEnabled(PF_DirectFire) && Entity_IsEnabledInWorkingChunk(m_pWeapon)) m_pWeapon->Disable();
    if (ShapedTrailFXManager* trails = ShapedTrailFXManager::Get()) trails->FreeTrail(m_hTrail);
    m_hTrail.Clear();
    // No life left makes the grenade available again. Emptying the spline keeps a later throw
    // without SetSpline from following the old curve.
    m_life = 0.0f;
    EmptySpline();
    m_pReflector = nullptr;
}

// The primed value is the flight time, but here only its being above 0 matters, and Update does
// not count it down. With a weapon speed of 0 it becomes 0 and the grenade is not held ready.
// Clearing the particle timer cuts short a blast that is still showing.
void Grenade::Prime() {
    if (m_life > 0.0f) return;
    const float speed = WeaponSpeed();
    m_primed = speed != 0.0f ? WeaponRange() / speed : 0.0f;
    m_dir = OwnerFacing();
    m_pos = WeaponPos();
    m_drawParticles = 0.0f;
}

void Grenade::Unprime() {
    if (m_life <= 0.0f) m_primed = 0.0f;
}

// Refused in flight, since the curve would change under the grenade. The two inner nodes are
// lifted above the straight line: from (0, 0, 0) to (100, 0, 0) with h = 100 they lie at (30, 65,
// 0) and (70, 60, 0).
void Grenade::SetSpline(const QVVector3& start, const QVVector3& end, float h) {
    if (m_life > 0.0f) return;
    EmptySpline();
    const QVVector3 d = end - start;
    m_spline.AddNode(start);
    m_spline.AddNode(start + d * 0.3f + QVVector3(0.0f, 0.65f * h, 0.0f));
    m_spline.AddNode(start + d * 0.7f + QVVector3(0.0f, 0.6f * h, 0.0f));
    m_spline.AddNode(end);
}

// Builds the whole transform afresh from m_dir and m_pos. Fire teleports, as the start may lie far
// from the last place; Update moves step by step.
void Grenade::PlaceAlongDir(bool teleport) {
    Matrix m = Matrix::identity;
    TZMath_BuildMatrixFromFwd(&m, m_dir);
    m.SetTranslation(m_pos);
    if (teleport) TeleportTransform(m);
    else MoveTransform(m);
}

bool Grenade::Fire(const QVVector3& pos, const QVVector3& dir) {
    if (!IsProjectileAvailable()) return false;
    // A grenade not held ready is switched on first: priming puts it at the
    // weapon, facing as the owner does, and the throw's own start and
    // direction must not be lost to that. One primed while the scene had it
    // switched off (primed by its weapon before its chunk started it
    // disabled) is switched on too, or it would fly without being updated.
    if (m_primed <= 0.0f || !Entity_IsEnabledInWorkingChunk(this)) Enable();
    // With nodes present, pos and dir are ignored and the start and heading come from the curve
    // itself.
    if (m_spline.nodeIndex <= 0) {
        m_bSplineMode = false;
        m_pos = pos;
        m_dir = dir;
    } else {
        m_bSplineMode = true;
        m_pos = m_spline.GetMeasure(0.0f, &PZSpline_PositionMixer, nullptr);
        m_dir = m_spline.GetMeasure(0.0f, &PZSpline_VelocityMixer, nullptr);
        // The tangent's length depends on the curve, while m_velocity alone is to carry the speed.
        m_dir.Normalise();
    }
    m_time = 0.0f;
    // Update tests m_primed before m_life, so a value left here would hold the grenade at the
    // weapon instead of letting it fly.
    m_primed = 0.0f;
    m_drawParticles = 0.0f;
    const float speed = WeaponSpeed();
    m_life = speed != 0.0f ? WeaponRange() / speed : 0.0f;
    m_velocity = speed;
    const GrenadeTemplateReflect* t = GetGrenadeTemplate();
    // The variance is a fraction of the speed: 6000 with 0.1 gives 5400 to 6600. The life was
    // worked out from the plain speed, so a faster throw also reaches further.
    if (t && t->maxVelocityVariance > 0.0f)
        m_velocity += speed * QVRand_Float(&gViewSeed, -t->maxVelocityVariance, t->maxVelocityVariance);
    PlaceAlongDir(true);
    CreateTrail();
    return true;
}

void Grenade::CreateTrail() {
    const GrenadeTemplateReflect* t = GetGrenadeTemplate();
    if (!t || t->trailDataCount <= 0) return;
    ShapedTrailFXManager* trails = ShapedTrailFXManager::Get();
    if (!trails) return;
    // Gives back the last throw's ribbon before its handle is overwritten.
    trails->FreeTrail(m_hTrail);
    const TrailData& d = t->pTrailData[0];
    const GrenadeDescriptor* desc = static_cast<const GrenadeDescriptor*>(Desc());
    m_hTrail = trails->AllocTrailHandle(nullptr, desc->pTrailMaterial, -1, d.steps, d.colour, d.scale, false, d.nodeAge);
    ShapedTrailFX* trail = trails->GetTrail(m_hTrail);
    if (!trail) return;
    trail->SetActive(true);
    trail->Enable();
    trail->SetFollowPos(&m_pos);
}

void Grenade::UpdateMovement() {
    const GrenadeTemplateReflect* t = GetGrenadeTemplate();
    const float gravity = t ? t->gravity : 980.0f;
    const float dt = gUpdateTimeDelta;
    // At speed 6000, gravity 980 and a step of 0.02 s, a level throw moves 120 forward and 0.392
    // down. Update takes the next m_dir from this step, so the drop builds up by bending the path,
    // while m_velocity stays the same.
    m_pos += (m_dir * m_velocity - QVVector3(0.0f, gravity * dt, 0.0f)) * dt;
}

void Grenade::UpdateSplineMovement() {
    if (m_spline.maxDistance <= 0.0f) return;
    // Turns distance into a share of the curve: 6000 * 0.02 = 120 units on a curve of 1200 adds
    // 0.1, so the end is reached in about ten steps. After that Update goes on with free fall
    // along the last step's direction.
    m_time += m_velocity * gUpdateTimeDelta / m_spline.maxDistance;
    if (m_time >= 1.0f) {
        m_time = 1.0f;
        m_bSplineMode = false;
    }
    m_pos = m_spline.GetMeasure(m_time, &PZSpline_PositionMixer, nullptr);
}

void Grenade::Update() {
    GameEntity::Update();
    const float dt = gUpdateTimeDelta;
    // Tested first because the blast is over by now: the body neither moves nor collides while its
    // particles run out.
    if (m_drawParticles > 0.0f) {
        m_drawParticles -= dt;
        if (m_drawParticles <= 0.0f) Disable();
        return;
    }
    if (m_primed > 0.0f) {
        m_dir = OwnerFacing();
        m_pos = WeaponPos();
    } else if (m_life > 0.0f) {
        m_life -= dt;
        const QVVector3 old = m_pos;
        if (m_bSplineMode) UpdateSplineMovement();
        else UpdateMovement();
        QVCollisionResult hit{};
        bool counts = false;
        {
            // The thrower's body, or the reflector's once turned back, is kept out of the ray,
            // which starts close to it. The inner scope limits this to the one cast, so it has
            // ended before Explode runs.
            QVPhysicsBodyOff off(BodyOf(m_pReflector ? m_pReflector : m_pOwner));
            counts = QVPhysics_RayCollide(old, m_pos, &hit, QVCM_All, 0) &&
                     !((unsigned int)hit.matID & kPassThroughMaterial);
        }
        // A fly-through surface also fills in hit.pos, but a grenade whose time is up must blow up
        // where it has got to.
        if (!counts) hit.pos = m_pos;
        if (m_life <= 0.0f || counts) {
            // Only a surface that stops the grenade is handed on as the contact.
            Explode(hit.pos, counts ? &hit : nullptr);
            return;
        }
        // Taking the heading from the real step serves both the falling path and the spline.
        m_dir = m_pos - old;
        m_dir.Normalise();
    } else {
        return;
    }
    // A step of no length gives no heading to build a matrix from.
    if (m_dir.MagSquared() < kMinDirSq) m_dir = GetFacing();
    PlaceAlongDir(false);
    ShapedTrailFXManager* trails = ShapedTrailFXManager::Get();
    if (ShapedTrailFX* trail = trails ? trails->GetTrail(m_hTrail) : nullptr) trail->UpdateTrail();
}

void Grenade::Draw() {
    // Takes the weapon's latest full matrix, as Update sets only position and heading from it and
    // the owner.
    if (m_primed > 0.0f && m_pWeapon && m_pWeapon->pLocalToWorld) MoveTransform(*m_pWeapon->pLocalToWorld);
    if (m_life > 0.0f || m_primed > 0.0f) GameEntity::Draw();
    if (m_drawParticles > 0.0f && pProperties) pProperties->Draw();
}

void Grenade::Explode(const QVVector3& pos, QVCollisionResult* res) {
    const GrenadeTemplateReflect* t = GetGrenadeTemplate();
    const float radius = t ? t->explosionRadius : 300.0f;
    if (VibrationManager* vibration = VibrationManager::Get())
        vibration->VibrationPlay3D(-1, GIVE_Rumble, pos, pos, radius, 1.0f, 1.0f);

    // The blame goes to the owner's driver, then the owner, then the grenade itself, so the
    // message has a sender even without an owner.
    GameEntity* sender = m_pOwner ? m_pOwner->GetDriver() : nullptr;
    if (!sender) sender = m_pOwner ? m_pOwner : this;
    const AttachedItemTemplateReflect* w = m_pWeapon ? m_pWeapon->GetTemplateReflect() : nullptr;
    MsgDamage msg(w ? (unsigned int)w->damageType : 0u, sender, res, m_pOwner);
    msg.SetDamageAmount(m_pWeapon ? m_pWeapon->GetDamageAmount() : 0.0f);
    msg.eFlinchReaction = FR_LargeBack;
    msg.iAttackFlags = AttackActionFlags_AnimatedDeath | AttackActionFlags_RagdollFromWorld;
    msg.fExplosionForce = t ? t->damageForce : 600.0f;
    // A projectile that was turned back gets the same team flags as one that ignores teams.
    msg.iTeamFlags = (m_bIgnoreTeams || m_pReflector) ? 3u : 0u;
    if (Actor* owner = AsActor(m_pOwner)) {
        const ActorTemplateReflect* ot = owner->GetTemplateReflect();
        // An owner without a brain does not count as steered by the computer.
        const bool aiSteered = owner->pBrain && !owner->pBrain->IsPlayerBrain();
        msg.bDATDamage = !aiSteered && owner->GetDriver() && ot && ot->eGameActorType == GAT_BruteMekkan;
    }
    if (msg.type != DamageType_EMP) msg.iAttackFlags |= AttackActionFlags_HeavyAttack;
    PlayerProgressData* progress = HumanProgress(m_pOwner);
    // The session has to enclose the broadcast, so that the kills it causes fall within it.
    if (progress) progress->StartMultiKillSession(MULTIKILLFEAT_Grenade);
    if (m_pReflector && msg.type == DamageType_RocketExplosion) msg.pSender = m_pReflector;
    // The fourth component of the vector carries the blast radius.
    if (World* world = World::Get())
        world->BroadcastMessage(&msg, QVVector4(pos.x, pos.y, pos.z, radius), MLT_Explosion, nullptr);
    if (progress) progress->EndMultiKillSession();

    m_life = 0.0f;
    m_primed = 0.0f;
    if (VISFXManager* fx = VISFXManager::Get()) {
        EffectData effect;
        effect.mLTW = Matrix::identity;
        effect.vColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
        effect.vScale = QVVector3(1.0f, 1.0f, 1.0f);
        effect.mLTW.SetTranslation(pos);
        fx->DoEffect(t ? t->iExplosionEffectID : -1, effect);
    }
    // A grenade that ran out of time has no contact, so the hit handling is left out.
    if (res) OnHit(*res);
    // Without properties there are no particles to wait for. Otherwise Update calls Disable once
    // the two seconds are over.
    if (!pProperties) {
        Disable();
        return;
    }
    m_drawParticles = kParticleTime;
    QVMessage off{MSG_Off, this};
    Message(&off);
}
