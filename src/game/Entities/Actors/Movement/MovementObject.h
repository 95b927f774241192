#pragma once
// An actor's body for ground movement. States and abilities hand it a
// displacement each frame; it stops the body at drops it should not walk
// off, adds pending push velocity, keeps players out of one-sided collision
// walls, runs the actor's collision object through its collision data,
// pushes the body out of overlapping physics bodies, keeps players inside the
// camera's clamp frustum and records floor and wall contact in its flags.
#include "game/GameUser/GameActorHandle.h"
#include "qv/collision/QVCollisionTypes.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Actor;
class GameEntity;
class CollisionObject;
struct ColObjDescriptor;
struct QVPhysicsActor;
struct QVPhysicsMaterial;
typedef unsigned int BitFlag;

// Movement-object flags the push-out pass reads and sets.
enum : unsigned int {
    MOF_PushBlocked = 0x80,    // with 0x100: pushes by this actor are dropped
    MOF_PushDamped = 0x100,    // pushes by this actor are damped to a twentieth
    MOF_Pushed = 0x10000,      // a push velocity is pending
    MOF_PushedHard = 0x40000,  // the pending push is a hard one
};

// Contacts the push-out takes from its two sphere queries together.
#define MOVE_PUSHOUT_CONTACTS 10

// MovementObject::flags.
enum : unsigned int {
    MOVE_OnFloor = 0x1,
    MOVE_AgainstWall = 0x8,
    MOVE_JumpStarted = 0x40,
    MOVE_Rising = 0x80,
    MOVE_Airborne = 0x100,
    MOVE_Jumping = 0x1c0,
    MOVE_CollisionOff = 0x200,
    MOVE_CameraClamped = 0x400,
    MOVE_NoEdgeTest = 0x800,
    MOVE_PlayerControlled = 0x1000,
    MOVE_AtEdge = 0x2000,
    MOVE_LowPushOut = 0x4000,
    MOVE_PushAdded = 0x10000,
    MOVE_OnPlatform = 0x20000,
    MOVE_DynamicQuads = 0x80000,
    MOVE_EdgeTestOff = 0x200000,
    MOVE_Flinching = 0x400000,
    MOVE_Squeezed = 0x800000,
    MOVE_PushOutOff = 0x1000000,
    MOVE_MoveStep = 0x2000000,
};

class MovementObject : public QVHeapObject {
public:
    // The owner, the flags and the position are read by every move and
    // teleport: in the first 32 bytes, which stay on one cache line at the
    // heaps' 32-byte alignment.
    Actor* pOwner = nullptr;
    BitFlag flags = 0;
    float fEdgeDropHeight = 420.0f;
    QVVector3 vPos;
    GameEntity* pIgnoreEntity = nullptr;
    GameEntity* pEntity = nullptr;
    // Not kept: the owner's physics body is made and removed with its
    // collision data's physics, so its tests read GameEntity::OwnPhysicsBody.
    QVPhysicsActor* pActor = nullptr;
    QVPhysicsMaterial* pPhysicsMaterial = nullptr;
    QVVector3 vAmountMoved;
    QVVector3 vPushVelocity;
    float fRadius = 0.0f;
    float fHeight = 0.0f;
    float fMinSlopeY = 0.0f;
    float fSlowDownTimer = 0.0f;
    BitFlag flagsPrev = 0;
    unsigned int collisionGroupMask = 0;
    unsigned int resolveType = 0;
    GameActorHandle hActorPushedInTo;
    GameEntityHandle m_hEntityCollidedWith;
    QVCollisionResult floorContact = {};
    QVCollisionResult wallContact = {};
    QVCollisionResult roofContact = {};

    MovementObject() {}
    ~MovementObject();
    MovementObject(const MovementObject&) = delete;
    MovementObject& operator=(const MovementObject&) = delete;
    void Init(Actor* owner, float radius, float height);
    // The frame's move; answers the displacement handed to the collision object.
    QVVector3 Move(const QVVector3& displacement, bool unused = false);
    void Teleport(const QVVector3& pos, int clearMask);
    void TeleportAndPushout(const QVVector3& pos);
    void Jump() { flags |= MOVE_Jumping; }
    bool JumpMove(const QVVector3& pos);
    bool RailMove(const QVVector3& pos);
    int SweepFrustum(const QVVector3& from, const QVVector3& to, float radius, QVCollisionResult** results);
    bool PushOutOfThings();
    bool IsIntersectingDynamicCollisionQuad(const QVVector3& pos);
    void DynamicCollisionQuadPushout(QVVector3& velocity);
    // Whether the edge test found an edge; its normal through outNormal.
    bool HackHackIsNearEdgeCheckHackHack(const QVVector3& velocity, const QVVector3& bias, QVVector3* outNormal);
    void EnableCollision();
    void DisableCollision();
    QVVector3 GetPosition();
    QVVector3 GetGroundNormal();
    QVCollisionResult* GetFloorContact();
    QVCollisionResult* GetFloorContactAlways();
    QVCollisionResult* GetWallContact();
    class CollisionData* GetGroundGamePhysicsActor();
    bool IsInsideCollision(unsigned long shapes, int) { return false; }

    // Per-actor changes of the type's character collision, which every actor
    // of the type shares and which is never edited: the capsule's length
    // scaled (1: the type's) and the collision mode replaced (-1: the type's).
    // While either is set the body's collision object reads a private copy of
    // the type's record with them applied; setting both back, or destroying
    // the body, gives it the type's record again.
    void SetCapsuleScale(float scale);
    void SetCollisionModeOverride(int mode);

private:
    void ApplyCollisionOverride();

    float fCapsuleScale = 1.0f;
    int iModeOverride = -1;
    CollisionObject* pOverridden = nullptr;  // the object reading pOwnDesc
    ColObjDescriptor* pTypeDesc = nullptr;   // the record it read before
    ColObjDescriptor* pOwnDesc = nullptr;    // the copy, kept for the next override

    bool QuadsApply();
    // Whether the dynamic quad is near a body at height y.
    bool QuadNear(int quad, float y);
};

float Tools_PlaneDistance(const QVVector3& p, const QVVector4& plane);
