/*
 * Emulates the console's clock, threads, semaphores, interrupt lock, alarms and ways out on top of
 * host threads. Time comes either from a fake clock that moves when told to or, after
 * OSHostInit(true), from the host's steady clock, and alarms are compared against that time. An
 * armed alarm waits in one sorted list until a pump, an advance of the fake clock or the realtime
 * timer thread fires it, with its handler run under the interrupt lock. Threads are suspended
 * cooperatively: they stop at the calls that check for it. The main thread runs the idle function
 * while it sleeps or waits on a semaphore.
 */
#include "platform/OS.h"

#include "platform/Host.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// ---------------------------------------------------------------------------
// Clock

namespace {

// Headless runs start at a fixed calendar time so that runs repeat exactly:
// 2026-01-01 12:00:00, counted from the console's epoch 2000-01-01.
constexpr OSTime kFakeEpochSeconds = (OSTime)9497 * 86400 + 12 * 3600;


const std::thread::id sMainThreadId = std::this_thread::get_id();

// The OS module's state, made on first use (static initialisers of other
// files may already call in) and never destroyed, since the job and timer
// threads outlive static destruction. What is per thread (the interrupt lock
// depth, the current thread, the idle flag) stays thread_local, and the main
// thread's id is fixed when the program starts.
struct TimerWake {
    // Guards `changes`. The timer thread does not take the interrupt lock while holding this one,
    // because an alarm handler that sets an alarm takes the two in the opposite order.
    std::mutex m;
    std::condition_variable cv;
    u64 changes = 0;  // alarms set since the timer thread last looked
};

// The alarm list and the power and reset callbacks are changed with intLock held. The clock
// settings that threads read without a lock are atomics.
struct OSModule {
    // Clock.
    std::atomic<OSTime> fakeTime{kFakeEpochSeconds * OS_TIMER_CLOCK};
    std::atomic<OSTime> readStep{0};  // how far each read moves the fake clock
    std::atomic<bool> realtime{false};
    // The tick count that belongs to realtimeStart: realtime continues from where the fake clock
    // stood, without a jump.
    OSTime realtimeBase = 0;
    std::chrono::steady_clock::time_point realtimeStart;
    // Interrupts: one recursive lock that every callback also takes.
    std::recursive_mutex intLock;
    // Thread records live as long as the program, as the console's do.
    std::mutex threadsMutex;
    std::vector<OSThreadImpl*> allThreads;
    // Alarms, armed ones sorted by fire time; the realtime timer thread
    // sleeps until the first is due, and setting an alarm wakes it.
    OSAlarm* alarms = nullptr;
    std::thread* timerThread = nullptr;
    std::atomic<bool> timerStop{false};
    TimerWake timer;
    // Callbacks and the ways out.
    std::vector<OSHostExitHook> exitHooks;
    OSHostExitHandler exitHandler = nullptr;
    OSPowerCallback powerCallback = nullptr;
    OSResetCallback resetCallback = nullptr;
    OSIdleFunction idle = nullptr;
    void* idleParam = nullptr;
};

OSModule& OS() {
    static OSModule* module = new OSModule;
    return *module;
}


// How many times this thread holds intLock. A recursive mutex cannot be asked for its depth, so it
// is counted here, and 0 means that interrupts are enabled for this thread.
thread_local int tIntDepth = 0;

}  // namespace

OSTime OSGetTime() {
    if (OS().realtime.load()) {
        auto d = std::chrono::steady_clock::now() - OS().realtimeStart;
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
        return OS().realtimeBase + OSNanosecondsToTicks(ns);
    }
    const OSTime step = OS().readStep.load();
    // fetch_add gives the value before the step, so the step is added again: with a step of 10 and
    // the clock at 100, the read returns 110 and leaves the clock at 110.
    return step ? OS().fakeTime.fetch_add(step) + step : OS().fakeTime.load();
}

OSTick OSGetTick() { return (OSTick)(u64)OSGetTime(); }

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long DaysFromCivil(long y, unsigned m, unsigned d) {
    // January and February count as the last months of the year before, so a leap day falls at the
    // very end of the counted year. 2000-01-01 is handled as year 1999, giving era 4 and year 399
    // of that era.
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = (unsigned)(y - era * 400);
    // Days since 1 March. The -3 wraps in unsigned arithmetic and still yields m - 3. For 1
    // January the month index is 10 and the result is (1530 + 2) / 5 + 1 - 1 = 306.
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 2000-01-01: 4 * 146097 + 146037 - 719468 = 10957.
    return era * 146097 + (long)doe - 719468;
}

void CivilFromDays(long z, long* y, unsigned* m, unsigned* d) {
    z += 719468;
    // Division truncates toward zero, so negative day numbers are shifted first to round down;
    // this keeps `doe` within 0 to 146096.
    long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = (unsigned)(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the corrections it would come out as 400.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long yy = (long)yoe + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index counted from March. Day 306 gives 1532 / 153 = 10, which becomes 1 January, and
    // the year then goes up by one to undo the shift made in DaysFromCivil.
    unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = yy + (*m <= 2);
}

// 10957, the offset between day counts from 2000 and day counts from 1970.
const long kEpochDays = DaysFromCivil(2000, 1, 1);

}  // namespace

// Splits ticks into days, second of the day and a rest below one second, rounding down at each
// split so that times before 2000 work too. Tick -1 becomes second -1, then day -1 with second
// 86399: 1999-12-31 23:59:59.
void OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* out) {
    OSTime secs = ticks / OS_TIMER_CLOCK;
    OSTime rem = ticks % OS_TIMER_CLOCK;
    if (rem < 0) {
        rem += OS_TIMER_CLOCK;
        secs -= 1;
    }
    long days = (long)(secs / 86400);
    long sod = (long)(secs % 86400);
    if (sod < 0) {
        sod += 86400;
        days -= 1;
    }
    long y;
    unsigned m, d;
    CivilFromDays(days + kEpochDays, &y, &m, &d);
    out->year = (int)y;
    // Months run from 0 to 11, while mday starts at 1 and yday at 0.
    out->mon = (int)m - 1;
    out->mday = (int)d;
    out->hour = (int)(sod / 3600);
    out->min = (int)(sod / 60 % 60);
    out->sec = (int)(sod % 60);
    // Counts from Sunday as 0. For 2000-01-01, (10957 + 4) % 7 = 6, a Saturday. The remainder is
    // negative for some days before 1970, hence the correction on the next line.
    long wd = (days + kEpochDays + 4) % 7;  // 1970-01-01 was a Thursday
    out->wday = (int)(wd < 0 ? wd + 7 : wd);
    out->yday = (int)(days + kEpochDays - DaysFromCivil(y, 1, 1));
    OSTime us = OSTicksToMicroseconds(rem);
    out->msec = (int)(us / 1000);
    // The part below a millisecond, not the whole fraction: 1234 microseconds give msec 1 and usec
    // 234.
    out->usec = (int)(us % 1000);
}

// The inverse of OSTicksToCalendarTime. wday and yday are not read, and hours, minutes and seconds
// are simply added up, so 90 minutes count as 5400 seconds.
OSTime OSCalendarTimeToTicks(const OSCalendarTime* in) {
    long days = DaysFromCivil(in->year, (unsigned)in->mon + 1, (unsigned)in->mday) - kEpochDays;
    OSTime secs = (OSTime)days * 86400 + in->hour * 3600 + in->min * 60 + in->sec;
    return secs * OS_TIMER_CLOCK + OSMicrosecondsToTicks((OSTime)in->msec * 1000 + in->usec);
}

// ---------------------------------------------------------------------------
// Threads

struct OSThreadImpl {
    // Guards the suspend count, the state flags and the result once the thread is running. `cv`
    // announces both a resume and the end of the thread, so each waiter checks its own condition
    // again.
    std::mutex m;
    std::condition_variable cv;
    // A new thread starts out suspended, so creating it runs nothing until OSResumeThread brings
    // this count to 0.
    int suspendCount = 1;
    bool started = false;
    bool terminated = false;
    bool detached = false;
    void* result = nullptr;
    OSThreadStartFunction func = nullptr;
    void* param = nullptr;
    std::thread thread;
};

namespace {

// Set by ThreadEntry for threads made through OSCreateThread; it stays null on the main thread and
// on the timer thread.
thread_local OSThread* tCurrentThread = nullptr;

// The main thread's record, built on first use because static initialisers may ask for it. It is
// already running, so its suspend count and started flag are changed from the defaults of a new
// thread.
OSThread& MainThread() {
    static OSThread t = {new OSThreadImpl, 16, "main"};
    static bool init = [] {
        t.impl->suspendCount = 0;
        t.impl->started = true;
        return true;
    }();
    (void)init;
    return t;
}

// Blocks the calling thread while it is suspended.
void HonourSuspend() {
    OSThread* self = OSGetCurrentThread();
    // A host thread without a record, such as the timer thread, cannot be suspended and passes
    // straight through.
    if (!self || !self->impl) return;
    std::unique_lock<std::mutex> lock(self->impl->m);
    self->impl->cv.wait(lock, [&] { return self->impl->suspendCount <= 0; });
}

void ThreadEntry(OSThread* t) {
    tCurrentThread = t;
    // Catches a suspend that arrives between the resume that started the thread and its first
    // instruction.
    HonourSuspend();
    void* r = t->impl->func(t->impl->param);
    std::lock_guard<std::mutex> lock(t->impl->m);
    // The result is stored before the flag and under the same lock, so a joiner that sees
    // `terminated` also sees the result.
    t->impl->result = r;
    t->impl->terminated = true;
    t->impl->cv.notify_all();
}

}  // namespace

// Makes the record but no host thread yet; that happens in the first OSResumeThread to reach 0.
// The host thread has its own stack, so `stack` and `stackSize` are not read. A null thread or
// function, or a priority out of range, gives FALSE and leaves `thread` untouched.
BOOL OSCreateThread(OSThread* thread, OSThreadStartFunction func, void* param, void* stack,
                    u32 stackSize, OSPriority priority, u16 attr) {
    if (!thread || !func || priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX) return FALSE;
    thread->impl = new OSThreadImpl;
    {
        std::lock_guard<std::mutex> lock(OS().threadsMutex);
        OS().allThreads.push_back(thread->impl);
    }
    thread->priority = priority;
    thread->name = nullptr;
    thread->impl->func = func;
    thread->impl->param = param;
    thread->impl->detached = (attr & OS_THREAD_ATTR_DETACH) != 0;
    return TRUE;
}

// Lowers the suspend count, not below 0, and returns the count before the call. A fresh thread
// goes from 1 to 0 and is started; after a later suspend to 1, the next resume merely wakes it,
// because `started` is already set.
s32 OSResumeThread(OSThread* thread) {
    OSThreadImpl* t = thread->impl;
    s32 before;
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(t->m);
        before = t->suspendCount;
        if (t->suspendCount > 0) t->suspendCount--;
        if (t->suspendCount == 0 && !t->started) {
            t->started = true;
            start = true;
        }
        t->cv.notify_all();
    }
    if (start) {
        t->thread = std::thread(ThreadEntry, thread);
        // The host handle is let go at once: OSJoinThread waits on the record's condition variable
        // instead of joining the std::thread.
        t->thread.detach();
    }
    return before;
}

// Suspends nest: two of them need two resumes. Another thread keeps running until it next reaches
// HonourSuspend, through a yield, a sleep or a semaphore wait.
s32 OSSuspendThread(OSThread* thread) {
    OSThreadImpl* t = thread->impl;
    s32 before;
    {
        std::lock_guard<std::mutex> lock(t->m);
        before = t->suspendCount++;
    }
    // Done after the lock is released, since HonourSuspend takes the same non-recursive mutex.
    if (thread == OSGetCurrentThread()) HonourSuspend();
    return before;
}

BOOL OSIsThreadSuspended(OSThread* thread) {
    std::lock_guard<std::mutex> lock(thread->impl->m);
    return thread->impl->suspendCount > 0;
}

BOOL OSIsThreadTerminated(OSThread* thread) {
    std::lock_guard<std::mutex> lock(thread->impl->m);
    return thread->impl->terminated;
}

void OSYieldThread() {
    HonourSuspend();
    std::this_thread::yield();
}

// Null for host threads that neither OSCreateThread nor the program's start made, so callers must
// allow for that.
OSThread* OSGetCurrentThread() {
    if (tCurrentThread) return tCurrentThread;
    if (std::this_thread::get_id() == sMainThreadId) return &MainThread();
    return nullptr;
}

// Waits for the thread function to return. A detached thread or one that was never resumed gives
// FALSE at once. The record keeps the result, so joining a finished thread returns immediately.
BOOL OSJoinThread(OSThread* thread, void** result) {
    OSThreadImpl* t = thread->impl;
    if (!t || t->detached || !t->started) return FALSE;
    std::unique_lock<std::mutex> lock(t->m);
    t->cv.wait(lock, [&] { return t->terminated; });
    if (result) *result = t->result;
    return TRUE;
}

// With the fake clock no time passes here: the call gives up the processor and returns, and the
// clock moves by OSHostAdvanceTime or by read steps.
void OSSleepTicks(OSTime ticks) {
    HonourSuspend();
    if (OSHostIsMainThread()) OSHostRunIdle();
    if (OS().realtime.load()) {
        // Ticks to nanoseconds. 8000 * 125000 is 1e9, so OS_TIMER_CLOCK ticks come out as one
        // second, while the product stays far smaller than ticks * 1e9.
        std::this_thread::sleep_for(std::chrono::nanoseconds((ticks * 8000) / (OS_TIMER_CLOCK / 125000)));
    } else {
        std::this_thread::yield();
    }
}

OSPriority OSGetThreadPriority(OSThread* thread) { return thread->priority; }

// ---------------------------------------------------------------------------
// Semaphores

struct OSSemaphoreImpl {
    std::mutex m;
    std::condition_variable cv;
    s32 count = 0;
};

void OSInitSemaphore(OSSemaphore* sem, s32 count) {
    sem->impl = new OSSemaphoreImpl;
    sem->impl->count = count;
}

// No thread may be waiting on the semaphore, as its mutex and condition variable go with it.
void OSHostDestroySemaphore(OSSemaphore* sem) {
    delete sem->impl;
    sem->impl = nullptr;
}

// Takes one unit, blocking while there is none, and returns the count found on entry, so 0 or less
// means that the caller had to wait.
s32 OSWaitSemaphore(OSSemaphore* sem) {
    OSSemaphoreImpl* s = sem->impl;
    HonourSuspend();
    std::unique_lock<std::mutex> lock(s->m);
    s32 before = s->count;
    if (OSHostIsMainThread()) {
        // The main thread's waits run the idle function, as the console does.
        while (s->count <= 0) {
            // Released while the idle function runs, so that it can signal this very semaphore
            // without a deadlock.
            lock.unlock();
            OSHostRunIdle();
            lock.lock();
            // The short timeout brings the loop back to the idle function about every millisecond;
            // a signal ends the wait sooner.
            s->cv.wait_for(lock, std::chrono::milliseconds(1), [&] { return s->count > 0; });
        }
    } else {
        s->cv.wait(lock, [&] { return s->count > 0; });
    }
    s->count--;
    return before;
}

// Does not block. A return above 0 means that a unit was taken; otherwise the count is unchanged.
s32 OSTryWaitSemaphore(OSSemaphore* sem) {
    OSSemaphoreImpl* s = sem->impl;
    std::lock_guard<std::mutex> lock(s->m);
    s32 before = s->count;
    if (s->count > 0) s->count--;
    return before;
}

s32 OSSignalSemaphore(OSSemaphore* sem) {
    OSSemaphoreImpl* s = sem->impl;
    std::lock_guard<std::mutex> lock(s->m);
    s32 before = s->count++;
    s->cv.notify_one();
    return before;
}

s32 OSGetSemaphoreCount(OSSemaphore* sem) {
    std::lock_guard<std::mutex> lock(sem->impl->m);
    return sem->impl->count;
}

// ---------------------------------------------------------------------------
// Interrupts

BOOL OSDisableInterrupts() {
    // Locks before counting. Another thread waits here until the holder has undone all its nested
    // calls, which is what keeps callbacks and guarded sections apart.
    OS().intLock.lock();
    return ++tIntDepth == 1 ? TRUE : FALSE;
}

// Undoes one OSDisableInterrupts of this thread, whatever `level` holds, so the calls must pair up
// one to one on the same thread. Without a hold it changes nothing and returns TRUE.
BOOL OSRestoreInterrupts(BOOL level) {
    BOOL was = tIntDepth == 0;
    if (tIntDepth > 0) {
        tIntDepth--;
        OS().intLock.unlock();
    }
    return was;
}

// Reports whether this thread is outside the interrupt lock; it releases no hold.
BOOL OSEnableInterrupts() { return tIntDepth == 0; }

// ---------------------------------------------------------------------------
// Alarms

namespace {

void WakeTimer() {
    // Without realtime no timer thread is waiting; alarms fire from the pump and advance calls.
    if (!OS().realtime.load()) return;
    TimerWake& t = OS().timer;
    {
        std::lock_guard<std::mutex> lock(t.m);
        // Counted under the mutex, so the timer thread cannot miss the change between testing its
        // condition and falling asleep.
        t.changes++;
    }
    t.cv.notify_one();
}

// The caller holds the interrupt lock. Walking by pointer to the link lets the first alarm be
// removed like any other.
void Unlink(OSAlarm* alarm) {
    for (OSAlarm** p = &OS().alarms; *p; p = &(*p)->next) {
        if (*p == alarm) {
            *p = alarm->next;
            break;
        }
    }
    alarm->next = nullptr;
    alarm->armed = false;
}

// The caller holds the interrupt lock and the alarm must not be linked already. Alarms with equal
// times keep the order in which they were set, because the walk passes equal entries.
void Insert(OSAlarm* alarm) {
    OSAlarm** p = &OS().alarms;
    while (*p && (*p)->fire <= alarm->fire) p = &(*p)->next;
    alarm->next = *p;
    *p = alarm;
    alarm->armed = true;
}

// Fires the first alarm if it is due by `limit`; false when none is.
bool FireOne(OSTime limit) {
    BOOL level = OSDisableInterrupts();
    OSAlarm* a = OS().alarms;
    if (!a || a->fire > limit) {
        OSRestoreInterrupts(level);
        return false;
    }
    // Moves the fake clock up to the alarm's own time, so that its handler reads the moment it was
    // due; the clock is not moved back for an overdue alarm.
    if (!OS().realtime.load() && a->fire > OS().fakeTime.load()) OS().fakeTime.store(a->fire);
    // Unlinked before the handler runs, so the handler can set the same alarm again.
    Unlink(a);
    OSAlarmHandler h = a->handler;
    // Put back before the handler runs, so the handler can cancel it. The period is added to the
    // due time rather than to the present, so nothing drifts: due at 100 with period 10 and a
    // limit of 125, it fires for 100, 110 and 120 and waits at 130.
    if (a->period > 0) {
        a->fire += a->period;
        Insert(a);
    }
    if (h) h(a, nullptr);
    OSRestoreInterrupts(level);
    return true;
}

}  // namespace

// Must not be used on an armed alarm: clearing `next` would cut off the alarms behind it in the
// list.
void OSCreateAlarm(OSAlarm* alarm) {
    alarm->handler = nullptr;
    alarm->fire = 0;
    alarm->period = 0;
    alarm->userData = nullptr;
    alarm->next = nullptr;
    alarm->armed = false;
}

void OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler) {
    BOOL level = OSDisableInterrupts();
    if (alarm->armed) Unlink(alarm);
    alarm->handler = handler;
    alarm->period = 0;
    // `tick` is a delay from now, unlike the start of a periodic alarm, which is an absolute time.
    alarm->fire = OSGetTime() + tick;
    Insert(alarm);
    OSRestoreInterrupts(level);
    WakeTimer();
}

void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler) {
    BOOL level = OSDisableInterrupts();
    if (alarm->armed) Unlink(alarm);
    alarm->handler = handler;
    // A period of 0 marks a one-shot alarm, so the shortest period is one tick.
    alarm->period = period > 0 ? period : 1;
    alarm->fire = start;
    Insert(alarm);
    OSRestoreInterrupts(level);
    WakeTimer();
}

// Handlers run under the interrupt lock, so when another thread cancels, a handler already running
// has finished by the time this returns.
void OSCancelAlarm(OSAlarm* alarm) {
    BOOL level = OSDisableInterrupts();
    if (alarm->armed) Unlink(alarm);
    alarm->handler = nullptr;
    OSRestoreInterrupts(level);
}

void OSSetAlarmUserData(OSAlarm* alarm, void* data) { alarm->userData = data; }
void* OSGetAlarmUserData(const OSAlarm* alarm) { return alarm->userData; }

void OSHostPumpAlarms() {
    // Read once, so alarms that handlers set for later than this moment are left to a later pump.
    OSTime now = OSGetTime();
    while (FireOne(now)) {
    }
}

// Fires what falls due on the way, in order, before settling on the target. From 100 with 50 ticks
// and alarms at 120 and 140, the handlers see 120 and 140 and the clock ends at 150. In realtime
// `ticks` is ignored and what is due is fired.
void OSHostAdvanceTime(OSTime ticks) {
    if (OS().realtime.load()) {
        OSHostPumpAlarms();
        return;
    }
    OSTime target = OS().fakeTime.load() + ticks;
    while (FireOne(target)) {
    }
    OS().fakeTime.store(target);
}

// A negative step counts as 0, which leaves the clock still on reads.
void OSHostSetReadStep(OSTime ticks) { OS().readStep.store(ticks < 0 ? 0 : ticks); }

// ---------------------------------------------------------------------------
// Report output, errors and the ways out

void OSReport(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    vfprintf(stdout, format, ap);
    va_end(ap);
    // Flushed after each report, so the text is out even if the program ends abruptly right
    // afterwards.
    fflush(stdout);
}

namespace {

thread_local bool tInIdle = false;

}  // namespace

// A fatal error, a way out taken by another thread than the main one, or one
// taken while the main thread stands still in the idle function, leaves
// through _exit: the program is not between frames and
// its statics cannot be destroyed safely. _exit skips the leak checker's own
// run at exit; under the address sanitizer it runs here instead, so a run
// that loses memory ends with the checker's report and its failure code.
#if defined(__SANITIZE_ADDRESS__)
extern "C" void __lsan_do_leak_check();
void LeakCheckBeforeExit() { __lsan_do_leak_check(); }
#else
void LeakCheckBeforeExit() {}
#endif

void OSHostAtExit(OSHostExitHook hook) { OS().exitHooks.push_back(hook); }
void OSHostSetExitHandler(OSHostExitHandler handler) { OS().exitHandler = handler; }

void OSHostExit(int code, const char* what) {
    // Hooks run once even if one of them leaves again.
    std::vector<OSHostExitHook> hooks;
    // Emptied before the first hook runs, so a hook that calls OSHostExit again finds none left to
    // run.
    hooks.swap(OS().exitHooks);
    // The last hook registered runs first, so later set-up is undone before what it was built on.
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
    if (code == OSHOST_EXIT_SHUTDOWN && Host_RunFailure() != 0) {
        // A shutdown after a run that could not do what it was asked.
        code = Host_RunFailure();
        printf("OS: %s, %s (exit code %d)\n", what, Host_RunFailureText(), code);
    } else {
        printf("OS: %s (exit code %d)\n", what, code);
    }
    // Flushed by hand, since _exit does not write out buffered output.
    fflush(stdout);
    fflush(stderr);
    // The handler may leave by itself, for example by throwing; if it returns, the process ends
    // below.
    if (OS().exitHandler) OS().exitHandler(code);
    if (code == OSHOST_EXIT_FATAL || tInIdle || !OSHostIsMainThread()) {
        LeakCheckBeforeExit();
        _exit(code);
    }
    // The hooks tore the program down (the game first); the statics go now.
    exit(code);
}

void OSFatal(GXColor fg, GXColor bg, const char* message) {
    fprintf(stderr, "%s", message ? message : "");
    // A newline is added if the text lacks one. The test for an empty message keeps strlen - 1
    // from going below zero.
    if (message && *message && message[strlen(message) - 1] != '\n') fputc('\n', stderr);
    OSHostExit(OSHOST_EXIT_FATAL, "fatal error");
}

void OSPanic(const char* file, int line, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    fprintf(stderr, "OSPanic in %s at line %d: ", file, line);
    vfprintf(stderr, format, ap);
    fputc('\n', stderr);
    va_end(ap);
    OSHostExit(OSHOST_EXIT_FATAL, "fatal error");
}

void OSShutdownSystem() { OSHostExit(OSHOST_EXIT_SHUTDOWN, "shutdown"); }
void OSRestart(u32) { OSHostExit(OSHOST_EXIT_RESTART, "restart"); }
void OSReturnToMenu() { OSHostExit(OSHOST_EXIT_MENU, "return to the console menu"); }
void OSReturnToDataManager() { OSHostExit(OSHOST_EXIT_DATA_MANAGER, "return to the data manager"); }

// Returns the callback it replaces, so the caller can put it back. The lock keeps the change from
// falling into the middle of a raise.
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback) {
    BOOL level = OSDisableInterrupts();
    OSPowerCallback old = OS().powerCallback;
    OS().powerCallback = callback;
    OSRestoreInterrupts(level);
    return old;
}

OSResetCallback OSSetResetCallback(OSResetCallback callback) {
    BOOL level = OSDisableInterrupts();
    OSResetCallback old = OS().resetCallback;
    OS().resetCallback = callback;
    OSRestoreInterrupts(level);
    return old;
}

// The callback runs with interrupts disabled, as alarm handlers do.
void OSHostRaisePower() {
    BOOL level = OSDisableInterrupts();
    if (OS().powerCallback) OS().powerCallback();
    OSRestoreInterrupts(level);
}

void OSHostRaiseReset() {
    BOOL level = OSDisableInterrupts();
    if (OS().resetCallback) OS().resetCallback();
    OSRestoreInterrupts(level);
}

// No thread is made for the idle function, hence the null result: the main thread calls it itself
// from OSSleepTicks and OSWaitSemaphore, outside the interrupt lock unless the caller holds it.
OSThread* OSSetIdleFunction(OSIdleFunction idle, void* param, void* stack, u32 stackSize) {
    OS().idle = idle;
    OS().idleParam = param;
    return nullptr;
}

bool OSHostInIdle() { return tInIdle; }

bool OSHostIsMainThread() { return std::this_thread::get_id() == sMainThreadId; }

void OSHostRunIdle() {
    // An idle function that sleeps or waits comes back here; the flag stops it from calling
    // itself.
    if (!OS().idle || tInIdle || !OSHostIsMainThread()) return;
    // Cleared even when the idle function leaves by a test's exit handler.
    struct InIdle {
        InIdle() { tInIdle = true; }
        ~InIdle() { tInIdle = false; }
    } inIdle;
    OS().idle(OS().idleParam);
}

// ---------------------------------------------------------------------------
// Start-up of the host clock

void OSHostInit(bool realtime) {
    // A second realtime call changes nothing, so there is one timer thread at most.
    if (realtime && !OS().realtime.load()) {
        OS().realtimeBase = OS().fakeTime.load();
        OS().realtimeStart = std::chrono::steady_clock::now();
        // Set after the base and the start time, because OSGetTime reads those two as soon as it
        // sees this flag.
        OS().realtime.store(true);
        OS().timerStop.store(false);
        OS().timerThread = new std::thread([] {
            TimerWake& t = OS().timer;
            while (!OS().timerStop.load()) {
                u64 seen;
                {
                    std::lock_guard<std::mutex> lock(t.m);
                    // Noted before the pump: an alarm set during or after it makes the counts
                    // differ, and the thread looks again instead of sleeping past it.
                    seen = t.changes;
                }
                OSHostPumpAlarms();
                // Asleep until the first alarm falls due, or an alarm is set.
                BOOL level = OSDisableInterrupts();
                const bool any = OS().alarms != nullptr;
                const OSTime next = any ? OS().alarms->fire : 0;
                OSRestoreInterrupts(level);
                auto woken = [&] { return t.changes != seen || OS().timerStop.load(); };
                std::unique_lock<std::mutex> lock(t.m);
                if (!any) {
                    t.cv.wait(lock, woken);
                } else {
                    // Rounded up, so that the alarm is due when the thread wakes;
                    // far-off alarms are looked at again within an hour.
                    const OSTime unit = OS_TIMER_CLOCK / 125000;
                    // Measured from realtimeBase because the wake-up time is built from
                    // realtimeStart. An alarm already overdue gives a moment in the past, and the
                    // wait ends at once.
                    OSTime ahead = next - OS().realtimeBase;
                    // The cap also keeps ahead * 8000 from overflowing for alarms set very far
                    // off.
                    const OSTime limit = OSGetTime() - OS().realtimeBase + OSSecondsToTicks(3600);
                    if (ahead > limit) ahead = limit;
                    // Adding unit - 1 rounds up: if `unit` were 3, one tick would give 8002 / 3 =
                    // 2667 nanoseconds rather than 2666, which would wake the thread just too
                    // early.
                    const auto due = OS().realtimeStart + std::chrono::nanoseconds((ahead * 8000 + unit - 1) / unit);
                    t.cv.wait_until(lock, due, woken);
                }
            }
        });
        OS().timerThread->detach();
    }
    MainThread();
}

bool OSHostIsRealtime() { return OS().realtime.load(); }

int OSHostArmedAlarmCount() {
    BOOL level = OSDisableInterrupts();
    int n = 0;
    for (OSAlarm* a = OS().alarms; a; a = a->next) n++;
    OSRestoreInterrupts(level);
    return n;
}

bool OSHostHasCallbacks() { return OS().powerCallback || OS().resetCallback || OS().idle; }

// Puts back the start state of alarms, callbacks and the fake clock. Alarms are unlinked one by
// one so that their armed flags are cleared and they can be set again. Exit hooks, the exit
// handler and thread records stay.
void OSHostReset() {
    BOOL level = OSDisableInterrupts();
    while (OS().alarms) Unlink(OS().alarms);
    OS().powerCallback = nullptr;
    OS().resetCallback = nullptr;
    OS().idle = nullptr;
    OS().idleParam = nullptr;
    // The realtime clock runs on, as its readings derive from realtimeBase and not from this
    // value.
    if (!OS().realtime.load()) OS().fakeTime.store(kFakeEpochSeconds * OS_TIMER_CLOCK);
    OS().readStep.store(0);
    OSRestoreInterrupts(level);
}
