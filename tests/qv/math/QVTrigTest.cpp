#include "qv/math/QVTrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qv/math/QVMath.h"
#include "qv/math/QVRand.h"
#include "qv/math/QVWind.h"
#include "qv/core/QVUtil.h"

namespace {

TEST(QVTrig, SineTableHoldsOneHalfPeriod) {
    EXPECT_EQ(_sinTable[0], 0.0f);
    EXPECT_EQ(_sinTable[512], 1.0f);
    EXPECT_EQ(_sinTable[1024], 0.0f);
    EXPECT_FLOAT_EQ(_sinTable[256], std::sqrt(0.5f));
}

TEST(QVTrig, TableSineAtQuarterTurnsAndAgainstTheLibrary) {
    struct Case {
        float a, expect;
    } cases[] = {
        {0.0f, 0.0f}, {QV_HALFPI, 1.0f}, {3 * QV_HALFPI, -1.0f}, {-QV_HALFPI, -1.0f}, {QV_PI / 6, 0.5f},
    };
    for (const Case& c : cases) EXPECT_NEAR(_table_sinf(c.a), c.expect, 2e-5f) << c.a;
    // Linear interpolation between entries pi/1024 apart.
    for (float a = -3.0f; a < 2 * QV_2PI; a += 0.0137f) EXPECT_NEAR(_table_sinf(a), std::sin(a), 2e-5f) << a;
}

TEST(QVTrig, TableSineSetsTheSignBitInTheSecondHalfPeriod) {
    // Negative angles down to -pi take the mirrored entry with the sign bit set.
    EXPECT_NEAR(_table_sinf(-0.5f), std::sin(-0.5f), 2e-5f);
    // Just below -pi the index is -1024 with a negative step from entry 0: the
    // sign is ORed in, not negated, so the result stays negative where the true
    // sine is positive.
    float v = _table_sinf(-(QV_PI + 0.001f));
    EXPECT_LT(v, 0.0f);
    EXPECT_NEAR(v, -std::sin(0.001f), 1e-5f);
    // Huge and non-finite inputs stay defined.
    EXPECT_LE(std::fabs(_table_sinf(1e12f)), 1.0f);
    EXPECT_TRUE(std::isnan(_table_sinf(std::numeric_limits<float>::infinity())));
}

TEST(QVTrig, SinCosMatchesTheLibrary) {
    float s, c;
    QVSinCos(0.0f, &s, &c);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
    for (float a = -50.0f; a < 50.0f; a += 0.0731f) {
        QVSinCos(a, &s, &c);
        float tol = 1e-6f + 1e-7f * std::fabs(a);
        EXPECT_NEAR(s, std::sin((double)a), tol) << a;
        EXPECT_NEAR(c, std::cos((double)a), tol) << a;
        float s2, c2;
        QVSinCos(-a, &s2, &c2);
        EXPECT_EQ(s2, -s);
        EXPECT_EQ(c2, c);
    }
    // Beyond the octant counter the angle is reduced first.
    QVSinCos(1e6f, &s, &c);
    EXPECT_NEAR(s * s + c * c, 1.0f, 1e-5f);
}

TEST(QVTrig, NormaliseAngleWrapsIntoOneTurn) {
    struct Case {
        float a, expect;
    } cases[] = {
        {QV_2PI, 0.0f}, {-QV_2PI, 0.0f}, {-0.5f, QV_2PI - 0.5f}, {1.0f, 1.0f}, {7.0f, 7.0f - QV_2PI},
        {0.0f, 0.0f},   {-7.0f, 2 * QV_2PI - 7.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(NormaliseAngle(c.a), c.expect, 2e-6f) << c.a;
}

TEST(QVRand, SequenceFollowsTheLinearCongruentialStep) {
    int seed = 0;
    EXPECT_EQ(QVRand_Int(&seed, 10, 20), 10 + 9886 % 10);
    EXPECT_EQ(seed, 2531011);
    // The same rule as the utility generator.
    int a = 12345, b = 12345;
    for (int i = 0; i < 50; i++) EXPECT_EQ(QVRand_Int(&a, -7, 100), QVUtil_RandomInt(&b, -7, 100));

    // Float: 23 mantissa bits of the new seed.
    seed = 0;
    EXPECT_EQ(QVRand_Float(&seed, 0.0f, 1.0f), 9886.0f / 8388608.0f);
    seed = 7;
    EXPECT_EQ(QVRand_Float(&seed, 5.0f, 5.0f), 5.0f);
    EXPECT_EQ(seed, (int)(7u * 214013u + 2531011u));
    for (int i = 0; i < 1000; i++) {
        float f = QVRand_Float(&seed, -2.0f, 3.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LT(f, 3.0f);
        int n = QVRand_Int(&seed, 3, 9);
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 9);
    }
}

TEST(QVRand, SharedSeedsStartFromTheSameValue) {
    EXPECT_EQ((unsigned)QVUtil_gRandomSeed, 0xBABECAFEu);
    // The first draw from the start value:
    // 0xBABECAFE * 214013 + 2531011 = 0xDECFB5C9 (mod 2^32), >> 8 = 0xDECFB5.
    int seed = (int)0xBABECAFEu;
    EXPECT_EQ(QVRand_Int(&seed, 0, 1000), (int)(0xDECFB5u % 1000u));
    EXPECT_EQ((unsigned)seed, 0xDECFB5C9u);
}

TEST(QVWind, AlwaysStill) {
    QVVector3 v = QVWind_GetVelocity(QVVector3(10, -5, 3));
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
}

}  // namespace
