/*
 * Finds a platform by scanning a fixed table of aliases and returning the first row that matches
 * without regard to ASCII case.
 */
#include "qv/core/QVTypes.h"

#include "qv/core/QVString.h"

QVPlatform QVTypes_PlatformFromString(const char* name) {
    struct Name {
        const char* text;
        QVPlatform platform;
    };
    // A leading dash is compared like any other character, so dashed and plain spellings need rows
    // of their own.
    static const Name names[] = {
        {"-d9", QVP_DX9},   {"d9", QVP_DX9},    {"-pc", QVP_DX9},   {"pc", QVP_DX9},    {"-x3", QVP_X360},
        {"x3", QVP_X360},   {"x360", QVP_X360}, {"xb", QVP_XBOX},   {"-xb", QVP_XBOX},  {"-p3", QVP_PS3},
        {"p3", QVP_PS3},    {"ps3", QVP_PS3},   {"p2", QVP_PS2},    {"ps2", QVP_PS2},   {"-p2", QVP_PS2},
        {"-ps2", QVP_PS2},  {"psp", QVP_PSP},   {"-psp", QVP_PSP},  {"pp", QVP_PSP},    {"-pp", QVP_PSP},
        {"wii", QVP_WII},   {"-wii", QVP_WII},  {"wi", QVP_WII},    {"-wi", QVP_WII},   {"gfw", QVP_GFW},
        {"-gfw", QVP_GFW},
    };
    // A null name skips the search and gives QVP_MAX.
    if (name)
        for (const Name& n : names)
            if (Str_CompareIgnoreCase(name, n.text) == 0) return n.platform;
    return QVP_MAX;
}
