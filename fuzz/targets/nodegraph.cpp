// Node graphs: the input is a compiled ini. Every section with a "data" block
// (the first 16) is read as a node graph entity's record; a record the build
// accepts becomes a graph, whose dynamic nodes are updated, whose closest
// nodes are asked for a few points, and over which the search runs from each
// of the first 24 nodes to two others with three link masks, on a pool of
// its own and a heap of its own. Then a stub actor walks the graph for 600
// frames with the move action, sent from node to node: it moves by its
// brain's desired direction x magnitude x 600 a second.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "game/AI/NodeGraph.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveActions.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "qv/core/FrameGlobals.h"
#include "game/Reflection/Reflect.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 16 << 20;

QVIniLine* DataBlock(QVIni* ini, QVIniLine* section) {
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
        if (Reflect_LineIsFieldOrValue(l, "data", nullptr)) return l;
    return nullptr;
}

void Search(NodeGraph* g) {
    NodeGraphData* d = g->pData;
    const unsigned int masks[] = {NF_Walk, NF_Walk | NF_Jump | NF_Vault, 0xFFFFFFFFu};
    for (int i = 0; i < d->nodeCount && i < 24; i++)
        for (int to : {d->nodeCount - 1 - i, (i * 7 + 3) % d->nodeCount})
            for (unsigned int mask : masks) {
                AStar* a = AStar_Create(nullptr);
                AStar_Start(a, d->pNodes[i].pNode, d->pNodes[to].pNode, mask);
                int examined = 0, steps = 0;
                while (!AStar_SearchStep(a, examined) && steps < 100000) steps++;
                int count = 0;
                AStarNode** path = AStar_GetSolution(a, count);
                for (int k = 1; path && k < count; k++) {
                    path[k - 1]->GetCost(path[k]);
                    g->GetLinkData(static_cast<NNode*>(path[k - 1]), static_cast<NNode*>(path[k]));
                }
                AStar_Destroy(&a);
            }
}

// A brain without an actor: the stub's position is its own.
class StubBrain : public AIBrain {
public:
    QVVector3 pos;
    QVVector3 GetPos() const override { return pos; }
};

void Walk(NodeGraph* g) {
    NodeGraphData* d = g->pData;
    if (d->nodeCount <= 0) return;
    const float dt = gUpdateTimeDelta;
    gUpdateTimeDelta = 1.0f / 60.0f;
    StubBrain brain;
    brain.SetNodeGraph(g);
    AIMoveObject* move = QV_NEW AIMoveObject(&brain, false);
    brain.m_pMove = move;
    AIAction_Move* action = QV_NEW AIAction_Move(&brain, move);
    const QVVector4& start = d->pNodes[0].vSphere;
    brain.pos = QVVector3(start.x, start.y, start.z);
    int next = 0;
    for (int frame = 0; frame < 600; frame++) {
        // On after each arrival, and every 2 s (a closed node holds it up).
        if (frame % 120 == 0 || action->m_status != AIAction::Active) {
            next = (next + 1) % d->nodeCount;
            action->Reset();
            action->SetTargetNode(d->pNodes[next].pNode);
            action->Activate(false);
        }
        action->m_status = action->Process();
        const QVVector3 step = brain.vDesiredMoveDirection * (brain.fMoveMagnitude * 600.0f * gUpdateTimeDelta);
        brain.pos = brain.pos + step;
    }
    delete action;
    brain.m_pMove = nullptr;
    delete move;
    gUpdateTimeDelta = dt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 18)) return 0;
    Fuzz_Arena arena(kArena);
    AStar_Init();

    void* image = malloc(size + 1);
    memcpy(image, data, size);
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    if (ini.InitFromImage("nodegraph", image, (int)size, 0, nullptr) == 1) {
        int sections = 0;
        for (QVIniLine* s = ini.GetFirstLine(); s && sections < 16; s = ini.GetNextLine(s)) {
            if (!s->GetSectionName()) continue;
            sections++;
            QVIniLine* block = DataBlock(&ini, s);
            if (!block) continue;
            NodeGraphData* d = QV_NEW NodeGraphData;
            d->Init();
            for (QVIniLine* sub = Reflect_FirstSubLine(block); sub; sub = Reflect_NextSubLine(sub)) d->LoadLine(sub);
            d->LoadDone();
            char why[200];
            if (NodeGraph::Check(d, why, sizeof why)) {
                NodeGraph* g = QV_NEW NodeGraph(d);
                g->Update();
                for (const QVVector3& p : {QVVector3(0, 0, 0), QVVector3(500, -50, 300), QVVector3(-1e6f, 1e6f, 0)})
                    for (bool flat : {false, true}) g->FindClosestNode(p, flat);
                for (int i = 0; i < d->nodeCount; i++) d->pNodes[i].pNode->GetFacing();
                g->FindNode("A");
                Search(g);
                Walk(g);
                delete g;
            }
            d->Deinit();
            delete d;
        }
    }
    ini.Deinit();
    AStar_Deinit();
    return 0;
}
