#pragma once
// The component that makes a level prop a force prop: it answers an actor's
// force-target search, lets itself be pushed by the force, flies along a path
// (homing on a target actor), hands itself back to the physics engine
// halfway, and damages what it strikes. It sits with the entities because it
// works on the actors that push it and that it homes on.
#include "game/Entities/LevelProps/ForceFlight.h"
#include "game/GameUser/GameActorHandle.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_Force.h"
#include "gameplay/TZSpline.h"
#include "qv/math/Matrix.h"

class CollisionData;
struct JumpSpline;
struct MsgDamage;
struct MsgFindForceTarget;

class Property_Force : public Property, public ForceTumble {
public:
    CollisionData* pCustomPhysicsActor = nullptr;  // a body of the component's own; none after init
    ForcePropStatus eStatus = ForcePropStatus_Ready;
    bool bBeingPushed = false;
    QVVector3 vTargetDir;
    float fRange = 0.0f;
    bool bEnableForceProp = false;  // the prop answers the force
    GameActorHandle m_hActorUsingThisProp;  // the thrower, while the prop flies
    Matrix mOriginalTransform;
    bool bDropProp = false;
    float fDropDelay = 0.0f;
    bool bHitSurface = false;    // touched something since it was last thrown
    bool bPropReleased = false;  // no longer on its path
    QVVector3 fAngularForce;
    QVVector3 vThrowDirection;
    JumpSpline* m_pLocalSpline = nullptr;  // "ForceProp"
    float m_fSplineLength = 0.0f;          // first to last control point of that spline
    TZUniformSpline m_spline;              // the flight path
    float m_fSplineTime = 0.0f;            // 0 to 1 along the path
    QVVector3 vOriginalTranslation;
    GameActorHandle m_hSoftLockActorTarget;  // the actor the prop homes on

    ~Property_Force() override;
    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    void Update() override;
    void Draw() override;
    // The force-target search, the force and damage go to their handlers; every
    // message then goes on to the base.
    void Message(QVMessage* msg) override;
    void OnStartContact(const QVCollisionResult& result) override;

    void MessageHandler_ForceApplied(MsgForceApplied* msg);
    void MessageHandler_FindForceTarget(MsgFindForceTarget* msg);
    void MessageHandler_Damage(MsgDamage* msg);
    void CreateSpline(QVVector3& start, QVVector3& direction, QVVector3* end);
    void UpdateSplineMovement();
    void ReleaseProp(bool setVelocity, QVVector3* velocity);
    void TestCollision();
    void ForcePushProp(bool powered);
    void ReleaseSoftLockTarget();

    PropertyReflect_Force* Record() const { return static_cast<PropertyReflect_Force*>(pReflect); }
    // The entity's own body, else the component's.
    CollisionData* Body() const;
};
