#pragma once
// A packed store of unique strings in one buffer. The buffer pointer is the
// cache handle; stored strings never move, so their pointers are permanent
// names. Byte 0 is the empty string, the answer to empty requests and to a
// full cache.

class QVStringCache {
public:
    static char* Create(int size);
    static void Destroy(char* buffer);
    static const char* Find(char* buffer, const char* s);
    static const char* Add(char* buffer, const char* s);
    static const char* AddFast(char* buffer, const char* s);
    static int GetUsedLength(const char* buffer);
    static char* Optimise(char* buffer);
};
