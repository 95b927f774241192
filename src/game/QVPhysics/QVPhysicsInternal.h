#pragma once
// The physics module's records: the world, the static record of ODE objects
// and pools, the physics actor and its body record, the pooled geom records
// and contact joints. Only the physics module's own files include this.
#include "game/QVPhysics/QVPhysics.h"
#include "game/QVPhysics/QVPhysicsDescriptor.h"
#include "qv/math/Matrix.h"
#include "qv/physics/QVODE.h"
#include "qv/physics/QVPhysicsBroadPhase.h"
#include "qv/core/QVPtrMap.h"
#include "qv/core/StructList.h"


struct QVPhysicsActor_Internal;
struct QVPhysics_Internal_odeGlobal;
struct QVCollisionInfo;
class Animation;

// One physics query: a ray, a swept sphere (radius and length above 0) or a
// still sphere (length 0).
struct QVPhysicsRaycast {
    QVVector3 rayStart;
    QVVector3 rayDir;  // end minus start
    float length;
    float radius;
    unsigned int ignoreMatId;  // geoms whose material shares a bit are passed over
    bool bCheckForCollisionOnlyNoResults;
    QVPhysicsActor* spaabbActor;  // the asking actor: its broad-phase pairs narrow the search
    void Init();
};

// One physics hit.
struct QVPhysicsRaycastResult {
    QVVector3 position;
    QVVector3 normal;
    QVVector4 colour;
    float distance;
    QVPhysicsActor* actor;
    unsigned int matID;
    QVCollisionInfo* pColInfo;
    void Init();
};

constexpr int kPhysActors = 300;
constexpr int kPhysBodies = 176;
// The console's contact joints; the host's pool holds this many times the
// memory factor (--mem-factor).
constexpr int kPhysContacts = 96;
constexpr int kPhysUniversalJoints = 112;
constexpr int kPhysGeoms = 400;
constexpr int kPhysTransforms = 400;
constexpr int kPhysFeedback = 16;
constexpr int kPhysSpaces = 8;
constexpr int kPhysSpaabbPool = 192;
constexpr int kPhysDollies = 12;
constexpr int kPhysScratchContacts = 8;
// The world's contact surface layer: the depth a resting contact keeps.
constexpr float kPhysContactLayer = 0.1f;

// The pools' free and used lists: stacks of pointers in one allocation each.
using PhysicsPtrList = StructList<void*>;

// One pooled geom. At start-up a sphere, a box and a capsule are built for
// the record; the one of the shape asked for is handed out.
struct QVPhysics_GeomData {
    dGeomID geom;
    QVVector3 worldPos;
    QVVector3 worldRot;
    float density;
    unsigned int matId;
    QVPhysicsActor_Internal* pParentClass;
    QVPhysics_GeomData* pNext;
    dGeomID slots[3];  // host: sphere, box, capsule

    void Init();
    void Deinit() { Init(); }
    // Hands out the slot of the shape with the given sizes (each above 0).
    bool SphereInit(float radius);
    bool BoxInit(float x, float y, float z);
    bool CapsuleInit(float radius, float length);
    void GeomDeinit();
    void UpdateGeomWorldPos();
};

// A pooled contact joint: the contact and its update stamp, and the ODE
// joint made for it while it is matched.
struct QVContactJoint {
    dContact contact;
    int stamp;
    dBodyID body[2];
    dJointID joint;
    bool used;
    float lambda[3];  // the row solver's multipliers of the last step
    // What the contact is worth when the pool is full (see AttachContact):
    // the body it holds up against gravity (null: none), and how many of that
    // body's other supports are better (deeper) than it.
    dBodyID holds;
    int better;
    // The records on each of its two bodies, linked per body (see contactsOn).
    QVContactJoint* next[2];
    QVContactJoint* prev[2];
};
// Puts n indices in the order of falling `depth(index)`, equal depths in the
// order they were in (n is at most the scratch contacts).
template <class Depth>
void DeepestFirst(int* order, int n, Depth&& depth) {
    for (int i = 1; i < n; i++) {
        const int v = order[i];
        int k = i;
        for (; k > 0 && depth(order[k - 1]) < depth(v); k--) order[k] = order[k - 1];
        order[k] = v;
    }
}
void dJointSetContact(QVContactJoint* joint, const dContact* contact);
dContact* dJointGetContact(QVContactJoint* joint);
void dJointSetContactUpdateFrame(QVContactJoint* joint, int frame);
int dJointGetContactUpdateFrame(QVContactJoint* joint);
void dJointClearLambda(QVContactJoint* joint);
void dJointArrayDetachFromBodies(QVContactJoint** joints, int n);
// A body leaves the world: the contact records on it keep no body.
void QVPhysics_ForgetContactsOn(dBodyID body);

// A breakable joint: an ODE joint kept rigid (locked at its angles) until
// the body is hit or pulled, then watched through a feedback record; pulled
// harder than its strength while its definition is severable, it loses
// health and breaks. The ODE joint's user data points back to the wrapper.
struct ChunkInfo;

struct QVPhysics_Joint {
    dJointID jointID;
    float jointHealth;
    float jointStrength;
    dJointFeedback* pFeedback;
    int refPointAttachedTo;
    QVVector3 originalPYR;
    float wrenchTime;  // < 0 grace time, 0 idle, > 0 seconds left of being wrenched
    bool bLocked;
    QVVector3 constraintMin, constraintMax;
    PhysicsDefinition* pPhysDef;
    void* pStrainFX;
    QVPhysicsActor_Info* pConnectedPhysInfo;  // what the body hangs from; null for the world
    bool bPushOut;

    QVPhysics_Joint() { Init(); }
    ~QVPhysics_Joint() { Init(); }
    void Init();
    void Deinit();
    void Build(PhysicsDefinition* def) { pPhysDef = def; }
    void CreateJoint(dJointID joint, bool unused, float health, float strength, const QVVector3& min,
                     const QVVector3& max, int refPoint, QVPhysicsActor_Info* connected);
    void SetLockConstraints(bool lock);
    // False when the joint breaks this step.
    bool UpdateHealth();
    void AssignFeedback();
    void RemoveFeedback();
    bool BodyHitSomething(dBodyID body);
    bool BodyBeingWrenched(dBodyID body);
    bool BodyIsDisabled(dBodyID body);
    bool FeedbackWrenchesJoint();
    void GetJointMatrix(Matrix* m);
    bool IsAttached() const { return jointID != nullptr; }
    bool IsStraining() const { return jointID != nullptr && wrenchTime > 0; }
    bool IsFixed();
    bool NeedsPushOut(QVProp* prop);
    void SetPushOut(bool b) { bPushOut = b; }
    void ClearPushOut() { bPushOut = false; }
};

// One bone of a ragdoll or a large creature.
enum : unsigned int {
    ODEBF_Severable = 0x1,
    ODEBF_Kinematic = 0x2,
    ODEBF_Cut = 0x4,
};
constexpr int kRagdollBones = 16;

struct ODEbone {
    QVPhysicsActor_Internal* actor;
    int boneIndex;        // the animation node it drives; -1 none
    int boneParentIndex;  // -1 for a root
    unsigned int subObjectsAffected;  // bit n: mesh sub-object n
    int refPointIndex;
    Matrix ReferencePointMatrix;  // the point's frame relative to its node
    int jointType;                // QVPhys_JointType
    QVVector3 minJointLimit, maxJointLimit;
    unsigned int flags;
    int jointIndex;
    void Reset();
};

// The bones of one ragdoll or large creature, their joints and the drawing islands.
struct ODERagdoll {
    int numBones;
    ODEbone bones[kRagdollBones];
    dJointGroupID jointGroup;
    int numJoints;
    QVPhysics_Joint joints[kRagdollBones];
    int numIslands;
    unsigned int islandBodyMask[kRagdollBones];
    bool bChoppedUp;

    ODERagdoll() { Reset(); }
    void Reset();
    QVPhysicsActor_Internal* Bone(int i) const { return i >= 0 && i < numBones ? bones[i].actor : nullptr; }
    int GetRootBone() const;
};

// A dolly slot: the ragdoll record lent to one actor.
struct QVPhysicsRagdoll {
    QVPhysicsActor_Internal* pRagdoll;
    ODERagdoll dolly;
    bool inUse;
    void init();
    bool InUse() const { return pRagdoll != nullptr; }
    void enable(QVPhysicsActor_Internal* actor);
    void disable();
    bool thisActor(QVPhysicsActor_Internal* actor) const { return pRagdoll == actor; }
};

struct ODEDataBody {
    dBodyID body;
    const char* pName;
    QVPhysics_GeomData* pGeoms;
    unsigned int flags;
    ODERagdoll* pDolly;
    float linearDamping;
    float angularDamping;
    int refPoint;
    int refTopPoint;
    QVPhysics_Joint joint;

    void Init();
    int BoneCount() const { return pDolly ? pDolly->numBones : 0; }
    int GetDollyIslandCount() const { return pDolly ? pDolly->numIslands : 0; }
    int GetDollyJointCount() const { return pDolly ? pDolly->numJoints : 0; }
    QVPhysicsActor_Internal* Bone(int i) const { return pDolly ? pDolly->Bone(i) : nullptr; }
};

struct QVPhysicsActor_Internal {
    QVPhys_MovementState moveState;
    QVPhys_MovementState oldKinematicMoveState;
    QVPhysicsActor_Internal* next;
    bool bIsEntity;
    QVModel* originalModel;
    ODEDataBody ODEdata;
    bool bGeometryCreated;
    bool bHasRagdollData;
    bool bHasBehemothData;
    PhysicsIsland* pPhysicsIsland;
    QVPhysics_BroadPhaseSPAABB broadPhaseSPAABB;
    SPAABBLinkable* geomSPAABBList;
    float sweepX, sweepZ;
    float floorRatio;
    QVVector4 groundColour;
    void* pUserData;
    bool bApplyFrameForce;
    QVVector3 vFrameForce;
    float ragdollTweenFrame;

    // Actor record (data model, naming, collision bits, tear-down).
    void Init();
    void InitEntity();
    void Deinit(QVPhysics_Internal_odeGlobal& g);
    const char* GetName() { return ODEdata.pName; }
    void SetName(const char* name) { ODEdata.pName = name; }
    void* GetUserData() { return pUserData; }
    void SetUserData(void* p);
    QVPhysicsActor_Info* Info() { return (QVPhysicsActor_Info*)pUserData; }
    TZProp* Prop();
    void SetGroundColour(QVVector4* c);
    void SetCollisionFlags(unsigned long collide, unsigned long category);
    void GetCollisionFlags(unsigned long* collide, unsigned long* category);
    void SetCollisionStatus(bool on, bool geoms, bool bones);
    void SetUpdateStatus(bool on);
    void Enable();
    void Disable();
    bool IsEnabled();
    void EnableRagdollCollision();
    void DisableRagdollCollision();
    bool IsDollyBoneCollisionEnabled();
    int GetNumberOfGeoms();
    // The record of the level chunk holding the actor's prop; null when a link is missing.
    ChunkInfo* GetChunkInfo();
    void DumpDetails(int file);

    // Builders.
    void InitModel(QVPhysics_Internal_odeGlobal& g, const QVModel* model, QVPhys_MovementState state,
                   unsigned long collide, unsigned long category, unsigned int materialID);
    void EnableSingleBodyProp(QVPhysics_Internal_odeGlobal& g, unsigned char shape, unsigned long collide,
                              unsigned long category, QVPhys_MovementState state, unsigned int materialID, bool unused,
                              bool perPointMaterials);
    void InitSphere(QVPhysics_Internal_odeGlobal& g, Matrix& xform, float radius, QVPhys_MovementState state,
                    const char* name, unsigned long collide, unsigned long category, QVVector3& offset,
                    unsigned int materialID, float density);
    void InitBox(QVPhysics_Internal_odeGlobal& g, Matrix& xform, const QVVector3& lengths, QVPhys_MovementState state,
                 const char* name, unsigned long collide, unsigned long category, QVVector3& offset,
                 unsigned int materialID, float density);
    void InitCapsule(QVPhysics_Internal_odeGlobal& g, Matrix& xform, float radius, float length,
                     QVPhys_MovementState state, const char* name, unsigned long collide, unsigned long category,
                     QVVector3& offset, unsigned int materialID, float density);

    // Kinematic mode, transforms, forces and sleeping.
    void SetKinematic(QVPhysics_Internal_odeGlobal& g, TZProp* prop, bool kinematic);
    bool IsKinematic() const;
    bool IsFixed();
    void setGeomMass(dGeomID geom, float density, dMass* out);
    void SetXform(const Matrix& m);
    void SetRotXform(const Matrix& m);
    void SetPosXform(const QVVector3& p);
    void UpdateModelXform();
    void UpdateAttachedXforms();
    void GetPosition(QVVector3* out, int index);
    void GetRotation(Matrix* out, int index);
    void GetLinearVel(QVVector3* out, int index);
    void SetLinearVel(QVVector3* v);
    void GetAngularVel(QVVector3* out);
    void SetAngularVel(QVVector3* v);
    float GetMass();
    void AddForce(const QVVector3& f, int index);
    void PreClampForce(QVVector3* f);
    void LimitVelocities();
    void Sleep();
    void Wake();
    bool IsSleeping();
    void GetAutoDisableState(float* steps, float* time);
    void SetAutoDisableState(float steps, float time);

    // Ragdolls, cutting and large creatures.
    void buildRagdollInfoFromModel(const QVModel* model, PhysicsIsland* island);
    void EnableRagDoll(QVPhysics_Internal_odeGlobal& g, int unused, unsigned long collide, unsigned long category);
    void FreeRagDoll(QVPhysics_Internal_odeGlobal& g);
    bool HasRagdoll();
    int GetNumberOfIslands();
    unsigned int GetIslandSubObjectMask(int island);
    void BuildMatricesForIsland(int island);
    void BuildAnimationFrame(int island);
    void GetODEBoneMatrix(int bone, Matrix* out);
    void SetOneIsland(const QVModel* model);
    bool CalculateFrameMatrices(QVModel* model, Animation* anim, Matrix* out, float tween);
    void AddRefMatrixAndOffset(Matrix* frames, Matrix* out);
    bool CalculateConstraintMatrices(Matrix* boneWorld, Matrix* out);
    void CutUpRagdoll(QVPhysics_Internal_odeGlobal& g);
    void CalculateRagdollCuts(QVModel* model);
    void rebuildBonesForCuts(QVPhysics_Internal_odeGlobal& g);
    void freeNSeverJointFromParent(QVPhysics_Internal_odeGlobal& g, int bone);
    QVPhysicsActor_Internal* duplicateBone(int bone);
    void attachToParent(QVPhysics_Internal_odeGlobal& g, int bone);
    void InitBehemothData(QVPhysics_Internal_odeGlobal& g, unsigned int materialID);

    // Broad phase.
    void UpdateBroadPhaseSPAABB();
    void SeperateGeomsForBroadPhase();

    // The per-step update: joint ageing, damping, engine-collision contacts,
    // reference-point following.
    void Update();
    void SendJointBreakMessage(QVPhysics_Joint* joint);
};

struct QVPhysics_Internal_odeGlobal {
    QVPhysics_SpaceType spaceType;
    dWorldID world;
    dSpaceID space;
    dSpaceID poolSpace;
    dJointGroupID contactgroup;
    int maxContactJoints;
    int currNumGeomTransforms;
    int currNumJointFeedbackStructs;
    int contactCapacity;  // kPhysContacts times the host's memory factor
    QVContactJoint** contactPool;
    int contactFreeCount;
    QVContactJoint** contactFreeList;
    int contactUsedCount;
    QVContactJoint** contactUsedList;
    int contactFrameCounter;
    // The first contact record on each body; ODE's own joint list of a body is
    // walked from its start for every joint asked for.
    QVPtrMap<QVContactJoint*> contactsOn;
    bool contactRanksKept;  // the supports' `better` counts are up to date (see AttachContact)
    dGeomID sweptSphere;
    dGeomID sweptSphereTemp;
    dGeomID sweptRay;
    dGeomID sweptRay2;  // created and destroyed only
    dGeomID sweptODERay;
    dGeomID sCapsule;
    dGeomID sBox;
    dSpaceID planeSpace;
    dContact contact[kPhysScratchContacts];
    int mainMemorySize;
    void* mainMemory;
    QVContactJoint* contactMemStart;
    PhysicsPtrList freeSpaceList, usedSpaceList;
    PhysicsPtrList freeBodyList, usedBodyList;
    dJointGroupID jointGroup;
    PhysicsPtrList freeUniversalJointList, usedUniversalJointList;
    PhysicsPtrList freeGeomList, usedGeomList;
    PhysicsPtrList freeTransformGeomList, usedTransformGeomList;
    PhysicsPtrList freeJointFeedbackList, usedJointFeedbackList;
    PhysicsPtrList freeBallJointList, usedBallJointList;
    PhysicsPtrList freeFixedJointList, usedFixedJointList;
    dJointFeedback* memJointFeedbackStructStart;
    float maxLinearVel;
    float maxAngularVel;
    QVPhysicsActor_Internal* pStartActor;
    int numUsedPhysicsActors, numFreePhysicsActors, numAwakePhysicsActors;
    QVPhysicsActor_Internal* PhysicsActorsMemory;
    QVPhysicsActor_Internal* freeActors;
    QVPhysicsActor_Internal* usedActors;
    QVPhysics_GeomData* PhysicsGeomsMemory;
    int numUsedPhysicsGeoms, numFreePhysicsGeoms;
    SPAABBLinkable spaabbPool[kPhysSpaabbPool];
    SPAABBLinkable* spaabbFreeList;
    // Every pooled universal joint, and the row solver's multipliers of each.
    dJointID universalJointMemory[kPhysUniversalJoints];
    float universalLambda[kPhysUniversalJoints][6];
    // The queries' shared scratch: they must not nest.
    int numResults;
    QVPhysicsRaycastResult rayresult[8];
    dGeomID rayResultGeoms[8];
    bool bFixPosition;

    void CreatePools();
    void DestroyPools();
    dBodyID getNewBody();
    void removeBody(dBodyID body);
    dGeomID getNewTransformGeom();
    void returnTransformGeom(dGeomID t);
    QVPhysics_GeomData* getNewGeomData(QVPhysShape shape);
    void removeGeomData(QVPhysics_GeomData* record);
    dJointID getNewUniversalJoint();
    void removeUniversalJoint(dJointID joint);
    dJointID getNewBallJoint();
    dJointID getNewFixedJoint();
    QVContactJoint* getNewContact();
    void freeStaleContacts();
    void freeAllContacts();
    void DumpUsedPhysicsActors();
};

struct QVPhysics_Internal {
    int ragdollUsed;
    int behemothUsed;
    QVPhysicsRagdoll dollyList[kPhysDollies];
    float worldERP;
    float worldCFM;
    float maxODETimeStep;

    static QVPhysics_Internal_odeGlobal globalPhysics;

    QVPhysics_Internal();
    void Init();
    void Deinit();
    void UpdateBroadPhase();
    void Update();
    QVPhysicsActor_Internal* Add();
    void Remove(QVPhysicsActor_Internal* actor);
    void CreateGeometry(QVPhysicsActor_Internal* actor, unsigned int materialID, unsigned int ignored);
    void InitActorProp(QVPhysicsActor_Internal* actor, QVPhysicsActor_Info* info, unsigned int materialID,
                       unsigned int ignored);
    void SetKinematic(QVPhysicsActor_Internal* actor, TZProp* prop, bool kinematic);
    void SetAutoDisable(bool on);

    // The physics halves of the queries.
    static int RayCollide(const QVVector3& start, const QVVector3& end, QVCollisionResult* result,
                          QVCollisionMode mode, int flags);
    static int Raycast(QVPhysicsRaycast& query, QVPhysicsRaycastResult* results, int capacity,
                       QVPhysicsShapeTypes shapes, bool edgeNormals, bool internal);
};

extern QVPhysics_Internal* pPhysics;

// The row-based world step over the pools (every step after the first).
void QVPhysics_RowQuickStep(float h);
// Set once the first world step has run.
extern bool g_ODE_useNewQuickStep;

inline QVPhysicsActor_Internal* Internal(QVPhysicsActor* a) { return (QVPhysicsActor_Internal*)a; }
inline QVPhysicsActor* Handle(QVPhysicsActor_Internal* a) { return (QVPhysicsActor*)a; }

// The near callback and its contact maker.
void QVPhysics_NearCallback(void* data, dGeomID g1, dGeomID g2);
void AttachContact(int i, dBodyID body1, dBodyID body2, unsigned int flags1, unsigned int flags2);
// AttachContact for scratch contacts 0 .. n - 1, the deepest first.
void AttachContacts(int n, dBodyID body1, dBodyID body2, unsigned int flags1, unsigned int flags2);
// The broad phase's pair dispatch.
void QVPhysics_SnPCallback(QVPhysics_BroadPhaseSPAABB* a, QVPhysics_BroadPhaseSPAABB* b);
// The end of the collision pass: sleeping bodies touched by awake ones wake
// with the contacts that hold them (see the definition).
void QVPhysics_WakeTouchedSleepers();

// The queries' candidate searches, near callbacks and helpers.
void QVPhysics_BroadPhaseRaycast(QVPhysicsRaycast& query, dGeomID probe);
void QVPhysics_BroadPhaseRaycastSimple(QVPhysicsRaycast& query, dGeomID probe);
void QVPhysics_RayNearCallback(void* query, dGeomID geom, dGeomID probe);
void QVPhysics_SimpleRayCallback(void* query, dGeomID geom, dGeomID probe);
void StoreResult(int slot, int contact, dGeomID geom);
// Inserts a hit before the first farther one; the last falls off.
void SortResult(QVPhysicsRaycastResult* results, const QVPhysicsRaycastResult* hit, int capacity);
// Perpendicular distance of p from the line a-b; t = the fraction of a-b at its foot.
float CalcPerpDist(QVVector3* a, QVVector3* b, QVVector3* p, float& t);
// A valid float within lo .. hi (both included).
bool SensibleFloat(const float& lo, const float& value, const float& hi);
// Where a sphere moving from start to end first touches `hit`, and how far it went.
void CalcPosOnSweepSphereFirstHits(const QVVector3& start, const QVVector3& end, float radius, const QVVector3& hit,
                                   QVVector3* position, float* distance);

// Attaching a child body to a reference point, and letting it go.
void AttachActorToRefPoint(QVPhysicsActor_Internal* parent, QVPhysicsActor_Info* info,
                           QVPhysicsActor_Internal* child, int refPoint);
void DetachProp(QVPhysicsActor_Internal* actor, bool sendMessage);

// One shape of a dynamic body against the engine's collision.
void CollideQV2(ODEDataBody* body, QVPhysics_GeomData* geom, TZProp* prop, bool sleeping);

// (pitch, yaw) of a rotation as the ragdoll's joint stops measure them.
void MathTools_GetPY(Matrix& m, QVVector3* out);

// Helpers shared by the module's files.
bool QVPhys_NameStartsWith(const char* name, const char* prefix);
dGeomID QVPhys_HeldGeom(dGeomID g);
QVVector4 QVPhys_QuatOfR(const dReal* R);
// The "C_"-less material bits named by a "PX_"/"R_PX" reference point.
unsigned int GetMaterialIDFromName(const char* name, unsigned int fallback);
void GetCapsuleMatrixFrom2RefPoints(QVPhysicsActor_Internal* actor, Matrix& out, int a, int b);
