/*
 * Exercises the disc-drive calls against a temporary folder that stands in for the disc. The
 * fixture puts two files in that folder, and the tests open them by relative name, read through
 * the resulting record, and compare return values, block status and the host counters. The DVDHost
 * calls play the hardware: they inject read errors, set the drive status, swap the folder and hold
 * reads back. Drive state and counters sit outside the fixture, so tests reset the counters or
 * compare with an earlier value where it matters.
 */
#include "platform/DVD.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/Host.h"
#include "support/TempFolders.h"

namespace {

class DVDTest : public ::testing::Test {
protected:
    TempDisc disc{"dvd"};
    // Must stay declared after disc: members are initialised in declaration order, and this one
    // calls disc.Path().
    const std::string dir = disc.Path();
    void SetUp() override {
        Write("a.bin", std::string(100, '\0'));
        Write("sub/b.txt", "hello");
    }
    // A failed ASSERT_TRUE returns from Write alone, so the calling test carries on with the
    // failure recorded.
    void Write(const std::string& name, const std::string& bytes) { ASSERT_TRUE(disc.WriteText(name, bytes)); }
};

TEST_F(DVDTest, OpensDiscFilesAndRefusesNamesLeavingTheDisc) {
    // The count is taken as a baseline, so the checks hold even if other files are open.
    const int open = DVDHostGetStats().filesOpen;
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("sub/b.txt", &fi));
    EXPECT_EQ(fi.length, 5u);
    DVDHostResetStats();  // files stay open through a reset of the counters
    EXPECT_EQ(DVDHostGetStats().filesOpen, open + 1);
    EXPECT_TRUE(DVDClose(&fi));
    EXPECT_FALSE(DVDClose(&fi));
    EXPECT_EQ(DVDHostGetStats().filesOpen, open);

    // The file really exists beside the disc folder, so the first two names below are refused for
    // leaving the disc, not for being missing.
    Write("../outside.bin", "x");
    for (const char* bad : {"../outside.bin", "sub/../../outside.bin", "/etc/hostname", "", "missing.bin", "sub"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DVDOpen(bad, &fi));
    }
    std::filesystem::remove(dir + "/../outside.bin");
}

TEST_F(DVDTest, ReadsWholeUnitsAndZeroFillsPastTheEnd) {
    Write("c.bin", "0123456789");
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("c.bin", &fi));
    alignas(32) char buf[64];
    // The filler shows that the zeros checked at 10 and 31 were written by the read.
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(DVDReadPrio(&fi, buf, 32, 0, 2), 32);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(buf[10], 0);
    EXPECT_EQ(buf[31], 0);
    // Ten bytes round up to one 32-byte unit, so a read ending at 32 is still in range, while the
    // 64-byte one below is not.
    EXPECT_EQ(DVDHostGetStats().readsPastEnd, 0);  // inside the last unit
    // Beyond the file's last 32-byte unit the drive reports an error.
    EXPECT_LT(DVDReadPrio(&fi, buf, 64, 0, 2), 0);
    EXPECT_EQ(DVDGetCommandBlockStatus(&fi.cb), DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(DVDHostGetStats().readsPastEnd, 1);
    DVDClose(&fi);
}

TEST_F(DVDTest, InjectedReadErrorsFailTheNextReads) {
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("a.bin", &fi));
    alignas(32) char buf[32];
    // One error is queued: the first read uses it up, and the same read repeated then succeeds and
    // replaces the block's error status.
    DVDHostInjectReadErrors(1, DVD_RESULT_FATAL_ERROR);
    EXPECT_EQ(DVDReadPrio(&fi, buf, 32, 0, 2), DVD_RESULT_FATAL_ERROR);
    EXPECT_EQ(DVDGetCommandBlockStatus(&fi.cb), DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(DVDReadPrio(&fi, buf, 32, 0, 2), 32);
    EXPECT_EQ(DVDGetCommandBlockStatus(&fi.cb), DVD_STATE_END);
    DVDClose(&fi);
}

TEST_F(DVDTest, DriveStatusFollowsTheDiscFolderAndTheTest) {
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    for (s32 s : {DVD_STATE_NO_DISK, DVD_STATE_WRONG_DISK, DVD_STATE_RETRY}) {
        DVDHostSetDriveStatus(s);
        EXPECT_EQ(DVDGetDriveStatus(), s);
    }
    DVDHostSetDriveStatus(DVD_STATE_END);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);

    // A disc folder that goes away is seen by the next open at once, and the
    // drive reports no disc from then on.
    const std::string other = dir + "/other";
    std::filesystem::create_directories(other);
    DVDHostSetDiscPath(other.c_str());
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    std::filesystem::remove_all(other);
    // Left unset on purpose of the check below: the status read from it has to come from the
    // failed open.
    DVDFileInfo gone;
    EXPECT_FALSE(DVDOpen("a.bin", &gone));
    EXPECT_EQ(DVDGetFileInfoStatus(&gone), DVD_STATE_NO_DISK);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_NO_DISK);

    // A missing disc folder is an empty drive.
    DVDHostSetDiscPath((dir + "/nothing-here").c_str());
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_NO_DISK);
    DVDFileInfo fi;
    EXPECT_FALSE(DVDOpen("a.bin", &fi));
    EXPECT_FALSE(DVDCheckDiskAsync(nullptr, nullptr));
}

// A slow drive: held reads wait, the drive says a request waits, and the
// test lets them go a few at a time or all at once (also by a reset).
TEST_F(DVDTest, HeldReadsWaitUntilTheTestLetsThemGo) {
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("a.bin", &fi));
    alignas(32) static char buf[64];
    DVDHostResetStats();
    DVDHostHoldReads(1);
    EXPECT_EQ(DVDReadPrio(&fi, buf, 32, 0, 2), 32);  // the one let through
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);  // nothing waits yet
    for (int release = 0; release < 3; release++) {
        SCOPED_TRACE(release);
        // 1 is no result expected here, so still seeing it means the held read has not returned.
        std::atomic<s32> got{1};
        std::thread reader([&] { got = DVDReadPrio(&fi, buf + 32, 32, 64, 2); });
        while (DVDGetDriveStatus() != DVD_STATE_WAITING) std::this_thread::yield();
        EXPECT_EQ(got.load(), 1);
        // Each round frees the reader another way: one more read allowed, the hold lifted by a
        // negative count, or a full reset.
        if (release == 0) DVDHostHoldReads(1);
        if (release == 1) DVDHostHoldReads(-1);
        if (release == 2) DVDHostReset();
        // The thread writes to got by reference, so it must finish before got goes out of scope.
        reader.join();
        EXPECT_EQ(got.load(), 32);
        EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
        // Holds reads again for the next round, since the last two ways of release lift the hold.
        DVDHostHoldReads(0);
    }
    // Without this the read below would wait on the test's own thread, with nobody left to release
    // it.
    DVDHostHoldReads(-1);
    EXPECT_EQ(DVDReadPrio(&fi, buf, 32, 0, 2), 32);
    DVDClose(&fi);
}

// Starts at a value no check expects, so a 0 proves the callback ran before the call returned.
s32 gCheckResult = 99;
void CheckDone(s32 result, DVDCommandBlock*) { gCheckResult = result; }

int gSeekResult = 99;
void SeekDone(s32 result, DVDFileInfo*) { gSeekResult = result; }

TEST_F(DVDTest, SeekWithAnUnopenedRecordOnlyMovesTheHead) {
    DVDFileInfo none;
    memset(&none, 0, sizeof none);
    DVDHostResetStats();
    EXPECT_TRUE(DVDSeekAsyncPrio(&none, 0, SeekDone, 2));
    EXPECT_EQ(gSeekResult, 0);
    EXPECT_EQ(DVDHostGetStats().seeks, 1);
    EXPECT_FALSE(DVDClose(&none));
}

TEST_F(DVDTest, DiskCheckReportsTheDisc) {
    DVDCommandBlock block{};
    EXPECT_TRUE(DVDCheckDiskAsync(&block, CheckDone));
    EXPECT_EQ(gCheckResult, 0);
    DVDHostSetDriveStatus(DVD_STATE_WRONG_DISK);
    EXPECT_TRUE(DVDCheckDiskAsync(&block, CheckDone));
    EXPECT_NE(gCheckResult, 0);
    DVDSetAutoFatalMessaging(TRUE);
    EXPECT_TRUE(DVDGetAutoFatalMessaging());
}

using DVDDeathTest = DVDTest;

// EXPECT_DEATH runs its statement in a child process, so the record stays open here and is closed
// at the end. Each call breaks one rule: address off by 4, length 20, read offset 2, seek offset
// 6.
TEST_F(DVDDeathTest, MisalignedRequestsStopTheProgram) {
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("a.bin", &fi));
    alignas(32) static char buf[96];
    EXPECT_DEATH(DVDReadPrio(&fi, buf + 4, 32, 0, 2), "aligned with 32");
    EXPECT_DEATH(DVDReadPrio(&fi, buf, 20, 0, 2), "multiple of 32");
    EXPECT_DEATH(DVDReadPrio(&fi, buf, 32, 2, 2), "multiple of 4");
    EXPECT_DEATH(DVDSeekPrio(&fi, 6, 2), "multiple of 4");
    DVDClose(&fi);
}

}  // namespace
