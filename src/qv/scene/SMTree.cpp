/*
 * Builds a binary tree of bounding boxes over a model's mesh sub-objects, a little each frame, and
 * computes the world box of a prop. Init allocates all nodes in one block, leaves first and the
 * root last. The first Update fills the leaves, and later ones run LinkUp until its tick budget is
 * spent, with linkupState, depth and pairupLeaf keeping the place. On each level PairUp moves
 * nodes that lie close together into neighbouring slots, then Link joins neighbours under parents
 * further along the block. A level must be fully ordered before its parents are linked, because
 * the parents point at slots.
 */
#include "qv/scene/SMTree.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/file/QV3Resource.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVProp.h"
#include "qv/scene/QVSceneManager.h"

namespace {

// Ticks of the frame share the scene manager allows the budgeted stages.
u32 Budget() { return gQV ? (u32)(gQV->availableFrameFraction * 1012500.0f) : 0u; }

// v1 is the box's minimum corner and v2 its extent, so the middle is v1 plus half of v2.
QVVector3 Centre(const SMNode& n) { return n.volume.v1 + n.volume.v2 * 0.5f; }

void Link(SMNode* parent, SMNode* a, SMNode* b) {
    parent->pChild[0] = a;
    parent->pChild[1] = b;
    parent->pData = nullptr;
    QVVector3 mn(std::min(a->volume.v1.x, b->volume.v1.x), std::min(a->volume.v1.y, b->volume.v1.y),
                 std::min(a->volume.v1.z, b->volume.v1.z));
    QVVector3 ea = a->volume.v1 + a->volume.v2, eb = b->volume.v1 + b->volume.v2;
    QVVector3 mx(std::max(ea.x, eb.x), std::max(ea.y, eb.y), std::max(ea.z, eb.z));
    parent->volume.v1 = mn;
    parent->volume.v2 = mx - mn;
    parent->maxDrawDist = std::max(a->maxDrawDist, b->maxDrawDist);
}

}  // namespace

void SMTree::Reset() {
    treeState = TS_Invalid;
    pNodes = pRootNode = nullptr;
    branches = nodes = 0;
    pWorkingProp = nullptr;
    pWorkingNode = nullptr;
}

// Five meshes give 5 leaves, 4 branches and 9 nodes, with the root at index 8. Fewer than two
// meshes need no tree, so the state is ready with no nodes.
void SMTree::Init(QVModel* model, float maxDrawDist) {
    const int n = QVModel_GetNmbrOfSubObjects(model, SOT_Mesh);
    treeType = TT_Model;
    pInitData = model;
    if (n < 2) {
        pNodes = pRootNode = nullptr;
        leaves = branches = nodes = 0;
        treeState = TS_Ready;
        return;
    }
    leaves = n;
    branches = n - 1;
    nodes = 2 * n - 1;
    pNodes = (SMNode*)QVHeap_AllocAndZero((unsigned)(nodes * sizeof(SMNode)));
    for (int i = 0; i < nodes; i++) pNodes[i].maxDrawDist = maxDrawDist;
    pRootNode = &pNodes[nodes - 1];
    treeState = TS_Init;
}

void SMTree::Update() {
    switch (treeState) {
    case TS_Init: {
        linkupState = LUS_Begin;
        QVModel* model = (QVModel*)pInitData;
        for (int j = 0; j < leaves; j++) {
            pNodes[j].volume = *QVModel_GetBoundingVolume(model, SOT_Mesh, j);
            pNodes[j].pChild[0] = pNodes[j].pChild[1] = nullptr;
            // One is added so that sub-object 0 differs from the null pData that Link gives a
            // branch.
            pNodes[j].pData = (void*)(uintptr_t)(j + 1);
        }
        treeState = TS_LinkUp;
        break;
    }
    case TS_LinkUp:
        if (LinkUp()) treeState = TS_Ready;
        break;
    default: break;
    }
}

int SMTree::LinkUp() {
    const u32 budget = Budget();
    const OSTick start = OSGetTick();
    auto inBudget = [&] { return (u32)(OSGetTick() - start) < budget; };
    switch (linkupState) {
    case LUS_Begin:
        if (!pRootNode || leaves < 2) return 1;
        // Depth becomes the largest power of two that fits in the leaves: 6 leaves give depth 2, a
        // level of 4 nodes.
        depth = 0;
        while ((2 << depth) <= leaves) depth++;
        pairupLeaf = 0;
        linkupState = (leaves & (leaves - 1)) == 0 ? LUS_LinkStage2 : LUS_LinkStage1;
        return 0;
    case LUS_LinkStage1:
        while (pairupLeaf < leaves - 1 && inBudget()) {
            PairUp(0, leaves, pairupLeaf);
            pairupLeaf += 2;
        }
        if (pairupLeaf >= leaves - 1) {
            // The surplus leaves are joined first to leave a full level. With 6 leaves e is 2:
            // leaves 0 to 3 go under nodes 6 and 7, and nodes 4 to 7 form the level of 4 that
            // stage 2 starts from.
            const int e = leaves - (1 << depth);
            for (int k = 0; k < e; k++) Link(&pNodes[leaves + k], &pNodes[2 * k], &pNodes[2 * k + 1]);
            pairupLeaf = 0;
            linkupState = LUS_LinkStage2;
        }
        return 0;
    case LUS_LinkStage2:
        while (depth > 0 && inBudget()) {
            const int count = 1 << depth;
            const int start = nodes - (2 * count - 1);
            while (pairupLeaf < count - 1 && inBudget()) {
                PairUp(start, count, pairupLeaf);
                pairupLeaf += 2;
            }
            if (pairupLeaf < count - 1) break;
            const int above = nodes - (count - 1);
            for (int k = 0; k < count / 2; k++) Link(&pNodes[above + k], &pNodes[start + 2 * k], &pNodes[start + 2 * k + 1]);
            depth--;
            pairupLeaf = 0;
        }
        return depth == 0 ? 1 : 0;
    default: return 1;
    }
}

// Puts the node with the smallest centre x of those from i on into slot i, and the node nearest to
// it into slot i + 1. Pairs before i stay as they are.
void SMTree::PairUp(int base, int count, int i) {
    SMNode* n = pNodes + base;
    int best = i;
    for (int k = i + 1; k < count; k++)
        if (Centre(n[k]).x < Centre(n[best]).x) best = k;
    std::swap(n[i], n[best]);
    if (i + 1 >= count) return;
    const QVVector3 c = Centre(n[i]);
    float bestD = 1e14f;
    int partner = i + 1;  // the next node when none lies within the search distance
    for (int k = i + 1; k < count; k++) {
        float d = (Centre(n[k]) - c).MagSquared();
        if (d < bestD) {
            bestD = d;
            partner = k;
        }
    }
    std::swap(n[i + 1], n[partner]);
}

void SMTree::Deinit() {
    if (pNodes) QVHeap::FreeFromAnyHeap(pNodes, __FILE__, __LINE__);
    Reset();
}

void CalcBoundingBox(QVProp* prop, BoundingVolume* out) {
    const BoundingVolume* v = prop->pInstanceVolume ? prop->pInstanceVolume : prop->pDescriptor->pVolume;
    const Matrix& m = prop->pLocalToWorld ? *prop->pLocalToWorld : Matrix::identity;
    QVVector3 mn(1e30f, 1e30f, 1e30f), mx(-1e30f, -1e30f, -1e30f);
    // The bits of k choose the corner: k = 5 takes maximum x, minimum y and maximum z. All eight
    // are transformed, since a rotation can make any of them the extreme one.
    for (int k = 0; k < 8; k++) {
        QVVector3 p(k & 1 ? v->v1.x + v->v2.x : v->v1.x, k & 2 ? v->v1.y + v->v2.y : v->v1.y,
                    k & 4 ? v->v1.z + v->v2.z : v->v1.z);
        QVVector3 w = m.row[0] * p.x + m.row[1] * p.y + m.row[2] * p.z + m.row[3];
        mn = QVVector3(std::min(mn.x, w.x), std::min(mn.y, w.y), std::min(mn.z, w.z));
        mx = QVVector3(std::max(mx.x, w.x), std::max(mx.y, w.y), std::max(mx.z, w.z));
    }
    out->v1 = mn;
    out->v2 = mx - mn;
}
