#include "game/Entities/AttachedItems/Laser.h"

#include <algorithm>

#include "game/Entities/Actors/Actor.h"
#include "game/Entities/Actors/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/GameMessageQueries.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Props/GameLightManager.h"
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
constexpr float kLightLife = 0.3f;
constexpr int kSteadyHandCategory = 2, kSteadyHandItem = 1, kVehicleAceItem = 3;

GameEntity* ResultEntity(QVCollisionResult& res) {
    CollisionData* cd = CollisionData::Get(res);
    TZProp* e = cd ? cd->GetEntity() : nullptr;
    return e && CollisionData::IsGameEntityProp(e) ? static_cast<GameEntity*>(e) : nullptr;
}

QVPhysicsActor* PhysicsBody(GameEntity* e) {
    return e && e->pCollisionData ? e->pCollisionData->PhysicsData : nullptr;
}

Matrix BoltMatrix(const QVVector3& dir, const QVVector3& at) {
    Matrix m = Matrix::identity;
    TZMath_BuildMatrixFromFwd(&m, dir);
    m.SetTranslation(at);
    return m;
}

bool IsNonPlayer(GameEntity* e) {
    if (!e || !e->IsActor()) return false;
    const Actor* a = static_cast<const Actor*>(e);
    return a->pBrain && !a->pBrain->IsPlayerBrain();
}

bool IsPlayer(GameEntity* e) { return e && e->IsActor() && static_cast<Actor*>(e)->pPlayerInfo; }

// The first entry of a player bonus list, 1 without one.
float Bonus(const float* list, int count) { return list && count > 0 ? list[0] : 1.0f; }

bool IsDATKind(int kind) {
    return kind == GAT_BruteMekkan || kind == GAT_Glyd || kind == GAT_WeaverMekkan || kind == GAT_HarrierMekkan;
}

}  // namespace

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
    const int count = t ? std::max(t->numOfBulletsActiveAtOnetime, 0) : 0;
    Bullet* block = count > 0 ? static_cast<Bullet*>(QV_ALLOC(sizeof(Bullet) * count)) : nullptr;
    for (int i = 0; i < count; i++) new (&block[i]) Bullet{};
    bullets.Attach(block, block ? count : 0, "bullets");
    m_pLaserHitSound = nullptr;
    if (ResourceTracker* rt = GetResourceTracker()) rt->CreateSound(&m_pLaserHitSound, "BlasterGenericImpact");
}

void Laser::Setup(GameEntity* owner, ProjectileWeapon* weapon) {
    Projectile::Setup(owner, weapon);
    for (Bullet* b = bullets.pBlock; b && b < bullets.end(); b++) b->pLight = nullptr;
}

void Laser::DropLight(Bullet* b) {
    if (!b->pLight) return;
    b->pLight->bEnabled = false;
    GameLightManager::RemoveDynamicLight(b->pLight);
    b->pLight = nullptr;
}

void Laser::Deinit() {
    for (Bullet* b = bullets.pBlock; b && b < bullets.end(); b++) DropLight(b);
    if (bullets.pBlock) QVH_FREE(bullets.pBlock, __FILE__, __LINE__);
    bullets.Detach();
    Projectile::Deinit();
}

float Laser::BoltLife() const {
    const ProjectileWeaponTemplateReflect* w = m_pWeapon ? m_pWeapon->GetTemplateReflect() : nullptr;
    return w && w->speed > 0.0f ? w->range / w->speed : 0.0f;
}

bool Laser::IsProjectileAvailable() {
    const LaserTemplateReflect* t = GetLaserTemplate();
    return t && bullets.Count() < t->numOfBulletsActiveAtOnetime && bullets.pBegin > bullets.pBlock;
}

void Laser::SetOverrideDamager(GameEntity* d) {
    for (Bullet* b = bullets.Begin(); b && b < bullets.end(); b++)
        if (!b->pReflector) b->pReflector = d;
}

bool Laser::Fire(const QVVector3& pos, const QVVector3& dir) {
    Enable();
    Bullet* b = bullets.Take();
    if (!b) return false;
    const LaserTemplateReflect* t = GetLaserTemplate();
    const ProjectileWeaponTemplateReflect* w = m_pWeapon ? m_pWeapon->GetTemplateReflect() : nullptr;

    b->pLight = GameLightManager::AddDynamicLight();
    b->fLightLife = kLightLife;
    b->bIgnoreCollision = true;
    b->pReflector = nullptr;
    b->fLife = BoltLife();
    b->vDir = dir;
    b->mLocalToWorld = BoltMatrix(dir, pos);
    b->fVelocity = w ? w->speed : 0.0f;
    b->fLength = b->fTravelled = b->distToTarget = 0.0f;
    b->bHitTarget = false;
    b->damagePercent = m_damagePercent;

    if (GameLight* l = b->pLight) {
        l->bLightTerrain = true;
        l->bEnabled = true;
        l->pos = QVVector3(pos.x, pos.y, pos.z, l->pos.w);
        if (t) {
            l->color = t->lightColour * 1.5f;
            l->SetRadius(t->lightRadius);
        }
    }

    // A gun pushed into a wall hits the wall.
    if (m_pOwner && w && !w->bDisableCollisionTest) {
        const QVVector3 from = m_pOwner->pLocalToWorld
                                   ? QVVector3(m_pOwner->pLocalToWorld->Translation3().x, pos.y,
                                               m_pOwner->pLocalToWorld->Translation3().z)
                                   : QVVector3(0.0f, pos.y, 0.0f);
        QVCollisionResult hit;
        hit.Init();
        if (QVPhysics_RayCollide(from, pos, &hit, PhysicsBody(m_pOwner), QVCM_All, 1)) {
            GameEntity* e = ResultEntity(hit);
            const bool ignored = e && (e == m_pOwner || (m_hIgnoreProp.IsValid() && e == m_hIgnoreProp.pEntity) ||
                                       e == m_pOwner->GetDriver());
            if (!ignored && !(hit.matID & kShotThroughMaterial)) OnHit(b, hit);
        }
    }
    return true;
}

void Laser::Update() {
    const float dt = gUpdateTimeDelta;
    const ProjectileWeaponTemplateReflect* w = m_pWeapon ? m_pWeapon->GetTemplateReflect() : nullptr;
    const LaserTemplateReflect* t = GetLaserTemplate();
    const float lengthMultiplier = t && t->lengthMultiplier != 0.0f ? t->lengthMultiplier : 1.0f;
    for (Bullet* b = bullets.Begin(); b && b < bullets.end(); b++) {
        b->fLightLife -= dt;
        if (b->pLight && b->fLightLife <= 0.0f) DropLight(b);
        b->fLife -= dt;
        if (b->fLife > 0.0f) {
            const float step = b->fVelocity * dt;
            const QVVector3 old = b->mLocalToWorld.Translation3();
            b->mLocalToWorld.Translation3() += b->vDir * step;
            b->fTravelled += step;
            b->fLength = std::min(b->fTravelled / lengthMultiplier, step);
            QVPhysicsActor* ignored = b->pReflector ? PhysicsBody(b->pReflector) : PhysicsBody(m_pOwner);
            if (w && w->bDisableCollisionTest) continue;
            QVCollisionResult hit;
            hit.Init();
            if (!QVPhysics_RayCollide(old, b->mLocalToWorld.Translation3(), &hit, ignored, QVCM_All, -1)) continue;
            GameEntity* e = ResultEntity(hit);
            if ((e && m_hIgnoreProp.IsValid() && e == m_hIgnoreProp.pEntity) || (hit.matID & kShotThroughMaterial))
                continue;
            OnHit(b, hit);
        } else {
            DropLight(b);
            bullets.Destroy(b);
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
        GameEntity* driver = m_pOwner ? m_pOwner->GetDriver() : nullptr;
        GameEntity* attacker = driver ? driver : m_pOwner;
        GameEntity* damager = b->pReflector ? b->pReflector : attacker;
        const ProjectileWeaponTemplateReflect* w = m_pWeapon ? m_pWeapon->GetTemplateReflect() : nullptr;
        const LaserTemplateReflect* t = GetLaserTemplate();
        float damage = m_pWeapon ? m_pWeapon->GetDamageAmount() : 0.0f;
        if (IsNonPlayer(m_pOwner) && w) damage *= w->nonPlayerDamageModifier;
        damage *= b->damagePercent;

        MsgDamage msg(w ? (unsigned int)w->damageType : (unsigned int)DamageType_None, damager, &res, m_pOwner);
        msg.eFlinchReaction = w ? w->eFlinchReaction : 0;
        msg.iTeamFlags = m_bIgnoreTeams ? 1 : 0;
        msg.iAttackFlags = t ? (int)t->iAttackFlags : 0;
        msg.m_damageVel = b->vDir;
        msg.bPlayerDamage = IsPlayer(m_pOwner);

        // Player bonuses of the one whose shot it is.
        if (msg.bPlayerDamage && damager && damager->IsActor()) {
            Actor* a = static_cast<Actor*>(damager);
            PlayerInfo* info = a->pPlayerInfo;
            PlayerManager* players = PlayerManager::Get();
            const PlayerGlobals* g = players ? players->m_pPlayerGlobals : nullptr;
            Actor* mount = a->GetMount();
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

        msg.SetDamageAmount(damage);
        if (w && w->bHeavyAttack) msg.iAttackFlags |= AttackActionFlags_HeavyAttack;
        hitEntity->Message(&msg);

        if (msg.responseType == DR_Reflected) {
            reflected = true;
            b->pReflector = hitEntity;
            b->bIgnoreCollision = false;
            b->vDir = msg.vReflectVel;
            b->mLocalToWorld = BoltMatrix(b->vDir, res.pos + b->vDir * b->fLength);
            b->fLife = BoltLife();
        }
    }
    if (!reflected) {
        b->fLength -= (b->mLocalToWorld.Translation3() - res.pos).Mag3();
        b->mLocalToWorld.Translation3() = res.pos;
        b->fLife = 0.0f;
    }
    if (m_pLaserHitSound) m_pLaserHitSound->Play(&res.pos);
    Projectile::OnHit(res);
}

void Laser::DrawAlpha() {
    const LaserTemplateReflect* t = GetLaserTemplate();
    const LaserDescriptor* d = static_cast<const LaserDescriptor*>(pDescriptor);
    if (bullets.IsEmpty() || !t || !d || !d->pLaserModel) return;
    for (Bullet* b = bullets.Begin(); b && b < bullets.end(); b++) {
        Matrix m = b->mLocalToWorld;
        const float side = t->bulletRadius * 0.1f;
        m.XAxis3() *= side;
        m.YAxis3() *= side;
        m.ZAxis3() *= t->lengthMultiplier;
        QVModel_SetWorldMatrix(d->pLaserModel, m);
        QVModel_SetMaterial(d->pLaserModel, 0, d->pMat);
        QVModel_Draw(d->pLaserModel, nullptr);
        QVModel_SetMaterial(d->pLaserModel, 0, nullptr);
    }
}

void Laser::Disable() {
    Projectile::Disable();
    while (Bullet* b = bullets.Begin()) {
        DropLight(b);
        bullets.Destroy(b);
    }
}
