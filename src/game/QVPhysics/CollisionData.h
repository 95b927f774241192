#pragma once
// An entity's collision data (its registration with the engine's collision,
// its rigid bodies and attached child props) and the type-level physics and
// character-collision descriptions that entity types read from their
// sections, as the physics module lays them out.
#include "game/QVPhysics/QVPhysicsDescriptor.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Matrix;
class QVIniLine;
class QVProp;
class QVPropDescriptor;
class TZProp;
struct QVCollisionInfo;
struct QVMessage;
struct QVModel;
struct QVPhysicsActor;
struct QVPropLoadInfo;

struct ColObjContext {
    float ratio;
    float overrideRatio;
    int resolveOverride;
};

// Character-collision settings of a type.
struct ColObjDescriptor {
    float radius;
    float yOffset;
    float capsuleLength;
    int collisionMode;
    int resolveType;
    int maxTries;
    bool bAlwaysFindFloor;
    int ignoredMaterialID;
    ColObjContext floor;
    ColObjContext wall;
    ColObjContext roof;
    int roofMaterialID;

    void Init();
    // 1 when the line is one of the descriptor's keys.
    int LoadLine(QVIniLine* line);
};

// Collision data flags set at load.
enum : unsigned int {
    CDF_Entity = 0xC,       // set up for an entity with collision of its own
    CDF_NoDetach = 0x2000,  // attached children never detach
};

class CollisionData {
public:
    bool bIsFrozen = false;
    QVPhys_AttachedProps* pAttachments = nullptr;  // the attachment count first
    CollisionData** ppAttach = nullptr;           // the attached children's collision data
    QVProp* pProp = nullptr;
    CollisionData* pParent = nullptr;
    QVPhysicsActor* PhysicsData = nullptr;  // the physics body, or null
    QVCollisionInfo* pColInfo = nullptr;    // the engine registration
    unsigned int flags = 0;

    // Sets up the entity's collision and physics.
    void Init(const QVVector3& velocity, const QVVector3& position, int collisionMode, float capsuleLength,
              int resolveType, TZProp* prop, ColObjDescriptor* desc, QVPhys_AttachedProps* attachments,
              QVPropLoadInfo& loadInfo, QVPhysicsActor_Descriptor* physics, int shape, int objectType,
              bool descFlag80, bool noVisZoneCull, bool descFlag8, PhysicsIsland* island, bool autoSleep);
    // Mesh collision from the model's "C_" sub-objects.
    void Init(TZProp* prop, QVModel* model);
    void CreateAttachedPhysicsProps();
    void Release();
    void Deinit();
    void Reset();
    void SetKinematic(bool on);
    void Enable();
    void Disable();
    void EnableIsland();
    void DisableIsland();
    void Message(QVMessage* msg);
    bool IsAttached();
    void SetGroundColor(QVVector4* colour);
    // The body's transform.
    Matrix GetTransform();
    void UpdateZoneMask();
    void InitAllAttachFlags(CollisionData* parent);
};

// Switches a collision data on or off for a scope and back at its end.
class CollisionDataEnabler {
public:
    CollisionDataEnabler(CollisionData* cd, bool enable, bool restore) : pData(cd), bRestore(restore), bEnable(enable) {
        Set(bEnable);
    }
    ~CollisionDataEnabler() {
        if (bRestore) Set(!bEnable);
    }

private:
    void Set(bool on) {
        if (!pData) return;
        if (on)
            pData->Enable();
        else
            pData->Disable();
    }
    CollisionData* pData;
    bool bRestore;
    bool bEnable;
};
