#pragma once
// An item an actor carries in one of its attachment slots (swords, guns,
// throwers, mine layers, shields, beam lasers): a placed entity with an
// owner, moved to a reference point of the owner's model every frame by the
// attachment manager, that answers the questions the weapon code, the attack
// system and the AI ask of any item. The base answers are here; each kind
// overrides what it does differently.
#include "game/Entities/Core/LitGameProp.h"
#include "qv/math/QVVector4.h"

class Actor;
struct QVMaterial;
struct Script;

// Kind bits of an item's template ("attachedType").
enum AttachedItemType : unsigned int {
    AIT_None = 0,
    AIT_MeleeWeapon = 0x1,
    AIT_ProjectileWeapon = 0x2,
    AIT_PlacementWeapon = 0x4,
    AIT_Mine = 0x8,
    AIT_Shield = 0x10,
    AIT_BeamLaser = 0x20,
    AIT_WeaponMask = 0x2f,  // every kind but the shield
};
extern const EnumReflect AttachedItemTypeTable[];
extern const int AttachedItemTypeFlags;

// The reticle an item shows ("itemReticle", AttachItemReticle); ini names stop at AIR_Minigun.
extern const EnumReflect AttachItemReticleTable[];
extern const int AttachItemReticleFlags;

// An axis of a matrix, either way.
enum MatrixAxis : int {
    MA_PosX = 0,
    MA_NegX = 1,
    MA_PosY = 2,
    MA_NegY = 3,
    MA_PosZ = 4,
    MA_NegZ = 5,
};
extern const EnumReflect MatrixAxisTable[];
extern const int MatrixAxisFlags;

// The type's record.
#define ATTACHEDITEMTEMPLATEREFLECT_FIELDS(X)                      \
    X(FLAGS, attachedType, AIT_None, AttachedItemType, _)          \
    X(ENUM, itemReticle, AIR_Normal, AttachItemReticle, _)         \
    X(ENUM, damageType, DamageType_None, DamageType, _)            \
    X(FLOAT, damageAmount, 0.0f, _, _)                             \
    X(FLOAT, normalModeMultiplier, 1.0f, _, _, 1.0f)               \
    X(FLOAT, hardModeMultiplier, 1.0f, _, _, 1.0f)                 \
    X(INT, eFlinchReaction, 0, _, _)                               \
    X(BYTE, bHasModel, 1, _, _, 1)                                 \
    X(BYTE, bEnable, 1, _, _, 1)                                   \
    X(BYTE, bTurretWeapon, 0, _, _)                                \
    X(STR, pAttachRef, _, _, _)                                    \
    X(ENUM, refAxis, MA_NegX, MatrixAxis, _, MA_NegX)
REFLECT_RECORD_CLASS_BASE(AttachedItemTemplateReflect, ATTACHEDITEMTEMPLATEREFLECT_FIELDS,
                          GameEntityTemplateReflect)

// The placed item's record: a temporary item is taken away once it is empty.
#define ATTACHEDITEMREFLECT_FIELDS(X) X(BYTE, bUseUntilOutOfAmmo, 0, _, _)
REFLECT_RECORD_CLASS_BASE(AttachedItemReflect, ATTACHEDITEMREFLECT_FIELDS, GameEntityReflect)

// A point of a weapon's model that deals melee damage (a sub-record of weapon templates).
#define MELEEDAMAGEPOINT_FIELDS(X)        \
    X(STR, pRefName, _, _, _)             \
    X(INT, refIndex, -1, _, _, -1)        \
    X(FLOAT, radius, 0.0f, _, _)
REFLECT_RECORD_CLASS(MeleeDamagePoint, MELEEDAMAGEPOINT_FIELDS)

class AttachedItemDescriptor : public GameEntityDescriptor {
public:
    int attachRefIndex = -1;  // the item model's own attach reference point; -1 for none

    bool CreateReflect() override;
    // A type without a model drops the descriptor's model first.
    void LoadDone() override;
};

class AttachedItem : public LitGameProp {
public:
    GameEntity* pOwner = nullptr;  // the carrier; null until Setup
    float fDamageMultiplier = 1.0f;
    int eFlinchReaction = 0;
    int iAttackFlags = 0;
    unsigned int m_responseType = 0;  // the last damage response seen
    const char* pAttackStateName = nullptr;
    bool m_bDisableTransform = false;  // the attachment manager leaves the item where it is
    bool m_bIgnoreDifficultyLevel = false;
    Script* pOnFireScript = nullptr;  // run each time the owner fires the item; owned

    // Entity operations.
    void LoadDone() override;
    void Deinit() override;
    void Draw() override;
    void TeleportTransform(const Matrix& m) override;
    void Reset() override {}
    bool CreateReflect() override;

    // The item's own operations, with what an item does unless its kind says otherwise.
    // Puts the item at the owner's reference point (its own attach point on it).
    virtual void SetWorldMatrix(const Matrix& m);
    virtual QVVector3 GetFirePos() { return QVVector3::zero; }
    // Gives the item its owner; an item without a model borrows the owner's
    // for reference-point lookups.
    virtual void Setup(GameEntity* owner);
    // Opens or closes the item's damage window with what the attack hands on.
    virtual void SetDamageEnabled(bool, float, int, int, const char*) {}
    virtual bool Fire(const QVVector3&, GameEntity*, GameEntity*, bool) { return true; }
    virtual void SetIgnoreProp(GameEntity*) {}
    virtual void ModifyDamage(float) {}
    virtual void SetUnlimitedAmmo(bool) {}
    virtual void SetIgnoreTeams(bool on) { m_bIgnoreDifficultyLevel = on; }
    virtual bool IsMelee() { return false; }
    // The item's targeting range; 0 unless its kind has one.
    virtual float GetMessageRange() const { return 0.0f; }
    virtual bool IsReloading() const { return false; }
    virtual bool IsVolleyPaused() const { return false; }
    virtual QVVector3 GetAttachmentFacing() { return GetFacing(); }
    virtual void Reload(bool) {}
    virtual bool IsEmpty() { return false; }
    // Ready to be used (a shield: up).
    virtual bool IsReady() { return false; }
    virtual void Refill() {}
    virtual bool IsPlaced() { return false; }
    // A picked-up item that stands in for the slot's own.
    virtual bool IsTemp() { return false; }
    virtual void Charge() {}
    virtual bool HasCharged() { return false; }
    virtual bool RequiresCharging() { return false; }
    virtual bool IsUncharging() { return false; }
    virtual bool HasAnyCharge() { return false; }
    virtual int GetNumRounds() { return 0; }
    virtual int GetMagazineSize() const { return 0; }
    virtual void Detach() {}
    virtual bool IsPaused() const { return false; }
    virtual void DoubleAmmo() {}
    virtual void TurnBladeOn() {}
    virtual void TurnBladeOff() {}
    virtual void TurnBladeOffImediate() {}
    virtual void TurnBladeOnSlow() {}
    virtual float GetBladePercentOn() { return 0.0f; }
    virtual QVVector4 GetBladeColor() { return QVVector4(1.0f, 1.0f, 1.0f, 1.0f); }
    virtual QVMaterial* GetBladeTrailGlowMaterial() { return nullptr; }
    virtual void SetFilterTime(float) {}

    // The type's record, or null without a descriptor.
    const AttachedItemTemplateReflect* GetTemplateReflect() const;
    // The template's "attachedType" and "bHasModel".
    unsigned int GetAttachedType() const;
    bool HasModel() const;
    // "damageAmount" times the difficulty's multiplier (the normal one when
    // the item ignores the difficulty).
    float GetDamageAmount() const;
};

// A spark's direction: a unit vector drawn from the view seed in the order x,
// y, z, biased upward (y from -0.5 to 2.5, x and z from -0.5 to 0.5).
QVVector3 AttachedItem_SparkDirection();
