#pragma once
// Host options: arguments starting with "--" are the host's and are taken out
// before the rest becomes the game's command line.
#include <cstdio>
#include <string>

struct HostOptions {
    std::string disc;        // --disc=DIR, the disc folder
    std::string nand;        // --nand=DIR, the flash-memory folder
    std::string input;       // --input=FILE, the remote input script
    std::string screenshot;  // --screenshot=DIR, PNG frames
    std::string wav;         // --wav=FILE, everything played
    long frames = -1;        // --frames=N, press power at the end of frame N
    bool realtime = false;   // --realtime, pace frames at the display rate
    int memFactor = 2;       // --mem-factor=N, host multiple of the console's memory sizes
};

extern HostOptions gHostOptions;

// Parses argv: host options go into gHostOptions, every other argument is
// copied (program name first) into outArgv, whose count goes to *outArgc.
// Returns false with a message in *error for an unknown or malformed option.
bool Host_ParseOptions(int argc, char** argv, int* outArgc, char** outArgv, std::string* error);
void Host_PrintUsage(FILE* out, const char* program);
