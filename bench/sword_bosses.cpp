// Sword bosses: 600 frames of 100 and of 1,000 sword bosses, each running its
// fight goal in the second stage (sword combat, the walk back to the centre,
// the taunts and the fight state) on its own AI brain, in one run. Every
// 5.5 s (the arena beam's cycle) each boss takes a beam hit, and now and then
// a sword blow, each through its damage handler; its flinch, force blast and
// emote states update every frame. The cost per boss must stay flat: the
// larger crowd at most 11 times the smaller.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchGoal.h"
#include "game/Entities/GameMessageQueries.h"
#include "support/TestHeap.h"
#include "support/game/SwordBossRig.h"

namespace {

using swordboss::TestVarkos;

const int kArena = 256 << 20;
const int kFrames = 600;
const int kBeamCycle = 330;  // frames of the beam's 5.5 s cycle

struct Fighter {
    TestVarkos boss;
    std::unique_ptr<Varkos_Fight> fight;
    Fighter() {
        boss.tmpl.useLightning = 2;
        fight.reset(new (__FILE__, __LINE__) Varkos_Fight(&boss.ai, boss.move));
        fight->m_stage = Varkos_Fight::Stage_2;
        fight->Activate(true);
    }
};

void Frame(Fighter& f, int frame, int index) {
    TestVarkos& b = f.boss;
    if ((frame + index) % kBeamCycle == 0) {
        MsgDamage beam(DamageType_VarkosBeam, nullptr, nullptr, nullptr);
        beam.fDamageValue = 1.0f;
        b.Message(&beam);
    } else if ((frame + index) % 97 == 0) {
        MsgDamage blade(DamageType_Blade, nullptr, nullptr, nullptr);
        blade.fDamageValue = 5.0f;
        b.Message(&blade);
    }
    if (b.m_numHits >= 3.0f) b.m_numHits = 0.0f;  // a beaten boss fights on
    f.fight->Process();
    if (b.sm.fTimeInState > 1.0f) b.FinishAnim();
    b.sm.Update();
    b.m_bAttacked = false;
}

void BM_SwordBosses(benchmark::State& state) {
    const int count = (int)state.range(0);
    TestHeap heap;
    heap.Start(kArena, 0, "SwordBosses");
    {
        std::vector<std::unique_ptr<Fighter>> crowd;
        for (int i = 0; i < count; i++) crowd.emplace_back(new Fighter);
        for (auto _ : state) {
            for (int frame = 0; frame < kFrames; frame++) {
                gFrameCounter++;
                for (int i = 0; i < count; i++) Frame(*crowd[(size_t)i], frame, i);
            }
        }
        state.SetItemsProcessed(state.iterations() * count * kFrames);
    }
    heap.Stop();
}

BENCHMARK(BM_SwordBosses)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCH_GOAL("sword bosses in their fight 1000/100", "BM_SwordBosses/1000", "BM_SwordBosses/100", 11.0);

}  // namespace
