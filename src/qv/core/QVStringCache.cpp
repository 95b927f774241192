#include "qv/core/QVStringCache.h"

#include <cstdlib>
#include <cstring>

#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"

namespace {

// The end marker: the NUL after the last stored string (byte 1 when empty).
char* EndMarker(char* buffer) {
    char* p = buffer + 1;
    while (*p) p += strlen(p) + 1;
    return p;
}

const char* Append(char* buffer, const char* s) {
    int len = (int)strlen(s);
    char* end = EndMarker(buffer);
    // The L bytes after the end marker must all be free (non-zero); the end
    // guard (a NUL) stops the check.
    for (int i = 1; i <= len; i++)
        if (end[i] == 0) return buffer;
    memcpy(end, s, len + 1);
    end[len + 1] = 0;
    return end;
}

}  // namespace

// Every buffer carries one hidden NUL past its last byte. A string that fills
// the cache up to its end guard makes the guard the end marker; the hidden
// byte then stops the next free-space check inside the allocation.
char* QVStringCache::Create(int size) {
    if (size < 3) return nullptr;
    char* b = (char*)QVH_ALLOC(size + 1, __FILE__, __LINE__);
    if (!b) return nullptr;
    memset(b, 1, size);
    b[0] = 0;
    b[1] = 0;
    b[size - 1] = 0;
    b[size] = 0;
    return b;
}

void QVStringCache::Destroy(char* buffer) {
    if (!buffer) return;
    if (QVHeap::Current())
        QVHeap::Current()->Free(buffer, __FILE__, __LINE__);
    else
        QVH_FREE(buffer, __FILE__, __LINE__);
}

const char* QVStringCache::Find(char* buffer, const char* s) {
    if (!*s) return buffer;
    size_t len = strlen(s);
    for (char* p = buffer + 1; *p; p += strlen(p) + 1)
        if (strlen(p) == len && QVString_CaseCompare(p, s) == 0) return p;
    return nullptr;
}

const char* QVStringCache::Add(char* buffer, const char* s) {
    if (!*s) return buffer;
    const char* found = Find(buffer, s);
    if (found) return found;
    return Append(buffer, s);
}

const char* QVStringCache::AddFast(char* buffer, const char* s) {
    if (!*s) return buffer;
    return Append(buffer, s);
}

// Bytes from the buffer start through the end marker, plus one.
int QVStringCache::GetUsedLength(const char* buffer) {
    return (int)(EndMarker((char*)buffer) - buffer) + 1 + 1;
}

char* QVStringCache::Optimise(char* buffer) {
    int size = GetUsedLength(buffer) + 2;
    char* b;
    if (QVHeap::Current())
        b = (char*)QVHeap::Current()->ReAlloc(buffer, size + 1, __FILE__, __LINE__);
    else
        b = (char*)QVWrapper_HeapReAlloc(buffer, 0, (unsigned long)size + 1);
    if (!b) return buffer;
    b[size - 1] = 0;
    b[size] = 0;
    return b;
}
