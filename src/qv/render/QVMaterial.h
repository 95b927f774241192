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

// ---- what model drawing asks of the material layer ----
class QVVector4;
class BoundingVolume;
// The transform mode of the next mesh chunk: 1 rigid, 2 skinned, 3 blend shape.
struct GeometryTransformationInfo {
    int mode;
    int reserved;
};
extern GeometryTransformationInfo QVMaterial_TransformInfo;
extern const Matrix* QVMaterial_pAnimationMatrices;
extern int QVMaterial_nAnimationMatrices;
// The render state's override material (its first word), null when none.
QVMaterial* QVMaterial_GetOverrideMaterial();
// Non-zero while a pass (or an internal pass of the current pass) remains.
int QVMaterial_Begin();
int QVMaterial_BeginInternal();
void QVMaterial_SetGeometryColor(const QVVector4& colour);
void QVMaterial_SetGeometryTransformInfo(const GeometryTransformationInfo& info);
void QVMaterial_SetAnimationMatrices(const Matrix* matrices, int count);
// Parameter 6: the material is invisible.
int QVMaterial_GetParameter(QVMaterial* material, int parameter);
void QVMaterial_SetLocalities(const Matrix* localToWorld, const BoundingVolume* volume, int count, int index);
void QVMaterial_UseLocality(int index);
// The material's effect type name (and its sub-type), or null.
const char* QVMaterial_GetEffectType(QVMaterial* material, const char** subType);
// The material's type id (materials of one type share it).
int QVMaterial_GetTypeID(QVMaterial* material);
// The material bound by QVMaterial_SetMaterial, or null.
QVMaterial* QVMaterial_GetCurrent();
// The material's overlay material, or null.
QVMaterial* QVMaterial_GetOverlay(QVMaterial* material);
// The material's colour (gCurrentMaterialColorGC when bound).
QVVector4 QVMaterial_GetColor(QVMaterial* material);
