#include "qv/file/File.h"

#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/OS.h"
#include "platform/VI.h"
#include "qv/DiscFixture.h"

namespace {

class FileTest : public DiscFixture {
protected:
    std::vector<uint8_t> data;
    void SetUp() override {
        DiscFixture::SetUp();
        data = Pattern(100);
        WriteFile("f.bin", data);
    }
    void* Aligned(int size) {
        void* p = aligned_alloc(32, (size_t)((size + 31) & ~31));
        blocks.push_back(p);
        return p;
    }
    void TearDown() override {
        File_SetLockstep(false);
        for (void* p : blocks) free(p);
        DiscFixture::TearDown();
    }
    std::vector<void*> blocks;
};

TEST_F(FileTest, ShortUnalignedReadMovesBytesDownWithoutBounce) {
    int slot = File_Open("f.bin", FILE_MODE_READ);
    ASSERT_GE(slot, 0);
    File_Seek(slot, 5, FILE_SEEK_SET);
    unsigned char* buf = (unsigned char*)Aligned(32);
    DVDHostResetStats();
    EXPECT_EQ(File_Read(slot, buf, 10, 32), 10);
    DVDHostStats st = DVDHostGetStats();
    ASSERT_EQ(st.reads, 1);
    EXPECT_EQ(st.log[0].offset, 0);
    EXPECT_EQ(st.log[0].length, 32);
    EXPECT_EQ(st.log[0].addr, buf);
    EXPECT_EQ(st.log[0].prio, 2);
    EXPECT_EQ(memcmp(buf, &data[5], 10), 0);
    EXPECT_EQ(File_GetPosition(slot), 15);
    File_Close(slot);
}

TEST_F(FileTest, TailBeyondCapacityGoesThroughTheBounceBuffer) {
    int slot = File_Open("f.bin", FILE_MODE_READ);
    File_Seek(slot, 30, FILE_SEEK_SET);
    unsigned char* buf = (unsigned char*)Aligned(40);
    DVDHostResetStats();
    EXPECT_EQ(File_Read(slot, buf, 40, 40), 40);
    DVDHostStats st = DVDHostGetStats();
    ASSERT_EQ(st.reads, 2);
    EXPECT_EQ(st.log[0].offset, 0);
    EXPECT_EQ(st.log[0].length, 32);
    EXPECT_EQ(st.log[1].offset, 32);
    EXPECT_EQ(st.log[1].length, 64);
    EXPECT_NE(st.log[1].addr, buf);
    EXPECT_EQ(memcmp(buf, &data[30], 40), 0);
    File_Close(slot);
}

TEST_F(FileTest, CapacityBelowOneUnitReadsTheSpanThroughTheBounceBuffer) {
    // 10 bytes at 28 with a 16-byte buffer: the span 0..63 cannot go into the
    // caller's buffer at all.
    int slot = File_Open("f.bin", FILE_MODE_READ);
    File_Seek(slot, 28, FILE_SEEK_SET);
    unsigned char* buf = (unsigned char*)malloc(16);  // exactly the capacity, so overruns show
    DVDHostResetStats();
    EXPECT_EQ(File_Read(slot, buf, 10, 16), 10);
    DVDHostStats st = DVDHostGetStats();
    ASSERT_EQ(st.reads, 1);
    EXPECT_EQ(st.log[0].offset, 0);
    EXPECT_EQ(st.log[0].length, 64);
    EXPECT_EQ(memcmp(buf, &data[28], 10), 0);
    free(buf);
    File_Close(slot);
}

// A read at a position is the seek and the read in one job: the bytes and the
// position of both, one drive read and no drive seek.
TEST_F(FileTest, ReadAtIsASeekAndAReadInOneRequest) {
    unsigned char* buf = (unsigned char*)Aligned(96);
    struct {
        int mode, offset, size, capacity;
    } cases[] = {{FILE_MODE_READ, 0, 64, 64}, {FILE_MODE_READ, 37, 20, 32}, {FILE_MODE_READ_ASYNC, 64, 36, 64}};
    for (auto c : cases) {
        SCOPED_TRACE(c.offset);
        int slot = File_Open("f.bin", c.mode);
        ASSERT_GE(slot, 0);
        memset(buf, 0xEE, 96);
        DVDHostResetStats();
        const int result = File_ReadAt(slot, buf, c.size, c.capacity, c.offset);
        File_Sync(slot, 0);
        EXPECT_EQ(result, c.mode == FILE_MODE_READ ? c.size : 0);
        EXPECT_EQ(File_GetLastCount(slot), c.size);
        EXPECT_EQ(File_GetPosition(slot), c.offset + c.size);
        EXPECT_EQ(memcmp(buf, &data[(size_t)c.offset], (size_t)c.size), 0);
        DVDHostStats st = DVDHostGetStats();
        EXPECT_EQ(st.reads, 1);
        EXPECT_EQ(st.seeks, 0);
        File_Close(slot);
    }
    EXPECT_EQ(File_ReadAt(-1, buf, 4, 32, 0), -1);
    EXPECT_EQ(File_ReadAt(FILE_MAX_SLOTS, buf, 4, 32, 0), -1);
}

int gIdleRuns = 0;
void GiveTheDiscBack(void*) {
    gIdleRuns++;
    DVDHostSetDriveStatus(DVD_STATE_END);
}

// While the drive reports an error a synchronous read is not carried out by
// its caller (that would hold the main thread inside the drive): the caller
// waits running the idle function, which sees the disc come back.
TEST_F(FileTest, SynchronousReadDuringADriveErrorWaitsWithTheIdleFunction) {
    int slot = File_Open("f.bin", FILE_MODE_READ);
    ASSERT_GE(slot, 0);
    unsigned char* buf = (unsigned char*)Aligned(32);
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    gIdleRuns = 0;
    OSSetIdleFunction(GiveTheDiscBack, nullptr, nullptr, 0);
    EXPECT_EQ(File_ReadAt(slot, buf, 10, 32, 3), 10);
    OSSetIdleFunction(nullptr, nullptr, nullptr, 0);
    EXPECT_GT(gIdleRuns, 0);
    EXPECT_EQ(memcmp(buf, &data[3], 10), 0);
    File_Close(slot);
}

TEST_F(FileTest, SeekFromTheEndSeeksTheDriveToAWordBoundary) {
    int slot = File_Open("f.bin", FILE_MODE_READ);
    struct {
        int offset, position, driveSeek;
    } cases[] = {{-4, 96, 96}, {-3, 97, 96}};
    for (auto c : cases) {
        DVDHostResetStats();
        EXPECT_EQ(File_Seek(slot, c.offset, FILE_SEEK_END), -1);
        EXPECT_EQ(File_GetPosition(slot), c.position);
        EXPECT_EQ(File_GetLastCount(slot), c.position);
        DVDHostStats st = DVDHostGetStats();
        ASSERT_EQ(st.seeks, 1);
        EXPECT_EQ(st.log[0].offset, c.driveSeek);
    }
    File_Seek(slot, -6, FILE_SEEK_CUR);
    EXPECT_EQ(File_GetPosition(slot), 91);
    // Too far back: the drive refuses the seek and a read there fails.
    File_Seek(slot, -200, FILE_SEEK_CUR);
    EXPECT_EQ(File_GetPosition(slot), -109);
    EXPECT_NE(File_GetError(slot), 0);
    unsigned char* buf = (unsigned char*)Aligned(32);
    EXPECT_EQ(File_Read(slot, buf, 4, 32), DVD_RESULT_FATAL_ERROR);
    File_Close(slot);
}

TEST_F(FileTest, TwentySlotsAtMostAndTheLowestFreeSlotIsReused) {
    std::vector<int> slots;
    for (int i = 0; i < FILE_MAX_SLOTS; i++) {
        int s = File_Open("f.bin", FILE_MODE_READ);
        ASSERT_EQ(s, i);
        slots.push_back(s);
    }
    EXPECT_EQ(File_Open("f.bin", FILE_MODE_READ), -1);
    File_Close(3);
    File_Sync(3, 0);
    while (File_GetQueuedJobs() != 0) OSYieldThread();
    EXPECT_EQ(File_Open("f.bin", FILE_MODE_READ), 3);
    for (int s : slots) File_Close(s);
}

TEST_F(FileTest, FailedOpensAndBadSlotsAreRefused) {
    EXPECT_EQ(File_Open("missing.bin", FILE_MODE_READ), -1);
    EXPECT_EQ(File_Open("../f.bin", FILE_MODE_READ), -1);
    char buf[32];
    for (int bad : {-1, 20, 7}) {
        EXPECT_EQ(File_Read(bad, buf, 4, 32), -1);
        EXPECT_EQ(File_Seek(bad, 0, 0), -1);
        EXPECT_EQ(File_IsBusy(bad), 0);
    }
    EXPECT_EQ(File_Length("f.bin"), 100);
    EXPECT_EQ(File_Length("sub\\none"), 0);
}

TEST_F(FileTest, AsynchronousReadIsBusyUntilTheThreadHasRead) {
    int slot = File_Open("f.bin", FILE_MODE_READ_ASYNC);
    ASSERT_GE(slot, 0);
    unsigned char* buf = (unsigned char*)Aligned(64);
    // Hold the drive so the read cannot finish yet.
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    EXPECT_EQ(File_Read(slot, buf, 50, 64), 0);
    EXPECT_EQ(File_IsBusy(slot), 1);
    EXPECT_EQ(File_IsAnyBusy(), 1);
    DVDHostSetDriveStatus(DVD_STATE_END);
    File_Sync(slot, 0);
    EXPECT_EQ(File_IsBusy(slot), 0);
    EXPECT_EQ(File_GetLastCount(slot), 50);
    EXPECT_EQ(memcmp(buf, data.data(), 50), 0);
    File_Close(slot);
}

TEST_F(FileTest, AsynchronousSlotTakesNewJobsWhileTheThreadFailsOne) {
    // The caller queues the second read while the thread is still recording
    // the failure of the first one on the same slot.
    int slot = File_Open("f.bin", FILE_MODE_READ_ASYNC);
    ASSERT_GE(slot, 0);
    unsigned char* first = (unsigned char*)Aligned(32);
    unsigned char* second = (unsigned char*)Aligned(32);
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    DVDHostInjectReadErrors(1, DVD_RESULT_FATAL_ERROR);
    EXPECT_EQ(File_Read(slot, first, 10, 32), 0);
    DVDHostResetStats();
    DVDHostSetDriveStatus(DVD_STATE_END);
    while (DVDHostGetStats().reads == 0) OSYieldThread();
    EXPECT_EQ(File_Read(slot, second, 10, 32), 0);
    File_Sync(slot, 0);
    // The failed read left the position alone; the second read took its bytes.
    EXPECT_EQ(File_GetLastCount(slot), 10);
    EXPECT_EQ(File_GetPosition(slot), 10);
    EXPECT_EQ(memcmp(second, data.data(), 10), 0);
    File_Close(slot);
}

// Headless runs: what a frame sees of its reads does not depend on when the
// job thread gets to run.
TEST_F(FileTest, InLockstepQueuedReadsFinishAtTheRetraceOrWhereTheCallerWaits) {
    File_SetLockstep(true);
    int slot = File_Open("f.bin", FILE_MODE_READ_ASYNC);
    ASSERT_GE(slot, 0);
    unsigned char* buf = (unsigned char*)Aligned(64);
    EXPECT_EQ(File_Read(slot, buf, 50, 64), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(File_GetQueuedJobs(), 1);  // the thread did not take it on its own
    VIWaitForRetrace();
    EXPECT_EQ(File_GetQueuedJobs(), 0);
    EXPECT_EQ(memcmp(buf, data.data(), 50), 0);
    // Two more reads: both are done once the caller asks after the slot (a
    // loop that polls would otherwise never see them finish).
    EXPECT_EQ(File_Read(slot, buf, 10, 32), 0);
    EXPECT_EQ(File_Read(slot, buf + 32, 10, 32), 0);
    EXPECT_EQ(File_GetQueuedJobs(), 2);
    EXPECT_EQ(File_IsBusy(slot), 0);
    EXPECT_EQ(memcmp(buf + 32, data.data() + 60, 10), 0);
    // A drive waiting for the disc holds its job; the retrace goes on.
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    EXPECT_EQ(File_Read(slot, buf, 10, 32), 0);
    VIWaitForRetrace();
    EXPECT_EQ(File_IsBusy(slot), 1);
    EXPECT_EQ(File_IsAnyBusy(), 1);
    DVDHostSetDriveStatus(DVD_STATE_END);
    File_Settle();
    EXPECT_EQ(File_IsBusy(slot), 0);
    // So does a slow drive: the reads it lets through are done, the one it
    // holds stays queued.
    DVDHostHoldReads(1);
    EXPECT_EQ(File_Read(slot, buf, 10, 32), 0);
    EXPECT_EQ(File_Read(slot, buf + 32, 10, 32), 0);
    EXPECT_EQ(File_IsBusy(slot), 1);
    VIWaitForRetrace();
    EXPECT_EQ(File_IsBusy(slot), 1);
    DVDHostHoldReads(-1);
    EXPECT_EQ(File_IsBusy(slot), 0);
    File_SetLockstep(false);
    File_Close(slot);
}

TEST_F(FileTest, SeventeenthQueuedJobWaitsForRoomAndIsNotWrittenOver) {
    int slot = File_Open("f.bin", FILE_MODE_READ_ASYNC);
    ASSERT_GE(slot, 0);
    const int reads = FILE_MAX_JOBS + 1;
    unsigned char* buf = (unsigned char*)Aligned(32 * reads);
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    // The first read holds the thread; the ring fills up behind it.
    for (int i = 0; i < FILE_MAX_JOBS; i++) EXPECT_EQ(File_Read(slot, buf + 32 * i, 1, 32), 0);
    ASSERT_EQ(File_GetQueuedJobs(), FILE_MAX_JOBS);
    EXPECT_EQ(File_IsBusy(slot), FILE_MAX_JOBS);
    // The seventeenth waits, running the idle function (here it gives the
    // disc back, as the disc-error watch would see it come back).
    gIdleRuns = 0;
    OSSetIdleFunction(GiveTheDiscBack, nullptr, nullptr, 0);
    EXPECT_EQ(File_Read(slot, buf + 32 * FILE_MAX_JOBS, 1, 32), 0);
    OSSetIdleFunction(nullptr, nullptr, nullptr, 0);
    EXPECT_GT(gIdleRuns, 0);
    File_Sync(slot, 0);
    // Every queued read ran, in order: read i saw byte i.
    for (int i = 0; i < reads; i++) EXPECT_EQ(buf[32 * i], data[(size_t)i]) << i;
    File_Close(slot);
}

TEST_F(FileTest, DriveErrorIsTheReadResultAndThePositionStays) {
    int slot = File_Open("f.bin", FILE_MODE_READ);
    unsigned char* buf = (unsigned char*)Aligned(32);
    DVDHostInjectReadErrors(1, DVD_RESULT_FATAL_ERROR);
    EXPECT_EQ(File_Read(slot, buf, 10, 32), DVD_RESULT_FATAL_ERROR);
    EXPECT_EQ(File_GetError(slot), DVD_RESULT_FATAL_ERROR);
    EXPECT_EQ(File_GetPosition(slot), 0);
    EXPECT_EQ(File_Read(slot, buf, 10, 32), 10);
    File_Close(slot);
}

TEST_F(FileTest, WriteModesAcceptWritesAndTouchNothing) {
    int slot = File_Open("out.txt", FILE_MODE_WRITE);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(File_Write(slot, "abc", 3), 0);
    File_Close(slot);
    File_Sync(slot, 0);
    EXPECT_FALSE(std::filesystem::exists(disc + "/out.txt"));
    EXPECT_EQ(QVArchive_Save("dump.txt", false, "x", 1), 0);
}

}  // namespace
