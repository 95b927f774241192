#pragma once
// A projectile weapon with a pool of rockets that it fires in turn from a
// list of fire points on its model, along curved paths toward a target, a
// point ahead or a random spot of a target area, optionally locking each
// rocket on to the target.
#include "game/Entities/AttachedItems/ProjectileWeapon.h"

class Rocket;

// The type's record: the fire points ("pRefName", one a line, in order; their
// number is firePointCount), the spread of the target area and the homing.
#define ROCKETLAUNCHERTEMPLATEREFLECT_FIELDS(X)                    \
    X(STRLIST, pRefName, _, _, firePointCount)                     \
    X(FLOAT, missileSpread, 0.0f, _, _)                            \
    X(BYTE, bHeatSeeking, 0, _, _)                                 \
    X(BYTE, bUseTargetArea, 0, _, _)
REFLECT_RECORD_CLASS_BASE(RocketLauncherTemplateReflect, ROCKETLAUNCHERTEMPLATEREFLECT_FIELDS,
                          ProjectileWeaponTemplateReflect)

class RocketLauncherDescriptor : public ProjectileWeaponDescriptor {
public:
    int* m_pRefPoint = nullptr;  // the model's reference point of each fire point, -1 when absent

    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
};

class RocketLauncher : public ProjectileWeapon {
public:
    int m_firePos = 0;             // the fire point of the last launch
    Rocket** m_ppRocket = nullptr;  // "magazineSize" rockets; the array is owned, the rockets are the scene's
    int m_rocketCount = 0;          // entries of m_ppRocket
    GameEntityHandle hFireHelper;   // the target-area marker

    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Setup(GameEntity* owner) override;

    // Launches the first rocket of the pool not out, from the next fire point;
    // false without fire points, without rockets or with every rocket out.
    bool Fire(const QVVector3& dir, GameEntity* target, GameEntity* damager, bool bAim) override;
    // The current fire point (the entity without one, its matrix without a model).
    QVVector3 GetFirePos() override;

    // The type's record, or null without a descriptor.
    RocketLauncherTemplateReflect* GetLauncherTemplate() const;
};
