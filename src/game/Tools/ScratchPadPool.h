#pragma once
// A pool of equal blocks carved from one memory area (by default the 16 KB
// static scratch buffer), with a bitmap of the used blocks stored after them.

#define max_scratchPadSize 16384
extern unsigned char gWIIScratchPad[max_scratchPadSize];

class ScratchPadPool {
public:
    unsigned int* pUsedBlocks = nullptr;
    unsigned char* pPool = nullptr;
    int blockSize = 0;
    int numBlocks = 0;
    int usedBlocks = 0;
    int maxPadSize = 0;

    // Null memory means the static scratch buffer of max_scratchPadSize bytes.
    void Init(int blockSize, void* memory, int size);
    // The first free block, or null when all are used.
    void* Alloc();
    void Free(void* block);
    void Deinit() {}
};

// The pool of the path map's search nodes.
extern ScratchPadPool spPool;
