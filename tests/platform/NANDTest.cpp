/*
 * Checks the file calls against a temporary folder on the host, from creating and deleting to
 * replacing contents, free space and file times. An Async call returns a start code at once; the
 * work and its result come later, when NANDHostUpdate runs or the clock completes a display
 * period, through the Record callback into the shared sAnswer. A test therefore starts a call,
 * checks the start code, pumps, and then looks at the result or the folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/NAND.h"
#include "platform/OS.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

// The start value is no result that a test expects, so a callback that never ran shows up in the
// comparison.
struct Answer {
    int calls = 0;
    s32 result = 12345;
};
Answer sAnswer;

void Record(s32 result, NANDCommandBlock*) {
    sAnswer.calls++;
    sAnswer.result = result;
}

class NANDTest : public ::testing::Test {
protected:
    // Must stay above dir, whose initialiser reads it: members are built in the order they are
    // declared.
    TempFlash flash{"nand", "home"};
    const std::string dir = flash.Path();
    NANDCommandBlock block{};

    void SetUp() override { sAnswer = Answer(); }
    // Starts nothing; delivers what is pending and returns the last result.
    s32 Pump() {
        // With nothing pending, this returns the previous result again, or 12345 if none has
        // arrived since SetUp.
        NANDHostUpdate();
        return sAnswer.result;
    }
    // A file that cannot be opened reads as an empty string.
    std::string Content(const char* name) {
        std::ifstream f(dir + "/home/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    // A failed assertion here leaves only Put; the test that called it goes on.
    void Put(const char* name, const std::string& text) { ASSERT_TRUE(flash.WriteText(std::string("home/") + name, text)); }
};

TEST_F(NANDTest, CompletionsArriveOnTheNextPump) {
    u8 type = 0;
    ASSERT_EQ(NANDCreateAsync("file", NAND_PERM_OWNER_READ | NAND_PERM_OWNER_WRITE, 0, Record, &block), 0);
    EXPECT_EQ(sAnswer.calls, 0);
    EXPECT_FALSE(fs::exists(dir + "/home/file"));  // carried out with its completion
    EXPECT_EQ(Pump(), NAND_RESULT_OK);
    EXPECT_EQ(sAnswer.calls, 1);
    ASSERT_EQ(NANDGetTypeAsync("file", &type, Record, &block), 0);
    EXPECT_EQ(Pump(), NAND_RESULT_OK);
    EXPECT_EQ(type, NAND_TYPE_FILE);
    // Starting succeeds even though the name is taken; the error comes with the completion.
    ASSERT_EQ(NANDCreateAsync("file", 0x30, 0, Record, &block), 0);
    EXPECT_EQ(Pump(), NAND_RESULT_EXISTS);
    ASSERT_EQ(NANDDeleteAsync("file", Record, &block), 0);
    EXPECT_EQ(Pump(), NAND_RESULT_OK);
    ASSERT_EQ(NANDGetTypeAsync("file", &type, Record, &block), 0);
    EXPECT_EQ(Pump(), NAND_RESULT_NOEXISTS);
}

TEST_F(NANDTest, TheClockPumpsCompletionsOncePerDisplayPeriod) {
    OSHostReset();
    ASSERT_EQ(NANDInit(), NAND_RESULT_OK);
    u8 type = 0;
    ASSERT_EQ(NANDGetTypeAsync("none", &type, Record, &block), 0);
    // Two steps of 1/120 s make one period of 1/60 s, so the callback comes with the second step,
    // without a Pump.
    OSHostAdvanceTime(OS_TIMER_CLOCK / 120);
    EXPECT_EQ(sAnswer.calls, 0);
    OSHostAdvanceTime(OS_TIMER_CLOCK / 120);
    EXPECT_EQ(sAnswer.calls, 1);
    EXPECT_EQ(sAnswer.result, NAND_RESULT_NOEXISTS);
    OSHostReset();
}

TEST_F(NANDTest, NamesThatLeaveTheFolderAreRefused) {
    Put("x", "");
    // The names try parent and sub folders, absolute and empty paths, dot names, a backslash, and
    // 13 characters, one over the limit of 12.
    const char* bad[] = {"../x", "a/b", "", "/x", "..", ".", ".hidden", "ABCDEFGHIJKLM", "a\\b"};
    u8 type;
    for (const char* name : bad) {
        ASSERT_EQ(NANDCreateAsync(name, 0x30, 0, Record, &block), 0);
        EXPECT_EQ(Pump(), NAND_RESULT_INVALID) << name;
        ASSERT_EQ(NANDGetTypeAsync(name, &type, Record, &block), 0);
        EXPECT_EQ(Pump(), NAND_RESULT_INVALID) << name;
        ASSERT_EQ(NANDDeleteAsync(name, Record, &block), 0);
        EXPECT_EQ(Pump(), NAND_RESULT_INVALID) << name;
    }
    EXPECT_TRUE(fs::exists(dir + "/home/x"));
    EXPECT_FALSE(fs::exists(dir + "/b"));
    // The one entry is home itself, so no call made anything beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(NANDTest, WrittenFileReplacesTheOldOneOnlyWhenClosed) {
    Put("save", "old contents");
    NANDFileInfo info;
    ASSERT_EQ(NANDOpenAsync("save", &info, NAND_ACCESS_WRITE, Record, &block), 0);
    ASSERT_EQ(Pump(), NAND_RESULT_OK);
    const char text[] = "new contents, longer";
    ASSERT_EQ(NANDWriteAsync(&info, text, sizeof text - 1, Record, &block), 0);
    // A write completes with its byte count, here 20, and not with NAND_RESULT_OK.
    EXPECT_EQ(Pump(), (s32)sizeof text - 1);
    EXPECT_EQ(Content("save"), "old contents");
    ASSERT_EQ(NANDCloseAsync(&info, Record, &block), 0);
    EXPECT_EQ(Pump(), NAND_RESULT_OK);
    EXPECT_EQ(Content("save"), "new contents, longer");
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/home"), fs::directory_iterator()), 1);
}

TEST_F(NANDTest, InterruptedWriteKeepsTheOldFile) {
    // An error code and a count that differs from the 3 bytes asked for must both spoil the write.
    for (s32 injected : {(s32)NAND_RESULT_UNKNOWN, (s32)5}) {
        Put("save", "old contents");
        NANDFileInfo info;
        ASSERT_EQ(NANDOpenAsync("save", &info, NAND_ACCESS_WRITE, Record, &block), 0);
        ASSERT_EQ(Pump(), NAND_RESULT_OK);
        // The current call count is the index of the next call, so this must come directly before
        // the write. With true the result arrives through the completion; with false, as in the
        // next test, the start returns it.
        NANDHostInjectResult(NANDHostCallCount(), injected, true);
        ASSERT_EQ(NANDWriteAsync(&info, "new", 3, Record, &block), 0);
        EXPECT_EQ(Pump(), injected);
        // The close still reports OK, so only the contents show that the new data was dropped.
        EXPECT_EQ(NANDClose(&info), NAND_RESULT_OK);
        EXPECT_EQ(Content("save"), "old contents") << injected;
    }
}

TEST_F(NANDTest, InjectedStartCodeIsReturnedWithoutCompletion) {
    NANDHostInjectResult(NANDHostCallCount(), NAND_RESULT_BUSY, false);
    EXPECT_EQ(NANDCreateAsync("f", 0x30, 0, Record, &block), NAND_RESULT_BUSY);
    Pump();
    EXPECT_EQ(sAnswer.calls, 0);
    EXPECT_FALSE(fs::exists(dir + "/home/f"));
}

TEST_F(NANDTest, SpaceFollowsTheCapacityAndTheFolder) {
    NANDHostSetCapacity(10, 5);
    // A block holds 16384 bytes, so one byte more takes a second: 10 - 2 = 8 blocks and 5 - 1 = 4
    // files remain.
    Put("a", std::string(16385, 'x'));  // two blocks
    u32 blocks = 0, files = 0, answer = 99;
    ASSERT_EQ(NANDGetAvailableAreaAsync(&blocks, &files, Record, &block), 0);
    ASSERT_EQ(Pump(), NAND_RESULT_OK);
    EXPECT_EQ(blocks, 8u);
    EXPECT_EQ(files, 4u);
    ASSERT_EQ(NANDCheckAsync(8, 4, &answer, Record, &block), 0);
    Pump();
    EXPECT_EQ(answer, 0u);
    // One too many of each sets both flags, while the exact fit above gives 0.
    ASSERT_EQ(NANDCheckAsync(9, 5, &answer, Record, &block), 0);
    Pump();
    EXPECT_EQ(answer, (u32)(NAND_CHECK_HOME_NOSPACE | NAND_CHECK_HOME_NOINODE));
}

TEST_F(NANDTest, StaleTemporaryFilesAreRemoved) {
    // A name with this prefix is what an unfinished write leaves behind. Setting the root clears
    // it out and must not move it over save.
    Put(".nandtmp.save", "half");
    Put("save", "whole");
    NANDHostSetRoot(flash.Root().c_str());
    EXPECT_FALSE(fs::exists(dir + "/home/.nandtmp.save"));
    EXPECT_EQ(Content("save"), "whole");
}

TEST_F(NANDTest, FilesCarryTheClockTimeOfTheirLastWrite) {
    OSTime t = 0;
    EXPECT_EQ(NANDGetFileTime("file", &t), NAND_RESULT_NOEXISTS);
    const OSTime created = OSGetTime();
    ASSERT_EQ(NANDCreateAsync("file", 0x30, 0, Record, &block), 0);
    ASSERT_EQ(Pump(), NAND_RESULT_OK);
    ASSERT_EQ(NANDGetFileTime("file", &t), NAND_RESULT_OK);
    EXPECT_LE(llabs(t - created), 1);  // nanoseconds on the host: within a tick

    // Puts the write far enough from the creation that an unchanged stamp would fail the checks
    // below.
    OSHostAdvanceTime(OSMillisecondsToTicks(1500));
    const OSTime written = OSGetTime();
    NANDFileInfo info;
    ASSERT_EQ(NANDOpenAsync("file", &info, NAND_ACCESS_WRITE, Record, &block), 0);
    ASSERT_EQ(Pump(), NAND_RESULT_OK);
    OSHostAdvanceTime(OSMillisecondsToTicks(20));  // the close stamps, not the open
    ASSERT_EQ(NANDWriteAsync(&info, "abc", 3, Record, &block), 0);
    Pump();
    const OSTime closed = OSGetTime();
    ASSERT_EQ(NANDCloseAsync(&info, Record, &block), 0);
    ASSERT_EQ(Pump(), NAND_RESULT_OK);
    ASSERT_EQ(NANDGetFileTime("file", &t), NAND_RESULT_OK);
    EXPECT_GT(t, written);
    EXPECT_LE(llabs(t - closed), 1);
    EXPECT_EQ(NANDGetFileTime("../x", &t), NAND_RESULT_INVALID);
}

}  // namespace
