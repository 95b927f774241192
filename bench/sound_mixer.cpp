// The software mixer: how many voices one second of audio can carry, set
// against copying the same number of 16-bit samples.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/AX.h"
#include "platform/MIX.h"

namespace {

const u32 kBytes = 64 * 1024;
const double kFramesPerSecond = (double)AX_SAMPLE_RATE / AX_SAMPLES_PER_FRAME;

struct Mixer {
    std::vector<u8> memory = std::vector<u8>(kBytes);
    explicit Mixer(int voices, float ratio) {
        // Frames with every predictor and scale, so the decoder does real work.
        for (u32 i = 0; i < kBytes; i++) memory[i] = (u8)(i % 8 == 0 ? ((i / 8) % 8) << 4 | ((i / 64) % 10) : rand());
        AXInitEx(1);
        MIXInit();
        AXHostSetMemory(memory.data(), kBytes);
        for (int v = 0; v < voices; v++) {
            AXVPB* vpb = AXAcquireVoice(1, nullptr, 0);
            AXPBADDR a = {};
            a.loopFlag = AXPBADDR_LOOP_ON;
            u32 start = (u32)(v % 8) * 4096;
            a.loopAddress = a.currentAddress = 2 * start + 2;
            a.endAddress = 2 * (start + 4096) - 1;
            AXSetVoiceAddr(vpb, &a);
            AXPBADPCM ad = {};
            for (int p = 0; p < 8; p++) ad.a[p][0] = (s16)(p * 400), ad.a[p][1] = (s16)(-p * 150);
            AXSetVoiceAdpcm(vpb, &ad);
            AXSetVoiceSrcType(vpb, AX_SRC_TYPE_LINEAR);
            AXSetVoiceSrcRatio(vpb, ratio);
            MIXInitChannel(vpb, MIX_MODE_NORMAL, -60, v % 4 == 0 ? 0 : MIX_SILENCE, MIX_SILENCE, MIX_SILENCE,
                           (v * 13) % 128, 127, 0);
            AXSetVoiceState(vpb, AX_PB_STATE_RUN);
        }
    }
    ~Mixer() {
        MIXQuit();
        AXQuit();
        AXHostSetMemory(nullptr, 0);
    }
};

void BM_MixFrame(benchmark::State& state) {
    int voices = (int)state.range(0);
    Mixer mixer(voices, state.range(1) / 100.0f);
    for (auto _ : state) {
        AXHostRunFrame();
        benchmark::DoNotOptimize(AXHostLastFrame());
    }
    state.SetItemsProcessed(state.iterations() * voices * AX_SAMPLES_PER_FRAME);
    // Voices the mixer could carry in real time on this machine.
    state.counters["voices_per_audio_second"] =
        benchmark::Counter((double)voices / kFramesPerSecond, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["realtime_factor"] =
        benchmark::Counter(1.0 / kFramesPerSecond, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MixFrame)->ArgsProduct({{1, 16, 64, 92}, {100, 69}})->ArgNames({"voices", "ratio%"});

// The floor: copying the same samples, one frame's worth per voice.
void BM_CopySamples(benchmark::State& state) {
    int voices = (int)state.range(0);
    std::vector<s16> src(voices * AX_SAMPLES_PER_FRAME, 3), dst(src.size());
    for (auto _ : state) {
        memcpy(dst.data(), src.data(), src.size() * sizeof(s16));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * voices * AX_SAMPLES_PER_FRAME);
}
BENCHMARK(BM_CopySamples)->Arg(1)->Arg(16)->Arg(64)->Arg(92)->ArgName("voices");

}  // namespace
