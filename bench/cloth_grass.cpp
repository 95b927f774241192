// Cloth and grass: 32 cloths of 256 nodes stepped once (goal: at most a tenth
// of a 60 Hz frame, measured against a frame in the same run), and the blades
// of a 2,000-triangle grass model built per iteration (blades per second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchGoal.h"
#include "BenchServedFiles.h"
#include "MdlTool.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/file/QV3Resource.h"
#include "qv/file/QVArchive.h"
#include "qv/render/Animation.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVGrass.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/SoftBody.h"

namespace {

// A 16 by 16 sheet hanging from its top row, with structural and shear constraints.
std::string Sheet() {
    std::string s = "cloth sheet\n";
    // Only row y = 0 gets "weight 0". Nodes lie 5 apart and rows go downwards, so the last node is
    // at 75 -75 0.
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            s += "clothnode " + std::to_string(x * 5) + " " + std::to_string(-y * 5) + " 0" + (y ? "" : " weight 0") + "\n";
    for (int i = 0; i < 256; i++) s += "clothvertex " + std::to_string(i) + " 0 0\n";
    // Numbers a node by its place in the row-by-row order written above: x = 3, y = 2 gives 35.
    // Changing that loop order would make the constraints join the wrong nodes.
    auto id = [](int x, int y) { return std::to_string(y * 16 + x); };
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            // The tests against 15 stop links from running past the right and bottom edges. That
            // leaves 240 links across, 240 down and 225 diagonal, 705 in all.
            if (x < 15) s += "clothconstraint " + id(x, y) + " " + id(x + 1, y) + "\n";
            if (y < 15) s += "clothconstraint " + id(x, y) + " " + id(x, y + 1) + "\n";
            if (x < 15 && y < 15) s += "clothconstraint " + id(x, y) + " " + id(x + 1, y + 1) + "\n";
            if (x < 15 && y < 15) s += "clothtriangle " + id(x, y) + " " + id(x + 1, y) + " " + id(x, y + 1) + "\n";
        }
    s += "clothbatch silk 0 1 16 17\n";
    return s;
}

// Sleeps for 1/60 s, rounded to whole microseconds, to give the goal below its divisor. At a ratio
// of 0.1, the 32 cloths have about 1.67 ms per step.
void BM_Frame60Hz(benchmark::State& state) {
    for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(16667));
}
BENCHMARK(BM_Frame60Hz);

void BM_ClothStep32x256(benchmark::State& state) {
    QVArchiveLoadIntercept old = QVArchive_SetLoadInterceptHandler(BenchServedFiles_Serve);
    std::vector<uint8_t> mdl, mdg;
    std::string err;
    // The model itself is a single triangle, so nearly all the data is cloth. Its material has the
    // same name, silk, as the batch in the sheet text.
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nusemtl silk\nf 1/1/1 2/1/1 3/1/1\n";
    if (!Mdl_Build(obj, Sheet(), &mdl, &mdg, &err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    BenchServedFiles()["sheet.mdl"] = mdl;
    BenchServedFiles()["sheet.mdg"] = mdg;
    Animation_InitModule();
    QVMaterial_InitModule();
    QVModel_InitModule();
    SoftBody_Init();
    // Matches the 32 models created below, and is set before the manager starts.
    gQVDefaults.effects.maxClothModels = 32;
    gClothManager.Init();
    std::vector<QVModel*> models;
    for (int i = 0; i < 32; i++) models.push_back(QVModel_Create("sheet", nullptr, 2, nullptr));
    // A fixed step makes an iteration advance the cloth by the same time however long it took to
    // run.
    gUpdateTimeDelta = 1.0f / 60.0f;
    for (auto _ : state) {
        QVCloth::UpdateGlobalCollisionPrims();
        gClothManager.Update();
        // Node 255 is the last one written, at the corner farthest along from the top row's start.
        // Reading its position keeps the simulated result in use.
        benchmark::DoNotOptimize(QVModel_GetClothSubObject(models[0], 0)->pNodeList[255].pos.y);
    }
    // The models go, and the removal passes run, while the cloth manager and the model, material
    // and animation modules are still up.
    for (QVModel* m : models) QVModel_Destroy(m);
    for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
    gClothManager.Deinit();
    QVModel_DeinitModule();
    QVMaterial_DeinitModule();
    Animation_DeinitModule();
    QVArchive_SetLoadInterceptHandler(old);
}
BENCHMARK(BM_ClothStep32x256);
BENCH_GOAL("cloth step / 60 Hz frame", "BM_ClothStep32x256", "BM_Frame60Hz", 0.1);

void BM_GrassBlades2000Triangles(benchmark::State& state) {
    static QVGrassType type;
    static QVGrassType::Data d;
    memset((void*)&d, 0, sizeof d);
    d.density = 3;
    d.clumpSize = 2;
    d.upVector = QVVector3(0, 1, 0, 0.5f);
    for (int i = 0; i < GRASS_SPOTS; i++) d.bladeSpots[i] = GrassBladeSpot{0.3f, 0.3f, 0.4f, 0};
    // All slots hold the same values, so the slot passed for a triangle does not change the kind
    // of blade data it meets.
    for (int i = 0; i < GRASS_SLOTS; i++) {
        d.slotRotations[i] = GrassSlotRotation{0.5f, -0.8f, 0.8f, 1.0f};
        d.colors[i] = QVVector4(1, 1, 1, 1);
        d.sway[i] = 0.1f;
    }
    type.pData = &d;
    const QVVector4 C[3] = {QVVector4(1, 1, 1, 1), QVVector4(1, 1, 1, 1), QVVector4(1, 1, 1, 1)};
    long blades = 0;
    for (auto _ : state) {
        for (int t = 0; t < 2000; t++) {
            // Lays the triangles out in 40 rows of 50, 10 units apart: t = 123 is column 23 of row
            // 2, so x = 230 and z = 20.
            const float x = (float)(t % 50) * 10.0f, z = (float)(t / 50) * 10.0f;
            const QVVector3 P[3] = {QVVector3(x, 0, z), QVVector3(x, 0, z + 10), QVVector3(x + 10, 0, z)};
            // The slot argument cycles through 0 to 63, and the last argument steps from 0.05 to
            // 0.95 every ten triangles, so the calls do not all do identical work.
            blades += QVGrass_BuildTriangleBlades(&type, P, C, (unsigned)t & 63, 1.0f, (float)(t % 10) / 10.0f + 0.05f);
        }
        // Flushing inside the timed loop counts its cost along with the building.
        QVGrass_FlushSubObject(&type);
    }
    // The total covers all iterations, so a plain rate is right here. UseRealTime below makes it
    // blades per second of wall time.
    state.counters["blades/s"] = benchmark::Counter((double)blades, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GrassBlades2000Triangles)->UseRealTime();

}  // namespace
