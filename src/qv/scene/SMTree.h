#pragma once
// A bounding-volume tree, two children to each branch, built over frames
// over a model's mesh sub-objects so that drawing can reject groups of them.
#include "qv/math/QVFrustum.h"

struct QVModel;
class QVProp;

struct SMNode {
    BoundingVolume volume;
    SMNode* pChild[2];
    void* pData;  // leaves: sub-object index + 1, or the prop
    float maxDrawDist;
};

enum TreeState { TS_Invalid = 0, TS_Init = 1, TS_BuildProps = 2, TS_LinkUp = 3, TS_Ready = 4, TS_Max = 5, TS_ForceByte = 0x7f };
enum TreeType { TT_Terrain = 0, TT_Model = 1, TT_Prop = 2, TT_Max = 3, TT_ForceByte = 0x7f };
enum LinkupState { LUS_Begin = 0, LUS_LinkStage1 = 1, LUS_LinkStage2 = 2, LUS_Max = 3, LUS_ForceByte = 0x7f };

class SMTree {
public:
    SMNode* pNodes = nullptr;
    SMNode* pRootNode = nullptr;
    int leaves = 0, branches = 0, nodes = 0;
    TreeState treeState = TS_Invalid;
    TreeType treeType = TT_Model;
    LinkupState linkupState = LUS_Begin;
    unsigned char padbyte = 0;
    int depth = 0;
    int pairupLeaf = 0;
    void* pInitData = nullptr;
    QVProp* pWorkingProp = nullptr;
    SMNode* pWorkingNode = nullptr;

    void Reset();
    void Init(QVModel* model, float maxDrawDist);
    void Update();
    int LinkUp();
    void PairUp(int base, int count, int i);
    void Deinit();
};

// The world-space axis-aligned box of a prop.
void CalcBoundingBox(QVProp* prop, BoundingVolume* out);
