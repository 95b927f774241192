#pragma once
// Materials.
struct QVMaterial;
void QVMaterial_InitModule();
void QVMaterial_DeinitModule();
void QVMaterialInternal_Update();
void QVMaterial_SetMaterial(QVMaterial* material);
class Matrix;
class Texture;
// Loads the model-view matrices for the next draw (null: the view alone).
void QVMaterial_SetLocalToWorld(const Matrix* localToWorld, float scale);
// The view's colour render target changed: the active render batch takes it.
void UpdateRenderTarget(Texture* colour);
// The back end's render-target switch and the frame-buffer strip it uses.
void QVMat_QV2_SetRenderTarget_480p(Texture* colour, Texture* depth);
void QVMat_QV2_GetRenderBufferOffset(int* x, int* y);
void QVMat_QV2_BackupFrameBuffer(int width, int height, int* x, int* y, bool saveAll, bool clear, bool leaveDepth);
void QVMat_QV2_RestoreFrameBuffer();
// Material parameters: 0 cull mode (0: no culling), 1 and 2 texture clamping in u and v.
enum QVMaterialParameter : int;
// Creates or shares a material by name (reference counted); a movie texture of
// that name becomes its texture.
QVMaterial* QVMaterial_Create(const char* name);
void QVMaterial_Destroy(QVMaterial* material);
void QVMaterial_SetParameter(QVMaterial* material, QVMaterialParameter parameter, int value);

// A material's parameter record: the fields the prop descriptors touch.
struct MatInfo {
    unsigned short materialType;
    unsigned long long parameterFlags;
};
// The material's parameter record, or null.
MatInfo* QVMaterial_GetMatInfo(QVMaterial* material);
// The name of a standard material's base texture, or null.
const char* QVMat_QV2_GetBaseTexture(QVMaterial* material);
// A loaded material by name, or null.
QVMaterial* QVMaterialInternal_Find(const char* name);
// The material's collision flag word.
unsigned int QVMaterial_GetMaterialID(QVMaterial* material);
