// Ledges: 100 and 1,000 actors hanging from the ledges of a fixed world (100
// stone blocks, 400 on a side and 200 high, every side of them a shimmy
// face) and shimmying round them for 600 frames: each frame their shimmy
// state runs (the step along the wall with its rays, the look-out for the
// corner ahead, the turn round each outer corner), they turn by their state's
// rotate type, their model follows and their animation advances. Half go
// right, half left, each held by the hand of its way. The world is the same
// for both crowds, so the cost per actor must stay flat: the larger over the
// smaller at most 11 (1.1 times the cost per actor). Two other sizes may be
// given on the command line:
//     bench_ledges [BENCHMARK OPTIONS] [SMALLER LARGER]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AnmTool.h"
#include "BenchGoal.h"
#include "BenchServedFiles.h"
#include "BenchRounds.h"
#include "MdlTool.h"
#include "game/Entities/Actors/States/ActorStatesLedge.h"
#include "gameplay/TZMath.h"
#include "platform/GXHost.h"
#include "qv/core/QVHeap.h"
#include "qv/file/QVArchive.h"
#include "qv/render/Animation.h"
#include "qv/render/GP.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "support/TestCollisionWorld.h"
#include "support/game/StateTestActor.h"

namespace {

const int kArena = 256 << 20;
const int kFrames = 600;
const int kGrid = 10;             // 10 x 10 blocks
const float kBlock = 400.0f;      // their side
const float kSpacing = 800.0f;    // block to block
const float kTop = 200.0f;        // their height
const float kStep = 1.5f;         // the shimmy loop's sideways root motion a frame

// The model every hanger is drawn with: its hands ("z_L_Prop1", "z_R_Prop1")
// 180 up and 30 ahead of its origin, 20 to either side; served to the
// archive layer from memory.
bool BuildModelFiles() {
    std::vector<uint8_t> mdl, mdg, anm, ang;
    std::string err;
    if (!Anm_Build("frames 2\nnode root kind trsi\nkey 0\nkey 1\n"
                   "node z_L_Prop1 parent root origin -20 180 -30 kind trsi\nkey 0\nkey 1\n"
                   "node z_R_Prop1 parent root origin 20 180 -30 kind trsi\nkey 0\nkey 1\n",
                   "hands", &anm, &ang, &err) ||
        !Mdl_Build("v 0 0 0\nv 1 0 0\nv 0 1 0\no body\nf 1 2 3\n", "nodes 3\n", &mdl, &mdg, &err)) {
        fprintf(stderr, "bench ledges: %s\n", err.c_str());
        return false;
    }
    BenchServedFiles() = {{"hands.anm", anm}, {"hands.ang", ang}, {"hanger.mdl", mdl}, {"hanger.mdg", mdg}};
    return true;
}

// What every hanger shares, as actors of one type do: the template, the
// descriptor (hand nodes and the two fast shimmy sets) and the type's
// animations.
struct HangerType {
    StateTestActor proto{AA_Ledge, {{"StartR", 10}, {"StopR", 6}, {"LoopR", 20, {}, 1}, {"TurnR", 15},
                                    {"StartL", 10}, {"StopL", 6}, {"LoopL", 20, {}, 1}, {"TurnL", 15}}};
    ShimmyFastAnims fast[2];

    HangerType() {
        TestAnimSet& a = proto.anims;
        proto.tmpl.defaultAbilities2 = AA2_Shimmy;
        fast[0] = {a.Find("StartR"), a.Find("StopR"), a.Find("LoopR"), a.Find("TurnR"), nullptr};
        fast[1] = {a.Find("StartL"), a.Find("StopL"), a.Find("LoopL"), a.Find("TurnL"), nullptr};
        proto.desc.m_pShimmyFastAnims = fast;
        proto.desc.m_iShimmyFastCount = 2;
        proto.desc.pAnimScr = a.Script();
    }
    ~HangerType() { proto.desc.m_pShimmyFastAnims = nullptr; }
};

// A hanging actor that shimmies: the state tests' actor of the shared type,
// with a ledge record and a model with hands.
struct Hanger : StateTestActor {
    const HangerType& type;
    LedgeAbility ledge;
    QVModel* model = nullptr;
    int dir = 0;

    explicit Hanger(HangerType& t) : StateTestActor(AA_Ledge, {}), type(t) {
        pDescriptor = &t.proto.desc;
        pLedgeAbility = &ledge;
        model = QVModel_Create("hanger", "hands", 2, nullptr);
        if (model) {
            Animation* a = QVModel_GetAnimation(model);
            t.proto.desc.iHandNodeIndex = QVAnimation_GetNodeIndex(a, "z_L_Prop1");
            t.proto.desc.iHandNodeIndexR = QVAnimation_GetNodeIndex(a, "z_R_Prop1");
            pModel = model;
            pLocalToWorld = QVModel_GetWorldMatrix(model);
        }
    }
    ~Hanger() override {
        pLedgeAbility = nullptr;
        pModel = nullptr;
        pLocalToWorld = nullptr;
        if (model) QVModel_Destroy(model);
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &type.proto.tmpl; }
    // The model follows the body and the yaw, as the actor's update does.
    void SyncModel() {
        Matrix w;
        TZMath_BuildMatrixFromFwd(&w, TZMath_GetDirection(fYaw));
        w.SetTranslation(body.GetPosition());
        QVModel_SetWorldMatrix(model, w);
    }
    // Hanging K30 off the south face of the block whose corner is (x0, z0),
    // `along` from its west end, facing north, and setting off.
    void Hang(float x0, float z0, float along) {
        SetYaw(QVVector3(0, 0, 1));
        body.Teleport(QVVector3(x0 + along, kTop - 180.0f, z0 - kLedgeK30), 0x1FF);
        SyncModel();
        ledge.iShimmyDirection = dir;
        iActorFlags = 0;
        sm.SetState(ACTORSTATE_ShimmyRightStart, true);
    }
    // One frame: the stick along the way it goes, the state, the turn, the
    // model, the animation and its root motion.
    void Frame() {
        brain.move = ShimmySide(this, ledge.iShimmyDirection);
        brain.magnitude = 1.0f;
        sm.Update();
        Rotate_PostASMUpdate();
        SyncModel();
        animator.Update(gUpdateTimeDelta);
        lve = QVVector3(kStep, 0, 0);
    }
};

struct Ledges {
    void* mem = nullptr;
    QVHeap heap;
    QVArchiveLoadIntercept old = nullptr;
    TestCollisionWorld world;
    std::unique_ptr<HangerType> type;
    std::vector<std::unique_ptr<Hanger>> hangers;

    bool Start(int count) {
        QVHeap::InitModule();
        mem = aligned_alloc(64, (size_t)kArena);
        heap.Init(kArena, 0, "Bench", mem, false);
        heap.Push();
        if (!BuildModelFiles()) return false;
        old = QVArchive_SetLoadInterceptHandler(BenchServedFiles_Serve);
        GXHostReset();
        Animation_InitModule();
        QVMaterial_InitModule();
        QVModel_InitModule();
        QV_SetVDMode(QV_VD_POS_CLR_TEX);
        for (int b = 0; b < kGrid * kGrid; b++) {
            const float x = (float)(b % kGrid) * kSpacing, z = (float)(b / kGrid) * kSpacing;
            world.AddBox(QVVector3(x, 0, z), QVVector3(x + kBlock, kTop, z + kBlock), kMatShimmy);
        }
        world.AddFloor(0.0f, -kSpacing, -kSpacing, kSpacing * kGrid, kSpacing * kGrid);
        if (!world.Start()) return false;
        type = std::make_unique<HangerType>();
        for (int i = 0; i < count; i++) {
            hangers.push_back(std::make_unique<Hanger>(*type));
            if (!hangers.back()->model) return false;
            hangers.back()->dir = i % 2;
        }
        gUpdateTimeDelta = 1.0f / 60.0f;
        return true;
    }
    // The first `count` actors ten on the south face of each block, spread
    // along it, so that every crowd has the same mix of places (100: ten
    // blocks, 1,000: all).
    void Place(size_t count) {
        const int blocks = kGrid * kGrid;
        for (size_t i = 0; i < count; i++) {
            const int k = (int)(i % 10), b = (int)(i / 10) % blocks;
            hangers[i]->Hang((float)(b % kGrid) * kSpacing, (float)(b / kGrid) * kSpacing, 60.0f + 28.0f * (float)k);
        }
    }
    void Stop() {
        hangers.clear();
        type.reset();
        for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
        world.Stop();
        QVModel_DeinitModule();
        QVMaterial_DeinitModule();
        Animation_DeinitModule();
        QVArchive_SetLoadInterceptHandler(old);
        while (QVHeap::Current()) QVHeap::Pop();
        heap.DeInit();
        QVHeap::InitModule();
        free(mem);
    }
};

// Shimmies the first `count` hangers for the frames and returns the thread's
// CPU seconds; `turned` marks those that went round a corner.
double Shimmy(Ledges& w, size_t count, std::vector<char>& turned) {
    w.Place(count);
    turned.assign(count, 0);
    const double t0 = BenchRounds::ThreadCpuSeconds();
    for (int frame = 0; frame < kFrames; frame++)
        for (size_t i = 0; i < count; i++) {
            Hanger& h = *w.hangers[i];
            h.Frame();
            turned[i] |= h.sm.iState == ACTORSTATE_ShimmyRightTurn;
        }
    return BenchRounds::ThreadCpuSeconds() - t0;
}

// The two crowds are measured in turns, round after round, in one world and
// one set of actors (the smaller crowd is the first hangers of the larger,
// spread over its own blocks), so that both meet the same load of the
// machine; the medians of their rounds give the ratio.
void BM_LedgesShimmying(benchmark::State& state) {
    BenchRounds b;
    if (!b.Sizes(state)) return;
    const int large = b.large;
    const int rounds = 7;
    Ledges w;
    if (!w.Start(large)) {
        state.SkipWithError("could not build the ledge world");
        w.Stop();
        return;
    }
    std::vector<char> turned;
    b.Alternate(state, rounds, [&](size_t n) { return Shimmy(w, n, turned); });
    int corners = 0, shimmying = 0;
    for (int i = 0; i < large; i++) {
        corners += turned[(size_t)i];
        const int s = w.hangers[(size_t)i]->sm.iState;
        shimmying += s == ACTORSTATE_ShimmyRightStart || s == ACTORSTATE_ShimmyRight || s == ACTORSTATE_ShimmyRightTurn;
    }
    w.Stop();
    b.Summary(state, "ledge shimmiers", "actor", kFrames, rounds, "%d of %d went round a corner, %d still shimmying",
              corners, large, shimmying);
}

}  // namespace

// One run: both crowds in turns.
BENCHMARK(BM_LedgesShimmying)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
