#pragma once
// Platform names as data files write them.

enum QVPlatform {
    QVP_Unknown = -1,
    QVP_DX9 = 0,
    QVP_X360 = 1,
    QVP_XBOX = 2,
    QVP_PS3 = 3,
    QVP_PS2 = 4,
    QVP_PSP = 5,
    QVP_WII = 6,
    QVP_X64 = 7,
    QVP_GFW = 8,
    QVP_MAX = 9,
};

// This console.
#define QVP_Current QVP_WII

// The platform a name stands for (ignoring case); QVP_MAX for any other name.
QVPlatform QVTypes_PlatformFromString(const char* name);
