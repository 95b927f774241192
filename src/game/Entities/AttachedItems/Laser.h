#pragma once
// The projectile of every blaster: one laser entity carries all the bolts its
// weapon has in flight, as records of a fixed pool. Each bolt flies straight,
// tests a ray from where it was to where it is each frame, damages what it
// hits, can be sent back by a deflection (the deflector then owns its hits),
// lights its surroundings for a moment after it leaves the muzzle, and is
// drawn as a stretched glowing model.
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/AttachedItems/Projectile.h"
#include "qv/core/StructList.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector4.h"

class GameLight;
struct MsgDamage;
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

// What the laser and the plasma blast share of their bolts.
// An empty pool of `count` records from the current heap (the C library
// without one); none for a count of 0 or less.
void BulletPool_Create(StructList<Bullet>* pool, int count, const char* name);
// Gives back the light of every record and frees the block.
void BulletPool_Destroy(StructList<Bullet>* pool);
// Every record of the block forgets its light (before a first shot).
void BulletPool_ForgetLights(StructList<Bullet>* pool);
// The bolt ends: its light goes back and its record leaves the pool.
void BulletPool_End(StructList<Bullet>* pool, Bullet* b);
// Ends every bolt in flight.
void BulletPool_EndAll(StructList<Bullet>* pool);
// Every bolt in flight that credits nobody yet credits d.
void BulletPool_SetOverrideDamager(StructList<Bullet>* pool, GameEntity* d);
// Switches the bolt's light off and gives it back.
void Bullet_DropLight(Bullet* b);
// A bolt's life: its weapon's range over its speed (0 without a weapon).
float Bullet_Life(const Projectile* p);
// A fresh bolt of the projectile at pos along dir, at its weapon's speed,
// with the projectile's damage share, taking a dynamic light when one is free.
void Bullet_Launch(Bullet* b, const Projectile* p, const QVVector3& pos, const QVVector3& dir);
// Switches the light on at pos in the type's colour (at 1.5 times) and radius.
void Bullet_LightUp(GameLight* l, const QVVector3& pos, const QVVector4& colour, float radius);
// One frame's flight; returns where the head was. The length kept is the
// smaller of the distance flown over "lengthMultiplier" and the step.
QVVector3 Bullet_Step(Bullet* b, float dt, float lengthMultiplier);
// Ends the bolt at the hit: the head moves there and its life is over.
void Bullet_StopAt(Bullet* b, const QVVector3& at);
// The bolt turns along dir from the hit, credited to the reflector, with a fresh life.
void Bullet_Turn(Bullet* b, const Projectile* p, GameEntity* reflector, const QVVector3& dir, const QVVector3& at);
// The muzzle test of a bolt launched at pos: a ray from the owner, at the
// height of pos, to pos. True with the hit when it counts (not the owner, the
// ignored entity, or the owner's driver when `passDriver`, nor a surface shots
// pass). No test without an owner or when the weapon skips collision tests.
bool Bullet_MuzzleHit(const Projectile* p, const QVVector3& pos, bool passDriver, QVCollisionResult* hit);
// The ray of a bolt's frame from `from` to its head, past the reflector's body
// (the owner's for a fresh bolt). True with the hit when it counts.
bool Bullet_FlightHit(const Projectile* p, const Bullet* b, const QVVector3& from, QVCollisionResult* hit);
// The game entity behind a hit's collision data, or null (the world).
GameEntity* Bullet_HitEntity(QVCollisionResult& hit);
// The owner has an active brain that is not a player's.
bool Bullet_OwnerIsComputer(const Projectile* p);
// The damage message of a bolt's hit, its amount not yet set: sent by the
// reflector, else the owner's driver, else the owner; the weapon's damage type
// and flinch, the type's attack flags, the teams bit and the bolt's direction.
// `amount` gets the weapon's damage (times its non-player factor for a
// computer-controlled owner) times the bolt's share.
MsgDamage Bullet_Damage(const Projectile* p, const Bullet* b, QVCollisionResult* contact, unsigned int attackFlags,
                        float* amount);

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
};
