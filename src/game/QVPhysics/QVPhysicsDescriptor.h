#pragma once
// The two records that tie physics actors to the game: the physics part of
// an entity type, and the user data of one physics actor.
#include "game/QVPhysics/PhysicsDefinition.h"
#include "qv/math/QVVector3.h"

class QVIniLine;
class TZProp;
struct QVCollisionInfo;
struct QVPhysicsActor;

enum : unsigned int {
    PADF_IgnoreEntityKick = 0x1,
    PADF_CollideWithForceFields = 0x2,
    PADF_AttachToWorld = 0x4,
};

class QVPhysicsActor_Descriptor {
public:
    PhysicsIsland physicsBodies;
    unsigned int flags = 0;

    QVPhysicsActor_Descriptor() { Init(); }
    virtual ~QVPhysicsActor_Descriptor();
    void Init();
    void Deinit();
    // True when the line was taken.
    virtual bool LoadLine(QVIniLine* line);
};

struct QVPhysicsActor_Info {
    QVVector3 vScale = QVVector3(1.0f, 1.0f, 1.0f);
    TZProp* pProp = nullptr;
    QVCollisionInfo* pColInfo = nullptr;
    QVPhysicsActor* pActor = nullptr;
    QVPhysicsActor_Descriptor* pDesc = nullptr;

    QVPhysicsActor_Info() {}
    ~QVPhysicsActor_Info() { Deinit(); }
    void Deinit() {
        pProp = nullptr;
        pColInfo = nullptr;
        pActor = nullptr;
    }
    void Init(TZProp* prop, QVCollisionInfo* colInfo, QVVector3& scale, QVPhysicsActor_Descriptor* desc) {
        pProp = prop;
        vScale = scale;
        pColInfo = colInfo;
        pActor = nullptr;
        pDesc = desc;
    }
};
