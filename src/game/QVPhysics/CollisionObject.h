#pragma once
// The swept-sphere mover of characters and props: moves one point by a
// displacement through the world without passing through it, classifies the
// contacts as floor, wall or roof and redirects the movement left after each.
// The hero variant sweeps a second sphere (a capsule), glues itself to the
// ground and frees itself when wedged between two walls.
#include "game/QVPhysics/CollisionData.h"
#include "qv/collision/QVCollisionTypes.h"
#include "qv/core/QVHeap.h"
#include "qv/scene/QVMessage.h"

class QVFrustum;
struct QVPhysicsActor;

// The contacts of one class found by the last move.
struct ContextInfo {
    int maxResults;
    int numValid;
    QVCollisionResult* pCr;  // this class's slice of the shared result block
    CollObjResolve resolveType;
    int latest;  // the slot the latest StoreResult wrote (or found full)
};

class CollisionObject;

// Sent to the prop an object's sweep ran into.
struct CollisionObjectCollideMsg : QVMessage {
    QVCollisionResult* pCr;
    QVCollisionInfo* pInfo;
    CollisionObject* pCollisionObject;

    void Init(QVCollisionInfo* info, CollisionObject* object, QVCollisionResult* result);
};

// CollisionObject::testFlags.
enum : int {
    COTF_ResolveTiny = 0x1,       // resolve even a tiny movement
    COTF_Updated = 0x4,           // the last Update ran
    COTF_Grounding = 0x8,         // set by Init and the ground glue
    COTF_SecondSphere = 0x20,     // also sweep the capsule's upper sphere
    COTF_StaticPhysicsOnly = 0x80,  // ignore contacts with dynamic physics actors
    COTF_NotDeep = 0x200,         // no physics contact went deeper than the test radius
};

// The lowest floor a capsule's upper sphere stood on during the current
// Update (the largest float when none), and the depth of the last capsule-side
// correction. Shared by every object; meaningful within one call only.
extern float s_fBellyGroundHeight;
extern float collisionDepth;

class CollisionObject : public QVHeapObject {
public:
    typedef void (CollisionObject::*Resolver)(QVVector3* start, QVVector3* vel, int tries);

    ContextInfo floor = {};
    ContextInfo wall = {};
    ContextInfo roof = {};
    Resolver pResolve = nullptr;
    QVVector3 pos;
    ColObjDescriptor* pDesc = nullptr;
    QVCollisionInfo* pInfo = nullptr;
    QVCollisionInfo* pIgnoreInfo = nullptr;
    int testFlags = 0;
    unsigned int ignoreMatID = 0;
    QVPhysicsActor* pPhysActor = nullptr;
    // Last, so that a derived object's first members share its padding: the
    // character object's update then ends within 160 bytes, three cache
    // lines at the heaps' 32-byte alignment instead of four.
    bool bGlueToGround = false;

    virtual ~CollisionObject() {}
    virtual void Init(ColObjDescriptor* desc, const QVVector3& pos, void* physActor, QVCollisionInfo* info,
                      bool addItem, bool testFlag0, unsigned int itemFlags, bool unused);
    virtual void Message(QVMessage* msg);
    // Moves by *vel; *vel becomes the redirected movement of the last contact.
    virtual void Update(QVVector3* vel);
    // Places the object at pos, pushed out of whatever it overlaps. Always true.
    virtual bool Teleport(const QVVector3& pos, float unused, int tries);
    virtual void GlueToGround();
    void Deinit();

    void SetTestFlag(int bit, bool on);
    void ResetResults();
    bool SphereCheck(const QVVector3& start, const QVVector3& end, float radius, QVCollisionResult* out,
                     QVCollisionMode mode, unsigned int ignore);
    ContextInfo* StoreResult(QVCollisionResult* cr, QVVector3* dir, bool force);
    ContextInfo* GetContextInfoForResult(QVCollisionResult* cr, ContextInfoDesc*& desc);
    void CopyResult(QVCollisionResult* from, QVCollisionResult* to);
    void SortResults();
    void ResolveCollisions(QVVector3* start, QVVector3* vel, int tries);
    void ResolveCollisionsQuick(QVVector3* start, QVVector3* vel, int tries);
    bool ModifyCollisionResult(QVVector3* start, QVVector3* vel, QVVector3* origDir, const QVVector3& end,
                               QVCollisionResult& cr, float len);
    void CalculateNewVelocity(QVVector3* vel, const QVVector3* dir, float len, ContextInfo* ctx,
                              QVCollisionResult* prev, const QVVector3& origDir);

    QVVector3 Axis() const;
};

class VardanCollisionObject : public CollisionObject {
public:
    float stuckTime = 0.0f;
    float glueToGroundDist = 0.0f;
    bool bTotalPushOut = false;

    void Init(ColObjDescriptor* desc, const QVVector3& pos, void* physActor, QVCollisionInfo* info, bool addItem,
              bool testFlag0, unsigned int itemFlags, bool unused) override;
    void Update(QVVector3* vel) override;
    bool Teleport(const QVVector3& pos, float unused, int tries) override;
    void GlueToGround() override;
    void FixStickPoints(QVVector3* pos, QVVector3* vel, const QVVector3& oldPos, const QVVector3& oldVel);
};

// The camera clamp planes a sphere crosses moving from start to end: each
// fills the result an entry of `out` points at (time and plane normal).
// Returns the count (at most 6); 0 while a feature camera plays.
int SweepFrustum(const QVVector3& start, const QVVector3& end, float radius, QVCollisionResult** out);
// The same test against the planes of `frustum` whose bits are in `mask`.
int SweepFrustumPlanes(const QVFrustum* frustum, unsigned int mask, const QVVector3& start, const QVVector3& end,
                       float radius, QVCollisionResult** out);
// +1 for positive numbers and negative zero, -1 for negative numbers and positive zero.
float Sgn(float f);

