#pragma once
// The projectile of a lightning gun: no flying bullet but an arc of
// electricity from the weapon's muzzle that lasts a set time, damages its
// target every frame by the frame's share of the weapon's damage, and is
// drawn as a flickering lightning tree by the electricity effect.
#include "game/Effects/ElectricityFX.h"
#include "game/Entities/AttachedItems/Projectile.h"
#include "qv/math/QVVector4.h"


// The type's record: the tree's colour and width and how long one shot's arc lasts.
#define LIGHTNINGTEMPLATEREFLECT_FIELDS(X)                                    \
    X(VEC4, colour, (1.0f, 1.0f, 1.0f, 1.0f), _, _, 1.0f, 1.0f, 1.0f, 1.0f)   \
    X(FLOAT, widthScale, 1.0f, _, _, 1.0f)                                    \
    X(FLOAT, maxTime, 0.0f, _, _)
REFLECT_RECORD_CLASS_BASE(LightningTemplateReflect, LIGHTNINGTEMPLATEREFLECT_FIELDS, ProjectileTemplateReflect)

// The placed arc's record adds nothing to the projectile's.
class LightningReflect : public ProjectileReflect {};

class LightningDescriptor : public ProjectileDescriptor {
public:
    bool CreateReflect() override;
};

class Lightning : public Projectile {
public:
    QVVector3 m_start;  // the weapon's fire position, refreshed each frame
    QVVector3 m_end;
    GameEntityHandle m_target;  // none: the arc runs straight out
    ElectricityFXTreeHandle m_pTree;  // the bolt, owned by the electricity effect
    // The arc is on while the projectile's m_bFiring is set.
    float m_fFireTimer = 0.0f;  // seconds of arc left

    ~Lightning() override {}
    void Init() override;
    void Update() override;
    bool CreateReflect() override;

    bool Fire(const QVVector3& start, const QVVector3& direction) override;
    bool IsFiring() override { return m_bFiring; }
    bool IsProjectileAvailable() override { return !IsFiring(); }
    void SetTarget(GameEntity* target) override { m_target = target; }

    // The type's record, or null without a descriptor.
    LightningTemplateReflect* GetLightningTemplate() const;

private:
    // The firing weapon's "range".
    float Range() const;
};
