/*
 * Compares, searches, copies and formats C strings. Functions with short-lived results write them
 * at the index of one shared static ring and move it on through Advance, so a result lasts until
 * the ring wraps over it. The ring has no lock, so its users must not run at the same time.
 * Str_FormatText and the wildcard match stay out of the ring and work on the caller's memory.
 */
#include "qv/core/QVString.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "qv/core/QVHeap.h"

namespace {

inline int FoldAZ(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The rotating buffer that Str_Printf and its sisters write into.
struct StringState {
    char buffer[STR_BUFFER_SIZE];
    // Stays a multiple of 16 with at least STR_MIN_ROOM bytes after it; Advance and
    // Str_SetBufferIndex both keep this.
    int bufferIndex = 0;
};
StringState sStr;

// Moves the ring on past a result of length `len` written at the index.
void Advance(int len) {
    // Counts the NUL and rounds up to 16: a length of 15 moves the index by 16, a length of 16 by
    // 32.
    sStr.bufferIndex += (len + 16) & ~15;
    // Index 15360 still leaves 1024 bytes and stays; 15376 would leave 1008, so the next result
    // starts again at 0.
    if (sStr.bufferIndex + STR_MIN_ROOM > STR_BUFFER_SIZE) sStr.bufferIndex = 0;
}

// Room for a result at the current index; a longer result is cut to this.
int Room() { return STR_BUFFER_SIZE - sStr.bufferIndex; }

}  // namespace

// Bytes compare as unsigned, so 0xE9 sorts after 'z'; QVString_CaseCompare reads them as signed
// and puts it before 'a'.
int QVString_Compare(const char* a, const char* b) {
    const unsigned char* x = (const unsigned char*)a;
    const unsigned char* y = (const unsigned char*)b;
    while (*x && *x == *y) {
        x++;
        y++;
    }
    return (int)*x - (int)*y;
}

int QVString_CompareN(const char* a, const char* b, int n) {
    const unsigned char* x = (const unsigned char*)a;
    const unsigned char* y = (const unsigned char*)b;
    for (; n > 0; n--, x++, y++) {
        if (*x != *y) return (int)*x - (int)*y;
        if (!*x) return 0;
    }
    return 0;
}

int QVString_CaseCompare(const char* a, const char* b) {
    for (;; a++, b++) {
        int x = FoldAZ((signed char)*a);
        int y = FoldAZ((signed char)*b);
        if (x != y || !x) return x - y;
    }
}

// The match is tested before the end, so a search for 0 finds the terminator; Str_FindChar returns
// null for it.
char* QVString_FindChar(const char* s, int c) {
    for (;; s++) {
        if (*s == (char)c) return (char*)s;
        if (!*s) return nullptr;
    }
}

char* QVString_FindCharReverse(const char* s, int c) {
    const char* found = nullptr;
    if ((char)c == 0) return nullptr;
    for (; *s; s++)
        if (*s == (char)c) found = s;
    return (char*)found;
}

int QVString_FindDelimiter(const char* s, const char* delims) {
    int i = 0;
    for (; s[i]; i++)
        if (strchr(delims, s[i])) return i;
    return i;
}

int QVString_BeginsWith(const char* s, const char* prefix) {
    for (; *prefix; s++, prefix++)
        if (FoldAZ((unsigned char)*s) != FoldAZ((unsigned char)*prefix)) return 0;
    return 1;
}

char* QVString_Contains(const char* s, const char* sub) {
    for (; ; s++) {
        if (QVString_BeginsWith(s, sub)) return (char*)s;
        if (!*s) return nullptr;
    }
}

// Returns 1 when the whole source fitted: with n 4, "abc" gives 1, while "abcd" is stored as "abc"
// and gives 0. An n below 1 leaves dst untouched.
int QVString_CopySafe(char* dst, const char* src, int n) {
    if (n < 1) return 0;
    int i = 0;
    for (; i < n - 1 && src[i]; i++) dst[i] = src[i];
    dst[i] = 0;
    return src[i] == 0 ? 1 : 0;
}

int QVString_Length(const char* s) { return (int)strlen(s); }
char* QVString_Copy(char* dst, const char* src) { return strcpy(dst, src); }
char* QVString_Cat(char* dst, const char* src) { return strcat(dst, src); }

// Fills exactly n bytes; a source of n or more characters leaves no terminator.
char* QVString_CopyN(char* dst, const char* src, int n) {
    int i = 0;
    for (; i < n && src[i]; i++) dst[i] = src[i];
    for (; i < n; i++) dst[i] = 0;
    return dst;
}

char* QVString_Dup(const char* s) {
    int n = (int)strlen(s) + 1;
    char* d = (char*)QVH_ALLOC(n, __FILE__, __LINE__);
    if (d) memcpy(d, s, n);
    return d;
}

// Returns where the next call goes on, or null after the last token. Each delimiter ends a token,
// so "a,,b" has an empty one in the middle. The caller's out must hold the token and its NUL.
char* GetNextToken(char* src, char* out, const char* delims) {
    int i = QVString_FindDelimiter(src, delims);
    memcpy(out, src, i);
    out[i] = 0;
    if (!src[i]) return nullptr;
    return src + i + 1;
}

char* Str_Printf(const char* format, ...) {
    char* out = sStr.buffer + sStr.bufferIndex;
    int room = Room();
    va_list ap;
    va_start(ap, format);
    // The return value is the length before cutting, so it is limited to what was stored before
    // the ring moves on.
    int len = vsnprintf(out, room, format, ap);
    va_end(ap);
    if (len < 0) {
        out[0] = 0;
        len = 0;
    } else if (len >= room) {
        len = room - 1;  // cut, never past the buffer
    }
    Advance(len);
    return out;
}

char* Str_CopyString(const char* s, int n) {
    char* out = sStr.buffer + sStr.bufferIndex;
    int room = Room() - 1;
    int len = 0;
    // n is tested before the byte is read, so s needs no terminator within its first n characters.
    while (len < n && len < room && s[len]) {
        out[len] = s[len];
        len++;
    }
    out[len] = 0;
    Advance(len);
    return out;
}

namespace {

char* CopyMapped(const char* s, int (*map)(int)) {
    char* out = sStr.buffer + sStr.bufferIndex;
    int room = Room() - 1;
    int len = 0;
    // The cast is needed because toupper and tolower take only unsigned char values and EOF.
    for (; len < room && s[len]; len++) out[len] = (char)map((unsigned char)s[len]);
    out[len] = 0;
    Advance(len);
    return out;
}

}  // namespace

char* Str_Upper(const char* s) { return CopyMapped(s, toupper); }
char* Str_Lower(const char* s) { return CopyMapped(s, tolower); }

char* Str_GetFilenameFromPath(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == ':' || *p == '\\') name = p + 1;
    return Str_CopyString(name, STR_BUFFER_SIZE);
}

char* Str_FindChar(const char* s, int c) {
    if ((char)c == 0) return nullptr;
    for (; *s; s++)
        if (*s == (char)c) return (char*)s;
    return nullptr;
}

int Str_CompareIgnoreCase(const char* a, const char* b) {
    const unsigned char* x = (const unsigned char*)a;
    const unsigned char* y = (const unsigned char*)b;
    for (;; x++, y++) {
        int cx = FoldAZ(*x), cy = FoldAZ(*y);
        if (cx != cy || !cx || !cy) return (short)(cx - cy);
    }
}

int Str_GetBufferIndex() { return sStr.bufferIndex; }
void Str_SetBufferIndex(int index) {
    // A negative index, or one that leaves less than STR_MIN_ROOM, restarts the ring; others are
    // rounded down to 16, so 40 becomes 32.
    sStr.bufferIndex = (index >= 0 && index + STR_MIN_ROOM <= STR_BUFFER_SIZE) ? (index & ~15) : 0;
}
char* Str_GetBuffer() { return sStr.buffer; }

int strnicmp(const char* a, const char* b, int n) {
    for (; n > 0; n--, a++, b++) {
        int x = (signed char)*a, y = (signed char)*b;
        if (x >= 0) x = tolower(x);
        if (y >= 0) y = tolower(y);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
    return 0;
}

namespace {

bool BeginsWithN(const char* name, int nameLen, const char* p, int n) {
    if (nameLen < n) return false;
    for (int i = 0; i < n; i++)
        if (FoldAZ((unsigned char)name[i]) != FoldAZ((unsigned char)p[i])) return false;
    return true;
}

bool EndsWithN(const char* name, int nameLen, const char* p, int n) {
    if (nameLen < n) return false;
    return BeginsWithN(name + nameLen - n, n, p, n);
}

}  // namespace

// The first star of each pattern splits it into a prefix and a suffix, both tested without case.
// With no star the whole pattern is a prefix, so "door" matches "Door_01"; "*" has neither part
// and matches every name.
bool Util_WildcardPatternMatch(const char* name, const char* patterns) {
    if (!patterns || !*patterns) return false;
    int nameLen = (int)strlen(name);
    const char* p = patterns;
    while (*p) {
        while (*p == ';') p++;
        if (!*p) break;
        const char* end = p;
        while (*end && *end != ';') end++;
        const char* star = p;
        while (star < end && *star != '*') star++;
        int prefixLen = (int)(star - p);
        const char* suffix = star < end ? star + 1 : end;
        int suffixLen = (int)(end - suffix);
        if ((prefixLen == 0 || BeginsWithN(name, nameLen, p, prefixLen)) &&
            (suffixLen == 0 || EndsWithN(name, nameLen, suffix, suffixLen)))
            return true;
        p = end;
    }
    return false;
}

int Str_FormatText(char* out, int size, const char* text, const StrArg* args, int count) {
    if (!out || size <= 0) return 0;
    int len = 0;
    auto put = [&](const char* s, int n) {
        for (int i = 0; i < n && len < size - 1; i++) out[len++] = s[i];
    };
    int next = 0;
    const char* p = text ? text : "";
    while (*p) {
        if (*p != '%') {
            put(p++, 1);
            continue;
        }
        if (p[1] == '%') {
            put("%", 1);
            p += 2;
            continue;
        }
        // The conversion's flags, width and precision, then its letter.
        const char* q = p + 1;
        while (*q && strchr("-+ 0#", *q)) q++;
        while (*q >= '0' && *q <= '9') q++;
        if (*q == '.') {
            q++;
            while (*q >= '0' && *q <= '9') q++;
        }
        const char kind = *q;
        const bool wantsText = kind == 's';
        const bool wantsNumber = kind == 'd' || kind == 'i' || kind == 'u';
        // Counts from the percent sign through the letter, so "%5d" is 3. If the text ends first,
        // the letter is the NUL, which is not copied.
        const int convLen = (int)(q - p) + 1;
        // A refused conversion leaves next alone, so its value waits for a later one. The limit of
        // 16 also keeps conv within its 20 bytes.
        if (!(wantsText || wantsNumber) || next >= count || args[next].isText != wantsText || convLen > 16) {
            // Not ours to convert: printed as the text it is.
            put(p, kind ? convLen : (int)(q - p));
            p += kind ? convLen : (int)(q - p);
            continue;
        }
        char conv[20];
        memcpy(conv, p, convLen);
        conv[convLen] = 0;
        char piece[256];
        const StrArg& a = args[next++];
        if (wantsText)
            snprintf(piece, sizeof piece, conv, a.text ? a.text : "");
        else
            snprintf(piece, sizeof piece, conv, a.number);
        // Measured again because snprintf returns the uncut length, while piece holds at most 255
        // characters.
        put(piece, (int)strlen(piece));
        p += convLen;
    }
    out[len] = 0;
    return len;
}
