#pragma once
// Small shared helpers: binary search, the engine's name hash, the seeded
// random integer and the splitting of a text file into lines.

void* Util_BinarySearch(const void* key, void* base, int count, int size,
                        int (*compare)(const void* key, const void* element));
void* QVUtil_BinarySearch(const void* key, void* base, int count, int size,
                          int (*compare)(const void* key, const void* element));

// h = h * 17 + (c | 0x20) over the bytes as signed values, modulo size.
unsigned int QVUtil_StringHash(const char* s, int size);

// Linear congruential step on the caller's seed; min + (seed >> 8) % (max - min).
// With max equal to min the result is min.
int QVUtil_RandomInt(int* seed, int min, int max);

// Splits text into lines in place; returns a block of line pointers ending in
// null (from the current heap), with the number of lines in *count.
char** QVUtil_LineBreakTextFile(char* text, int size, int* count);
