#include "qv/core/QVCHashMap.h"

#include <gtest/gtest.h>

namespace {

// One bucket puts every key on one chain: removal must unlink from its head,
// middle and tail alike.
TEST(QVCHashMap, FindsAndRemovesKeysIgnoringCaseAlongOneChain) {
    static QVCHashMap<int, 1> map;  // zeroed, as the engine's global map is
    char a[] = "Alpha", b[] = "beta", c[] = "GAMMA";
    map.Add(a, 1);
    map.Add(b, 2);
    map.Add(c, 3);
    EXPECT_EQ(map.itemCount, 3);
    EXPECT_EQ(map.Find("ALPHA"), 1);
    EXPECT_EQ(map.Find("Beta"), 2);
    EXPECT_EQ(map.Find("gamma"), 3);
    EXPECT_EQ(map.Find("delta"), 0);  // missing: T()
    EXPECT_FALSE(map.Remove("delta"));
    EXPECT_TRUE(map.Remove("BETA"));  // middle
    EXPECT_EQ(map.Find("beta"), 0);
    EXPECT_EQ(map.Find("alpha"), 1);
    EXPECT_TRUE(map.Remove("gamma"));  // head (the last added)
    EXPECT_TRUE(map.Remove("alpha"));  // tail
    EXPECT_EQ(map.itemCount, 0);
    EXPECT_EQ(map.pBuckets[0], nullptr);
}

}  // namespace
