#pragma once
// Cloth: meshes of a model whose vertices are simulated (capes, banners).
// A model instance whose template carries cloth data (custom data of type 2,
// 88-byte descriptors, see MdlFormat.h) gets a ModelCloth inside its block,
// followed by one QVCloth per descriptor; the manager steps the listed models
// once a frame and the model drawing draws their cloths.
//
// The descriptor and its arrays stay in the template's file image (big-endian)
// and are read through the accessors of QVCloth.cpp; only the constraints are
// copied into host records, one array per cloth.
#include "platform/Types.h"
#include "qv/math/QVCollisionAABB.h"
#include "qv/core/QVPtrList.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVFrustum.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

struct QVModel;

// One simulated point mass.
struct ClothNode {
    QVVector3 pos;
    QVVector3 prevPos;
    QVVector3 normal;
    QVVector3 binormal;
    QVVector3 tangent;
    int vertexIndex;
    float weight;  // inverse mass; 0 pinned
};

// A distance constraint (the file's 12-byte record read into host order).
struct ClothConstraint {
    u32 a, b;
    float restLength;
};

struct SoftForce {
    QVVector3 force;
    int flags;  // 0 an acceleration, 1 the air's velocity
};

// Flag word of the collision shapes.
enum : u32 {
    SOFT_ALLOCATED = 1u << 31,  // taken from a global pool
    SOFT_ACTIVE = 1u << 30,     // a global shape takes part
    SOFT_INCLUDED = 1u << 29,   // near the cloth being stepped
    SOFT_TOUCHED = 1u << 28,    // sweep spheres: the last tested point was inside
};

struct SoftSphere {
    QVVector4 sphere;  // centre and radius
    u32 flags;
};
struct SoftPlane {
    QVVector4 plane;  // n.x + w = 0 on the plane, < 0 behind it
    QVVector3 center;
    float radius;  // debug drawing only
    u32 flags;
};
struct SoftCapsule {
    QVVector3 capsuleStart, capsuleEnd, capsuleDir, ray;
    float radius, length, negRadDivLen;
    u32 flags;
};
struct SoftSweepSphere {
    QVVector3 start, end, dir;
    float radius, length;
    u32 flags;
    // 1 and the pushed-out point when p is inside the swept sphere, else 0.
    int TestPoint(const QVVector3& p, QVVector3* out);
};
// A model reference point that places a global shape.
struct GlobalCollisionSlot {
    QVModel* model;
    int refPoint;
    int prim;  // index in the pool of its shape, -1 when the pool was full
    u8 inUse;
};
// A convex hull record of the model file (custom data type 10, 48 bytes,
// big-endian; see MdlFormat.h); read through the template it lies in.
struct ClothCollisionHull {
    u8 raw[48];
};

enum {
    CLOTH_MAX_INTERNAL_POINTS = 16,
    CLOTH_MAX_HULL_PLANES = 100,
    CLOTH_GLOBAL_SPHERES = 30,
    CLOTH_GLOBAL_PLANES = 10,
    CLOTH_GLOBAL_CAPSULES = 30,
    CLOTH_SWEEP_SPHERES = 10,
    CLOTH_GLOBAL_SLOTS = 80,
};

class QVCloth {
public:
    ClothNode* pNodeList;
    const u8* pDescriptor;  // the 88-byte descriptor inside the template's .mdl image (big-endian)
    bool initialised;
    QVModel* pModel;
    QVCollisionAABB bound;
    ClothConstraint* pConstraints;
    SoftForce pForces[4];
    int forceCount;
    bool useGlobalCollision, useGlobalForces, useLocalCollision;
    float gravityScale, forceScale;
    SoftPlane* pPlanes;
    int* pPlaneIndices;
    int planeCount;
    SoftSphere* pSpheres;
    int* pSphereIndices;
    int sphereCount;
    SoftCapsule* pCapsules;
    int* pCapsuleIndices;
    int capsuleCount;
    const ClothCollisionHull* pHulls;
    int hullCount;
    float friction;
    int iterations;
    int lightingOverride;
    QVVector3 scale;
    unsigned char clothFlags;  // low four bits: reasons to disable the cloth

    static bool clothCreateDisabled;
    static SoftForce globalForces[4];
    static SoftSphere spheres[CLOTH_GLOBAL_SPHERES];
    static SoftPlane planes[CLOTH_GLOBAL_PLANES];
    static SoftCapsule capsules[CLOTH_GLOBAL_CAPSULES];
    static SoftSweepSphere sweepSpheres[CLOTH_SWEEP_SPHERES];
    static GlobalCollisionSlot globalCollisionPrim[CLOTH_GLOBAL_SLOTS];
    static int includedSweepCount, includedSphereCount, includedPlaneCount, includedCapsuleCount;

    void Init();
    void Create();
    void Deinit();
    // One step with the skeleton's world node matrices (null without animation).
    void UpdateInternal(Matrix* nodeMatrices);
    // Puts every node a vertex refers to at its skinned place in the current pose, still.
    void Reset();
    // Moves every node by m (p * m) without giving it velocity.
    void Teleport(const Matrix& m);
    // Stores a force in slot 0..3 with its flags: `type` when above -1, else 0
    // for slot 0 and 1 for the others.
    void SetForce(int slot, const QVVector3& force, int type);
    void SetFriction(float value) { friction = value; }
    void SetIterations(int value) { iterations = value; }
    const char* GetName() const;
    void LightCloth();
    void Draw(Matrix* localToWorld);
    void DrawConstraints();

    // Snaps every node a vertex refers to onto its skinned place (node matrices as for UpdateInternal).
    void SnapToPose(const Matrix* nodeMatrices);

    // Collision (QVClothCollision.cpp).
    static int AllocateSphere();
    static int AllocatePlane();
    static int AllocateCapsule();
    void CreateInternalCollisionSpheres(int n);
    void CreateInternalCollisionPlanes(int n);
    void CreateInternalCollisionCapsules(int n);
    // Takes the model's internal collision points and hulls (once, at set-up).
    void SetupCollision();
    void UpdateCollisionPrims();
    static void UpdateGlobalCollisionPrims();
    void IncludeCollision();
    void ApplyCollision();
    void CollideHull(ClothNode* nodes, int count, const ClothCollisionHull& hull, const Matrix* m);
    // Claims the global slots of the model's "r_p_g_" points.
    static void RegisterGlobalCollision(QVModel* model);
    // Gives back the model's global slots and their pool entries.
    static void ReleaseGlobalCollision(QVModel* model);

    // Suspends (true) or resumes (false) cloth creation for the models created meanwhile.
    static void DisableClothCreate(bool disable);

    // The skinned place of vertex k (its node's rest position carried by the skeleton).
    QVVector3 SkinnedPosition(int vertex, const Matrix* nodeMatrices) const;
    int NodeCount() const;
    int ConstraintCount() const;

private:
    void UpdatePosition();
    void SatisfyConstraints();
};

// The cloths of one model instance, inside its block.
struct ModelCloth {
    int lastDrawFrame;
    int clothCount;
    QVCloth* pCloths;
    bool updateEnabled;
    BoundingVolume volume;  // the template's, copied at set-up
    u8 reserved;

    void Update();
    void Draw();
};

class QVClothManager {
public:
    void Init();
    void Deinit();
    void Update();
    void AddModel(QVModel* model);
    void RemoveModel(QVModel* model);
    int Count() const;

private:
    QVPtrList<QVModel> models;
    int capacity = 0;
};
extern QVClothManager gClothManager;

// Module switches.
extern int QVSoftBody_enableCloth;
extern int QVSoftBody_showConstraints;
extern int QVSoftBody_showCollision;
extern int QVSoftBody_enableBoundBox;

// The world node matrices of a model's skeleton for its current pose (module
// scratch, valid until the next call), or null when it has no animation.
Matrix* QVCloth_CalculateNodeMatrices(QVModel* model);
