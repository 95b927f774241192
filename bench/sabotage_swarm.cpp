// Sabotage robots hovering and swarming: 100 and 1,000 robots of one type,
// for 600 frames each, hover at their height for the first 150 frames of each
// 300-frame cycle and then swarm the hero at its centre on their three rings
// (the approach, the jittered orbit spline, its entry point and the orbit
// step, the height band), their blades spinning all the while. The cost per
// actor must stay flat: the larger crowd at most 11 times the smaller (1.1
// times the cost per actor). Two other sizes may be given on the command line:
//     bench_sabotage_swarm [BENCHMARK OPTIONS] [SMALLER LARGER]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "BenchArena.h"
#include "BenchGoal.h"
#include "BenchRounds.h"
#include "game/Entities/Actors/SabotageMekkanAbility.h"
#include "qv/core/QVHeap.h"
#include "support/game/StateTestActor.h"

namespace {

const int kArena = 256 << 20;
const int kFrames = 600;
// Frames of one hover-and-swarm cycle; a run is two whole cycles, so every
// robot does the same work whatever its place in the cycle.
const int kCycle = 300, kSwarmFrom = 150;
const float kRing = 1000.0f;

// The hero the robots swarm, standing at the centre.
struct Hero : StateTestActor {
    Hero() : StateTestActor(AA_Biped, {{"Idle", 30}}) { sm.SetState(ACTORSTATE_Idle, true); }
};

struct Robot : StateTestActor {
    SabotageMekkanAbility* ability = nullptr;
    int offset = 0;
    long swarmFrames = 0, hoverFrames = 0;

    Robot(const QVVector3& pos, int offset, Hero* hero, int ring)
        : StateTestActor(AA_Biped | AA_SabotageMekkan, {{"Hover", 30, QVVector3(0, 0, -20), 1}, {"Swarm", 30}}),
          offset(offset) {
        desc.pAnimScr = anims.Script();
        desc.anims.pRun = anims.Find("Hover");
        desc.anims.pAttackIdle = anims.Find("Swarm");
        m.Translation3() = pos;
        ability = QV_NEW SabotageMekkanAbility(this);
        pSabotageMekkanAbility = ability;
        ability->SetDesiredHoverHeight(300.0f);
        ability->m_hTargetActor = hero;
        ability->m_iSwarmTargetPosition = ring;
        ability->m_bSwarmGoalActive = true;
        ability->StartBlades();
        brain.target = hero;
        Enter(ACTORSTATE_QKHover);
    }
    ~Robot() override {
        sm.Exit();
        pSabotageMekkanAbility = nullptr;
        delete ability;
    }
    void Frame(int frame) {
        const int phase = (frame + offset) % kCycle;
        if (phase == 0) Enter(ACTORSTATE_QKHover);
        else if (phase == kSwarmFrom) Enter(ACTORSTATE_SabotageSwarmTarget);
        if (sm.iState == ACTORSTATE_SabotageSwarmTarget) swarmFrames++;
        else hoverFrames++;
        sm.Update();
        ability->Update();
        animator.Update(gUpdateTimeDelta);
    }
};

struct Crowd {
    BenchArena arena;
    std::unique_ptr<Hero> hero;
    std::vector<std::unique_ptr<Robot>> robots;
    void Start(int count) {
        arena.Start(kArena);
        hero = std::make_unique<Hero>();
        for (int i = 0; i < count; i++) {
            QVVector3 at = BenchArena::RingPlace(i, count, kRing);
            at.y = 250.0f;
            robots.push_back(std::make_unique<Robot>(at, i % kCycle, hero.get(), i % 3));
        }
    }
    void Stop() {
        robots.clear();
        hero.reset();
        arena.Stop();
    }
};

// The two crowds in turns, round after round (the smaller crowd is the first
// robots of the larger), so that both meet the same load of the machine.
void BM_SabotageSwarm(benchmark::State& state) {
    BenchRounds b;
    if (!b.Sizes(state)) return;
    const int rounds = 7;
    Crowd c;
    BenchRounds::Quietly([&] {
        c.Start(b.large);
        return 0;
    });
    // Quietly: each robot reports its hover and swarm in the run's output.
    b.Alternate(state, rounds, [&](size_t n) {
        return BenchRounds::Quietly([&] { return BenchRounds::PlayFrames(c.robots, n, kFrames); });
    });
    long swarm = 0, hover = 0;
    for (const auto& r : c.robots) swarm += r->swarmFrames, hover += r->hoverFrames;
    c.Stop();
    printf("sabotage robots hovering and swarming, %d frames, medians of %d rounds: %.2f us per actor and frame "
           "with %d, %.2f with %d; %ld frames of swarm and %ld of hover in all\n",
           kFrames, rounds, b.PerActor(0, kFrames), b.small, b.PerActor(1, kFrames), b.large, swarm, hover);
    b.Report(state, "sabotage robots hovering and swarming", kFrames);
}

}  // namespace

// One run: both crowds in turns.
BENCHMARK(BM_SabotageSwarm)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
