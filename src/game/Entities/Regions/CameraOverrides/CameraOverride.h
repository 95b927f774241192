/*
 * Declares, for each kind of override, a record of authored settings and the entity that uses it.
 * A record's fields are written once as a macro list, which declares the members here and feeds
 * ReflectAll in the source file. CameraOverride answers the cameras from that record; the kinds
 * differ in their record type, their GetState answer and, for rail and feature, the splines built
 * at load. They share the one pReflect pointer, so each kind's CreateReflect has to allocate the
 * type its accessor casts to.
 */
#pragma once
// Camera overrides: level entities that tell the player camera which state
// to use while the players stand in their region (box volume, sphere volume,
// rail), or a scripted fly-through (feature) started by script. Each adds
// itself to the camera manager when it finishes loading; the cameras hold it
// as the CameraOverrideBase it is.
#include "game/Camera/CameraOverrideBase.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Regions/CameraOverrides/CameraRailSplines.h"
#include "game/Entities/Regions/RegionHelper.h"
#include "gameplay/TZSpline.h"

struct Script;

extern const EnumReflect CameraOverrideSweepFrustumFlagTable[];
extern const int CameraOverrideSweepFrustumFlagFlags;

// A row holds the kind of value, the member name, the starting value, the enum or record type and,
// for RECORDS, the member that counts the elements; an underscore fills a place that does not
// apply. A new row is both declared and reflected without further code.
#define CAMERAOVERRIDEREFLECT_FIELDS(X)                                              \
    X(STRREF, pScriptOnEnter, _, _, _)                                               \
    X(STRREF, pScriptOnExit, _, _, _)                                                \
    X(RECORD, region, _, RegionReflect, _)                                           \
    X(INT, iPriority, 0, _, _)                                                       \
    X(FLOAT, fTargetHeightOffset, 180.0f, _, _, 180.0f)                              \
    X(FLOAT, fNearPlaneOffset, 400.0f, _, _, 400.0f)                                 \
    X(ENUM, iPlayerPushPlanesEnabled, 59, CameraOverrideSweepFrustumFlag, _, 59)     \
    X(ENUM, iPlayerKillPlanesEnabled, 0, CameraOverrideSweepFrustumFlag, _)          \
    X(BOOLTYPE, bInitiallyEnabled, 1, _, _, 1)                                       \
    X(RECORDS, pTransitions, _, CameraTransitionData, iTransitionCount)
class CameraOverrideReflect : public GameEntityReflect {
public:
    CAMERAOVERRIDEREFLECT_FIELDS(REFLECT_FIELD)
    Script* pCompiledScriptOnEnter = nullptr;
    // Runtime state beside the authored fields: compiled in LoadDone, destroyed in Deinit, and
    // null when the record names no script.
    Script* pCompiledScriptOnExit = nullptr;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

// The camera box plays against the first box of the region: the target's relative place in one
// gives the ideal camera point in the other. fFieldOfView is in degrees. On a snap, fMaxZoom is
// the distance added beyond that point, away from the target.
#define CAMERAOVERRIDEBOXVOLUMEREFLECT_FIELDS(X)     \
    X(RECORD, camera, _, BoxData, _)                 \
    X(FLOAT, fFieldOfView, 60.0f, _, _, 60.0f)       \
    X(FLOAT, fMinZoom, 500.0f, _, _, 500.0f)         \
    X(FLOAT, fMaxZoom, 500.0f, _, _, 500.0f)
REFLECT_RECORD_CLASS_BASE(CameraOverrideBoxVolumeReflect, CAMERAOVERRIDEBOXVOLUMEREFLECT_FIELDS,
                          CameraOverrideReflect)

#define CAMERAOVERRIDESPHEREVOLUMEREFLECT_FIELDS(X)  \
    X(RECORD, camera, _, SphereData, _)              \
    X(FLOAT, fFieldOfView, 60.0f, _, _, 60.0f)       \
    X(FLOAT, fMinZoom, 500.0f, _, _, 500.0f)         \
    X(FLOAT, fMaxZoom, 500.0f, _, _, 500.0f)
REFLECT_RECORD_CLASS_BASE(CameraOverrideSphereVolumeReflect, CAMERAOVERRIDESPHEREVOLUMEREFLECT_FIELDS,
                          CameraOverrideReflect)

#define CAMERAOVERRIDERAILREFLECT_FIELDS(X)          \
    X(RECORD, camera, _, CameraNodeList, _)          \
    X(RECORD, target, _, WaypointList, _)            \
    X(INT, bUseCameraRail, 0, _, _)
REFLECT_RECORD_CLASS_BASE(CameraOverrideRailReflect, CAMERAOVERRIDERAILREFLECT_FIELDS, CameraOverrideReflect)

// One fly-through node.
#define CAMERAOVERRIDEFEATURENODE_FIELDS(X)                                  \
    X(MATRIX, mWorldMatrix, (Matrix::identity), _, _, Matrix::identity)      \
    X(FLOAT, fFieldOfView, 60.0f, _, _, 60.0f)
REFLECT_RECORD_CLASS(CameraOverrideFeatureNode, CAMERAOVERRIDEFEATURENODE_FIELDS)

#define CAMERAOVERRIDEFEATUREREFLECT_FIELDS(X)                       \
    X(RECORDS, pNode, _, CameraOverrideFeatureNode, iNodeCount)      \
    X(FLOAT, fDuration, 5.0f, _, _, 5.0f)                            \
    X(STRREF, pTargetName, _, _, _)                                  \
    X(STRREF, pScriptOnComplete, _, _, _)
class CameraOverrideFeatureReflect : public CameraOverrideReflect {
public:
    // fDuration is the time for the whole path, whatever the node count: 5 becomes a rate of 0.2
    // in LoadDone. At least one node is needed, or the feature is withdrawn from the camera
    // manager.
    CAMERAOVERRIDEFEATUREREFLECT_FIELDS(REFLECT_FIELD)
    Script* pCompiledScriptOnComplete = nullptr;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

// Template records and descriptors: they add nothing to the game entity's.
class CameraOverrideTemplateReflect : public GameEntityTemplateReflect {};
class CameraOverrideDescriptor : public GameEntityDescriptor {
public:
    bool CreateReflect() override;
};
// Declares a kind's template record and descriptor; CreateReflect gets its body from
// CAMERA_OVERRIDE_DESCRIPTOR_BODY, so a new kind needs a line in both lists or it will not link.
#define CAMERA_OVERRIDE_DESCRIPTOR(Kind)                                   \
    class Kind##TemplateReflect : public CameraOverrideTemplateReflect {}; \
    class Kind##Descriptor : public CameraOverrideDescriptor {             \
    public:                                                                \
        bool CreateReflect() override;                                     \
    };
CAMERA_OVERRIDE_DESCRIPTOR(CameraOverrideBoxVolume)
CAMERA_OVERRIDE_DESCRIPTOR(CameraOverrideSphereVolume)
CAMERA_OVERRIDE_DESCRIPTOR(CameraOverrideRail)
CAMERA_OVERRIDE_DESCRIPTOR(CameraOverrideFeature)

class CameraOverride : public GameEntity, public CameraOverrideBase {
public:
    // Set from bInitiallyEnabled at load and then by the enable and disable messages.
    // IsTargetWithin is what it gates.
    unsigned int m_IsEnabled : 1 = 0;
    // Owned array of iTransitionCount handles, parallel to pTransitions. Null before LoadDone and
    // when there are no transitions.
    GameEntityHandle* m_pTransitionTargets = nullptr;

    void Init() override;
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    // No work per frame: the camera states read the override when they need it, and
    // GameEntity::Update is not called.
    void Update() override {}
    void Message(QVMessage* msg) override;

    // What the cameras ask (CameraOverrideBase); each kind gives its GetState.
    bool IsTargetWithin(const QVVector3& p) override;
    int GetPriority() override;
    float GetNearPlaneOffset() override;
    int GetPushPlanes() override;
    int GetKillPlanes() override;
    CameraTransitionData* TransitionDataTo(CameraOverrideBase* to) override;
    void OnEnter() override;
    void OnExit() override;

    virtual RegionReflect* GetRegionReflect() { return &Record()->region; }
    CameraTransitionData* GetCameraTransitionData(GameEntity* to);
    // Yields null when pReflect is null; the cast itself checks nothing.
    CameraOverrideReflect* Record() const { return static_cast<CameraOverrideReflect*>(pReflect); }
};

class CameraOverrideBoxVolume : public CameraOverride {
public:
    bool CreateReflect() override;
    CameraStateType GetState() override { return CST_BoxVolume; }
    CameraOverrideBoxVolumeReflect* Box() const { return static_cast<CameraOverrideBoxVolumeReflect*>(pReflect); }
};

class CameraOverrideSphereVolume : public CameraOverride {
public:
    bool CreateReflect() override;
    CameraStateType GetState() override { return CST_SphereVolume; }
    CameraOverrideSphereVolumeReflect* Sphere() const {
        return static_cast<CameraOverrideSphereVolumeReflect*>(pReflect);
    }
};

class CameraOverrideRail : public CameraOverride {
public:
    // Built from the Rail() record in LoadDone and left unbuilt when the check refuses the data;
    // CameraStateRail tests pCamera before using them.
    CameraRailSplines splines;

    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
    CameraStateType GetState() override { return CST_Rail; }
    CameraOverrideRailReflect* Rail() const { return static_cast<CameraOverrideRailReflect*>(pReflect); }
};

class CameraOverrideFeature : public CameraOverride {
public:
    float fTimeMod = 0.2f;
    float fTimeStep = 1.0f;
    // Owned by this entity and null until LoadDone; it stays null when the feature has no nodes,
    // which CameraStateFeature checks.
    TZSpline* pPositionSpline = nullptr;
    GameEntityHandle hTargetEntity;

    void Init() override;
    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    CameraStateType GetState() override { return CST_Feature; }
    // A feature is not chosen by where the players stand, so this is false even while enabled.
    bool IsTargetWithin(const QVVector3&) override { return false; }
    // The record still inherits a region field, but a feature leaves it aside;
    // RegionHelper::Resolve is handed this null.
    RegionReflect* GetRegionReflect() override { return nullptr; }
    CameraOverrideFeatureReflect* Feature() const { return static_cast<CameraOverrideFeatureReflect*>(pReflect); }
    // The completion script, once the fly-through reaches its end.
    void RunCompletionScript();
};
