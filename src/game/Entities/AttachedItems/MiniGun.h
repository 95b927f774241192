#pragma once
// A projectile weapon that spins a barrel node of its model as it charges
// and fires several bolts per trigger pull, spread along the shot as if they
// had left at different moments of the frame.
#include "game/Entities/AttachedItems/ProjectileWeapon.h"

class Animation;

// The type's record: the spinning barrel, its spin rate at full charge and
// the bolts of one pull.
#define MINIGUNTEMPLATEREFLECT_FIELDS(X)           \
    X(STR, pBarrelName, _, _, _)                   \
    X(FLOAT, maxRotRate, 6.28319f, _, _, 6.28319f) \
    X(INT, bulletsPerShot, 3, _, _, 3)
REFLECT_RECORD_CLASS_BASE(MiniGunTemplateReflect, MINIGUNTEMPLATEREFLECT_FIELDS, ProjectileWeaponTemplateReflect)

class MiniGunDescriptor : public ProjectileWeaponDescriptor {
public:
    int m_rotNodeIndex = -1;  // the barrel's animation node, -1 when none

    bool CreateReflect() override;
};

class MiniGun : public ProjectileWeapon {
public:
    float m_currentRot = 0.0f;   // barrel angle, radians, 0 to 2 pi
    float m_currentShot = 0.0f;  // the bolt being fired within one pull

    void Init() override;
    void LoadDone() override;
    void Deinit() override;
    void Update() override;

    // One pull: "bulletsPerShot" bolts, false as soon as one is refused.
    bool Fire(const QVVector3& dir, GameEntity* target, GameEntity* damager, bool bAim) override;
    // The muzzle, moved along the shot by the bolt's share of a frame's flight.
    QVVector3 GetFirePos() override;

    // The type's record, or null without a descriptor.
    MiniGunTemplateReflect* GetMiniGunTemplate() const;

private:
    Animation* BarrelAnimation() const;
};
