// Archives, ini files and packages with the engine's heaps in place: a MEM1
// "Main" heap with temporary blocks and its MEM2 partner, as start-up makes them.
#include <cstdlib>
#include <cstring>

#include "qv/DiscFixture.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVHeap.h"
#include "qv/file/QVPackage.h"
#include "qv/ini/QVIni.h"

namespace {

// Gives each test two 1 MiB heaps of its own, so a test can tell from an address alone which heap
// a block came from. The blocks are made in SetUp and released in TearDown, so nothing loaded in
// one test may be used after it.
class HeapBackedLoadTest : public DiscFixture {
protected:
    // 1 MiB is a multiple of 64, as aligned_alloc asks of a size when the alignment is 64.
    static constexpr int kSize = 1 << 20;
    void* mem1 = nullptr;
    void* mem2 = nullptr;
    QVHeap mainHeap, mem2Heap;
    char noArgs[1] = "";

    void SetUp() override {
        DiscFixture::SetUp();
        QVHeap::InitModule();
        QVHeap::SetTempMemOverrideStatus(false);
        mem1 = aligned_alloc(64, kSize);
        mem2 = aligned_alloc(64, kSize);
        memset(&mainHeap, 0, sizeof mainHeap);
        memset(&mem2Heap, 0, sizeof mem2Heap);
        mainHeap.Init(kSize, 64, "Main", mem1, false);
        mem2Heap.Init(kSize, 0, "MainHeapMem2", mem2, true);
        // The partner link ties the MEM2 heap to the main one. Only the main heap is pushed, so it
        // is the current heap while the tests run.
        mainHeap.pPartnerHeap = &mem2Heap;
        mainHeap.Push();
        System_InitCommandLineArgs(noArgs);
    }
    void TearDown() override {
        // Archive tables lie inside the two heaps, so the archive module is shut down while that
        // memory still exists. The heap stack is then emptied before its blocks are freed, or the
        // current heap would point at released memory.
        QVArchive_DeinitModule();
        while (QVHeap::Current()) QVHeap::Pop();
        File_InitModule();
        QVHeap::InitModule();
        free(mem1);
        free(mem2);
        DiscFixture::TearDown();
    }
    bool InMem2(const void* p) { return mem2Heap.ExistsInHeap(p); }
    // Temporary blocks occupy the top of the main heap, from bottomOfTMem up to but not including
    // endOfMem. An address below that range can still be in the main heap, as a lasting block.
    bool InMainTemp(const void* p) {
        return (uintptr_t)p >= mainHeap.bottomOfTMem && (uintptr_t)p < mainHeap.endOfMem;
    }
};

TEST_F(HeapBackedLoadTest, TablesIniImagesAndFilesGoWhereTheyBelong) {
    WriteArchive("Data_WI.rkv", {Ini("settings", "[S]\nk = 5\n"), File("plain.txt", "text"), File("anim.gsb", "temp")});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    // A synchronous registration keeps its table in MEM2; the table of
    // contents buffer was temporary and is given back.
    EXPECT_TRUE(InMem2(QVArchive_GetArchive(0)->pEntries));
    EXPECT_EQ(mainHeap.tMemInUse, 0u);

    QVIni ini;
    memset(&ini, 0, sizeof ini);
    ASSERT_EQ(ini.Init("settings", 0, nullptr), 1);
    EXPECT_TRUE(InMem2(ini.pBaseMemory));
    EXPECT_EQ(ini.GotoLine("S", "k")->GetInt(0), 5);
    ini.Deinit();

    // This block is not freed by the test; its memory goes when TearDown releases mem1.
    void* plain = QVArchive_Load("plain.txt", nullptr, nullptr, 0);
    EXPECT_TRUE(mainHeap.ExistsInHeap(plain));
    EXPECT_FALSE(InMainTemp(plain));
    void* temp = QVArchive_Load("anim.gsb", nullptr, nullptr, 0);
    EXPECT_TRUE(InMainTemp(temp));
    EXPECT_STREQ((char*)temp, "temp");
    QVArchive_FreeBuffer(temp);
    EXPECT_EQ(mainHeap.tMemInUse, 0u);
}

TEST_F(HeapBackedLoadTest, AsynchronousRegistrationKeepsItsTableInTemporaryMemory) {
    WriteArchive("Data_WI.rkv", {File("a.txt", "A")});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", true));
    int status;
    // Zero means the registration is still under way. The result is kept in status because the
    // call that reports the end also resets it.
    while ((status = QVArchive_GetAsyncRegistrationStatus()) == 0) {
    }
    ASSERT_EQ(status, 1);
    EXPECT_TRUE(InMainTemp(QVArchive_GetArchive(0)->pEntries));
    EXPECT_TRUE(QVArchive_DeregisterArchive("Data_WI.rkv"));
    EXPECT_EQ(mainHeap.tMemInUse, 0u);
}

TEST_F(HeapBackedLoadTest, PackageFilesLiveInTheirHeapsUntilHandedOut) {
    // In the list, "+" asks for temporary memory and "#" for MEM2, while c.txt has no mark and
    // belongs in the lasting part of the main heap.
    WriteArchive("Data_WI.rkv", {File("a.txt", "A"), File("b.txt", "B"), File("c.txt", "C"), File("P.pkg", "+a.txt\n#b.txt\nc.txt\n")});
    WriteArchive("Bpkdata_WI.rkv", {Archive("P.bpk", {File("a.txt", "A"), File("b.txt", "B"), File("c.txt", "C")})});
    ASSERT_TRUE(QVArchive_RegisterArchive("Bpkdata_WI.rkv", false));
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    QVPackage_InitModule();
    int h = QVPackage_QLoad("P", 0);
    bool loaded = false;
    // The limit of 100000 steps turns a package that never finishes into a failed assertion
    // instead of a hang.
    for (int i = 0; i < 100000 && !(loaded = QVPackage_QIsLoaded(h, nullptr, nullptr)); i++) {
        while (File_IsAnyBusy()) {
        }
        QVPackage_Update();
    }
    ASSERT_TRUE(loaded);
    for (int i = 0; i < QVPackage_GetEntryCount(); i++) {
        const PackageEntry* e = QVPackage_GetEntry(i);
        SCOPED_TRACE(e->name);
        ASSERT_NE(e->data, nullptr);
        if (e->temp) {
            EXPECT_TRUE(InMainTemp(e->data));
        } else if (e->mem2) {
            EXPECT_TRUE(InMem2(e->data));
        } else {
            EXPECT_TRUE(mainHeap.ExistsInHeap(e->data));
            EXPECT_FALSE(InMainTemp(e->data));
        }
    }
    // Loading b.txt hands over the package's own copy, still in MEM2. The temporary a.txt is never
    // asked for, so the check after the free shows that the package releases it.
    char* b = (char*)QVArchive_Load("b.txt", nullptr, nullptr, 0);
    EXPECT_TRUE(InMem2(b));
    EXPECT_STREQ(b, "B");
    // Freeing the package gives back what was never asked for.
    QVPackage_QFree(h);
    EXPECT_EQ(mainHeap.tMemInUse, 0u);
    QVPackage_DeinitModule();
}

}  // namespace
