#pragma once
// An entity's collision data: the bridge between a prop, its registration
// with the engine's collision, its swept character collision object and its
// physics actor. Also the character-collision settings entity types read
// from their sections, and the scope object that switches a record's
// collision off or on for a while.
#include "game/QVPhysics/QVPhysicsDescriptor.h"
#include "qv/collision/QVCollisionTypes.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Actor;
class CollisionObject;
class Matrix;
class QVIniLine;
class QVProp;
class TZProp;
struct ChunkInfo;
struct QVMessage;
struct QVModel;
struct QVPhysicsActor;
struct QVPropLoadInfo;

// How a collision object treats the movement left after a contact.
enum CollObjResolve {
    COR_None = 0,
    COR_Slide = 1,
    COR_SlideY = 2,
    COR_SlideXZ = 3,
    COR_Stop = 4,
    COR_Bounce = 5,
    COR_Override = 6,
    COR_Max = 7,
};

// One contact class (floor, wall or roof) of a collision descriptor.
struct ContextInfoDesc {
    float ratio;             // floor: normal y above it; roof: below it
    float overrideRatio;     // movement·normal below it picks resolveOverride
    CollObjResolve resolveOverride;
    unsigned int matID;      // material bits that force the class
    int maxStoredResults;
};

// Character-collision settings of a type.
struct ColObjDescriptor {
    float radius;
    float yOffset;
    float capsuleLength;
    QVCollisionMode collisionMode;
    CollObjResolve resolveType;
    int maxTries;
    bool bAlwaysFindFloor;
    bool bUseQuickCollision;
    bool bApplyForces;
    bool bCollisionWithDynamicProps;
    unsigned int ignoreMatID;  // item flag bits no query of the object hits
    ContextInfoDesc floor;
    ContextInfoDesc wall;
    ContextInfoDesc roof;
    float acumulateDist;

    void Init();
    // 1 when the line is one of the descriptor's keys.
    int LoadLine(QVIniLine* line);
};

enum CollisionResolveType {
    CollisionResolveType_None = 0,
    CollisionResolveType_Slide = 1,
    CollisionResolveType_Stop = 2,
};

enum CollisionShape {
    CS_None = 0,
    CS_Prop = 1,
    CS_Sphere = 2,
    CS_Capsule = 3,
    CS_Box = 4,
    CS_SplineTube = 5,
};

enum CollisionObjectType {
    COT_Normal = 0,
    COT_Vardan = 1,
};

enum CollisionEngineType {
    CollisionEngine_QV2 = 0,
    CollisionEngine_Quorral = 1,
    CollisionEngine_ODE = 2,
};

// The last physics contact of a frame.
struct CollisionRecord {
    QVVector3 impactVel;
    QVVector3 collidedPropVel;
    QVProp* pCollidedProp;
    QVProp* pPushedProp;
    unsigned int materialID;
    bool bHasCollided;
    QVVector3 collisionPos;

    void Reset() {
        impactVel = collidedPropVel = collisionPos = QVVector3();
        pCollidedProp = pPushedProp = nullptr;
        materialID = 0;
        bHasCollided = false;
    }
};

// The two end points of a capsule item.
struct CapsuleData {
    QVVector3 vBottomPos;
    QVVector3 vTopPos;
    float topYOffset;
};

// CollisionData::flags.
enum : unsigned int {
    CDF_Initialised = 0x1,
    CDF_UpdateWhileColInfoOff = 0x2,
    CDF_NoLocalPhysics = 0x4,
    CDF_FirstUpdatePending = 0x10,
    CDF_ZoneMaskDecided = 0x20,
    CDF_AutoSleep = 0x100,
    CDF_Attached = 0x400,
    CDF_CreatingChildren = 0x800,
    CDF_SlipperyFriction = 0x1000,
    CDF_NoVisZoneCull = 0x10000,
    CDF_AttachedToWorld = 0x40000,
    CDF_KinematicDecided = 0x80000,
    CDF_KinematicWanted = 0x100000,
    CDF_CollisionOn = 0x200000,
    CDF_ManualUpdateOnly = 0x800000,
    CDF_NotUpdated = 0x1000000,
    // Set with CDF_NoLocalPhysics by the prop form and by entities with collision of their own.
    CDF_Entity = 0xC,
};

// Search-mask bits of the descriptors of game entities: plain entities, the
// entities the physics treats as such, and actors.
enum : unsigned int {
    CDSM_GameEntity = 0x20000,
    CDSM_PhysicsEntity = 0x100,
    CDSM_Actor = 0x800,
};

// At most this many child props are attached to one record.
constexpr int kMaxCollisionAttachments = 8;

class CollisionData : public QVHeapObject {
public:
    // What every frame's update reads and writes comes first, so that the
    // update of a record touches two or three cache lines instead of seven:
    // the records of a large crowd then stay in cache between frames.
    unsigned int flags = 0;
    CollisionEngineType engineType = CollisionEngine_QV2;
    TZProp* pProp = nullptr;
    QVCollisionInfo* pColInfo = nullptr;
    CollisionObject* pColObj = nullptr;
    QVPhysicsActor* PhysicsData = nullptr;
    CapsuleData* pCapsule = nullptr;
    QVVector3 vPos;
    QVVector3 vVel;  // this frame's movement, rewritten by the collision object
    QVVector3 vDeltaVel;
    QVVector3 vActualVelocity;
    ColObjDescriptor* pColObjDesc = nullptr;  // its y offset places the capsule every update
    float linearDamping = 0.75f;
    float angularDamping = 0.99f;
    bool bIsFrozen = false;
    QVVector3 vPreviousPos;
    QVVector3 vODEBodyOffset;
    QVCollisionMode mode = QVCM_All;
    QVCollisionInfo* pIgnoreColInfo = nullptr;
    CollisionResolveType resolveType = CollisionResolveType_None;
    QVModel* pModel = nullptr;
    QVCollisionInfo colInfo = {};  // the model's "C_" sub-object items
    int position = -1;             // index in the manager's table
    float speed = 0.0f;
    void (*pCollisionCallBackFunction)(CollisionData*) = nullptr;
    QVPhys_AttachedProps* pAttachments = nullptr;
    CollisionRecord collisionRecord = {};
    CollisionShape shape = CS_None;
    QVPhysicsActor_Info physInfo;
    CollisionData* pParent = nullptr;
    char* pLocationChunkName = nullptr;
    PhysicsIsland* pForcePhysicsDesc = nullptr;
    QVVector3* pForcePhysicsBodyOffset = nullptr;
    CollisionData** ppAttach = nullptr;  // QVProp* entries while CDF_CreatingChildren
    unsigned int passStamp = 0;  // the manager's pass that last visited the record

    static CollisionData* Create(TZProp* prop, QVModel* model, QVCollisionMode mode);
    static void Destroy(CollisionData* data);

    // Full initialisation.
    void Init(QVVector3 pos, QVVector3 vel, QVCollisionMode mode, float capsuleLength, CollisionResolveType resolve,
              TZProp* prop, ColObjDescriptor* desc, QVPhys_AttachedProps* attachments, QVPropLoadInfo& loadInfo,
              QVPhysicsActor_Descriptor* physics, CollisionShape shape, CollisionObjectType objectType,
              bool testFlag0, bool noVisZoneCull, bool createColObj, PhysicsIsland* island, bool autoSleep);
    // From a prop's descriptor, with the model's "C_" sub-objects as items.
    void Init(TZProp* prop, QVModel* model, QVCollisionMode mode);
    // No item; skipped by the manager's update.
    void Init(TZProp* prop, QVModel* model);
    // A physics body from one reference point of a model.
    void Init(TZProp* prop, QVModel* model, int refPoint, QVPhysicsActor_Descriptor* desc);
    void Deinit();

    bool Update();
    void ManualUpdate();
    void ColInfoUpdate();
    void Enable();
    void Disable();
    void SetCollisionOnly(bool on);
    void Message(QVMessage* msg);

    static CollisionData* Get(QVCollisionResult& result);
    // The record of a game entity; null for other props.
    static CollisionData* GetCollisionData(QVProp* prop);
    // Whether the prop's descriptor marks a game entity (actors included).
    static bool IsGameEntityProp(const QVProp* prop);
    TZProp* GetEntity() { return pProp; }

    QVVector3 GetPosition(int index) const;
    void SetPosition(const QVVector3& p);
    void SetPosition(const Matrix& m);
    void SetKinematicPosition(const QVVector3& p);
    void SetTransform(const Matrix& m);
    void GetTransform(Matrix& m);
    Matrix GetTransform();
    void SetLinearVelocity(const QVVector3& v);
    void SetAngularVelocity(const QVVector3& v);
    QVVector3 GetLinearVelocity();
    void Wake();
    bool IsKinematic();
    void EnableRagdollCollision();
    void DisableRagdollCollision();
    void UpdateSweepDistance();
    ChunkInfo* GetChunkInfo();
    void DumpDetails(int file);

    // Attached props and islands.
    void CreateAttachedPhysicsProps();
    bool PhysicsPropsCreated();
    void AttachDataActivate();
    void InitAttachFlag(CollisionData* parent);
    void InitAllAttachFlags(CollisionData* parent);
    const char* GetNameOfRefPointToAttachTo() const;
    bool IsAttached();
    bool IsFixed();
    void Attach(CollisionData* parent, const char* refPoint);
    void AttachToWorld();
    void Detach(bool clear);
    void DeInitPropAttachments(bool clear);
    void InitPhys(TZProp* prop);
    void InitPhys(Actor* actor);
    void DeinitLocalPhys();
    void Release();
    void ActivateAndAttachCollision(CollisionData* parent, const char* refPoint);
    void ActivateAllCollisions();
    void DeactivateIsland();
    void EnableIsland();
    void DisableIsland();
    void EnableAttachedKidsProps();
    void DisableAttachedKidsProps();
    void EnableVisZone();
    void SetCollisionOnlyIsland(bool on, QVProp* from);
    void SetActivateFlagAllProps(QVProp* from);
    void SetDeactivateFlagAllProps(QVProp* from, bool all);
    void UpdateZoneMask();
    bool ValidPropVisZone();
    bool ValidProp();
    bool HasAnyValidProps(QVProp* from);
    void SetGroundColor(QVVector4* colour);
    void Reset();
    void SetKinematic(bool on);
    void EnableSlipperyFriction(bool on);

    // The created child entries (0 while they are still props being created).
    int NumChildren() const;
    CollisionData* Child(int i) const { return (flags & CDF_CreatingChildren) ? nullptr : ppAttach[i]; }

private:
    void UpdateCapsule();
};

// Switches a record's collision off or on for a scope (alone or with its
// island) and restores it, with the actor's sleep and auto-disable state, at
// the end.
class CollisionDataEnabler {
public:
    CollisionDataEnabler(CollisionData* data, bool enable, bool island);
    ~CollisionDataEnabler();
    CollisionDataEnabler(const CollisionDataEnabler&) = delete;
    CollisionDataEnabler& operator=(const CollisionDataEnabler&) = delete;

private:
    void Switch(bool on);

    CollisionData* pColData;
    float fPrevStepsLeft = 0.0f;
    float fPrevTimeLeft = 0.0f;
    bool bOldEnabled = false;
    bool bOldIsland = false;
    bool bOldDollyBonesEnabled = false;
    bool bWasSleeping = false;
};

// What the prop form of CollisionData::Init reads from a game entity and its
// descriptor; all null and false for other props.
struct GameEntityCollisionSettings {
    ColObjDescriptor* colObjDesc;
    QVPhys_AttachedProps* attachments;
    QVPhysicsActor_Descriptor* physics;
    int objectType;
    bool testFlag0;
    bool noVisZoneCull;
    bool autoSleep;
    bool allowMeshCollision;
};

// A game entity as collision data and collision objects see it: the entity
// classes derive from it, so every prop that CollisionData::IsGameEntityProp
// accepts is one, and the physics asks the prop it holds.
class CollisionEntity {
public:
    // The prop as a game entity; null for null and for other props.
    static CollisionEntity* Of(QVProp* prop);
    // The entity's settings; all null and false for other props.
    static GameEntityCollisionSettings SettingsOf(QVProp* prop);

    virtual GameEntityCollisionSettings CollisionSettings() = 0;
    virtual CollisionData* OwnCollisionData() = 0;
    // Called after the entity's island was activated.
    virtual void PhysicsActivation() = 0;
    // An attached child entity moves into its parent's cell.
    virtual void FollowParentCell(CollisionEntity* parent) = 0;
    // The entity is a player's or is driven by one.
    virtual bool IsPlayerControlled() = 0;
    // An actor's movement object clips the movement against the dynamic collision quads.
    virtual void DynamicQuadPushout(QVVector3& delta) = 0;

protected:
    ~CollisionEntity() = default;
};

// Prepares the shared load info for a child prop of `record` being created.
void PropCreateCallback(QVProp* prop, void* record);
