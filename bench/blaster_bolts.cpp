// Blaster bolts in flight: 100 and then 1,000 blasters in rows, each held by
// a gunner of its own and firing straight up at its rate of fire (ten a
// second, no magazine) into a ball 2,500 above it; their lasers fly the bolts
// (a ray from where each was to where it is, every frame) until they strike
// their balls or run out. One iteration is 600 frames of every blaster and
// every laser in flight, as the attachment manager and the scene update them.
// The goal: the bolts of 1,000 blasters cost at most 11 times those of 100
// (the cost of a bolt stays flat as the bolts and balls multiply).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchEntityWorld.h"
#include "BenchGoal.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/AttachedItems/Laser.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Props/Lights/GameLightManager.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/FrameGlobals.h"

namespace {

constexpr int kArena = 256 << 20;
constexpr int kFrames = 600;
// Rows of ten blasters 200 apart: every size fills whole collision cells
// (1,000 across) with 25 balls each, so the balls' density is the same.
constexpr int kColumns = 10;
constexpr float kSpacing = 200.0f, kBallHeight = 2500.0f, kBallRadius = 50.0f;

// The types and, for each blaster i, its gunner "I<i>" (blasters and lasers have no lines).
std::string BoltsText(int count) {
    std::string text =
        "[Gunner]\n"
        "[Blaster]\nattachedType = \"AIT_ProjectileWeapon\"\nbHasModel = 0\nbCreateProjectile = 0\n"
        "damageType = \"DamageType_Blaster\"\ndamageAmount = 10\nrateofFire = 10\nmagazineSize = 0\n"
        "[Bolt]\n";
    char line[128];
    for (int i = 0; i < count; i++) {
        const float x = kSpacing * (float)(i % kColumns), z = kSpacing * (float)(i / kColumns);
        snprintf(line, sizeof line, "[I%d]\npos = %g 0 %g\n", i, x, z);
        text += line;
    }
    return text;
}

struct Bolts {
    BenchEntityWorld<GameEntityDescriptor, GameEntity> world{kArena};
    std::vector<ProjectileWeapon*> blasters;
    std::vector<Laser*> lasers;
    QVCollisionManager balls;
    std::vector<QVVector3> centres;
    std::vector<QVCollisionInfo> infos;
    std::unique_ptr<VISFXManager> visfx;

    bool Start(int count) {
        if (!world.Start(BoltsText(count))) return false;
        world.Load("Gunner", count);
        world.LoadMore<ProjectileWeaponDescriptor, ProjectileWeapon>("Blaster", count, "W", &blasters);
        world.LoadMore<LaserDescriptor, Laser>("Bolt", count, "L", &lasers);
        GameLightManager::InitModule();
        visfx = std::make_unique<VISFXManager>();
        QVCollision_Init();
        balls.Init(nullptr, -1, nullptr, 0);
        QVCollision_AddManager(&balls);
        centres.resize(count);
        infos.resize(count);
        for (int i = 0; i < count; i++) {
            blasters[i]->m_pProjectile = lasers[i];
            blasters[i]->Setup(world.entities[i]);
            // In the gunner's hand, 100 up (as its attachment would hold it).
            Matrix hand = Matrix::identity;
            hand.SetTranslation(world.entities[i]->GetPos() + QVVector3(0.0f, 100.0f, 0.0f));
            blasters[i]->TeleportTransform(hand);
            centres[i] = blasters[i]->GetFirePos() + QVVector3(0.0f, kBallHeight, 0.0f);
            infos[i].Init(nullptr);
            balls.AddSphere(&centres[i], kBallRadius, 0.0f, QVVector4(1, 1, 1, 1), QVCM_Static, &infos[i], 0, nullptr);
        }
        return true;
    }
    void Stop() {
        for (Laser* l : lasers) l->Disable();  // the lights go back before their manager
        QVCollision_RemoveManager(&balls);
        balls.Deinit();
        QVCollision_Deinit();
        visfx.reset();
        GameLightManager::DeinitModule();
        world.Stop();
    }
    // One frame; the bolts in flight after it.
    int Frame() {
        const QVVector3 up(0.0f, 1.0f, 0.0f);
        for (ProjectileWeapon* w : blasters) {
            w->Update();
            if (w->IsReady()) w->Fire(up, nullptr, nullptr, true);
        }
        int flying = 0;
        for (Laser* l : lasers)
            if (l->IsEnabled()) {
                l->Update();
                flying += l->bullets.Count();
            }
        return flying;
    }
};

void BM_BlasterBolts(benchmark::State& state) {
    const int count = (int)state.range(0);
    const float savedDelta = gUpdateTimeDelta;
    gUpdateTimeDelta = 1.0f / 60.0f;
    Bolts b;
    if (!b.Start(count)) {
        state.SkipWithError("could not build the bench ini");
        return;
    }
    double boltFrames = 0.0;
    for (auto _ : state)
        for (int f = 0; f < kFrames; f++) boltFrames += b.Frame();
    state.counters["bolts in flight"] = boltFrames / ((double)state.iterations() * kFrames);
    state.counters["time per bolt and frame"] =
        benchmark::Counter(boltFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    b.Stop();
    gUpdateTimeDelta = savedDelta;
}
BENCHMARK(BM_BlasterBolts)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCH_GOAL("blaster bolts 1000/100", "BM_BlasterBolts/1000", "BM_BlasterBolts/100", 11.0);

}  // namespace
