#pragma once
// Models: shared templates loaded from "<name>.mdl" and "<name>.mdg" (see
// MdlFormat.h), instances placed in the world, matrices of their nodes and
// reference points, and their drawing.
#include "platform/Types.h"
#include "qv/core/QVResource.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVFrustum.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Animation;
struct QVMaterial;
struct QVModel;
struct QVModelSLW;
struct ModelCloth;
class QVCloth;
struct QVDynamicBoneTemplate;

// Sub-object sets of a model instance.
enum SubObjectType : int {
    SOT_Mesh = 0,
    SOT_Shadow = 1,
    SOT_Cloth = 2,
};

// A mesh sub-object of a template, read from its 64-byte record.
struct SubObject {
    BoundingVolume volume;
    QVVector3 origin;
    const char* pName;
    const char* pOptions;
    u8 type;
    u8 boneCount;
    s16 matrixIndex;
    u16 content;
    u16 blendshapePalette;
};

// A reference point of a template, read from its record.
struct RefPoint {
    QVVector4 position;  // w: radius
    const char* pName;
    s8 matrixIndex1;
    s8 matrixIndex2;
    u8 type;
    u8 customer;
    float weight;
    s16 materialIndex;
    s16 reserved;
    Matrix orientation;  // when type is non-zero
    float shape[2];      // types 1, 3, 4: sphere radius; capsule length, radius; plane half-extents
    float size;          // model particles: the quad's edge length
};

// A custom-data entry of a template.
struct CustomDataEntry {
    u16 type;
    u32 offset;  // of the data inside the .mdl, 0 none
    s32 count;
    s32 extra;
    const u8* pCustomData;  // resolved, null for none
};

// One loaded template. The file images stay as they were read; the tables
// here are what the engine reads them through.
struct QVModelTemplate : public QVResource {
    int referenceCount;
    int templateDataSize;
    unsigned int destroyDrawCounter;
    u8* pTemplateData;  // the .mdl image
    int mdlSize;
    int modelParticleCount;
    RefPoint** ppModelParticles;  // into ppRefPoints
    QVModelTemplate* pNext;
    QVModelTemplate* pPrev;
    CustomDataEntry* pShadowEntry;
    bool bHasGrassEffect;
    void* pGrassModelData;

    QVDynamicBoneTemplate* pDynamicBones;  // the type-7 data read into host order, on first use
    // The material slot of every batch of every cloth descriptor, in order
    // (the file's 4-byte slots cannot hold a host pointer); null without cloth.
    QVMaterial** ppClothBatchMaterials;
    u8* pGuts;  // the .mdg image (or its rewrite for grass), null when missing
    int nmbrOfSubObjects, nmbrOfMaterials, nmbrOfAnimNodes, nmbrOfRefPoints, nmbrOfCustomDataEntries,
        nmbrOfMeshChunks;
    BoundingVolume volume;
    SubObject* pSubObjects;
    QVMaterial** ppMaterials;
    RefPoint* pRefPoints;
    RefPoint** ppRefPoints;
    CustomDataEntry* pCustomDataEntries;
    u32* pMeshChunkOffsets;  // nmbrOfMaterials * nmbrOfSubObjects offsets into pGuts

    // The mesh chunk of (material, sub-object), null when there is none.
    const u8* MeshChunk(int m, int s) const {
        if (!pGuts) return nullptr;
        u32 off = pMeshChunkOffsets[m * nmbrOfSubObjects + s];
        return off ? pGuts + off : nullptr;
    }
    // The first custom-data entry of a type, or null.
    CustomDataEntry* FindCustomData(int type) const;
};

// A placed model. Types: 0 bare (template only), 1 simple, 2 full.
struct QVAttachment {
    void* pTarget;
    u32 typeAndIndex;  // type in the top 4 bits, index in the low 28
    int Type() const { return (int)(typeAndIndex >> 28); }
    int Index() const { return (int)(typeAndIndex & 0x0FFFFFFF); }
    void Set(void* target, int type, int index) {
        pTarget = target;
        typeAndIndex = ((u32)type << 28) | ((u32)index & 0x0FFFFFFF);
    }
};

enum : u16 {
    QVMF_TypeMask = 0xE000,
    QVMF_TypeShift = 13,
    QVMF_ToBeDestroyedMask = 0x1800,
    QVMF_ToBeDestroyedShift = 11,
    QVMF_OwnsAnimation = 0x0400,
    QVMF_Scissoring = 0x0200,
    QVMF_TrivialRejection = 0x0100,
    QVMF_CollisionTracking = 0x0080,
    QVMF_LocalToWorldIdentity = 0x0040,
    QVMF_AllSimple = 0x0020,
    QVMF_AllPrelit = 0x0010,
    QVMF_StdMatsUsed = 0x0008,
    QVMF_ToonRender = 0x0004,
    QVMF_IsBlob = 0x0002,
    QVMF_OwnInstance = 0x0001,
};

struct QVModel {
    QVModelTemplate* pTemplate;
    u16 flags;
    u16 unusedMaterialsMask;
    union {
        QVModel* pDeathRowNext;
        QVAttachment* pAttachment;
    };
    void* pCollision;

    int Type() const { return (flags & QVMF_TypeMask) >> QVMF_TypeShift; }
    int ToBeDestroyed() const { return (flags & QVMF_ToBeDestroyedMask) >> QVMF_ToBeDestroyedShift; }
};

// The instance block of types 1 and 2.
struct QVModelInstance : QVModel {
    Matrix world;
    QVVector4 colour;
    QVVector4 spare;
    Animation* pAnimation;
    QVMaterial** ppMaterials;  // in use: the template's or the own copy
    ModelCloth* pCloth;
    u8* pSubObjectFlags;       // mesh sub-objects, then shadow sub-objects
    u8* pBlendShapeMap;        // per mesh sub-object, 0xFF none
    Matrix** ppLocalMatrices;  // per mesh sub-object
};

// An instance's own record, and whether a model is an instance (types 1 and
// 2) rather than a template.
inline QVModelInstance* QVModel_Inst(const QVModel* m) { return (QVModelInstance*)m; }
inline bool QVModel_HasBlock(const QVModel* m) { return m && (m->Type() == 1 || m->Type() == 2); }

void QVModel_InitModule();
void QVModel_InitModulePlatformSpecific();
// Sets vertex formats 0 and 2 as model geometry is read (start-up does; so
// does what changed them behind the renderer).
void QVModel_SetVertexFormats();
void QVModel_UnpackTemplatePlatformSpecific(QVModelTemplate* t);
void QVModel_DeinitModule();
void QVModel_RemoveDestroyedModels();
// The loaded templates, most recent first.
QVModelTemplate* QVModel_GetTemplateList();
// Why the last model file was refused (host: tools and tests).
const char* QVModel_GetLastLoadError();
// Models waiting on the death row, most recent first.
QVModel* QVModel_GetDeathRow();

// Creates a model instance from the named template (and animation), sharing
// or loading the template; flags' low 3 bits are the instance type, 0x40 an
// own material table, 0x80 passed to the animation, 0x100 no cloth, 0x200
// grass geometry without normals. Null when the model cannot be made.
QVModel* QVModel_Create(const char* name, const char* animation, int flags, QVModelSLW* slw);
// Queues the instance for destruction (freed on the third death-row pass).
void QVModel_Destroy(QVModel* model);
// A template of that name is loaded and usable from the working chunk.
bool QVModel_IsAvailable(const char* name);
// Rewrites a grass model's geometry without vertex normals.
void QVModel_StripGrassNormals(QVModelTemplate* t, const char* name);

const char* QVModel_GetName(const QVModel* model);
Animation* QVModel_GetAnimation(const QVModel* model);
// The volume of the whole model for an index below 0, else of a mesh sub-object.
BoundingVolume* QVModel_GetBoundingVolume(const QVModel* model, SubObjectType type, int index);
Matrix* QVModel_GetWorldMatrix(QVModel* model);
const Matrix* QVModel_GetWorldMatrix(const QVModel* model);
void QVModel_SetWorldMatrix(QVModel* model, const Matrix& matrix);
const QVVector3* QVModel_GetPosition(const QVModel* model);
void QVModel_SetPosition(QVModel* model, const QVVector3& position);
void QVModel_SetRotation(QVModel* model, const QVVector3& angles);
bool QVModel_IsAtIdentity(const QVModel* model);
const QVVector4* QVModel_GetColor(const QVModel* model);
void QVModel_SetColor(QVModel* model, const QVVector4& colour);
void QVModel_SetAlpha(QVModel* model, float alpha);
void QVModel_EnableScissoring(QVModel* model, bool on);
void QVModel_CalculateCentre(const QVModel* model, QVVector3* out);

int QVModel_GetNmbrOfRefPoints(const QVModel* model);
bool QVModel_RefPointExists(const QVModel* model, const char* name, int* index);
int QVModel_GetRefPointIndex(const QVModel* model, const char* name);
const char* QVModel_GetRefPointName(const QVModel* model, int i);
float QVModel_GetRefPointRadius(const QVModel* model, int i);
int QVModel_GetRefPointType(const QVModel* model, int i);
const RefPoint* QVModel_GetRefPointData(const QVModel* model, int i);
// Copies the point's record without its orientation and size.
void QVModel_GetRefPointData(const QVModel* model, int i, RefPoint* out);

int QVModel_GetNmbrOfSubObjects(const QVModel* model, SubObjectType type);
const char* QVModel_GetSubObjectName(const QVModel* model, SubObjectType type, int i);
bool QVModel_SubObjectExists(const QVModel* model, SubObjectType set, const char* name, int* index);
int QVModel_GetSubObjectIndex(const QVModel* model, SubObjectType set, const char* name);
bool QVModel_IsSubObjectEnabled(const QVModel* model, SubObjectType set, int index);
void QVModel_EnableSubObject(QVModel* model, SubObjectType set, int index, bool enable, unsigned char mask);
void QVModel_EnableOnlySubObject(QVModel* model, SubObjectType set, int index, bool enable, unsigned char mask);
unsigned char QVModel_GetSubObjectFlag(const QVModel* model, SubObjectType set, int index);
const QVVector3* QVModel_GetSubObjectOrigin(const QVModel* model, SubObjectType set, int index);
// Stores the pointer (the caller keeps the matrix alive; null removes it).
void QVModel_SetSubObjectLocalMatrix(QVModel* model, SubObjectType set, int index, Matrix* m);

int QVModel_GetNmbrOfMaterials(const QVModel* model);
// The instance's override of material i unless templateOnly, else the template's.
QVMaterial* QVModel_GetMaterial(const QVModel* model, int i, bool templateOnly);
void QVModel_SetMaterialOverride(QVModel* model, int i, QVMaterial* material);
QVMaterial* QVModel_SetMaterial(QVModel* model, int i, QVMaterial* material);
int QVModel_GetNmbrOfSubObjectMaterials(const QVModel* model, SubObjectType set, int s);
QVMaterial* QVModel_GetSubObjectMaterial(const QVModel* model, SubObjectType set, int s, int k);
void QVModel_CalculateUnusedMaterialsMask(QVModel* model);
void QVModel_SetupUnusedMaterialsMask(QVModel* model, const unsigned short* list);

ModelCloth* QVModel_GetCloth(const QVModel* model);
QVCloth* QVModel_GetClothSubObject(const QVModel* model, int i);
void QVModel_UpdateCloth(QVModel* model);
void QVModel_EnableClothUpdate(QVModel* model, bool on);
void QVModel_UpdateClothMaterials(QVModel* model);
// Builds the cloths of a new instance (called by QVModel_Create).
void QVModel_SetupCloth(QVModel* model);
// The material resolved for batch `batch` of cloth `cloth` of the model's template, or null.
QVMaterial* QVModel_GetClothBatchMaterial(const QVModel* model, int cloth, int batch);

// Matrices of nodes, reference points and sub-objects. Results that point at
// the module's scratch matrix are valid until the next call.
void QVAttachment_CalculateMatrix(const QVAttachment* att, Matrix* out, const Matrix* local);
const Matrix* QVModel_CalculateParentMatrix(const QVModel* model, Matrix* scratch);
void QVModel_CalculateNodeWorldMatrix(const QVModel* model, int node, Matrix* out);
void QVModel_CalculateNodeWorldPosition(const QVModel* model, int node, QVVector3* out);
bool QVModel_GetRefPointMatrix(const QVModel* model, int index, Matrix* out, bool world);
void QVModel_CalculateRefPointWorldPosition(const QVModel* model, int index, QVVector3* out);
void QVModel_CalculateRefPointWorldMatrix(const QVModel* model, int index, Matrix* out);
void QVModel_CalculateSubObjectLocalToWorldMatrix(const QVModel* model, SubObjectType set, int s, Matrix* out);

// Drawing.
struct QVModel_Blob {
    Matrix matrix;
    QVVector4 colour;
    int subObject;
};
// Draws the model; list: a u16 count and count u16 sub-object indices (top bit ignored), or null.
void QVModel_Draw(const QVModel* model, const unsigned short* list);
void QVModel_DrawModelParticles(const QVModel* model, const Matrix* nodeMatrices);
void QVModel_BlobPreprocess(QVModel* model);
void QVModel_BlobBegin(const QVModel* model);
void QVModel_BlobDraw(const QVModel* model, int count, const QVModel_Blob* blobs);

extern bool QVMaterialGC_bForceSkinnedVertexFormat;
// 3 while QVModel_Draw draws a model's meshes and cloth, 0 otherwise; the
// material pass reads bit 0 (choose the point lights near the drawn object).
extern int gpQVcurrentMaterialEffectorMask;
extern float* QVModel_pBlendShapeWeights;
extern int QVModel_BlendShapeTargets;

// Decodes the vertices of a chunk for code that builds geometry from a model.
struct MeshChunkExplorer {
    int stripIndex;
    int stripCount;
    int vertexCount;
    bool keptFirstVertex;
    QVVector3 position;
    QVVector3 normal;
    QVVector4 colour;
    float texCoord[2];
    QVVector3* pPosition;
    QVVector3* pNormal;
    float* pTexCoord;
    QVVector4* pColour;
    // Private.
    const QVModel* pModel;
    const QVModelTemplate* pTemplateData;
    const u8* pChunk;
    int flags;
    const u8* pCursor;
    bool b15;
    bool bSkinned;
    const u8* pColours;
    const u8* pPositions;
    const u8* pTexCoords;
};
enum { MCE_Position = 1, MCE_Normal = 2, MCE_TexCoord = 4, MCE_Colour = 8 };
MeshChunkExplorer* QVModel_ExploreBegin(const QVModel* model);
void QVModel_ExploreMeshChunk(MeshChunkExplorer* e, int material, int subObject, int flags);
void QVModel_ExploreCalculateVertex(MeshChunkExplorer* e, int i);
bool QVModel_ExploreNextStrip(MeshChunkExplorer* e);
void QVModel_ExploreEnd(MeshChunkExplorer* e);
