#pragma once
// Materials.
struct QVMaterial;
void QVMaterial_InitModule();
void QVMaterial_DeinitModule();
void QVMaterialInternal_Update();
void QVMaterial_SetMaterial(QVMaterial* material);
