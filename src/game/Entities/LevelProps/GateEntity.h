#pragma once
// A door, gate or barrier: a destructable prop with seven states, one
// animation each, opened and closed by messages from triggers and scripts,
// raising level events as it goes. A gate may carry a force-spam opener:
// players then open it by pushing it again and again with the force.
#include "game/Entities/LevelProps/Destructable.h"

enum GateState {
    GS_None = 0,
    GS_Opened = 1,
    GS_Closed = 2,
    GS_Opening = 3,
    GS_Closing = 4,
    GS_PartialOpening = 5,
    GS_PartialToOpened = 6,
    GS_OpenedLocked = 7,
    MAX_GS = 8,
};
extern const EnumReflect GateStateTable[];
extern const int GateStateFlags;
enum ForceSpamType { FST_Sustained = 0 };
extern const EnumReflect ForceSpamTypeTable[];
extern const int ForceSpamTypeFlags;
enum ForceSpamState { FSS_Closed = 0, FSS_Opening = 1, FSS_OpenLocked = 2, FSS_OpenTimed = 3 };

#define GATEPHYSICSMESH_FIELDS(X)       \
    X(STR, pMeshFile, _, _, _)          \
    X(INT, bEnabledOnOpen, 0, _, _)     \
    X(INT, bEnabledOnClosed, 1, _, _)
REFLECT_RECORD_CLASS(GatePhysicsMesh, GATEPHYSICSMESH_FIELDS)

#define FORCESPAMABILITYREFLECT_FIELDS(X)                     \
    X(ENUM, pushType, FST_Sustained, ForceSpamType, _)        \
    X(FLOAT, acceleration, -1500.0f, _, _)                    \
    X(FLOAT, maxImpulse, 300.0f, _, _)                        \
    X(FLOAT, minImpulse, 200.0f, _, _)                        \
    X(FLOAT, minImpulsePos, 0.667f, _, _)                     \
    X(FLOAT, holdTime, 0.0f, _, _)
REFLECT_RECORD_CLASS(ForceSpamAbilityReflect, FORCESPAMABILITYREFLECT_FIELDS)

#define GATEENTITYTEMPLATEREFLECT_FIELDS(X)                                      \
    X(RECORDS, pPhysicsMesh, _, GatePhysicsMesh, iTotalPhysicsMeshs)             \
    X(RECORDS, pForcePush, _, ForceSpamAbilityReflect, iForcePushCount)          \
    X(STR, pGateOnSound, _, _, _)                                                \
    X(STR, pSoundReferenceNode, _, _, _)                                         \
    X(BOOLTYPE, bDisableCollisionOnOpenClose, 1, _, _)                           \
    X(BOOLTYPE, bSwapOnOffTrapStatus, 0, _, _)
REFLECT_RECORD_CLASS_BASE(GateEntityTemplateReflect, GATEENTITYTEMPLATEREFLECT_FIELDS, DestructableTemplateReflect)

#define GATEENTITYREFLECT_FIELDS(X)                        \
    X(FLOAT, fForceRange, 10.0f, _, _)                     \
    X(ENUM, startState, GS_Closed, GateState, _)           \
    X(STR, pPortal, _, _, _)                               \
    X(STR, pLinkedNodeName, _, _, _)                       \
    X(INT, bForceEnabledOnSpawn, 1, _, _)                  \
    X(FLOAT, fOpenedAnimSpeedMultiplier, 1.0f, _, _)       \
    X(FLOAT, fTimeOpen, -1.0f, _, _)
REFLECT_RECORD_CLASS_BASE(GateEntityReflect, GATEENTITYREFLECT_FIELDS, DestructableReflect)

class Actor;
class EntityContainer;
class NNode;
struct QVModel;

// An extra collision mesh of a gate, on in the open or the closed state.
struct GatePhysicsMeshInfo {
    QVModel* m_pModel = nullptr;                // owned
    CollisionData* m_pPhysicsActor = nullptr;   // owned; null when the model has no collision
    bool m_enabledOnOpen = false;
    bool m_enabledOnClosed = true;
};

// The button-mash opener: each push gives the opening position a velocity
// that the (negative) acceleration takes back, so only quick pushes open it.
class ForceSpamAbility {
public:
    ForceSpamAbilityReflect* m_pReflect;
    GameActorHandle m_hPushingActor[2];
    int m_iState = FSS_Closed;
    float m_fTimeSinceLastPress[2] = {0.0f, 0.0f};
    float m_fHoldOpenTimer = -1.0f;
    float m_fAcceleration = 0.0f;
    float m_fVelocity = 0.0f;
    float m_fPos = 0.0f;  // 0 closed to 1 fully open

    explicit ForceSpamAbility(ForceSpamAbilityReflect* reflect);
    void SetClosed();
    void SetOpen();
    bool Press(Actor* actor);
    void UpdatePos(float range);
};

class GateEntityDescriptor : public DestructableDescriptor {
public:
    QVAnim* pAnims[MAX_GS] = {};
    void LoadDone() override;
    bool CreateReflect() override;
};

class GateEntity : public Destructable {
public:
    ForceSpamAbility* m_pAbility = nullptr;
    EntityContainer* m_pPortal = nullptr;  // "pPortal": open while the gate is not closed
    NNode* m_pLinkedNode = nullptr;        // "pLinkedNodeName": enabled while the gate is open
    GatePhysicsMeshInfo* m_pPhysicsMeshInfo = nullptr;
    int m_totalPhysicsMeshs = 0;
    int m_state = GS_None;
    int m_currentState = GS_None;
    int m_nextState = GS_None;
    float m_fOpenedTimer = 0.0f;
    unsigned char m_bSwitchTempForceDisable : 1 = 0;
    unsigned char m_bSwitchLockOpen : 1 = 0;
    unsigned char m_bTimeOutTriggered : 1 = 0;
    bool m_forceTargetDisabled = false;
    bool m_netForceApplied = false;
    QVSound* m_GateOnSound = nullptr;

    void LoadDone() override;
    void Deinit() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;
    bool IsGate() const override { return true; }
    void MessageHandler_FindForceTarget(MsgFindForceTarget* msg) override;
    virtual void SetState(int s);
    virtual int GetState() { return m_state; }

    // Called by the script commands "enableForce" and "disableForce".
    void EnableForce();
    void DisableForce() { DisableForceInternal(); }
    bool ForceApplied(Actor* actor);
    void EnableForceInternal();
    void DisableForceInternal();
    bool CanForceSelect();
    // Creates the extra collision meshes of the template at the gate's place.
    void InitPhysicsMeshs();
    // The gate's own collision off while open, on while closed; each extra
    // mesh as its flags say (only when the template switches collision).
    void EnableCollisionOnOpenedClosed(bool opened);
    void Enable() override;

    const GateEntityTemplateReflect* GetTemplateReflect() const {
        return static_cast<const GateEntityTemplateReflect*>(ForceProp::GetTemplateReflect());
    }
    GateEntityReflect* InstanceRecord() const { return static_cast<GateEntityReflect*>(pReflect); }

protected:
    void PlayGateAnim(int state, float speed);
};
