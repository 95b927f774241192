// Entity property blocks: 600 frames of the update and message walks over 100
// and over 1,000 entities of four components each, two of them updating (the
// cost per entity must stay flat: the larger over the smaller at most 11),
// the same for the animated kinds (an anim player, an electricity effect
// switched on and a jet flame at full thrust each, update and draw walks; the
// bench's entities have no model, so no arc finds its points), and the
// creation and teardown of 1,000 entities' blocks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchEntityWorld.h"
#include "BenchGoal.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/PropertyKinds/PropertySystem.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Properties.h"
#include "qv/core/FrameGlobals.h"

namespace {

const int kArena = 128 << 20;
constexpr int kFrames = 600;

// Two components that take messages (a named event, a message), two that
// update (an armed timer, a two-key colour sequence).
std::string WorldText(int count, const char* type = nullptr) {
    std::string text = type ? type : R"([Box]
*PropertyReflect_Event = ppProperty
{
    pName = Opened
    pEventName = Opened
}
*PropertyReflect_MessageEvent = ppProperty
{
    pName = Trigger
    pMessageName = Trigger
}
*PropertyReflect_Timer = ppProperty
{
    pName = Timer
    minInterval = 100
    maxInterval = 100
    bActive = 1
}
*PropertyReflect_VectorSequencer = ppProperty
{
    pName = Colour
    VectorData
    {
        vector = 1 0 0 1
        time = 0.5
        tweenTime = 0.25
    }
    VectorData
    {
        vector = 0 0 1 1
        time = 0.5
        tweenTime = 0.25
    }
}
)";
    char line[64];
    for (int i = 0; i < count; i++) {
        snprintf(line, sizeof line, "[I%d]\npos = %d 0 %d\n", i, i % 100, i / 100);
        text += line;
    }
    return text;
}

const char* const kAnimatedType = R"([Box]
*PropertyReflect_AnimPlayer = ppProperty
{
    pName = Player
    AnimPlayer_State
    {
        pAnimName = idle
    }
}
*PropertyReflect_ElectricityFX = ppProperty
{
    pName = Sparks
    bEnabled = 1
    fMinRate = 0
    fMaxRate = 0
    ElectricityNodePair
    {
        pStartNodeName = R_Top
        pEndNodeName = R_Base
        bRefPt = 1
    }
}
*PropertyReflect_JetFlame = ppProperty
{
    pName = Flame
}
)";

struct World : BenchEntityWorld<GameEntityDescriptor, GameEntity> {
    World() : BenchEntityWorld(kArena) {}
};

// 600 frames of a walk over `count` entities of the type; `on` is sent to each first.
template <class Walk>
void Walks(benchmark::State& state, const char* type, int on, Walk walk) {
    const int count = (int)state.range(0);
    PropertySystem system;
    World w;
    if (!w.Start(WorldText(count, type))) {
        state.SkipWithError("could not build the bench ini");
        return;
    }
    const QVHeapPos mark = w.heap.Mark();
    w.Load("Box", count);
    gUpdateTimeDelta = 1.0f / 60.0f;
    QVMessage first = {on, nullptr};
    for (GameEntity* e : w.entities) e->pProperties->Message(&first);
    for (auto _ : state) {
        for (int f = 0; f < kFrames; f++)
            for (GameEntity* e : w.entities) walk(e->pProperties);
    }
    state.SetItemsProcessed(state.iterations() * count * kFrames);
    w.Unload();
    w.heap.Release(mark);
    w.Stop();
}

void BM_PropertyWalks(benchmark::State& state) {
    QVMessage apply = {MSG_Apply, nullptr};
    Walks(state, nullptr, MSG_Apply, [&](Properties* p) {
        p->Update();
        p->Message(&apply);
    });
}
BENCHMARK(BM_PropertyWalks)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCH_GOAL("property walks 1k/100", "BM_PropertyWalks/1000", "BM_PropertyWalks/100", 11.0);

void BM_AnimatedPropertyWalks(benchmark::State& state) {
    Walks(state, kAnimatedType, MSG_On, [](Properties* p) {
        p->Update();
        p->Draw();
    });
}
BENCHMARK(BM_AnimatedPropertyWalks)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCH_GOAL("animated property walks 1k/100", "BM_AnimatedPropertyWalks/1000", "BM_AnimatedPropertyWalks/100", 11.0);

// The blocks of 1,000 entities made (with their entities' load) and torn down.
void BM_PropertyCreateTeardown(benchmark::State& state) {
    const int count = (int)state.range(0);
    PropertySystem system;
    World w;
    if (!w.Start(WorldText(count))) {
        state.SkipWithError("could not build the bench ini");
        return;
    }
    for (auto _ : state) {
        const QVHeapPos mark = w.heap.Mark();
        w.Load("Box", count);
        w.Unload();
        w.heap.Release(mark);
    }
    state.SetItemsProcessed(state.iterations() * count);
    w.Stop();
}
BENCHMARK(BM_PropertyCreateTeardown)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
