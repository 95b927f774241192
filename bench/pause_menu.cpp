// The pause menu of the sample disc ("pausemenu.ui", with the save menus it
// includes) opened and closed 600 times, each time run and drawn for a frame
// in between, as a player pausing and going on does. Goal: the whole of one
// open, frame and close within the frame's 16.7 ms, printed as its share of
// that frame (600 frames of 16.7 ms as the baseline).
#include <benchmark/benchmark.h>

#include "BenchDrawing.h"
#include "BenchGoal.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "game/UserInterface/UITools.h"
#include "platform/DVD.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"

namespace {

const int kCycles = 600;
const double kFrameSeconds = 1.0 / 60.0;

bool StartMenu() {
    static bool started = false, ok = false;
    if (started) return ok;
    started = true;
    BenchStartDrawing();
    DVDHostSetDiscPath(QV_SAMPLE_DISC);
    File_InitModule();
    QVArchive_InitModule();
    if (!QVArchive_RegisterArchive("Data_WI.rkv", false)) return false;
    UITools_RegisterAll();
    MemoryCard_RegisterScreens();
    PauseMenu_Init();
    ok = GetPauseMenu() && GetPauseMenu()->FindChild("PauseMainMenuScreen");
    gUpdateTimeDelta = 1.0f / 60.0f;
    return ok;
}

void Frame() {
    PauseMenu_Update();
    PauseMenu_Draw();
    GXHostClearLog();
}

// One cycle: open, one paused frame, close.
void BM_PauseMenuOpenClose(benchmark::State& state) {
    if (!StartMenu()) return state.SkipWithError("the sample disc's pause menu does not load");
    for (auto _ : state) {
        const double t0 = BenchThreadCpuSeconds();
        for (int i = 0; i < kCycles; i++) {
            PauseMenu_Activate();
            Frame();
            PauseMenu_DeActivate();
        }
        state.SetIterationTime(BenchThreadCpuSeconds() - t0);
    }
}
BENCHMARK(BM_PauseMenuOpenClose)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline: 600 frames of the frame budget, 16.7 ms each, spent by the clock.
void BM_FrameBudget(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(kCycles * kFrameSeconds);
}
BENCHMARK(BM_FrameBudget)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCH_GOAL("pause menu open-frame-close / 16.7 ms frame", "BM_PauseMenuOpenClose", "BM_FrameBudget", 1.0);

}  // namespace
