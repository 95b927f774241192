#pragma once
// A one-block bump allocator for many small records made and freed together
// (chunk message pools, light lists, script message blocks). There is no
// per-record free; Deinit returns the whole block.

enum MemPoolAlign {
    MEMPOOL_Align4 = 0,   // 4-byte alignment
    MEMPOOL_Align16 = 1,  // any other value: 16-byte alignment
};

class MemPool {
public:
    unsigned char* pData;
    unsigned char* pCur;
    unsigned char* pEnd;

    void Init();
    // Takes the block (size rounded up to 4) from the current heap, or the C
    // library when no heap is current. A size that rounds to 0 takes nothing.
    void ReserveSpace(int size);
    // The next record, or null when it does not fit. A failed allocation
    // leaves the pool exhausted: later ones fail too.
    void* Alloc(int size, MemPoolAlign align);
    // Frees the block through its owner and empties the pool.
    void Deinit();
};
