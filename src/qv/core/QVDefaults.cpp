/*
 * Keeps a constant record of built-in settings and starts the live record as a copy, which a reset
 * repeats.
 */
#include "qv/core/QVDefaults.h"

namespace {

char sDefaultLevelExt[] = ".lv3";
char sDefaultFileServerOutDir[] = "Home\\";
char sDefaultCmdlineFileName[] = "cmdline.txt";

// Filled by position, so values must follow the field order of the settings structs.
const QuovaneDefaultSettings kBuiltIn = {
    {1, false, 1.0f, 1, true, 1024, 1, sDefaultLevelExt, sDefaultFileServerOutDir, sDefaultCmdlineFileName},
    {512, 0.0f},
    {256, 500, 1400},
    {5500, 28835840, 524288, 128},
    {200, 300, 100, 50, 30, 100, 450.0f, 128},
    {20, 1, 0, 32, 128, 128},
    {0.0f},
    {512, 20, 12, 7},
    {100},
    {0, 4, 8192},
    {5242880, 512},
    {32},
    {false},
    {5000},
    {true},
    {false, true},
};

}  // namespace

QuovaneDefaultSettings gQVDefaults = kBuiltIn;
char levelExtension[32];
char fileServerOutputPath[256];

void QVDefaults_ResetToBuiltIn() {
    // Restores the string pointers, not the characters they point to.
    gQVDefaults = kBuiltIn;
    levelExtension[0] = '\0';
    fileServerOutputPath[0] = '\0';
}
