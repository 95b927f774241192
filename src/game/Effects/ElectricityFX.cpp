/*
 * Draws electric bolts as ribbons turned towards the camera, from fixed pools of arcs, tree nodes
 * and trees that Init must create before anything can spawn. SpawnTree cuts a bolt into a chain of
 * nodes, hangs an arc on each, adds side branches and end forks, and hands back a handle instead
 * of a pointer. Update ages the trees first and the arcs second, while UpdateTree spaces the
 * chain's joints along the line between its ends. Draw then re-reads the positions that arcs
 * follow through pointers and emits the geometry. Nodes merely refer to arcs: the arcs run on
 * their own timers and go back to their pool separately.
 */
#include "game/Effects/ElectricityFX.h"

#include <cmath>

#include "gameplay/QVSound.h"
#include "gameplay/TZSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"

// The pools' pointer slots follow their records in one block.
static_assert(sizeof(ElectricityFXTarget) * ELECTRICITYFX_TARGETS % alignof(ElectricityFXTarget*) == 0,
              "the target slots would be misaligned");

namespace {

// +1 or -1 from one integer draw.
float RandomSign() { return 2.0f * ((float)QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 2) - 0.5f); }

// A random direction from three draws, taken in the order z, y, x.
QVVector3 RandomUnit() {
    QVVector3 v;
    // Normalising a point drawn from a cube favours the directions of its corners, so the spread
    // is not uniform. Three zero draws give the zero vector instead of a division by zero.
    v.z = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    v.y = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    v.x = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    const float len = std::sqrt(v.MagSquared());
    return len > 0.0f ? v * (1.0f / len) : QVVector3(0.0f, 0.0f, 0.0f);
}

// Unit copy (zero for the zero vector) and the length, with a true square
// root: segment counts depend on the exact length.
QVVector3 Unit(const QVVector3& v, float* length = nullptr) {
    const float len = std::sqrt(v.MagSquared());
    if (length) *length = len;
    return len > 0.0f ? v * (1.0f / len) : QVVector3(0.0f, 0.0f, 0.0f);
}

// Stands in for a tree that is gone, so reading through a stale handle yields default field
// values.
const ElectricityFXTree kReleasedTree;

}  // namespace

// The result is not null, but it may be the shared default tree. Code that must tell a live tree
// from an ended one has to call GetTree.
const ElectricityFXTree* ElectricityFXTreeHandle::operator->() const {
    const ElectricityFXTree* t = ElectricityFX::GetTree(*this);
    return t ? t : &kReleasedTree;
}

// ---- module ------------------------------------------------------------------

void ElectricityFX::Init() {
    arcList.InitPool(ELECTRICITYFX_ARCS);
    treeNodePool.InitPool(ELECTRICITYFX_TREE_NODES);
    treeList.InitPool(ELECTRICITYFX_TREES);
    // Right after InitPool every slot is free and in record order.
    pTreeRecords = treeList.list[-ELECTRICITYFX_TREES];
    pDrawMat = QVMaterial_Create("Electricity");
    pArcSound = QVSound_Create("TrapElectricSparks");
}

void ElectricityFX::Deinit() {
    if (pDrawMat) QVMaterial_Destroy(&pDrawMat);
    pDrawMat = nullptr;
    treeNodePool.DeinitPool();
    arcList.DeinitPool();
    treeList.DeinitPool();
    pTreeRecords = nullptr;
    QVSound_Destroy(&pArcSound);
}

// The live part of the pool's slot array ends in a null entry, so the walk needs no stored count.
int ElectricityFX::LiveArcCount() const {
    int n = 0;
    for (ElectricArc** it = arcList.list ? arcList.Begin() : nullptr; it && *it; it++) n++;
    return n;
}

int ElectricityFX::LiveTreeCount() const {
    int n = 0;
    for (ElectricityFXTree** it = treeList.list ? treeList.Begin() : nullptr; it && *it; it++) n++;
    return n;
}

// The index finds the record and the generation proves it is still the same spawn. If record 2 was
// taken as generation 7, released and taken again as generation 8, a handle holding 2 and 7 gets
// null. The bLive test covers the time between release and reuse, when the generation still
// matches.
ElectricityFXTree* ElectricityFX::GetTree(ElectricityFXTreeHandle handle) {
    ElectricityFX* fx = Get();
    if (!fx || !fx->pTreeRecords || handle.index < 0 || handle.index >= ELECTRICITYFX_TREES) return nullptr;
    ElectricityFXTree* t = &fx->pTreeRecords[handle.index];
    return t->bLive && t->generation == handle.generation ? t : nullptr;
}

// ---- arcs --------------------------------------------------------------------

ElectricArc* ElectricityFX::Spawn(const QVVector3& start, const QVVector3& end, QVVector3* pStart, QVVector3* pEnd,
                                  const QVVector3& bendDir, const QVVector4& colour, float widthScale, float lifeTime,
                                  ElectricityFXTargetManager* pTargets) {
    // A full pool gives null, and callers must cope with a missing arc.
    ElectricArc* a = arcList.list ? arcList.Take() : nullptr;
    if (!a) return nullptr;
    a->vStartPos = start;
    a->vEndPos = end;
    // These addresses are kept and read again at each Draw, so what they point to must stay valid
    // for the arc's whole life. With null, that end stays at the position given here.
    a->pStartPos = pStart;
    a->pEndPos = pEnd;
    a->fWidthScale = widthScale;
    a->fMaxLifeTime = a->fLifeTimer = lifeTime;
    a->vDir = end - start;
    a->vBendDir = bendDir;
    a->vColor = colour;
    // The draw excludes its upper bound, so the offset is 0, 0.25, 0.5 or 0.75: one of four bands
    // across the texture.
    a->fVOffs = (float)QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 4) * 0.25f;
    a->fArcSwitchTimer = QVRand_Float(&gViewSeed, 0.0f, 0.2f);
    if (pArcSound) TZSound_Play3D(pArcSound->id, &a->vStartPos, 0, 1.0f, false);
    a->pTargetManager = pTargets;
    a->pTarget = nullptr;
    a->fVMult = RandomSign();
    if (a->pTargetManager) {
        if (ElectricityFXTarget* t = a->pTargetManager->GetRandomTarget()) {
            a->pTarget = t;
            a->pEndPos = &t->vPos;
            a->vEndPos = t->vPos;
        }
    }
    return a;
}

// ---- trees -------------------------------------------------------------------

ElectricityFXTreeNode* ElectricityFX::AllocTreeNode() {
    ElectricityFXTreeNode* n = treeNodePool.list ? treeNodePool.Take() : nullptr;
    // A reused record still holds its last node's arc and child pointers, so it is reset before
    // use.
    if (n) *n = ElectricityFXTreeNode();
    return n;
}

// The pool frees by slot, not by record, so the slot has to be searched for among the live ones.
void ElectricityFX::FreeNode(ElectricityFXTreeNode* node) {
    for (ElectricityFXTreeNode** it = treeNodePool.Begin(); *it; it++) {
        if (*it == node) {
            treeNodePool.Destroy(it);
            return;
        }
    }
}

// Does not free nodes: UpdateTree must have returned them already, or the tree must have none,
// since the root pointer is simply dropped. The generation stays until the next spawn replaces it.
void ElectricityFX::ReleaseTree(ElectricityFXTree** slot) {
    ElectricityFXTree* t = *slot;
    t->bLive = false;
    t->pRoot = nullptr;
    treeList.Destroy(slot);
}

ElectricityFXTreeHandle ElectricityFX::SpawnTree(const QVVector3& start, const QVVector3& end, QVVector3* pStart,
                                                 QVVector3* pEnd, const QVVector4& colour, float widthScale,
                                                 float lifeTime, ElectricityFXTargetManager* pTargets) {
    ElectricityFXTreeHandle h;
    ElectricityFX* fx = Get();
    if (!fx) return h;
    if (ElectricityFXTree* t = fx->SpawnTreeRecord(start, end, pStart, pEnd, colour, widthScale, lifeTime, pTargets)) {
        // The index counts records from the pool's first one, not slots, because slots are
        // reordered as trees come and go.
        h.index = (int32_t)(t - fx->pTreeRecords);
        h.generation = t->generation;
    }
    return h;
}

ElectricityFXTree* ElectricityFX::SpawnTreeRecord(const QVVector3& start, const QVVector3& end, QVVector3* pStart,
                                                  QVVector3* pEnd, const QVVector4& colour, float widthScale,
                                                  float lifeTime, ElectricityFXTargetManager* pTargets) {
    if (!treeList.list) return nullptr;
    ElectricityFXTree* tree = treeList.Take();
    if (!tree) return nullptr;
    // Every spawn gets a new generation, so a handle from an earlier use of
    // this record (even from an earlier level) no longer finds it.
    tree->generation = ++treeSerial;
    tree->bLive = true;

    const Matrix* cam = QVView_GetCameraMatrix();
    const QVVector3 camZ = cam ? cam->ZAxis3() : QVVector3(0.0f, 0.0f, 1.0f);

    float len = 0.0f;
    const QVVector3 dir = Unit(end - start, &len);
    // Segments come out at 100 units or longer, except on a bolt shorter than that, which is one
    // segment. A length of 450 gives 3.5, cut to 3, so each segment is 150; a length of 250 gives
    // one segment of 250.
    int n = (int)((len - 100.0f) / 100.0f);
    if (n < 1) n = 1;
    const float seg = len / (float)n;
    const QVVector3 bend = dir.Cross(camZ);  // across the bolt as the camera sees it

    tree->fLifeTime = lifeTime;
    tree->pRoot = AllocTreeNode();
    if (!tree->pRoot) {
        ReleaseTree(treeList.Begin());  // the record just taken is the first live one
        return nullptr;
    }

    QVVector3 cur = start;
    ElectricityFXTreeNode* node = tree->pRoot;
    for (int i = 0; i < n && node; i++) {
        const bool last = i == n - 1;
        const QVVector3 segStart = cur;
        cur = segStart + Unit(end - segStart) * seg;

        const float s = RandomSign();
        // The arc bows to a random side by up to 0.35 of its segment, 52.5 units for a segment of
        // 150. The caller's pointers go to the outer ends of the chain; the inner joints are
        // linked after the loop.
        node->pArc = Spawn(segStart, cur, i == 0 ? pStart : nullptr, last ? pEnd : nullptr, bend * (seg * 0.35f * s),
                           colour, widthScale, lifeTime, last ? pTargets : nullptr);

        if (last) {
            // Forks around the bolt's end (back along the bolt when the end is on a target).
            const int forks = QVUtil_RandomInt(&QVUtil_gRandomSeed, 1, 4);
            // No node keeps these forks, so UpdateTree does not reach them. They stay attached by
            // following the start of the last chain arc, or stay put if that arc could not be
            // spawned.
            for (int f = 0; f < forks; f++) {
                const QVVector3 forkEnd = pTargets ? segStart : cur + RandomUnit() * seg;
                const float fs = RandomSign();
                Spawn(segStart, forkEnd, node->pArc ? &node->pArc->vStartPos : nullptr, nullptr,
                      bend * (seg * 0.35f * fs), colour, widthScale, lifeTime, pTargets);
            }
        }

        node->pChildren[0] = nullptr;
        if (last) {
            node->iChildCount = 0;
            break;
        }
        // The next chain node is taken before any side branch, so a nearly empty pool costs
        // branches before it cuts the bolt short. A child count of 0 marks the end of the chain.
        ElectricityFXTreeNode* next = AllocTreeNode();
        node->pChildren[0] = next;
        if (!next) {
            node->iChildCount = 0;
            break;
        }
        // The count includes the chain's own child in slot 0, so 1 means no side branch and 2
        // means one.
        node->iChildCount = QVUtil_RandomInt(&QVUtil_gRandomSeed, 1, 3);
        for (int j = 1; j < node->iChildCount; j++) {
            ElectricityFXTreeNode* side = AllocTreeNode();
            if (!side) {
                // Lowering the count keeps later loops to the slots that were filled.
                node->iChildCount = j;
                break;
            }
            side->pArc = nullptr;
            const float ss = RandomSign();
            const float factor = QVRand_Float(&gViewSeed, 0.5f, 1.0f);
            const QVVector3 unit = RandomUnit();
            side->pArc = Spawn(segStart, segStart + unit * (seg * factor), i == 0 ? pStart : nullptr, nullptr,
                               bend * (seg * 0.35f * ss), colour, widthScale, lifeTime, nullptr);
            node->pChildren[j] = side;
        }
        node = next;
    }

    // Each chain arc ends where the next one starts; the last keeps pEnd.
    for (ElectricityFXTreeNode* k = tree->pRoot; k && k->iChildCount != 0; k = k->pChildren[0]) {
        ElectricityFXTreeNode* child = k->pChildren[0];
        // Linking by address means that when UpdateTree moves a joint, the arc before it follows
        // at the next Draw. Either arc may be missing if the pool ran out.
        if (k->pArc && child && child->pArc) k->pArc->pEndPos = &child->pArc->vStartPos;
    }

    // This first layout also takes one frame off the tree's life. If that ends it, the nodes are
    // freed here and the record stays live without a root until the next Update releases it.
    UpdateTree(tree);
    return tree;
}

// Returns 0 once the tree has no nodes left, which tells Update to release the record, and 1 while
// it should be kept.
int ElectricityFX::UpdateTree(ElectricityFXTree* tree) {
    tree->fLifeTime -= gUpdateTimeDelta;
    if (!tree->pRoot) return 0;
    if (tree->fLifeTime <= 0.0f || !tree->pRoot->pArc) {
        // The nodes go back; their arcs live out their own timers.
        ElectricityFXTreeNode* node = tree->pRoot;
        while (node) {
            // Side nodes have no children of their own, so freeing them without descending is
            // enough. Slot 0 carries the chain and is read before its node is freed.
            for (int j = 1; j < node->iChildCount && j < ELECTRICITYFX_MAX_CHILDREN; j++) {
                if (node->pChildren[j]) FreeNode(node->pChildren[j]);
                node->pChildren[j] = nullptr;
            }
            ElectricityFXTreeNode* next = node->pChildren[0];
            node->pChildren[0] = nullptr;
            FreeNode(node);
            node = next;
        }
        tree->pRoot = nullptr;
        return 0;
    }

    const QVVector3 chainStart = tree->pRoot->pArc->vStartPos;
    int count = 0;
    ElectricityFXTreeNode* lastNode = nullptr;
    for (ElectricityFXTreeNode* k = tree->pRoot; k; k = k->pChildren[0]) {
        count++;
        lastNode = k;
    }
    if (!lastNode->pArc) {
        // Without a last arc the chain has no known end, so the tree is set to expire at the next
        // update.
        tree->fLifeTime = 0.0f;
        return 1;
    }
    const QVVector3 chainEnd = lastNode->pArc->vEndPos;

    // Lay the chain evenly along the straight line between its ends.
    float dist = 0.0f;
    const QVVector3 lineDir = Unit(chainEnd - chainStart, &dist);
    // Three nodes over a distance of 450 put their starts at 0, 150 and 300, and the last arc
    // covers the rest up to the chain's end.
    const float step = dist / (float)count;
    int k = 0;
    for (ElectricityFXTreeNode* n = tree->pRoot; n; n = n->pChildren[0], k++) {
        if (!n->pArc) continue;
        const QVVector3 at = chainStart + lineDir * ((float)k * step);
        n->pArc->vStartPos = at;
        // Only the starts of side branches move with the joint; their far ends stay where they
        // were spawned.
        for (int j = 1; j < n->iChildCount && j < ELECTRICITYFX_MAX_CHILDREN; j++)
            if (n->pChildren[j] && n->pChildren[j]->pArc) n->pChildren[j]->pArc->vStartPos = at;
    }
    return 1;
}

void ElectricityFX::Update() {
    // Trees go before arcs so that an expiring tree drops its nodes before the arcs they point to
    // return to the pool.
    if (treeList.list)
        for (ElectricityFXTree** it = treeList.Begin(); *it; it++)
            if (UpdateTree(*it) == 0) ReleaseTree(it);  // the entry swapped in was already visited
    if (!arcList.list) return;
    for (ElectricArc** it = arcList.Begin(); *it; it++) {
        ElectricArc* a = *it;
        a->fLifeTimer -= gUpdateTimeDelta;
        if (a->fLifeTimer <= 0.0f) {
            if (a->pTarget && a->pTargetManager) a->pTargetManager->ReleaseTarget(a->pTarget);
            arcList.Destroy(it);
            continue;
        }
        a->fArcSwitchTimer -= gUpdateTimeDelta;
        if (a->fArcSwitchTimer <= 0.0f) {
            a->fVOffs = (float)QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 4) * 0.25f;
            a->fArcSwitchTimer = QVRand_Float(&gViewSeed, 0.1f, 0.4f);
        }
    }
}

void ElectricityFX::Draw() {
    if (!arcList.list) return;
    const Matrix* cam = QVView_GetCameraMatrix();
    for (ElectricArc** it = arcList.Begin(); *it; it++) {
        ElectricArc* a = *it;
        if (a->pStartPos) a->vStartPos = *a->pStartPos;
        if (a->pEndPos) a->vEndPos = *a->pEndPos;
        a->vDir = a->vEndPos - a->vStartPos;
        float len = 0.0f;
        const QVVector3 u = Unit(a->vDir, &len);

        // Half the ribbon's width, in proportion to its length: at scale 1 an arc of 200 units
        // reaches 50 to each side.
        const float h = 25.0f * a->fWidthScale * len / 100.0f;
        const QVVector3 toCam =
            cam ? Unit(cam->Translation3() - a->vStartPos) : QVVector3(0.0f, 0.0f, 1.0f);
        // Crossing with the direction to the camera turns the flat side to the viewer. A negative
        // fVMult swaps the two edges, which mirrors the texture. An arc pointing straight at the
        // camera gets no width.
        const QVVector3 side = Unit(u.Cross(toCam)) * (h * a->fVMult);

        const float age = a->fMaxLifeTime > 0.0f ? 1.0f - a->fLifeTimer / a->fMaxLifeTime : 1.0f;
        // An offset from the start, not a position. The arc begins straight and bows out as it
        // ages: at half its life a bend of 52.5 has moved the middle by 26.25.
        const QVVector3 mid = a->vDir * 0.5f + a->vBendDir * age;

        QVSetMatrix(Matrix::identity);
        QVMaterial_SetMaterial(pDrawMat);
        QVPrimitive(4, 0);
        // Three pairs of vertices, at the start, middle and end, span the texture's full length
        // and a quarter of its height. The highest offset, 0.75, ends exactly at 1.
        QVBegin(6);
        QVSetColorF(1.0f, 1.0f, 1.0f, 1.0f);
        QVSetTexCoord1F(0.0f, a->fVOffs);
        QVSetPositionV(a->vStartPos - side);
        QVSetTexCoord1F(0.0f, a->fVOffs + 0.25f);
        QVSetPositionV(a->vStartPos + side);
        QVSetTexCoord1F(0.5f, a->fVOffs);
        QVSetPositionV(a->vStartPos - side + mid);
        QVSetTexCoord1F(0.5f, a->fVOffs + 0.25f);
        QVSetPositionV(a->vStartPos + side + mid);
        QVSetTexCoord1F(1.0f, a->fVOffs);
        QVSetPositionV(a->vEndPos - side);
        QVSetTexCoord1F(1.0f, a->fVOffs + 0.25f);
        QVSetPositionV(a->vEndPos + side);
        QVEnd();
        QVEndPrimitive();
    }
}

// ---- targets -----------------------------------------------------------------

void ElectricityFXTargetManager::Init(QVModel* model, int kind) {
    pModel = model;
    type = kind;
    electrictyFXTargets.InitPool(ELECTRICITYFX_TARGETS);
}

void ElectricityFXTargetManager::Deinit() {
    electrictyFXTargets.DeinitPool();
    // The model is borrowed, so it is forgotten here, not destroyed.
    pModel = nullptr;
}

void ElectricityFXTargetManager::Update() {
    if (!pModel || !electrictyFXTargets.list) return;
    const Matrix* world = QVModel_GetWorldMatrix(pModel);
    for (ElectricityFXTarget** it = electrictyFXTargets.Begin(); *it; it++) {
        ElectricityFXTarget* t = *it;
        if (type == 0) {
            // Bone -1 means the model's own origin.
            if (t->iBoneIndex == -1) {
                if (world) t->vPos = world->Translation3();
            } else {
                QVModel_CalculateNodeWorldPosition(pModel, t->iBoneIndex, &t->vPos);
            }
        } else if (type == 2 && world) {
            const QVVector3& p = t->vLocalPos;
            // Takes the model-space point to world space: the first three rows are the axes and
            // the fourth is the translation.
            t->vPos = world->row[0] * p.x + world->row[1] * p.y + world->row[2] * p.z + world->row[3];
        }
    }
}

ElectricityFXTarget* ElectricityFXTargetManager::GetRandomTarget() { return nullptr; }

// A pointer that is not among the live targets is ignored.
void ElectricityFXTargetManager::ReleaseTarget(ElectricityFXTarget* target) {
    if (!target || !electrictyFXTargets.list) return;
    for (ElectricityFXTarget** it = electrictyFXTargets.Begin(); *it; it++) {
        if (*it == target) {
            electrictyFXTargets.Destroy(it);
            return;
        }
    }
}
