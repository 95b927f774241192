#include "platform/GX.h"

#include <gtest/gtest.h>

namespace {

// Once full, the log keeps the most recent commands, oldest first, whichever
// way it is walked.
TEST(GXLog, FullLogKeepsTheMostRecentCommandsInOrder) {
    GXHostClearLog();
    const u32 extra = 10;
    for (u32 i = 0; i < GX_HOST_LOG_SIZE + extra; i++) GXSetCullMode(i);
    const GXHostCommandLog& log = GXHostLog();
    ASSERT_EQ(log.size(), (size_t)GX_HOST_LOG_SIZE);
    EXPECT_EQ(log.front().a, extra);
    EXPECT_EQ(log.back().a, GX_HOST_LOG_SIZE + extra - 1);
    EXPECT_EQ(log[100].a, extra + 100);
    u32 expect = extra;
    bool inOrder = true;
    for (const GXHostCommand& c : log) inOrder = inOrder && c.type == GXCMD_SetCullMode && c.a == expect++;
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expect, GX_HOST_LOG_SIZE + extra);
    EXPECT_EQ(log.rbegin()->a, log.back().a);
    EXPECT_EQ(std::prev(log.rend())->a, log.front().a);
    GXSetDither(1);
    EXPECT_EQ(log.back().type, GXCMD_SetDither);
    EXPECT_EQ(log.front().a, extra + 1);
    GXHostClearLog();
    EXPECT_TRUE(log.empty());
    GXSetDither(0);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(log.front().type, GXCMD_SetDither);
    GXHostClearLog();
}

}  // namespace
