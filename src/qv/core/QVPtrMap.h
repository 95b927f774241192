#pragma once
// A map from addresses to values for the per-object records of the hot loops
// (a physics body's contact list, its idle count): the values are kept one
// after another in the order their keys were first seen, which is the order
// they are walked in, and found through an open-addressed table of places.
// Keys are never taken out one by one, only all at once.
#include <cstddef>
#include <cstdint>
#include <vector>

template <class V>
class QVPtrMap {
public:
    // The key's value, or null when the key was never seen.
    V* Find(const void* key) {
        if (places.empty()) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & (places.size() - 1)) {
            const int at = places[i];
            if (at < 0) return nullptr;
            if (keys[(size_t)at] == key) return &values[(size_t)at];
        }
    }
    // The key's value, made (value-initialised) when the key is new.
    V& Get(const void* key) {
        if (V* v = Find(key)) return *v;
        if ((keys.size() + 1) * 2 > places.size()) Grow();
        size_t i = Home(key);
        while (places[i] >= 0) i = (i + 1) & (places.size() - 1);
        places[i] = (int)keys.size();
        keys.push_back(key);
        values.emplace_back();
        return values.back();
    }
    void Clear() {
        keys.clear();
        values.clear();
        for (int& p : places) p = -1;
    }
    int Count() const { return (int)keys.size(); }
    const void* KeyAt(int i) const { return keys[(size_t)i]; }
    V& ValueAt(int i) { return values[(size_t)i]; }

private:
    size_t Home(const void* key) const {
        return (size_t)(((uint64_t)(uintptr_t)key * 0x9E3779B97F4A7C15ull) >> shift);
    }
    // Twice the places (at least 256), every key placed again.
    void Grow() {
        const size_t size = places.empty() ? 256 : places.size() * 2;
        places.assign(size, -1);
        shift = 64;
        for (size_t n = size; n > 1; n >>= 1) shift--;
        for (size_t k = 0; k < keys.size(); k++) {
            size_t i = Home(keys[k]);
            while (places[i] >= 0) i = (i + 1) & (places.size() - 1);
            places[i] = (int)k;
        }
    }

    std::vector<const void*> keys;
    std::vector<V> values;
    std::vector<int> places;  // -1: free
    int shift = 64;
};
