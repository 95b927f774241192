#pragma once
// The cameras as the rest of the game reaches them.
#include "game/GameSystems/ShellPlaceholder.h"
#include "qv/math/QVVector3.h"

class GameEntity;
struct QVMessage;
typedef GameEntity CameraOverride;
struct CameraTransitionData;

class Camera {
public:
    QVVector3 m_vUp;
    float m_fMinAITargetRange = 0.0f;
    float m_fMaxAITargetRange = 0.0f;

    void Message(QVMessage* msg);
    void TargetRemoveAll();
    void TargetAdd(GameEntity* entity);
    CameraTransitionData* GetTransitionData(CameraOverride* override);
    void SetAndSuspendLastCameraStateEntity(CameraOverride* override, CameraTransitionData* transition);
};

enum CameraID { CAMID_Player = 0 };

class CameraManager {
    SHELL_MANAGER_BODY(CameraManager)
    float cameraZoomFrameWidth = 0.0f;
    float cameraZoomFrameHeight = 0.0f;
    float cameraZoomFrameHeightOffset = 0.0f;

    static CameraManager* Get();
    // The camera of that id, or null when none is set.
    Camera* GetCamera(CameraID id);
};

// Debug drawing of a named target frustum.
class TargetFrustumManager : public Singleton<TargetFrustumManager> {
    SHELL_MANAGER_BODY(TargetFrustumManager)
    static void DebugEnable(const char* name, bool enable);
};
