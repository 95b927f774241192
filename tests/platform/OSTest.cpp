/*
 * Checks the host's version of the console's system calls: clock, calendar, alarms, threads,
 * interrupt lock, callbacks, ways to exit and heap, and also the command line options. Time is
 * simulated and moves when OSHostAdvanceTime is called, which runs due alarms on the way, so
 * timing results do not depend on the speed of the machine. The OSFake fixture resets the shared
 * OS state before and after its tests. The option tests put the global gHostOptions back to its
 * defaults themselves.
 */
#include "platform/OS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csetjmp>
#include <vector>

#include "platform/Host.h"
#include "platform/HostScreenshot.h"
#include "platform/MEM.h"

namespace {

class OSFake : public ::testing::Test {
protected:
    void SetUp() override { OSHostReset(); }
    void TearDown() override { OSHostReset(); }
};

TEST_F(OSFake, ClockMovesOnlyWhenAdvanced) {
    OSTime t0 = OSGetTime();
    EXPECT_EQ(OSGetTime(), t0);
    OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
    EXPECT_EQ(OSGetTime() - t0, OS_TIMER_CLOCK / 60);
    // The tick is the time cut down to its low bits; the two reads agree because the clock stands
    // still between them.
    EXPECT_EQ(OSGetTick(), (OSTick)(u64)OSGetTime());
}

TEST_F(OSFake, CalendarRoundTrip) {
    OSCalendarTime ct;
    OSTicksToCalendarTime(0, &ct);
    EXPECT_EQ(ct.year, 2000);
    EXPECT_EQ(ct.mon, 0);
    EXPECT_EQ(ct.mday, 1);
    EXPECT_EQ(ct.wday, 6);  // a Saturday
    OSCalendarTime in = {45, 30, 13, 29, 1, 2024, 0, 0, 250, 0};  // 2024-02-29 13:30:45.250
    OSTime t = OSCalendarTimeToTicks(&in);
    OSTicksToCalendarTime(t, &ct);
    EXPECT_EQ(ct.year, 2024);
    EXPECT_EQ(ct.mon, 1);
    EXPECT_EQ(ct.mday, 29);
    EXPECT_EQ(ct.hour, 13);
    EXPECT_EQ(ct.min, 30);
    EXPECT_EQ(ct.sec, 45);
    EXPECT_EQ(ct.msec, 250);
    // Counted from 0: 31 days of January plus 28 of February. The input left this field 0, so it
    // is worked out from the date.
    EXPECT_EQ(ct.yday, 59);
}

std::vector<int> gFired;
void AlarmA(OSAlarm*, OSContext*) { gFired.push_back(1); }
void AlarmB(OSAlarm*, OSContext*) { gFired.push_back(2); }

TEST_F(OSFake, AlarmsFireInOrderAsTheClockAdvances) {
    gFired.clear();
    OSAlarm once, periodic;
    OSCreateAlarm(&once);
    OSCreateAlarm(&periodic);
    const OSTime ms = OSMillisecondsToTicks(1);
    // Takes an absolute first time and then a period, while OSSetAlarm below takes a delay from
    // now.
    OSSetPeriodicAlarm(&periodic, OSGetTime() + 10 * ms, 10 * ms, AlarmB);
    OSSetAlarm(&once, 15 * ms, AlarmA);
    OSHostAdvanceTime(9 * ms);
    EXPECT_TRUE(gFired.empty());
    OSHostAdvanceTime(26 * ms);  // now at 35 ms: B at 10, A at 15, B at 20, B at 30
    EXPECT_EQ(gFired, (std::vector<int>{2, 1, 2, 2}));
    OSCancelAlarm(&periodic);
    // Without the cancel, AlarmB would run ten more times, at 40 to 130 ms.
    OSHostAdvanceTime(100 * ms);
    EXPECT_EQ(gFired.size(), 4u);
}

OSTime gSeenAt;
void RecordTime(OSAlarm*, OSContext*) { gSeenAt = OSGetTime(); }

TEST_F(OSFake, AlarmSeesItsOwnFireTime) {
    OSAlarm a;
    OSCreateAlarm(&a);
    OSTime start = OSGetTime();
    OSSetAlarm(&a, 1000, RecordTime);
    // One jump past the alarm: the clock stands at +1000 while the handler runs, then goes on to
    // +5000.
    OSHostAdvanceTime(5000);
    EXPECT_EQ(gSeenAt, start + 1000);
    EXPECT_EQ(OSGetTime(), start + 5000);
}

void* CountUp(void* p) {
    auto* sem = (OSSemaphore*)p;
    // Three signals match the three waits in the test, which leaves the count at 0.
    for (int i = 0; i < 3; i++) OSSignalSemaphore(sem);
    return (void*)42;
}

TEST_F(OSFake, ThreadsStartSuspendedAndSemaphoresCount) {
    OSSemaphore sem;
    OSInitSemaphore(&sem, 0);
    OSThread th;
    ASSERT_TRUE(OSCreateThread(&th, CountUp, &sem, nullptr, 4096, 15, 0));
    EXPECT_TRUE(OSIsThreadSuspended(&th));
    // Returns the suspend count from before the call: 1, set at creation, so the thread now runs.
    EXPECT_EQ(OSResumeThread(&th), 1);
    // Each wait blocks until a signal is there, so it does not matter which thread gets ahead.
    for (int i = 0; i < 3; i++) OSWaitSemaphore(&sem);
    void* result = nullptr;
    // Joining must come before the checks below and before the semaphore is destroyed, since only
    // then has the thread finished with it.
    EXPECT_TRUE(OSJoinThread(&th, &result));
    EXPECT_EQ(result, (void*)42);
    EXPECT_TRUE(OSIsThreadTerminated(&th));
    EXPECT_EQ(OSTryWaitSemaphore(&sem), 0);
    EXPECT_EQ(OSGetSemaphoreCount(&sem), 0);
    // Priorities run from 0 to 31, so 32 is refused.
    EXPECT_FALSE(OSCreateThread(&th, CountUp, &sem, nullptr, 4096, 32, 0));
    OSHostDestroySemaphore(&sem);
    EXPECT_TRUE(OSHostIsMainThread());
    EXPECT_NE(OSGetCurrentThread(), nullptr);
}

TEST_F(OSFake, InterruptLockNests) {
    BOOL a = OSDisableInterrupts();
    BOOL b = OSDisableInterrupts();
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    // Each call returned the state it found, so they are undone in reverse: b keeps interrupts
    // off, a turns them on again.
    OSRestoreInterrupts(b);
    OSRestoreInterrupts(a);
    EXPECT_TRUE(OSEnableInterrupts());
}

int gPower = 0, gReset = 0;
TEST_F(OSFake, PowerAndResetCallbacks) {
    gPower = gReset = 0;
    OSHostRaisePower();  // nothing registered: nothing happens
    OSSetPowerCallback([] { gPower++; });
    OSSetResetCallback([] { gReset++; });
    OSHostRaisePower();
    OSHostRaiseReset();
    OSHostRaiseReset();
    // One and not two: the press raised before registration was not kept for later.
    EXPECT_EQ(gPower, 1);
    EXPECT_EQ(gReset, 2);
}

TEST(OSExitDeathTest, WaysOutHaveTheirCodes) {
    // EXPECT_EXIT runs the call in a child process, so the test program survives and can compare
    // the exit code.
    EXPECT_EXIT(OSShutdownSystem(), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(OSRestart(0), ::testing::ExitedWithCode(10), "");
    EXPECT_EXIT(OSReturnToMenu(), ::testing::ExitedWithCode(11), "");
    EXPECT_EXIT(OSReturnToDataManager(), ::testing::ExitedWithCode(12), "");
    EXPECT_EXIT(OSFatal({255, 255, 255, 255}, {40, 0, 0, 255}, "disc broke"), ::testing::ExitedWithCode(70),
                "disc broke");
}

// The ways out end the process with _exit, past the leak checker's own run
// at exit; under the address sanitizer the exit runs it, so memory that no
// one can reach any more fails the run even though the game said "shutdown".
#if defined(__SANITIZE_ADDRESS__)
// Blocks whose last pointers are gone; the stack they passed through is
// overwritten after, so no stale copy keeps them reachable.
[[gnu::noinline]] void LoseMemory() {
    for (int i = 0; i < 16; i++) {
        // The volatile pointer keeps the compiler from dropping the allocation; each turn then
        // loses the block of the turn before.
        char* volatile lost = new char[64];
        lost[0] = 1;
    }
}
// Kept out of line so that its own frame covers the stack LoseMemory has just left; it must be
// called directly after it.
[[gnu::noinline]] void ScrubStack() {
    volatile char pad[8192];
    for (char& c : const_cast<char(&)[8192]>(pad)) c = 0;
}
#endif

TEST(OSExitDeathTest, AWayOutReportsLostMemoryUnderTheSanitizer) {
#if defined(__SANITIZE_ADDRESS__)
    // OSShutdownSystem exits with 0 when nothing is lost; the leak report makes it 1.
    EXPECT_EXIT(
        {
            LoseMemory();
            ScrubStack();
            OSShutdownSystem();
        },
        ::testing::ExitedWithCode(1), "LeakSanitizer: detected memory leaks");
#else
    GTEST_SKIP() << "the leak checker comes with the address sanitizer";
#endif
}

TEST(ExpHeap, AllocFreeAndLargestBlock) {
    std::vector<char> mem(4096 + 64);
    MEMHeapHandle h = MEMCreateExpHeap(mem.data(), 4096);
    u32 all = MEMGetAllocatableSizeForExpHeapEx(h, 4);
    // The heap's own bookkeeping may take at most 96 of the 4096 bytes.
    EXPECT_GE(all, 4000u);
    void* a = MEMAllocFromExpHeapEx(h, 1000, 32);
    void* b = MEMAllocFromExpHeapEx(h, 1000, -32);  // from the top
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((uintptr_t)a % 32, 0u);
    EXPECT_GT((uintptr_t)b, (uintptr_t)a);
    // With two blocks of 1000 bytes in use, at most 2096 bytes are left.
    EXPECT_EQ(MEMAllocFromExpHeapEx(h, 4000, 4), nullptr);
    MEMFreeToExpHeap(h, a);
    MEMFreeToExpHeap(h, b);
    // Getting the full size back shows that the freed blocks were joined into one again.
    EXPECT_EQ(MEMGetAllocatableSizeForExpHeapEx(h, 4), all);
    MEMDestroyExpHeap(h);
}

TEST(HostOptions, ParsesAndRejects) {
    const char* args[] = {"game",   "--disc=d",       "level=x",          "--frames=10",
                          "--realtime", "sound-", "--mem-factor=3", "--screenshot=out", "--screenshot-every=5"};
    char* argv[10];
    int argc = 0;
    std::string err;
    ASSERT_TRUE(Host_ParseOptions(9, (char**)args, &argc, argv, &err)) << err;
    // Arguments without leading dashes belong to the game and pass through in order: game, level=x
    // and sound-.
    EXPECT_EQ(argc, 3);
    EXPECT_STREQ(argv[1], "level=x");
    EXPECT_STREQ(argv[2], "sound-");
    EXPECT_EQ(gHostOptions.disc, "d");
    EXPECT_EQ(gHostOptions.frames, 10);
    EXPECT_TRUE(gHostOptions.realtime);
    EXPECT_EQ(gHostOptions.memFactor, 3);
    EXPECT_EQ(gHostOptions.screenshot, "out");
    EXPECT_EQ(gHostOptions.screenshotEvery, 5);
    const char* bad[][2] = {{"game", "--bogus"},         {"game", "--frames=abc"},         {"game", "--disc="},
                            {"game", "--mem-factor=0"}, {"game", "--screenshot-every=0"}, {"game", "--screenshot="}};
    for (auto& b : bad) {
        EXPECT_FALSE(Host_ParseOptions(2, (char**)b, &argc, argv, &err)) << b[1];
        EXPECT_FALSE(err.empty());
    }
    // The options are global and would carry over into later tests.
    gHostOptions = HostOptions();
}

// Frames kept as screenshots by a list, and with --draw-kept the frames the
// rasteriser draws: each kept frame and the two before it.
TEST(HostOptions, ScreenshotListPicksTheKeptAndDrawnFrames) {
    const char* args[] = {"game", "--screenshot=out", "--screenshot-at=7,3", "--draw-kept"};
    char* argv[5];
    int argc = 0;
    std::string err;
    ASSERT_TRUE(Host_ParseOptions(4, (char**)args, &argc, argv, &err)) << err;
    EXPECT_EQ(gHostOptions.screenshotAt, (std::vector<long>{7, 3}));
    EXPECT_TRUE(gHostOptions.drawKept);
    Host_ResetFrameCount();
    std::string kept, drawn;
    for (long frame = 1; frame <= 9; frame++) {
        kept += Screenshot_Kept(frame) ? '1' : '0';
        // Screenshot_Draws goes by the running frame count, so it must be asked before
        // Host_CountFrame moves on.
        drawn += Screenshot_Draws() ? '1' : '0';  // while frame `frame` is drawn
        Host_CountFrame();
    }
    EXPECT_EQ(kept, "001000100");
    // Frames 1 to 3 lead up to kept frame 3, and 5 to 7 to kept frame 7; 4, 8 and 9 are skipped.
    EXPECT_EQ(drawn, "111011100");
    // Without --draw-kept every frame is drawn; without a folder none is kept.
    gHostOptions.drawKept = false;
    // The count is now past the last kept frame, so only the cleared option can make this true.
    EXPECT_TRUE(Screenshot_Draws());
    gHostOptions.screenshot.clear();
    EXPECT_FALSE(Screenshot_Kept(3));
    Host_ResetFrameCount();
    // An empty third entry means two arguments. The last row needs three, because it pairs two
    // options that exclude each other.
    const char* bad[][3] = {{"game", "--screenshot-at=", ""},      {"game", "--screenshot-at=5,,6", ""},
                            {"game", "--screenshot-at=0", ""},     {"game", "--screenshot-at=5,x", ""},
                            {"game", "--screenshot-at=4,", ""},    {"game", "--screenshot-at=4", "--screenshot-every=2"}};
    for (auto& b : bad) {
        EXPECT_FALSE(Host_ParseOptions(b[2][0] ? 3 : 2, (char**)b, &argc, argv, &err)) << b[1] << " " << b[2];
        EXPECT_FALSE(err.empty());
    }
    gHostOptions = HostOptions();
}

}  // namespace
