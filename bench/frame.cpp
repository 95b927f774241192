// The frame loop with an empty game: the engine started on an empty disc,
// the game's update only timing the frames. Reports the host time of one
// frame (update, draw and the retrace wait of the headless clock) at the
// median and the 99th percentile.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "platform/DVD.h"
#include "platform/MEM.h"
#include "platform/OS.h"
#include "platform/VI.h"
#include "qv/render/GP.h"
#include "qv/system/Display.h"
#include "qv/system/System.h"
#include "qv/system/XFont.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<double> sFrameMicros;
Clock::time_point sLast;
int sFramesLeft = 0;

int TimedEmptyUpdate() {
    const Clock::time_point now = Clock::now();
    sFrameMicros.push_back(std::chrono::duration<double, std::micro>(now - sLast).count());
    sLast = now;
    return --sFramesLeft <= 0;
}

// Starts the engine once, with its start-up report kept off the benchmark's output.
bool StartEngine(std::string* disc) {
    char templ[] = "/tmp/qvbench-frame-XXXXXX";
    if (!mkdtemp(templ)) return false;
    *disc = templ;
    fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    DVDHostSetDiscPath(disc->c_str());
    MEMHostInitArenas(1);
    GPInit(nullptr);
    System_SetDisplayMode(1, 640, 480, 0, 24);
    const GXRenderModeObj* rm = GPGetRenderModeObj();
    XFONTInit(640, (((unsigned long)rm->fbWidth + 15) & ~15ul) * rm->xfbHeight * 2);
    XFONTSetFrameBuffer(VIGetCurrentFrameBuffer());
    XFONTSetFgColor(0);
    gSystemGame = {nullptr, nullptr, TimedEmptyUpdate, nullptr, nullptr};
    static char empty[1] = "";
    System_InitModule(nullptr, empty);
    initialisationComplete = true;
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(null);
    return true;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[(size_t)(p * (double)(v.size() - 1))];
}

void BM_EmptyFrame(benchmark::State& state) {
    static std::string disc;
    static const bool started = StartEngine(&disc);
    if (!started) return state.SkipWithError("engine did not start");
    const int frames = 1000;
    sFrameMicros.clear();
    sFrameMicros.reserve((size_t)frames * 64);
    for (auto _ : state) {
        sFramesLeft = frames + 1;  // the first update only starts the clock
        sLast = Clock::now();
        const size_t first = sFrameMicros.size();
        System_DoGameLoop();
        sFrameMicros.erase(sFrameMicros.begin() + (long)first);
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["p50_us"] = Percentile(sFrameMicros, 0.50);
    state.counters["p99_us"] = Percentile(sFrameMicros, 0.99);
}

}  // namespace

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
