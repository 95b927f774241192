#pragma once
// The camera base: the drawn camera data and its frustums, one state object
// per state kind, the tracked targets whose average the camera follows, the
// frustum targets that must stay in view, and the state switches that the
// player camera and the script commands build on.
#include "game/Camera/CameraData.h"
#include "game/Messages/GameMessages.h"
#include "game/Tools/GameEntityHandle.h"
#include "qv/core/QVPtrList.h"
#include "qv/math/QVFrustum.h"

class CameraOverrideBase;
class CameraState;
class GameEntity;
struct QVMessage;

enum CameraID {
    CID_Undefined = -1,
    CID_Player = 0,
    CID_Debug = 1,
    CID_MAX = 2,
};

enum CameraStateType {
    CST_None = -1,
    CST_Free = 0,
    CST_Orbit = 1,
    CST_Manual = 2,
    CST_Rail = 3,
    CST_SphereVolume = 4,
    CST_BoxVolume = 5,
    CST_Feature = 6,
    CST_Max = 7,
};

// Bits of Camera::iFlags.
enum CameraFlags : unsigned int {
    CF_Active = 0x1,             // the camera updates (the debug camera: it is the one drawn)
    CF_Locked = 0x2,             // no override is chosen by region
    CF_Manual = 0x4,             // the state's data is used without clamping
    CF_FirstUpdate = 0x8,        // the next region choice is the first
    CF_Cut = 0x10,               // the camera cut this frame
    CF_FeatureSuspended = 0x20,  // a feature camera plays over a suspended state
    CF_Snap = 0x40,              // the next update snaps without transition
    CF_BossTarget = 0x80,        // non-player and dead targets count fully
    CF_FeatureEnded = 0x100,     // a feature camera has just ended
};

// Bits of the push and kill plane masks, one per plane of a QVFrustum.
enum CameraOverrideSweepFrustumFlag {
    SFP_Left = 1,
    SFP_Right = 2,
    SFP_Bottom = 4,
    SFP_Top = 8,
    SFP_Near = 16,
    SFP_Far = 32,
};

#define CAMERA_MAX_TARGETS 4
#define CAMERA_ASPECT_RATIO 1.7777778f

struct CameraTrackTarget {
    GameEntityHandle hTarget;
    QVVector3 vPos;  // last known position
};

struct CameraPlayerMoveTarget {
    GameEntityHandle hOwner;
    GameEntityHandle hTargetActor;
    QVVector3 vTargetPos;
};

class Camera : public QVHeapObject {
public:
    QVFrustum frustum;
    QVFrustum frustumShiftedNearPlane;
    CameraData m_cameraDataVisual;
    CameraData m_cameraDataSave;
    CameraState* pStates[CST_Max];
    CameraState* pStateCur = nullptr;
    CameraState* pStatePrev = nullptr;
    const char* pName;
    QVPtrListDL<CameraPlayerMoveTarget> frustumTargetList;
    QVPtrListDL<CameraTrackTarget> targetList;
    unsigned int iFlags = 0;
    QVVector3 m_vUp;
    QVVector3 m_vLastAveragePos;
    float m_fMinAITargetRange = 500.0f;
    float m_fMaxAITargetRange = 1000.0f;
    CameraTransitionData m_cutsceneFadeTransition;

    explicit Camera(const char* name);
    virtual ~Camera();
    virtual void OnEnter() {}
    virtual void OnExit() {}
    virtual void Update(bool bPaused) = 0;
    virtual void Message(QVMessage* msg) {}
    virtual void SetProjection(float nearPlane, float farPlane, float fov);
    virtual const CameraData& GetCameraMatrixTarget() const { return m_cameraDataVisual; }
    virtual QVFrustum CalculateFrustumFromCameraData(const CameraData* d, bool shift);
    virtual bool FrustumCanMove(const QVFrustum& f) { return true; }
    virtual bool AreAllTargetsWithinFrustum(CameraOverrideBase* ov) { return true; }
    virtual void SetAndSuspendLastCameraStateEntity(CameraOverrideBase* ov, CameraTransitionData* t);
    virtual CameraTransitionData* RestoreLastCameraStateEntity();
    virtual float GetNearPlaneShiftedOffset() { return 0.0f; }
    virtual void SetCameraStateInternal(CameraOverrideBase* ov, CameraStateType type, CameraTransitionData* t);
    virtual bool IsStateTransitioning() const { return false; }

    void TargetAdd(HandleTarget* entity);
    void TargetRemove(GameEntity* entity);
    void TargetRemoveAll();
    bool HasTargets() const { return targetList.Begin() && *targetList.Begin(); }
    void FrustumTargetAdd(HandleTarget* owner, const QVVector3& pos);
    void FrustumTargetRemove(GameEntity* owner);
    QVVector3 TargetGetAveragePos(QVPtrListDL<CameraTrackTarget>& list);
    QVVector3 TargetGetAveragePos() { return TargetGetAveragePos(targetList); }
    void CutsceneFadeOut(float time);
    void SetProjectionMatrix(Matrix* m, float fov, float nearPlane, float farPlane);
    void SetCameraState(CameraStateType type, float unused);
    void SetCameraStateEntity(CameraOverrideBase* ov, CameraTransitionData* t);
    CameraTransitionData* GetTransitionData(CameraOverrideBase* to);
    // The override of the current state, or null.
    CameraOverrideBase* GetCurrentOverride() const;
    CameraStateType GetCurrentStateType() const;

    // The blend of two camera data at weight t (t = 1 gives `to` exactly).
    static CameraData Tween(const CameraData& from, const CameraData& to, float t);

protected:
    // Asks a target what the camera should know of it; false when the
    // handle no longer points at an entity.
    static bool AskTarget(const GameEntityHandle& h, MsgGetCameraTargetInfo* info);
    CameraState* StateOf(CameraOverrideBase* ov);
};

// What a camera target answers, with the previous height kept while it jumps.
QVVector3 Camera_TargetPos(const MsgGetCameraTargetInfo& info, const QVVector3& previous);

extern Matrix gGlobalCameraMatrix;
extern Matrix gCameraViewProjectionMatrixForShadows;
extern float gGlobalCameraFOV;
