// Menu scrolling: a scrolling button group of 100 and of 1,000 standard
// buttons, its selection stepped down to the last button and back up to the
// first, one step a frame with the group updated every frame, for 600
// frames. Each step that leaves the window moves the whole list, so the cost
// per button must stay flat: the larger over the smaller at most 11.
#include <benchmark/benchmark.h>

#include <time.h>

#include "BenchGoal.h"
#include "game/UserInterface/AVButton.h"
#include "game/UserInterface/UIScroller.h"
#include "game/UserInterface/UITools.h"
#include "qv/core/FrameGlobals.h"

namespace {

const int kFrames = 600;

// CPU seconds of this thread: the machine is shared, so wall time would
// count other work too.
double ThreadCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

void BM_ScrollerSteps(benchmark::State& state) {
    const int count = (int)state.range(0);
    UIStringTable strings;
    strings.Init(1024);
    UIStringTable* previous = UIStringTable_SetCurrent(&strings);
    UITools_RegisterAll();
    UISystem* root = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
    UIScroller* list = ui_cast<UIScroller*>(UIScroller::descriptor.CreateInstance());
    root->AddBefore(nullptr, list);
    list->attributes.height = 200.0f;
    for (int i = 0; i < count; i++) {
        AVButton* b = ui_cast<AVButton*>(AVButton::descriptor.CreateInstance());
        b->attributes.position.y = 20.0f * i;
        b->attributes.width = 240.0f;
        b->attributes.height = 20.0f;
        list->AddBefore(nullptr, b);
    }
    list->Resolve();
    gUpdateTimeDelta = 1.0f / 60.0f;
    int scrolled = 0;
    for (auto _ : state) {
        list->SetSelection(0);
        int dir = 1;
        const double t0 = ThreadCpuSeconds();
        for (int frame = 0; frame < kFrames; frame++) {
            if (list->GetSelection() == count - 1) dir = -1;
            if (list->GetSelection() == 0) dir = 1;
            list->SendScriptMessage(dir > 0 ? UIMSG_SelectNext : UIMSG_SelectPrevious, 0);
            list->Update();
        }
        state.SetIterationTime(ThreadCpuSeconds() - t0);
        scrolled = list->GetSelection();
    }
    state.counters["selection"] = scrolled;
    state.SetItemsProcessed(state.iterations() * count * kFrames);
    root->Destroy();
    UIStringTable_SetCurrent(previous);
    strings.Deinit();
}
// Timed by the thread's CPU time (reported as the real time the goal reads).
BENCHMARK(BM_ScrollerSteps)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCH_GOAL("menu scroller 1000/100 buttons", "BM_ScrollerSteps/1000", "BM_ScrollerSteps/100", 11.0);

}  // namespace
