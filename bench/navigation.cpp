// Navigation: 100 and 1,000 stub actors sent between random nodes of a 20 x
// 20 grid graph (400 nodes 100 apart, walk links to the four neighbours) for
// 600 frames, all sharing the pool of 15 searches. Each actor runs the move
// action to its node: the move object asks its navigation object for a path
// (the nodes nearest it and its destination, at most 50 search steps a frame,
// when an instance is free) and steers along it; the stub moves by the brain's
// desired direction x magnitude x 600 units a second (0.3 on walk links), so
// it carries on into a node's region as an actor does, rather than stopping
// on the region's edge. An actor that arrives is sent on to another node; one
// without a search keeps asking as its move object falls back between states.
// The cost per actor must stay flat: 1,000 actors at most 11 times what 100
// cost. Two other sizes may be given:
//     bench_navigation [BENCHMARK OPTIONS] [SMALLER LARGER]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchRounds.h"
#include "IniCompiler.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveActions.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "game/Entities/Brains/AINavObject.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 64 << 20;
const int kFrames = 600;
const int kGrid = 20;
const float kSpacing = 100.0f;
const float kSpeed = 600.0f;

// The grid graph's text: node i at (x, 0, z) * spacing, links right and down.
std::string GridText() {
    std::vector<std::vector<int>> links(kGrid * kGrid);
    std::string linkText;
    int k = 0;
    auto id = [](int x, int z) { return z * kGrid + x; };
    auto link = [&](int a, int b) {
        linkText += "    NodeLinkData\n    {\n        flags = NF_Walk\n        sourceNodeIndex = " + std::to_string(a) +
                    "\n        targetNodeIndex = " + std::to_string(b) + "\n    }\n";
        links[a].push_back(k);
        links[b].push_back(k++);
    };
    for (int z = 0; z < kGrid; z++)
        for (int x = 0; x < kGrid; x++) {
            if (x + 1 < kGrid) link(id(x, z), id(x + 1, z));
            if (z + 1 < kGrid) link(id(x, z), id(x, z + 1));
        }
    std::string text = "[Grid]\npName = Grid\n";
    for (int i = 0; i < kGrid * kGrid; i++) {
        text += "    NodeData\n    {\n        flags = NF_Enabled\n        vSphere = " +
                std::to_string((float)(i % kGrid) * kSpacing) + " 0 " + std::to_string((float)(i / kGrid) * kSpacing) +
                " 30\n";
        for (int l : links[i]) text += "        pLinks = " + std::to_string(l) + "\n";
        text += "    }\n";
    }
    return text + linkText;
}

// A brain without an actor: the stub's position is its own.
class StubBrain : public AIBrain {
public:
    QVVector3 pos;
    QVVector3 GetPos() const override { return pos; }
};

struct Walker {
    StubBrain brain;
    std::unique_ptr<AIMoveObject> move;
    std::unique_ptr<AIAction_Move> action;
    unsigned int seed = 1;
    int arrivals = 0;

    int Random(int n) {
        seed = seed * 1664525u + 1013904223u;
        return (int)((seed >> 8) % (unsigned)n);
    }
    void SendOn(NodeGraph* g) {
        action->Reset();
        action->SetTargetNode(g->pData->pNodes[Random(g->pData->nodeCount)].pNode);
        action->Activate(false);
    }
    void Frame(NodeGraph* g) {
        if (action->Process() == AIAction::Finished) {
            arrivals++;
            SendOn(g);
        }
        const float step = brain.fMoveMagnitude * kSpeed * gUpdateTimeDelta;
        const QVVector3& d = brain.vDesiredMoveDirection;
        brain.pos = QVVector3(brain.pos.x + d.x * step, 0, brain.pos.z + d.z * step);
    }
};

struct World {
    void* mem = nullptr;
    QVHeap heap;
    std::vector<uint8_t> image;
    QVIni ini;
    NodeGraphData data;
    NodeGraph* graph = nullptr;
    std::vector<std::unique_ptr<Walker>> walkers;

    bool Start(int count) {
        QVHeap::InitModule();
        mem = aligned_alloc(64, (size_t)kArena);
        heap.Init(kArena, 0, "Bench", mem, false);
        heap.Push();
        std::string err;
        memset((void*)&ini, 0, sizeof ini);
        if (!Ini_Compile(GridText(), "grid", &image, &err)) {
            fprintf(stderr, "bench navigation: %s\n", err.c_str());
            return false;
        }
        void* block = malloc(image.size());
        memcpy(block, image.data(), image.size());
        if (ini.InitFromImage("grid", block, (int)image.size(), 0, nullptr) != 1) return false;
        data.Init();
        QVIniLine* s = ini.GotoLine("Grid", nullptr);
        for (QVIniLine* l = s ? ini.GetNextLine(s) : nullptr; l && !l->GetSectionName(); l = ini.GetNextLine(l))
            data.LoadLine(l);
        data.LoadDone();
        if (data.nodeCount != kGrid * kGrid || !NodeGraph::Check(&data)) return false;
        graph = QV_NEW NodeGraph(&data);
        AStar_Init();
        gUpdateTimeDelta = 1.0f / 60.0f;
        for (int i = 0; i < count; i++) {
            walkers.push_back(std::make_unique<Walker>());
            Walker& w = *walkers.back();
            w.brain.SetNodeGraph(graph);
            w.move = std::make_unique<AIMoveObject>(&w.brain, false);
            w.brain.m_pMove = w.move.get();
            w.action = std::make_unique<AIAction_Move>(&w.brain, w.move.get());
        }
        return true;
    }
    // Every walker of the first `count` back on a node of its own, then sent.
    void Place(size_t count) {
        for (size_t i = 0; i < walkers.size(); i++) walkers[i]->action->Reset();
        for (size_t i = 0; i < count; i++) {
            Walker& w = *walkers[i];
            w.seed = (unsigned)i * 2654435761u + 7u;
            const NodeData& d = data.pNodes[w.Random(data.nodeCount)];
            w.brain.pos = QVVector3(d.vSphere.x, 0, d.vSphere.z);
            w.arrivals = 0;
            w.SendOn(graph);
        }
    }
    void Stop() {
        for (auto& w : walkers) w->brain.m_pMove = nullptr;
        walkers.clear();
        AStar_Deinit();
        delete graph;
        data.Deinit();
        ini.Deinit();
        while (QVHeap::Current()) QVHeap::Pop();
        heap.DeInit();
        QVHeap::InitModule();
        free(mem);
    }
};

// Walks the first `count` actors for the frames; the thread's CPU seconds.
double Walk(World& w, size_t count) {
    w.Place(count);
    const double t0 = BenchRounds::ThreadCpuSeconds();
    for (int frame = 0; frame < kFrames; frame++)
        for (size_t i = 0; i < count; i++) w.walkers[i]->Frame(w.graph);
    return BenchRounds::ThreadCpuSeconds() - t0;
}

// The two crowds in turns, round after round, over one graph (the smaller
// crowd is the first actors of the larger); the medians give the ratio.
void BM_NavigationWalkers(benchmark::State& state) {
    BenchRounds b;
    if (!b.Sizes(state)) return;
    const int rounds = 5;
    World w;
    if (!w.Start(b.large)) {
        state.SkipWithError("could not build the grid graph");
        w.Stop();
        return;
    }
    long arrivals[2] = {0, 0};
    for (auto _ : state)
        for (int r = 0; r < rounds; r++) {
            b.times[0].push_back(Walk(w, (size_t)b.small));
            arrivals[0] = 0;
            for (int i = 0; i < b.small; i++) arrivals[0] += w.walkers[(size_t)i]->arrivals;
            b.times[1].push_back(Walk(w, (size_t)b.large));
            arrivals[1] = 0;
            for (int i = 0; i < b.large; i++) arrivals[1] += w.walkers[(size_t)i]->arrivals;
        }
    w.Stop();
    b.Summary(state, "navigation walkers", "actor", kFrames, rounds, "%ld and %ld arrivals in the last rounds",
              arrivals[0], arrivals[1]);
}

}  // namespace

// One run: both crowds in turns.
BENCHMARK(BM_NavigationWalkers)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
