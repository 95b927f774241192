#pragma once
// The cameras as the rest of the game reaches them.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/math/QVVector3.h"

class GameEntity;
class Matrix;
class QVFrustum;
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
    // The camera's perspective projection for the current view.
    void SetProjectionMatrix(Matrix* m, float a, float b, float c);
};

enum CameraID { CAMID_Player = 0 };

class CameraManager {
    public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    float cameraZoomFrameWidth = 0.0f;
    float cameraZoomFrameHeight = 0.0f;
    float cameraZoomFrameHeightOffset = 0.0f;

    static CameraManager* Get();
    // The camera of that id, or null when none is set.
    Camera* GetCamera(CameraID id);
    // The camera being rendered.
    Camera* GetActiveCamera();
    // The frustum that keeps players in view and the mask of its planes in
    // use; null when there is none.
    QVFrustum* GetPlayerClampFrustum(unsigned int* mask);
    // Whether a feature camera is playing.
    bool IsFeatureCamPlaying();
};

// Debug drawing of a named target frustum.
class TargetFrustumManager : public Singleton<TargetFrustumManager> {
    public:
    TargetFrustumManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    static void DebugEnable(const char* name, bool enable);
};
