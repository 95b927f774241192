#pragma once
// Debug output and the fatal assertion.
#include "platform/Types.h"

struct QVFont;
class Matrix;

extern QVFont* gpDebugFont;
// Final-build flag: when set, assertions return instead of stopping.
extern bool gbGoldMaster;
// Build-version text shown by assertions and the status bar.
extern const char* gpBuildVersion;

void Debug_InitModule();
void Debug_SetFont(QVFont* font);
void Debug_DeinitModule();

// Prints the assertion text to stderr and stops the program (abort), unless
// gbGoldMaster is set.
void Debug_RetailAssert(const char* condition, const char* message, const char* file, int line);

// Checks `cond`; on failure asserts with a printf-style message.
#define QV_ASSERT(cond, ...)                                                          \
    do {                                                                              \
        if (!(cond)) Debug_RetailAssert(#cond, Str_Printf(__VA_ARGS__), __FILE__, __LINE__); \
    } while (0)

bool ValidateFloat(const float& f);

