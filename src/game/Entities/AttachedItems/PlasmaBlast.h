#pragma once
// The plasma blast: one entity serves every shot of its weapon, keeping a
// small pool of bolts in flight. A bolt flies straight at the weapon's speed
// for its range, strikes what its step crosses, turns when the struck entity
// reflects it and passes on through one that took the hit (unless the shot
// ignores teams). Bolts are drawn as two crossed quads trailing the head,
// as thick as their share of the damage.
#include "game/Entities/AttachedItems/Laser.h"

struct QVMaterial;

// The type's record.
#define PLASMABLASTTEMPLATEREFLECT_FIELDS(X)                                             \
    X(VEC4, lightColour, (1.0f, 1.0f, 1.0f, 1.0f), _, _, 1.0f, 1.0f, 1.0f, 1.0f)         \
    X(STR, pMaterialName, _, _, _)                                                       \
    X(FLOAT, bulletRadius, 12.5f, _, _, 12.5f)                                           \
    X(FLOAT, lightRadius, 50.0f, _, _, 50.0f)                                            \
    X(FLOAT, lengthMultiplier, 1.0f, _, _, 1.0f)                                         \
    X(INT, numOfBulletsActiveAtOnetime, 6, _, _, 6)                                      \
    X(FLAGS, iAttackFlags, AttackActionFlags_AnimatedDeath, AttackActionFlags, _)
REFLECT_RECORD_CLASS_BASE(PlasmaBlastTemplateReflect, PLASMABLASTTEMPLATEREFLECT_FIELDS, ProjectileTemplateReflect)

// The placed blast's record adds nothing to the projectile's.
class PlasmaBlastReflect : public ProjectileReflect {};

class PlasmaBlastDescriptor : public ProjectileDescriptor {
public:
    QVMaterial* pMat = nullptr;  // the bolt material; null without "pMaterialName"

    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
};

class PlasmaBlast : public Projectile {
public:
    StructList<Bullet> bullets;
    QVSound* m_pPlasmaBlastHitSound = nullptr;  // "RWLKBlasterHit"; owned by the resource tracker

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

    // A bolt's strike: damage, then a stop, a turn, or nothing (it flies on).
    void OnHit(Bullet* b, QVCollisionResult& hit);
    // The type's record, or null without a descriptor.
    PlasmaBlastTemplateReflect* GetTemplateReflect() const;
};
