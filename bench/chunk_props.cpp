// A level chunk's per-frame prop work: the update pass (range tests against
// the active points, the update set and its join/leave messages) and the
// visibility pass (view and distance culling into the draw layers). Chunks of
// 1,000 and 10,000 props run in the same binary; the cost per prop stays flat
// when the time of the larger over the smaller is at most 11.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "../tests/support/TestScene.h"
#include "BenchGoal.h"
#include "game/LoadLevel/PortalLevelChunk.h"
#include "game/AI/PortalChunkCustomPropData.h"

namespace {

class BenchProp : public QVProp {
public:
    Matrix world = Matrix::identity;
    PortalChunkCustomPropData custom{};
    int updates = 0;
    BenchProp() {
        pLocalToWorld = &world;
        groupMask = 1;
        alpha = 1.0f;
        custom.Clear();
        pUserData = &custom;
    }
    void Update() override { updates++; }
    void Message(QVMessage*) override {}
};

void BM_ChunkProps(benchmark::State& state) {
    const int count = (int)state.range(0);
    TestSceneManager scene;
    scene.propDistMultiplier = 1.0f;
    scene.minPropDist = 10.0f;
    gQV = &scene;
    PortalLevelChunk* chunk = static_cast<PortalLevelChunk*>(PortalLevelChunk::ChunkCreator("bench"));
    chunk->Init(nullptr);
    chunk->currentState = CS_Ready;
    chunk->publicFlags = 7;
    chunk->customFlags = 3;
    BoundingVolume volume;
    volume.v1 = QVVector3(-1, -1, -1);
    volume.v2 = QVVector3(2, 2, 2);
    QVPropDescriptor kinds[3];
    const unsigned int types[3] = {0, QVPF_TypeDynamic, QVPF_TypeDynamic | QVPF_DrawDistanceCull};
    for (int k = 0; k < 3; k++) {
        kinds[k].flags = types[k] & ~QVPF_DrawDistanceCull;
        kinds[k].maxUpdateDist = 200.0f;
        kinds[k].maxDrawDist = 400.0f;
        kinds[k].pVolume = &volume;
    }
    std::vector<BenchProp> props(count);
    srand(1);
    for (int i = 0; i < count; i++) {
        BenchProp& p = props[i];
        p.pDescriptor = &kinds[i % 3];
        p.flags = types[i % 3];
        p.world.SetTranslation((float)(rand() % 2000 - 1000), 0.0f, (float)(rand() % 2000 - 1000), 1.0f);
        chunk->AddProp(&p);
    }
    float x = 0.0f;
    for (auto _ : state) {
        // The player walks, so props join and leave the update set.
        chunk->SetActivePoint(0, QVVector3(x, 0.0f, 0.0f));
        x = x > 900.0f ? -900.0f : x + 25.0f;
        chunk->UpdateProps();
        chunk->CalculateVisibility(false);
        benchmark::DoNotOptimize(chunk->aboveWaterSortCount);
    }
    state.counters["props"] = count;
    state.SetItemsProcessed(state.iterations() * count);
    delete chunk;
    gQV = nullptr;
}
BENCHMARK(BM_ChunkProps)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCH_GOAL("chunk props 10k/1k", "BM_ChunkProps/10000", "BM_ChunkProps/1000", 11.0);

}  // namespace
