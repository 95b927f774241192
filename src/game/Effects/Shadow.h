#pragma once
// The shadow of an entity whose model carries shadow sub-objects: a
// silhouette volume drawn by the engine's shadow renderer, or, for entities
// flagged so, a blob laid on the ground below by the drop-shadow prop.
// Shadow_Draw walks all shadows once a frame.
#include "qv/math/QVVector3.h"

class QVProp;
struct QVModel;

class Shadow {
public:
    Shadow* pNext = nullptr;
    QVModel* pModel = nullptr;
    QVProp* pOwner = nullptr;
    bool bVisible = false;
    bool bCulled = false;
    bool bSkipVisTest = false;
    bool bDropShadow = false;
    bool bIgnoreDistTest = false;
    float projectionDistance = 1.0f;
    float closenessFactor = 1.0f;
    float volumeRadius = 0.0f;
    QVVector3 lightDir{0.0f, -1.0f, 0.0f, 0.0f};

    // Links the shadow when the model has shadow sub-objects; a light
    // direction of null is the default light.
    void Init(QVModel* model, QVProp* owner, float projectionDistance, QVVector3* lightDir, bool dropShadow);
    void Deinit();
    void Show(bool show);
    bool IsVisible() const { return bVisible; }
    void Draw(bool cameraCheck);
    bool CheckForShadowShift(float radius, QVVector3* dirToLight, float lightDistance, QVVector3* lightPos);
};

// The shadows of the frame: volumes, then the queued blobs.
void Shadow_Draw();
// The list of shadows, newest first (module state, read by tests).
extern Shadow* pShadowList;
