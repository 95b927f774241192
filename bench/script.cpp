// The script language: compiling a 10,000-line script, and 64 pooled
// instances stepped 1,000 times (statements per second reported).
#include <benchmark/benchmark.h>

#include <string>

#include "game/Script/GameScript.h"

namespace {

struct Scripts {
    ScriptManager manager;
    GameScript game;
    Scripts() {
        manager.Init();
        game.Init();
    }
    ~Scripts() {
        game.Deinit();
        manager.Deinit();
    }
};

std::string LongScript(int lines) {
    std::string text;
    for (int i = 0; i < lines; i++) {
        switch (i % 4) {
            case 0: text += "l" + std::to_string(i) + ": set count (get count + 1)\n"; break;
            case 1: text += "if (get count > 3) (print a b c) (increment count)\n"; break;
            case 2: text += "msg Enable 10 11 Player1\n"; break;
            default: text += "JoinStrings Score \"#3\" 7\n"; break;
        }
    }
    return text;
}

void BM_CompileTenThousandLines(benchmark::State& state) {
    Scripts s;
    const std::string text = LongScript(10000);
    for (auto _ : state) {
        Script* script = s.manager.CreateScriptFromString(text.c_str());
        benchmark::DoNotOptimize(script->pCommand);
        s.manager.DestroyScript(script);
    }
    state.counters["lines/s"] = benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}

// Each step runs four statements of the loop body and then waits on the delay.
void BM_Run64InstancesFor1000Steps(benchmark::State& state) {
    Scripts s;
    Script* script = s.manager.CreateScriptFromString(
        "top: set count (get count + 1); if (get count > 100) (set count 0); print a; delay 0.001; goto top");
    for (auto _ : state) {
        for (int i = 0; i < GAMESCRIPT_POOL_SIZE; i++)
            s.game.Execute(script, 0, nullptr, nullptr, nullptr, nullptr, (QVInputDevices)0);
        for (int step = 0; step < 1000; step++) s.manager.Update(1.0f / 60.0f);
        state.PauseTiming();
        for (int i = 0; i < GAMESCRIPT_POOL_SIZE; i++) s.manager.ppInstances[i]->Reset(nullptr, nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    // Per step and instance: delay (retry), goto, set, if, print, then delay again.
    state.counters["statements/s"] =
        benchmark::Counter(6.0 * 64 * 1000 * state.iterations(), benchmark::Counter::kIsRate);
    s.manager.DestroyScript(script);
}

}  // namespace

BENCHMARK(BM_CompileTenThousandLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run64InstancesFor1000Steps)->Unit(benchmark::kMillisecond);
