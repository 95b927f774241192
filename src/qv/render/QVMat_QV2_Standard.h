#pragma once
// The two material types: the standard material and the FFT-water material,
// their texture updaters and the pass state of the standard type.
#include "platform/GX.h"
#include "qv/math/QVVector3.h"
#include "qv/render/QVMaterial.h"

struct QVMat_QV2_Standard : public QVMaterial {
    Texture* pBaseTexture;
    QVMaterial* pOverlay;
    Texture* pBumpMap;
    Texture* pEnvironmentMap;
    Texture* pSpecularMask;
    Texture* pDiffuseEnvMap;

    // Programs one drawing pass for this material.
    void UsePass();
};

struct QVMat_QV2_FFTWater : public QVMaterial {
    Texture* pBaseTexture;
};

enum BumpMapLighting : int { BML_None = 0, BML_Specular = 1, BML_DiffuseOnly = 2, BML_Both = 3 };

extern QVMaterialTypeInfo QVMat_QV2_Standard_TypeInfo;
extern QVMaterialTypeInfo QVMat_QV2_FFTWater_TypeInfo;
extern float weight64, weight128;

QVMaterial* QVMat_QV2_Standard_INIT(MatInfo* info);
void QVMat_QV2_Standard_DESTROY(QVMaterial* m);
void QVMat_QV2_Standard_REGISTER(void*);
void QVMat_QV2_Standard_DEREGISTER();
int QVMat_QV2_Standard_BEGIN(QVMaterial* m);
int QVMat_QV2_Standard_BEGIN_INTERNAL();

void QVMat_QV2_FFTWater_REGISTER(void*);
void QVMat_QV2_FFTWater_DEREGISTER();
QVMaterial* QVMat_QV2_FFTWater_INIT(MatInfo* info);
void QVMat_QV2_FFTWater_DESTROY(QVMaterial* m);
int QVMat_QV2_FFTWater_BEGIN(QVMaterial* m);
int QVMat_QV2_FFTWater_BEGIN_INTERNAL();

// Texture updaters, run once a frame with gUpdateTimeDelta.
void Updater_Scroll(QVMaterial* m, void* data);
void Updater_SinScroll(QVMaterial* m, void* data);
void Updater_Rotate(QVMaterial* m, void* data);
void Updater_SinRotate(QVMaterial* m, void* data);
void Updater_Animate(QVMaterial* m, void* data);
void Updater_ColorPulse(QVMaterial* m, void* data);

// Lighting channels and point lights of a pass.
extern u8 QVMat_QV2_Standard_LightConfig;
extern u8 QVLight_OldLightMask;
extern QVVector4 mixedColor;
extern GXColor gMixedColor;
extern bool g_hackMaterialColor;
extern bool g_isGrass, g_lightUsingTEV;
void UpdateMixedColor();
void NewConfigureLighting(MatInfo* info, BumpMapLighting bump);
int HandleOmniLights();
void SetLight(const QVVector3& position, const QVVector4& colour, float radius, int slot);
// True when the model being drawn asks for point lights (bit 0 of its
// material effector mask); the model drawing sets it.
// Resets the pass state that the null material clears.
void QVMat_QV2_Standard_ResetLighting();

void ConfigureCulling(MatInfo* info);
void ConfigureTev(QVMat_QV2_Standard* m, BumpMapLighting bump);

// Frame-buffer strip helpers.
void DrawQuad(const QVVector3& min, const QVVector3& max, const QVVector3& uvMin, const QVVector3& uvMax,
              unsigned colour);
void DrawFilteredQuad(GXTexObj* texture, const QVVector3 kernel[4], const QVVector3& corner);
