/*
 * Checks an allocator that reserves one block up front and hands out pieces of it in order, moving
 * pCur towards pEnd. Each test gets a 4096-byte heap and an initialised pool, reserves its space
 * first, then compares the returned pointers with the block's base to pin down rounding, gaps and
 * failure.
 */
#include "game/Tools/MemPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "qv/core/QVHeap.h"
#include "support/TestHeap.h"

namespace {

class MemPoolTest : public ::testing::Test {
protected:
    static constexpr int kSize = 4096;
    void SetUp() override {
        heap.Start(kSize, 4, "Pool");
        pool.Init();
    }
    void TearDown() override {
        // The pool goes first, since its block may lie in the heap that Stop() ends.
        pool.Deinit();
        heap.Stop();
    }
    TestHeap heap;
    MemPool pool;
};

TEST_F(MemPoolTest, ExactFitThenExhaustedForGood) {
    pool.ReserveSpace(30);  // rounds up to 32
    EXPECT_TRUE(heap.ExistsInHeap(pool.pData));
    EXPECT_EQ(pool.pEnd - pool.pData, 32);
    void* a = pool.Alloc(32, MEMPOOL_Align4);
    EXPECT_EQ(a, pool.pData);
    EXPECT_EQ(pool.pCur, pool.pEnd);
    EXPECT_EQ(pool.Alloc(0, MEMPOOL_Align4), pool.pEnd);  // nothing more needed: still inside

    MemPool other;
    other.Init();
    other.ReserveSpace(32);
    EXPECT_NE(other.Alloc(4, MEMPOOL_Align4), nullptr);
    EXPECT_EQ(other.Alloc(64, MEMPOOL_Align4), nullptr);
    // Only 4 of the 32 bytes are taken, so 28 remain, yet the failed request for 64 has closed the
    // pool to later ones.
    EXPECT_EQ(other.Alloc(4, MEMPOOL_Align4), nullptr);  // would have fitted before the failure
    other.Deinit();
    EXPECT_EQ(other.pData, nullptr);
}

TEST_F(MemPoolTest, SizesRoundUpAndSixteenByteAlignmentCountsItsGap) {
    pool.ReserveSpace(64);
    unsigned char* base = pool.pData;
    ASSERT_EQ((uintptr_t)base % 16, 0u);
    EXPECT_EQ(pool.Alloc(1, MEMPOOL_Align4), base);
    EXPECT_EQ(pool.Alloc(1, MEMPOOL_Align4), base + 4);
    // Two one-byte requests of 4 each leave the cursor at 8; the next multiple of 16 is 16, and
    // the single byte rounds up to 16, so the cursor ends at 32.
    EXPECT_EQ(pool.Alloc(1, MEMPOOL_Align16), base + 16);  // bytes 8..15 skipped
    EXPECT_EQ(pool.pCur, base + 32);
    EXPECT_EQ(pool.Alloc(17, MEMPOOL_Align16), base + 32);  // 17 rounds to 32: ends exactly at the end
    EXPECT_EQ(pool.Alloc(1, MEMPOOL_Align4), nullptr);
}

TEST_F(MemPoolTest, EmptyPoolGivesNothing) {
    for (int size : {0, -8}) {
        MemPool p;
        p.Init();
        p.ReserveSpace(size);
        EXPECT_EQ(p.pData, nullptr) << size;
        EXPECT_EQ(p.Alloc(4, MEMPOOL_Align4), nullptr) << size;
        EXPECT_EQ(p.Alloc(4, MEMPOOL_Align16), nullptr) << size;
        p.Deinit();
    }
}

TEST_F(MemPoolTest, WithoutAHeapTheBlockComesFromTheLibrary) {
    while (QVHeap::Current()) QVHeap::Pop();
    pool.ReserveSpace(16);
    ASSERT_NE(pool.pData, nullptr);
    EXPECT_FALSE(heap.ExistsInHeap(pool.pData));
    EXPECT_TRUE(QVHeap::IsLibraryBlock(pool.pData));
    unsigned char* block = pool.pData;
    // TearDown() calls Deinit() again, so a second call on an emptied pool has to be harmless.
    pool.Deinit();
    EXPECT_FALSE(QVHeap::IsLibraryBlock(block));
}

}  // namespace
