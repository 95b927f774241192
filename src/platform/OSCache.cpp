/*
 * Stands in for the locked cache with a static array that one flag opens and closes. LCEnable sets
 * the flag, and while it is clear LCGetBase gives null and both copy calls return 0. Copies finish
 * before the call returns, so LCQueueWait has nothing to wait for.
 */
#include "platform/OSCache.h"

#include <atomic>
#include <cstring>

#include "platform/MEM.h"

namespace {
std::atomic<bool> sLockedCache{false};
alignas(32) u8 sLockedMemory[LC_SIZE];

bool InsideCache(const void* p, u32 bytes) {
    const u8* b = (const u8*)p;
    // Bounding the length first keeps b + bytes from running far past the array.
    return b >= sLockedMemory && bytes <= LC_SIZE && b + bytes <= sLockedMemory + LC_SIZE;
}
}  // namespace

void DCFlushRange(void*, u32) {}
void DCStoreRange(void*, u32) {}
void DCInvalidateRange(void*, u32) {}
void DCZeroRange(void* start, u32 bytes) {
    if (start) memset(start, 0, bytes);
}
void LCEnable() { sLockedCache = true; }
void LCDisable() { sLockedCache = false; }
BOOL LCIsEnabled() { return sLockedCache ? TRUE : FALSE; }
void* LCGetBase() { return sLockedCache ? sLockedMemory : nullptr; }

u32 LCLoadData(void* cacheDest, const void* src, u32 bytes) {
    if (!sLockedCache || !src || !InsideCache(cacheDest, bytes)) return 0;
    memmove(cacheDest, src, bytes);
    return (bytes + 4095) / 4096;  // one transfer per 4 KiB block
}

u32 LCStoreData(void* dest, const void* cacheSrc, u32 bytes) {
    if (!sLockedCache || !dest || !InsideCache(cacheSrc, bytes)) return 0;
    memmove(dest, cacheSrc, bytes);
    // Rounds up: 4096 bytes count as 1 transfer, 4097 as 2.
    return (bytes + 4095) / 4096;
}

void LCQueueWait(u32) {}

u32 OSGetPhysicalMem1Size() { return MEM1_CONSOLE_SIZE; }
u32 OSGetPhysicalMem2Size() { return MEM2_CONSOLE_SIZE; }
u32 OSGetConsoleSimulatedMem1Size() { return MEM1_CONSOLE_SIZE; }
u32 OSGetConsoleSimulatedMem2Size() { return MEM2_CONSOLE_SIZE; }
