/*
 * Checks the gameplay math helpers against results that can be worked out by hand. Angle turning
 * and easing come first, then conversions between directions, yaw, pitch and matrices, then slerps
 * and the closest point on a segment. The conversions are tested as round trips, so both
 * directions must keep the same convention: yaw 0 faces -z and a matrix faces along its negated
 * row 2. The random helpers are checked by replaying their draws from a local copy of the shared
 * seed.
 */
#include "gameplay/TZMath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "qv/math/QVRand.h"
#include "support/MathTestUtil.h"

namespace {

TEST(TZMath, SmallestAngle) {
    struct Case {
        float a, b, expect;
    } cases[] = {
        {0.1f, QV_2PI - 0.1f, -0.2f},
        {0.0f, QV_PI, QV_PI},
        {0.0f, QV_PI + 0.01f, -(QV_PI - 0.01f)},
        {-0.5f, 0.5f, 1.0f},
        {3.0f, -3.0f, QV_2PI - 6.0f},
    };
    // The result is the signed turn from a to b by the shorter way: from 0.1 to 2 pi - 0.1 the
    // plain difference is 2 pi - 0.2, which wraps to -0.2. An exact half turn stays +pi, while
    // 0.01 more flips the sign.
    for (const Case& c : cases) EXPECT_NEAR(TZMath_GetSmallestAngle(c.a, c.b), c.expect, 2e-6f) << c.a << " " << c.b;
}

TEST(TZMath, TurnToAngle) {
    struct Case {
        float a, b, rate, dt, expect;
    } cases[] = {
        {0.0f, 1.0f, 2.0f, 0.25f, 0.5f},
        {0.0f, 0.4f, 2.0f, 0.25f, 0.4f},              // within reach: snaps
        {0.2f, 6.2f, 1.0f, 0.1f, 0.1f},               // the short way is backwards
        {0.0f, QV_PI, 1.0f, 0.5f, 0.5f},              // exactly opposite turns by +step
        {0.1f, -1.0f, 1.0f, 0.5f, QV_2PI - 0.4f},     // result wrapped into [0, 2 pi)
        {0.0f, -0.2f, 1.0f, 1.0f, QV_2PI - 0.2f},     // snap is normalised too
    };
    // The step is at most rate * dt, and the result lies in [0, 2 pi) even when b is negative.
    // From 0.2 to 6.2 is 6.0 forwards but about 0.28 backwards, so a step of 0.1 gives 0.1.
    for (const Case& c : cases)
        EXPECT_NEAR(TZMath_TurnToAngle(c.a, c.b, c.rate, c.dt), c.expect, 2e-6f) << c.a << " " << c.b;
    // Without a dt the third argument acts as the whole step.
    EXPECT_NEAR(TZMath_TurnToAngle(0.0f, 1.0f, 0.5f), 0.5f, 1e-7f);
}

TEST(TZMath, SmoothToAngleAndSmooth) {
    // Two half-factor steps: k = 0.25 leaves (1 - k)^2 of the turn.
    EXPECT_NEAR(TZMath_SmoothToAngle(0.0f, 1.0f, 1.0f, 0.5f), 1.0f - 0.75f * 0.75f, 1e-6f);
    // rate * dt >= 2 lands on the target, normalised.
    EXPECT_NEAR(TZMath_SmoothToAngle(0.3f, -1.0f, 4.0f, 0.5f), QV_2PI - 1.0f, 2e-6f);
    // Eases the short way round.
    EXPECT_NEAR(TZMath_SmoothToAngle(0.1f, QV_2PI - 0.1f, 1.0f, 0.5f), 0.0125f, 1e-6f);

    // The same two-step easing applies to plain values: 10 * (1 - 0.75 * 0.75) = 4.375.
    EXPECT_FLOAT_EQ(TZMath_Smooth(0.0f, 10.0f, 1.0f, 0.5f), 4.375f);
    // Here rate * dt is 5, and the value must stop exactly on the target instead of overshooting.
    EXPECT_EQ(TZMath_Smooth(3.0f, 10.0f, 5.0f, 1.0f), 10.0f);
    EXPECT_TRUE(VecNear(TZMath_Smooth(QVVector3(0, 0, 0), QVVector3(10, -20, 0), 1.0f, 0.5f),
                        QVVector3(4.375f, -8.75f, 0), 1e-5f));
    // Lerp does not clamp its factor: 1 + 2 * 1.5 = 4.
    EXPECT_EQ(TZMath_Lerp(1.0f, 3.0f, 1.5f), 4.0f);
}

TEST(TZMath, DirectionsYawAndPitch) {
    struct YawCase {
        QVVector3 v;
        float yaw;
    } yaws[] = {
        {{0, 0, -1}, 0.0f}, {{1, 0, 0}, QV_HALFPI}, {{0, 5, 0}, 0.0f}, {{0, 0, 1}, QV_PI}, {{-2, 7, 0}, -QV_HALFPI},
    };
    // Yaw ignores y, so (-2, 7, 0) still gives -pi/2, and a purely vertical vector gives 0 instead
    // of an undefined angle.
    for (const YawCase& c : yaws) EXPECT_NEAR(TZMath_GetYaw(c.v), c.yaw, 1e-6f);
    // Positive pitch looks down; the zero vector below must give 0.
    EXPECT_NEAR(TZMath_GetPitch(QVVector3(0, -1, 0)), QV_HALFPI, 1e-6f);
    EXPECT_EQ(TZMath_GetPitch(QVVector3(1, 0, 0)), 0.0f);
    EXPECT_EQ(TZMath_GetPitch(QVVector3(0, 0, 0)), 0.0f);
    EXPECT_NEAR(TZMath_GetPitch(QVVector3(0, 1, -1)), -QV_PI / 4, 1e-6f);

    // The yaw direction is the negated row 2 of the yaw matrix, and GetYaw
    // inverts both.
    for (float yaw : {0.0f, 0.5f, 2.0f, -2.5f}) {
        Matrix M = Matrix::identity;
        M.SetRotationYaw(yaw);
        EXPECT_TRUE(VecNear(TZMath_GetDirection(yaw), -M.ZAxis3(), 1e-6f));
        EXPECT_NEAR(TZMath_GetYaw(&M), yaw, 1e-5f);
        for (float pitch : {-0.7f, 0.0f, 0.4f}) {
            Matrix P = Matrix::identity;
            P.SetRotationPitch(pitch);
            P.RotateYaw(&P, yaw);
            QVVector3 d = TZMath_GetDirection(yaw, pitch);
            EXPECT_TRUE(VecNear(d, -P.ZAxis3(), 1e-6f));
            // Pitches stay inside a quarter turn either way, so the direction determines both
            // angles and each can be recovered.
            EXPECT_NEAR(TZMath_GetPitch(d), pitch, 1e-5f);
        }
    }
}

TEST(TZMath, BuildMatrixFromFwd) {
    Matrix M = Matrix::identity;
    M.SetTranslation(QVVector3(4, 5, 6));
    // The old yaw must be replaced completely while the translation (4, 5, 6) survives.
    M.SetRotationYaw(1.0f);
    EXPECT_TRUE(TZMath_BuildMatrixFromFwd(&M, QVVector3(0, 0, -1)));
    Matrix expect = Matrix::identity;
    expect.SetTranslation(QVVector3(4, 5, 6));
    EXPECT_TRUE(MatNear(M, expect, 1e-7f));

    // Straight up: the +z reference is used.
    EXPECT_TRUE(TZMath_BuildMatrixFromFwd(&M, QVVector3(0, 2, 0)));
    // The forward vector had length 2, yet the rows come out as unit vectors.
    EXPECT_TRUE(VecNear(M.ZAxis3(), QVVector3(0, -1, 0), 1e-7f));
    EXPECT_TRUE(VecNear(M.XAxis3(), QVVector3(1, 0, 0), 1e-7f));
    EXPECT_TRUE(VecNear(M.YAxis3(), QVVector3(0, 0, 1), 1e-7f));

    // Straight down and zero: false and untouched.
    Matrix before = M;
    EXPECT_FALSE(TZMath_BuildMatrixFromFwd(&M, QVVector3(0, -1, 0)));
    EXPECT_FALSE(TZMath_BuildMatrixFromFwd(&M, QVVector3(0, 0, 0)));
    EXPECT_EQ(MatrixCompare(&M, &before), 0u);

    // A general facing: orthonormal, facing -row 2, yaw preserved.
    QVVector3 up(0, 0, 1);
    EXPECT_TRUE(TZMath_BuildMatrixFromFwd(&M, QVVector3(3, 0, 4), &up));
    // (3, 0, 4) has length 5, hence (0.6, 0, 0.8).
    EXPECT_TRUE(VecNear(-M.ZAxis3(), QVVector3(0.6f, 0, 0.8f), 1e-6f));
    EXPECT_NEAR(M.XAxis3().Dot(M.YAxis3()), 0.0f, 1e-6f);
    // The cross product pins the handedness; a mirrored basis would pass the dot test above.
    EXPECT_TRUE(VecNear(M.XAxis3().Cross(M.YAxis3()), M.ZAxis3(), 1e-6f));
}

TEST(TZMath, BuildMatrixFromUp) {
    Matrix M = Matrix::identity;
    EXPECT_TRUE(TZMath_BuildMatrixFromUp(&M, QVVector3(0, 2, 0), QVVector3(0, 0, -1)));
    EXPECT_TRUE(MatNear(M, Matrix::identity, 1e-7f));
    // A tilted up axis keeps the facing as close as it can.
    QVVector3 up = QVMath_Normalize(QVVector3(1, 1, 0));
    EXPECT_TRUE(TZMath_BuildMatrixFromUp(&M, up, QVVector3(0, 0, -1)));
    EXPECT_TRUE(VecNear(M.YAxis3(), up, 1e-6f));
    // This up axis is still at right angles to -z, so the requested facing can be kept exactly.
    EXPECT_TRUE(VecNear(M.ZAxis3(), QVVector3(0, 0, 1), 1e-6f));
    Matrix before = M;
    EXPECT_FALSE(TZMath_BuildMatrixFromUp(&M, QVVector3(0, 0, 0), QVVector3(0, 0, -1)));
    // A facing parallel to up leaves no sideways axis to build, so the call fails and must leave M
    // alone.
    EXPECT_FALSE(TZMath_BuildMatrixFromUp(&M, QVVector3(0, 1, 0), QVVector3(0, 3, 0)));
    EXPECT_EQ(MatrixCompare(&M, &before), 0u);
}

TEST(TZMath, SlerpTurnsByAtMostTheAngle) {
    QVVector3 a(1, 0, 0), b(0, 0, -1);
    EXPECT_TRUE(VecNear(TZMath_Slerp(a, b, 0.0f), a, 1e-5f));
    // The third argument is a limit in radians: 2.0 exceeds the quarter turn between a and b, so
    // the result stops at b.
    EXPECT_TRUE(VecNear(TZMath_Slerp(a, b, 2.0f), b, 1e-5f));
    EXPECT_TRUE(VecNear(TZMath_Slerp(a, a, 0.1f), a, 0));
    QVVector3 v = TZMath_Slerp(a, b, QV_PI / 6);
    EXPECT_NEAR(v.Magnitude(), 1.0f, 1e-4f);
    EXPECT_NEAR(std::acos(v.Dot(a)), QV_PI / 6, 1e-3f);

    EXPECT_TRUE(VecNear(TZMath_Slerp2(a, b, 0.0f), a, 1e-6f));
    EXPECT_TRUE(VecNear(TZMath_Slerp2(a, b, 1.0f), b, 1e-6f));
    // Slerp2 takes a fraction instead of an angle: half of 90 degrees is 45, giving components of
    // sqrt(0.5).
    EXPECT_TRUE(VecNear(TZMath_Slerp2(a, b, 0.5f), QVVector3(std::sqrt(0.5f), 0, -std::sqrt(0.5f)), 1e-6f));
    // Equal inputs have a zero angle between them, where dividing by its sine would break down.
    EXPECT_TRUE(VecNear(TZMath_Slerp2(a, a, 0.5f), a, 1e-6f));
}

TEST(TZMath, ClosestPointOnLineSegment) {
    QVVector3 A(0, 0, 0), B(10, 0, 0);
    struct Case {
        QVVector3 P, expect;
        bool atEnd;
        float t;
    } cases[] = {
        {{4, 3, 0}, {4, 0, 0}, false, 0.4f},
        {{-2, 1, 0}, {0, 0, 0}, true, 0.0f},
        {{12, -1, 5}, {10, 0, 0}, true, 1.0f},
        {{10, 5, 0}, {10, 0, 0}, true, 1.0f},
    };
    for (const Case& c : cases) {
        // Both outputs start with wrong values, so a call that fails to write them is caught.
        bool atEnd = !c.atEnd;
        float t = -1;
        EXPECT_TRUE(VecNear(TZMath_ClosestPointOnLineSegment(A, B, c.P, &atEnd, &t), c.expect, 1e-6f));
        EXPECT_EQ(atEnd, c.atEnd);
        EXPECT_FLOAT_EQ(t, c.t);
    }
    // Outputs are optional; a zero-length segment gives its one point.
    EXPECT_TRUE(VecNear(TZMath_ClosestPointOnLineSegment(A, B, QVVector3(5, 1, 1), nullptr, nullptr),
                        QVVector3(5, 0, 0), 1e-6f));
    bool atEnd = false;
    float t = -1;
    EXPECT_TRUE(VecNear(TZMath_ClosestPointOnLineSegment(B, B, QVVector3(5, 1, 1), &atEnd, &t), B, 0));
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(t, 0.0f);
}

TEST(TZRand, DrawsFromTheSharedSeedInOrder) {
    // The seed is global, so it is put back at the end to keep this test from changing later
    // draws.
    int saved = gViewSeed;
    gViewSeed = 1234;
    int seed = 1234;
    float a = QVRand_Float(&seed, 0.0f, QV_2PI);
    QVVector3 h = TZRand_UnitVectorXZ();
    EXPECT_TRUE(VecNear(h, QVVector3(std::sin(a), 0, -std::cos(a)), 1e-6f));
    // Equal seeds prove that exactly one draw was made.
    EXPECT_EQ(gViewSeed, seed);

    // Sphere: the angle first, then y.
    float a2 = QVRand_Float(&seed, 0.0f, QV_2PI);
    float y = QVRand_Float(&seed, -1.0f, 1.0f);
    QVVector3 u = TZRand_UnitVector();
    EXPECT_NEAR(u.y, y, 0);
    // The circle at height y has radius sqrt(1 - y * y), which keeps the vector at unit length; y
    // = 0.6 gives 0.8.
    float s = std::sqrt(1 - y * y);
    EXPECT_TRUE(VecNear(u, QVVector3(std::sin(a2) * s, y, -std::cos(a2) * s), 1e-6f));

    // Component draws x, y, z in that order.
    float x = QVRand_Float(&seed, 0, 1), yy = QVRand_Float(&seed, 10, 20), z = QVRand_Float(&seed, -5, -4);
    // The expected values are drawn in separate declarators because those run left to right,
    // whereas the order of function arguments is unspecified.
    EXPECT_TRUE(VecNear(TZRand_Vector(QVVector3(0, 10, -5), QVVector3(1, 20, -4)), QVVector3(x, yy, z), 0));

    for (int i = 0; i < 200; i++) EXPECT_NEAR(TZRand_UnitVector().Magnitude(), 1.0f, 1e-5f);
    gViewSeed = saved;
}

}  // namespace
