#pragma once
// The projectile of every blaster: one laser entity carries all the bolts its
// weapon has in flight, as records of a fixed pool. Each bolt flies straight,
// tests a ray from where it was to where it is each frame, damages what it
// hits, can be sent back by a deflection (the deflector then owns its hits),
// lights its surroundings for a moment after it leaves the muzzle, and is
// drawn as a stretched glowing model.
#include "game/Entities/Actors/ActorAttackData.h"
#include "game/Entities/AttachedItems/Projectile.h"
#include "qv/core/StructList.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector4.h"

class GameLight;
struct QVMaterial;
struct QVModel;

// One bolt.
struct Bullet {
    Matrix mLocalToWorld;  // translation: the head; built from the direction
    QVVector3 vDir;        // unit flight direction
    float fVelocity;
    float fLife;           // seconds left
    float fLength;         // trail behind the head that may be drawn or kept at a hit
    float fTravelled;
    float distToTarget;
    float damagePercent;   // taken from the projectile at launch
    bool bIgnoreCollision;
    bool bHitTarget;
    GameEntity* pReflector;  // who deflected it (or the damager override); null for a fresh bolt
    GameLight* pLight;       // null when none
    float fLightLife;
};

// The type's record.
#define LASERTEMPLATEREFLECT_FIELDS(X)                                                   \
    X(VEC4, colour, (1.0f, 1.0f, 1.0f, 1.0f), _, _, 1.0f, 1.0f, 1.0f, 1.0f)              \
    X(VEC4, lightColour, (1.0f, 1.0f, 1.0f, 1.0f), _, _, 1.0f, 1.0f, 1.0f, 1.0f)         \
    X(STR, pMaterialName, _, _, _)                                                       \
    X(FLOAT, bulletRadius, 12.5f, _, _, 12.5f)                                           \
    X(FLOAT, lightRadius, 50.0f, _, _, 50.0f)                                            \
    X(FLOAT, lengthMultiplier, 1.0f, _, _, 1.0f)                                         \
    X(INT, numOfBulletsActiveAtOnetime, 6, _, _, 6)                                      \
    X(FLAGS, iAttackFlags, AttackActionFlags_AnimatedDeath, AttackActionFlags, _)
REFLECT_RECORD_CLASS_BASE(LaserTemplateReflect, LASERTEMPLATEREFLECT_FIELDS, ProjectileTemplateReflect)

class LaserReflect : public ProjectileReflect {};

class LaserDescriptor : public ProjectileDescriptor {
public:
    QVMaterial* pMat = nullptr;       // from "pMaterialName"
    QVModel* pLaserModel = nullptr;   // "FX_BeamLaser"

    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
};

class Laser : public Projectile {
public:
    StructList<Bullet> bullets;
    QVSound* m_pLaserHitSound = nullptr;  // "BlasterGenericImpact"

    void LoadDone() override;
    void Deinit() override;
    void Update() override;
    void Disable() override;
    void DrawAlpha() override;
    bool CreateReflect() override;

    void Setup(GameEntity* owner, ProjectileWeapon* weapon) override;
    bool Fire(const QVVector3& pos, const QVVector3& dir) override;
    // Fewer bolts in flight than the pool holds.
    bool IsProjectileAvailable() override;
    // Every bolt in flight that credits nobody yet credits d.
    void SetOverrideDamager(GameEntity* d) override;

    // The bolt struck: damage, a deflection or its end, then the common impact.
    void OnHit(Bullet* b, QVCollisionResult& res);
    LaserTemplateReflect* GetLaserTemplate() const;

private:
    // Switches the bolt's light off and gives it back.
    static void DropLight(Bullet* b);
    // A bolt's life: the weapon's range over its speed.
    float BoltLife() const;
};
