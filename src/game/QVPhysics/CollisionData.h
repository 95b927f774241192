#pragma once
// The type-level physics and character-collision descriptions that entity
// types read from their sections, as the physics module lays them out; the
// per-entity collision data itself stays opaque to entities (reached through
// the entity neighbours).
class QVIniLine;
class QVPropDescriptor;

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

// The rigid bodies of a type.
struct QVPhysicsActor_Descriptor {
    int bodyCount;
    int ignoredMaterialID;  // the physics island's

    void Init();
    void Deinit();
    int LoadLine(QVIniLine* line);
};

// Child props attached to reference points of a type's model.
struct QVPhys_AttachedProps {
    int count;

    // Reads a "PhysicsPropAttachments" block.
    int ReadAttachments(QVIniLine* line);
    void LoadDetachedChildScripts(QVPropDescriptor* descriptor);
    void Deinit();
};
