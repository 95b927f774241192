// A pool of memory served in blocks, first fit, freed blocks merged with free
// neighbours.
#include "qv/sound/QVMemoryPoolManager.h"

#include <cstring>

QVMemoryPoolManager::BlockHeader* QVMemoryPoolManager::At(u32 link) {
    return link == kHead ? &head : (BlockHeader*)((u8*)memory + link);
}

u32 QVMemoryPoolManager::LinkOf(const BlockHeader* h) const {
    return h == &head ? kHead : (u32)((const u8*)h - (const u8*)memory);
}

// The whole memory starts as one free block at offset 0, linked both ways to the head. Its size
// leaves out the header: 1,024 bytes give 1,008.
void QVMemoryPoolManager::Init(void* mem, u32 size, const char* poolName) {
    memory = mem;
    name = poolName;
    BlockHeader* first = (BlockHeader*)mem;
    first->prev = first->next = kHead;
    first->size = size - sizeof(BlockHeader);
    first->inUse = 0;
    head.prev = head.next = 0;
    head.size = 0;
    // Marked in use so that MemFree does not merge a block at either end of the list into the
    // head.
    head.inUse = 1;
}

void QVMemoryPoolManager::Deinit() {
    memset(&head, 0, sizeof head);
    memory = nullptr;
}

void* QVMemoryPoolManager::MemAlloc(s32 size) {
    if (!memory || size < 0) return nullptr;
    // Sizes are rounded up to a multiple of 4: 10 becomes 12.
    u32 want = ((u32)size + 3u) & ~3u;
    for (u32 link = head.next; link != kHead; link = At(link)->next) {
        BlockHeader* b = At(link);
        if (b->inUse || b->size < want) continue;
        // A split needs room for a header and something behind it. From a 64-byte block, 40 bytes
        // leave a free block of 8, while 48 take the whole block.
        if (b->size > want + sizeof(BlockHeader)) {
            u32 split = link + (u32)sizeof(BlockHeader) + want;
            BlockHeader* n = At(split);
            n->prev = link;
            n->next = b->next;
            n->size = b->size - want - (u32)sizeof(BlockHeader);
            n->inUse = 0;
            At(b->next)->prev = split;
            b->next = split;
            b->size = want;
        }
        b->inUse = 1;
        return (u8*)b + sizeof(BlockHeader);
    }
    return nullptr;
}

void QVMemoryPoolManager::MemFree(void* p) {
    if (!p || !memory) return;
    BlockHeader* b = (BlockHeader*)((u8*)p - sizeof(BlockHeader));
    u32 link = LinkOf(b);
    b->inUse = 0;
    // The following block is absorbed first, so that the merge into the previous one below carries
    // the combined size and the right next link.
    BlockHeader* next = At(b->next);
    if (!next->inUse) {
        b->size += next->size + (u32)sizeof(BlockHeader);
        b->next = next->next;
        At(next->next)->prev = link;
    }
    BlockHeader* prev = At(b->prev);
    if (!prev->inUse) {
        prev->size += b->size + (u32)sizeof(BlockHeader);
        prev->next = b->next;
        At(b->next)->prev = b->prev;
    }
}
