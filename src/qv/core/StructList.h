#pragma once
// A named list over one block of `T`: the used entries are [pBegin, pEnd) and
// new entries go in front, so it is empty when pBegin == pEnd and full when
// pBegin == pBlock. Its owner gives it the block (Attach) and frees it. It
// serves as a stack (Push and Pop at the front) and as a set of entries
// (Remove fills the hole with the front entry).
template <class T>
struct StructList {
    T* pBlock = nullptr;
    T* pBegin = nullptr;
    T* pEnd = nullptr;
    const char* pName = nullptr;

    // An empty list over `block` of `capacity` entries (none when null).
    void Attach(T* block, int capacity, const char* name) {
        pBlock = block;
        pBegin = pEnd = block ? block + (capacity > 0 ? capacity : 0) : nullptr;
        pName = name;
    }
    void Detach() { pBlock = pBegin = pEnd = nullptr; }

    bool IsEmpty() const { return pBegin == pEnd; }
    bool IsFull() const { return pBegin == pBlock; }
    int Count() const { return (int)(pEnd - pBegin); }
    T* begin() const { return pBegin; }
    T* end() const { return pEnd; }

    // False when the list is full (or has no block).
    bool Push(const T& v) {
        if (!pBlock || IsFull()) return false;
        *--pBegin = v;
        return true;
    }
    // A new entry in front, left as it was, for the caller to fill; null when full.
    T* Take() { return pBlock && !IsFull() ? --pBegin : nullptr; }
    // The front entry; null when empty. Walks go from it up to end().
    T* Begin() const { return IsEmpty() ? nullptr : pBegin; }
    // Removes the entry `e` of the list: the front entry fills its place, so a
    // walk from Begin() upward may remove the entry it stands on.
    void Destroy(T* e) {
        if (e != pBegin) *e = *pBegin;
        ++pBegin;
    }
    // The front entry, taken off; T() when empty.
    T Pop() { return IsEmpty() ? T() : *pBegin++; }
    // False when v is not listed.
    bool Remove(const T& v) {
        for (T* p = pBegin; p < pEnd; ++p)
            if (*p == v) {
                *p = *pBegin++;
                return true;
            }
        return false;
    }
};
