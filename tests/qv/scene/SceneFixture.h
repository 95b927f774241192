#pragma once
// A disc with a global model ini and chunk prop files, the engine's heaps as
// start-up makes them (MEM2 "MainHeapMem2" with temporary blocks, MEM1 "Main"
// current), the package queue, and a small derived scene manager over it.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "qv/DiscFixture.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVResource.h"
#include "qv/file/QVPackage.h"
#include "qv/ini/QVIni.h"
#include "qv/scene/QVLevelChunk.h"
#include "qv/scene/QVProp.h"
#include "qv/scene/QVSceneManager.h"
#include "qv/system/QVDefaultsFile.h"
#include "support/TestScene.h"

// A prop that keeps its world matrix and an integer "tag" line, and notes
// whether the creation callback ran before LoadDone.
class TestProp : public QVProp {
public:
    Matrix world;
    int tag = 0;
    bool callbackRan = false;
    bool callbackBeforeLoadDone = false;

    int LoadLine(QVIniLine* line) override {
        if (QVProp::LoadLine(line)) return 1;
        if (line->IsField("tag")) {
            tag = line->GetInt(0);
            return 1;
        }
        return 0;
    }
    void LoadDone() override {
        callbackBeforeLoadDone = callbackRan;
        QVProp::LoadDone();
        world = loadInfo.localToWorld;
        pLocalToWorld = &world;
    }
};

inline QVProp* CreateTestProp(QVPropDescriptor*) { return QV_NEW TestProp; }

// A descriptor that records each "MaxDrawDist" it is given, in order.
class RecordingDescriptor : public QVPropDescriptor {
public:
    float seen[QVSCENE_MAX_ALIAS_CHAIN] = {};
    int seenCount = 0;
    int LoadLine(QVIniLine* line) override {
        if (line->IsField("MaxDrawDist") && seenCount < QVSCENE_MAX_ALIAS_CHAIN) seen[seenCount++] = line->GetFloat(0);
        return QVPropDescriptor::LoadLine(line);
    }
};

inline QVPropDescriptor* CreateRecordingDescriptor() { return QV_NEW RecordingDescriptor; }

class SceneTest : public DiscFixture {
protected:
    static constexpr int kMem = 16 << 20;
    static constexpr int kChunkMem = 1 << 20;
    void* mem1 = nullptr;
    void* mem2 = nullptr;
    QVHeap mainHeap{}, mem2Heap{};
    QVIni modelIni{}, levelIni{};
    TestSceneManager* mgr = nullptr;
    QVPropCreationTable table[8] = {};
    char noArgs[1] = "";
    QVHeapPos caseMark = 0, caseMark2 = 0;

    void SetUp() override {
        DiscFixture::SetUp();
        QVHeap::InitModule();
        QVHeap::SetTempMemOverrideStatus(false);
        mem1 = aligned_alloc(64, kMem);
        mem2 = aligned_alloc(64, kMem);
        // The MEM2 heap is registered first: it is Main(), home of the temporary blocks.
        mem2Heap.Init(kMem, 800, "MainHeapMem2", mem2, true);
        mainHeap.Init(kMem, 0, "Main", mem1, false);
        mainHeap.pPartnerHeap = &mem2Heap;
        mainHeap.Push();
        System_InitCommandLineArgs(noArgs);
        QVPackage_InitModule();
        gQVDefaults.sys.pLevelExt = (char*)".lv3";
        gQVDefaults.collision.maxGroundPlanes = 32;
        gChunkApp = {};
        QVLevelChunk::idCounter = 1;
        QVSceneManager::bPackageSystemInUse = false;
        QVResource::sWorkingChunkID = -1;
        QVResource::sWorkingChunkIndex = -1;
        table[0] = {"CLS_Prop", nullptr, CreateTestProp};
        table[1] = {"CLS_Recording", CreateRecordingDescriptor, CreateTestProp};
        table[2] = {"CLS_NoProps", nullptr, nullptr};
    }

    void TearDown() override {
        StopManager();
        modelIni.Deinit();
        levelIni.Deinit();
        QVPackage_Free();
        QVPackage_DeinitModule();
        QVArchive_DeinitModule();
        while (QVHeap::Current()) QVHeap::Pop();
        QVHeap::InitModule();
        free(mem1);
        free(mem2);
        System_ResetDefaultSettings();
        gChunkApp = {};
        DiscFixture::TearDown();
    }

    // "Data_WI.rkv" with the global model ini "models", the level ini
    // "levels", a prop file "<name>.lv3" per chunk and any other files.
    void MakeDisc(const std::string& models, const std::map<std::string, std::string>& chunks,
                  std::vector<RkvInputFile> files = {}, const std::string& levels = "") {
        caseMark = mainHeap.Mark();
        caseMark2 = mem2Heap.Mark();
        files.push_back(Ini("models", models));
        if (!levels.empty()) files.push_back(Ini("levels", levels));
        for (const auto& [name, text] : chunks) files.push_back(Ini(name + ".lv3", text));
        WriteArchive("Data_WI.rkv", files);
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
        ASSERT_EQ(modelIni.Init("models", 0, nullptr), 1);
        if (!levels.empty()) {
            ASSERT_EQ(levelIni.Init("levels", 0, nullptr), 1);
        }
    }

    void StartManager(int slots = 3, float frameFraction = 1.0f) {
        static QVSceneManagerInit init;
        init = QVSceneManagerInit{};
        init.pGlobalModelIni = &modelIni;
        init.pGlobalLevelIni = levelIni.pLines ? &levelIni : nullptr;
        init.pPropCreationTable = table;
        init.maxLoadedChunks = slots;
        init.availableFrameTime = frameFraction;
        for (int i = 0; i < slots; i++) init.chunkInit[i] = QVChunkInit{kChunkMem, 0, 0, 0, i == 0, nullptr, kChunkMem, 0};
        mgr = new TestSceneManager;
        gQV = mgr;
        mgr->Init(&init);
    }

    // Forgets the disc and the manager and gives their memory back, for the
    // next case of a table.
    void NextCase() {
        StopManager();
        modelIni.Deinit();
        levelIni.Deinit();
        QVPackage_DeinitModule();
        QVArchive_DeinitModule();
        QVArchive_InitModule();
        QVPackage_InitModule();
        mainHeap.Release(caseMark);
        mem2Heap.Release(caseMark2);
    }

    void StopManager() {
        if (!mgr) return;
        mgr->SetWorkingChunk(nullptr);
        mgr->Deinit();
        delete mgr;
        mgr = nullptr;
        gQV = nullptr;
    }

    // The rest of a frame's work that a test needs beside the scene manager's.
    virtual void OnFrame() {}

    // Frames of the scene manager until `done` holds (false after many).
    template <class F>
    bool RunUntil(F done, int maxFrames = 200000) {
        for (int i = 0; i < maxFrames; i++) {
            if (done()) return true;
            mgr->UpdateState();
            OnFrame();
            if (File_IsAnyBusy()) std::this_thread::yield();
        }
        return done();
    }
    bool RunToState(int slot, ChunkState state) {
        return RunUntil([&] { return mgr->slots[slot]->currentState == state; });
    }
    bool Load(int slot, const char* chunk) {
        mgr->slots[slot]->QueueChunkLoad("Level", chunk, true);
        return RunUntil([&] { return mgr->slots[slot]->IsReady(); });
    }

    // The props of a slot in creation order.
    std::vector<TestProp*> Props(int slot) {
        std::vector<TestProp*> v;
        for (QVProp* p = mgr->Slot(slot)->pProps; p; p = p->pNext) v.push_back((TestProp*)p);
        return v;
    }

    void BeginCapture() { testing::internal::CaptureStdout(); }
    std::string EndCapture() { return testing::internal::GetCapturedStdout(); }
};
