#pragma once
// Lightning: short-lived flickering ribbons (arcs) and branching bolts
// (trees) made of chains of arcs with side branches. A caller starts a bolt
// with one SpawnTree call; the module then ages, re-lays, flickers and draws
// it on its own. Everything comes from fixed pools allocated at Init; a
// request while a pool is empty is dropped (the picture degrades, the caller
// never fails).
#include <cstddef>
#include <cstdint>

#include "game/Tools/GameModule.h"
#include "game/Tools/Singleton.h"
#include "qv/core/QVPtrList.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

struct QVModel;
struct QVMaterial;
class QVSound;
class ElectricityFXTargetManager;

#define ELECTRICITYFX_ARCS 100
#define ELECTRICITYFX_TREE_NODES 100
#define ELECTRICITYFX_TREES 20
#define ELECTRICITYFX_TARGETS 10
#define ELECTRICITYFX_MAX_CHILDREN 6

// A point on a model that arcs may end on; its world position is refreshed by
// its manager.
struct ElectricityFXTarget {
    QVVector3 vPos;       // world position
    QVVector3 vLocalPos;  // position in the model's space (manager type 2)
    int32_t iBoneIndex = -1;  // animation node, -1 for the model origin
};

// One ribbon.
struct ElectricArc {
    QVVector3 vStartPos;
    QVVector3 vEndPos;
    QVVector3 vBendDir;  // how far the middle moves over the arc's life
    QVVector3 vDir;      // end minus start, refreshed at every draw
    QVVector4 vColor;    // the colour asked for (the texture gives the look)
    QVVector3* pStartPos = nullptr;  // followed start, or null
    QVVector3* pEndPos = nullptr;    // followed end, or null
    float fWidthScale = 1.0f;
    float fVOffs = 0.0f;  // texture band: 0, 0.25, 0.5 or 0.75
    float fLifeTimer = 0.0f;
    float fMaxLifeTime = 0.0f;
    float fArcSwitchTimer = 0.0f;  // until the next change of band
    float fVMult = 1.0f;           // +1 or -1: mirrors the ribbon
    ElectricityFXTargetManager* pTargetManager = nullptr;
    ElectricityFXTarget* pTarget = nullptr;
};

// A node of a bolt: slot 0 of pChildren is the next node of the main chain,
// slots 1 .. iChildCount - 1 are side branches (leaves with one arc each).
struct ElectricityFXTreeNode {
    ElectricArc* pArc = nullptr;
    ElectricityFXTreeNode* pChildren[ELECTRICITYFX_MAX_CHILDREN] = {};
    int32_t iChildCount = 0;
};

// A bolt: its main chain and the life left to its node structure.
struct ElectricityFXTree {
    ElectricityFXTreeNode* pRoot = nullptr;
    float fLifeTime = 0.0f;
    uint32_t generation = 0;  // a new one at every spawn
    bool bLive = false;
};

// What a caller keeps of a bolt it started: the pool slot and the record's
// generation at spawn. Once the bolt has been released (and its record
// perhaps reused by another caller) the handle reads as a bolt with no life
// left, so a caller that respawns when `->fLifeTime <= 0` does the right
// thing even with a stale handle.
struct ElectricityFXTreeHandle {
    int32_t index = -1;
    uint32_t generation = 0;

    ElectricityFXTreeHandle() = default;
    ElectricityFXTreeHandle(std::nullptr_t) {}
    ElectricityFXTreeHandle& operator=(std::nullptr_t) {
        index = -1;
        generation = 0;
        return *this;
    }
    explicit operator bool() const { return index >= 0; }
    bool operator!() const { return index < 0; }
    // The live tree, or a shared record with no life left.
    const ElectricityFXTree* operator->() const;
};

class ElectricityFX : public GameModule, public Singleton<ElectricityFX> {
public:
    QVPtrListDL<ElectricArc> arcList;
    QVMaterial* pDrawMat = nullptr;  // "Electricity": four bands stacked in V
    QVSound* pArcSound = nullptr;    // "TrapElectricSparks", at every arc's start
    QVPtrListDL<ElectricityFXTreeNode> treeNodePool;
    QVPtrListDL<ElectricityFXTree> treeList;
    ElectricityFXTree* pTreeRecords = nullptr;  // the tree pool's records, by slot index
    uint32_t treeSerial = 0;                    // the last generation handed out

    ElectricityFX() { pInstance = this; }
    ~ElectricityFX() override {
        if (pInstance == this) pInstance = nullptr;
    }
    void Init() override;
    void Deinit() override;
    void Update() override;
    void Draw();

    // One arc; null when the arc pool is empty.
    ElectricArc* Spawn(const QVVector3& start, const QVVector3& end, QVVector3* pStart, QVVector3* pEnd,
                       const QVVector3& bendDir, const QVVector4& colour, float widthScale, float lifeTime,
                       ElectricityFXTargetManager* pTargets);
    // A branching bolt from start toward end. pStart and pEnd (may be null)
    // point at vectors the bolt's ends follow; they must stay valid for
    // lifeTime. The module owns the tree; the handle reads as dead once it is
    // released. A null handle when no tree or root node was free (or the
    // module is not running).
    static ElectricityFXTreeHandle SpawnTree(const QVVector3& start, const QVVector3& end, QVVector3* pStart,
                                             QVVector3* pEnd, const QVVector4& colour, float widthScale,
                                             float lifeTime, ElectricityFXTargetManager* pTargets);
    // The live tree a handle names, or null when it was released since.
    static ElectricityFXTree* GetTree(ElectricityFXTreeHandle handle);

    ElectricityFXTreeNode* AllocTreeNode();
    // 1 while the tree lives, 0 once its nodes have been released.
    int UpdateTree(ElectricityFXTree* tree);

    int LiveArcCount() const;
    int LiveTreeCount() const;

private:
    ElectricityFXTree* SpawnTreeRecord(const QVVector3& start, const QVVector3& end, QVVector3* pStart,
                                       QVVector3* pEnd, const QVVector4& colour, float widthScale, float lifeTime,
                                       ElectricityFXTargetManager* pTargets);
    void FreeNode(ElectricityFXTreeNode* node);
    void ReleaseTree(ElectricityFXTree** slot);
};

// The points a model offers to arcs that strike it. The manager keeps ten
// slots and refreshes the live ones' positions from the model each frame;
// it hands out no targets of its own.
class ElectricityFXTargetManager {
public:
    QVPtrListDL<ElectricityFXTarget> electrictyFXTargets;
    QVModel* pModel = nullptr;
    int32_t type = 0;  // 0 nodes or the origin, 2 local positions, others not refreshed

    void Init(QVModel* model, int type);
    void Deinit();
    void Update();
    // Always null: arcs keep their given ends.
    ElectricityFXTarget* GetRandomTarget();
    // Gives a live target back; null or a target that is not live does nothing.
    void ReleaseTarget(ElectricityFXTarget* target);
};
