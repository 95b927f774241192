#pragma once
// The processor's data cache and locked cache, and the console's memory sizes.
// The host has one coherent memory: the cache calls keep their order in the
// callers' code and do nothing else, except that a zeroing store zeroes.
#include "platform/Types.h"

void DCFlushRange(void* start, u32 bytes);
void DCStoreRange(void* start, u32 bytes);
void DCInvalidateRange(void* start, u32 bytes);
// Zeroes the range (a cache-line zeroing store on the console).
void DCZeroRange(void* start, u32 bytes);
// Turns on the locked part of the data cache (scratch memory for streaming).
void LCEnable();
BOOL LCIsEnabled();

// Bytes of MEM1 and MEM2 on the console, and as the development console
// simulates them (the same on the host).
u32 OSGetPhysicalMem1Size();
u32 OSGetPhysicalMem2Size();
u32 OSGetConsoleSimulatedMem1Size();
u32 OSGetConsoleSimulatedMem2Size();
