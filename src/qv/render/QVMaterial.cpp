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
