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
// The locked part of the data cache: 16 KiB of scratch memory for streaming,
// turned on by LCEnable. Transfers into it are queued; LCQueueWait waits until
// at most `remaining` are outstanding (the host copies at once).
#define LC_SIZE (16u * 1024u)
void LCEnable();
void LCDisable();
BOOL LCIsEnabled();
// The start of the locked cache (valid while it is enabled, else null).
void* LCGetBase();
// Queues a copy of `bytes` from main memory into the locked cache; returns the
// number of transfers queued (0 when the range is not inside the cache).
u32 LCLoadData(void* cacheDest, const void* src, u32 bytes);
u32 LCStoreData(void* dest, const void* cacheSrc, u32 bytes);
void LCQueueWait(u32 remaining);

// Bytes of MEM1 and MEM2 on the console, and as the development console
// simulates them (the same on the host).
u32 OSGetPhysicalMem1Size();
u32 OSGetPhysicalMem2Size();
u32 OSGetConsoleSimulatedMem1Size();
u32 OSGetConsoleSimulatedMem2Size();
