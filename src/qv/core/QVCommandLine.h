#pragma once
// The command line: up to 16 named switches and values, parsed once at
// start-up from the text `main` joins from its arguments. Also the byte-order
// helpers and this console's platform index.

#define QVCOMMANDLINE_MAX_PARAMS 16

struct QVCommandLineParam {
    char* name;   // null while the entry is free
    char* value;  // the name itself for a bare switch, "+" or "-", or the text after the operator
};

// Entries point into the command-line text, which is edited in place and must
// outlive the table.
class QVCommandLine {
public:
    int count;
    QVCommandLineParam params[QVCOMMANDLINE_MAX_PARAMS];

    void InitFromString(char* text);
    void AddFromString(char* text);
    void ParseArgument(char* argument);
    // Null when the switch is off ("-") or absent (unless defaultOn, which
    // gives "+"); "+" for a bare or explicit switch; else the value text.
    const char* GetParameter(const char* name, bool defaultOn);
};

extern QVCommandLine cmdLine;

// Documents an option; constructing one has no effect.
struct QVCommandLineToken {
    QVCommandLineToken(const char* name, const char* help) {}
};

void System_InitCommandLineArgs(char* text);
const char* System_GetCommandLineParameter(const char* name, bool defaultOn);

// Byte order: swap in place.
void FlipEndian(short* v);
void FlipEndian(unsigned short* v);
void FlipEndian(int* v);
void FlipEndian(unsigned int* v);
void FlipEndian(float* v);

// This console's index in tables that hold one block per platform.
int System_GetPlatformType();
