#include "platform/OSCache.h"

#include <atomic>
#include <cstring>

#include "platform/MEM.h"

namespace {
std::atomic<bool> sLockedCache{false};
}

void DCFlushRange(void*, u32) {}
void DCStoreRange(void*, u32) {}
void DCInvalidateRange(void*, u32) {}
void DCZeroRange(void* start, u32 bytes) {
    if (start) memset(start, 0, bytes);
}
void LCEnable() { sLockedCache = true; }
BOOL LCIsEnabled() { return sLockedCache ? TRUE : FALSE; }

u32 OSGetPhysicalMem1Size() { return MEM1_CONSOLE_SIZE; }
u32 OSGetPhysicalMem2Size() { return MEM2_CONSOLE_SIZE; }
u32 OSGetConsoleSimulatedMem1Size() { return MEM1_CONSOLE_SIZE; }
u32 OSGetConsoleSimulatedMem2Size() { return MEM2_CONSOLE_SIZE; }
