#pragma once
// The weapon that lays mines where its owner stands: a projectile weapon
// whose rounds are mines taken from a pool of six it creates at load (the
// type named by "pProjectileName"), the next one in turn taken back when all
// six lie.
#include "game/Entities/AttachedItems/ProjectileWeapon.h"

class Mine;

enum MineType : int {
    MT_Promimity = 0,
    MT_Timed = 1,
};
extern const EnumReflect MineTypeTable[];
extern const int MineTypeFlags;

// The kind of mine the weapon lays and, for timed mines, their count-down.
#define MINEDATA_FIELDS(X)                          \
    X(ENUM, eMineType, MT_Promimity, MineType, _)   \
    X(FLOAT, fTime, 0.0f, _, _)
REFLECT_RECORD_CLASS(MineData, MINEDATA_FIELDS)

#define PLACEMENTWEAPONTEMPLATEREFLECT_FIELDS(X) X(RECORD, mineData, _, MineData, _)
REFLECT_RECORD_CLASS_BASE(PlacementWeaponTemplateReflect, PLACEMENTWEAPONTEMPLATEREFLECT_FIELDS,
                          ProjectileWeaponTemplateReflect)

class PlacementWeaponReflect : public ProjectileWeaponReflect {};

class PlacementWeaponDescriptor : public ProjectileWeaponDescriptor {
public:
    bool CreateReflect() override;
};

class PlacementWeapon : public ProjectileWeapon {
public:
    static constexpr int kMines = 6;

    Mine** m_pMineList = nullptr;  // the pool; null when the type's mine kind is unknown
    float m_fireTimer = 0.0f;
    int m_iMostRecentMineIndex = 0;

    void LoadDone() override;
    void Deinit() override;
    void Enable() override;
    bool CreateReflect() override;
    // Lays a mine (the arguments are not used).
    bool Fire(const QVVector3& dir, GameEntity* target, GameEntity* damager, bool aim) override;
    bool IsReady() override;
    bool IsFiring() const override { return false; }
    bool ReadyToFire(float t) const override;

    // A mine may be laid now or after a reload.
    bool IsReadyToPlace();
    // The pool's mines that are out.
    int GetNumActiveMines() const;
    // Makes the mine the pool's entry at the index: owned by this weapon,
    // a timed mine counting this weapon's own "fTime", disabled until laid.
    void TakeMine(int index, Mine* mine);
    PlacementWeaponTemplateReflect* GetPlacementTemplate() const;
};
