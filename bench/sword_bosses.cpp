// Sword bosses: 600 frames of 100 and of 1,000 sword bosses, each running its
// fight goal in the second stage (sword combat, the walk back to the centre,
// the taunts and the fight state) on its own AI brain, in one run. Every
// 5.5 s (the arena beam's cycle) each boss takes a beam hit, and now and then
// a sword blow, each through its damage handler; its flinch, force blast and
// emote states update every frame. The cost per boss must stay flat: the
// larger crowd at most 11 times the smaller. The two crowds are played in
// turns, round after round, each frame after the rest of a game frame
// (BenchCrowdRounds), as the other crowd benchmarks are: timed back to back,
// 100 bosses' records would stay in the core's own cache from frame to frame
// and 1,000 could not. Two other sizes may be given on the command line:
//     bench_sword_bosses [BENCHMARK OPTIONS] [SMALLER LARGER]
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchCrowdRounds.h"
#include "game/Entities/Core/GameMessageQueries.h"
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
    int index;
    explicit Fighter(int index) : index(index) {
        boss.tmpl.useLightning = 2;
        fight.reset(new (__FILE__, __LINE__) Varkos_Fight(&boss.ai, boss.move));
        fight->m_stage = Varkos_Fight::Stage_2;
        fight->Activate(true);
    }
    void Frame(int frame) {
        TestVarkos& b = boss;
        if (index == 0) gFrameCounter++;  // once a frame: the first boss is in both crowds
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
        fight->Process();
        if (b.sm.fTimeInState > 1.0f) b.FinishAnim();
        b.sm.Update();
        b.m_bAttacked = false;
    }
};

struct Crowd {
    TestHeap heap;
    std::vector<std::unique_ptr<Fighter>> members;
    void Start(int count) {
        heap.Start(kArena, 0, "SwordBosses");
        for (int i = 0; i < count; i++) members.push_back(std::make_unique<Fighter>(i));
    }
    void Stop() {
        members.clear();
        heap.Stop();
    }
};

void BM_SwordBosses(benchmark::State& state) {
    Crowd c;
    BenchCrowdRounds_Play(state, c, "sword bosses in their fight", "boss", kFrames, 5, true, [&] {
        float health = 0.0f;
        for (const auto& f : c.members) health += f->boss.m_health;
        return BenchCrowdRounds_Text("%.0f health left in all", (double)health);
    });
}

}  // namespace

// One run: both crowds in turns.
BENCHMARK(BM_SwordBosses)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
