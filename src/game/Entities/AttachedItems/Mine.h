#pragma once
// A mine: an attached item that lies where it was put, opens, arms and blows
// up. The base holds what every mine does: the global list of active mines,
// the idle, opening and open animations, being thrown by the force, settling
// onto the surface it lands on, and the explosion, a damage message to
// everything in a sphere. What arms it and when it goes off belongs to its
// kind (ProximityMine, TimedMine).
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Tools/GameEntityHandle.h"

struct MsgDamage;
struct MsgForceApplied;
struct QVAnim;
struct QVSound;

// The animation names of a mine type (only the first record is used).
#define MINEANIMNAMES_FIELDS(X) \
    X(STR, pIdle, _, _, _)      \
    X(STR, pOpening, _, _, _)   \
    X(STR, pOpen, _, _, _)
REFLECT_RECORD_CLASS(MineAnimNames, MINEANIMNAMES_FIELDS)

// The type's record; the explosion's damage type and amount are the item's.
#define MINETEMPLATEREFLECT_FIELDS(X)                                 \
    X(RECORDS, pAnimNames, _, MineAnimNames, animNameCount)           \
    X(STR, pExplosionEffect, _, _, _)                                 \
    X(STR, pHitSoundName, _, _, _)                                    \
    X(FLOAT, explosionRadius, 300.0f, _, _, 300.0f)                   \
    X(FLOAT, damageForce, 600.0f, _, _, 600.0f)                       \
    X(INT, numParticles, 10, _, _, 10)                                \
    X(INT, iExplosionEffectID, -1, _, _, -1)
REFLECT_RECORD_CLASS_BASE(MineTemplateReflect, MINETEMPLATEREFLECT_FIELDS, AttachedItemTemplateReflect)

// The placed mine's record: "bEnabled" starts the idle animation at load.
#define MINEREFLECT_FIELDS(X) X(BYTE, bEnabled, 1, _, _, 1)
REFLECT_RECORD_CLASS_BASE(MineReflect, MINEREFLECT_FIELDS, AttachedItemReflect)

// A mine's states.
enum MineState : unsigned int {
    MS_Off = 0,        // disabled, not in the active list
    MS_Idle = 1,       // playing the idle animation
    MS_Opening = 2,
    MS_Open = 3,       // armed
    MS_Activated = 4,  // triggered
    MS_Settling = 5,   // turning onto the surface it landed on
};

class Mine;

class MineDescriptor : public AttachedItemDescriptor {
public:
    // The head of the list of active mines (every type's), linked through pNextActive.
    static inline Mine* pActive = nullptr;
    QVAnim* m_anims[3] = {};  // idle, opening, open

    bool CreateReflect() override;
    void LoadDone() override;
};

class Mine : public AttachedItem {
public:
    Mine* pNextActive = nullptr;
    QVVector3 m_targetPos;
    QVVector3 m_targetNormal;
    unsigned int m_state = MS_Off;
    GameEntityHandle m_hIgnoreProp;    // who last threw it by the force
    GameEntityHandle m_hMountedActor;  // the driver of the actor whose weapon laid it
    QVSound* m_pHitSound = nullptr;
    bool m_placed = false;
    float m_pushed = 0.0f;  // seconds since a force throw (0: not thrown)
    bool m_bDATMine = false;  // thrown by the force
    float fDynamicTime = -1.0f;  // 0 for one update after a throw: the throw velocity is given again
    QVVector3 vVelocity;

    void LoadDone() override;
    // Leaves the active list: the list must never hold a mine that is gone.
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    void Enable() override;
    void Disable() override;
    bool CreateReflect() override;
    bool IsPlaced() override { return m_placed; }

    virtual void StopUpdate() { Disable(); }
    // The per-state work of the kinds.
    virtual void OpeningState() {}
    virtual void OpenState() {}
    virtual void ActivatedState() {}

    // Plays the effect, broadcasts the blast and the sound, then disables the mine.
    void Explode();
    void MessageHandler_ForceApplied(MsgForceApplied* msg);
    void MessageHandler_Damage(MsgDamage* msg);
    MineTemplateReflect* GetMineTemplate() const;
    // The collision body's position, else the mine's.
    QVVector3 BodyPosition() const;
    // One line of the mine's log: its type, id, what befell it and where it lies.
    void Report(const char* what) const;

protected:
    // Starts one of the type's animations (0 idle, 1 opening, 2 open).
    void PlayAnim(int which);
    // The animation that plays has ended (a mine without animator never waits).
    bool AnimDone() const;
    void Unlink();
};
