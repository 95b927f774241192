#pragma once
// Skeletal animation: shared animation templates (".anm" images with their
// ".ang" key values, see AnimFormat.h), animation instances that sample them
// lazily into per-node poses, node matrices with custom node matrices and a
// matrix cache, and the pool that lends custom-matrix arrays.
#include "platform/Types.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVQuaternion.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"
#include "qv/core/QVResource.h"
#include "qv/file/QV3Resource.h"

// What the engine keeps of one node of a loaded image: its fields read once
// through the big-endian accessors, its key list resolved to an address.
struct AnimTemplateNode {
    QVVector4 origin;    // pivot (x, y, z) and its homogeneous weight w
    const char* pName;   // inside the image ("" when the file gives none)
    const u8* pKeys;     // inside the image; null for an unknown key kind
    int nmbrOfKeyFrames;
    int parent;          // -1 for a root
    int cache;
    int frameDataType;   // 0 TRSI, 1 RI, 2 R3D, others never sampled
    int blendShapeLinked;  // channel evaluated with this node, -1 none
};

// One blend-shape channel (its little-endian table is read as it is stored).
struct AnimTemplateBlendShape {
    const char* pName;
    const u8* pKeys;     // little-endian keys inside the image
    int nmbrOfKeyFrames;
    int cache;
    int weightRange;
    int nodeIndex;       // 255 none
};

// One value cache: where its entries lie in the .ang image.
struct AnimTemplateCache {
    int vCacheOffset;
    int vDataCount;
    int dataSize;
};

// One loaded ".anm", shared by name. The image stays byte for byte as it was
// read; the tables beside it are what the engine reads it through.
class AnimationTemplate : public QVResource {
public:
    int referenceCount;
    const u8* pAnimData;      // the .anm image
    int animDataSize;
    AnimationTemplate* pNext;
    AnimationTemplate* pPrev;
    const u8* pKeyframeFile;  // the .ang image, null until an instance loads it
    int keyframeFileSize;
    int nmbrOfNodes;
    int nmbrOfCaches;         // 0 when the image has no cache table
    int nmbrOfFrames;
    int nmbrOfBlendShapes;
    AnimTemplateNode* pNodes;
    AnimTemplateBlendShape* pBlendShapes;
    AnimTemplateCache* pCaches;

    // An entry of a cache in the .ang image (the image must be loaded).
    const u8* CacheEntry(int cache, int index, int entrySize) const {
        return pKeyframeFile + pCaches[cache].vCacheOffset + index * entrySize;
    }
};

// The shared template of that name (loaded when needed), one reference more;
// null (with a message naming the file) when the .anm is missing or damaged.
AnimationTemplate* CreateTemplate(const char* name);
// Loads the template's .ang when it has none yet; false (with a message) when
// it is missing or does not fit the template.
bool AnimationTemplate_LoadKeys(AnimationTemplate* t);
// Drops one reference; the last frees the template and both images.
void AnimationTemplate_Release(AnimationTemplate* t);

enum AnimMatrixCacheMode {
    AMCM_None = 0,
    AMCM_WorldSpace = 1,
};

enum AnimationMatrixPosition {
    AMP_None = 0,
    AMP_PreMultiply = 1,
    AMP_PostMultiply = 2,
    AMP_PostParent = 3,
    AMP_Replace = 4,
    AMP_ReplaceWorld = 5,
};

struct BlendShapeState {
    int subObjectIndex;
    int nmbrOfTargets;
    float weights[16];
};

#define ANIMATION_MAX_TEMPLATES 4
#define ANIMATION_MAX_NODES 128

class Animation {
public:
    struct FrameInstance {
        enum : u16 {
            frameCalculated = 0x8000,     // the pose includes the current target
            boneRelativeCustom = 0x4000,  // the custom matrix turns about the pivot
        };
        QVVector3 position;
        QVVector4 rotation;  // quaternion x, y, z, w
        QVVector3 scale;
        const QVVector4* pOrigin;
        u16 lastBSearchLeft;
        u16 flags;
        float targetFrame;
        float targetWeight;
        int matrixPosition;  // AnimationMatrixPosition
    };

    AnimationTemplate* pTemplates[ANIMATION_MAX_TEMPLATES];
    int nTemplates;
    Matrix* pCustomMatrices;
    Matrix* pCachedMatrices;
    BlendShapeState* pBlendShapeStates;
    int matCacheMode;
    bool cacheDirty;
    int lveNodeIdx;
    FrameInstance* frames;  // nmbrOfNodes of them, in the same block

    // A new instance over the template of that name (cut at its first ".");
    // null when the template or its key file cannot be loaded.
    static Animation* Create(const char* name, int cacheMode);
    void Destroy();

    void Tween(float frame, float weight);
    void TweenNode(float frame, float weight, int node, bool doFrame, bool doBlend);
    QVVector3 GetPositionalOffset(float frame);
    void BuildQuaternion(QuatRotation& out, int node, int ancestor);

    int GetNmbrOfNodes() const;
    int GetNodeParentIndex(int node) const;
    const char* GetNodeName(int node) const;
    QVVector4 GetNodeOrigin(int node) const;
    AnimationTemplate* GetTemplate() const { return pTemplates[0]; }

    // Brings one node's pose up to its target.
    void CalculateFrame(FrameInstance* frame, int node, bool doFrame, bool doBlend);
    // Samples a node's keys of a template at time t into `out` (starting from,
    // and updating, out's search hint).
    void InterpolateFrame(FrameInstance* out, const AnimationTemplate* t, int node, float time);
    // Evaluates channel b into `state` (null: a module scratch state).
    BlendShapeState* CalculateBlendShape(int b, BlendShapeState* state);

    // Node matrices (see the .cpp for the pass).
    Matrix* CalculateMatrices(Matrix* out, int count, short* nodes, const Matrix* parent);
    void CalculateNodeMatrix(Matrix* out, int node, const Matrix* parent);
    void ConvertFrameToMatrix(Matrix* out, int node);
    void SetCustomMatrix(int node, const Matrix* m, AnimationMatrixPosition position, bool boneRelative);
    void SetNodeMatrix(int node, const Matrix* m, bool replace);
    bool EnableCustomMatrices(bool enable, bool fromPool);

private:
    AnimationTemplate* ChooseTemplate(float t) const;
    void Target(int node, float t, float w, bool doFrame, bool doBlend);
};

void Animation_InitModule();
void Animation_DeinitModule();
bool QVAnimation_IsAvailable(const char* name);

void QVAnimation_TweenNode(Animation* anim, float frame, float weight, int node);
int QVAnimation_GetNmbrOfNodes(Animation* anim);
int QVAnimation_GetNodeParentIndex(Animation* anim, int node);
const char* QVAnimation_GetNodeName(Animation* anim, int node);
int QVAnimation_GetNodeIndex(Animation* anim, const char* name);
void QVAnimation_CalculateNodeMatrix(Animation* anim, Matrix* out, int node, const Matrix* parent);
void QVAnimation_OverrideNodeMatrix(Animation* anim, int node, const Matrix* m);

// Lends custom-matrix arrays from one block: numInstances borrowers of
// maxNodes matrices each.
class QVCustomMatrixPool {
public:
    static bool bInitialised;
    static void* pUniquePool;
    static int numInstances;
    static int maxNodes;
    static Matrix* pMatrixMem;
    static Animation** pAllocatedMatrixSlots;

    static void Init(int numInstances, int maxNodes);
    static void Deinit();
    static Matrix* RequestMatrices(Animation* anim, int nodeCount);
    static void ReleaseMatrices(Matrix* m);
    static bool IsCustomMatrixPool(Matrix* m);
};

// The templates now loaded (most recent first): the module's list head.
AnimationTemplate* Animation_GetTemplateList();
