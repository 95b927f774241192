#pragma once
// Materials: named, shared descriptions of how a surface is drawn. Each one is
// a MatInfo record (engine defaults overlaid by the material's ".min" file)
// handed to a registered material type that builds the drawable material.
// Beside the shared core sit the per-frame texture updaters, the white
// material, the material-ID table of collision, and the graphics back end
// (selection, passes, transforms, immediate-mode vertices and fog).
#include "platform/Types.h"
#include "qv/core/QVResource.h"
#include "qv/math/QVVector4.h"

class Matrix;
class Texture;
class QVVector3;
class BoundingVolume;
struct QVMaterialTypeInfo;

// The material record; also the layout of a ".min" record (MinFormat.h gives
// the disc offsets, read and written field by field).
// Where each drawn batch sits: its matrix and bounding volume, by the
// locality index the back end hands out per draw.
struct QVMaterialLocality {
    const Matrix* matrix;
    const BoundingVolume* volume;
};
extern QVMaterialLocality QVMaterial_LocalityArray[256];

// A colour channel in 0..1 * 255 as a byte: NaN and below zero give 0.
inline u8 QVMaterial_ClampByte(float v) { return !(v > 0.0f) ? 0 : v >= 255.0f ? 255 : (u8)v; }

struct MatInfo {
    char name[32];
    char parentName[32];  // the material type that builds it
    char materialID[32];  // collision surface name
    char alias[32];       // base texture name
    char overlay[32];     // material drawn over this one
    char diffuseEnvMapName[32];
    union {
        char effectType[32];
        char bumpMapName[32];  // bump materials (materialType 7)
    };
    union {
        char subEffectType[32];
        char environmentMapName[32];
    };
    union {
        char water[32];
        char spacularMaskName[32];
    };
    float color[4];
    float textureMatrix[16];  // row vectors, translation in the fourth row
    s32 blendMode;            // 0 opaque, 1 additive, 2 subtractive, else alpha blend
    short materialType;       // texture-environment programme; 7 bump
    short bumpMapOverride;    // 7 in a file record forces materialType 7
    s8 cullMode;              // 0 none, 1 back faces, 2 front faces
    float alpharef;
    float animate[3];    // step u, step v, seconds per step
    float rotate[3];     // pivot u, pivot v, degrees per second
    float scroll[4];     // speed u, speed v, pause u, pause v
    float sinRotate[4];  // pivot u, pivot v, frequency, amplitude (degrees)
    float sinScroll[4];  // amplitude u, amplitude v, frequency u, frequency v
    float colorPulse[9]; // colour A, colour B, frequency
    float mipMapBias;
    float specular;
    s8 bumpSpecularOp;
    s8 invisible;
    s8 clampUV[2];
    s8 zwrite;
    s8 zread;
    s8 masked;
    s8 toonOutline;
    s8 noCollide;
    s8 pointSampling;
    s8 noDither;
    s8 noMipMapping;
    s8 glowMaterial;
    s8 glowPassThrough;
    s8 zgreater;
    s8 mixModelColor;
    unsigned long long parameterFlags;  // which field groups a file record sets
    u32 materialIdFlags;
};

struct QVMaterial : public QVResource {
    MatInfo* pParams;
    int referenceCount;
    QVMaterial* pNext;  // next in the same hash bucket
    int typeID;
    QVMaterialTypeInfo* pTypeInfo;
};

// A material type: builds materials of its name and runs their passes.
struct QVMaterialTypeInfo {
    const char* typeName;
    int typeID;
    int (*BEGIN)(QVMaterial*);
    int (*BEGIN_INTERNAL)();
    QVMaterial* (*INIT)(MatInfo*);
    void (*DESTROY)(QVMaterial*);
    void (*REGISTER)(void* platformData);
    void (*DEREGISTER)();
    void* pPlatformData;
};

struct QVMaterialTypeContainer {
    QVMaterialTypeInfo* pInfo;
    QVMaterialTypeContainer* pNext;
};

enum QVMaterialParameter : int {
    QVMP_CullMode = 0,
    QVMP_ClampU = 1,
    QVMP_ClampV = 2,
    QVMP_BlendMode = 3,
    QVMP_ZRead = 4,
    QVMP_ZWrite = 5,
    QVMP_Invisible = 6,
    QVMP_ZGreater = 7,
};

// One per-frame updater: function(material, data) with owned data.
struct QVMaterialUpdater {
    QVMaterial* material;
    void (*function)(QVMaterial*, void*);
    void* data;
    QVMaterialUpdater* prev;
    QVMaterialUpdater* next;
};

#define QVMATERIAL_BUCKETS 512

extern QVMaterial* materialList[QVMATERIAL_BUCKETS];
extern QVMaterialTypeContainer* gpQVMaterialTypeInfoList;
extern QVMaterialUpdater* pMaterialUpdaters;
extern QVMaterial* gpQVWhiteMaterial;

// ---- the shared core ----
void QVMaterial_InitModule();
void QVMaterial_DeinitModule();
// The bucket of a name: h = h * 17 + (c | 0x20) over its signed bytes, AND 511.
unsigned QVMaterial_HashName(const char* name);
void QVMatInfo_Init(MatInfo* info, const char* name);
// Converts a little-endian file record (544 bytes) into a MatInfo.
void QVMatInfo_Endian(MatInfo* out, const u8* record);
void QVMatInfo_Merge(MatInfo* dest, MatInfo* source);
// Creates or shares a material by name (reference counted).
QVMaterial* QVMaterial_Create(const char* name);
void QVMaterial_Destroy(QVMaterial* material);
// Drops one reference and clears the caller's pointer.
void QVMaterial_Destroy(QVMaterial** material);
// A loaded material by name usable from the working chunk, or null.
QVMaterial* QVMaterialInternal_Find(const char* name);
const char* QVMaterial_GetName(QVMaterial* material);
// The material's collision flag word.
unsigned int QVMaterial_GetMaterialID(QVMaterial* material);
const char* QVMaterial_GetEffectType(QVMaterial* material, const char** subType);
void QVMaterial_SetColor(QVMaterial* material, const QVVector4& colour);
void QVMaterial_SetTextureMatrix(QVMaterial* material, const Matrix* m);
void QVMaterial_SetParameter(QVMaterial* material, QVMaterialParameter parameter, int value);
// -1 for an unknown parameter; byte fields sign-extended.
int QVMaterial_GetParameter(QVMaterial* material, QVMaterialParameter parameter);
// The material's parameter record, or null.
MatInfo* QVMaterial_GetMatInfo(QVMaterial* material);
void QVMaterialInternal_AddUpdater(QVMaterial* material, void (*function)(QVMaterial*, void*), void* data);
void QVMaterialInternal_Update();
void QVMaterialInternal_AddTypeToList(QVMaterialTypeInfo* info);
void QVMaterialInternal_ClearContainerList();
void QVMaterial_LinkMaterial_QV2_Standard(bool);
void QVMaterial_LinkMaterial_QV2_FFTWater();
// Material-ID table "[_lastupdate_].tmp".
void QVMaterial_InitMaterialIDs();
void QVMaterial_DeinitMaterialIDs();
unsigned int QVMaterial_GetMaterialIDMask(const char* name);

// ---- the standard and FFT-water types ----
enum QVMat_QV2_Standard_MaterialType : int {};
short QVMat_QV2_SetMaterialType(QVMaterial* material, QVMat_QV2_Standard_MaterialType type);
void QVMat_QV2_SetAlphaRef(QVMaterial* material, float ref);
// The name of a standard material's base texture, or null.
const char* QVMat_QV2_GetBaseTexture(QVMaterial* material);
QVMaterial* QVMat_QV2_GetOverlay(QVMaterial* material);
void QVMaterial_QV2_ReplacePalette(QVMaterial* material, unsigned index);
void QVMat_QV2_SetGlowWeights(float weight64, float weight128);

// ---- the back end ----
struct GeometryTransformationInfo {
    u32 words[2];
};
extern QVMaterial* gpCurrentMaterial;
extern QVMaterial* gpPreviousMaterial;
extern QVVector4 gCurrentMaterialColorGC;
extern QVVector4 QVMaterial_GeometryColor;
extern bool QVMaterial_bFogEnabled;
extern float QVMaterial_fogNear, QVMaterial_fogFar;
extern u8 QVMaterial_fogColor[3];
extern bool QVMaterial_bUpdateFog;
extern GeometryTransformationInfo QVMaterial_TransformInfo;
extern const Matrix* QVMaterial_pAnimationMatrices;
extern int QVMaterial_CurrentLocalityIndex;
extern bool QVPrimitive_EnableOverBright;

// Selects a material for drawing; null resets the graphics state and selects
// the white material.
void QVMaterial_SetMaterial(QVMaterial* material);
QVMaterial* QVMaterialInternal_GetCurrent();
void QVMaterial_SetWhite();
int QVMaterial_Begin();
int QVMaterial_BeginInternal();
// Loads the model-view matrices for the next draw (null: the view alone).
void QVMaterial_SetLocalToWorld(const Matrix* localToWorld, float scale);
void QVMaterial_SetAnimationMatrices(const Matrix* matrices, int count);
void QVMaterial_SetGeometryTransformInfo(GeometryTransformationInfo* info);
void QVMaterial_SetGeometryColor(const QVVector4& colour);
// The blending of an opaque material's pass: drawn at a geometry alpha below
// one (a prop fading out, or faded for the camera) it blends by its alpha
// instead of covering what lies behind it.
void QVMaterial_SetOpaqueBlend(float geometryAlpha);
void QVMaterial_SetLocalities(const Matrix* matrices, const BoundingVolume* volumes, int count, int first);
void QVMaterial_UseLocality(int index);
void QVMaterial_RenderImmediateBegin(unsigned type, unsigned flags);
void QVMaterial_RenderImmediateEnd();
void QVMaterial_RenderVerticesBegin(int count);
void QVMaterial_RenderVerticesEnd();
enum VERTEX_COMPONENT : int {
    VC_POSITION = 0,
    VC_COLOR = 1,
    VC_NORMAL = 2,
    VC_TEXCOORD = 3,
    VC_BINORMAL = 11,
    VC_TANGENT = 12,
};
int QVMaterial_GetVertexComponentHandleFromType(VERTEX_COMPONENT component);
void QVMaterial_SetVertex4F(int component, float x, float y, float z, float w);
void QVMaterial_SetFogPlanes(float nearZ, float farZ);
void QVMaterial_SetFogColor(const QVVector4& colour);
bool QVMaterial_EnableFog(bool on);
// The view's colour render target changed: the active render batch takes it.
void UpdateRenderTarget(Texture* colour);
void QVMaterial_InitModule_PlatformSpecific();
// Sets vertex formats 1 and 5 as immediate-mode drawing reads them (start-up
// does; so does what changed them behind the renderer).
void QVMaterial_SetImmediateVertexFormats();
void QVMaterial_DeinitModule_PlatformSpecific();
// Calls GXSetZCompLoc only when the value changes.
void SetZCompLoc(u8 beforeTexture);
int QVMaterialInternal_GetBlendMode(QVMaterial* material);
// How many matrices the last QVMaterial_SetAnimationMatrices handed over.
extern int QVMaterial_nAnimationMatrices;
// The global render state's override material, or null when none is set.
QVMaterial* QVMaterial_GetOverrideMaterial();
// The material's type id (materials of one type share it), -1 for null.
int QVMaterial_GetTypeID(QVMaterial* material);
// The material's own colour record (white for null).
QVVector4 QVMaterial_GetColor(QVMaterial* material);

// ---- frame-buffer strip and glow ----
enum QVMat_Glow_Viewport : int { QVGV_Whole = 0, QVGV_Top = 1, QVGV_Bottom = 2 };
extern bool QV_HDR_IgnoreGlowMaterial;
// The back end's render-target switch and the frame-buffer strip it uses.
void QVMat_QV2_SetRenderTarget_480p(Texture* colour, Texture* depth);
void QVMat_QV2_GetRenderBufferOffset(int* x, int* y);
void QVMat_QV2_BackupFrameBuffer(int width, int height, int* x, int* y, bool saveAll, bool clear, bool leaveDepth);
void QVMat_QV2_RestoreFrameBuffer();
void QVMat_QV2_ApplyGlow(float threshold, QVMat_Glow_Viewport viewport);
