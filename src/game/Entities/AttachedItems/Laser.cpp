/*
 * Flies a weapon's bolts as plain records in a fixed pool, under one projectile entity. Fire takes
 * a bolt from the pool, launches it and tests the muzzle; Update ages the bolts, steps them, casts
 * a ray along the step and returns spent ones. OnHit sends the damage and then either turns the
 * bolt back or sets its life to zero, so that the next Update removes it. A bolt can hold a
 * dynamic light, which has to be handed back before its slot is reused. Speed, range and damage
 * are read from the weapon's type as they are needed.
 */
#include "game/Entities/AttachedItems/Laser.h"

#include <algorithm>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Props/Lights/GameLightManager.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/QVSound.h"
#include "gameplay/TZMath.h"
#include "qv/core/QVHeap.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"

REFLECT_RECORD_REFLECTALL_BASE(LaserTemplateReflect, LASERTEMPLATEREFLECT_FIELDS, ProjectileTemplateReflect)

namespace {

// Surfaces that shots pass through.
constexpr unsigned int kShotThroughMaterial = 0x8000;
// Seconds that a bolt keeps its light, counted apart from its flight time.
constexpr float kLightLife = 0.3f;
// Both items are looked up under kSteadyHandCategory, the vehicle one too.
constexpr int kSteadyHandCategory = 2, kSteadyHandItem = 1, kVehicleAceItem = 3;

QVPhysicsActor* PhysicsBody(GameEntity* e) {
    return e && e->pCollisionData ? e->pCollisionData->PhysicsData : nullptr;
}

Matrix BoltMatrix(const QVVector3& dir, const QVVector3& at) {
    Matrix m = Matrix::identity;
    TZMath_BuildMatrixFromFwd(&m, dir);
    m.SetTranslation(at);
    return m;
}

const ProjectileWeaponTemplateReflect* WeaponType(const Projectile* p) {
    return p->m_pWeapon ? p->m_pWeapon->GetTemplateReflect() : nullptr;
}

// The brain that steers the shot's owner; null without one.
IBrain* OwnerBrain(const Projectile* p) {
    return p->m_pOwner ? static_cast<IBrain*>(p->m_pOwner->GetActiveBrain()) : nullptr;
}

// A player's shot: its owner is steered by a player brain, be it the player's
// own actor or a robot that the player drives (the robot takes the brain of
// its driver for as long as it is driven).
bool IsPlayerShot(const Projectile* p) {
    IBrain* brain = OwnerBrain(p);
    return brain && brain->IsPlayerBrain();
}

// The first entry of a player bonus list, 1 without one.
float Bonus(const float* list, int count) { return list && count > 0 ? list[0] : 1.0f; }

bool IsDATKind(int kind) {
    return kind == GAT_BruteMekkan || kind == GAT_Glyd || kind == GAT_WeaverMekkan || kind == GAT_HarrierMekkan;
}

}  // namespace

// ---------------------------------------------------------------------------
// The bolts

void BulletPool_Create(StructList<Bullet>* pool, int count, const char* name) {
    // The heap gives raw memory, so the bolts are constructed in place. A count of 0 or a failed
    // allocation attaches an empty pool.
    Bullet* block = count > 0 ? static_cast<Bullet*>(QV_ALLOC(sizeof(Bullet) * count)) : nullptr;
    for (int i = 0; block && i < count; i++) new (&block[i]) Bullet{};
    pool->Attach(block, block ? count : 0, name);
}

void BulletPool_Destroy(StructList<Bullet>* pool) {
    // Starts at pBlock rather than Begin(), so free slots are visited as well; Bullet_DropLight
    // passes over those without a light. The lights must go back before the memory that points to
    // them is freed.
    for (Bullet* b = pool->pBlock; b && b < pool->end(); b++) Bullet_DropLight(b);
    if (pool->pBlock) QVH_FREE(pool->pBlock, __FILE__, __LINE__);
    pool->Detach();
}

// Clears the pointers without handing the lights back, unlike Bullet_DropLight, so it suits only
// lights that the pool no longer holds.
void BulletPool_ForgetLights(StructList<Bullet>* pool) {
    for (Bullet* b = pool->pBlock; b && b < pool->end(); b++) b->pLight = nullptr;
}

// The light goes first: once the slot is free, the next launch overwrites pLight.
void BulletPool_End(StructList<Bullet>* pool, Bullet* b) {
    Bullet_DropLight(b);
    pool->Destroy(b);
}

// Ends the first bolt again and again, relying on Begin() to give null once the pool is empty.
void BulletPool_EndAll(StructList<Bullet>* pool) {
    while (Bullet* b = pool->Begin()) BulletPool_End(pool, b);
}

// A bolt that already has a reflector keeps it. For the others the new damager becomes the sender
// of the damage and the body that the flight ray ignores.
void BulletPool_SetOverrideDamager(StructList<Bullet>* pool, GameEntity* d) {
    for (Bullet* b = pool->Begin(); b && b < pool->end(); b++)
        if (!b->pReflector) b->pReflector = d;
}

void Bullet_DropLight(Bullet* b) {
    if (!b->pLight) return;
    b->pLight->bEnabled = false;
    GameLightManager::RemoveDynamicLight(b->pLight);
    // Cleared so that a second call does nothing: Update drops the light when its time is up, and
    // BulletPool_End calls this again for the same bolt.
    b->pLight = nullptr;
}

// A range of 5000 at speed 10000 gives 0.5 seconds. Without a weapon or speed the life is 0, and
// the next Update ends the bolt.
float Bullet_Life(const Projectile* p) {
    const ProjectileWeaponTemplateReflect* w = WeaponType(p);
    return w && w->speed > 0.0f ? w->range / w->speed : 0.0f;
}

// Slots are reused, so the state of the last flight is overwritten here. The damage share is
// copied at launch, so a later change to the projectile's does not reach bolts already flying.
void Bullet_Launch(Bullet* b, const Projectile* p, const QVVector3& pos, const QVVector3& dir) {
    const ProjectileWeaponTemplateReflect* w = WeaponType(p);
    b->pLight = GameLightManager::AddDynamicLight();
    b->fLightLife = kLightLife;
    b->bIgnoreCollision = true;
    b->pReflector = nullptr;
    b->fLife = Bullet_Life(p);
    b->vDir = dir;
    b->mLocalToWorld = BoltMatrix(dir, pos);
    b->fVelocity = w ? w->speed : 0.0f;
    b->fLength = b->fTravelled = b->distToTarget = 0.0f;
    b->bHitTarget = false;
    b->damagePercent = p->m_damagePercent;
}

void Bullet_LightUp(GameLight* l, const QVVector3& pos, const QVVector4& colour, float radius) {
    l->bEnabled = true;
    l->SetPos(pos);
    l->color = colour * 1.5f;
    l->SetRadius(radius);
}

// Returns the position before the step, where the caller's ray starts. The length grows with the
// distance flown up to one step: at speed 6000 and 0.02 s a step is 120, and with a multiplier of
// 4 the length goes 30, 60, 90, 120 and stays there. A multiplier of 0 counts as 1.
QVVector3 Bullet_Step(Bullet* b, float dt, float lengthMultiplier) {
    const float step = b->fVelocity * dt;
    const QVVector3 old = b->mLocalToWorld.Translation3();
    b->mLocalToWorld.Translation3() += b->vDir * step;
    b->fTravelled += step;
    b->fLength = std::min(b->fTravelled / (lengthMultiplier != 0.0f ? lengthMultiplier : 1.0f), step);
    return old;
}

void Bullet_StopAt(Bullet* b, const QVVector3& at) {
    // Takes the overshoot off the length, so the tail stays where it was: a bolt of length 100
    // that went 30 past the surface keeps 70.
    b->fLength -= (b->mLocalToWorld.Translation3() - at).Mag3();
    b->mLocalToWorld.Translation3() = at;
    // The bolt stays in the pool at the point of impact until the next Update finds its life used
    // up.
    b->fLife = 0.0f;
}

// The reflector now counts as the damager, and its body is ignored by the flight ray. The bolt is
// set one length out from the contact along the new direction and gets a full life again, so it
// can fly the whole range back.
void Bullet_Turn(Bullet* b, const Projectile* p, GameEntity* reflector, const QVVector3& dir, const QVVector3& at) {
    b->pReflector = reflector;
    b->bIgnoreCollision = false;
    b->vDir = dir;
    b->mLocalToWorld = BoltMatrix(dir, at + dir * b->fLength);
    b->fLife = Bullet_Life(p);
}

// Scenery can be hit too, and it gives null: the cast holds only after the prop is known to be a
// game entity.
GameEntity* Bullet_HitEntity(QVCollisionResult& hit) {
    CollisionData* cd = CollisionData::Get(hit);
    TZProp* e = cd ? cd->GetEntity() : nullptr;
    return e && CollisionData::IsGameEntityProp(e) ? static_cast<GameEntity*>(e) : nullptr;
}

// Casts from the owner's vertical axis, at the muzzle's height, out to the muzzle. With the owner
// at (10, 0, 20) and the muzzle at (60, 140, 20) the ray starts at (10, 140, 20), so it finds a
// wall at x = 40 that the flight ray, starting at 60, would miss.
bool Bullet_MuzzleHit(const Projectile* p, const QVVector3& pos, bool passDriver, QVCollisionResult* hit) {
    const ProjectileWeaponTemplateReflect* w = WeaponType(p);
    GameEntity* owner = p->m_pOwner;
    if (!owner || !w || w->bDisableCollisionTest) return false;
    const Matrix* om = owner->pLocalToWorld;
    const QVVector3 from = om ? QVVector3(om->Translation3().x, pos.y, om->Translation3().z) : QVVector3(0.0f, pos.y, 0.0f);
    hit->Init();
    if (!QVPhysics_RayCollide(from, pos, hit, PhysicsBody(owner), QVCM_All, 1)) return false;
    GameEntity* e = Bullet_HitEntity(*hit);
    // The owner, the prop set to be ignored and, if asked for, the owner's driver may all stand in
    // the way without stopping the shot.
    const bool passed = e && (e == owner || (p->m_hIgnoreProp.IsValid() && e == p->m_hIgnoreProp.pEntity) ||
                              (passDriver && e == owner->GetDriver()));
    return !passed && !(hit->matID & kShotThroughMaterial);
}

bool Bullet_FlightHit(const Projectile* p, const Bullet* b, const QVVector3& from, QVCollisionResult* hit) {
    const ProjectileWeaponTemplateReflect* w = WeaponType(p);
    if (w && w->bDisableCollisionTest) return false;
    // Once a bolt is turned back, the owner's body is no longer left out, so it can hit the one
    // who fired it.
    QVPhysicsActor* ignored = b->pReflector ? PhysicsBody(b->pReflector) : PhysicsBody(p->m_pOwner);
    hit->Init();
    if (!QVPhysics_RayCollide(from, b->mLocalToWorld.Translation3(), hit, ignored, QVCM_All, -1)) return false;
    GameEntity* e = Bullet_HitEntity(*hit);
    const bool passed = e && p->m_hIgnoreProp.IsValid() && e == p->m_hIgnoreProp.pEntity;
    return !passed && !(hit->matID & kShotThroughMaterial);
}

// Not the opposite of IsPlayerShot: without a brain both are false, and the damage is then not
// scaled for a computer shooter.
bool Bullet_OwnerIsComputer(const Projectile* p) {
    IBrain* brain = OwnerBrain(p);
    return brain && !brain->IsPlayerBrain();
}

// The amount is returned beside the message and not set in it, so that the caller can apply
// bonuses first. A damage of 40, a computer modifier of 0.5 and a damage share of 0.5 give 10.
MsgDamage Bullet_Damage(const Projectile* p, const Bullet* b, QVCollisionResult* contact, unsigned int attackFlags,
                        float* amount) {
    const ProjectileWeaponTemplateReflect* w = WeaponType(p);
    GameEntity* driver = p->m_pOwner ? p->m_pOwner->GetDriver() : nullptr;
    GameEntity* shooter = driver ? driver : p->m_pOwner;
    // A reflector takes the blame from the driver or owner, though the owner is still passed on in
    // the message.
    GameEntity* sender = b->pReflector ? b->pReflector : shooter;
    float damage = p->m_pWeapon ? p->m_pWeapon->GetDamageAmount() : 0.0f;
    if (w && Bullet_OwnerIsComputer(p)) damage *= w->nonPlayerDamageModifier;
    *amount = damage * b->damagePercent;
    MsgDamage msg(w ? (unsigned int)w->damageType : (unsigned int)DamageType_None, sender, contact, p->m_pOwner);
    msg.eFlinchReaction = w ? w->eFlinchReaction : 0;
    msg.iTeamFlags = p->m_bIgnoreTeams ? 1 : 0;
    msg.iAttackFlags = (int)attackFlags;
    msg.m_damageVel = b->vDir;
    return msg;
}

// ---------------------------------------------------------------------------
// The type

bool LaserDescriptor::CreateReflect() {
    pReflect = QV_NEW LaserTemplateReflect;
    return pReflect != nullptr;
}

void LaserDescriptor::LoadDone() {
    ProjectileDescriptor::LoadDone();
    const LaserTemplateReflect* t = static_cast<const LaserTemplateReflect*>(pReflect);
    pMat = t && t->pMaterialName ? QVMaterial_Create(t->pMaterialName) : nullptr;
    // One model serves the bolts of this type; DrawAlpha places it anew for each of them.
    pLaserModel = QVModel_Create("FX_BeamLaser", nullptr, 66, nullptr);
}

void LaserDescriptor::Deinit() {
    if (pMat) QVMaterial_Destroy(&pMat);
    if (pLaserModel) QVModel_Destroy(pLaserModel);
    pLaserModel = nullptr;
    ProjectileDescriptor::Deinit();
}

// ---------------------------------------------------------------------------
// The laser

bool Laser::CreateReflect() {
    pReflect = QV_NEW LaserReflect;
    return pReflect != nullptr;
}

LaserTemplateReflect* Laser::GetLaserTemplate() const {
    return pDescriptor ? static_cast<LaserTemplateReflect*>(Desc()->pReflect) : nullptr;
}

void Laser::LoadDone() {
    Projectile::LoadDone();
    const LaserTemplateReflect* t = GetLaserTemplate();
    // The pool never grows, so the type's number is the limit on bolts in the air. Without a type
    // the pool is empty and Fire finds no bolt.
    BulletPool_Create(&bullets, t ? t->numOfBulletsActiveAtOnetime : 0, "bullets");
    m_pLaserHitSound = nullptr;
    if (ResourceTracker* rt = GetResourceTracker()) rt->CreateSound(&m_pLaserHitSound, "BlasterGenericImpact");
}

void Laser::Setup(GameEntity* owner, ProjectileWeapon* weapon) {
    Projectile::Setup(owner, weapon);
    // Light pointers from before this setup must not be handed back or switched off later.
    BulletPool_ForgetLights(&bullets);
}

void Laser::Deinit() {
    BulletPool_Destroy(&bullets);
    Projectile::Deinit();
}

bool Laser::IsProjectileAvailable() {
    const LaserTemplateReflect* t = GetLaserTemplate();
    // Free slots lie below pBegin, so the pool is full once pBegin has come down to pBlock.
    return t && bullets.Count() < t->numOfBulletsActiveAtOnetime && bullets.pBegin > bullets.pBlock;
}

void Laser::SetOverrideDamager(GameEntity* d) { BulletPool_SetOverrideDamager(&bullets, d); }

bool Laser::Fire(const QVVector3& pos, const QVVector3& dir) {
    // Update disables the laser when no bolt is left, so each shot has to switch it on again
    // before taking one.
    Enable();
    Bullet* b = bullets.Take();
    if (!b) return false;
    Bullet_Launch(b, this, pos, dir);
    // A bolt may have no light, and it flies and hits all the same.
    if (GameLight* l = b->pLight) {
        l->bLightTerrain = true;
        if (const LaserTemplateReflect* t = GetLaserTemplate()) Bullet_LightUp(l, pos, t->lightColour, t->lightRadius);
        else l->bEnabled = true;
    }
    // A gun pushed into a wall hits the wall.
    QVCollisionResult hit;
    // The damage is dealt at once, before the first flight step. The shot still counts as fired,
    // so the result stays true.
    if (Bullet_MuzzleHit(this, pos, true, &hit)) OnHit(b, hit);
    return true;
}

void Laser::Update() {
    const float dt = gUpdateTimeDelta;
    const LaserTemplateReflect* t = GetLaserTemplate();
    const float lengthMultiplier = t ? t->lengthMultiplier : 1.0f;
    for (Bullet* b = bullets.Begin(); b && b < bullets.end(); b++) {
        b->fLightLife -= dt;
        if (b->pLight && b->fLightLife <= 0.0f) Bullet_DropLight(b);
        // The life is tested before the step, so a bolt stopped by a hit in the last update ends
        // here without moving again.
        b->fLife -= dt;
        if (b->fLife > 0.0f) {
            const QVVector3 old = Bullet_Step(b, dt, lengthMultiplier);
            QVCollisionResult hit;
            // The ray covers the whole way from the old to the new position, so a fast bolt does
            // not jump over thin things between two frames.
            if (Bullet_FlightHit(this, b, old, &hit)) OnHit(b, hit);
        } else {
            BulletPool_End(&bullets, b);
        }
    }
    if (bullets.IsEmpty()) Disable();
}

void Laser::OnHit(Bullet* b, QVCollisionResult& res) {
    GameEntity* hitEntity = nullptr;
    if (res.bCollide && res.pInfo && res.pInfo->pProp && CollisionData::IsGameEntityProp(res.pInfo->pProp))
        hitEntity = static_cast<GameEntity*>(res.pInfo->pProp);
    bool reflected = false;
    if (hitEntity) {
        const ProjectileWeaponTemplateReflect* w = m_pWeapon ? m_pWeapon->GetTemplateReflect() : nullptr;
        const LaserTemplateReflect* t = GetLaserTemplate();
        float damage = 0.0f;
        // The sender in this message is the reflector if the bolt was turned back, otherwise the
        // driver or the owner.
        MsgDamage msg = Bullet_Damage(this, b, &res, t ? t->iAttackFlags : 0u, &damage);
        GameEntity* damager = msg.pSender;
        msg.bPlayerDamage = IsPlayerShot(this);

        // Player bonuses of the one whose shot it is: from a driven robot, its
        // driver, the damager that the robot's weapons fire for.
        if (msg.bPlayerDamage && damager && damager->IsActor()) {
            Actor* a = static_cast<Actor*>(damager);
            PlayerInfo* info = a->pPlayerInfo;
            PlayerManager* players = PlayerManager::Get();
            const PlayerGlobals* g = players ? players->m_pPlayerGlobals : nullptr;
            Actor* mount = a->GetMount();
            // Shared by both branches below, as the bonus can come on top of the crouching one: a
            // damage of 40 with factors 1.2 and 1.25 becomes 60.
            auto vehicleAce = [&] {
                if (mount && info && info->HasBought(kSteadyHandCategory, kVehicleAceItem) && g)
                    damage *= Bonus(g->VehicleAce_fDamageMultiplier, g->iVehicleAceDamageMultiplierCount);
            };
            if (a->pSM && a->pSM->iState == ACTORSTATE_CrouchingFire && info &&
                info->HasBought(kSteadyHandCategory, kSteadyHandItem)) {
                if (g) damage *= Bonus(g->SteadyHand_fDamageMultiplier, g->iSteadyHandDamageMultiplierCount);
                vehicleAce();
            } else if (mount) {
                vehicleAce();
                const ActorTemplateReflect* mt = mount->GetTemplateReflect();
                if (mt && IsDATKind(mt->eGameActorType)) msg.bDATDamage = true;
            }
        }

        // Set only now, when the bonuses are in, because the target acts on the message as soon as
        // it is sent.
        msg.SetDamageAmount(damage);
        if (w && w->bHeavyAttack) msg.iAttackFlags |= AttackActionFlags_HeavyAttack;
        hitEntity->Message(&msg);

        // The target answers through the same message: it sets the response type, and vReflectVel
        // becomes the bolt's new direction.
        if (msg.responseType == DR_Reflected) {
            reflected = true;
            OSReport("Laser: a bolt of %s %d turned back by %s %d\n", QVProp_TypeName(m_pOwner),
                     m_pOwner ? (int)m_pOwner->LogID() : 0, QVProp_TypeName(hitEntity), (int)hitEntity->LogID());
            Bullet_Turn(b, this, hitEntity, msg.vReflectVel, res.pos);
        }
    }
    if (!reflected) Bullet_StopAt(b, res.pos);
    // The sound and the base class's hit handling follow a reflection as well as a stop.
    if (m_pLaserHitSound) m_pLaserHitSound->Play(&res.pos);
    Projectile::OnHit(res);
}

void Laser::DrawAlpha() {
    const LaserTemplateReflect* t = GetLaserTemplate();
    const LaserDescriptor* d = static_cast<const LaserDescriptor*>(pDescriptor);
    if (bullets.IsEmpty() || !t || !d || !d->pLaserModel) return;
    for (Bullet* b = bullets.Begin(); b && b < bullets.end(); b++) {
        // A copy, so that the scaling does not get into the matrix that the bolt flies by.
        Matrix m = b->mLocalToWorld;
        // A bullet radius of 5 gives a side scale of 0.5, while the long axis is scaled by the
        // length multiplier alone.
        const float side = t->bulletRadius * 0.1f;
        m.XAxis3() *= side;
        m.YAxis3() *= side;
        m.ZAxis3() *= t->lengthMultiplier;
        QVModel_SetWorldMatrix(d->pLaserModel, m);
        QVModel_SetMaterial(d->pLaserModel, 0, d->pMat);
        QVModel_Draw(d->pLaserModel, nullptr);
        // The model outlives the draw, so the type's material is taken off again and no pointer to
        // it stays behind.
        QVModel_SetMaterial(d->pLaserModel, 0, nullptr);
    }
}

void Laser::Disable() {
    Projectile::Disable();
    // Bolts still in flight are ended without a hit and their lights handed back. When Update
    // calls this the pool is already empty, and the loop does nothing.
    BulletPool_EndAll(&bullets);
}
