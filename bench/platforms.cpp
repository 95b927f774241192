// Moving platforms: 600 frames of 100 and of 1,000 platforms, each with two
// riders, on a ten-node path with waits (ping-pong, turning to face their
// way, tilting and bouncing), in one run. The cost per platform must stay
// flat: the larger over the smaller at most 11.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchEntityWorld.h"
#include "BenchGoal.h"
#include "game/Entities/LevelProps/PlatformEntity.h"
#include "game/Messages/GameMessages.h"
#include "game/Tools/LineList.h"
#include "qv/core/FrameGlobals.h"
#include "qv/scene/QVSceneManager.h"
#include "support/game/TestPlatformPath.h"

namespace {

const int kArena = 128 << 20;
const int kFrames = 600;

// The path's line prop: unique id 62, answering with the path.
struct PathHolder : public GameEntity {
    LineList* list = nullptr;
    void Message(QVMessage* m) override {
        if (m->eType == MSG_GetLineList) static_cast<MsgGetLineList*>(m)->pLineList = list;
    }
};

// A rider that takes the platform's transforms as an actor's handler would.
struct Rider : public GameEntity {
    Matrix at = Matrix::identity;
    Rider() { pLocalToWorld = &at; }
    void Message(QVMessage* m) override {
        if (m->eType == MSG_PlatformTransform)
            at.SetTranslation(QVMath_ApplyMatrix(at.Translation3(), *static_cast<MsgPlatformTransform*>(m)->pmTransformXYZ));
    }
};

std::string Text(int count) {
    std::string text =
        "[Lift]\n"
        "[Lifts]\n";
    char line[256];
    for (int i = 0; i < count; i++) {
        snprintf(line, sizeof line,
                 "[I%d]\npos = 0 0 0\npPathName = 62\nfMoveSpeed = %d\neRotateType = PRT_MoveDir\nfStartTime = %g\n"
                 "tiltData\n{\n    fMaxTiltAngle = 10\n    fMaxRadius = 100\n    fRotSpeedFactor = 0.5\n"
                 "    fImpactBounceTime = 0.5\n}\n",
                 i, 150 + i % 100, (double)(i % 10) / 10.0);
        text += line;
    }
    return text;
}

std::vector<TestPlatformNode> TenNodes() {
    std::vector<TestPlatformNode> nodes;
    for (int i = 0; i < 10; i++)
        nodes.push_back({QVVector3((float)(i * 100), (float)((i % 3) * 50), (float)((i % 2) * 200)), i % 4 == 0 ? 0.5f : 0.0f});
    return nodes;
}

void BM_Platforms(benchmark::State& state) {
    const int count = (int)state.range(0);
    BenchEntityWorld<PlatformEntityDescriptor, PlatformEntity> w(kArena);
    if (!w.Start(Text(count))) {
        state.SkipWithError("could not build the bench ini");
        return;
    }
    QVSceneManager::PropResolver_Init();
    auto path = std::make_unique<TestPlatformPath>(TenNodes());
    PathHolder holder;
    holder.uniqueID = 62;
    holder.list = path->list;
    QVSceneManager::PropResolver_Add(&holder, "path");
    w.Load("Lift", count);
    std::vector<Rider> riders((size_t)count * 2);
    for (size_t i = 0; i < riders.size(); i++) {
        riders[i].uniqueID = 1000 + (int)i;
        riders[i].at.SetTranslation(QVVector3((float)(i % 2) * 40.0f, 20.0f, 0.0f));
        MsgEntity attach(MSG_Attach, &riders[i]);
        w.entities[i / 2]->Message(&attach);
    }
    gUpdateTimeDelta = 1.0f / 60.0f;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; f++) {
            gFrameCounter++;
            for (PlatformEntity* p : w.entities) p->Update();
        }
    }
    state.SetItemsProcessed(state.iterations() * count * kFrames);
    w.Unload();
    path.reset();
    QVSceneManager::PropResolver_Deinit();
    w.Stop();
}
BENCHMARK(BM_Platforms)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCH_GOAL("platforms with riders 1000/100", "BM_Platforms/1000", "BM_Platforms/100", 11.0);

}  // namespace
