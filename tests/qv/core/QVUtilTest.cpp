/*
 * Pins the results of small engine utilities: checksum, hash, binary search, seeded random
 * numbers, time differences, splitting text into lines, float checks and asserts. The random seed
 * and the two times to compare are held by the caller, whereas the assert also depends on the
 * global gbGoldMaster, which a test must put back. Each line list comes back in a heap block that
 * the caller frees.
 */
#include "qv/core/QVUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "qv/core/Crc.h"
#include "qv/core/Debug.h"
#include "qv/core/Timer.h"

namespace {

TEST(Crc, StandardCheckValueAndEmptyInput) {
    EXPECT_EQ(Crc_Calculate("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc_Calculate(nullptr, 10), 0u);
    EXPECT_EQ(Crc_Calculate("abc", 0), 0u);
}

TEST(StringHash, IgnoresCase) {
    EXPECT_EQ(QVUtil_StringHash("", 97), 0u);
    EXPECT_EQ(QVUtil_StringHash("PlayerStart", 1024), QVUtil_StringHash("playerstart", 1024));
    // h = 'a'; then h * 17 + 'b' = 97 * 17 + 98
    EXPECT_EQ(QVUtil_StringHash("ab", 1u << 30), 97u * 17u + 98u);
    // The second argument is the bucket count: 1,747 % 100 = 47. The huge count above leaves the
    // raw hash visible.
    EXPECT_EQ(QVUtil_StringHash("ab", 100), (97u * 17u + 98u) % 100u);
}

int CompareInt(const void* k, const void* e) { return *(const int*)k - *(const int*)e; }

TEST(BinarySearch, FindsOrReturnsNull) {
    int one[] = {5};
    int k = 5;
    EXPECT_EQ(Util_BinarySearch(&k, one, 1, sizeof(int), CompareInt), &one[0]);
    EXPECT_EQ(Util_BinarySearch(&k, one, 0, sizeof(int), CompareInt), nullptr);
    int many[] = {1, 3, 5, 7, 9, 11};
    for (int i = 0; i < 6; i++) EXPECT_EQ(QVUtil_BinarySearch(&many[i], many, 6, sizeof(int), CompareInt), &many[i]);
    k = 4;
    EXPECT_EQ(Util_BinarySearch(&k, many, 6, sizeof(int), CompareInt), nullptr);
}

TEST(RandomInt, SequenceAndEqualBounds) {
    int seed = 0;
    EXPECT_EQ(QVUtil_RandomInt(&seed, 0, 100), 86);
    EXPECT_EQ(seed, 2531011);
    int s2 = 0;
    // Equal bounds return that bound but still use up one step, so the sequence depends on the
    // number of calls and not on their ranges.
    EXPECT_EQ(QVUtil_RandomInt(&s2, 7, 7), 7);
    EXPECT_EQ(s2, 2531011);  // the seed still advances
    for (int i = 0; i < 100; i++) {
        int r = QVUtil_RandomInt(&seed, -5, 5);
        EXPECT_GE(r, -5);
        EXPECT_LT(r, 5);
    }
}

TEST(TimerDifference, AcrossMidnight) {
    // The times are 1.75 seconds apart although the calendar day differs, so the day must come out
    // as 0, not 1.
    TimerInfo a = {23, 59, 59, 500, 3, 1, 2026};
    TimerInfo b = {0, 0, 1, 250, 4, 1, 2026};
    TimerInfo d;
    Timer_GetDifference(&d, &a, &b);
    EXPECT_EQ(d.hours, 0);
    EXPECT_EQ(d.minutes, 0);
    EXPECT_EQ(d.seconds, 1);
    EXPECT_NEAR(d.milliseconds, 750, 20);  // single precision
    EXPECT_EQ(d.day, 0);
    EXPECT_EQ(d.month, 0);
    EXPECT_EQ(d.year, 0);
}

TEST(TimerDifference, OneMillisecondAndOneMonthAreSeen) {
    TimerInfo a = {12, 30, 15, 250, 28, 6, 2026};
    TimerInfo b = a;
    TimerInfo d;
    Timer_GetDifference(&d, &a, &b);
    EXPECT_EQ(d.milliseconds + d.seconds + d.minutes + d.hours + d.day + d.month + d.year, 0);
    b.milliseconds = 251;
    Timer_GetDifference(&d, &a, &b);
    EXPECT_EQ(d.milliseconds, 1);
    b = a;
    b.month = 7;
    Timer_GetDifference(&d, &a, &b);
    EXPECT_EQ(d.month, 1);
}

TEST(TimerSystemTime, IsACalendarDate) {
    TimerInfo t;
    Timer_GetSystemTime(&t);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_GE(t.year, 2000);
}

TEST(LineBreak, SplitsLinesAndCopiesAnUnterminatedLast) {
    // No terminator follows 'b', so ending that line in place would write past the array; the
    // function has to copy it. Blank lines are dropped, which leaves two.
    char text[] = {'a', '\r', '\n', '\r', '\n', 'b'};
    int count = -1;
    char** lines = QVUtil_LineBreakTextFile(text, 6, &count);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(lines[0], "a");
    EXPECT_STREQ(lines[1], "b");
    EXPECT_EQ(lines[2], nullptr);
    EXPECT_FALSE(lines[1] >= text && lines[1] < text + 6);  // copied into the block
    QVH_FREE(lines, __FILE__, __LINE__);

    char t2[] = "\n\nx\ny\0zz";
    lines = QVUtil_LineBreakTextFile(t2, sizeof t2 - 1, &count);
    ASSERT_EQ(count, 1);  // "y" ends at a NUL inside the size: not returned
    EXPECT_STREQ(lines[0], "x");
    QVH_FREE(lines, __FILE__, __LINE__);

    // Even without input a block with the closing null pointer is returned and must be freed.
    lines = QVUtil_LineBreakTextFile(t2, 0, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lines[0], nullptr);
    QVH_FREE(lines, __FILE__, __LINE__);
}

TEST(Validate, Floats) {
    EXPECT_TRUE(ValidateFloat(1.5f));
    EXPECT_TRUE(ValidateFloat(0.0f));
    EXPECT_FALSE(ValidateFloat(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(ValidateFloat(std::nanf("")));
}

TEST(DebugDeathTest, RetailAssertPrintsTheTextAndStops) {
    // The call runs in a child process, and the expected text is a regular expression, hence the
    // escaped parentheses.
    EXPECT_DEATH(Debug_RetailAssert("x > 0", "bad x", "file.cpp", 12),
                 "Build: <not set>\nAssertion Failure at file.cpp.12\nFailed Condition: \\(x > 0\\)\nMessage: bad x");
}

TEST(Debug, GoldMasterAssertReturns) {
    gbGoldMaster = true;
    Debug_RetailAssert("false", "ignored", "f", 1);
    // Without this reset, later asserts in the same process would return instead of stopping.
    gbGoldMaster = false;
    SUCCEED();
}

}  // namespace
