#pragma once
// The physics bodies an entity type describes in its section: an island of
// bodies, each made of shapes; and the child props a type attaches to
// reference points of its model.
#include "game/QVPhysics/QVPhysics.h"
#include "qv/math/QVVector3.h"

class QVIniLine;
class QVProp;
class TZPropExDescriptor;
class TZScriptProperty;

// The density that means "the island's".
constexpr float kPhysDensityUnset = 2.7e-9f;

enum QVPhys_Def_State {
    QVPhys_StateLocalDef = 0,
    QVPhys_StateRagdollDef = 1,
};

enum QVPhys_JointType {
    QVPhys_JointFree = 0,
    QVPhys_JointBall = 1,
    QVPhys_JointHinge = 2,
    QVPhys_JointUniversal = 3,
    QVPhys_JointFixed = 4,
};

enum : unsigned int {
    PDF_Severable = 0x1,
    PDF_Kinematic = 0x2,
};

struct PhysicsTransform {
    QVVector3 pos;
    QVVector3 rot;  // pitch, yaw, roll in radians
    QVVector3 scale;
    void Init() {
        pos = rot = QVVector3();
        scale = QVVector3(1.0f, 1.0f, 1.0f);
    }
};

class PhysicsObject {
public:
    QVPhysShape type;
    PhysicsTransform xform;
    float density;
    unsigned int matID;
    int refPointIdx;
    PhysicsObject* next;
    union {
        struct {
            float radius;
        } Sphere;
        struct {
            float width, height, length;
        } Box;
        struct {
            float radius, length;
        } Capsule;
    };

    PhysicsObject() { Deinit(); }
    void Deinit();
    // A shape from a model reference point.
    void Init(QVModel* model, int refPoint);
    bool GetPhysicsObject(QVIniLine* line);
};

class PhysicsDefinition {
public:
    QVPhys_Def_State State;
    int numberObjects;
    PhysicsObject* objects;
    float mass;
    char* pBoneName;
    QVPhys_JointType joint;
    QVVector3 constraint_min;
    QVVector3 constraint_max;
    QVVector3 anchorPoint;
    int numberSubObjectsInfluenced;
    char** ppsubObjectNames;
    unsigned int flags;
    int refPointIdx;
    float jointHealth;
    float jointStrength;
    float breakForceDivisor;
    PhysicsDefinition* next;

    PhysicsDefinition() : objects(nullptr), pBoneName(nullptr), ppsubObjectNames(nullptr), next(nullptr) { Init(); }
    void Init();
    void Deinit();
    PhysicsObject* AddObject();
    void RemoveObject(PhysicsObject* object);
    void InitObjects(int n);
    bool GetPhysicsDefinition(QVIniLine* line);
    bool GetPhysicsShape(QVIniLine* line);
    bool GetSubObjectsAffected(QVIniLine* line);
};

class PhysicsIsland {
public:
    int numberOfBodies = 0;
    PhysicsDefinition* bodies = nullptr;
    unsigned int ignoreMatID = 0;
    float density = kPhysDensityUnset;

    void Init();
    PhysicsDefinition* AddDefinition();
    void RemoveDefinition(PhysicsDefinition* def);
    void Deinit();
    void InitBodies(int n);
    bool InitFromGlobalModel(QVIniLine* line);
    void AddColDescShapeToPhysicsDef(QVPhysShape shape, QVVector3& dims, QVVector3& pos, QVVector3& rot,
                                     bool kinematic);
    void SanityCheck(QVModel* model);
};

// Child props attached to reference points of a type's model.
struct QVPhys_AttachedProps {
    int numAttachments;
    char** ppPropAttachNames;
    char** ppPropAttachRefNames;
    TZScriptProperty** ppDetachedChildScripts;

    void Init(int n);
    void Deinit();
    // Reads a "PhysicsPropAttachments" block.
    int ReadAttachments(QVIniLine* line);
    void LoadDetachedChildScripts(TZPropExDescriptor* desc);
    void TriggerDetachedChildScript(int index, QVProp* prop);
    const char* GetPropName(int i);
    const char* GetRefPointName(int i);
};

// The three size values of a collision reference point.
void PhysRefPoint_GetSizes(const QVModel* model, int refPoint, float sizes[3]);
