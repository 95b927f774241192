#pragma once
// The attached item that deals damage by contact. While an attack holds its
// damage window open, each damage point of the template becomes a sphere at
// the point's place in this frame, and every entity the sphere overlaps gets
// one damage message; a damage filter keeps one swing from striking an
// entity twice. The running attack may add one sphere placed from the
// owner's chest. Points are separate spheres; nothing is swept between frames.
#include "game/Entities/AttachedItems/AttachedItem.h"

class DamageFilter;
struct MsgDamage;
struct QVCollisionResult;
struct QVSound;

// The type's record: the damage points ("MeleeDamagePoint" or "pRefPoint",
// one block each, in line order), the hit sound, the factor on non-player
// owners' damage and the weapon's reach.
#define MELEEWEAPONTEMPLATEREFLECT_FIELDS(X)                       \
    X(RECORDS, pRefPoint, _, MeleeDamagePoint, refCount)           \
    X(STR, pHitSoundName, _, _, _)                                 \
    X(FLOAT, nonPlayerDamageModifier, 1.0f, _, _, 1.0f)            \
    X(FLOAT, attackDistance, 500.0f, _, _, 500.0f)
REFLECT_RECORD_CLASS_BASE(MeleeWeaponTemplateReflect, MELEEWEAPONTEMPLATEREFLECT_FIELDS,
                          AttachedItemTemplateReflect)

// The placed weapon's record adds nothing to the item's.
class MeleeWeaponReflect : public AttachedItemReflect {};

class MeleeWeaponDescriptor : public AttachedItemDescriptor {
public:
    bool CreateReflect() override;
};

class MeleeWeapon : public AttachedItem {
public:
    DamageFilter* m_pFilter = nullptr;     // what this window struck; owned
    GameEntity* m_pIgnoreProp = nullptr;   // never struck, and named as the sender of the blows
    bool m_bDamageEnabled = false;         // the damage window is open
    bool m_bTrailOn = false;               // the "BladeTrail" property was last switched on
    QVSound* pHitSound = nullptr;

    ~MeleeWeapon() override;
    void Init() override;
    void Deinit() override;
    // Finds the damage points on the model (and a point's radius from its shape).
    void Resolve() override;
    void Update() override;
    bool CreateReflect() override;

    // The type's record (shared by every weapon of the type), or null.
    MeleeWeaponTemplateReflect* GetTemplateReflect() const;

    void SetDamageEnabled(bool enabled, float multiplier, int flinch, int attackFlags,
                          const char* stateName) override;
    void SetIgnoreProp(GameEntity* prop) override;
    // Above 0: a struck entity may be struck again after that many seconds.
    void SetFilterTime(float seconds) override;
    // Sets the type's non-player factor, for every weapon of the type.
    void ModifyDamage(float f) override;
    float GetMessageRange() const override;
    bool IsMelee() override { return true; }

    // Strikes what the sphere (radius in w) overlaps; true when a damage
    // message went out. `stop` is set when a single-enemy attack found its enemy.
    virtual bool WeaponDamage(QVVector4& sphere, bool& stop);
    // A contact: plays the hit sound at the position.
    virtual void OnHit(const QVVector3& pos, QVCollisionResult* result, MsgDamage* msg);
    virtual bool IsDamagedEnabled() { return m_bDamageEnabled; }
    // Delivers the blow, credited to the owner (or the rider of a ridden
    // owner); the target's answer.
    virtual unsigned int SendDamageMessage(GameEntity* target, MsgDamage* msg);
    // Switches the "BladeTrail" property when the window's state changed.
    void SwitchBladeTrail(bool on);
};
