// Region entities: 600 frames of the updates of 100 and of 1,000 region
// entities, half of them triggers watching the first player and half damage
// regions (30 a second), in a grid of 100-unit spheres 200 apart, while both
// players walk back and forth through the grid, in one run. The cost per
// entity must stay flat: the larger over the smaller at most 11.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchEntityWorld.h"
#include "BenchGoal.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Regions/DamageRegion.h"
#include "game/Entities/Regions/Trigger.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "qv/core/FrameGlobals.h"

namespace {

const int kArena = 128 << 20;
constexpr int kFrames = 600;
constexpr float kSpacing = 200.0f;

// A player that stands where the bench puts it and counts the damage it is sent.
class BenchPlayer : public Actor {
public:
    Matrix m = Matrix::identity;
    int hits = 0;
    BenchPlayer() {
        pLocalToWorld = &m;
        pModel = nullptr;
        pTeamData = nullptr;
        pProperties = nullptr;
        pReflect = nullptr;
    }
    void Message(QVMessage* msg) override { hits += msg->eType == MSG_Damage; }
};

// The two types, then `count` instances of each ("I<n>" triggers, "J<n>" damage regions).
std::string WorldText(int count) {
    std::string text = "[T]\n[D]\nfDamageToApply = 30\n";
    char block[320];
    const int side = 32;
    for (int i = 0; i < count; i++) {
        const float x = (float)(i % side) * kSpacing, z = (float)(i / side) * kSpacing;
        snprintf(block, sizeof block,
                 "[I%d]\npos = %g 0 %g\npTarget1Name = Player1\niType = TTT_Target1\niTriggerFlags = TBF_Enable\n"
                 "region\n{\n    SphereData\n    {\n        vSphere = %g 0 %g 100\n    }\n}\n",
                 i, x, z, x, z);
        text += block;
        snprintf(block, sizeof block, "[J%d]\npos = %g 0 %g\nregion\n{\n    SphereData\n    {\n        vSphere = %g 0 %g 100\n    }\n}\n",
                 i, x + 100.0f, z, x + 100.0f, z);
        text += block;
    }
    return text;
}

struct World : BenchEntityWorld<GameEntityDescriptor, Trigger> {
    World() : BenchEntityWorld(kArena) {}
};

void BM_RegionUpdates(benchmark::State& state) {
    const int count = (int)state.range(0);
    const int each = count / 2;
    World w;
    if (!w.Start(WorldText(each))) {
        state.SkipWithError("could not build the bench ini");
        return;
    }
    PlayerManager players;
    BenchPlayer p1, p2;
    players.Init();
    players.GetPlayerBySlot(0)->SetEntity(&p1);
    players.GetPlayerBySlot(1)->SetEntity(&p2);
    players.totalPlayers = 2;
    w.Load("T", each);
    std::vector<DamageRegion*> damage;
    w.LoadMore<DamageRegionDescriptor, DamageRegion>("D", each, "J", &damage);
    gUpdateTimeDelta = 1.0f / 60.0f;
    const float width = 32.0f * kSpacing, rows = (float)((each + 31) / 32) * kSpacing;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; f++) {
            const float t = (float)f / kFrames;
            p1.m.SetTranslation(QVVector3(t * width, 0.0f, rows * 0.5f * t));
            p2.m.SetTranslation(QVVector3((1.0f - t) * width, 0.0f, rows * (1.0f - t)));
            for (Trigger* e : w.entities) e->Update();
            for (DamageRegion* e : damage) e->Update();
        }
    }
    state.SetItemsProcessed(state.iterations() * count * kFrames);
    state.counters["hits"] = p1.hits + p2.hits;
    w.Unload();
    players.Deinit();
    w.Stop();
}
BENCHMARK(BM_RegionUpdates)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCH_GOAL("region updates 1k/100", "BM_RegionUpdates/1000", "BM_RegionUpdates/100", 11.0);

}  // namespace
