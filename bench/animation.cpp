// Skeletal animation: a 64-node skeleton sampled for 1,000 instances, each
// targeted at a new time and its node matrices built, per iteration.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AnmTool.h"
#include "RkvWriter.h"
#include "ToolUtil.h"
#include "platform/DVD.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/render/Animation.h"

namespace {

// 64 nodes in a binary tree, 31 TRSI keys each (a new key every frame).
std::string Skeleton() {
    std::string s = "frames 31\n";
    for (int n = 0; n < 64; n++) {
        // Integer division makes this a binary tree: nodes 1 and 2 hang from node 0, and node 63
        // from node 31. A parent's line thus comes before those of its children.
        s += "node n" + std::to_string(n) + (n ? " parent " + std::to_string((n - 1) / 2) : std::string()) +
             " origin 0 " + std::to_string(n) + " 0 kind trsi\n";
        for (int k = 0; k <= 30; k++) {
            // Adding n shifts the motion from node to node, so neighbours hold different rotations
            // at the same key: a is 0 for node 0 at key 0 and 1.86 for node 63 at key 30.
            float a = 0.02f * (float)(k + n);
            s += "key " + std::to_string(k) + " pos " + std::to_string(k * 0.1f) + " 1 0 rot 0 " +
                 std::to_string(a) + " 0 " + std::to_string(1.0f - a * a / 2) + " scale 1 1 1\n";
        }
    }
    return s;
}

void BM_PoseSampling(benchmark::State& state) {
    const int instances = (int)state.range(0);
    std::string dir = (std::filesystem::temp_directory_path() / "qvbench-anim").string();
    std::filesystem::create_directories(dir);
    std::string err;
    RkvInputFile anm, ang;
    anm.name = "skel.anm";
    ang.name = "skel.ang";
    if (!Anm_Build(Skeleton(), "skel", &anm.data, &ang.data, &err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    std::vector<uint8_t> image;
    Rkv_Build({anm, ang}, &image, &err);
    Tool_WriteFileAtomic(dir + "/Data_WI.rkv", image, &err);
    DVDHostSetDiscPath(dir.c_str());
    File_InitModule();
    QVArchive_InitModule();
    QVArchive_RegisterArchive("Data_WI.rkv", false);

    std::vector<Animation*> anims;
    for (int i = 0; i < instances; i++) anims.push_back(Animation::Create("skel", 0));
    Matrix world = Matrix::identity;
    float t = 0.0f;
    for (auto _ : state) {
        for (size_t i = 0; i < anims.size(); i++) {
            // The cast drops the fraction, so whole spans of 30 are taken off and the time stays
            // within the keys. With t = 29.5 and i = 999 the sum is 399.13, 13 spans are removed,
            // and 9.13 is left.
            anims[i]->Tween(t + 0.37f * (float)i - 30.0f * (float)(int)((t + 0.37f * (float)i) / 30.0f), 1.0f);
            benchmark::DoNotOptimize(anims[i]->CalculateMatrices(nullptr, 0, nullptr, &world));
        }
        t += 0.5f;
        if (t >= 30.0f) t -= 30.0f;
    }
    // This counter kind multiplies by the iteration count itself, so it takes the poses of one
    // iteration, not a running total.
    state.counters["poses/s"] = benchmark::Counter((double)instances, benchmark::Counter::kIsIterationInvariantRate);
    for (Animation* a : anims) a->Destroy();
    QVArchive_DeinitModule();
    File_InitModule();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PoseSampling)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
