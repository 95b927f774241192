#pragma once
// The console's two memory arenas, each an expanded heap (first-fit blocks
// that can be freed one by one).
#include "platform/Types.h"

struct MEMHeap;
typedef MEMHeap* MEMHeapHandle;

// MEM1 is 24 MiB and MEM2 64 MiB on the console; the host multiplies both by
// a factor because its records are larger.
#define MEM1_CONSOLE_SIZE (24u * 1024u * 1024u)
#define MEM2_CONSOLE_SIZE (64u * 1024u * 1024u)

// Creates an expanded heap over [start, start+size).
MEMHeapHandle MEMCreateExpHeap(void* start, u32 size);
void MEMDestroyExpHeap(MEMHeapHandle heap);
// align > 0 takes from the bottom of the free space, < 0 from the top.
void* MEMAllocFromExpHeapEx(MEMHeapHandle heap, u32 size, int align);
void MEMFreeToExpHeap(MEMHeapHandle heap, void* block);
u32 MEMGetAllocatableSizeForExpHeapEx(MEMHeapHandle heap, int align);
u32 MEMGetTotalFreeSizeForExpHeap(MEMHeapHandle heap);

// The arena heaps, made by MEMHostInitArenas.
MEMHeapHandle MEMHostArena(int which);  // 1 or 2
bool MEMHostInitArenas(int factor);
void MEMHostDeinitArenas();
