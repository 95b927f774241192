/*
 * Loads skeletal animations, shares their data between instances and turns a time and a weight
 * into node matrices. CreateTemplate keeps a reference-counted template over the checked .anm
 * image, AnimationTemplate_LoadKeys adds the .ang, and an Animation holds a pose of its own on
 * top. Tween and TweenNode record a target frame and weight per node; CalculateFrame samples the
 * keys later, when CalculateMatrices needs the node or a further partial target arrives.
 * CalculateMatrices then combines each needed node's local matrix with its custom matrix and its
 * parent. Passes share static scratch arrays, so a result left there lasts only until the next
 * pass.
 */
#include "qv/render/Animation.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/OS.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/file/QVArchive.h"
#include "qv/render/AnimFormat.h"

namespace {

// The module's state: the loaded templates and the scratch space of matrix
// passes (a pass given no output array leaves its result here).
struct AnimationModule {
    // Head of a doubly linked list; new templates go in front.
    AnimationTemplate* pTemplates;
    // Indexed by node number, so ANIMATION_MAX_NODES must cover the largest node count a template
    // can have.
    Matrix scratch[ANIMATION_MAX_NODES];
    // Value 1 marks a node the caller asked for, value 2 the parent of a marked node; a node can
    // carry both.
    u16 scratchFlags[ANIMATION_MAX_NODES];
    // Receives the result of CalculateBlendShape calls made without a state; the next such call
    // overwrites it.
    BlendShapeState scratchState;
};
AnimationModule sAnim;

bool EndsWithNoCase(const char* s, const char* suffix) {
    int n = (int)strlen(s), m = (int)strlen(suffix);
    // The length test comes first, so that s + n - m cannot point before the string.
    return n >= m && Str_CompareIgnoreCase(s + n - m, suffix) == 0;
}

// Name of a field inside the image, "" for none.
const char* ImageName(const u8* img, s32 stored) { return stored < 1 ? "" : (const char*)img + stored; }

// The names and .anm key pointers in the template point into pAnimData, so none of them may be
// used once this has run.
void FreeTemplate(AnimationTemplate* t) {
    QVArchive_FreeBuffer((void*)t->pKeyframeFile);
    QVArchive_FreeBuffer((void*)t->pAnimData);
    QVHeap_FreeAny(t);
}

// Frame number of key k of a key list.
inline int KeyFrame(const u8* keys, int k, int keySize) { return ReadBE16(keys + k * keySize); }
// Blend keys are little-endian, unlike node keys, so the two readers are not interchangeable.
inline int BlendKeyFrame(const u8* keys, int k) { return ReadLE16(keys + k * ANM_BLENDKEY_SIZE); }

// Left key of the pair around t: lo = 0, hi = n - 1, halved until adjacent.
template <class FrameOf>
int SearchKeys(int n, float t, FrameOf frameOf) {
    // Needs n >= 2. The result is at most n - 2, so key lo + 1 exists, and a t outside the keys
    // gives the first or the last pair. For frames 0, 10, 20, 30 and t = 12, m = 1 moves lo to 1,
    // m = 2 moves hi to 2, and the result is 1.
    int lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        int m = (lo + hi) / 2;
        if ((float)frameOf(m) > t)
            hi = m;
        else
            lo = m;
    }
    return lo;
}

// The TRSI pair blend: positions and scales linearly, rotations along the
// shorter arc, normalised.
void BlendPose(QVVector3& pos, QVVector4& rot, QVVector3& scale, const QVVector3& bp, const QVVector4& br,
               const QVVector3& bs, float u) {
    pos = QVVector3(pos.x + (bp.x - pos.x) * u, pos.y + (bp.y - pos.y) * u, pos.z + (bp.z - pos.z) * u);
    scale = QVVector3(scale.x + (bs.x - scale.x) * u, scale.y + (bs.y - scale.y) * u, scale.z + (bs.z - scale.z) * u);
    float d = rot.x * br.x + rot.y * br.y + rot.z * br.z + rot.w * br.w;
    float a = 1.0f - u;
    // q and -q are the same rotation, so with a negative dot product the first quaternion is
    // negated to take the shorter way. For rot.w = 1, br.w = -1 and u = 0.5 this gives -0.5 - 0.5
    // = -1, where a plain blend would give 0 and leave no length to divide by.
    QVVector4 q = d >= 0.0f ? QVVector4(rot.x * a + br.x * u, rot.y * a + br.y * u, rot.z * a + br.z * u, rot.w * a + br.w * u)
                            : QVVector4(br.x * u - rot.x * a, br.y * u - rot.y * a, br.z * u - rot.z * a, br.w * u - rot.w * a);
    float len = sqrtf(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    rot = QVVector4(q.x / len, q.y / len, q.z / len, q.w / len);
}

// The pivot transformed by M, its fourth value as the weight of row 3.
QVVector3 PivotThrough(const QVVector4& o, const Matrix& M) {
    // Vectors are rows here and row 3 is the translation: with o.w = 1 the pivot moves as a point,
    // with 0 the translation has no effect.
    return QVVector3(o.x * M.m[0][0] + o.y * M.m[1][0] + o.z * M.m[2][0] + o.w * M.m[3][0],
                     o.x * M.m[0][1] + o.y * M.m[1][1] + o.z * M.m[2][1] + o.w * M.m[3][1],
                     o.x * M.m[0][2] + o.y * M.m[1][2] + o.z * M.m[2][2] + o.w * M.m[3][2]);
}

// M = M x T(-P) x C x T(P): C applied about the point P.
void MultiplyAbout(Matrix& M, const Matrix& C, const QVVector3& P) {
    // Shifting row 3 equals multiplying by a translation on the right as long as column 3 of M is
    // 0, 0, 0, 1. P is given in the space M maps into, not in the node's own.
    M.m[3][0] -= P.x;
    M.m[3][1] -= P.y;
    M.m[3][2] -= P.z;
    M.Multiply(&M, &C);
    M.m[3][0] += P.x;
    M.m[3][1] += P.y;
    M.m[3][2] += P.z;
}

}  // namespace

// ---------------------------------------------------------------------------
// Templates

AnimationTemplate* Animation_GetTemplateList() { return sAnim.pTemplates; }

// Returns a template with one more reference, which the caller gives back through
// AnimationTemplate_Release. Only the .anm is loaded here. Null when the file is missing or
// refused or memory runs out; an image already loaded is freed in those cases.
AnimationTemplate* CreateTemplate(const char* name) {
    for (AnimationTemplate* t = sAnim.pTemplates; t; t = t->pNext) {
        if (Str_CompareIgnoreCase(t->name, name) == 0 && t->IsResourceAvailable()) {
            t->referenceCount++;
            return t;
        }
    }
    char path[256];
    QVString_CopySafe(path, Str_Printf("%s.anm", name), sizeof path);
    int size = 0;
    u8* img = (u8*)QVArchive_Load(path, &size, nullptr, -1);
    if (!img) {
        OSReport("Animation: %s not found\n", path);
        return nullptr;
    }
    if (const char* why = Anm_CheckImage(img, size)) {
        OSReport("Animation: %s refused: %s\n", path, why);
        QVArchive_FreeBuffer(img);
        return nullptr;
    }
    int nodes = (s8)img[ANM_H_NODES];
    int blends = (s8)img[ANM_H_BLENDSHAPES];
    s32 cacheTable = (s32)ReadBE32(img + ANM_H_VECTORCACHES);
    // The same rule as CacheCount: no table means no caches, whatever the header says.
    int caches = cacheTable < 1 ? 0 : (s8)img[ANM_H_CACHES];

    // One block holds the template followed by its node, channel and cache arrays, so a single
    // free releases them all.
    int bytes = (int)(sizeof(AnimationTemplate) + nodes * sizeof(AnimTemplateNode) +
                      blends * sizeof(AnimTemplateBlendShape) + caches * sizeof(AnimTemplateCache));
    void* mem = QVHeap_AllocAndZero((unsigned)bytes);
    if (!mem) {
        QVArchive_FreeBuffer(img);
        return nullptr;
    }
    AnimationTemplate* t = new (mem) AnimationTemplate();
    t->pNodes = (AnimTemplateNode*)(t + 1);
    t->pBlendShapes = (AnimTemplateBlendShape*)(t->pNodes + nodes);
    t->pCaches = (AnimTemplateCache*)(t->pBlendShapes + blends);
    t->pAnimData = img;
    t->animDataSize = size;
    t->nmbrOfNodes = nodes;
    t->nmbrOfCaches = caches;
    t->nmbrOfFrames = ReadBE16(img + ANM_H_FRAMES);
    t->nmbrOfBlendShapes = blends;
    for (int i = 0; i < nodes; i++) {
        const u8* n = img + ANM_HEADER_SIZE + i * ANM_NODE_SIZE;
        AnimTemplateNode& d = t->pNodes[i];
        d.origin = QVVector4(ReadBEF32(n), ReadBEF32(n + 4), ReadBEF32(n + 8), ReadBEF32(n + 12));
        // Points into the image, which therefore has to live as long as the template.
        d.pName = ImageName(img, (s32)ReadBE32(n + ANM_N_NAME));
        d.frameDataType = n[ANM_N_KIND];
        // Null for an unknown kind, whose key offset Anm_CheckImage leaves untested.
        d.pKeys = Anm_KeySize(d.frameDataType) ? img + ReadBE32(n + ANM_N_KEYS) : nullptr;
        d.nmbrOfKeyFrames = ReadBE16(n + ANM_N_NKEYS);
        d.parent = (s8)n[ANM_N_PARENT];
        d.cache = (s8)n[ANM_N_CACHE];
        // -1 here and 255 in a channel's nodeIndex mean no link; LinkBlendShapes fills in both
        // when an instance is created.
        d.blendShapeLinked = -1;
    }
    for (int c = 0; c < caches; c++) {
        const u8* r = img + cacheTable + c * ANM_CACHE_SIZE;
        t->pCaches[c] = {(s32)ReadBE32(r + ANM_C_OFFSET), ReadBE16(r + ANM_C_COUNT), ReadBE16(r + ANM_C_DATASIZE)};
    }
    for (int b = 0; b < blends; b++) {
        const u8* ch = img + ReadLE32(img + ANM_H_BLENDSHAPETABLE) + b * ANM_BLEND_SIZE;
        AnimTemplateBlendShape& d = t->pBlendShapes[b];
        d.pName = ImageName(img, (s32)ReadLE32(ch + ANM_B_NAME));
        d.pKeys = img + ReadLE32(ch + ANM_B_KEYS);
        d.nmbrOfKeyFrames = ReadLE16(ch + ANM_B_NKEYS);
        d.cache = ch[ANM_B_CACHE];
        d.weightRange = ch[ANM_B_RANGE];
        d.nodeIndex = 255;
    }

    QVString_CopySafe(t->name, name, sizeof t->name);
    t->referenceCount = 1;
    t->InitialiseResource();
    t->pNext = sAnim.pTemplates;
    // AnimationTemplate_Release takes a null pPrev for the head of the list, so only the old head
    // gets one here.
    if (sAnim.pTemplates) sAnim.pTemplates->pPrev = t;
    sAnim.pTemplates = t;
    return t;
}

// Loads the .ang once per template; later instances find pKeyframeFile set. The key check depends
// on pAnimData having passed Anm_CheckImage, which CreateTemplate sees to. On failure the template
// stays without keys, and the caller still holds its reference and must release it.
bool AnimationTemplate_LoadKeys(AnimationTemplate* t) {
    if (t->pKeyframeFile) return true;
    char path[256];
    QVString_CopySafe(path, Str_Printf("%s%s", t->name, ".ang"), sizeof path);
    int size = 0;
    u8* img = (u8*)QVArchive_Load(path, &size, nullptr, -1);
    if (!img) {
        OSReport("Animation: %s not found\n", path);
        return false;
    }
    if (const char* why = Anm_CheckKeyImage(t->pAnimData, t->animDataSize, img, size)) {
        OSReport("Animation: %s refused: %s\n", path, why);
        QVArchive_FreeBuffer(img);
        return false;
    }
    t->pKeyframeFile = img;
    t->keyframeFileSize = size;
    return true;
}

// Drops one reference; null is ignored. At the last one the template leaves the list before it is
// freed, so that no later lookup can meet it.
void AnimationTemplate_Release(AnimationTemplate* t) {
    if (!t || --t->referenceCount > 0) return;
    if (t->pPrev)
        t->pPrev->pNext = t->pNext;
    else
        sAnim.pTemplates = t->pNext;
    if (t->pNext) t->pNext->pPrev = t->pPrev;
    FreeTemplate(t);
}

bool QVAnimation_IsAvailable(const char* name) {
    for (AnimationTemplate* t = sAnim.pTemplates; t; t = t->pNext)
        if (Str_CompareIgnoreCase(t->name, name) == 0 && t->IsResourceAvailable()) return true;
    return false;
}

void Animation_InitModule() {}

void Animation_DeinitModule() {
    // The records only: the images belong to the heaps that hold them.
    while (AnimationTemplate* t = sAnim.pTemplates) {
        // The head moves on before the record is freed, because pNext lies inside it. Reference
        // counts are not consulted, so instances must be gone by now.
        sAnim.pTemplates = t->pNext;
        QVHeap_FreeAny(t);
    }
}

// ---------------------------------------------------------------------------
// Instances

namespace {

// Gives the first match in node order, ignoring case, or -1.
int FindNode(const AnimationTemplate* t, const char* name) {
    for (int i = 0; i < t->nmbrOfNodes; i++)
        if (Str_CompareIgnoreCase(t->pNodes[i].pName, name) == 0) return i;
    return -1;
}

// Ties a named channel to a named node; without the node the channel has none.
void TieChannel(AnimationTemplate* t, const char* channel, const char* node) {
    for (int b = 0; b < t->nmbrOfBlendShapes; b++) {
        if (Str_CompareIgnoreCase(t->pBlendShapes[b].pName, channel) != 0) continue;
        int n = FindNode(t, node);
        t->pBlendShapes[b].nodeIndex = n < 0 ? 255 : n;
        if (n >= 0) t->pNodes[n].blendShapeLinked = b;
        return;
    }
}

// Channel "t_<x>_00" drives node "z_<x>", or node 0 when there is none.
void LinkBlendShapes(AnimationTemplate* t) {
    for (int b = 0; b < t->nmbrOfBlendShapes; b++) {
        const char* name = t->pBlendShapes[b].pName;
        // "t_jaw_00" has 8 characters: the 4 from the second one on are "_jaw", which makes
        // "z_jaw". A name shorter than the 4 characters cut off keeps all that follows its first
        // character, and an empty name looks for "z".
        int len = (int)strlen(name);
        char nodeName[256];
        if (len == 0)
            QVString_CopySafe(nodeName, "z", sizeof nodeName);
        else if (len < 4)
            QVString_CopySafe(nodeName, Str_Printf("z%s", name + 1), sizeof nodeName);
        else
            QVString_CopySafe(nodeName, Str_Printf("z%.*s", len - 4, name + 1), sizeof nodeName);
        int n = FindNode(t, nodeName);
        if (n < 0) n = t->nmbrOfNodes > 0 ? 0 : -1;
        t->pBlendShapes[b].nodeIndex = n < 0 ? 255 : n;
        // A node holds a single channel, so when several channels fall on one node the last stays
        // linked there.
        if (n >= 0) t->pNodes[n].blendShapeLinked = b;
    }
    // These pairs do not follow the naming rule. They come after the loop so that their nodeIndex
    // replaces what it chose.
    TieChannel(t, "t_A002_Zinnet_mouth_00", "z_A002_Jaw");
    TieChannel(t, "t_blendShape_00", "z_k7");
}

}  // namespace

// Builds an instance from a name with or without an extension. It takes a template reference that
// Destroy gives back, and each failure after that point releases it again. A nonzero cacheMode
// adds room for cached matrices. Null when the name is null, a file cannot be used or memory runs
// out.
Animation* Animation::Create(const char* name, int cacheMode) {
    if (!name) return nullptr;
    char base[256];
    QVString_CopySafe(base, name, sizeof base);
    // Cuts at the first dot, so "walk.v2.anm" loads "walk".
    if (char* dot = strchr(base, '.')) *dot = 0;
    AnimationTemplate* t = CreateTemplate(base);
    if (!t) return nullptr;
    if (!AnimationTemplate_LoadKeys(t)) {
        AnimationTemplate_Release(t);
        return nullptr;
    }
    int n = t->nmbrOfNodes;
    int b = t->nmbrOfBlendShapes;
    // The instance, one FrameInstance per node, one state per channel and the optional matrices
    // share one block, so Destroy frees them with the object.
    size_t size = sizeof(Animation) + n * sizeof(FrameInstance) + b * sizeof(BlendShapeState);
    size_t cacheAt = 0;
    if (cacheMode) {
        // Rounds the offset up to a multiple of 16, so 100 becomes 112. The one matrix more than
        // there are nodes keeps the parent matrix the cached set was made with.
        cacheAt = (size + 15) & ~(size_t)15;
        size = cacheAt + (n + 1) * sizeof(Matrix);
    }
    u8* mem = (u8*)QVHeap_AllocAndZero((unsigned)size);
    if (!mem) {
        AnimationTemplate_Release(t);
        return nullptr;
    }
    Animation* a = new (mem) Animation();
    a->frames = (FrameInstance*)(a + 1);
    a->pTemplates[0] = t;
    a->nTemplates = 1;
    a->pCustomMatrices = nullptr;
    a->pBlendShapeStates = b ? (BlendShapeState*)(a->frames + n) : nullptr;
    a->matCacheMode = cacheMode;
    a->pCachedMatrices = cacheMode ? (Matrix*)(mem + cacheAt) : nullptr;
    a->cacheDirty = true;
    a->lveNodeIdx = -1;
    for (int i = 0; i < n; i++) {
        // The first node with this ending is the one GetPositionalOffset reads.
        if (EndsWithNoCase(t->pNodes[i].pName, "_lve")) {
            a->lveNodeIdx = i;
            break;
        }
    }
    for (int i = 0; i < n; i++) {
        FrameInstance& f = a->frames[i];
        f.pOrigin = &t->pNodes[i].origin;
        f.rotation = QVVector4(0.0f, 0.0f, 0.0f, 1.0f);
        f.position = QVVector3::zero;
        f.scale = QVVector3::zero;
        f.lastBSearchLeft = 0;
        f.flags = 0;
        f.matrixPosition = AMP_None;
        f.targetFrame = 0.0f;
        f.targetWeight = 0.0f;
    }
    // A full-weight target replaces the placeholder pose set above, whose scale is zero, once a
    // node is calculated.
    a->Tween(0.0f, 1.0f);
    LinkBlendShapes(t);
    return a;
}

void Animation::Destroy() {
    // Has to come first: clearing custom matrices still uses the frames and the node count of the
    // first template.
    EnableCustomMatrices(false, false);
    for (int i = 0; i < nTemplates; i++) AnimationTemplate_Release(pTemplates[i]);
    QVHeap_FreeAny(this);
}

AnimationTemplate* Animation::ChooseTemplate(float t) const {
    // The first template long enough for t wins, and a negative t gets the first of all. With 30
    // frames, t = 29.5 is found and t = 30 is not.
    for (int i = 0; i < nTemplates; i++)
        if ((float)pTemplates[i]->nmbrOfFrames > t) return pTemplates[i];
    return nullptr;
}

int Animation::GetNmbrOfNodes() const { return pTemplates[0] ? pTemplates[0]->nmbrOfNodes : 0; }
int Animation::GetNodeParentIndex(int node) const { return pTemplates[0]->pNodes[node].parent; }
const char* Animation::GetNodeName(int node) const { return pTemplates[0]->pNodes[node].pName; }

QVVector4 Animation::GetNodeOrigin(int node) const {
    if (node < 0 || !pTemplates[0] || node >= pTemplates[0]->nmbrOfNodes) return QVVector4(0, 0, 0, 0);
    return pTemplates[0]->pNodes[node].origin;
}

// Records a target and clears the calculated flag; sampling waits for CalculateFrame. A
// full-weight target overwrites a pending one without sampling it first, since nothing of the
// older pose is to be mixed in.
void Animation::Target(int node, float t, float w, bool doFrame, bool doBlend) {
    FrameInstance& f = frames[node];
    // A pending target is baked into the pose before a partial one mixes in.
    if (!(f.flags & FrameInstance::frameCalculated) && w != 1.0f) CalculateFrame(&f, node, doFrame, doBlend);
    f.targetFrame = t;
    f.targetWeight = w;
    f.flags &= (u16)~FrameInstance::frameCalculated;
}

void Animation::Tween(float t, float w) {
    AnimationTemplate* tpl = ChooseTemplate(t);
    if (!tpl || !tpl->pKeyframeFile) return;
    float wc = w < 0.0f ? 0.0f : w > 1.0f ? 1.0f : w;
    // frames is sized by the first template, so a chosen template with more nodes must not run
    // past it.
    int n = tpl->nmbrOfNodes < GetNmbrOfNodes() ? tpl->nmbrOfNodes : GetNmbrOfNodes();
    for (int i = 0; i < n; i++) Target(i, t, wc, true, true);
    cacheDirty = true;
}

// Targets a node and, by recursion, everything below it. Children have higher indexes than their
// parent, so the search for them starts just after node.
void Animation::TweenNode(float t, float w, int node, bool doFrame, bool doBlend) {
    AnimationTemplate* tpl = ChooseTemplate(t);
    if (!tpl || !tpl->pKeyframeFile || node < 0 || node >= GetNmbrOfNodes()) return;
    Target(node, t, w, doFrame, doBlend);
    const AnimTemplateNode* nodes = pTemplates[0]->pNodes;
    for (int j = node + 1; j < GetNmbrOfNodes(); j++)
        if (nodes[j].parent == node) TweenNode(t, w, j, doFrame, doBlend);
    cacheDirty = true;
}

// Samples one node at t into out. It finds the key pair around t, starting from the pair used last
// time, and then mixes by kind: R3D straight from the keys, RI and TRSI through the value cache,
// for which the .ang must be loaded. An unknown kind leaves out untouched.
void Animation::InterpolateFrame(FrameInstance* out, const AnimationTemplate* tpl, int node, float t) {
    const AnimTemplateNode& nd = tpl->pNodes[node];
    int kind = nd.frameDataType;
    int keySize = Anm_KeySize(kind);
    if (!keySize) return;
    const u8* keys = nd.pKeys;
    int n = nd.nmbrOfKeyFrames;
    // The remembered key may come from a longer key list, so it is held to the last pair: with 5
    // keys, 7 becomes 3.
    int s = out->lastBSearchLeft < n - 2 ? out->lastBSearchLeft : n - 2;
    auto frameOf = [&](int k) { return KeyFrame(keys, k, keySize); };
    auto within = [&](int l) { return (float)frameOf(l) <= t && t <= (float)frameOf(l + 1); };

    int l;
    if (within(s)) {
        l = s;
    } else if (kind != ANM_KIND_TRSI && s + 2 <= n - 1 && within(s + 1)) {
        // For RI and R3D the following pair is tried before the full search, which saves the
        // search when time moves forward in small steps.
        l = s + 1;
        out->lastBSearchLeft = (u16)l;
    } else {
        l = SearchKeys(n, t, frameOf);
        out->lastBSearchLeft = (u16)l;
    }
    const u8* a = keys + l * keySize;
    const u8* b = a + keySize;
    float fl = (float)ReadBE16(a), fr = (float)ReadBE16(b);
    // Frames strictly increase, so the divisor is at least 1. Keys at 10 and 20 with t = 12.5 give
    // u = 0.25.
    float u = (t - fl) / (fr - fl);

    if (kind == ANM_KIND_R3D) {
        // R3D and RI keys hold a rotation alone, so position and scale get their neutral values.
        out->position = QVVector3(0.0f, 0.0f, 0.0f);
        out->scale = QVVector3(1.0f, 1.0f, 1.0f);
        float c[3];
        for (int i = 0; i < 3; i++) {
            float va = (s16)ReadBE16(a + 2 + 2 * i), vb = (s16)ReadBE16(b + 2 + 2 * i);
            c[i] = (va * (1.0f - u) + vb * u) * kAnmRotationScale;
        }
        float rem = 1.0f - c[0] * c[0] - c[1] * c[1] - c[2] * c[2];
        out->rotation = QVVector4(c[0], c[1], c[2], rem < 0.0f ? rem : sqrtf(rem));
        return;
    }
    const int cache = nd.cache;
    if (kind == ANM_KIND_RI) {
        out->position = QVVector3(0.0f, 0.0f, 0.0f);
        out->scale = QVVector3(1.0f, 1.0f, 1.0f);
        QVVector4 ra = Anm_DecodeRotation(tpl->CacheEntry(cache, ReadBE16(a + 2), ANG_ENTRY_SIZE));
        QVVector4 rb = Anm_DecodeRotation(tpl->CacheEntry(cache, ReadBE16(b + 2), ANG_ENTRY_SIZE));
        float v = 1.0f - u;
        QVVector4 q(ra.x * v + rb.x * u, ra.y * v + rb.y * u, ra.z * v + rb.z * u, ra.w * v + rb.w * u);
        float dot = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        // Mixing two nearly opposite quaternions can leave almost no length to divide by. The zero
        // quaternion given instead becomes no rotation at all in ConvertFrameToMatrix.
        if ((double)dot < (double)1e-6f) {
            out->rotation = QVVector4(0.0f, 0.0f, 0.0f, 0.0f);
        } else {
            float len = sqrtf(dot);
            out->rotation = QVVector4(q.x / len, q.y / len, q.z / len, q.w / len);
        }
        return;
    }
    // TRSI: an exact key frame takes that key as it is.
    auto decode = [&](const u8* key, QVVector3& p, QVVector4& r, QVVector3& sc) {
        p = Anm_DecodePackedVector(tpl->CacheEntry(cache, ReadBE16(key + 2), ANG_ENTRY_SIZE));
        r = Anm_DecodeRotation(tpl->CacheEntry(cache, ReadBE16(key + 4), ANG_ENTRY_SIZE));
        sc = Anm_DecodePackedVector(tpl->CacheEntry(cache, ReadBE16(key + 6), ANG_ENTRY_SIZE));
    };
    if (t == fl) {
        decode(a, out->position, out->rotation, out->scale);
    } else if (t == fr) {
        decode(b, out->position, out->rotation, out->scale);
    } else {
        QVVector3 bp, bs;
        QVVector4 br;
        decode(a, out->position, out->rotation, out->scale);
        decode(b, bp, br, bs);
        BlendPose(out->position, out->rotation, out->scale, bp, br, bs, u);
    }
}

// Computes the weights of channel b at the target frame of the node it is linked to; the time is
// not a parameter. Without a state the result goes to the shared scratch state. Returns null,
// writing nothing, when the channel, its node, a template for that time or the key data is
// missing.
BlendShapeState* Animation::CalculateBlendShape(int b, BlendShapeState* state) {
    AnimationTemplate* first = pTemplates[0];
    if (!first || first->nmbrOfBlendShapes == 0 || b < 0 || b >= first->nmbrOfBlendShapes) return nullptr;
    int node = first->pBlendShapes[b].nodeIndex;
    if (node == 255 || node >= first->nmbrOfNodes) return nullptr;
    float t = frames[node].targetFrame;
    AnimationTemplate* tpl = ChooseTemplate(t);
    // b was tested against the first template only, and the one chosen for t may hold fewer
    // channels.
    if (!tpl || b >= tpl->nmbrOfBlendShapes || !tpl->pKeyframeFile) return nullptr;
    if (!state) state = &sAnim.scratchState;
    const AnimTemplateBlendShape& ch = tpl->pBlendShapes[b];
    const u8* keys = ch.pKeys;
    int l = SearchKeys(ch.nmbrOfKeyFrames, t, [&](int k) { return BlendKeyFrame(keys, k); });
    int r = l + 1;
    int targets = tpl->pCaches[ch.cache].dataSize;
    // Spreads the byte over 0 to weightRange: with a range of 100, byte 255 becomes 100 and byte
    // 51 becomes 20.
    float factor = (float)ch.weightRange * kAnmWeightScale;
    state->nmbrOfTargets = targets;
    float fl = (float)BlendKeyFrame(keys, l), fr = (float)BlendKeyFrame(keys, r);
    const u8* wa = tpl->CacheEntry(ch.cache, ReadLE16(keys + l * ANM_BLENDKEY_SIZE + 2), targets);
    const u8* wb = tpl->CacheEntry(ch.cache, ReadLE16(keys + r * ANM_BLENDKEY_SIZE + 2), targets);
    float u = (t - fl) / (fr - fl);
    for (int i = 0; i < targets; i++) {
        float A = wa[i] * factor, B = wb[i] * factor;
        state->weights[i] = t == fl ? A : t == fr ? B : A + (B - A) * u;
    }
    return state;
}

// Turns a node's pending target into its pose. Weight 1 samples straight into the frame; another
// weight samples into a copy and moves the current pose towards it by that share. Blend-shape
// weights are split the same way.
void Animation::CalculateFrame(FrameInstance* f, int node, bool doFrame, bool doBlend) {
    AnimationTemplate* tpl = ChooseTemplate(f->targetFrame);
    if (tpl && tpl->pKeyframeFile && node < tpl->nmbrOfNodes) {
        float w = f->targetWeight;
        if (doFrame) {
            if (w == 1.0f) {
                InterpolateFrame(f, tpl, node, f->targetFrame);
            } else {
                // The copy starts as the current pose, so a kind that cannot be sampled is blended
                // with itself. The search position updated in the copy is dropped with it.
                FrameInstance sampled = *f;
                InterpolateFrame(&sampled, tpl, node, f->targetFrame);
                BlendPose(f->position, f->rotation, f->scale, sampled.position, sampled.rotation, sampled.scale, w);
            }
        }
        int b = pTemplates[0]->pNodes[node].blendShapeLinked;
        if (doBlend && pBlendShapeStates && b != -1) {
            if (w == 1.0f) {
                CalculateBlendShape(b, &pBlendShapeStates[b]);
            } else {
                BlendShapeState fresh;
                // fresh is filled only on success; otherwise the old weights stay as they are.
                if (CalculateBlendShape(b, &fresh)) {
                    BlendShapeState& s = pBlendShapeStates[b];
                    for (int i = 0; i < fresh.nmbrOfTargets; i++)
                        s.weights[i] = w * fresh.weights[i] + (1.0f - w) * s.weights[i];
                    s.nmbrOfTargets = fresh.nmbrOfTargets;
                }
            }
        }
    }
    // Set even when there was nothing to sample, so the node is not tried again until its next
    // target.
    f->flags |= FrameInstance::frameCalculated;
}

// Position of the "_lve" node at t, read straight from the keys, so pose and search position do
// not change. A negative t stands for the frame that node is targeted at. Zero when there is no
// such node, no template for t, no key data, or the node's keys are not TRSI.
QVVector3 Animation::GetPositionalOffset(float t) {
    AnimationTemplate* tpl = ChooseTemplate(t);
    if (!tpl || lveNodeIdx < 0 || lveNodeIdx >= tpl->nmbrOfNodes || !tpl->pKeyframeFile) return QVVector3::zero;
    if (t < 0.0f) t = frames[lveNodeIdx].targetFrame;
    const AnimTemplateNode& nd = tpl->pNodes[lveNodeIdx];
    if (nd.frameDataType != ANM_KIND_TRSI) return QVVector3::zero;
    const u8* keys = nd.pKeys;
    int l = SearchKeys(nd.nmbrOfKeyFrames, t, [&](int k) { return KeyFrame(keys, k, ANM_KEY_TRSI_SIZE); });
    const u8* a = keys + l * ANM_KEY_TRSI_SIZE;
    const u8* b = a + ANM_KEY_TRSI_SIZE;
    QVVector3 pa = Anm_DecodePackedVector(tpl->CacheEntry(nd.cache, ReadBE16(a + 2), ANG_ENTRY_SIZE));
    QVVector3 pb = Anm_DecodePackedVector(tpl->CacheEntry(nd.cache, ReadBE16(b + 2), ANG_ENTRY_SIZE));
    float fl = (float)ReadBE16(a), fr = (float)ReadBE16(b);
    if (t == fl) return pa;
    if (t == fr) return pb;
    float u = (t - fl) / (fr - fl);
    return QVVector3(pa.x + (pb.x - pa.x) * u, pa.y + (pb.y - pa.y) * u, pa.z + (pb.z - pa.z) * u);
}

// Combines the stored rotations from node up to, but not including, ancestor; an ancestor of -1
// takes in the root as well. Pending targets are not calculated here.
void Animation::BuildQuaternion(QuatRotation& out, int node, int ancestor) {
    const AnimTemplateNode* nodes = pTemplates[0]->pNodes;
    const QVVector4& r = frames[node].rotation;
    QuatRotation q(r.x, r.y, r.z, r.w);
    int p = nodes[node].parent;
    while (p > ancestor) {
        const QVVector4& pr = frames[p].rotation;
        QuatRotation qp(pr.x, pr.y, pr.z, pr.w);
        q.Multiply(&q, &qp);
        p = nodes[p].parent;
    }
    // Indexes fall on the way up, so passing ancestor without meeting it shows that it is not
    // above node. The result is then identity, as it is when node and ancestor are the same.
    out = p == ancestor ? q : QuatRotation::identity;
}

// ---------------------------------------------------------------------------
// Node matrices

void Animation::ConvertFrameToMatrix(Matrix* out, int i) {
    // Builds the local matrix for row vectors: scale, then rotation, both about the pivot, then
    // the position. Custom matrices that act on the local matrix are applied here, while
    // AMP_PostParent and AMP_ReplaceWorld need the parent's result and are left to
    // CalculateMatrices.
    const FrameInstance& f = frames[i];
    const float r2 = sqrtf(2.0f);
    // With the root of 2 in each component, a product such as x * y is already the 2xy of the
    // usual quaternion formula.
    float x = r2 * f.rotation.x, y = r2 * f.rotation.y, z = r2 * f.rotation.z, w = r2 * f.rotation.w;
    Matrix& L = *out;
    float sx = f.scale.x, sy = f.scale.y, sz = f.scale.z;
    L.m[0][0] = (1.0f - (y * y + z * z)) * sx;
    L.m[0][1] = (x * y - z * w) * sx;
    L.m[0][2] = (x * z + y * w) * sx;
    L.m[0][3] = 0.0f;
    L.m[1][0] = (x * y + z * w) * sy;
    L.m[1][1] = (1.0f - (x * x + z * z)) * sy;
    L.m[1][2] = (y * z - x * w) * sy;
    L.m[1][3] = 0.0f;
    L.m[2][0] = (x * z - y * w) * sz;
    L.m[2][1] = (y * z + x * w) * sz;
    L.m[2][2] = (1.0f - (x * x + y * y)) * sz;
    L.m[2][3] = 0.0f;
    const QVVector4& o = *f.pOrigin;
    const float oc[3] = {o.x, o.y, o.z}, pc[3] = {f.position.x, f.position.y, f.position.z};
    // Keeps the pivot in place: pivot x = 1 with scale 2 and no rotation gives a translation of 1
    // - 2 = -1, so 1 maps to 2 - 1 = 1 before the position is added.
    for (int c = 0; c < 3; c++)
        L.m[3][c] = oc[c] - (o.x * L.m[0][c] + o.y * L.m[1][c] + o.z * L.m[2][c]) + pc[c];
    L.m[3][3] = 1.0f;

    if (!pCustomMatrices) return;
    const Matrix& C = pCustomMatrices[i];
    switch (f.matrixPosition) {
    case AMP_Replace:
        L = C;
        break;
    case AMP_PreMultiply:
        L.Multiply(&C, &L);
        break;
    case AMP_PostMultiply:
        // Bone-relative turns C about the pivot as L has already moved it; otherwise C works about
        // the origin of the parent's space.
        if (f.flags & FrameInstance::boneRelativeCustom)
            MultiplyAbout(L, C, PivotThrough(o, L));
        else
            L.Multiply(&L, &C);
        break;
    default:
        break;
    }
}

// Computes node matrices, with parent (or identity) applied at the roots. A count below 1 means as
// many as there are nodes, and nodes may name single ones. Without out, the result stays in the
// shared scratch array or in the instance's cache, so it must be used before a later pass
// overwrites it.
Matrix* Animation::CalculateMatrices(Matrix* out, int count, short* nodes, const Matrix* parent) {
    const int N = GetNmbrOfNodes();
    if (count <= 0) count = N;
    const Matrix* world = parent ? parent : &Matrix::identity;
    Matrix* scratch = sAnim.scratch;
    u16* flag = sAnim.scratchFlags;

    // The cached set is good for one parent matrix only, so the one stored behind the last node
    // must match as well.
    if (pCachedMatrices && !cacheDirty && MatrixCompare(&pCachedMatrices[N], world) == 0) {
        if (!out && !nodes && count == N) return pCachedMatrices;
        Matrix* dst = out ? out : scratch;
        for (int k = 0; k < count; k++) {
            int idx = nodes ? nodes[k] : k;
            if (idx >= 0 && idx < N) dst[k] = pCachedMatrices[idx];
        }
        return dst;
    }

    memset(flag, 0, sizeof sAnim.scratchFlags);
    int top = -1;
    // Indexes out of range are skipped. top ends as the highest requested node, and nothing above
    // it can matter because ancestors have lower indexes.
    for (int k = 0; k < count; k++) {
        int idx = nodes ? nodes[k] : k;
        if (idx >= 0 && idx < N) {
            flag[idx] = 1;
            if (idx > top) top = idx;
        }
    }
    const AnimTemplateNode* tn = pTemplates[0] ? pTemplates[0]->pNodes : nullptr;
    // Runs downwards so that a parent is marked before its own parent is looked at: for the chain
    // 5, 3, 0, asking for 5 marks 3 and then 0.
    for (int j = top; j >= 0; j--)
        if (flag[j] && tn[j].parent >= 0) flag[tn[j].parent] |= 2;

    Matrix* next = out;
    // Runs upwards so that scratch[p] is finished when a child multiplies by it.
    for (int j = 0; j <= top; j++) {
        if (!flag[j]) continue;
        FrameInstance& f = frames[j];
        // Pending targets are resolved here, and only for nodes this pass needs.
        if (!(f.flags & FrameInstance::frameCalculated)) CalculateFrame(&f, j, true, true);
        ConvertFrameToMatrix(&scratch[j], j);
        const bool custom = pCustomMatrices != nullptr;
        int p = tn[j].parent;
        if (p >= 0) {
            scratch[j].Multiply(&scratch[j], &scratch[p]);
            if (custom && f.matrixPosition == AMP_PostParent) {
                if (f.flags & FrameInstance::boneRelativeCustom)
                    MultiplyAbout(scratch[j], pCustomMatrices[j], PivotThrough(*f.pOrigin, scratch[j]));
                else
                    scratch[j].Multiply(&scratch[j], &pCustomMatrices[j]);
            }
        } else if (parent) {
            scratch[j].Multiply(&scratch[j], parent);
        }
        // Comes last, so it overrides the pose, the parent and the other custom modes. Children
        // then build on the replaced matrix.
        if (custom && f.matrixPosition == AMP_ReplaceWorld) scratch[j] = pCustomMatrices[j];
        // Nodes computed only as ancestors are left out of the caller's array.
        if (out && (flag[j] & 1)) *next++ = scratch[j];
    }

    // Only a pass over all nodes fills the cache. Any other pass marks it dirty, so the next
    // request computes afresh.
    if (pCachedMatrices && !nodes && count == N) {
        memcpy(pCachedMatrices, scratch, N * sizeof(Matrix));
        pCachedMatrices[N] = *world;
        cacheDirty = false;
    } else {
        cacheDirty = true;
    }
    return out ? out : scratch;
}

void Animation::CalculateNodeMatrix(Matrix* out, int node, const Matrix* parent) {
    // A list of one: ancestors are still computed, but only this node is written to out.
    short n = (short)node;
    CalculateMatrices(out, 1, &n, parent);
}

// A null m switches the node's custom matrix off and needs no storage. Otherwise
// EnableCustomMatrices must have succeeded before, or the call changes nothing. The matrix is
// copied, so the caller need not keep it.
void Animation::SetCustomMatrix(int node, const Matrix* m, AnimationMatrixPosition position, bool boneRelative) {
    if (node < 0 || node >= GetNmbrOfNodes()) return;
    FrameInstance& f = frames[node];
    if (!m) {
        f.matrixPosition = AMP_None;
        f.flags &= (u16)~FrameInstance::boneRelativeCustom;
    } else if (pCustomMatrices) {
        pCustomMatrices[node] = *m;
        f.matrixPosition = position;
        if (boneRelative)
            f.flags |= FrameInstance::boneRelativeCustom;
        else
            f.flags &= (u16)~FrameInstance::boneRelativeCustom;
    } else {
        return;
    }
    // The cached matrices were made without this change.
    cacheDirty = true;
}

void Animation::SetNodeMatrix(int node, const Matrix* m, bool replace) {
    SetCustomMatrix(node, m, replace ? AMP_Replace : AMP_PostMultiply, false);
}

// Returns true when the state changed: false for switching on what is on, switching off what is
// off, or when no storage is to be had. New storage has no effect until SetCustomMatrix gives a
// node a mode.
bool Animation::EnableCustomMatrices(bool enable, bool fromPool) {
    if (!pTemplates[0]) return false;
    const int N = GetNmbrOfNodes();
    if (!enable) {
        if (!pCustomMatrices) return false;
        // Where the storage came from decides how it goes back. The pool resets the nodes' modes
        // itself; for heap storage that is done here, so that no mode outlives its matrix.
        if (QVCustomMatrixPool::IsCustomMatrixPool(pCustomMatrices)) {
            QVCustomMatrixPool::ReleaseMatrices(pCustomMatrices);
        } else {
            for (int i = 0; i < N; i++) SetCustomMatrix(i, nullptr, AMP_None, false);
            QVHeap_FreeAny(pCustomMatrices);
        }
        pCustomMatrices = nullptr;
        cacheDirty = true;
        return true;
    }
    if (pCustomMatrices) return false;
    if (fromPool)
        pCustomMatrices = QVCustomMatrixPool::RequestMatrices(this, N);
    else
        pCustomMatrices = (Matrix*)QVHeap_AllocAndZero((unsigned)(N * sizeof(Matrix)));
    return pCustomMatrices != nullptr;
}

// ---------------------------------------------------------------------------
// C functions

void QVAnimation_TweenNode(Animation* anim, float frame, float weight, int node) {
    anim->TweenNode(frame, weight, node, true, true);
}
int QVAnimation_GetNmbrOfNodes(Animation* anim) { return anim ? anim->GetNmbrOfNodes() : 0; }
int QVAnimation_GetNodeParentIndex(Animation* anim, int node) { return anim->GetNodeParentIndex(node); }
const char* QVAnimation_GetNodeName(Animation* anim, int node) { return anim->GetNodeName(node); }

int QVAnimation_GetNodeIndex(Animation* anim, const char* name) {
    if (!anim || !name || !anim->GetTemplate()) return -1;
    return FindNode(anim->GetTemplate(), name);
}

void QVAnimation_CalculateNodeMatrix(Animation* anim, Matrix* out, int node, const Matrix* parent) {
    anim->CalculateNodeMatrix(out, node, parent);
}

// Replaces the node's final matrix, parent included; a null m removes the override.
void QVAnimation_OverrideNodeMatrix(Animation* anim, int node, const Matrix* m) {
    anim->SetCustomMatrix(node, m, AMP_ReplaceWorld, false);
}

// ---------------------------------------------------------------------------
// Custom-matrix pool

bool QVCustomMatrixPool::bInitialised = false;
void* QVCustomMatrixPool::pUniquePool = nullptr;
int QVCustomMatrixPool::numInstances = 0;
int QVCustomMatrixPool::maxNodes = 0;
// One array of numInstances runs, each maxNodes matrices long.
Matrix* QVCustomMatrixPool::pMatrixMem = nullptr;
// The owner of each run, null while it is free.
Animation** QVCustomMatrixPool::pAllocatedMatrixSlots = nullptr;

// Does nothing when the pool is already set up or either number is below 1. If one of the two
// blocks cannot be had, the pool stays unset and RequestMatrices returns null.
void QVCustomMatrixPool::Init(int instances, int nodes) {
    if (bInitialised || instances < 1 || nodes < 1) return;
    pUniquePool = new char;
    pMatrixMem = (Matrix*)QVHeap_AllocAndZero((unsigned)(instances * nodes * sizeof(Matrix)));
    pAllocatedMatrixSlots = (Animation**)QVHeap_AllocAndZero((unsigned)(instances * sizeof(Animation*)));
    numInstances = instances;
    maxNodes = nodes;
    if (!pMatrixMem || !pAllocatedMatrixSlots) {
        bInitialised = true;  // so that Deinit gives back what was taken
        Deinit();
        return;
    }
    bInitialised = true;
}

// Matrices handed out end with the pool, so animations have to give theirs back first.
void QVCustomMatrixPool::Deinit() {
    if (!bInitialised) return;
    QVHeap_FreeAny(pAllocatedMatrixSlots);
    QVHeap_FreeAny(pMatrixMem);
    pAllocatedMatrixSlots = nullptr;
    pMatrixMem = nullptr;
    numInstances = 0;
    maxNodes = 0;
    delete (char*)pUniquePool;
    pUniquePool = nullptr;
    bInitialised = false;
}

// Hands out the first free run, whose length is maxNodes whatever nodeCount is: with maxNodes 50,
// run 2 starts at matrix 100. Null when the pool is not set up, the animation has too many nodes
// or all runs are taken. A reused run keeps its old contents, which stay unread until
// SetCustomMatrix fills a node.
Matrix* QVCustomMatrixPool::RequestMatrices(Animation* anim, int nodeCount) {
    if (!bInitialised || nodeCount > maxNodes) return nullptr;
    for (int s = 0; s < numInstances; s++) {
        if (!pAllocatedMatrixSlots[s]) {
            pAllocatedMatrixSlots[s] = anim;
            return pMatrixMem + s * maxNodes;
        }
    }
    return nullptr;
}

void QVCustomMatrixPool::ReleaseMatrices(Matrix* m) {
    if (!m || !bInitialised) return;
    for (int s = 0; s < numInstances; s++) {
        if (pMatrixMem + s * maxNodes != m) continue;
        if (Animation* a = pAllocatedMatrixSlots[s]) {
            // The owner's modes are reset while the slot still names it, so that none of its nodes
            // goes on using matrices another animation may receive.
            for (int n = 0; n < a->GetNmbrOfNodes(); n++) a->SetCustomMatrix(n, nullptr, AMP_None, false);
        }
        pAllocatedMatrixSlots[s] = nullptr;
        return;
    }
}

// Recognises only the start of a run, which is what RequestMatrices returns; a pointer further
// inside gives false.
bool QVCustomMatrixPool::IsCustomMatrixPool(Matrix* m) {
    if (!m || !bInitialised) return false;
    for (int s = 0; s < numInstances; s++)
        if (pMatrixMem + s * maxNodes == m) return true;
    return false;
}
