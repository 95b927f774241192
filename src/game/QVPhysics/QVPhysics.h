#pragma once
// The game's physics over ODE: one world with fixed pools of bodies, joints
// and geoms, physics actors handed out as opaque handles, the broad phase and
// the contacts. All use goes through these functions.
#include "qv/collision/QVCollision.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Matrix;
class TZProp;
class PhysicsIsland;
struct QVModel;
struct QVPhysicsActor;
struct QVPhysicsActor_Info;

// Collision categories: every geom carries a category word (what it is) and
// a collide word (what it looks for).
enum QVPhysicsShapeTypes : unsigned long {
    QV_NO_SHAPES = 0,
    QV_STATIC_SHAPES = 0x1,
    QV_DYNAMIC_SHAPES = 0x2,
    QV_MESH_SHAPES = 0x4,
    QV_RAYCAST_SHAPES = 0x8,
    QV_CHARACTER_RAGDOLL_SHAPES = 0x10,
    QV_FORCEFIELD_SHAPE = 0x20,
    QV_ENTITY_SHAPES = 0x40,
    QV_BEHEMOTH_SHAPES = 0x80,
    QV_ALL_SHAPES = 0x57,
};

enum QVPhys_MovementState {
    QVPhys_MoveState_Kinematic = 0,
    QVPhys_MoveState_Dynamic = 1,
    QVPhys_MoveState_ColData = 2,
    QVPhys_MoveState_RefPoint = 3,
    QVPhys_MoveState_Free = 4,
};

enum QVPhysShape {
    QVPhys_Sphere = 0,
    QVPhys_Box = 1,
    QVPhys_Capsule = 2,
    QVPhys_Plane = 3,
    QVPhys_Compound = 4,
    QVPhys_Undef = 5,
};

enum QVPhysics_SpaceType {
    QVPhysics_SpaceType_Simple = 0,
    QVPhysics_SpaceType_Hash = 1,
};

// Body flags of a physics actor.
enum : unsigned int {
    ODEF_FrictionApprox = 0x1,  // engine-collision contacts use the friction pyramid
    ODEF_Behemoth = 0x2,        // large creature
    ODEF_Ragdolling = 0x4,
    ODEF_ModelFollows = 0x8,  // the step copies the actor's transform to its model
    ODEF_Slippery = 0x10,
    ODEF_RagdollHold = 0x20,
    ODEF_LevelGeometry = 0x40,
};

// The module.
void QVPhysics_InitModule();
void QVPhysics_DeinitModule();
void QVPhysics_SetMaxODETimeStep(float step);
void QVPhysics_UpdateCollisions();
void QVPhysics_UpdatePositions();
QVPhysicsActor* QVPhysics_InitCharacter(QVPhysicsActor_Info* info, PhysicsIsland* island, float floorRatio,
                                        unsigned int materialID, unsigned int ignored, bool behemoth);
QVPhysicsActor* QVPhysics_CreateCompound(QVPhysicsActor_Info& info, PhysicsIsland* island, float floorRatio,
                                         unsigned int materialID, unsigned int ignored);
QVPhysicsActor* QVPhysics_CreateCompoundFromModel(QVModel* model, bool dropModel);
QVPhysicsActor* QVPhysics_CreateShapeExplicit(unsigned char shape, Matrix& xform, QVVector3& dims,
                                              QVPhys_MovementState state, const char* name, unsigned int materialID,
                                              QVVector3& vector, float massValue, QVVector4* colour,
                                              unsigned long collide, unsigned long category);
void QVPhysics_Remove(QVPhysicsActor* actor);
void QVPhysics_EnableKinematic(QVPhysicsActor* actor, TZProp* prop);
void QVPhysics_DisableKinematic(QVPhysicsActor* actor, TZProp* prop);
bool QVPhysics_hasRagdollData(const QVModel* model);
bool QVPhysics_HasRagdollData(const QVModel* model);
bool QVPhysics_hasLocalRefPoints(const QVModel* model);
void QVPhysics_FreeRagDoll(QVPhysicsActor* actor);
void QVPhysics_CutUpRagDoll(QVPhysicsActor* actor);
void QVPhysics_AttachDollyToActor(QVPhysicsActor* actor);
void QVPhysics_RemoveDollyFromActor(QVPhysicsActor* actor);
// Hangs the child's body from a reference point of the parent (or of the
// info's prop, or pins it to the world) on a universal joint.
void QVPhysics_AttachToRefPoint(QVPhysicsActor* parent, QVPhysicsActor_Info* info, QVPhysicsActor* child,
                                int refPoint);
// Lets an attached body go: the joint breaks at its next health update, or
// is freed when its health is already gone.
void QVPhysics_DetachProp(QVPhysicsActor* actor);
// The nearest hit of a ray over the engine's collision and the physics
// bodies (on equal times the physics hit): 1 on a hit. Bit 0x100000 of
// `flags` leaves ragdoll bones out; the rest are material bits to pass over.
int QVPhysics_RayCollide(const QVVector3& start, const QVVector3& end, QVCollisionResult* result, QVCollisionMode mode,
                         int flags);
// The physics shapes a sphere of `radius` meets moving from start to end (a
// still sphere when they are equal), nearest first: `count` holds the room in
// `results` on entry and the hits on return. Returns the nearest actor.
QVPhysicsActor* QVPhysics_RaycastClosestShapeCR(const QVVector3& start, const QVVector3& end, float radius,
                                                QVCollisionResult* results, QVCollisionMode mode, int flags,
                                                int* count, QVPhysicsActor* own, bool edgeNormals, bool internal,
                                                bool ragdolls);
// Engine hits of a sphere first, then physics hits after them; the number.
int QVPhysics_SphereCollide(const QVVector3& centre, float radius, QVCollisionResult* results, int capacity,
                            QVCollisionMode mode, int flags, QVPhysicsActor* own, bool internal, bool ragdolls,
                            QVPhysicsActor** hitActor);
// The same two with the caller's own body (may be null) kept out of the test.
int QVPhysics_RayCollide(const QVVector3& start, const QVVector3& end, QVCollisionResult* result, QVPhysicsActor* own,
                         int mode, int flag);
int QVPhysics_SphereCollide(const QVVector4& sphere, QVCollisionResult* results, int capacity, QVPhysicsActor* own,
                            int mode, int unused, QVPhysicsActor** hitActor);

// The actors.
const char* QVPhysicsActor_GetName(QVPhysicsActor* actor);
void QVPhysicsActor_SetName(QVPhysicsActor* actor, const char* name);
void* QVPhysicsActor_GetUserData(QVPhysicsActor* actor);
void QVPhysicsActor_SetUserData(QVPhysicsActor* actor, void* data);
QVPhysicsActor_Info* QVPhysicsActor_GetInfo(QVPhysicsActor* actor);
QVPhys_MovementState QVPhysicsActor_GetMoveState(QVPhysicsActor* actor);
bool QVPhysicsActor_IsKinematic(QVPhysicsActor* actor);
void QVPhysicsActor_SetKinematicPosition(QVPhysicsActor* actor, const QVVector3& pos);
void QVPhysicsActor_SetKinematicTransform(QVPhysicsActor* actor, const Matrix& m);
void QVPhysicsActor_SetTransform(QVPhysicsActor* actor, const Matrix& m);
void QVPhysicsActor_GetTransform(QVPhysicsActor* actor, Matrix* out, int index);
void QVPhysicsActor_GetPosition(QVPhysicsActor* actor, QVVector3* out, int index);
void QVPhysicsActor_GetRotation(QVPhysicsActor* actor, Matrix* out, int index);
void QVPhysicsActor_GetLinearVelocity(QVPhysicsActor* actor, QVVector3* out, int index);
void QVPhysicsActor_SetLinearVelocity(QVPhysicsActor* actor, QVVector3* v);
void QVPhysicsActor_SetAngularVelocity(QVPhysicsActor* actor, QVVector3* v);
void QVPhysicsActor_AddForce(QVPhysicsActor* actor, const QVVector3& f, int index);
bool QVPhysicsActor_IsSleeping(QVPhysicsActor* actor);
void QVPhysicsActor_Sleep(QVPhysicsActor* actor);
void QVPhysicsActor_Wake(QVPhysicsActor* actor);
void QVPhysicsActor_GetAutoDisableState(QVPhysicsActor* actor, float* steps, float* time);
void QVPhysicsActor_SetAutoDisableState(QVPhysicsActor* actor, float steps, float time);
bool QVPhysicsActor_IsEnabled(QVPhysicsActor* actor);
void QVPhysicsActor_Enable(QVPhysicsActor* actor);
void QVPhysicsActor_Disable(QVPhysicsActor* actor);
void QVPhysicsActor_SetCollisionStatus(QVPhysicsActor* actor, bool on);
void QVPhysicsActor_EnableRagdollCollision(QVPhysicsActor* actor);
void QVPhysicsActor_DisableRagdollCollision(QVPhysicsActor* actor);
bool QVPhysicsActor_IsDollyBoneCollisionEnabled(QVPhysicsActor* actor);
void QVPhysicsActor_SetCollisionFlags(QVPhysicsActor* actor, unsigned long collide, unsigned long category);
void QVPhysicsActor_GetCollisionFlags(QVPhysicsActor* actor, unsigned long* collide, unsigned long* category);
bool QVPhysicsActor_HasRagdoll(QVPhysicsActor* actor);
bool QVPhysicsActor_IsRagdolling(QVPhysicsActor* actor);
int QVPhysicsActor_GetNumberOfIslands(QVPhysicsActor* actor);
// A bit per model sub-object index driven by the island.
unsigned int QVPhysicsActor_GetIslandSubObjMask(QVPhysicsActor* actor, int island);
void QVPhysicsActor_BuildMatricesForIsland(QVPhysicsActor* actor, int island);
bool QVPhysicsActor_IsAttached(QVPhysicsActor* actor);
bool QVPhysicsActor_IsStraining(QVPhysicsActor* actor);
bool QVPhysicsActor_IsFixed(QVPhysicsActor* actor);
bool QVPhysicsActor_IsEntity(QVPhysicsActor* actor);
void QVPhysicsActor_AttachToWorld(QVPhysicsActor* actor);
void QVPhysicsActor_SetSweepDistance(QVPhysicsActor* actor, const QVVector3& d);
void QVPhysicsActor_SetGroundColour(QVPhysicsActor* actor, QVVector4* colour);
void QVPhysicsActor_SetODEDataFlag(QVPhysicsActor* actor, unsigned int bits);
void QVPhysicsActor_ClearODEDataFlag(QVPhysicsActor* actor, unsigned int bits);

// Switches a body (null: none) out of the world's tests for a scope, when it
// is in, and back in afterwards.
class QVPhysicsBodyOff {
public:
    explicit QVPhysicsBodyOff(QVPhysicsActor* body) : body_(body), was_(body && QVPhysicsActor_IsEnabled(body)) {
        if (was_) QVPhysicsActor_Disable(body_);
    }
    ~QVPhysicsBodyOff() {
        if (was_) QVPhysicsActor_Enable(body_);
    }
    QVPhysicsBodyOff(const QVPhysicsBodyOff&) = delete;
    QVPhysicsBodyOff& operator=(const QVPhysicsBodyOff&) = delete;

private:
    QVPhysicsActor* body_;
    bool was_;
};

// Switches an actor's collision on or off for a scope and restores it.
class QVPhysicsActorCollisionEnabler {
public:
    QVPhysicsActorCollisionEnabler(QVPhysicsActor* actor, bool on);
    ~QVPhysicsActorCollisionEnabler();

private:
    QVPhysicsActor* pPhysicsActor;
    float fPrevStepsLeft = 0.0f;
    float fPrevTimeLeft = 0.0f;
    bool bOldEnabled = false;
    bool bOldDollyBonesEnabled = false;
    bool bWasSleeping = false;
};
