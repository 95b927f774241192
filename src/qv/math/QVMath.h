#pragma once
// Scalar helpers shared by the math types: the fast roots and the select-based
// min, max, clamp and lerp. Min and Max pick with a subtraction and a compare,
// so ties give the first argument and a not-a-number argument gives the second.
#include <cmath>
#include <type_traits>

#define QV_PI 3.14159265358979323846f
#define QV_2PI 6.28318530717958647692f
#define QV_HALFPI 1.57079632679489661923f

// Reciprocal square root. Exact on the host; the engine only relies on the
// result being within single-precision rounding of 1/sqrt(x).
inline float QVFastRsqrt(float x) { return 1.0f / std::sqrt(x); }

// x * QVFastRsqrt(x), or x itself when that product is negative or not a number
// (so the root of 0 is 0 and of +inf is +inf).
inline float QVFastSqrtf(float x) {
    float r = x * QVFastRsqrt(x);
    if (!(r >= 0.0f)) return x;
    return r;
}

// a when b - a >= 0, else b.
template <class T>
inline T Min(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>)
        return (b - a) >= 0 ? a : b;
    else
        return b >= a ? a : b;
}
inline float Min(const float& a, const float& b) { return (b - a) >= 0.0f ? a : b; }

// a when a - b >= 0, else b.
template <class T>
inline T Max(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>)
        return (a - b) >= 0 ? a : b;
    else
        return a >= b ? a : b;
}
inline float Max(const float& a, const float& b) { return (a - b) >= 0.0f ? a : b; }

// Max(lo, Min(v, hi)): v limited to at most hi, then to at least lo, so lo wins
// when lo > hi; a value that is not a number yields hi (then limited by lo).
// Note the order: bound, value, bound.
template <class T>
inline T QVMath_Clamp(const T& lo, const T& v, const T& hi) {
    return Max(lo, Min(v, hi));
}
inline float QVMath_Clamp(const float& lo, const float& v, const float& hi) { return Max(lo, Min(v, hi)); }

// a + t * (b - a); t is not clamped.
inline float QVMath_Lerp(float a, float b, float t) { return a + t * (b - a); }
