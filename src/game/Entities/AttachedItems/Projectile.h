#pragma once
// The entity a projectile weapon launches: laser bolts, grenades, rockets,
// lightning and plasma blasts derive from it. It holds the links to its owner
// and weapon and the type's record, starts disabled until fired, and does the
// common part of an impact: impact sound, effect, wall decal, an optional
// shock wave and the owner's hit notification.
#include "game/Entities/Core/GameEntity.h"

class ProjectileWeapon;
struct DecalDescriptor;
struct QVAnim;
struct QVCollisionResult;
class QVSound;

// Bits of a type's "projectileFlags".
enum ProjectileFlags : unsigned int {
    PF_DirectFire = 0x1,           // flies straight; otherwise the weapon lobs it
    PF_StoppedByCollision = 0x2,
    PF_RequiresWeaponLock = 0x4,
};
extern const EnumReflect ProjectileFlagsTable[];
extern const int ProjectileFlagsFlags;

// One animation record of a type; only the first is used.
#define PROJECTILEANIMLIST_FIELDS(X) \
    X(STR, pStart, _, _, _)          \
    X(STR, pLoop, _, _, _)
REFLECT_RECORD_CLASS(ProjectileAnimList, PROJECTILEANIMLIST_FIELDS)

// The type's record ("pAnimations" or "ProjectileAnimList", one block each).
#define PROJECTILETEMPLATEREFLECT_FIELDS(X)                              \
    X(STR, pCollisionEffect, _, _, _)                                    \
    X(INT, iCollisionEffectID, -1, _, _, -1)                             \
    X(STR, pCollisionDecalName, _, _, _)                                 \
    X(FLAGS, projectileFlags, PF_DirectFire | PF_StoppedByCollision, ProjectileFlags, _) \
    X(FLOAT, lockOnTime, 0.0f, _, _)                                     \
    X(STR, pHitSoundName, _, _, _)                                       \
    X(RECORDS, pAnimations, _, ProjectileAnimList, animCount)            \
    X(FLOAT, shockWaveDamage, -1.0f, _, _, -1.0f)                        \
    X(FLOAT, shockWaveTime, 0.5f, _, _, 0.5f)                            \
    X(FLOAT, shockWaveRadius, 400.0f, _, _, 400.0f)
class ProjectileTemplateReflect : public GameEntityTemplateReflect {
public:
    PROJECTILETEMPLATEREFLECT_FIELDS(REFLECT_FIELD)
    DecalDescriptor* pCollisionDecal = nullptr;  // resolved from "pCollisionDecalName" at load

    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The placed projectile's record adds nothing to the entity's.
class ProjectileReflect : public GameEntityReflect {};

class ProjectileDescriptor : public GameEntityDescriptor {
public:
    QVAnim* pStartAnim = nullptr;  // the first animation record's, null when absent
    QVAnim* pLoopAnim = nullptr;

    bool CreateReflect() override;
    // Resolves the animations, the impact effect's id and the decal kind.
    void LoadDone() override;
};

class Projectile : public GameEntity {
public:
    GameEntity* m_pOwner = nullptr;
    GameEntityHandle m_hIgnoreProp;  // the shots pass through it
    ProjectileWeapon* m_pWeapon = nullptr;
    QVSound* m_pHitSound = nullptr;  // owned by the resource tracker
    float m_damagePercent = 1.0f;    // of the current shot, set by the weapon before each Fire
    bool m_bFiring = false;
    bool m_bIgnoreTeams = false;

    void LoadDone() override;
    void Deinit() override;
    // Every projectile starts disabled until fired.
    void Resolve() override;
    void Enable() override;
    void Disable() override;
    bool CreateReflect() override;

    virtual void Setup(GameEntity* owner, ProjectileWeapon* weapon);
    // Launches a shot from pos along dir; false when none could leave.
    virtual bool Fire(const QVVector3& pos, const QVVector3& dir) { return true; }
    virtual void Stop() {}
    virtual bool IsFiring() { return false; }
    virtual bool IsProjectileAvailable() { return true; }
    // The entity later hits are credited to.
    virtual void SetOverrideDamager(GameEntity*) {}
    virtual void SetSpline(const QVVector3& start, const QVVector3& end, float height) {}
    virtual void StartLockOn(const GameEntityHandle& target) {}
    virtual void SetTarget(GameEntity*) {}
    virtual void StopLockOn() {}

    // Any of the bits set in the type's "projectileFlags"; without bits, the entity's own switch.
    bool IsEnabled(unsigned int flags) const;
    using GameEntity::IsEnabled;
    // The common impact; subclasses call it last from their own hit handling.
    void OnHit(QVCollisionResult& res);
    // The type's record, or null without a descriptor.
    ProjectileTemplateReflect* GetTemplateReflect() const;
};

// What a weapon hands the scene manager when it creates its projectile: nothing.
void Projectile_CreateCallback(QVProp* prop, void* userData);
