#pragma once
// A placed prop the force powers act on: it offers itself to force-target
// searches, damages itself when force touches it, is pushed or thrown along a
// flight path shaped by the "ForceProp" jump spline, damages what it strikes
// in flight and is then handed back to physics. The base of destructables,
// frag pieces, gates, traps and interact props.
#include "game/Entities/LevelProps/ForceFlight.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/GameUser/GameActorHandle.h"
#include "gameplay/TZSpline.h"

struct JumpSpline;
struct MsgDamage;
struct MsgFindForceTarget;
struct MsgForceApplied;
struct MsgForceThrow;
class QVSound;

#define FORCEPROPTEMPLATEREFLECT_FIELDS(X)             \
    X(FLOAT, fRange, 0.0f, _, _)                       \
    X(FLOAT, fMinimumSpeedForWorldDamage, -1.0f, _, _) \
    X(FLOAT, fDamageFromWorldCollision, 0.0f, _, _)    \
    X(STR, pLiftAnimName, _, _, _)                     \
    X(STR, pRefNodeName, _, _, _)                      \
    X(FLOAT, fPullSpeed, 2500.0f, _, _)                \
    X(FLOAT, fPullDistance, 3.0f, _, _)                \
    X(FLOAT, fThrowForce, 200.0f, _, _)                \
    X(INT, iAngularForce, 10, _, _)                    \
    X(FLOAT, fDropDelayTime, 1.0f, _, _)               \
    X(BOOLTYPE, bNetworked, 1, _, _)                   \
    X(BOOLTYPE, bFollowSplineToTheEnd, 0, _, _)        \
    X(BOOLTYPE, bPushable, 0, _, _)                    \
    X(BOOLTYPE, bDestroyOnHit, 0, _, _)                \
    X(STR, pCollisionSound, _, _, _)                   \
    X(FLOAT, minCollisionSpeed, 1.0f, _, _)
class ForcePropTemplateReflect : public GameEntityTemplateReflect {
public:
    FORCEPROPTEMPLATEREFLECT_FIELDS(REFLECT_FIELD)
    QVAnim* pLiftAnim = nullptr;  // held beside the name; nothing resolves it
    int iRefNodeIndex = -1;
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define FORCEPROPREFLECT_FIELDS(X)                       \
    X(BYTE, bUseRayTest, 0, _, _)                        \
    X(VEC3, overrideLinearVelocity, (0, 0, 0), _, _)     \
    X(VEC3, overrideAngularVelocity, (0, 0, 0), _, _)
REFLECT_RECORD_CLASS_BASE(ForcePropReflect, FORCEPROPREFLECT_FIELDS, GameEntityReflect)

// Lets the actor a force-thrown prop was locked on go (the last lock frees
// it) and empties the handle; force props and force components share it.
void ForceProp_ReleaseSoftLock(GameActorHandle* target);

// The length a flight path takes when the disc has no "ForceProp" jump spline.
constexpr float kForcePropFallbackSplineLength = 1000.0f;

class ForcePropDescriptor : public GameEntityDescriptor {
public:
    JumpSpline* m_pLocalSpline = nullptr;  // "ForceProp"; null when the disc lacks it
    float m_fSplineLength = 0.0f;          // first to last node of that spline

    void LoadDone() override;
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override { return GameEntityDescriptor::ReflectAll(line, method); }
};

class ForceProp : public GameEntity, public ForceTumble {
public:
    CollisionData* pCustomPhysicsActor = nullptr;
    ForcePropStatus eStatus = ForcePropStatus_Ready;
    float fRange = 0.0f;
    bool bEnableForceProp = false;
    GameActorHandle m_hActorUsingThisProp;  // the pusher or thrower
    bool bHitSurface = true;                // cleared by a flight, set again by Reset
    bool bPropReleased = true;              // false exactly while a flight runs
    QVVector3 vThrowDirection;
    TZUniformSpline m_spline;
    float m_fSplineTime = 0.0f;
    GameActorHandle m_hSoftLockActorTarget;
    QVSound* m_collisionSound = nullptr;

    ~ForceProp() override;
    void LoadDone() override;
    void Deinit() override;
    void Reset() override;
    void Update() override;
    void Draw() override { GameEntity::Draw(); }
    void Message(QVMessage* msg) override;
    void Enable() override;
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override { return GameEntity::ReflectAll(line, method); }
    CollisionData* GetPhysicsActor() override { return pCollisionData ? pCollisionData : pCustomPhysicsActor; }
    bool IsForceProp() override { return bEnableForceProp; }
    virtual void RegisterShadows() {}
    virtual void MessageHandler_FindForceTarget(MsgFindForceTarget* msg);

    const ForcePropTemplateReflect* GetTemplateReflect() const {
        return pDescriptor ? static_cast<const ForcePropTemplateReflect*>(Desc()->pReflect) : nullptr;
    }
    ForcePropReflect* InstanceRecord() const { return static_cast<ForcePropReflect*>(pReflect); }
    ForcePropDescriptor* ForceDesc() const { return static_cast<ForcePropDescriptor*>(pDescriptor); }

    void CreateSpline(const QVVector3& start, const QVVector3& dir, const QVVector3* end);
    void UpdateSplineMovement();
    bool SendDamageMessage(QVCollisionResult& result, const QVVector3& from, GameEntity* target, bool alreadySent,
                           bool bounce, const QVVector3& velocity);
    void ReleaseProp(QVVector3* velocity);
    void TestCollision();
    void ForcePushProp(bool boosted, bool fromAttackSystem);
    void ReleaseSoftLockTarget();
    void MessageHandler_ForceApplied(MsgForceApplied* msg);
    void MessageHandler_ForceThrow(MsgForceThrow* msg);
    void MessageHandler_Damage(MsgDamage* msg);

protected:
    // The range, the force switch and the flight state as after loading.
    void ResetForceState();
    // The prop damages itself with a message of that type and amount.
    void DamageSelf(unsigned int type, float amount, const QVVector3& direction, GameEntity* sender);
    float ThrowForce() const;
};
