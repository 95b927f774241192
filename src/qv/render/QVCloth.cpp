// Cloth simulation: set-up from the descriptor, the per-frame step (Verlet
// integration with drag, square-root-free relaxation, skin blend), the
// tangent frames, the per-model driver, the manager and drawing.
#include "qv/render/QVCloth.h"

#include <cstring>

#include "platform/ByteOrder.h"
#include "qv/core/Debug.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/file/QV3Resource.h"
#include "qv/render/Animation.h"
#include "qv/render/GP.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVShape.h"

// Drives cloth as points joined by length constraints, reading rest data straight from big-endian
// tables in the model template. The manager walks its models each frame, and a model's update
// creates cloths on first use, computes the skeleton once and steps them with it. A step reads the
// surface normals left by the previous one for its drag, then rebuilds them from the new
// positions. Node positions are kept in world space, so drawing needs no model matrix. Node
// matrices sit in one shared static buffer, so a result must be used before the next model's are
// computed.
QVClothManager gClothManager;
bool QVCloth::clothCreateDisabled = false;
SoftForce QVCloth::globalForces[4];
// Switches for cloth as a whole and for the debug overlays; turning cloth off stops both stepping
// and drawing, and the nodes keep their last positions.
int QVSoftBody_enableCloth = 1;
int QVSoftBody_showConstraints = 0;
int QVSoftBody_showCollision = 0;
int QVSoftBody_enableBoundBox = 0;

namespace {

// Share of the drag that acts in every direction; the rest acts across the face.
const float clothFaceEffect = 0.5f;

// One buffer serves every model, and the next QVCloth_CalculateNodeMatrices call overwrites it, so
// callers must neither free the pointer nor keep it.
Matrix sNodeMatrices[ANIMATION_MAX_NODES];

// The descriptor's arrays inside the template image.
const u8* Image(const QVCloth* c) { return c->pModel->pTemplate->pTemplateData; }
// The field argument is a byte offset into the descriptor, whose numbers are big-endian.
u32 Count(const QVCloth* c, int field) { return ReadBE32(c->pDescriptor + field); }
// The descriptor stores arrays as offsets from the start of the template image, not as pointers,
// so the base is added on each access.
const u8* Array(const QVCloth* c, int field) { return Image(c) + ReadBE32(c->pDescriptor + field); }

// The index is not range-checked here; callers must stay below the descriptor's counts.
const u8* RestNode(const QVCloth* c, u32 i) { return Array(c, MDL_CLOTH_P_NODES) + i * MDL_CLOTH_NODE_SIZE; }
QVVector3 RestPosition(const u8* r) { return QVVector3(ReadBEF32(r), ReadBEF32(r + 4), ReadBEF32(r + 8)); }
const u8* Vertex(const QVCloth* c, u32 k) { return Array(c, MDL_CLOTH_P_VERTICES) + k * MDL_CLOTH_VERTEX_SIZE; }
// Vertices and nodes are numbered separately, and this is the step from one to the other. Several
// vertices may name the same node, for instance where texture coordinates differ.
u32 VertexNode(const u8* v) { return ReadBE32(v + MDL_CLOTHVERT_NODE); }

// p * M as a point.
QVVector3 Xform(const QVVector3& p, const Matrix& M) {
    // Vectors are rows here, so the translation is in row[3] and the lengths of rows 0 to 2 are
    // the axis scales that UpdateInternal measures.
    return QVVector3(p.x * M.row[0].x + p.y * M.row[1].x + p.z * M.row[2].x + M.row[3].x,
                     p.x * M.row[0].y + p.y * M.row[1].y + p.z * M.row[2].y + M.row[3].y,
                     p.x * M.row[0].z + p.y * M.row[1].z + p.z * M.row[2].z + M.row[3].z);
}

const Matrix& WorldOf(const QVCloth* c) { return *QVModel_GetWorldMatrix((const QVModel*)c->pModel); }

int AnimNodes(const QVModel* m) {
    Animation* a = QVModel_GetAnimation(m);
    return a ? a->GetNmbrOfNodes() : 0;
}

// Copies three components and leaves the destination's w as it was.
void SetXYZ(QVVector3* dst, const QVVector3& v) {
    dst->x = v.x;
    dst->y = v.y;
    dst->z = v.z;
}

}  // namespace

// Returns null for a model without an animation, which SkinnedPosition accepts by falling back to
// the world matrix. The world matrix is passed in, so the results take rest positions directly to
// world space.
Matrix* QVCloth_CalculateNodeMatrices(QVModel* model) {
    Animation* a = QVModel_GetAnimation(model);
    if (!a) return nullptr;
    Matrix W = *QVModel_GetWorldMatrix((const QVModel*)model);
    int n = a->GetNmbrOfNodes();
    // The static buffer holds ANIMATION_MAX_NODES matrices, so the copy is cut off there.
    if (n > ANIMATION_MAX_NODES) n = ANIMATION_MAX_NODES;
    const Matrix* m = a->CalculateMatrices(nullptr, 0, nullptr, &W);
    if (m && n > 0) memcpy((void*)sNodeMatrices, (const void*)m, n * sizeof(Matrix));
    return sNodeMatrices;
}

// The record's defaults; the owner sets the model and descriptor and gives
// the node and constraint arrays.
void QVCloth::Init() {
    // Pointers are overwritten without being freed, so a cloth that already owns arrays needs
    // Deinit first.
    pNodeList = nullptr;
    pConstraints = nullptr;
    pPlanes = nullptr;
    pSpheres = nullptr;
    pCapsules = nullptr;
    pPlaneIndices = pSphereIndices = pCapsuleIndices = nullptr;
    planeCount = sphereCount = capsuleCount = 0;
    pHulls = nullptr;
    hullCount = 0;
    // A huge box stands in until the first UpdatePosition measures the real one.
    bound.min = QVVector3(-999999.0f, -999999.0f, -999999.0f);
    bound.max = QVVector3(999999.0f, 999999.0f, 999999.0f);
    // ModelCloth creates the cloth on its next update or draw while this is false.
    initialised = false;
    clothFlags = 0;
    // Rest lengths are taken to match a scale of 1 until UpdateInternal finds the world matrix
    // differs.
    scale = QVVector3(1.0f, 1.0f, 1.0f, 1.0f);
    friction = 1.0f;
    iterations = 3;
    lightingOverride = -1;
    useGlobalCollision = true;
    useGlobalForces = false;
    useLocalCollision = true;
    gravityScale = forceScale = 1.0f;
    // Slots 0 and 1 are active by default; slots 2 and 3 count only once forceCount is raised.
    forceCount = 2;
    // Flag 0 marks an acceleration; any other value marks a wind velocity that acts through drag.
    pForces[0] = SoftForce{QVVector3(0.0f, -981.0f, 0.0f), 0};
    pForces[1] = SoftForce{QVVector3(0.0f, 0.0f, 0.0f), 1};
    pForces[2] = pForces[3] = SoftForce{QVVector3(0.0f, 0.0f, 0.0f), 1};
}

// Every array goes back to the heap that holds it (the one current at
// set-up, which need not be current now).
void QVCloth::Deinit() {
    void* arrays[] = {pNodeList, pConstraints, pPlanes, pSpheres, pCapsules, pSphereIndices, pPlaneIndices,
                      pCapsuleIndices};
    for (void* p : arrays)
        if (p) QVHeap_FreeAny(p);
    // Cleared pointers make a second Deinit free nothing, and a null pNodeList makes Create and
    // UpdateInternal return at once.
    pNodeList = nullptr;
    pConstraints = nullptr;
    pPlanes = nullptr;
    pSpheres = nullptr;
    pCapsules = nullptr;
    pSphereIndices = pPlaneIndices = pCapsuleIndices = nullptr;
    planeCount = sphereCount = capsuleCount = 0;
}

// The name lies inside the descriptor, so the pointer lasts only as long as that memory.
const char* QVCloth::GetName() const { return pDescriptor ? (const char*)pDescriptor + MDL_CLOTH_NAME : nullptr; }
int QVCloth::NodeCount() const { return pDescriptor ? (int)Count(this, MDL_CLOTH_NODES) : 0; }
int QVCloth::ConstraintCount() const { return pDescriptor ? (int)Count(this, MDL_CLOTH_CONSTRAINTS) : 0; }

// A slot outside 0 to 3 is ignored. A negative type picks the slot's default: acceleration for
// slot 0, wind for the others. forceCount is left alone, so filling slot 2 has no effect while the
// count is 2.
void QVCloth::SetForce(int slot, const QVVector3& force, int type) {
    if (slot < 0 || slot > 3) return;
    pForces[slot].force = force;
    pForces[slot].flags = type > -1 ? type : (slot == 0 ? 0 : 1);
}

// Takes a vertex index, not a node index, because bones and weights are stored per vertex while
// the rest position comes from its node.
QVVector3 QVCloth::SkinnedPosition(int vertex, const Matrix* nodes) const {
    const u8* v = Vertex(this, (u32)vertex);
    const QVVector3 rest = RestPosition(RestNode(this, VertexNode(v)));
    const int n = nodes ? AnimNodes(pModel) : 0;
    const int b1 = (int)ReadBE32(v + MDL_CLOTHVERT_BONE1), b2 = (int)ReadBE32(v + MDL_CLOTHVERT_BONE2);
    // A missing or out-of-range first bone is replaced by the world matrix, so unskinned cloth
    // follows the model rigidly.
    const Matrix& M1 = (n && b1 > -1 && b1 < n) ? nodes[b1] : WorldOf(this);
    QVVector3 p = Xform(rest, M1);
    if (n && b2 > -1 && b2 < n) {
        const QVVector3 p2 = Xform(rest, nodes[b2]);
        // Weights apply only when the second bone is valid, and they are not normalised, so the
        // data must make them add up to 1. With weights 0.75 and 0.25, x values of 10 and 20 give
        // 12.5.
        p = p * ReadBEF32(v + MDL_CLOTHVERT_WEIGHT1) + p2 * ReadBEF32(v + MDL_CLOTHVERT_WEIGHT2);
    }
    return p;
}

// Fills arrays the owner has already supplied and places the nodes in the unskinned rest shape
// under the world matrix.
void QVCloth::Create() {
    if (!pDescriptor || !pNodeList) return;
    const Matrix& W = WorldOf(this);
    const u32 nodes = Count(this, MDL_CLOTH_NODES), verts = Count(this, MDL_CLOTH_VERTICES);
    for (u32 i = 0; i < nodes; i++) {
        ClothNode& n = pNodeList[i];
        const u8* r = RestNode(this, i);
        // Equal current and previous positions mean the cloth starts with no velocity.
        n.pos = n.prevPos = Xform(RestPosition(r), W);
        n.weight = ReadBEF32(r + MDL_CLOTHNODE_WEIGHT);
        // LightCloth adds face normals onto this value, so it has to start at zero.
        n.normal = QVVector3(0.0f, 0.0f, 0.0f, 0.0f);
        n.binormal = QVVector3(1.0f, 0.0f, 0.0f);
        n.tangent = QVVector3(0.0f, 1.0f, 0.0f);
        n.vertexIndex = -1;
    }
    // When vertices share a node the last one wins: if vertices 3 and 9 both name it, 9 supplies
    // its texture coordinates in LightCloth. Nodes that no vertex names keep -1.
    for (u32 k = 0; k < verts; k++) pNodeList[VertexNode(Vertex(this, k))].vertexIndex = (int)k;
    LightCloth();
    initialised = true;
}

void QVCloth::UpdateInternal(Matrix* nodeMatrices) {
    if (!pDescriptor || !pNodeList) return;
    const Matrix& W = WorldOf(this);
    // 1. Rest lengths follow the world matrix's scale.
    const QVVector3 s(W.row[0].Magnitude(), W.row[1].Magnitude(), W.row[2].Magnitude());
    // The test is on a squared distance, so scale must move by about 0.01 before lengths are
    // rebuilt. The stored scale changes only on a rebuild, so slow drift still adds up until it
    // passes the limit.
    if ((s - scale).MagSquared() >= 0.0001f) {
        const u32 n = Count(this, MDL_CLOTH_CONSTRAINTS);
        for (u32 k = 0; k < n; k++) {
            const QVVector3 a = RestPosition(RestNode(this, pConstraints[k].a));
            const QVVector3 b = RestPosition(RestNode(this, pConstraints[k].b));
            // Scaling works per axis on the rest offset, not on the old length, so errors do not
            // build up. An offset of (3, 4, 0) under scale (2, 1, 1) becomes (6, 4, 0), about 7.21
            // long.
            pConstraints[k].restLength = ((b - a) * s).Magnitude();
        }
        SetXYZ(&scale, s);
    }
    // 2. Pinned nodes go where the skeleton puts them.
    const u32 verts = Count(this, MDL_CLOTH_VERTICES);
    for (u32 k = 0; k < verts; k++) {
        const u32 node = VertexNode(Vertex(this, k));
        // Weight 0 means pinned. These nodes must move before integration and relaxation, so that
        // the box and the constraints see this frame's pose.
        if (ReadBEF32(RestNode(this, node) + MDL_CLOTHNODE_WEIGHT) == 0.0f)
            SetXYZ(&pNodeList[node].pos, SkinnedPosition((int)k, nodeMatrices));
    }
    // 3.-4. Collision shapes, then the integration with its collision.
    UpdateCollisionPrims();
    UpdatePosition();
    // 5. Relaxation.
    for (int i = 0; i < iterations; i++) SatisfyConstraints();
    // 6. Skin blend.
    for (u32 k = 0; k < verts; k++) {
        const u32 node = VertexNode(Vertex(this, k));
        const float t = ReadBEF32(RestNode(this, node) + MDL_CLOTHNODE_SKINBLEND);
        // The blend value is the share left to the simulation: 0.75 moves the node a quarter of
        // the way to its skinned position. Exactly 0 or 1 leaves it alone.
        if (t > 0.0f && t < 1.0f) {
            ClothNode& n = pNodeList[node];
            const QVVector3 q = SkinnedPosition((int)k, nodeMatrices);
            // prevPos is not touched, so this pull becomes part of the velocity in the next step.
            // A node named by two vertices is blended twice.
            n.pos += (q - n.pos) * (1.0f - t);
        }
    }
    // Runs last so that the frames match the final positions; the next step's drag uses these
    // normals.
    LightCloth();
}

void QVCloth::UpdatePosition() {
    IncludeCollision();
    // The box starts inside out, so the first node sets both ends.
    bound.min = QVVector3(1e9f, 1e9f, 1e9f);
    bound.max = QVVector3(-1e9f, -1e9f, -1e9f);
    QVVector3 A, Wv;
    const SoftForce* f = useGlobalForces ? globalForces : pForces;
    // Global forces use all four slots, while the cloth's own count is clamped to 0 to 4 to stay
    // inside the array.
    const int nf = useGlobalForces ? 4 : (forceCount < 0 ? 0 : forceCount > 4 ? 4 : forceCount);
    for (int i = 0; i < nf; i++) {
        if (f[i].flags == 0) A += f[i].force;
        else Wv += f[i].force;
    }
    // The floor keeps the division below finite when a frame has no elapsed time.
    const float dt = gUpdateTimeDelta > 0.0001f ? gUpdateTimeDelta : 0.0001f;
    const float invDt = 1.0f / dt;
    const int nodes = NodeCount();
    for (int i = 0; i < nodes; i++) {
        ClothNode& n = pNodeList[i];
        if (n.weight != 0.0f) {
            // Velocity is the displacement since the last step over this frame's time, including
            // what collision, relaxation and blending did. Two units at dt 0.02 give 100 units per
            // second.
            QVVector3 v = (n.pos - n.prevPos) * invDt;
            // Must come before pos changes, or the next step would see no movement.
            SetXYZ(&n.prevPos, n.pos);
            const QVVector3 r = v - Wv;
            // Drag works on motion relative to the wind. With r = (0, 0, 10), a face whose normal
            // is (0, 0, 1) gets 5 + 5 = 10, while one edge-on to the motion gets only 5.
            const QVVector3 d = r * clothFaceEffect + n.normal * ((1.0f - clothFaceEffect) * r.Dot(n.normal));
            v += (A - d * friction) * dt;
            n.pos += v * dt;
        }
        const QVVector3& p = n.pos;
        // Pinned nodes skip the integration but still count towards the box.
        if (p.x < bound.min.x) bound.min.x = p.x;
        if (p.y < bound.min.y) bound.min.y = p.y;
        if (p.z < bound.min.z) bound.min.z = p.z;
        if (p.x > bound.max.x) bound.max.x = p.x;
        if (p.y > bound.max.y) bound.max.y = p.y;
        if (p.z > bound.max.z) bound.max.z = p.z;
    }
    if (useLocalCollision) ApplyCollision();
}

// One relaxation pass. The current length comes from a first-order step
// away from the rest length, so no square root is taken.
void QVCloth::SatisfyConstraints() {
    // Constraints are solved one after another in place, so later ones see the moves of earlier
    // ones; array order affects the result and repeated passes bring it closer.
    const u32 n = Count(this, MDL_CLOTH_CONSTRAINTS);
    for (u32 k = 0; k < n; k++) {
        ClothNode& a = pNodeList[pConstraints[k].a];
        ClothNode& b = pNodeList[pConstraints[k].b];
        const float wa = a.weight, wb = b.weight, L = pConstraints[k].restLength;
        // Weight acts like inverse mass, so two pinned ends have nothing to move. A rest length of
        // zero or less is skipped because the estimate below divides by it.
        if ((wa == 0.0f && wb == 0.0f) || L <= 0.0f || wa + wb == 0.0f) continue;
        const QVVector3 d = b.pos - a.pos;
        // For L = 10 and a true length of 12 this gives 10 + 44 / 20 = 12.2. With both weights 1,
        // each end then moves about 1.08 and the new length is about 9.84.
        const float lambda = L + (d.MagSquared() - L * L) / (2.0f * L);
        if (lambda == 0.0f) continue;
        const float kk = (lambda - L) / (lambda * (wa + wb));
        // The correction is split by weight: with 1 and 3, a takes a quarter of it and b three
        // quarters. A pinned end stays put.
        a.pos += d * (wa * kk);
        b.pos -= d * (wb * kk);
    }
}

void QVCloth::LightCloth() {
    if (!pDescriptor || !pNodeList) return;
    const int nodes = NodeCount();
    for (int i = 0; i < nodes; i++) {
        pNodeList[i].binormal.SetZero();
        pNodeList[i].tangent.SetZero();
    }
    const u32 n = Count(this, MDL_CLOTH_TRIANGLES);
    const u8* tri = Array(this, MDL_CLOTH_P_TRIANGLES);
    const u32 verts = Count(this, MDL_CLOTH_VERTICES);
    auto uv = [&](const ClothNode& node, float* u, float* v) {
        *u = *v = 0.0f;
        // A node without a vertex gets texture coordinates of zero.
        if (node.vertexIndex < 0 || (u32)node.vertexIndex >= verts) return;
        const u8* vx = Vertex(this, (u32)node.vertexIndex);
        *u = ReadBEF32(vx + MDL_CLOTHVERT_UV);
        *v = ReadBEF32(vx + MDL_CLOTHVERT_UV + 4);
    };
    // The count is of indices, three to a triangle, and an incomplete tail is dropped: 7 indices
    // give two triangles. The indices name nodes, not vertices.
    for (u32 t = 0; t + 2 < n; t += 3) {
        ClothNode& A = pNodeList[ReadBE32(tri + t * 4)];
        ClothNode& B = pNodeList[ReadBE32(tri + t * 4 + 4)];
        ClothNode& C = pNodeList[ReadBE32(tri + t * 4 + 8)];
        const QVVector3 e1 = C.pos - A.pos, e2 = B.pos - A.pos;
        // Left unnormalised, its length is twice the triangle's area, so large faces weigh more in
        // the shared normals.
        const QVVector3 fn = e1.Cross(e2);
        A.normal += fn;
        B.normal += fn;
        C.normal += fn;
        float ua, va, ub, vb, uc, vc;
        uv(A, &ua, &va);
        uv(B, &ub, &vb);
        uv(C, &uc, &vc);
        const float du1 = uc - ua, dv1 = vc - va, du2 = ub - ua, dv2 = vb - va;
        const float det = du2 * dv1 - du1 * dv2;
        if (det == 0.0f) continue;  // texture coordinates on one line: no frame from this face
        const float r = 1.0f / det;
        // Solves the edges for the directions in which u and v grow. With coordinates A (0, 0), B
        // (1, 0) and C (0, 1), det is 1, S is the edge to B and T the edge to C.
        const QVVector3 S = (e2 * dv1 - e1 * dv2) * r, T = (e1 * du2 - e2 * du1) * r;
        A.binormal += S;
        B.binormal += S;
        C.binormal += S;
        A.tangent += T;
        B.tangent += T;
        C.tangent += T;
    }
    for (int i = 0; i < nodes; i++) {
        pNodeList[i].normal.Normalize();
        pNodeList[i].binormal.Normalize();
        pNodeList[i].tangent.Normalize();
    }
}

// Drops velocity by making both positions equal. Nodes without a vertex have no skinning data and
// stay where they are.
void QVCloth::SnapToPose(const Matrix* nodeMatrices) {
    if (!pDescriptor || !pNodeList) return;
    const u32 verts = Count(this, MDL_CLOTH_VERTICES);
    for (u32 k = 0; k < verts; k++) {
        ClothNode& n = pNodeList[VertexNode(Vertex(this, k))];
        SetXYZ(&n.pos, SkinnedPosition((int)k, nodeMatrices));
        SetXYZ(&n.prevPos, n.pos);
    }
}

void QVCloth::Reset() { SnapToPose(QVCloth_CalculateNodeMatrices(pModel)); }

// The matrix is applied to world positions, so it must be the movement from old place to new, not
// the model's new world matrix. The shape is kept and velocity is dropped.
void QVCloth::Teleport(const Matrix& m) {
    const int nodes = pNodeList ? NodeCount() : 0;
    for (int i = 0; i < nodes; i++) {
        SetXYZ(&pNodeList[i].pos, Xform(pNodeList[i].pos, m));
        SetXYZ(&pNodeList[i].prevPos, pNodeList[i].pos);
    }
}

void QVCloth::DisableClothCreate(bool disable) { clothCreateDisabled = disable; }

// ---- drawing ---------------------------------------------------------------------

void QVCloth::Draw(Matrix* localToWorld) {
    // The low four flag bits hide the cloth here and also stop its stepping in ModelCloth::Update.
    if ((clothFlags & 0x0F) || !pDescriptor || !pNodeList) return;
    QVMaterial* mat = gRenderState.pOverrideMaterial;
    // The cloth's index comes from pointer subtraction, so this object must be an element of the
    // model's own cloth array.
    if (!mat) mat = QVModel_GetClothBatchMaterial(pModel, (int)(this - QVModel_GetClothSubObject(pModel, 0)), 0);
    if (!mat || QVMaterial_GetParameter(mat, QVMP_Invisible) != 0) return;
    GeometryTransformationInfo info = {{1, 0}};
    QVMaterial_SetGeometryTransformInfo(&info);
    // ModelCloth::Draw passes null, as the nodes are already in world space.
    QVMaterial_SetLocalToWorld(localToWorld, 1.0f);
    // The volume of the cloth for choosing lights: its box and, in the w
    // components, the enclosing radius (the size's w is 0).
    BoundingVolume volume;
    volume.v1 = QVVector3(bound.min.x, bound.min.y, bound.min.z, 0.5f * (bound.max - bound.min).Magnitude());
    const QVVector3 size = bound.max - bound.min;
    volume.v2 = QVVector3(size.x, size.y, size.z, 0.0f);
    QVMaterial_SetLocalities(nullptr, &volume, 1, 0);
    QVMaterial_UseLocality(0);
    QVMaterial_SetMaterial(mat);
    const u32 batches = Count(this, MDL_CLOTH_BATCHES);
    const u8* batch = Array(this, MDL_CLOTH_P_BATCHES);
    const u8* strips = Array(this, MDL_CLOTH_P_STRIPS);
    while (QVMaterial_Begin()) {
        const int hColour = QVMaterial_GetVertexComponentHandleFromType(VC_COLOR);
        const int hPos = QVMaterial_GetVertexComponentHandleFromType(VC_POSITION);
        const int hTex = QVMaterial_GetVertexComponentHandleFromType(VC_TEXCOORD);
        const int hNormal = QVMaterial_GetVertexComponentHandleFromType(VC_NORMAL);
        const int hBinormal = QVMaterial_GetVertexComponentHandleFromType(VC_BINORMAL);
        const int hTangent = QVMaterial_GetVertexComponentHandleFromType(VC_TANGENT);
        while (QVMaterial_BeginInternal()) {
            QVMaterial_RenderImmediateBegin(4, 0);
            for (u32 b = 0; b < batches; b++) {
                const u8* rec = batch + b * MDL_CLOTH_BATCH_SIZE;
                const int count = (s16)ReadBE16(rec + MDL_CLOTH_BATCH_COUNT);
                // A batch is a run in the strip table: first 20 with count 6 reads entries 20 to
                // 25, each a vertex index.
                const u32 first = ReadBE32(rec + MDL_CLOTH_BATCH_FIRST);
                QVMaterial_RenderVerticesBegin(count);
                for (int k = 0; k < count; k++) {
                    const u8* v = Vertex(this, ReadBE32(strips + (first + k) * 4));
                    // Position and frame come from the node, colour and texture coordinates from
                    // the vertex, so vertices that share a node stay joined even with different
                    // coordinates.
                    const ClothNode& n = pNodeList[VertexNode(v)];
                    QVMaterial_SetVertex4F(hNormal, n.normal.x, n.normal.y, n.normal.z, 1.0f);
                    QVMaterial_SetVertex4F(hTex, ReadBEF32(v + MDL_CLOTHVERT_UV), ReadBEF32(v + MDL_CLOTHVERT_UV + 4), 0.0f,
                                           1.0f);
                    QVMaterial_SetVertex4F(hColour, ReadBEF32(v), ReadBEF32(v + 4), ReadBEF32(v + 8), ReadBEF32(v + 12));
                    QVMaterial_SetVertex4F(hPos, n.pos.x, n.pos.y, n.pos.z, 1.0f);
                    QVMaterial_SetVertex4F(hBinormal, n.binormal.x, n.binormal.y, n.binormal.z, 1.0f);
                    QVMaterial_SetVertex4F(hTangent, n.tangent.x, n.tangent.y, n.tangent.z, 1.0f);
                }
                QVMaterial_RenderVerticesEnd();
            }
            QVMaterial_RenderImmediateEnd();
        }
    }
    QVMaterial_SetMaterial(nullptr);
    // The localities were given the address of the local volume, so they are cleared before it
    // goes out of scope.
    QVMaterial_SetLocalities(nullptr, nullptr, 1, 0);
    DrawConstraints();
}

void QVCloth::DrawConstraints() {
    const int display = gRenderState.words[1];
    const int nodes = NodeCount();
    if (QVSoftBody_showConstraints || display == 3) {
        const int n = ConstraintCount();
        QVPrimitive(1, 0);
        QVSetMatrix(Matrix::identity);
        // Two vertices per constraint; this count must match what the loop sends.
        QVBegin(n * 2);
        for (int k = 0; k < n; k++) {
            // Red marks end a and yellow end b, which shows the direction of each constraint.
            QVSetColorF(1, 0, 0, 1);
            QVSetPositionV(pNodeList[pConstraints[k].a].pos);
            QVSetColorF(1, 1, 0, 1);
            QVSetPositionV(pNodeList[pConstraints[k].b].pos);
        }
        QVEnd();
        QVEndPrimitive();
    }
    if (QVSoftBody_enableBoundBox) QVShape_DrawBox(bound, QVVector4(0, 0.6f, 1, 1), Matrix::identity, true);
    if (display == 8) {
        // Red is the normal, green the binormal and blue the tangent, each drawn 10 units long.
        const QVVector4 colours[3] = {QVVector4(1, 0, 0, 1), QVVector4(0, 1, 0, 1), QVVector4(0, 0, 1, 1)};
        for (int axis = 0; axis < 3; axis++) {
            QVPrimitive(1, 0);
            QVSetMatrix(Matrix::identity);
            QVBegin(nodes * 2);
            for (int i = 0; i < nodes; i++) {
                const ClothNode& n = pNodeList[i];
                const QVVector3& d = axis == 0 ? n.normal : axis == 1 ? n.binormal : n.tangent;
                QVSetColorV(colours[axis]);
                QVSetPositionV(n.pos);
                QVSetColorV(colours[axis]);
                QVSetPositionV(n.pos + d * 10.0f);
            }
            QVEnd();
            QVEndPrimitive();
        }
    }
    if (QVSoftBody_showCollision) {
        // Shapes flagged SOFT_INCLUDED are drawn blue, the others orange.
        const QVVector4 in(0, 0, 1, 1), out(1, 0.5f, 0, 1);
        for (int i = 0; i < sphereCount; i++)
            QVShape_DrawSphere(pSpheres[i].sphere, 7, 5, (pSpheres[i].flags & SOFT_INCLUDED) ? in : out, Matrix::identity,
                               true);
        for (int i = 0; i < capsuleCount; i++)
            QVShape_DrawCapsule(pCapsules[i].capsuleStart, pCapsules[i].capsuleEnd, pCapsules[i].radius, 8, 5,
                                (pCapsules[i].flags & SOFT_INCLUDED) ? in : out, Matrix::identity, true);
        for (int i = 0; i < planeCount; i++)
            QVShape_DrawPlane(pPlanes[i].center, QVVector3(pPlanes[i].plane.x, pPlanes[i].plane.y, pPlanes[i].plane.z),
                              pPlanes[i].radius, (pPlanes[i].flags & SOFT_INCLUDED) ? in : out, Matrix::identity, true);
    }
}

// ---- the model's cloths ------------------------------------------------------------

void ModelCloth::Update() {
    if (!QVSoftBody_enableCloth || !updateEnabled || clothCount <= 0) return;
    for (int i = 0; i < clothCount; i++)
        if (pCloths[i].pDescriptor && !pCloths[i].initialised) pCloths[i].Create();
    // The first cloth's model stands for all of them, so one set of node matrices serves the whole
    // loop.
    QVModel* model = pCloths[0].pModel;
    if (!model) return;
    Matrix* nodes = QVCloth_CalculateNodeMatrices(model);
    for (int i = 0; i < clothCount; i++)
        if (!(pCloths[i].clothFlags & 0x0F) && pCloths[i].pDescriptor) pCloths[i].UpdateInternal(nodes);
}

void ModelCloth::Draw() {
    if (!QVSoftBody_enableCloth || clothCount <= 0 || !pCloths[0].pDescriptor) return;
    for (int i = 0; i < clothCount; i++)
        if (pCloths[i].pDescriptor && !pCloths[i].initialised) pCloths[i].Create();
    // A gap in drawing snaps the cloth to its pose instead of showing stale motion. If last drawn
    // in frame 100, frame 101 carries on, but frame 102 snaps since 100 is less than 101.
    if (lastDrawFrame < gFrameCounter - 1) {
        Matrix* nodes = QVCloth_CalculateNodeMatrices(pCloths[0].pModel);
        for (int i = 0; i < clothCount; i++) pCloths[i].SnapToPose(nodes);
    }
    for (int i = 0; i < clothCount; i++) pCloths[i].Draw(nullptr);
    lastDrawFrame = gFrameCounter;
}

// ---- the manager -----------------------------------------------------------------------

void QVClothManager::Init() {
    capacity = gQVDefaults.effects.maxClothModels;
    // Only a negative setting falls back to 128; zero stays zero and makes AddModel turn models
    // away.
    if (capacity < 0) capacity = 128;
    models.Init(capacity);
}

void QVClothManager::Deinit() {
    models.Deinit();
    capacity = 0;
}

void QVClothManager::AddModel(QVModel* model) {
    if (!models.list) return;
    // A model turned away is only reported, not stored, so Update does not reach its cloth.
    if (models.IsFull() || capacity <= 0) {
        OSReport("QVClothManager: more than %d models with cloth; the cloth of %s stays still\n", capacity,
                 QVModel_GetName(model));
        return;
    }
    models.Add(model);
}

void QVClothManager::RemoveModel(QVModel* model) {
    if (models.list) models.Remove(model);
}

void QVClothManager::Update() {
    if (!models.list) return;
    // The list ends with a null entry, which is what stops this loop and the one in Count.
    for (QVModel** p = models.list; *p; p++) QVModel_UpdateCloth(*p);
}

int QVClothManager::Count() const {
    int n = 0;
    for (QVModel** p = models.list; p && *p; p++) n++;
    return n;
}
