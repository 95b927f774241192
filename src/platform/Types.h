/*
 * Gives the platform code its fixed-width number names, an int-based BOOL and a four-byte colour.
 */
#pragma once
// Basic types shared by the system-library stand-ins.
#include <cstddef>
#include <cstdint>

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t s8;
typedef int16_t s16;
typedef int32_t s32;
typedef int64_t s64;
typedef float f32;
typedef double f64;

struct GXColor {
    u8 r, g, b, a;
};
