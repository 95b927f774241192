// The script language: compiling 1,000 and 10,000 lines in one run, and
// 1,000 and 40,000 lines with and without a current heap (the cost per line
// must stay flat), straight-line statements (sets and ifs) on one
// instance, and 64 pooled instances stepped 1,000 times. Each goal prints its
// ratio against the figure the code had before its compiler and interpreter
// were sped up (measured in a Release build of that code with this file, in
// processor time of the benchmark's thread).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "game/Script/GameScript.h"
#include "qv/core/QVHeap.h"

namespace {

// 10,000 lines compiled at this rate before error messages were built only
// when raised (lines per second).
const double kTodayCompileLinesPerSecond = 1335.0;
// Straight-line sets and ifs ran at this rate before parameters took their
// fast paths (statements per second): the best of several runs of
// BM_RunStraightLineSetsAndIfs as it stands, built against that code, which
// gave 3.1e7 to 4.0e7 on a shared machine (367 instructions per statement
// under callgrind). The highest is kept.
const double kTodayStraightStatementsPerSecond = 4.0e7;

// The game compiles and runs scripts in its heaps: one of 64 MiB here.
struct BenchHeap {
    static constexpr int kSize = 64 << 20;
    void* mem;
    QVHeap heap;
    BenchHeap() {
        QVHeap::InitModule();
        mem = aligned_alloc(64, kSize);
        heap.Init(kSize, 8, "Scripts", mem, false);
        heap.Push();
    }
    ~BenchHeap() {
        while (QVHeap::Current()) QVHeap::Pop();
        heap.DeInit();
        QVHeap::InitModule();
        free(mem);
    }
};

struct Scripts {
    BenchHeap heap;
    ScriptManager manager;
    GameScript game;
    ScriptVariable seen{"seen", "", nullptr, nullptr, SPT_Float, 0.0f, nullptr};
    ScriptVariable other{"other", "", nullptr, nullptr, SPT_Float, 0.0f, nullptr};
    ScriptVariable flag{"flag", "", nullptr, nullptr, SPT_Float, 0.0f, nullptr};
    Scripts() {
        manager.Init();
        game.Init();
        manager.RegisterVariable(&seen);
        manager.RegisterVariable(&other);
        manager.RegisterVariable(&flag);
    }
    ~Scripts() {
        manager.DeregisterVariable(&seen);
        manager.DeregisterVariable(&other);
        manager.DeregisterVariable(&flag);
        game.Deinit();
        manager.Deinit();
    }
};

std::string LongScript(int lines) {
    std::string text;
    for (int i = 0; i < lines; i++) {
        switch (i % 4) {
            case 0:
                // Appended piece by piece (g++ 12 warns wrongly about "l" + a string).
                text += 'l';
                text += std::to_string(i);
                text += ": set count (get count + 1)\n";
                break;
            case 1: text += "if (get count > 3) (print a b c) (increment count)\n"; break;
            case 2: text += "msg Enable 10 11 Player1\n"; break;
            default: text += "JoinStrings Score \"#3\" 7\n"; break;
        }
    }
    return text;
}

// This thread's processor time: the figures stay comparable on a busy machine.
double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

double CompileSeconds(Scripts& s, const std::string& text) {
    // A compiled script takes bump memory, which only a release to a mark
    // gives back (as when a level's heap is released): without it the runs
    // would fill the heap.
    const QVHeapPos mark = s.heap.heap.Mark();
    const double t0 = ThreadSeconds();
    Script* script = s.manager.CreateScriptFromString(text.c_str());
    const double t1 = ThreadSeconds();
    benchmark::DoNotOptimize(script->pCommand);
    s.manager.DestroyScript(script);
    s.heap.heap.Release(mark);
    return t1 - t0;
}

// Both sizes in one run: the ratio of their times (goal: at most 11 for ten
// times the lines) and the larger one's rate against today's.
void BM_CompileThousandAndTenThousandLines(benchmark::State& state) {
    Scripts s;
    const std::string small = LongScript(1000), large = LongScript(10000);
    double smallSeconds = 0.0, largeSeconds = 0.0;
    for (auto _ : state) {
        smallSeconds += CompileSeconds(s, small);
        largeSeconds += CompileSeconds(s, large);
    }
    const double rate = 10000.0 * (double)state.iterations() / largeSeconds;
    state.counters["1k_lines_ms"] = 1000.0 * smallSeconds / (double)state.iterations();
    state.counters["10k_lines_ms"] = 1000.0 * largeSeconds / (double)state.iterations();
    state.counters["10k_over_1k"] = largeSeconds / smallSeconds;
    state.counters["lines/s"] = rate;
    state.counters["vs_today"] = rate / kTodayCompileLinesPerSecond;
    state.SetLabel("goals: 10k_over_1k <= 11, vs_today >= 150");
}

// 1,000 and 40,000 lines in one run, compiled the way tools and tests do it,
// with no heap current (the engine then takes its blocks from the C
// library), and in the game's heap: the cost per line of each and the ratio
// of the totals (goal: at most 44 for forty times the lines, so the cost per
// line stays flat).
void CompileSmallAndLarge(benchmark::State& state, bool withHeap) {
    Scripts s;
    const std::string small = LongScript(1000), large = LongScript(40000);
    // Out of every heap: the compile's blocks go back to the C library with the script.
    if (!withHeap) QVHeap::Pop();
    auto compile = [&](const std::string& text) {
        if (withHeap) return CompileSeconds(s, text);
        const double t0 = ThreadSeconds();
        Script* script = s.manager.CreateScriptFromString(text.c_str());
        const double t1 = ThreadSeconds();
        benchmark::DoNotOptimize(script->pCommand);
        s.manager.DestroyScript(script);
        return t1 - t0;
    };
    double smallSeconds = 0.0, largeSeconds = 0.0;
    for (auto _ : state) {
        smallSeconds += compile(small);
        largeSeconds += compile(large);
    }
    if (!withHeap) s.heap.heap.Push();
    const double n = (double)state.iterations();
    state.counters["1k_us_per_line"] = 1.0e6 * smallSeconds / n / 1000.0;
    state.counters["40k_us_per_line"] = 1.0e6 * largeSeconds / n / 40000.0;
    state.counters["40k_over_1k"] = largeSeconds / smallSeconds;
    state.SetLabel("goal: 40k_over_1k <= 44");
}
void BM_CompileThousandAndFortyThousandLinesNoHeap(benchmark::State& state) { CompileSmallAndLarge(state, false); }
void BM_CompileThousandAndFortyThousandLinesInHeap(benchmark::State& state) { CompileSmallAndLarge(state, true); }

// Sets and ifs without waits or jumps: every top-level statement runs once
// per pass. The statements are counted as they run (and must be as many as
// the list holds). The rate is taken from the quickest of many short runs in
// this thread's processor time: a busy machine slows some runs, not the
// quickest, so the figure stays comparable with today's, which was measured
// the same way (this function on the code before its fast paths, Release).
void BM_RunStraightLineSetsAndIfs(benchmark::State& state) {
    Scripts s;
    std::string text;
    for (int i = 0; i < 16; i++) {
        text += "set seen (get seen + 1)\n"
                "if (get seen > 100) (set seen 0)\n"
                "set other (get seen * 2)\n"
                "if (get other < 50) (set flag 1) (set flag 2)\n"
                "set count (get count + 1)\n"
                "if (get count > 3) (set count 0)\n";
    }
    Script* script = s.manager.CreateScriptFromString(text.c_str());
    unsigned long long perPass = 0;
    for (ScriptCommand* c = script->pCommand; c; c = c->pNext) perPass++;
    ScriptInstance* inst = GameScript::CreateInstance(script, nullptr, nullptr);
    ScriptParam result;
    const int kPasses = 200;
    double bestSecondsPerStatement = 1e30;
    for (auto _ : state) {
        const unsigned long long before = inst->statementsRun;
        const double t0 = ThreadSeconds();
        for (int pass = 0; pass < kPasses; pass++) {
            inst->Reset(script, nullptr, nullptr, nullptr);
            if (inst->Update(0.0f, &result)) state.SkipWithError("the straight-line script did not end");
        }
        const double seconds = ThreadSeconds() - t0;
        const unsigned long long ran = inst->statementsRun - before;
        if (ran != kPasses * perPass) state.SkipWithError("a statement was skipped or run twice");
        if (ran && seconds > 0.0 && seconds / (double)ran < bestSecondsPerStatement)
            bestSecondsPerStatement = seconds / (double)ran;
    }
    const double rate = 1.0 / bestSecondsPerStatement;
    state.counters["statements/s"] = rate;
    state.counters["vs_today"] = rate / kTodayStraightStatementsPerSecond;
    state.SetLabel("goal: vs_today >= 3");
    GameScript::DestroyInstance(&inst);
    s.manager.DestroyScript(script);
}

// Each step of an instance runs the delay until it lets the loop through
// (every other step at 60 frames per second), then the loop body; the
// statements are counted as they run, not assumed.
void BM_Run64InstancesFor1000Steps(benchmark::State& state) {
    Scripts s;
    Script* script = s.manager.CreateScriptFromString(
        "top: set count (get count + 1); if (get count > 100) (set count 0); print a; delay 0.001; goto top");
    unsigned long long statements = 0;
    for (auto _ : state) {
        for (int i = 0; i < GAMESCRIPT_POOL_SIZE; i++)
            s.game.Execute(script, 0, nullptr, nullptr, nullptr, nullptr, (QVInputDevices)0);
        for (int step = 0; step < 1000; step++) s.manager.Update(1.0f / 60.0f);
        state.PauseTiming();
        for (int i = 0; i < GAMESCRIPT_POOL_SIZE; i++) {
            ScriptInstance* inst = s.manager.ppInstances[i];
            statements += inst->statementsRun;
            inst->statementsRun = 0;
            inst->Reset(nullptr, nullptr, nullptr, nullptr);
        }
        state.ResumeTiming();
    }
    state.counters["statements/s"] = benchmark::Counter((double)statements, benchmark::Counter::kIsRate);
    state.counters["statements/step"] = (double)statements / (64.0 * 1000.0 * (double)state.iterations());
    s.manager.DestroyScript(script);
}

}  // namespace

BENCHMARK(BM_CompileThousandAndTenThousandLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileThousandAndFortyThousandLinesNoHeap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileThousandAndFortyThousandLinesInHeap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunStraightLineSetsAndIfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run64InstancesFor1000Steps)->Unit(benchmark::kMillisecond);
