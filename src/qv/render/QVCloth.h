#pragma once
// Cloth: meshes of a model whose vertices are simulated (capes, banners).
// A model instance whose template carries cloth data (custom data of type 2,
// 88-byte descriptors, see MdlFormat.h) gets a ModelCloth inside its block,
// followed by one QVCloth per descriptor; the manager steps the listed models
// once a frame and the model drawing draws their cloths.
#include "platform/Types.h"
#include "qv/collision/QVCollisionTypes.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVFrustum.h"
#include "qv/math/QVVector3.h"

struct QVModel;
struct SoftPlane;
struct SoftSphere;
struct SoftCapsule;
struct ClothCollisionHull;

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
    ClothCollisionHull* pHulls;
    int hullCount;
    float friction;
    int iterations;
    int lightingOverride;
    QVVector3 scale;
    unsigned char clothFlags;  // low four bits: reasons to disable the cloth

    static bool clothCreateDisabled;

    void Init();
    void Create();
    void Deinit();
    // Puts every node a vertex refers to at its skinned place in the current pose, still.
    void Reset();
    // Stores a force in slot 0..3 with its flags: `type` when above -1, else 0
    // for slot 0 and 1 for the others.
    void SetForce(int slot, const QVVector3& force, int type);
    void SetFriction(float value) { friction = value; }
    void SetIterations(int value) { iterations = value; }
    const char* GetName() const;
    void UpdateCollisionPrims();
    static void UpdateGlobalCollisionPrims();
    // Suspends (true) or resumes (false) cloth creation for the models created meanwhile.
    static void DisableClothCreate(bool disable);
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
};
extern QVClothManager gClothManager;
