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
#include <string>
#include <vector>

#include "BenchArena.h"
#include "BenchGoal.h"
#include "BenchCrowdRounds.h"
#include "game/Entities/Actors/Abilities/SabotageMekkanAbility.h"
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

// What every robot shares, as actors of one type do: the template, the
// descriptor with its hover and swarm animations, and the type's animations.
struct RobotType {
    StateTestActor proto{AA_Biped | AA_SabotageMekkan, {{"Hover", 30, QVVector3(0, 0, -20), 1}, {"Swarm", 30}}};

    RobotType() {
        proto.desc.pAnimScr = proto.anims.Script();
        proto.desc.anims.pRun = proto.anims.Find("Hover");
        proto.desc.anims.pAttackIdle = proto.anims.Find("Swarm");
    }
};

// A robot of the shared type: its own animation script on the type's
// animations, its ability, and a place round the hero.
struct Robot : StateTestActor {
    const RobotType& type;
    SabotageMekkanAbility* ability = nullptr;
    int offset = 0;
    long swarmFrames = 0, hoverFrames = 0;

    Robot(RobotType& t, const QVVector3& pos, int offset, Hero* hero, int ring)
        : StateTestActor(AA_Biped | AA_SabotageMekkan, {}), type(t), offset(offset) {
        pDescriptor = &t.proto.desc;
        anims.Script()->pTemplate = t.proto.desc.pAnimScr->pTemplate;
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
    const ActorTemplateReflect* GetTemplateReflect() const override { return &type.proto.tmpl; }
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
    std::unique_ptr<RobotType> type;
    std::vector<std::unique_ptr<Robot>> members;
    void Start(int count) {
        arena.StartOnHugePages(kArena);
        hero = std::make_unique<Hero>();
        type = std::make_unique<RobotType>();
        for (int i = 0; i < count; i++) {
            QVVector3 at = BenchArena::RingPlace(i, count, kRing);
            at.y = 250.0f;
            members.push_back(std::make_unique<Robot>(*type, at, i % kCycle, hero.get(), i % 3));
        }
    }
    void Stop() {
        members.clear();
        type.reset();
        hero.reset();
        arena.Stop();
    }
};

// The two crowds in turns, round after round (the smaller crowd is the first
// robots of the larger), so that both meet the same load of the machine;
// quietly, as each robot reports its hover and swarm in the run's output.
void BM_SabotageSwarm(benchmark::State& state) {
    Crowd c;
    BenchCrowdRounds_Play(state, c, "sabotage robots hovering and swarming", "actor", kFrames, 7, true, [&] {
        long swarm = 0, hover = 0;
        for (const auto& r : c.members) swarm += r->swarmFrames, hover += r->hoverFrames;
        return BenchCrowdRounds_Text("%ld frames of swarm and %ld of hover in all", swarm, hover);
    });
}

}  // namespace

// One run: both crowds in turns.
BENCHMARK(BM_SabotageSwarm)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
