#pragma once
// A pool of memory (the effects library's): a circular doubly linked list of
// blocks, each behind a 16-byte header. Links are byte offsets in the pool's
// memory (kHead for the list head), which keeps the header at 16 bytes.
#include "platform/Types.h"

class QVMemoryPoolManager {
public:
    static const u32 kHead = 0xFFFFFFFFu;
    struct BlockHeader {
        u32 prev;
        u32 next;
        u32 size;
        u32 inUse;
    };
    void Init(void* memory, u32 size, const char* name);
    void Deinit();
    void* MemAlloc(s32 size);
    void MemFree(void* p);
    void* Memory() const { return memory; }
    BlockHeader* Head() { return &head; }
    // The header at a link (the head for kHead).
    BlockHeader* At(u32 link);
    u32 LinkOf(const BlockHeader* h) const;
    const char* Name() const { return name; }

private:
    BlockHeader head;
    void* memory = nullptr;
    const char* name = "";
};
