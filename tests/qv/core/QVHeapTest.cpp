#include "qv/core/QVHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/MEM.h"

namespace {

// A heap over caller memory, 32-byte aligned, with the module state reset.
class HeapTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64 * 1024;
    void SetUp() override {
        QVHeap::InitModule();
        QVHeap::SetTempMemOverrideStatus(false);
        memA = aligned_alloc(64, kSize);
        memB = aligned_alloc(64, kSize);
    }
    void TearDown() override {
        while (QVHeap::Current()) QVHeap::Pop();
        QVHeap::InitModule();
        QVHeap::SetTempMemOverrideStatus(false);
        free(memA);
        free(memB);
    }
    void* memA = nullptr;
    void* memB = nullptr;
};

TEST_F(HeapTest, BumpAllocationsAreAlignedAndSizeBelowOneFails) {
    QVHeap h;
    h.Init(kSize, 0, "Test", memA, false);
    char* a = (char*)h.Alloc(1, __FILE__, __LINE__);
    char* b = (char*)h.Alloc(1, __FILE__, __LINE__);
    EXPECT_EQ(b - a, 32);
    EXPECT_EQ((uintptr_t)a % 32, 0u);
    QVHeapPos before = h.currMemPos;
    EXPECT_EQ(h.Alloc(0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(h.Alloc(-5, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(h.currMemPos, before);
    EXPECT_STREQ(h.GetName(), "Test(mem1)");
}

TEST_F(HeapTest, MarksAndRelease) {
    QVHeap h;
    h.Init(kSize, 0, "Marks", memA, true);
    QVHeapPos marks[9];
    for (int i = 0; i < 9; i++) {
        h.Alloc(10, __FILE__, __LINE__);
        marks[i] = h.Mark();
        EXPECT_EQ(marks[i], h.currMemPos);
    }
    EXPECT_EQ(h.nextMark, 8);  // the ninth mark is not recorded
    for (int i = 8; i >= 1; i--) EXPECT_EQ(h.Release(marks[i - 1]), marks[i - 1]);
    QVHeapPos pos = h.currMemPos;
    EXPECT_EQ(h.Release(marks[0]), 0u);  // the ninth release finds no mark
    EXPECT_EQ(h.currMemPos, pos);
}

TEST_F(HeapTest, ReleaseFreesEverythingAfterTheMarkIncludingLaterMarks) {
    QVHeap h;
    h.Init(kSize, 0, "Rel", memA, false);
    QVHeapPos m = h.Mark();
    h.Alloc(100, __FILE__, __LINE__);
    h.Mark();
    h.Alloc(100, __FILE__, __LINE__);
    h.Release(m);
    EXPECT_EQ(h.currMemPos, m);
    EXPECT_EQ(h.prevMemPos, 0u);
}

TEST_F(HeapTest, TemporaryBlocksFromTheTop) {
    QVHeap h;
    h.Init(kSize, 4, "Temp", memA, true);
    ASSERT_EQ(h.endOfMem % 32, 0u);
    QVHeapPos end = h.endOfMem;
    void* a = h.TAlloc(100, __FILE__, __LINE__, false);
    EXPECT_EQ((QVHeapPos)a, end - 128);
    void* b = h.TAlloc(64, __FILE__, __LINE__, false);
    void* c = h.TAlloc(32, __FILE__, __LINE__, false);
    EXPECT_LT((QVHeapPos)b, (QVHeapPos)a);
    EXPECT_LT((QVHeapPos)c, (QVHeapPos)b);
    EXPECT_EQ(h.bottomOfTMem, (QVHeapPos)c);
    EXPECT_EQ(h.tMemInUse, 196u);

    h.TFree(b, __FILE__, __LINE__);  // a middle block: the bottom stays
    EXPECT_EQ(h.bottomOfTMem, (QVHeapPos)c);
    h.TFree(c, __FILE__, __LINE__);  // the lowest: the bottom rises to the next lowest
    EXPECT_EQ(h.bottomOfTMem, (QVHeapPos)a);
    h.TFree(a, __FILE__, __LINE__);
    EXPECT_EQ(h.bottomOfTMem, end);
    EXPECT_EQ(h.tMemInUse, 0u);
}

TEST_F(HeapTest, TemporaryAllocationThatCannotFit) {
    QVHeap h;
    h.Init(4096, 2, "Small", memA, true);
    EXPECT_EQ(h.TAlloc(8192, __FILE__, __LINE__, true), nullptr);
    void* a = h.TAlloc(32, __FILE__, __LINE__, true);
    void* b = h.TAlloc(32, __FILE__, __LINE__, true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(h.TAlloc(32, __FILE__, __LINE__, true), nullptr);  // every record in use
}

TEST_F(HeapTest, TReAllocCopiesAndFreesTheOldBlock) {
    QVHeap h;
    h.Init(kSize, 4, "TRe", memA, true);
    char* a = (char*)h.TAlloc(16, __FILE__, __LINE__, false);
    memcpy(a, "0123456789abcdef", 16);
    char* b = (char*)h.TReAlloc(a, 200, __FILE__, __LINE__);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(memcmp(b, "0123456789abcdef", 16), 0);
    EXPECT_EQ(h.tMemInUse, 200u);
    int x;
    EXPECT_EQ(h.TReAlloc(&x, 10, __FILE__, __LINE__), nullptr);
}

TEST_F(HeapTest, OverrideSendsAllocationsToMainTemporaryBlocks) {
    QVHeap mainHeap, other;
    mainHeap.Init(kSize, 8, "MainHeapMem2", memA, true);
    other.Init(kSize, 0, "Other", memB, false);
    ASSERT_EQ(QVHeap::Main(), &mainHeap);
    QVHeap::ActivateTempMemOverride();
    QVHeap::ActivateTempMemOverride();
    QVHeap::DeactivateTempMemOverride();
    EXPECT_TRUE(QVHeap::GetTempMemOverrideStatus());
    void* p = other.Alloc(50, __FILE__, __LINE__);
    EXPECT_GE((QVHeapPos)p, mainHeap.bottomOfTMem);
    EXPECT_LT((QVHeapPos)p, mainHeap.endOfMem);
    EXPECT_EQ(other.currMemPos, other.startOfMem);
    QVHeap::DeactivateTempMemOverride();
    other.Free(p, __FILE__, __LINE__);
    EXPECT_EQ(mainHeap.tMemInUse, 0u);
    EXPECT_EQ(mainHeap.bottomOfTMem, mainHeap.endOfMem);
}

TEST_F(HeapTest, FirstFitFindsGapsLeftBetweenTemporaryBlocks) {
    QVHeap h;
    h.Init(kSize, 8, "Gaps", memA, true);
    auto at = [&](int size) { return (QVHeapPos)h.TAlloc(size, __FILE__, __LINE__, true); };
    QVHeapPos a = at(100), b = at(1000), c = at(100), d = at(50);
    h.TFree((void*)b, __FILE__, __LINE__);
    h.TFree((void*)c, __FILE__, __LINE__);
    // Records 1 and 2 are free between a and d: one gap of their combined room.
    QVHeapPos e = at(1100);
    EXPECT_EQ(e, (a - 1100 - 1) & ~(QVHeapPos)31);
    // Record 2's gap (between e and d) is too small: the block goes behind d.
    QVHeapPos f = at(900);
    EXPECT_EQ(f, (d - 900 - 1) & ~(QVHeapPos)31);
    EXPECT_EQ(h.bottomOfTMem, f);
    // Freeing the lowest blocks lifts the bottom back to a, and the records
    // behind them are found again.
    h.TFree((void*)f, __FILE__, __LINE__);
    h.TFree((void*)d, __FILE__, __LINE__);
    EXPECT_EQ(h.bottomOfTMem, e);
    EXPECT_EQ(at(64), (e - 64 - 1) & ~(QVHeapPos)31);
    EXPECT_EQ(h.tMemInUse, 100u + 1100u + 64u);
}

TEST_F(HeapTest, PeaksFollowEveryChangeAndLeaveNestedHeapsOut) {
    QVHeap outer, other;
    outer.Init(kSize, 4, "Outer", memA, true);
    other.Init(kSize, 0, "Other", memB, false);
    QVHeapPos mark = outer.Mark();
    outer.Alloc(1000, __FILE__, __LINE__);
    void* t = outer.TAlloc(300, __FILE__, __LINE__, false);
    const int bump = (int)(outer.currMemPos - outer.startOfMem);
    const int temp = (int)(outer.endOfMem - outer.bottomOfTMem);
    EXPECT_EQ(QVHeap::GetMainHeapPeak(), bump);
    EXPECT_EQ(QVHeap::GetTempHeapPeak(), temp);
    EXPECT_EQ(QVHeap::GetPeak(), bump + temp);
    // A heap inside another is not counted again.
    QVHeap inner;
    inner.Init(8192, 0, "Inner", outer.Alloc(8192, __FILE__, __LINE__), false);
    const int withInner = (int)(outer.currMemPos - outer.startOfMem);
    inner.Alloc(5000, __FILE__, __LINE__);
    EXPECT_EQ(QVHeap::GetMainHeapPeak(), withInner);
    // Released and freed memory lowers the use but not the peaks; new use
    // counts from the lower level.
    outer.TFree(t, __FILE__, __LINE__);
    inner.DeInit();
    outer.Release(mark);
    other.Alloc(100, __FILE__, __LINE__);
    EXPECT_EQ(QVHeap::GetPeak(), withInner + temp);
    other.Alloc(withInner + temp, __FILE__, __LINE__);
    EXPECT_EQ(QVHeap::GetPeak(), 128 + withInner + temp);  // 100 bytes took 128
    int count, reserved, normal, used, lost;
    QVHeap::GetHeapStatistics(&count, &reserved, &normal, &used, &lost);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(normal, QVHeap::GetPeak());
}

TEST_F(HeapTest, Mem2OfTheCurrentPair) {
    QVHeap m1, m2, lone;
    m1.Init(kSize / 2, 0, "M1", memA, false);
    m2.Init(kSize, 0, "M2", memB, true);
    lone.Init(kSize / 2, 0, "Lone", (char*)memA + kSize / 2, false);
    m1.pPartnerHeap = &m2;
    EXPECT_EQ(QVHeap::Mem2OfCurrentPair(), nullptr);
    m1.Push();
    EXPECT_EQ(QVHeap::Mem2OfCurrentPair(), &m2);  // a MEM1 heap: its partner
    m2.Push();
    EXPECT_EQ(QVHeap::Mem2OfCurrentPair(), &m2);  // a MEM2 heap: itself
    lone.Push();
    EXPECT_EQ(QVHeap::Mem2OfCurrentPair(), &lone);  // no partner: itself
}

// Blocks go back to their owner whatever heap is current when they are freed.
TEST_F(HeapTest, FreeGoesToTheOwnerOfTheBlock) {
    QVHeap mainHeap, other;
    mainHeap.Init(kSize, 8, "MainHeapMem2", memA, true);
    other.Init(kSize, 0, "Other", memB, false);

    // Taken from the C library while no heap is current, freed with a heap current.
    void* lib = QVH_ALLOC(100, __FILE__, __LINE__);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ((uintptr_t)lib % 32, 0u);
    EXPECT_TRUE(QVHeap::IsLibraryBlock(lib));
    other.Push();
    QVH_FREE(lib, __FILE__, __LINE__);
    EXPECT_FALSE(QVHeap::IsLibraryBlock(lib));

    // A temporary block freed after every heap is popped: back to its heap.
    void* t = QVH_TALLOC(64, __FILE__, __LINE__, false);
    ASSERT_TRUE(mainHeap.ExistsInHeap(t));
    QVHeap::Pop();
    QVH_FREE(t, __FILE__, __LINE__);
    EXPECT_EQ(mainHeap.tMemInUse, 0u);

    // Bump memory freed with no heap current stays (only Release gives it back).
    other.Push();
    void* b = QVH_ALLOC(64, __FILE__, __LINE__);
    QVHeap::Pop();
    QVH_FREE(b, __FILE__, __LINE__);
    EXPECT_EQ(other.currMemPos, (QVHeapPos)b + 64);

    // A block that neither a heap nor the C library path handed out is left alone.
    int local = 7;
    QVH_FREE(&local, __FILE__, __LINE__);
    EXPECT_EQ(local, 7);

    // Resizing goes to the owner too: the current heap's last block is not touched.
    other.Push();
    void* last = QVH_ALLOC(32, __FILE__, __LINE__);
    void* grown = QVWrapper_HeapReAlloc(nullptr, 0, 0);
    EXPECT_EQ(grown, nullptr);
    QVHeap::Pop();
    void* r = QVWrapper_HeapReAlloc(nullptr, 0, 40);  // no heap: the C library
    memcpy(r, "resized block", 14);
    other.Push();
    r = QVWrapper_HeapReAlloc(r, 0, 4000);
    EXPECT_TRUE(QVHeap::IsLibraryBlock(r));
    EXPECT_STREQ((const char*)r, "resized block");
    EXPECT_EQ(other.currMemPos, (QVHeapPos)last + 32);
    QVH_FREE(r, __FILE__, __LINE__);
}

// The C library path knows its own blocks exactly: only a live block's start
// is one, blocks never overlap, and a freed block comes back for a later one.
TEST_F(HeapTest, LibraryBlocksAreKnownByTheirStartWhileLive) {
    const int sizes[] = {1, 31, 32, 33, 100, 2048, 2049, 5000};
    std::vector<unsigned char*> blocks;
    for (int round = 0; round < 3; round++)
        for (int size : sizes) {
            unsigned char* p = (unsigned char*)QVH_ALLOC(size, __FILE__, __LINE__);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ((uintptr_t)p % 32, 0u);
            memset(p, (int)blocks.size(), (size_t)size);
            blocks.push_back(p);
        }
    for (size_t i = 0; i < blocks.size(); i++) {
        const int size = sizes[i % 8];
        EXPECT_TRUE(QVHeap::IsLibraryBlock(blocks[i])) << i;
        EXPECT_FALSE(QVHeap::IsLibraryBlock(blocks[i] + 8)) << i;
        QVH_FREE(blocks[i] + 8, __FILE__, __LINE__);  // not a block: left alone
        for (int k = 0; k < size; k++) ASSERT_EQ(blocks[i][k], (unsigned char)i) << i << " byte " << k;
    }
    for (unsigned char* p : blocks) QVH_FREE(p, __FILE__, __LINE__);
    for (unsigned char* p : blocks) EXPECT_FALSE(QVHeap::IsLibraryBlock(p));
    // A freed small block is handed out again.
    void* again = QVH_ALLOC(100, __FILE__, __LINE__);
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), again), blocks.end());
    QVH_FREE(again, __FILE__, __LINE__);
}

TEST_F(HeapTest, ReAllocResizesTheLastAllocationInPlace) {
    QVHeap h;
    h.Init(kSize, 0, "Re", memA, false);
    h.Push();
    void* p = h.Alloc(10, __FILE__, __LINE__);
    EXPECT_EQ(h.ReAlloc(p, 500, __FILE__, __LINE__), p);
    EXPECT_EQ(h.currMemPos, (QVHeapPos)p + 500);
    void* q = h.ReAlloc(nullptr, 8, __FILE__, __LINE__);
    EXPECT_EQ((QVHeapPos)q % 32, 0u);
    EXPECT_GT((QVHeapPos)q, (QVHeapPos)p);
}

TEST_F(HeapTest, LookupByNameNeedsTheArenaSuffixAndIgnoresCase) {
    QVHeap m2, m1;
    m2.Init(kSize, 0, "MainHeapMem2", memA, true);
    m1.Init(kSize, 0, "Main", memB, false);
    EXPECT_EQ(QVHeap::GetHeapByName("Main"), nullptr);
    EXPECT_EQ(QVHeap::GetHeapByName("main(MEM1)"), &m1);
    EXPECT_EQ(QVHeap::GetHeapByName("MAINHEAPMEM2(mem2)"), &m2);
    m1.DeInit();
    EXPECT_EQ(QVHeap::GetHeapByName("Main(mem1)"), nullptr);
}

TEST_F(HeapTest, HeapStackAndRouting) {
    QVHeap a, b;
    a.Init(kSize, 4, "A", memA, true);
    b.Init(kSize, 0, "B", memB, false);
    EXPECT_EQ(QVHeap::Current(), nullptr);
    void* m = QVH_ALLOC(16, __FILE__, __LINE__);  // no heap: the C library
    EXPECT_FALSE(a.ExistsInHeap(m) || b.ExistsInHeap(m));
    QVH_FREE(m, __FILE__, __LINE__);
    a.Push();
    b.Push();
    EXPECT_EQ(QVHeap::Current(), &b);
    EXPECT_TRUE(b.ExistsInHeap(QVH_ALLOC(16, __FILE__, __LINE__)));
    void* t = QVH_TALLOC(16, __FILE__, __LINE__, false);  // temporary: always Main()
    EXPECT_TRUE(a.ExistsInHeap(t));
    QVHeap::FreeFromAnyHeap(t, __FILE__, __LINE__);
    EXPECT_EQ(a.tMemInUse, 0u);
    EXPECT_EQ(QVHeap::Pop(), &b);
    EXPECT_EQ(QVHeap::Pop(), &a);
    EXPECT_EQ(QVHeap::Current(), nullptr);
}

TEST_F(HeapTest, StatisticsLeaveNestedHeapsOut) {
    QVHeap outer, inner;
    outer.Init(kSize, 0, "Outer", memA, false);
    outer.Push();
    void* block = outer.Alloc(8192, __FILE__, __LINE__);
    inner.Init(8192, 0, "Inner", block, false);
    inner.Alloc(100, __FILE__, __LINE__);
    int count, reserved, normal, temp, lost;
    QVHeap::GetHeapStatistics(&count, &reserved, &normal, &temp, &lost);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(reserved, (int)(outer.endOfMem - outer.startOfMem));
    EXPECT_EQ(normal, (int)(outer.currMemPos - outer.startOfMem));
    EXPECT_EQ(temp, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_GE(QVHeap::GetPeak(), normal);
}

TEST_F(HeapTest, ArenaHeapsComeFromTheConsoleMemory) {
    ASSERT_TRUE(MEMHostInitArenas(1));
    QVHeap h;
    h.Init(1024 * 1024, 16, "Arena", nullptr, true);
    EXPECT_FALSE(h.bPreAllocated);
    EXPECT_EQ(h.realEndOfMem - h.endOfMem, 16 * sizeof(TMemBlock));
    u32 before = MEMGetTotalFreeSizeForExpHeap(MEMHostArena(2));
    h.DeInit();
    EXPECT_GT(MEMGetTotalFreeSizeForExpHeap(MEMHostArena(2)), before);
    MEMHostDeinitArenas();
}

struct Obj : QVHeapObject {
    int v[4];
};

TEST_F(HeapTest, EngineObjectsFreeFromWhereTheyCameFrom) {
    Obj* fromLibrary = QV_NEW Obj;  // no heap is current
    delete fromLibrary;
    QVHeap h;
    h.Init(kSize, 0, "Obj", memA, false);
    h.Push();
    Obj* fromHeap = QV_NEW Obj;
    EXPECT_TRUE(h.ExistsInHeap(fromHeap));
    delete fromHeap;  // bump memory: nothing is freed, nothing breaks
}

using HeapDeathTest = HeapTest;

TEST_F(HeapDeathTest, FailuresAreFatalAssertions) {
    QVHeap h;
    h.Init(1024, 0, "Tiny", memA, false);
    EXPECT_DEATH(h.Alloc(4096, "x.cpp", 7), "Assertion Failure at x.cpp.7.*No memory allocating 4096 bytes");
    EXPECT_DEATH(h.TAlloc(10, "t.cpp", 1, false), "Couldn't find room/position for temp alloc! size=10");
    EXPECT_DEATH(QVHeap::Pop(), "Heap stack empty");
    EXPECT_DEATH(
        {
            for (int i = 0; i <= QVHEAP_MAX_HEAPS; i++) h.Push();
        },
        "Heap stack full");
}

}  // namespace
