#pragma once
// The engine's pointer lists over one fixed block of pointer slots closed by
// null words, and the shared empty lists that stand for a capacity of 0
// (never freed).
//
// QVPtrList<T>: a null word, `capacity` slots, a null word. The live entries
// run from the list pointer up to the closing null; adding steps the pointer
// down one slot, removing moves the first entry into the freed place.
//
// QVPtrListDL<T>: a pool of records followed by the slots that point at
// them, split by the list pointer: the slots from the pointer up to the
// closing null are in use, the slots below it (down to the opening null) are
// free. Taking steps the pointer down; giving one back swaps it with the
// first used slot and steps up.
#include <cstdlib>
#include <new>

#include "qv/core/QVHeap.h"

// Two null words each.
extern void* gEmptyPtrList[2];
extern void* gEmptyPtrListDL[2];

// Frees a block taken with QVH_ALLOC: through the heap that holds it, or back
// to the C library when no heap does (it was taken while no heap was current).
void QVPtrList_FreeBlock(void* block);

template <class T>
class QVPtrList {
public:
    T** list = nullptr;

    // An empty list with room for `capacity` entries, from the current heap
    // (the shared empty list for 0).
    void Init(int capacity) {
        if (capacity <= 0) {
            block = (T**)gEmptyPtrList;
            list = block + 1;
            return;
        }
        block = (T**)QV_ALLOC(sizeof(T*) * (capacity + 2));
        for (int i = 0; i < capacity + 2; i++) block[i] = nullptr;
        list = block + capacity + 1;
    }
    // Frees the block (never the shared empty list); the list is then null.
    void Deinit() {
        if (block && (void**)block != gEmptyPtrList) QVPtrList_FreeBlock(block);
        block = list = nullptr;
    }
    bool IsEmpty() const { return !list || !*list; }
    bool IsFull() const { return list == block + 1; }
    // Puts an entry in front. The caller keeps within the capacity.
    void Add(T* entry) { *--list = entry; }
    // Replaces the entry by the first one and moves the front on; nothing
    // when the entry is absent.
    void Remove(T* entry) {
        for (T** p = list; *p; p++) {
            if (*p == entry) {
                *p = *list;
                *list++ = nullptr;
                return;
            }
        }
    }

private:
    T** block = nullptr;
};

template <class T>
class QVPtrListDL {
public:
    T** list = nullptr;

    // A pool of `count` default-made records, all free, in one block from the
    // current heap (the shared empty list for 0: nothing is allocated).
    void InitPool(int count) {
        if (count <= 0) {
            list = (T**)&gEmptyPtrListDL[1];
            return;
        }
        void* block = QV_ALLOC(sizeof(T) * count + sizeof(T*) * (count + 2));
        T* records = (T*)block;
        T** slots = (T**)(records + count);
        slots[0] = nullptr;
        for (int i = 0; i < count; i++) slots[i + 1] = new (&records[i]) T();
        slots[count + 1] = nullptr;
        list = slots + count + 1;
    }
    // Frees the block: its start is the lowest record address among all
    // slots. Nothing is freed for the shared empty list. The list is then null.
    void DeinitPool() {
        if (!list) return;
        T** p = list;
        while (p[-1]) p--;
        T* lowest = nullptr;
        for (T** s = p; *s; s++)
            if (!lowest || *s < lowest) lowest = *s;
        if ((void**)(p - 1) != gEmptyPtrListDL && lowest) QVPtrList_FreeBlock(lowest);
        list = nullptr;
    }
    // A free record moved to the used part, or null when none is left.
    T* Take() {
        if (!list[-1]) return nullptr;
        return *--list;
    }
    // Gives a used record back (by its slot).
    void Destroy(T** slot) {
        T* r = *slot;
        *slot = *list;
        *list++ = r;
    }
    // Every record free.
    void DestroyAll() {
        while (*list) list++;
    }
    T** Begin() const { return list; }
    bool IsShared() const { return list == (T**)&gEmptyPtrListDL[1]; }
};
