// Game entities: one message broadcast to 1,000 and to 10,000 entities (the
// cost per entity must stay flat: the larger over the smaller at most 11),
// and the load of 1,000 entities from a compiled ini (type, instance lines,
// LoadDone, Resolve).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchEntityWorld.h"
#include "BenchGoal.h"
#include "IniCompiler.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

namespace {

// Builds a world of crates from generated ini text and times either a query passed through all of
// them or their repeated loading. In both, the ini is prepared by Start before timing begins. A
// heap mark is taken before Load, and afterwards the order is Unload, then Release to that mark,
// with Stop last.
const int kArena = 128 << 20;

// One shared type section, then an instance section per entity in rows of 100: I205 stands at 5 0
// 2 in squad 2, since 205 % 7 is 2.
std::string WorldText(int count) {
    std::string text =
        "[Crate]\ngameEntityFlags = \"GEFLAG_ValidAttackTarget|GEFLAG_ValidForceTarget\"\n"
        "iBroadcastCategories = MLT_Actors\nRadius = 40\n";
    char line[128];
    for (int i = 0; i < count; i++) {
        snprintf(line, sizeof line, "[I%d]\npos = %d 0 %d\nsquadID = %d\ngameEntityFlags = GEFLAG_Mekkan\n", i,
                 i % 100, i / 100, i % 7);
        text += line;
    }
    return text;
}

// A heap, the compiled ini of WorldText(count) and its entities.
struct World : BenchEntityWorld<GameEntityDescriptor, GameEntity> {
    World() : BenchEntityWorld(kArena) {}
    bool Start(int count) { return BenchEntityWorld::Start(WorldText(count)); }
    void Load(int count) { BenchEntityWorld::Load("Crate", count); }
};

void BM_Broadcast(benchmark::State& state) {
    const int count = (int)state.range(0);
    World w;
    if (!w.Start(count)) {
        state.SkipWithError("could not build the bench ini");
        return;
    }
    // Taken after Start, so that releasing to it gives back what loading took from the heap and
    // leaves what was there before.
    const QVHeapPos mark = w.heap.Mark();
    w.Load(count);
    for (auto _ : state) {
        // Made afresh for each broadcast, so a target or weight found in one pass does not carry
        // into the next.
        MsgFindAttackTarget q = {};
        q.eType = MSG_FindAttackTarget;
        q.vDir = QVVector3(0, 0, 1);
        q.fArcAngle = 0.5f;
        q.fMaxDist = 1000.0f;
        q.fBestWeight = 1e9f;
        // The same message object goes to each entity in turn, so whatever one writes into it is
        // there for the next.
        for (GameEntity* e : w.entities) e->Message(&q);
        benchmark::DoNotOptimize(q.pBestTarget);
    }
    state.SetItemsProcessed(state.iterations() * count);
    w.Unload();
    w.heap.Release(mark);
    w.Stop();
}
BENCHMARK(BM_Broadcast)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCH_GOAL("broadcast 10k/1k", "BM_Broadcast/10000", "BM_Broadcast/1000", 11.0);

void BM_LoadEntities(benchmark::State& state) {
    const int count = (int)state.range(0);
    World w;
    if (!w.Start(count)) {
        state.SkipWithError("could not build the bench ini");
        return;
    }
    // Unloading is timed along with loading. The release returns the heap to the same position
    // each time; without it, repeated loads would keep using up the arena.
    for (auto _ : state) {
        const QVHeapPos mark = w.heap.Mark();
        w.Load(count);
        w.Unload();
        w.heap.Release(mark);
    }
    state.SetItemsProcessed(state.iterations() * count);
    w.Stop();
}
BENCHMARK(BM_LoadEntities)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
