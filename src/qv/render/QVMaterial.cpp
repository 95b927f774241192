#include "qv/render/QVMaterial.h"
#include "qv/core/Debug.h"

void QVMaterial_InitModule() { PLACEHOLDER(); }
void QVMaterial_DeinitModule() { PLACEHOLDER(); }
void QVMaterialInternal_Update() { PLACEHOLDER(); }
void QVMaterial_SetMaterial(QVMaterial*) { PLACEHOLDER(); }

QVMaterial* QVMaterial_Create(const char*) {
    PLACEHOLDER();
    return nullptr;
}
void QVMaterial_Destroy(QVMaterial*) { PLACEHOLDER(); }
void QVMaterial_SetParameter(QVMaterial*, QVMaterialParameter, int) { PLACEHOLDER(); }
MatInfo* QVMaterial_GetMatInfo(QVMaterial*) {
    PLACEHOLDER();
    return nullptr;
}
const char* QVMat_QV2_GetBaseTexture(QVMaterial*) {
    PLACEHOLDER();
    return nullptr;
}
QVMaterial* QVMaterialInternal_Find(const char*) {
    PLACEHOLDER();
    return nullptr;
}
unsigned int QVMaterial_GetMaterialID(QVMaterial*) {
    PLACEHOLDER();
    return 0;
}

void QVMaterial_SetLocalToWorld(const Matrix*, float) { PLACEHOLDER(); }
void UpdateRenderTarget(Texture*) { PLACEHOLDER(); }
void QVMat_QV2_SetRenderTarget_480p(Texture*, Texture*) { PLACEHOLDER(); }
void QVMat_QV2_GetRenderBufferOffset(int* x, int* y) {
    PLACEHOLDER();
    if (x) *x = 0;
    if (y) *y = 0;
}
void QVMat_QV2_BackupFrameBuffer(int, int, int* x, int* y, bool, bool, bool) {
    PLACEHOLDER();
    if (x) *x = 0;
    if (y) *y = 0;
}
void QVMat_QV2_RestoreFrameBuffer() { PLACEHOLDER(); }

// Stand-ins for the drawing state until the material layer keeps it: the
// setters store what model drawing hands over and each material gives one
// pass with one internal pass.
#include "qv/math/Matrix.h"
#include "qv/math/QVVector4.h"
GeometryTransformationInfo QVMaterial_TransformInfo = {0, 0};
const Matrix* QVMaterial_pAnimationMatrices = nullptr;
int QVMaterial_nAnimationMatrices = 0;
QVMaterial* QVMaterial_GetOverrideMaterial() {
    PLACEHOLDER();
    return nullptr;
}
static bool sInPass = false, sInInternal = false;
int QVMaterial_Begin() {
    PLACEHOLDER();
    sInPass = !sInPass;
    sInInternal = false;
    return sInPass ? 1 : 0;
}
int QVMaterial_BeginInternal() {
    PLACEHOLDER();
    sInInternal = !sInInternal;
    return sInInternal ? 1 : 0;
}
void QVMaterial_SetGeometryColor(const QVVector4&) { PLACEHOLDER(); }
void QVMaterial_SetGeometryTransformInfo(const GeometryTransformationInfo& info) {
    PLACEHOLDER();
    QVMaterial_TransformInfo = info;
}
void QVMaterial_SetAnimationMatrices(const Matrix* m, int count) {
    PLACEHOLDER();
    QVMaterial_pAnimationMatrices = m;
    QVMaterial_nAnimationMatrices = count;
}
int QVMaterial_GetParameter(QVMaterial*, int) {
    PLACEHOLDER();
    return 0;
}
void QVMaterial_SetLocalities(const Matrix*, const BoundingVolume*, int, int) { PLACEHOLDER(); }
void QVMaterial_UseLocality(int) { PLACEHOLDER(); }
const char* QVMaterial_GetEffectType(QVMaterial*, const char** subType) {
    PLACEHOLDER();
    if (subType) *subType = nullptr;
    return nullptr;
}
int QVMaterial_GetTypeID(QVMaterial*) {
    PLACEHOLDER();
    return -1;
}
QVMaterial* QVMaterial_GetCurrent() {
    PLACEHOLDER();
    return nullptr;
}
QVMaterial* QVMaterial_GetOverlay(QVMaterial*) {
    PLACEHOLDER();
    return nullptr;
}
QVVector4 QVMaterial_GetColor(QVMaterial*) {
    PLACEHOLDER();
    return QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
}
