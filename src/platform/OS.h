#pragma once
// Operating-system services: time, threads, semaphores, the interrupt lock,
// alarms, report output, power/reset callbacks and the ways out of the program.
#include "platform/Types.h"

// ---- time ---------------------------------------------------------------
typedef s64 OSTime;
typedef u32 OSTick;

#define OS_TIMER_CLOCK 60750000LL
#define OS_BUS_CLOCK (OS_TIMER_CLOCK * 4)

#define OSSecondsToTicks(s) ((OSTime)(s) * OS_TIMER_CLOCK)
#define OSMillisecondsToTicks(ms) ((OSTime)(ms) * (OS_TIMER_CLOCK / 1000))
#define OSMicrosecondsToTicks(us) (((OSTime)(us) * (OS_TIMER_CLOCK / 125000)) / 8)
#define OSNanosecondsToTicks(ns) (((OSTime)(ns) * (OS_TIMER_CLOCK / 125000)) / 8000)
#define OSTicksToSeconds(t) ((t) / OS_TIMER_CLOCK)
#define OSTicksToMilliseconds(t) ((t) / (OS_TIMER_CLOCK / 1000))
#define OSTicksToMicroseconds(t) (((t) * 8) / (OS_TIMER_CLOCK / 125000))

OSTime OSGetTime();
OSTick OSGetTick();

// Calendar time; `mon` counts from 0 and `mday` from 1, as the console does.
struct OSCalendarTime {
    int sec, min, hour, mday, mon, year, wday, yday, msec, usec;
};
void OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* out);
// Ticks since the console's epoch (2000-01-01 00:00:00) of a calendar time.
OSTime OSCalendarTimeToTicks(const OSCalendarTime* in);

// ---- threads ------------------------------------------------------------
typedef s32 OSPriority;
struct OSThreadImpl;
struct OSThread {
    OSThreadImpl* impl;
    OSPriority priority;
    const char* name;
};
typedef void* (*OSThreadStartFunction)(void*);

#define OS_PRIORITY_MIN 0
#define OS_PRIORITY_MAX 31
#define OS_THREAD_ATTR_DETACH 0x0001u

// The thread is created suspended; OSResumeThread starts it.
BOOL OSCreateThread(OSThread* thread, OSThreadStartFunction func, void* param, void* stack,
                    u32 stackSize, OSPriority priority, u16 attr);
// Returns the suspend count before the call.
s32 OSResumeThread(OSThread* thread);
// Suspends a thread. The calling thread blocks until resumed; another thread
// stops at its next wait or yield.
s32 OSSuspendThread(OSThread* thread);
BOOL OSIsThreadSuspended(OSThread* thread);
BOOL OSIsThreadTerminated(OSThread* thread);
void OSYieldThread();
OSThread* OSGetCurrentThread();
BOOL OSJoinThread(OSThread* thread, void** result);
void OSSleepTicks(OSTime ticks);
OSPriority OSGetThreadPriority(OSThread* thread);

// ---- semaphores ---------------------------------------------------------
struct OSSemaphoreImpl;
struct OSSemaphore {
    OSSemaphoreImpl* impl;
};
void OSInitSemaphore(OSSemaphore* sem, s32 count);
s32 OSWaitSemaphore(OSSemaphore* sem);
s32 OSTryWaitSemaphore(OSSemaphore* sem);
s32 OSSignalSemaphore(OSSemaphore* sem);
s32 OSGetSemaphoreCount(OSSemaphore* sem);
// Host: releases what OSInitSemaphore took.
void OSHostDestroySemaphore(OSSemaphore* sem);

// ---- interrupts: one recursive lock that every callback also takes ------
BOOL OSDisableInterrupts();
BOOL OSEnableInterrupts();
BOOL OSRestoreInterrupts(BOOL level);

// Holds the interrupt lock for the rest of a scope.
struct OSInterruptScope {
    BOOL level;
    OSInterruptScope() : level(OSDisableInterrupts()) {}
    ~OSInterruptScope() { OSRestoreInterrupts(level); }
    OSInterruptScope(const OSInterruptScope&) = delete;
    OSInterruptScope& operator=(const OSInterruptScope&) = delete;
};

// ---- alarms ---------------------------------------------------------------
struct OSContext;
struct OSAlarm;
typedef void (*OSAlarmHandler)(OSAlarm* alarm, OSContext* context);
struct OSAlarm {
    OSAlarmHandler handler;
    OSTime fire;
    OSTime period;
    void* userData;
    OSAlarm* next;
    bool armed;
};
void OSCreateAlarm(OSAlarm* alarm);
void OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler);
void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler);
void OSCancelAlarm(OSAlarm* alarm);
void OSSetAlarmUserData(OSAlarm* alarm, void* data);
void* OSGetAlarmUserData(const OSAlarm* alarm);

// ---- report output and errors -------------------------------------------
void OSReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void OSFatal(GXColor fg, GXColor bg, const char* message);
[[noreturn]] void OSPanic(const char* file, int line, const char* format, ...);

// ---- power, reset and the ways out --------------------------------------
typedef void (*OSPowerCallback)();
typedef void (*OSResetCallback)();
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback);
OSResetCallback OSSetResetCallback(OSResetCallback callback);

[[noreturn]] void OSShutdownSystem();
[[noreturn]] void OSRestart(u32 resetCode);
[[noreturn]] void OSReturnToMenu();
[[noreturn]] void OSReturnToDataManager();

// The idle function runs while the main thread waits (see OSHostRunIdle).
typedef void (*OSIdleFunction)(void* param);
OSThread* OSSetIdleFunction(OSIdleFunction idle, void* param, void* stack, u32 stackSize);

// ---- host controls ------------------------------------------------------
// Process exit codes of the console's exits.
enum {
    OSHOST_EXIT_SHUTDOWN = 0,
    OSHOST_EXIT_RESTART = 10,
    OSHOST_EXIT_MENU = 11,
    OSHOST_EXIT_DATA_MANAGER = 12,
    OSHOST_EXIT_FATAL = 70,
};

// Starts the clock. Headless (the default) uses a fake clock that only moves
// through OSHostAdvanceTime; realtime follows the host clock and fires alarms
// from a timer thread.
void OSHostInit(bool realtime);
bool OSHostIsRealtime();
// Moves the fake clock on and fires every alarm that falls due, in order.
void OSHostAdvanceTime(OSTime ticks);
// Headless: every read of the fake clock (OSGetTime, OSGetTick) moves it on by
// `ticks` first, as a slow machine's clock runs on between two reads; no
// alarm fires by it. 0 (the default, and after OSHostReset) keeps the clock
// still between advances.
void OSHostSetReadStep(OSTime ticks);
// Fires the alarms that are due at the current time.
void OSHostPumpAlarms();
// Raises the power or reset button: calls the registered callback.
void OSHostRaisePower();
void OSHostRaiseReset();
// Runs the idle function once, if one is set and the caller is the main thread.
void OSHostRunIdle();
bool OSHostIsMainThread();
// True while the idle function is running on the calling thread.
bool OSHostInIdle();
// Functions run before the process leaves (flush a WAV file, say).
typedef void (*OSHostExitHook)();
void OSHostAtExit(OSHostExitHook hook);
// Leaves the process with the code after one line naming the way out.
[[noreturn]] void OSHostExit(int code, const char* what);
// Tests: replace the process exit by a call (which must not return normally,
// e.g. it throws or longjmps), or null for the real exit.
typedef void (*OSHostExitHandler)(int code);
void OSHostSetExitHandler(OSHostExitHandler handler);
// Tests: forget every alarm and callback and reset the fake clock.
void OSHostReset();
// Tests: the number of armed alarms, and whether a power, reset or idle
// callback is set (what a finished test must not leave behind).
int OSHostArmedAlarmCount();
bool OSHostHasCallbacks();
