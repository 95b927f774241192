#pragma once
// The model-level effects that need passes of their own: models queued to be
// drawn again with a material override or a fixed matrix and colour (force
// selection highlights, enveloped-model effects), glowing outlines round
// models, and cloak shimmers. Callers queue during the frame; the scene
// manager calls Draw(layer) at the start of each render layer, which draws
// and empties that layer's queue.
#include "game/Tools/Singleton.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector4.h"

struct QVModel;
struct QVMaterial;
class Texture;

// The render layers of the scene's passes as the queues know them.
enum QVRenderLayer {
    QVRL_Opaque = 0,
    QVRL_Outline = 1,
    QVRL_Alpha = 3,
};

// One cloaking actor's shimmer: its model drawn with the material while the
// alpha is strictly between 0 and 1.
struct CloakEffect {
    QVModel* pModel = nullptr;
    QVMaterial* pMaterial = nullptr;
    float fAlpha = 1.0f;
    CloakEffect* pNext = nullptr;
};

struct ModelDraw {
    QVMaterial* pOverride = nullptr;
    QVModel* pModel = nullptr;
    Matrix transform;
    QVVector4 colour;
};

struct OutlineModelDraw {
    QVModel* pModel = nullptr;
    QVVector4 colour;
};

#define NQSCREEN_LAYERS 4
#define NQSCREEN_QUEUE 10

class NQScreenEffectManager : public Singleton<NQScreenEffectManager> {
public:
    CloakEffect* pCloakEffect = nullptr;  // head of the list of shimmers
    ModelDraw modelDraw[NQSCREEN_LAYERS][NQSCREEN_QUEUE];
    int modelDrawSize[NQSCREEN_LAYERS] = {0, 0, 0, 0};
    OutlineModelDraw outlineModelDraw[NQSCREEN_QUEUE];
    int outlineModelDrawSize = 0;
    float fTime = 0.0f;
    Texture* pRenderTargetTexture = nullptr;
    QVMaterial* pRenderTargetMaterial = nullptr;
    QVMaterial* pSelectionRaysMat = nullptr;
    Texture* pMaskTargetTexture = nullptr;
    QVMaterial* pMaskTargetMaterial = nullptr;
    QVMaterial* pForceTargetOverrideMat = nullptr;

    NQScreenEffectManager() { pInstance = this; }
    ~NQScreenEffectManager() {
        if (pInstance == this) pInstance = nullptr;
    }
    void Init();
    void Deinit();
    void Update();
    // The passes of a render layer: 0 the queued models, 1 the outlines, 3
    // the queued alpha models, 4 the cloak shimmers.
    void Draw(int pass);
    // Around the world's draw; nothing to do there.
    void PreDraw() {}
    void PostDraw() {}
    // Queues the model with its present matrix and colour for the layer's pass.
    void DrawModel(QVModel* model, bool, QVRenderLayer layer, QVMaterial* overrideMat);
    // Queues a coloured outline of the model for this frame.
    void DrawOutline(QVModel* model, const QVVector4& colour);
    // A new shimmer at the head of the list; its creator sets the model and material.
    CloakEffect* CreateCloakEffect();
    // Unlinks and frees the shimmer and clears the pointer.
    void DestroyCloakEffect(CloakEffect** effect);

    void DrawModels(int layer);
    void DrawBelowWater();
    void DrawLast();
    void DrawVeryLast();
    void DrawOutlineInternal(QVModel* model, const Matrix* m, const QVVector4& colour);
};
