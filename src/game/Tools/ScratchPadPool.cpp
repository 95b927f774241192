/*
 * Hands out fixed-size blocks by first fit, with one bit per block marking it as used. Init lays
 * out the area, Alloc sets the lowest clear bit and Free clears it again, while usedBlocks follows
 * both.
 */
#include "game/Tools/ScratchPadPool.h"

#include <cstring>

alignas(32) unsigned char gWIIScratchPad[max_scratchPadSize];
ScratchPadPool spPool;

void ScratchPadPool::Init(int size_, void* memory, int size) {
    if (!memory) {
        memory = gWIIScratchPad;
        size = max_scratchPadSize;
    }
    blockSize = size_ > 0 ? size_ : 1;
    maxPadSize = size;
    pPool = (unsigned char*)memory;
    numBlocks = size / blockSize;
    const int bitmapBytes = numBlocks > 0 ? ((numBlocks - 1) >> 3) + 1 : 0;
    const int room = size - numBlocks * blockSize;
    // Blocks are given up when the remainder cannot hold the bitmap: 16384 bytes in blocks of 64
    // make 256 blocks and need 32 bytes, so one block goes and 255 remain.
    if (bitmapBytes > room) numBlocks -= (bitmapBytes - 1) / blockSize + 1;
    if (numBlocks < 0) numBlocks = 0;
    pUsedBlocks = (unsigned int*)(pPool + numBlocks * blockSize);
    // Whole words up to the end of the area.
    const int words = (int)((pPool + size - (unsigned char*)pUsedBlocks) / (int)sizeof(unsigned int));
    if (words > 0) memset(pUsedBlocks, 0, sizeof(unsigned int) * (size_t)words);
    usedBlocks = 0;
}

void* ScratchPadPool::Alloc() {
    for (int i = 0; i < numBlocks; i++) {
        unsigned int& word = pUsedBlocks[i >> 5];
        const unsigned int bit = 1u << (i & 31);
        if (word & bit) continue;
        word |= bit;
        usedBlocks++;
        return pPool + i * blockSize;
    }
    return nullptr;
}

void ScratchPadPool::Free(void* block) {
    if (!block || !pPool || blockSize <= 0) return;
    const long i = ((unsigned char*)block - pPool) / blockSize;
    if (i < 0 || i >= numBlocks) return;
    unsigned int& word = pUsedBlocks[i >> 5];
    const unsigned int bit = 1u << (i & 31);
    // Freeing a block twice changes nothing, so usedBlocks stays in step with the bits.
    if (!(word & bit)) return;
    word &= ~bit;
    usedBlocks--;
}
