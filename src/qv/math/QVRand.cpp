#include "qv/math/QVRand.h"

#include <cstdint>
#include <cstring>

#include "qv/core/QVUtil.h"

int gViewSeed = (int)0xBABECAFEu;
int QVUtil_gRandomSeed = (int)0xBABECAFEu;

int QVRand_Int(int* seed, int min, int max) { return QVUtil_RandomInt(seed, min, max); }

float QVRand_Float(int* seed, float min, float max) {
    uint32_t s = (uint32_t)*seed * 214013u + 2531011u;
    *seed = (int)s;
    // Sign 0, the exponent of 1.0 and a 23-bit mantissa: a value in [1, 2).
    uint32_t bits = 0x3F800000u | ((s >> 8) & 0x7FFFFFu);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return min + (f - 1.0f) * (max - min);
}
