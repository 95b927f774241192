#pragma once
// The per-type descriptor of game entities: one per entity type, shared by
// its instances, read once from the type's section and its alias chain (base
// sections first). It adds to the gameplay descriptor the type-level game
// settings and the type's reflected record.
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/Reflection/ReflectRecord.h"
#include "gameplay/TZPropEx.h"
#include "qv/math/QVFrustum.h"

#include "game/Properties/PropertyReflect.h"
class ActorDescriptor;
class TZScriptProperty;


#define GAMEENTITYTEMPLATEREFLECT_FIELDS(X)                            \
    X(ENUM, gameEntityFlags, 0, GameEntityFlags, _)                    \
    X(ENUM, iBroadcastCategories, 0, MsgListType, _)                   \
    X(FLOAT, losOffset, 150.0f, _, _, 150.0f)                          \
    X(FLOAT, targetingFOV, 0.34f, _, _, 0.34f)                         \
    X(RECORDPTRS, ppProperty, _, PropertyReflect, iPropertyCount)
class GameEntityTemplateReflect : public EntityTemplateReflect {
public:
    GAMEENTITYTEMPLATEREFLECT_FIELDS(REFLECT_FIELD)

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

enum : unsigned int {
    GOFlags_None = 0,
    GOFlags_Sphere = 1,
    GOFlags_Box = 2,
};
extern const EnumReflect GOFlagsTable[];

class GameEntityDescriptor : public TZPropExDescriptor {
public:
    unsigned int obstructionType = 0;
    float radius = 100.0f;
    unsigned int type = 0;
    unsigned int gamePropDescFlags = GPDF_RefPointRadius;
    float shadowDropDist = 500.0f;
    int maxCoverSize = 0;
    ColObjDescriptor colObjDesc = {};
    QVPhysicsActor_Descriptor physicsDescriptor;
    QVPhys_AttachedProps* pPropAttachments = nullptr;
    const char* pSecondaryBadfileName = nullptr;
    TZScriptProperty* pOnDetachedScript = nullptr;
    TZScriptProperty* pOnDisturbedScript = nullptr;
    TZScriptProperty* pOnEnableScript = nullptr;
    TZScriptProperty* pOnDisableScript = nullptr;
    float targetPriority = 0.0f;
    float offsetMultiplier = 0.5f;
    float losOffset = 0.0f;
    bool bAllowMeshCollision = false;
    bool bFrustumCullOnly = false;
    bool bUseBlobShadow = false;
    int collisionShape = 1;
    int collisionObjectType = 0;
    EntityTemplateReflect* pReflect = nullptr;

    // Corner (-1, -1, -1), size (2, 2, 2): the volume of types without one.
    static BoundingVolume vol;
    static int groundColourTimerSet;
    static int propMaxCoverSize;

    void Init() override;
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Deinit() override;
    virtual bool CreateReflect();
    // The descriptor as an actor type's (null for other types): what a
    // dynamic_cast would give, at the cost of a virtual call.
    virtual ActorDescriptor* AsActorDescriptor() { return nullptr; }
    virtual int ReflectAll(QVIniLine* line, ReflectMethod method) { return 0; }

    int GetPhysicsPropAttachments(QVIniLine* line);
    bool HasPhysicsRefPoints();
    bool HasCollision();
    GameEntityTemplateReflect* Template() const { return static_cast<GameEntityTemplateReflect*>(pReflect); }
};

// The attraction multiplier of the last instance read (nothing reads it).
extern float OOT_attractionMultiplier;
