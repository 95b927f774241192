#pragma once
// Camera overrides: level entities that tell the player camera which state
// to use while the players stand in their region (box volume, sphere volume,
// rail), or a scripted fly-through (feature) started by script. Each adds
// itself to the camera manager when it finishes loading.
#include "game/Camera/Camera.h"
#include "game/Entities/GameEntity.h"
#include "game/Entities/Regions/CameraOverrides/CameraRailSplines.h"
#include "game/Entities/Regions/RegionHelper.h"
#include "gameplay/TZSpline.h"

struct Script;

extern const EnumReflect CameraOverrideSweepFrustumFlagTable[];

class CameraOverrideReflect : public GameEntityReflect {
public:
    const char* pScriptOnEnter = nullptr;
    const char* pScriptOnExit = nullptr;
    RegionReflect region;
    int iPriority = 0;
    float fTargetHeightOffset = 180.0f;
    float fNearPlaneOffset = 400.0f;
    int iPlayerPushPlanesEnabled = 59;
    int iPlayerKillPlanesEnabled = 0;
    int bInitiallyEnabled = 1;
    Script* pCompiledScriptOnEnter = nullptr;
    Script* pCompiledScriptOnExit = nullptr;
    CameraTransitionData* pTransitions = nullptr;
    int iTransitionCount = 0;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class CameraOverrideBoxVolumeReflect : public CameraOverrideReflect {
public:
    BoxData camera;
    float fFieldOfView = 60.0f;
    float fMinZoom = 500.0f;
    float fMaxZoom = 500.0f;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class CameraOverrideSphereVolumeReflect : public CameraOverrideReflect {
public:
    SphereData camera;
    float fFieldOfView = 60.0f;
    float fMinZoom = 500.0f;
    float fMaxZoom = 500.0f;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class CameraOverrideRailReflect : public CameraOverrideReflect {
public:
    CameraNodeList camera;
    WaypointList target;
    int bUseCameraRail = 0;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

// One fly-through node.
class CameraOverrideFeatureNode : public EntityReflect {
public:
    Matrix mWorldMatrix = Matrix::identity;
    float fFieldOfView = 60.0f;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class CameraOverrideFeatureReflect : public CameraOverrideReflect {
public:
    CameraOverrideFeatureNode* pNode = nullptr;
    int iNodeCount = 0;
    float fDuration = 5.0f;
    const char* pTargetName = nullptr;
    const char* pScriptOnComplete = nullptr;
    Script* pCompiledScriptOnComplete = nullptr;

    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

// Template records and descriptors: they add nothing to the game entity's.
class CameraOverrideTemplateReflect : public GameEntityTemplateReflect {};
class CameraOverrideDescriptor : public GameEntityDescriptor {
public:
    bool CreateReflect() override;
};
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

class CameraOverride : public GameEntity {
public:
    unsigned int m_IsEnabled : 1 = 0;
    GameEntityHandle* m_pTransitionTargets = nullptr;

    void Init() override;
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Update() override {}
    void Message(QVMessage* msg) override;

    virtual CameraStateType GetState() = 0;
    virtual bool IsTargetWithin(const QVVector3& p);
    virtual RegionReflect* GetRegionReflect() { return &Record()->region; }

    void OnEnter();
    void OnExit();
    CameraTransitionData* GetCameraTransitionData(GameEntity* to);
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
    TZSpline* pPositionSpline = nullptr;
    GameEntityHandle hTargetEntity;

    void Init() override;
    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    CameraStateType GetState() override { return CST_Feature; }
    bool IsTargetWithin(const QVVector3&) override { return false; }
    RegionReflect* GetRegionReflect() override { return nullptr; }
    CameraOverrideFeatureReflect* Feature() const { return static_cast<CameraOverrideFeatureReflect*>(pReflect); }
    // The completion script, once the fly-through reaches its end.
    void RunCompletionScript();
};
