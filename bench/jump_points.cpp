// Jump points: 100 and 1,000 actors hopping between jump points for 600
// frames. Each actor has two points of its own, 300 apart (a row of 2,000
// points, the same world for both crowds): it jumps onto one on the jump
// spline, lands (and attaches), stands a moment and hops on to the other,
// as the target actions start a hop. Each frame its spline moves it (move
// type 8), its state runs (the point's answers every frame of the flight,
// the attach and detach messages), it turns by its state's rotate type and
// its animation advances. The cost per actor must stay flat: 1,000 actors at
// most 11 times what 100 cost (1.1 times the cost per actor). Two other
// sizes may be given on the command line:
//     bench_jump_points [BENCHMARK OPTIONS] [SMALLER LARGER]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchRounds.h"
#include "IniCompiler.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/QVHeap.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestJumpPoint.h"

namespace {

const int kArena = 64 << 20;
const int kFrames = 600;
const float kApart = 300.0f;      // the two points of an actor
const float kRowSpacing = 200.0f; // actor to actor
const float kRest = 0.1f;         // seconds on a point before the next hop

// The normal jump of the hoppers' type: 300 units in half a second, with the
// hop animations of a jump from point to point (indexes 5 and 6).
const char* kSplines = R"(
[JumpSplines]
pJumpSpline
{
    pName = "NormalJump"
    fTime = 0.5
    ppAnimName = "Hop"
    ppAnimName = "Hop"
    ppAnimName = "Hop"
    ppAnimName = "Hop"
    ppAnimName = "Hop"
    ppAnimName = "HopA"
    ppAnimName = "HopB"
    pPoint
    {
        vPos = 0 0 0
    }
    pPoint
    {
        vPos = 0 120 -150
    }
    pPoint
    {
        vPos = 0 0 -300
    }
}
)";

// What every hopper shares, as actors of one type do: the template, the
// descriptor with its jump splines and the type's animations.
struct HopperType {
    std::vector<uint8_t> image;
    QVIni ini;
    JumpSplineManager splines;
    StateTestActor proto{AA_Biped | AA_Jump,
                         {{"Idle", 40, {}, 1},
                          {"Hop", 15},
                          {"HopA", 15},
                          {"HopB", 15},
                          {"JumpLand_Rail", 10},
                          {"AttackIdle_Off_Rail", 40, {}, 1}}};

    bool Start() {
        std::string err;
        memset(&ini, 0, sizeof ini);
        if (!Ini_Compile(kSplines, "splines", &image, &err)) {
            fprintf(stderr, "bench jump points: %s\n", err.c_str());
            return false;
        }
        void* block = malloc(image.size());
        memcpy(block, image.data(), image.size());
        if (ini.InitFromImage("splines", block, (int)image.size(), 0, nullptr) != 1) return false;
        splines.LoadFromIni(&ini);
        proto.desc.pAnimScr = proto.anims.Script();
        proto.desc.ResolveJumpSplines(true, false, false);
        proto.desc.anims.pIdle = proto.anims.Find("Idle");
        return proto.desc.pJumpSplines && proto.desc.pJumpSplines->pJump[0];
    }
    ~HopperType() {
        proto.desc.FreeSplines();
        ini.Deinit();
    }
};

// An actor of the shared type with a jump ability, hopping between its two points.
struct Hopper : StateTestActor {
    const HopperType& type;
    JumpAbility jump;
    TestJumpPoint* points[2] = {nullptr, nullptr};
    int next = 0;
    int hops = 0;

    explicit Hopper(HopperType& t) : StateTestActor(AA_Biped | AA_Jump, {}), type(t) {
        pDescriptor = &t.proto.desc;
        pJumpAbility = &jump;
    }
    ~Hopper() override { pJumpAbility = nullptr; }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &type.proto.tmpl; }

    // Standing on its first point, about to hop to the second.
    void Place() {
        body.Teleport(points[0]->point, 0x1FF);
        m.SetTranslation(points[0]->point);
        SetYaw(QVVector3(0, 0, -1));
        iActorFlags = 0;
        hops = 0;
        next = 1;
        sm.SetState(ACTORSTATE_Idle, true);
        SetStateJumpToJumpPoint(points[0], points[0]->point, 0, false);
    }
    // One frame: the hop when it has stood long enough, the spline's move,
    // the state, the turn, the world matrix and the animation.
    void Frame() {
        if (sm.iState == ACTORSTATE_JumpPointIdle && sm.fTimeInState >= kRest) {
            SetStateJumpToJumpPoint(points[next], points[next]->point, 0, false);
            next ^= 1;
            hops++;
        }
        Move_PreASMUpdate();
        sm.Update();
        Rotate_PostASMUpdate();
        m.SetTranslation(body.GetPosition());
        animator.Update(gUpdateTimeDelta);
    }
};

struct Points {
    void* mem = nullptr;
    QVHeap heap;
    std::unique_ptr<HopperType> type;
    std::vector<std::unique_ptr<TestJumpPoint>> points;
    std::vector<std::unique_ptr<Hopper>> hoppers;

    bool Start(int count) {
        QVHeap::InitModule();
        mem = aligned_alloc(64, (size_t)kArena);
        heap.Init(kArena, 0, "Bench", mem, false);
        heap.Push();
        type = std::make_unique<HopperType>();
        if (!type->Start()) return false;
        for (int i = 0; i < count; i++) {
            hoppers.push_back(std::make_unique<Hopper>(*type));
            Hopper& h = *hoppers.back();
            for (int k = 0; k < 2; k++) {
                points.push_back(std::make_unique<TestJumpPoint>());
                points.back()->logging = false;
                points.back()->point = QVVector3((float)i * kRowSpacing, 0.0f, -kApart * (float)k);
                h.points[k] = points.back().get();
            }
        }
        gUpdateTimeDelta = 1.0f / 60.0f;
        return true;
    }
    void Stop() {
        hoppers.clear();
        points.clear();
        type.reset();
        while (QVHeap::Current()) QVHeap::Pop();
        heap.DeInit();
        QVHeap::InitModule();
        free(mem);
    }
};

// Hops the first `count` actors for the frames; the thread's CPU seconds.
double Hop(Points& w, size_t count) {
    for (size_t i = 0; i < count; i++) w.hoppers[i]->Place();
    const double t0 = BenchRounds::ThreadCpuSeconds();
    for (int frame = 0; frame < kFrames; frame++)
        for (size_t i = 0; i < count; i++) w.hoppers[i]->Frame();
    return BenchRounds::ThreadCpuSeconds() - t0;
}

// The two crowds are measured in turns, round after round, with one set of
// actors and points (the smaller crowd is the first actors of the larger),
// so that both meet the same load of the machine; the medians of their
// rounds give the ratio.
void BM_JumpPointHoppers(benchmark::State& state) {
    BenchRounds b;
    if (!b.Sizes(state)) return;
    const int rounds = 7;
    Points w;
    if (!w.Start(b.large)) {
        state.SkipWithError("could not build the jump points");
        w.Stop();
        return;
    }
    b.Alternate(state, rounds, [&](size_t n) { return Hop(w, n); });
    long hops = 0;
    int standing = 0;
    for (int i = 0; i < b.large; i++) hops += w.hoppers[(size_t)i]->hops;
    for (const auto& p : w.points) standing += p->attached;
    w.Stop();
    b.Summary(state, "jump-point hoppers", "actor", kFrames, rounds, "%ld hops in the last round of %d, %d on a point at its end",
              hops, b.large, standing);
}

}  // namespace

// One run: both crowds in turns.
BENCHMARK(BM_JumpPointHoppers)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
