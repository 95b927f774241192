#pragma once
// The crates of the sample level "TS1_01" as the end-to-end tests watch them:
// their ids in "t1_a.lv3" and the lowest point of one. Header-only.
#include <algorithm>

#include "qv/math/Matrix.h"

// The stack of ten, then the crate dropped by the level's script.
constexpr int kSampleStackFirstId = 200, kSampleStackCount = 10, kSampleDropId = 210;

// The lowest point in the world of a crate (a 100-unit box standing on its
// origin) placed by `m`.
inline float SampleCrateLowestCorner(const Matrix& m) {
    float lowest = 1e9f;
    for (int c = 0; c < 8; c++) {
        const float x = (c & 1) ? 50.0f : -50.0f, y = (c & 2) ? 100.0f : 0.0f, z = (c & 4) ? 50.0f : -50.0f;
        lowest = std::min(lowest, x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1]);
    }
    return lowest;
}
