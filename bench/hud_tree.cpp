// The HUD tree: a container of 100 and of 1,000 images (in containers of ten
// each, as the player blocks nest theirs), each image fading, updated and drawn
// once a frame for 600 frames under the HUD root's hard point. The cost per
// image must stay flat: the larger over the smaller at most 11.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchDrawing.h"
#include "BenchGoal.h"
#include "game/UI/Hud/PZHud.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVView.h"

namespace {

const int kFrames = 600;

void BM_HudTree(benchmark::State& state) {
    const int count = (int)state.range(0);
    BenchStartDrawing();
    gUpdateTimeDelta = 1.0f / 60.0f;
    PZHud* old = PZHud::pInstance;
    PZHud hud;
    PZHud::pInstance = &hud;
    hud.Init();
    HudContainer root(count / 10);
    std::vector<HudContainer*> groups;
    std::vector<HudImage*> images;
    for (int g = 0; g < count / 10; g++) {
        HudContainer* c = new HudContainer(10);
        c->m_position = QVVector3(20.0f + 60.0f * (float)(g % 10), 20.0f + 12.0f * (float)(g / 10 % 40), 0.0f);
        root.AddChild(c);
        groups.push_back(c);
        for (int i = 0; i < 10; i++) {
            HudImage* img = new HudImage(nullptr);
            img->m_width = 5.0f;
            img->m_height = 10.0f;
            img->m_position = QVVector3(6.0f * (float)i, 0.0f, 0.0f);
            c->AddChild(img);
            images.push_back(img);
        }
    }
    hud.AddObject(&root, 6);
    for (auto _ : state) {
        const double t0 = BenchThreadCpuSeconds();
        for (int f = 0; f < kFrames; f++) {
            const float fade = 0.5f + 0.5f * (float)(f % 60) / 60.0f;
            for (HudImage* img : images) img->m_fadeValue = fade;
            hud.Update();
            QVView_Push();
            hud.Draw();
            QVView_Pop();
            GXHostClearLog();  // the host's record of the frame's drawing, as a frame ends
        }
        state.SetIterationTime(BenchThreadCpuSeconds() - t0);
    }
    state.SetItemsProcessed(state.iterations() * count * kFrames);
    hud.RemoveObject(&root, 6);
    root.RemoveAllChildren();
    for (HudContainer* c : groups) {
        c->RemoveAllChildren();
        delete c;
    }
    for (HudImage* img : images) delete img;
    hud.Deinit();
    PZHud::pInstance = old;
}
// Timed by the thread's CPU time (reported as the real time the goal reads).
BENCHMARK(BM_HudTree)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCH_GOAL("HUD tree 1000/100 images", "BM_HudTree/1000", "BM_HudTree/100", 11.0);

}  // namespace
