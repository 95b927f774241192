// Menus: a screen of 100 and of 1,000 buttons (each a button with an image
// and a text) in a button group, run by the screen system and drawn for 600
// frames, the selection stepping down the group every frame. The cost per
// button must stay flat: the larger over the smaller at most 11.
#include <benchmark/benchmark.h>

#include "BenchDrawing.h"
#include "BenchGoal.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "ui/UIWidgets.h"

namespace {

const int kFrames = 600;

template <class T>
T* Make(UIContainer* parent, float x, float y, float w, float h) {
    T* o = ui_cast<T*>(T::descriptor.CreateInstance());
    o->attributes.position = QVVector3(x, y, 0.0f);
    o->attributes.width = w;
    o->attributes.height = h;
    o->attributes.mask |= UIATTR_Position | UIATTR_Size;
    if (parent) parent->AddBefore(nullptr, o);
    return o;
}

void BM_UIButtonScreen(benchmark::State& state) {
    const int count = (int)state.range(0);
    BenchStartDrawing();
    gUpdateTimeDelta = 1.0f / 60.0f;
    UIStringTable strings;
    strings.Init(4096);
    UIStringTable* previous = UIStringTable_SetCurrent(&strings);
    UISystem* system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
    UIScreen* screen = Make<UIScreen>(system, 0, 0, 0, 0);
    screen->SetName("Buttons");
    UIButtonGroup* group = Make<UIButtonGroup>(screen, 0, 0, 0, 0);
    for (int i = 0; i < count; i++) {
        UIButton* b = Make<UIButton>(group, 20.0f + (float)(i % 10) * 60.0f, 20.0f + (float)(i / 10 % 40) * 12.0f, 56, 10);
        Make<UIImage>(b, 0, 0, 56, 10);
        UIText* t = Make<UIText>(b, 0, 0, 56, 10);
        t->SetText("Button");
    }
    system->Resolve();
    system->LoadResources();
    system->PushScreen("Buttons");
    for (auto _ : state) {
        const double t0 = BenchThreadCpuSeconds();
        for (int f = 0; f < kFrames; f++) {
            group->SendScriptMessage(UIMSG_SelectNext, 0);
            system->Update();
            QVView_Push();
            system->Draw(RenderContext());
            QVView_Pop();
            GXHostClearLog();  // the host's record of the frame's drawing, as a frame ends
        }
        state.SetIterationTime(BenchThreadCpuSeconds() - t0);
    }
    state.SetItemsProcessed(state.iterations() * count * kFrames);
    system->Destroy();
    UIStringTable_SetCurrent(previous);
    strings.Deinit();
}
// Timed by the thread's CPU time (reported as the real time the goal reads).
BENCHMARK(BM_UIButtonScreen)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCH_GOAL("menu buttons 1000/100", "BM_UIButtonScreen/1000", "BM_UIButtonScreen/100", 11.0);

}  // namespace
