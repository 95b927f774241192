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
