#pragma once
// The projectile of throwing weapons: one body, held ready in the thrower's
// hand, then thrown on a falling path or along a four-node spline toward a
// point, trailing a ribbon, until it hits something or its time runs out;
// then it blows up with area damage, a rumble, an effect and its particles.
// One grenade belongs to one weapon and is reused for every throw; the
// rocket keeps its flight, trail and blast.
#include "game/Effects/ShapedTrailFXManager.h"
#include "game/Entities/AttachedItems/Projectile.h"
#include "game/Tools/PZSpline.h"

struct QVCollisionResult;
struct QVMaterial;

// The ribbon behind a grenade (a sub-record of grenade types).
#define TRAILDATA_FIELDS(X)                                       \
    X(VEC4, colour, (0.0f, 0.0f, 0.0f, 0.0f), _, _)               \
    X(STR, pMaterialName, _, _, _)                                \
    X(INT, steps, 0, _, _)                                        \
    X(FLOAT, scale, 0.0f, _, _)                                   \
    X(FLOAT, nodeAge, 0.0f, _, _)
REFLECT_RECORD_CLASS(TrailData, TRAILDATA_FIELDS)

// The type's record: the blast, the free fall, the spline's size and the
// ribbon ("TrailData" or "pTrailData" blocks; only the first is used).
#define GRENADETEMPLATEREFLECT_FIELDS(X)                           \
    X(STR, pExplosionEffect, _, _, _)                              \
    X(INT, iExplosionEffectID, -1, _, _, -1)                       \
    X(FLOAT, gravity, 980.0f, _, _, 980.0f)                        \
    X(FLOAT, explosionRadius, 300.0f, _, _, 300.0f)                \
    X(FLOAT, concussionRadius, 600.0f, _, _, 600.0f)               \
    X(FLOAT, damageForce, 600.0f, _, _, 600.0f)                    \
    X(FLOAT, maxVelocityVariance, 0.0f, _, _)                      \
    X(INT, numSplineNodes, 4, _, _, 4)                             \
    X(INT, numParticles, 10, _, _, 10)                             \
    X(RECORDS, pTrailData, _, TrailData, trailDataCount)
REFLECT_RECORD_CLASS_BASE(GrenadeTemplateReflect, GRENADETEMPLATEREFLECT_FIELDS, ProjectileTemplateReflect)

// The placed grenade's record adds nothing to the projectile's.
class GrenadeReflect : public ProjectileReflect {};

class GrenadeDescriptor : public ProjectileDescriptor {
public:
    QVMaterial* pTrailMaterial = nullptr;  // of the first trail record; null without one

    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
};

class Grenade : public Projectile {
public:
    QVVector3 m_pos;
    QVVector3 m_dir;              // unit direction of flight
    float m_life = 0.0f;          // seconds of flight left; above 0 while flying
    float m_primed = 0.0f;        // above 0 while held ready in hand
    float m_velocity = 0.0f;      // units per second
    float m_time = 0.0f;          // spline parameter, 0 to 1
    float m_drawParticles = 0.0f; // seconds left of the blast's particles
    PZUniformSpline m_spline{};
    bool m_bSplineMode = false;
    ShapedTrailHandle m_hTrail;  // the ribbon behind it, stale once given back
    GameEntity* m_pReflector = nullptr;  // who turned it back (rockets)

    void LoadDone() override;
    void Deinit() override;
    void Update() override;
    void Draw() override;
    void Enable() override;
    void Disable() override;
    bool CreateReflect() override;

    bool Fire(const QVVector3& pos, const QVVector3& dir) override;
    bool IsFiring() override { return m_life > 0.0f; }
    bool IsProjectileAvailable() override { return m_life <= 0.0f; }
    void SetSpline(const QVVector3& start, const QVVector3& end, float height) override;

    // Holds the grenade ready in hand, following the weapon.
    virtual void Prime();
    virtual void Unprime();
    // The blast at pos; res (may be null) is what was hit.
    virtual void Explode(const QVVector3& pos, QVCollisionResult* res);
    // One step of free fall.
    virtual void UpdateMovement();
    // One step along the spline; at its end the grenade falls freely.
    virtual void UpdateSplineMovement();

    void CreateTrail();
    // The type's record, or null without a descriptor.
    GrenadeTemplateReflect* GetGrenadeTemplate() const;

protected:
    // The throwing weapon's "range" and "speed" (the defaults without weapon).
    float WeaponRange() const;
    float WeaponSpeed() const;
    // The owner's facing, or straight up without owner.
    QVVector3 OwnerFacing() const;
    QVVector3 WeaponPos() const;
    void EmptySpline();
    void PlaceAlongDir(bool teleport);
};
