#pragma once
// String helpers with the engine's own case rules, the shared ring buffer of
// short-lived results, and wildcard matching.

int QVString_Compare(const char* a, const char* b);
int QVString_CompareN(const char* a, const char* b, int n);
int QVString_CaseCompare(const char* a, const char* b);
char* QVString_FindChar(const char* s, int c);
char* QVString_FindCharReverse(const char* s, int c);
int QVString_FindDelimiter(const char* s, const char* delims);
int QVString_BeginsWith(const char* s, const char* prefix);
char* QVString_Contains(const char* s, const char* sub);
int QVString_CopySafe(char* dst, const char* src, int n);
int QVString_Length(const char* s);
char* QVString_Copy(char* dst, const char* src);
char* QVString_Cat(char* dst, const char* src);
char* QVString_CopyN(char* dst, const char* src, int n);
char* QVString_Dup(const char* s);

char* GetNextToken(char* src, char* out, const char* delims);

// Results live in a 16 KB ring buffer: use them at once, never free them.
#define STR_BUFFER_SIZE 16384
#define STR_MIN_ROOM 1024
char* Str_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One value for a text that comes from data (a translation) and names where
// the values go: a number for "%d", "%i" or "%u", a text for "%s".
struct StrArg {
    bool isText;
    int number;
    const char* text;
    StrArg(int n) : isText(false), number(n), text(nullptr) {}
    StrArg(const char* s) : isText(true), number(0), text(s) {}
};
// Fills `out` (always terminated, cut to `size`) from `text`: each "%s",
// "%d", "%i" or "%u" (with flags, width and precision digits) takes the next
// value when that value is of its kind, "%%" is one percent sign, and any
// other conversion, or one past the values or of the other kind, is copied as
// it stands. Data can never make it read a value that was not given. The length written.
int Str_FormatText(char* out, int size, const char* text, const StrArg* args, int count);
char* Str_CopyString(const char* s, int n);
char* Str_Upper(const char* s);
char* Str_Lower(const char* s);
char* Str_GetFilenameFromPath(const char* path);
char* Str_FindChar(const char* s, int c);
int Str_CompareIgnoreCase(const char* a, const char* b);
// Offset in the ring buffer where the next result goes (tests and diagnostics).
int Str_GetBufferIndex();
void Str_SetBufferIndex(int index);
char* Str_GetBuffer();

int strnicmp(const char* a, const char* b, int n);

bool Util_WildcardPatternMatch(const char* name, const char* patterns);
