// Choosing the lights of drawn objects: 1,000 objects among 64 point lights
// of one chunk (a 4 by 4 by 4 grid of them). With a valid hint an object
// keeps the lights it had and only their brightness is worked out again;
// without one every object searches its grid cell. The goal: a hinted choice
// costs at most a quarter of a search.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "IniCompiler.h"
#include "game/Props/Lights/GameLightManager.h"
#include "game/LoadLevel/ChunkManager.h"

namespace {

const int kObjects = 1000;

struct LightScene {
    ChunkSlot slot;
    std::vector<QVVector3> pos;
    std::vector<GameLightHint> hints;

    LightScene() {
        GameLightManager::InitModule();
        slot.msgPool.Init();
        slot.msgPool.ReserveSpace(256 * 1024);
        // 64 lights 200 apart, each reaching 300: every point of the volume
        // has several of them in range.
        std::string text;
        for (int i = 0; i < 64; i++)
            text += "PointLight\n{\n pos = " + std::to_string(200 * (i % 4)) + " " + std::to_string(200 * (i / 4 % 4)) +
                    " " + std::to_string(200 * (i / 16)) + "\n range = 300\n color = 1 0.9 0.8 1\n}\n";
        std::vector<uint8_t> image;
        std::string err;
        if (!Ini_Compile(text, "lights", &image, &err)) std::abort();
        void* block = malloc(image.size());
        memcpy(block, image.data(), image.size());
        memset(&GameLightManager::lightFile, 0, sizeof GameLightManager::lightFile);
        if (GameLightManager::lightFile.InitFromImage("lights", block, (int)image.size(), 0, nullptr) != 1) std::abort();
        GameLightManager::bLightFilePreloaded = true;
        GameLightManager::AddLights(&slot, &slot.msgPool, nullptr, nullptr);
        // The objects spread over the volume by a fixed sequence.
        unsigned seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (float)((seed >> 8) % 600);
        };
        for (int i = 0; i < kObjects; i++) {
            const float x = next(), y = next(), z = next();
            pos.push_back(QVVector3(x, y, z));
        }
        hints.resize(kObjects);
        for (int i = 0; i < kObjects; i++) {
            hints[i].Init();
            // The first choice fills the hint; later ones find it valid.
            GameLightManager::SetLights(pos[i], QVVector4(1, 1, 1, 1), nullptr, &hints[i], false);
        }
    }
};

LightScene& Scene() {
    static LightScene s;
    return s;
}

void BM_SetLightsHinted(benchmark::State& state) {
    LightScene& s = Scene();
    for (auto _ : state)
        for (int i = 0; i < kObjects; i++)
            GameLightManager::SetLights(s.pos[i], QVVector4(1, 1, 1, 1), nullptr, &s.hints[i], false);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SetLightsHinted);

void BM_SetLightsSearch(benchmark::State& state) {
    LightScene& s = Scene();
    for (auto _ : state)
        for (int i = 0; i < kObjects; i++)
            GameLightManager::SetLights(s.pos[i], QVVector4(1, 1, 1, 1), nullptr, nullptr, false);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SetLightsSearch);

BENCH_GOAL("lights/hinted vs search", "BM_SetLightsHinted", "BM_SetLightsSearch", 0.25);

}  // namespace
