/*
 * Searches sorted arrays, hashes names, steps a caller's random seed and cuts text into lines. The
 * helpers keep no state between calls; the line splitter alone allocates, and it also writes into
 * the text it is given.
 */
#include "qv/core/QVUtil.h"

#include <cstring>

#include "qv/core/QVHeap.h"

// The elements must be in ascending order under compare. Among equal elements the one returned is
// whichever the halving meets first.
void* Util_BinarySearch(const void* key, void* base, int count, int size,
                        int (*compare)(const void* key, const void* element)) {
    int low = 0, high = count - 1;
    while (low <= high) {
        int mid = (low + high) >> 1;
        char* e = (char*)base + (long)mid * size;
        int c = compare(key, e);
        if (c == 0) return e;
        if (c < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return nullptr;
}

void* QVUtil_BinarySearch(const void* key, void* base, int count, int size,
                          int (*compare)(const void* key, const void* element)) {
    return Util_BinarySearch(key, base, count, size, compare);
}

unsigned int QVUtil_StringHash(const char* s, int size) {
    unsigned int h = 0;
    // The 0x20 bit makes 'A' and 'a' hash alike: "Ab" gives 97 * 17 + 98 = 1747, which is 47 for
    // size 100.
    for (; *s; s++) h = (unsigned int)((int)(signed char)*s | 0x20) + h * 17u;
    return size > 0 ? h % (unsigned int)size : h;
}

int QVUtil_RandomInt(int* seed, int min, int max) {
    unsigned int s = (unsigned int)*seed * 214013u + 2531011u;
    *seed = (int)s;
    int range = max - min;
    if (range == 0) return min;
    // The shift leaves 24 bits, so r is never negative and max is excluded when it is above min.
    // Seed 0 steps to 2531011 and r is 9886; for 0 to 10 the result is 6.
    int r = (int)(s >> 8);
    return min + r % range;
}

char** QVUtil_LineBreakTextFile(char* text, int size, int* count) {
    auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    // First pass: count the lines and find an unterminated last line.
    int pos = 0;
    while (pos < size && isBreak(text[pos])) pos++;
    int lines = 0;
    int lastStart = -1, lastLen = 0;
    while (pos < size && text[pos]) {
        int start = pos;
        while (pos < size && text[pos] && !isBreak(text[pos])) pos++;
        if (pos < size && isBreak(text[pos])) {
            lines++;
            while (pos < size && isBreak(text[pos])) pos++;
        } else if (pos >= size) {
            lastStart = start;
            lastLen = pos - start;
        }
        // a line ended by a NUL inside the size is not returned
    }
    int total = lines + (lastStart >= 0 ? 1 : 0);
    // One block holds the pointers, the closing null and a copy of an unterminated last line,
    // whose NUL would not fit inside size. The other lines point into text, which must outlive the
    // block.
    int bytes = (int)sizeof(char*) * (total + 1) + (lastStart >= 0 ? lastLen + 1 : 0);
    char** block = (char**)QVH_ALLOC(bytes, __FILE__, __LINE__);
    if (!block) {
        *count = 0;
        return nullptr;
    }
    // Second pass: terminate the lines in place and collect them.
    int n = 0;
    pos = 0;
    while (pos < size && isBreak(text[pos])) pos++;
    while (pos < size && text[pos]) {
        int start = pos;
        while (pos < size && text[pos] && !isBreak(text[pos])) pos++;
        if (pos < size && isBreak(text[pos])) {
            block[n++] = text + start;
            // Only the first break becomes a NUL; the rest of the run is skipped, so blank lines
            // are not returned.
            text[pos++] = 0;
            while (pos < size && isBreak(text[pos])) pos++;
        }
    }
    if (lastStart >= 0) {
        char* room = (char*)(block + total + 1);
        memcpy(room, text + lastStart, lastLen);
        room[lastLen] = 0;
        block[n++] = room;
    }
    block[n] = nullptr;
    *count = n;
    return block;
}
