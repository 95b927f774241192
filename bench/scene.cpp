// Streaming a chunk in: its prop file through the package queue, a
// descriptor per type and every placed prop, through the slot's state
// machine. Chunks of 1,000 and 10,000 props load in the same run; the time of
// the larger over the smaller is the ratio to watch (linear loading keeps it
// near 10, and it must stay at or below 11).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/TestScene.h"
#include "IniCompiler.h"
#include "RkvWriter.h"
#include "ToolUtil.h"
#include "platform/DVD.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVDefaults.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/file/QVPackage.h"
#include "qv/ini/QVIni.h"

namespace {

// Each prop keeps its own copy of the placement matrix and points pLocalToWorld at that member, so
// the transform lives exactly as long as the prop.
class BenchProp : public QVProp {
public:
    Matrix world;
    void LoadDone() override {
        QVProp::LoadDone();
        world = loadInfo.localToWorld;
        pLocalToWorld = &world;
    }
};

QVProp* CreateBenchProp(QVPropDescriptor*) { return QV_NEW BenchProp; }

// Used for both the model ini's sections and the chunk texts, so every [TypeN] in a chunk finds a
// model of the same name.
const int kTypes = 10;
const int kChunkMem = 16 << 20;
const int kArena = 96 << 20;

// Props are dealt to the types by index modulo kTypes, because a section holds all props of its
// type: with 1,000 props, Type3 gets 3, 13, 23 and so on up to 993, 100 in all. Both sizes
// therefore use the same ten descriptors and differ only in props per type.
std::string ChunkText(int props) {
    std::string text = "[HEADER]\nversion = 1\n";
    char line[160];
    for (int t = 0; t < kTypes; t++) {
        snprintf(line, sizeof line, "[Type%d]\n", t);
        text += line;
        for (int i = t; i < props; i += kTypes) {
            // Ids for the first few hundred props, as placed entities carry them.
            if (i < 500) {
                // Counting from 1 keeps the ids nonzero and unique within the chunk.
                snprintf(line, sizeof line, "pName = %d\n", i + 1);
                text += line;
            }
            // (A compiled ini holds at most 65,535 values: rotations on every tenth prop.)
            if (i % 10 == 0) {
                // With ten types, only Type0 holds indices divisible by ten, so all the rotations
                // land in that section.
                snprintf(line, sizeof line, "rot = 0 %d.25 0\n", i % 6);
                text += line;
            }
            // The pair i % 97 and i / 97 differs for every prop, so no two share a position: prop
            // 1234 is placed at 70.5 12 12.
            snprintf(line, sizeof line, "pos = %d.5 %d %d\nzone = 3\n=\n", i % 97, i % 13, i / 97);
            text += line;
        }
    }
    return text;
}

// Owns the temporary disc, the heaps and the scene manager. Start must succeed before LoadSeconds
// is called, and Stop comes last.
struct Scene {
    std::string dir;
    void* mem1 = nullptr;
    void* mem2 = nullptr;
    QVHeap mainHeap{}, mem2Heap{};
    QVIni models{};
    QVPropCreationTable table[2] = {{"CLS_Prop", nullptr, CreateBenchProp}, {}};
    TestSceneManager mgr;
    char noArgs[1] = "";

    bool Start() {
        dir = (std::filesystem::temp_directory_path() / "qvbench-scene").string();
        std::filesystem::create_directories(dir);
        std::vector<RkvInputFile> files;
        std::string modelText = "[CLS_Prop]\n";
        for (int t = 0; t < kTypes; t++) modelText += "[Type" + std::to_string(t) + "]\nalias = CLS_Prop\n";
        std::string err;
        // The entry name is the ini's name plus ".bni", so the small chunk is stored as
        // Small.lv3.bni; LoadSeconds asks for plain "Small", and pLevelExt below supplies the
        // ".lv3".
        auto addIni = [&](const std::string& name, const std::string& text) {
            RkvInputFile f;
            f.name = name + ".bni";
            if (!Ini_Compile(text, name, &f.data, &err)) return false;
            files.push_back(f);
            return true;
        };
        if (!addIni("models", modelText) || !addIni("Small.lv3", ChunkText(1000)) ||
            !addIni("Large.lv3", ChunkText(10000)))
            return false;
        std::vector<uint8_t> image;
        if (!Rkv_Build(files, &image, &err) || !Tool_WriteFileAtomic(dir + "/Data_WI.rkv", image, &err)) return false;
        // The disc path must point at the new directory before the archive is registered, since
        // Data_WI.rkv is named there without a path.
        DVDHostSetDiscPath(dir.c_str());
        File_InitModule();
        QVArchive_InitModule();
        QVHeap::InitModule();
        mem1 = aligned_alloc(64, kArena);
        mem2 = aligned_alloc(64, kArena);
        mem2Heap.Init(kArena, 800, "MainHeapMem2", mem2, true);
        mainHeap.Init(kArena, 0, "Main", mem1, false);
        mainHeap.pPartnerHeap = &mem2Heap;
        // The main heap is made current before the package module, the models ini and the scene
        // manager are initialised.
        mainHeap.Push();
        System_InitCommandLineArgs(noArgs);
        QVPackage_InitModule();
        gQVDefaults.sys.pLevelExt = (char*)".lv3";
        if (!QVArchive_RegisterArchive("Data_WI.rkv", false) || models.Init("models", 0, nullptr) != 1) return false;
        // Static, so the structure whose address goes to mgr.Init outlives this call. The
        // benchmark library may call the function several times, hence the reset before the
        // pointers are set to this Scene's members.
        static QVSceneManagerInit init;
        init = QVSceneManagerInit{};
        init.pGlobalModelIni = &models;
        init.pPropCreationTable = table;
        init.maxLoadedChunks = 3;
        init.availableFrameTime = 1.0f;
        for (int i = 0; i < 3; i++) init.chunkInit[i] = QVChunkInit{kChunkMem, 0, 0, 0, i == 0, nullptr, kChunkMem, 0};
        gQV = &mgr;
        mgr.Init(&init);
        return true;
    }

    // Takes things down roughly in reverse: the manager goes while its models and heaps still
    // exist, and the arenas are freed only once every heap has been popped.
    void Stop() {
        mgr.Deinit();
        gQV = nullptr;
        models.Deinit();
        QVPackage_Free();
        QVPackage_DeinitModule();
        QVArchive_DeinitModule();
        File_InitModule();
        while (QVHeap::Current()) QVHeap::Pop();
        QVHeap::InitModule();
        free(mem1);
        free(mem2);
        std::filesystem::remove_all(dir);
    }

    // Seconds from the queue to a ready chunk; the slot is unloaded again after.
    double LoadSeconds(const char* chunk, int* props) {
        QVLevelChunk* slot = mgr.slots[1];
        const auto t0 = std::chrono::steady_clock::now();
        slot->QueueChunkLoad("Level", chunk, true);
        // UpdateState drives the load from this thread; yielding while a file is busy lets other
        // threads run between polls.
        while (!slot->IsReady()) {
            mgr.UpdateState();
            if (File_IsAnyBusy()) std::this_thread::yield();
        }
        // The clock is read before the unload, so the returned seconds cover loading alone,
        // although the library's own time per iteration includes unloading too.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        *props = mgr.Slot(1)->propCount;
        // The unload is asynchronous, so the state machine is run on until the slot is empty and
        // the next load can start from the same state.
        slot->UnloadChunkAsync();
        while (slot->currentState != CS_Unloaded) mgr.UpdateState();
        return seconds;
    }
};

void BM_LoadChunk(benchmark::State& state) {
    Scene scene;
    if (!scene.Start()) {
        state.SkipWithError("could not build the bench disc or start the scene");
        return;
    }
    double small = 0, large = 0;
    int smallProps = 0, largeProps = 0;
    for (auto _ : state) {
        small += scene.LoadSeconds("Small", &smallProps);
        large += scene.LoadSeconds("Large", &largeProps);
    }
    scene.Stop();
    // The seconds are sums over all iterations, so props are multiplied by n: 20 loads of 1,000
    // props in 0.5 s give 40,000 props/s. In the time ratio n cancels out.
    const double n = (double)state.iterations();
    state.counters["props_per_s_1k"] = smallProps * n / small;
    state.counters["props_per_s_10k"] = largeProps * n / large;
    state.counters["time_ratio_10k_1k"] = large / small;
    printf("chunk load: %d props %.0f props/s, %d props %.0f props/s, time ratio %.2f (goal: at most 11)\n",
           smallProps, smallProps * n / small, largeProps, largeProps * n / large, large / small);
}
BENCHMARK(BM_LoadChunk)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
