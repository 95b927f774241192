#include "qv/core/QVCommandLine.h"

#include "qv/core/Debug.h"

void System_InitCommandLineArgs(char* text) { PLACEHOLDER(); }

const char* System_GetCommandLineParameter(const char* name, bool defaultOn) {
    PLACEHOLDER();
    return defaultOn ? "+" : nullptr;
}
