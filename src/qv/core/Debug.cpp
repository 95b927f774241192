/*
 * Holds the debug globals, the fatal assertion and a float check.
 */
#include "qv/core/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qv/core/QVString.h"

QVFont* gpDebugFont = nullptr;
bool gbGoldMaster = false;
const char* gpBuildVersion = "<not set>";

void Debug_InitModule() { gpDebugFont = nullptr; }
void Debug_SetFont(QVFont* font) { gpDebugFont = font; }
void Debug_DeinitModule() {}

void Debug_RetailAssert(const char* condition, const char* message, const char* file, int line) {
    if (gbGoldMaster) return;
    // Null texts become empty strings, because %s must not be given a null pointer.
    const char* text = Str_Printf("Build: %s\nAssertion Failure at %s.%d\nFailed Condition: (%s)\nMessage: %s\n",
                                  gpBuildVersion ? gpBuildVersion : "", file ? file : "", line,
                                  condition ? condition : "", message ? message : "");
    fputs(text, stderr);
    // Flushed first, since abort need not flush open streams.
    fflush(stderr);
    abort();
}

bool ValidateFloat(const float& f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    // An exponent of all ones means infinity or NaN, so both give false.
    return (bits & 0x7F800000u) != 0x7F800000u;
}
