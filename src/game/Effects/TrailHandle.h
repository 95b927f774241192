#pragma once
// A handle to a record of one of the trail pools: the record's index in its
// pool and the generation it had when it was lent. The pool bumps a record's
// generation each time it takes the record back, so a handle kept past that
// point is stale: looking it up gives null and freeing it does nothing, even
// after the record has been lent to someone else.
template <class T>
struct TrailHandle {
    short index = -1;
    unsigned short generation = 0;

    bool IsNull() const { return index < 0; }
    void Clear() { index = -1, generation = 0; }
    bool operator==(const TrailHandle& o) const { return index == o.index && generation == o.generation; }
};

// The handle-side bookkeeping a pool keeps over its block of records: index
// of a record, and whether a handle still names its current lending.
// Generations come from one counter per kind of record, so a handle kept
// across a pool's Deinit and Init names nothing in the new pool either.
template <class T>
struct TrailHandleTable {
    static inline unsigned short nextGeneration = 0;
    // A generation no live handle holds (0 is left to null handles).
    static unsigned short Next() {
        if (++nextGeneration == 0) ++nextGeneration;
        return nextGeneration;
    }
    // Handle of `record` (one of the `count` records starting at `base`) as lent now.
    static TrailHandle<T> Of(const T* base, int count, const T* record) {
        TrailHandle<T> h;
        if (!base || !record || record < base || record >= base + count) return h;
        h.index = (short)(record - base);
        h.generation = record->generation;
        return h;
    }
    // The record a live handle names, or null (stale, null or out of range).
    static T* Lookup(T* base, int count, TrailHandle<T> h) {
        if (!base || h.index < 0 || h.index >= count) return nullptr;
        T* r = &base[h.index];
        return r->bUsed && r->generation == h.generation ? r : nullptr;
    }
};
