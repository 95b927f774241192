#pragma once
// A gun, thrower or launcher: an attached item that owns one projectile
// entity and decides when and where it may leave: magazine and clips, rate of
// fire, volleys with pauses between them, reloads, optional charging with its
// own sounds and glow, an aim error that wanders over time, aim correction
// toward a target, muzzle flash and fire sound.
#include "game/Entities/AttachedItems/AttachedItem.h"

class Projectile;
class Property_ParticleSystem;
class QVSound;
struct QVModel;

// The type's record. The club damage points read "MeleeDamagePoint" or
// "pRefPoint", one block each; the compiled "pOnFireScript" is kept beside
// its text.
#define PROJECTILEWEAPONTEMPLATEREFLECT_FIELDS(X)                             \
    X(STR, pProjectileName, _, _, _)                                          \
    X(STR, pFireRefName, _, _, _)                                             \
    X(STR, pMuzzleFlashName, _, _, _)                                         \
    X(FLOAT, minRange, 0.0f, _, _)                                            \
    X(FLOAT, range, 5000.0f, _, _, 5000.0f)                                   \
    X(FLOAT, speed, 6000.0f, _, _, 6000.0f)                                   \
    X(FLOAT, accuracy, 0.1f, _, _, 0.1f)                                      \
    X(FLOAT, playerAccuracy, -1.0f, _, _, -1.0f)                              \
    X(FLOAT, reloadTime, 1.0f, _, _, 1.0f)                                    \
    X(FLOAT, volleyTime, 0.2f, _, _, 0.2f)                                    \
    X(FLOAT, rateofFire, 3.0f, _, _, 3.0f)                                    \
    X(FLOAT, overrideRateofFire, 6.0f, _, _, 6.0f)                            \
    X(FLOAT, chargeTime, 0.0f, _, _)                                          \
    X(FLOAT, nonPlayerDamageModifier, 1.0f, _, _, 1.0f)                       \
    X(FLOAT, overrideAngle, 0.9962f, _, _, 0.9962f)                           \
    X(FLOAT, normalRateOfFireModifier, 1.0f, _, _, 1.0f)                      \
    X(FLOAT, hardRateOfFireModifier, 1.0f, _, _, 1.0f)                        \
    X(FLOAT, fAnimRate, 0.0f, _, _)                                           \
    X(INT, magazineSize, 20, _, _, 20)                                        \
    X(INT, numClips, -1, _, _, -1)                                            \
    X(INT, volleySize, 0, _, _)                                               \
    X(INT, fireSoundID, -1, _, _, -1)                                         \
    X(FLOAT, fTargetFacingAngle, -0.8f, _, _, -0.8f)                          \
    X(INT, bCreateProjectile, 1, _, _, 1)                                     \
    X(STR, pFireSound, _, _, _)                                               \
    X(STR, pChargingSound, _, _, _)                                           \
    X(STR, pChargeLevelSound, _, _, _)                                        \
    X(BYTE, bCutSound, 1, _, _, 1)                                            \
    X(BYTE, bDisableCollisionTest, 0, _, _)                                   \
    X(BYTE, bFireAnyway, 0, _, _)                                             \
    X(FLOAT, meleeDamageAmount, 0.0f, _, _)                                   \
    X(RECORDS, pRefPoint, _, MeleeDamagePoint, refCount)                      \
    X(FLOAT, attackDistance, 500.0f, _, _, 500.0f)                            \
    X(FLOAT, flashTime, 30.0f, _, _, 30.0f)                                   \
    X(INT, particleCount, 1, _, _, 1)                                         \
    X(STR, pOnFireScript, _, _, _)                                            \
    X(BOOLTYPE, bHeavyAttack, 0, _, _)                                        \
    X(FLOAT, fTimeInSimpleFireStateBeforeFiring, -1.0f, _, _, -1.0f)
class ProjectileWeaponTemplateReflect : public AttachedItemTemplateReflect {
public:
    PROJECTILEWEAPONTEMPLATEREFLECT_FIELDS(REFLECT_FIELD)
    Script* pOnFireScriptCompiled = nullptr;  // owned by the descriptor

    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The placed weapon's record adds nothing to the item's.
class ProjectileWeaponReflect : public AttachedItemReflect {};

class ProjectileWeaponDescriptor : public AttachedItemDescriptor {
public:
    int m_fireRefIndex = -1;  // the fire reference point on the weapon's model
    float m_heightAdjust = 1.0f;

    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
};

// The weapon's ammunition.
struct Ammo {
    int numberOfRounds = 0;       // left in the magazine
    int numClips = 0;             // spare magazines; below 0 unlimited
    int volleyCount = 0;          // shots left in the current volley
    float volleyPauseTime = 0.0f; // pause left between volleys
    float reloadPauseTime = 0.0f; // reload left
};

// The aim error added to a shot, wandering over time.
struct Accuracy {
    QVVector3 target;
    float jitter = 2500.0f;  // how fast the error wanders, units per second
};

struct MuzzleModelData {
    QVModel* pModel = nullptr;  // null when the type names none
    float alpha = 0.0f;         // 1 right after a shot, fading by "flashTime" per second
};

// The charging sounds of a weapon: one while charging, one whose volume
// follows the charge level and fades after it.
class WeaponChargeSoundController {
public:
    enum State { IDLE = 0, CHARGING = 1, HOLDING_CHARGE = 2, DISCHARGING = 3 };

    QVSound* m_pChargingSound = nullptr;  // owned by the weapon's resource tracker
    QVSound* m_pChargeLevelSound = nullptr;
    QVSound* m_pChargingEmitter = nullptr;  // the playing voices, null when silent
    QVSound* m_pChargeLevelEmitter = nullptr;
    float m_fChargeLevel = 0.0f;
    bool m_bChargedThisFrame = false;
    State state = IDLE;

    void Init(const ProjectileWeaponTemplateReflect* t, ResourceTracker* tracker);
    void Deinit();
    void Charging(float level, GameEntity* entity, QVVector3 pos);
    void Update(GameEntity* entity);
    void OnFire(GameEntity* entity);
    void Disable(GameEntity* entity);
};

class ProjectileWeapon : public AttachedItem {
public:
    // Fire mode bits.
    static constexpr unsigned int kFireModeCharged = 0x1;  // Charge was called this frame
    static constexpr unsigned int kFireModeCharged2 = 0x2;
    static constexpr unsigned int kFireModeUnlimitedAmmo = 0x20000000;
    // Fire at the override rate, and also when empty.
    static constexpr unsigned int kFireModeOverrideRate = 0x40000000;

    QVVector3 m_fireDirection;  // of the last launched shot
    Ammo m_ammo;
    float m_firePause = 0.0f;    // until the next shot may leave
    unsigned int m_fireMode = 0;
    float m_timeTillFire = 0.0f; // a further countdown that subclasses set
    float m_chargeTime = 0.0f;   // charge still missing
    float m_fireControlModifier = 1.0f;
    Projectile* m_pProjectile = nullptr;  // a prop of the scene
    QVSound* m_pFireSound = nullptr;
    WeaponChargeSoundController m_chargeSoundController;
    Property_ParticleSystem* m_pMuzzleFlash = nullptr;
    Property_ParticleSystem* m_pChargeEffect = nullptr;
    MuzzleModelData m_MuzzleData;
    Accuracy m_accuracyModifier;
    // The gun's own volley values: while m_bOwnVolley is set they stand for its type's "volleySize",
    // "overrideRateofFire" and "volleyTime". A special combo's volley sets them here, on the gun that
    // fires it, because the type's record is shared by every gun of the type.
    struct Volley {
        int volleySize;
        float overrideRateofFire, volleyTime;
    };
    bool m_bOwnVolley = false;
    Volley m_ownVolley = {0, 0.0f, 0.0f};

    // Entity operations.
    void LoadDone() override;
    void Deinit() override;
    void Update() override;
    void Draw() override;
    void DrawAlpha() override {}
    void Enable() override;
    void Disable() override;
    void Message(QVMessage* msg) override;
    void Reset() override;
    bool CreateReflect() override;

    // Attached item operations.
    QVVector3 GetFirePos() override;
    void Setup(GameEntity* owner) override;
    bool Fire(const QVVector3& dir, GameEntity* target, GameEntity* damager, bool bAim) override;
    void SetIgnoreProp(GameEntity* prop) override;
    // Sets the type's non-player factor, for every weapon of the type.
    void ModifyDamage(float f) override;
    void SetUnlimitedAmmo(bool on) override;
    void SetIgnoreTeams(bool on) override;
    float GetMessageRange() const override;
    bool IsReloading() const override { return m_ammo.reloadPauseTime > 0.0f; }
    bool IsVolleyPaused() const override { return m_ammo.volleyPauseTime > 0.0f; }
    QVVector3 GetAttachmentFacing() override;
    void Reload(bool immediate) override;
    bool IsEmpty() override;
    bool IsReady() override;
    void Refill() override;
    bool IsTemp() override;
    void Charge() override;
    bool HasCharged() override;
    bool RequiresCharging() override;
    bool IsUncharging() override { return HasAnyCharge(); }
    bool HasAnyCharge() override;
    int GetNumRounds() override;
    int GetMagazineSize() const override;
    void Detach() override;
    bool IsPaused() const override { return m_firePause > 0.0f; }
    void DoubleAmmo() override;

    // The item as the gun it is: its record calls it a projectile weapon and
    // its class is one; null otherwise (the record is data, the class is
    // what the object is).
    static ProjectileWeapon* AsGun(AttachedItem* item);

    // The weapon's own operations.
    virtual void SetNumRounds(int n) { m_ammo.numberOfRounds = n; }
    virtual int GetNumClips() { return m_ammo.numClips; }
    virtual void SetNumClips(int n) { m_ammo.numClips = n; }
    virtual float GetAnimFireRate() const;
    // Nothing keeps a shot from leaving within dt (ammunition is not asked).
    virtual bool ReadyToFire(float dt) const;
    // The weapon's projectile is in flight.
    virtual bool IsFiring() const;
    // The projectile flies straight (not lobbed).
    virtual bool IsDirectFire() const;
    // The type's "fTimeInSimpleFireStateBeforeFiring": seconds an actor's one-shot fire waits (≤ 0: none).
    float GetTimeInSimpleFireStateBeforeFiring() const;

    // Rounds in the magazine or clips left (unlimited clips count).
    bool HaveAnyAmmo() const;
    bool IsCharging() const;
    // Shots per second now: the override rate while it is on, times the difficulty's factor.
    float GetRateOfFire() const;
    void ResetVolleyCount();
    void UpdateAccuracy();
    void MessageHandler_Fire();
    // The fire sound and the charge sounds' end, at the weapon's position.
    void OnFire(const QVVector3& pos);
    // The type's record (shared by every weapon of the type), or null.
    ProjectileWeaponTemplateReflect* GetTemplateReflect() const;

    // The volley values in force: the gun's own while it has them, else its type's.
    int VolleySize() const;
    float VolleyTime() const;
    float OverrideRateOfFire() const;

private:
    // The magazine and pauses as at load.
    void ResetAmmo();
    bool OwnerIsNonPlayer() const;
};
