/*
 * Each comparison returns an AssertionResult whose failure text carries the values that differ, so
 * a test can wrap it in EXPECT_TRUE and still see the numbers.
 */
#pragma once
// Comparisons of math values for tests.
#include <gtest/gtest.h>

#include "qv/math/Matrix.h"
#include "qv/math/QVQuaternion.h"
#include "qv/math/QVVector3.h"

// The tolerance holds for each component by itself, not for the distance, and a difference equal
// to it passes. A NaN fails, as it compares false.
inline ::testing::AssertionResult VecNear(const QVVector3& a, const QVVector3& b, float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// Compares components, not rotations: q and -q turn alike but do not match here.
inline ::testing::AssertionResult QuatNear(const QuatRotation& a, const QuatRotation& b, float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
        std::fabs(a.w - b.w) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// Stops at the first differing element, row by row. The negated <= makes a NaN count as different,
// which a plain > would let through.
inline ::testing::AssertionResult MatNear(const Matrix& a, const Matrix& b, float tol) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            if (!(std::fabs(a.m[r][c] - b.m[r][c]) <= tol))
                return ::testing::AssertionFailure()
                       << "m[" << r << "][" << c << "]: " << a.m[r][c] << " vs " << b.m[r][c];
    return ::testing::AssertionSuccess();
}

// A matrix from 16 values, row by row.
inline Matrix MatRows(std::initializer_list<float> v) {
    // The list must hold at least 16 values, as its size is not looked at.
    Matrix M;
    auto it = v.begin();
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) M.m[r][c] = *it++;
    return M;
}
