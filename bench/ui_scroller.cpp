// Menu scrolling: a scrolling button group of 100 and of 1,000 standard
// buttons, its selection stepped down to the last button and back up to the
// first, one step a frame with the group updated every frame, for 600
// frames. Each step that leaves the window moves the whole list, so the cost
// per button must stay flat: the larger over the smaller at most 11.
#include <benchmark/benchmark.h>

#include "BenchDrawing.h"
#include "BenchGoal.h"
#include "BenchScrollerMenu.h"
#include "qv/core/FrameGlobals.h"

namespace {

const int kFrames = 600;

void BM_ScrollerSteps(benchmark::State& state) {
    const int count = (int)state.range(0);
    BenchScrollerMenu menu;
    menu.Start(1024);
    UIScroller* list = menu.AddList(nullptr, count, 240.0f, false);
    list->Resolve();
    gUpdateTimeDelta = 1.0f / 60.0f;
    int scrolled = 0;
    for (auto _ : state) {
        list->SetSelection(0);
        int dir = 1;
        const double t0 = BenchThreadCpuSeconds();
        for (int frame = 0; frame < kFrames; frame++) {
            if (list->GetSelection() == count - 1) dir = -1;
            if (list->GetSelection() == 0) dir = 1;
            list->SendScriptMessage(dir > 0 ? UIMSG_SelectNext : UIMSG_SelectPrevious, 0);
            list->Update();
        }
        state.SetIterationTime(BenchThreadCpuSeconds() - t0);
        scrolled = list->GetSelection();
    }
    state.counters["selection"] = scrolled;
    state.SetItemsProcessed(state.iterations() * count * kFrames);
    menu.Finish();
}
// Timed by the thread's CPU time (reported as the real time the goal reads).
BENCHMARK(BM_ScrollerSteps)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCH_GOAL("menu scroller 1000/100 buttons", "BM_ScrollerSteps/1000", "BM_ScrollerSteps/100", 11.0);

}  // namespace
