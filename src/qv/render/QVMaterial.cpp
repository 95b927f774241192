#include "qv/render/QVMaterial.h"
#include "qv/core/Debug.h"

void QVMaterial_InitModule() { PLACEHOLDER(); }
void QVMaterial_DeinitModule() { PLACEHOLDER(); }
void QVMaterialInternal_Update() { PLACEHOLDER(); }
void QVMaterial_SetMaterial(QVMaterial*) { PLACEHOLDER(); }
