// Troopers strafing, aiming and hovering: 100 and 1,000 gunmen of one type,
// for 600 frames each, run round a ring in strafe mode with their aim on the
// ring's centre while their legs follow a turning move direction (the run's
// blends by the strafe angle, the aim's turn and pitch, the soft lock), and
// every ten seconds hover on their jet-packs for two seconds and land again; the look-at weight and the animation advance too. The cost per
// actor must stay flat: the larger crowd at most 11 times the smaller (1.1
// times the cost per actor). Two other sizes may be given on the command line:
//     bench_strafe_troopers [BENCHMARK OPTIONS] [SMALLER LARGER]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchArena.h"
#include "BenchGoal.h"
#include "BenchCrowdRounds.h"
#include "game/Entities/Actors/StrafeActorFixture.h"
#include "qv/core/QVHeap.h"

namespace {

const int kArena = 256 << 20;
const int kFrames = 600;
// Frames of one run-and-hover cycle: the run goes on to frame kHoverFrom. The
// frames of a run are three whole cycles, so every trooper does the same work
// whatever its place in the cycle.
const int kCycle = 200;
const int kHoverFrom = 150, kHoverTo = 190;
const float kRing = 2000.0f;

// What every trooper shares, as actors of one type do: the template, the
// descriptor with its strafe and hover animation sets, and the type's
// animations.
struct TrooperType {
    StrafeActor proto{false};
};

// A trooper of the shared type: its own animation script on the type's
// animations, its abilities and brain, and a place on the ring.
struct Trooper : StrafeActor {
    const TrooperType& type;
    Matrix at = Matrix::identity;
    int offset = 0;
    long hovers = 0, runFrames = 0;

    Trooper(TrooperType& t, const QVVector3& pos, int offset) : StrafeActor(false), type(t), offset(offset) {
        pDescriptor = &t.proto.desc;
        anims.Script()->pTemplate = t.proto.anims.Script()->pTemplate;
        at.Translation3() = pos;
        pLocalToWorld = &at;
        B().magnitude = 1.0f;
        Enter(ACTORSTATE_StrafeRun);
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &type.proto.tmpl; }
    void Frame(int frame) {
        const int phase = (frame + offset) % kCycle;
        const float t = 0.05f * (float)(frame + offset);
        B().move = QVVector3(std::sin(t), 0.0f, std::cos(t));
        QVVector3 centre = -at.Translation3();
        centre.y = 0.0f;
        B().face = Normalise(centre);
        if (phase == kHoverFrom) {
            B().held = 1ull << GIA_Hover;
            SetState(ACTORSTATE_StrafeHover);
            body.flags = 0;  // off the floor
            hovers++;
        } else if (phase == kHoverTo) {
            B().held = 0;
            body.flags = MOVE_OnFloor;
            at.Translation3().y = 150.0f;  // up above the lift
            FinishAnim();
        } else if (phase == kHoverTo + 1) {
            at.Translation3().y = 0.0f;
        }
        if (sm.iState == ACTORSTATE_StrafeRun) runFrames++;
        sm.Update();
        at.SetRotationPYR(QVVector3(fPitch, fYaw, fRoll));
        StrafeAbility_UpdateWeight(strafe, gUpdateTimeDelta);
        animator.Update(gUpdateTimeDelta);
        // The floor is under it again after a move (no collision world here).
        if (phase < kHoverFrom || phase > kHoverTo) body.flags = MOVE_OnFloor;
    }
};

struct Crowd {
    BenchArena arena;
    std::unique_ptr<TrooperType> type;
    std::vector<std::unique_ptr<Trooper>> members;
    void Start(int count) {
        arena.StartOnHugePages(kArena);
        type = std::make_unique<TrooperType>();
        for (int i = 0; i < count; i++)
            members.push_back(std::make_unique<Trooper>(*type, BenchArena::RingPlace(i, count, kRing), i % kCycle));
    }
    void Stop() {
        members.clear();
        type.reset();
        arena.Stop();
    }
};

// The two crowds in turns, round after round (the smaller crowd is the first
// troopers of the larger), so that both meet the same load of the machine.
void BM_StrafeTroopers(benchmark::State& state) {
    Crowd c;
    BenchCrowdRounds_Play(state, c, "troopers strafing, aiming and hovering", "actor", kFrames, 7, false, [&] {
        long hovers = 0, runFrames = 0;
        for (const auto& t : c.members) hovers += t->hovers, runFrames += t->runFrames;
        return BenchCrowdRounds_Text("%ld hovers, %ld frames of strafe run in all", hovers, runFrames);
    });
}

}  // namespace

// One run: both crowds in turns.
BENCHMARK(BM_StrafeTroopers)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
