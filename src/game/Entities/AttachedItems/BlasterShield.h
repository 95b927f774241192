#pragma once
// A deployable energy shield carried as an attached item. Activated, it
// waits, grows (or plays its activation animation) and stands up with a
// collision body of its own that stops shots and takes damage; it breaks when
// its health runs out, when a weakness strikes it or when its owner's own
// shots, sent back, hit it too often. A broken shield pops and regenerates
// after a while. A shrinking shield takes no damage: its owner makes it
// smaller instead.
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/QVPhysics/QVPhysicsDescriptor.h"

class CollisionData;
struct MsgDamage;
struct QVAnim;
struct QVSound;

// The type's record: health, what breaks it and what it shrugs off, its
// timings, its animations (names in the type's animation script) and sounds.
#define BLASTERSHIELDTEMPLATEREFLECT_FIELDS(X)                                \
    X(FLOAT, maxHealth, 80.0f, _, _, 80.0f)                                   \
    X(INT, reflectedShots, 2, _, _, 2)                                        \
    X(FLOAT, regenerationTime, 10.0f, _, _, 10.0f)                            \
    X(FLOAT, deploymentRate, 4.0f, _, _, 4.0f)                                \
    X(FLOAT, delayedTurnOnTime, 0.0f, _, _)                                   \
    X(FLOAT, damageDisruptionTime, 0.0f, _, _)                                \
    X(ENUMLIST, pImmunity, DamageType_None, DamageType, immunityCount)        \
    X(ENUMLIST, pVulnerability, DamageType_None, DamageType, vulnerabilityCount) \
    X(BOOLTYPE, bShrinkOnHit, 0, _, _)                                        \
    X(FLOAT, minShrinkPercent, 0.5f, _, _, 0.5f)                              \
    X(BOOLTYPE, bInactiveWhenNotAlert, 0, _, _)                               \
    X(STR, pShieldPopFXName, _, _, _)                                         \
    X(STR, pActivateName, _, _, _)                                            \
    X(STR, pOnName, _, _, _)                                                  \
    X(STR, pDeactivateName, _, _, _)                                          \
    X(STR, pOnSound, _, _, _)                                                 \
    X(STR, pOffSound, _, _, _)                                                \
    X(STR, pLoopSound, _, _, _)                                               \
    X(FLOAT, loopSoundFadeTimer, 0.5f, _, _, 0.5f)
REFLECT_RECORD_CLASS_BASE(BlasterShieldTemplateReflect, BLASTERSHIELDTEMPLATEREFLECT_FIELDS,
                          AttachedItemTemplateReflect)

// The placed shield's record adds nothing to the item's.
class BlasterShieldReflect : public AttachedItemReflect {};

class BlasterShieldDescriptor : public AttachedItemDescriptor {
public:
    QVAnim* pActivate = nullptr;
    QVAnim* pOn = nullptr;
    QVAnim* pDeactivate = nullptr;
    int iShieldPopFXID = -1;  // the pop effect, -1 for none

    bool CreateReflect() override;
    void LoadDone() override;
};

// The shield's states.
enum BlasterShieldState : unsigned short {
    BSS_Off = 0,
    BSS_Waiting = 1,     // waiting to deploy
    BSS_Deploying = 2,
    BSS_Up = 3,
    BSS_Retracting = 4,
    BSS_Broken = 5,
};

class BlasterShield : public AttachedItem {
public:
    unsigned short m_state = BSS_Off;
    unsigned short m_requestedState = BSS_Off;  // entered when a broken shield has regenerated
    int m_numOwnShots = 0;                      // the owner's own shots still taken before it breaks
    float m_scale = 0.0f;                       // size factor 0..1
    float m_health = 0.0f;
    float m_timer = 0.0f;                 // the waiting and broken states' count-down
    bool m_activateWhenAlert = false;     // an activation waits for the owner's brain to be alert
    CollisionData* m_pActor = nullptr;    // the shield's own body, or null
    QVSound* pTurnOn = nullptr;
    QVSound* pTurnOff = nullptr;
    QVSound* pLoop = nullptr;
    QVPhysicsActor_Descriptor m_PhysDesc;

    void LoadDone() override;
    void Deinit() override;
    void Reset() override;
    void Update() override;
    void Draw() override;
    void Message(QVMessage* msg) override;
    void Enable() override;
    void Disable() override;
    bool CreateReflect() override;
    void SetWorldMatrix(const Matrix& m) override;
    // Up (state 3) only.
    bool IsReady() override { return m_state == BSS_Up; }

    // Deploys / retracts the shield.
    void Activate();
    void Deactivate();
    // Enters the state with its effects (nothing when already in it); the flag has no effect.
    void SetState(unsigned short state, bool immediate);
    // A shrinking shield's size: from "minShrinkPercent" (f 0) to full (f 1).
    void Shrink(float f);
    // The size factor, given to the model; only without an animator.
    void SetScale(float s);
    bool IsImmune(DamageType t) const;
    void MessageHandler_Damage(MsgDamage* msg);
    void InitSounds(BlasterShieldTemplateReflect* t);
    BlasterShieldTemplateReflect* GetShieldTemplate() const;

private:
    // Where the shield stands at full size: the placement its holder last gave
    // it, unscaled. Its size is applied to this, never to its own scaled
    // matrix, so that a shield made small (or switched off, at size 0) can
    // grow again.
    Matrix m_place = Matrix::identity;

    void PlaceModel(float s);
    void PlayAnim(QVAnim* anim);
    void SetBodyEnabled(bool on);
    // The owner's active brain answers that it is alert.
    bool OwnerAlert() const;
};
