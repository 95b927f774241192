#pragma once
// A melee weapon whose damaging head is thrown out on a simulated rope, held
// on what it struck and pulled back (a harpoon, a grapple). The head is one
// damage sphere swept through the melee weapon's damage every frame; the
// owner chooses the throw, the hold and the retraction. Nothing of it moves
// or shows unless an attack has switched its damage on.
#include "game/Effects/Rope.h"
#include "game/Entities/AttachedItems/MeleeWeapon.h"
#include "game/Tools/GameEntityHandle.h"

struct QVModel;

// The type's record: the rope's look and simulation, the head's damage
// sphere in flight, and whether a thrown head sticks to the first thing it meets.
#define RANGEDMELEEWEAPONTEMPLATEREFLECT_FIELDS(X)      \
    X(STR, pRopeMatName, _, _, _)                       \
    X(STR, pRopeModelName, _, _, _)                     \
    X(INT, numRopeSides, 5, _, _, 5)                    \
    X(INT, numItterations, 3, _, _, 3)                  \
    X(INT, numSections, 10, _, _, 10)                   \
    X(FLOAT, ropeRadius, 25.0f, _, _, 25.0f)            \
    X(FLOAT, gravity, 980.0f, _, _, 980.0f)             \
    X(FLOAT, damageRadius, 100.0f, _, _, 100.0f)        \
    X(INT, bStopOnCollision, 0, _, _)
REFLECT_RECORD_CLASS_BASE(RangedMeleeWeaponTemplateReflect, RANGEDMELEEWEAPONTEMPLATEREFLECT_FIELDS,
                          MeleeWeaponTemplateReflect)

class RangedMeleeWeaponReflect : public MeleeWeaponReflect {};

class RangedMeleeWeaponDescriptor : public MeleeWeaponDescriptor {
public:
    QVMaterial* m_pRopeMat = nullptr;
    QVModel* m_pRopeModel = nullptr;

    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
};

// The head's motion, chosen by the owner.
enum RopeThrowState : int {
    RTS_Thrown = 0,
    RTS_Held = 1,
    RTS_Retracting = 2,
};

struct RopeData {
    QVVector3 startPos;   // the hand: the weapon's position
    QVVector3 endPos;     // the head; w carries its damage radius for the sweep
    QVVector3 targetPos;  // where the head is thrown
    Rope rope;
    float timer = 0.0f;   // since the throw or the retraction began
    float scale = 0.0f;   // the head model's: 1 while damage is on
    float speed = 0.0f;   // of the current throw or retraction
};

class RangedMeleeWeapon : public MeleeWeapon {
public:
    int m_state = RTS_Thrown;
    RopeData rope;
    GameEntityHandle m_prop;  // what the head stuck to
    QVVector3 m_localHitPos;  // the head's offset from that entity

    void LoadDone() override;
    void Deinit() override;
    void Reset() override;
    void Update() override;
    void Draw() override;
    void Enable() override;
    bool CreateReflect() override;
    unsigned int SendDamageMessage(GameEntity* target, MsgDamage* msg) override;

    // Throws the head at the point at that speed (it flies on past it).
    void SetTarget(const QVVector3& target, float speed);
    // Holds the head (at the position, when given).
    void HoldTarget(const QVVector3* pos);
    // Pulls the head back along its line at that speed.
    void Retract(float speed);
    void Rotate(const QVVector3&) {}

    RangedMeleeWeaponTemplateReflect* GetRangedTemplate() const;

private:
    void UpdateRope();
};
