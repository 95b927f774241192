/*
 * Pins down conventions of the vector, plane and scalar helpers that a caller can easily get
 * wrong, such as signs, thresholds, the handling of w and the treatment of special values. Similar
 * member and free functions do not always agree, so replacing one with the other can change
 * results. Tolerance 0 and EXPECT_EQ demand exact results, while small tolerances allow for
 * rounding in roots and divisions. Each test builds its own inputs and shares only the two special
 * constants.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qv/math/QVPlane.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"
#include "support/MathTestUtil.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(QVVector3, MemberAndFreeCrossProductsAreOpposite) {
    // member holds the usual a x b, and the free forms must give its negation. For (1,2,3) and
    // (4,5,6), x = 2*6 - 3*5 = -3, y = 3*4 - 1*6 = 6 and z = 1*5 - 2*4 = -3.
    struct Case {
        QVVector3 a, b, member;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(VecNear(c.a.Cross(c.b), c.member, 0));
        EXPECT_TRUE(VecNear(Cross(c.a, c.b), -c.member, 0));
        EXPECT_TRUE(VecNear(QVMath_Cross(c.a, c.b), -c.member, 0));
    }
}

TEST(QVVector3, NormalisationThresholdsDifferBetweenMemberAndFreeForms) {
    // Member form: below 1e-6 squared length the vector becomes zero and 0 is returned.
    QVVector3 zero(0, 0, 0);
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_TRUE(VecNear(zero, QVVector3(0, 0, 0), 0));

    // Lies between the two thresholds, so the same vector is zeroed by the member form but scaled
    // to unit length by the free form.
    float tiny = std::sqrt(5e-7f);  // squared length 5e-7
    QVVector3 small(tiny, 0, 0);
    EXPECT_EQ(small.Normalise(), 0.0f);
    EXPECT_TRUE(VecNear(small, QVVector3(0, 0, 0), 0));
    // The free form's threshold is 1e-12.
    EXPECT_TRUE(VecNear(QVMath_Normalize(QVVector3(tiny, 0, 0)), QVVector3(1, 0, 0), 1e-6f));
    // The squared length is 1e-14, below even the free form's limit.
    EXPECT_TRUE(VecNear(Normalize(QVVector3(1e-7f, 0, 0)), QVVector3(0, 0, 0), 0));

    QVVector3 v(3, 4, 0);
    // The member form returns the length from before the change, sqrt(9 + 16) = 5, and scales the
    // vector in place.
    EXPECT_NEAR(v.Normalize(), 5.0f, 1e-6f);
    EXPECT_TRUE(VecNear(v, QVVector3(0.6f, 0.8f, 0), 1e-6f));
    EXPECT_TRUE(VecNear(Normalise(QVVector3(0, -2, 0)), QVVector3(0, -1, 0), 1e-6f));
}

TEST(QVVector3, MembersReadAndWriteOnlyXYZ) {
    // The 7 in w is a marker that must survive both Set and SetZero.
    QVVector3 v(1, 2, 3, 7);
    v.Set(4, 5, 6);
    EXPECT_EQ(v.w, 7.0f);
    v.SetZero();
    EXPECT_EQ(v.w, 7.0f);
    // Equality ignores w but has no tolerance on x, y and z, as the next check shows.
    EXPECT_TRUE(QVVector3(1, 2, 3, 9) == QVVector3(1, 2, 3, 0));
    EXPECT_FALSE(QVVector3(1, 2, 3) == QVVector3(1, 2, 3.0001f));
    EXPECT_EQ(QVVector3(1, 2, 3).Dot(QVVector3(4, 5, 6)), 32.0f);
    EXPECT_TRUE(VecNear(QVVector3(1, 2, 3) * QVVector3(2, 3, 4), QVVector3(2, 6, 12), 0));
    EXPECT_EQ(QVVector3(3, 0, 4).Mag3(), 5.0f);
    // IsNear is strict.
    EXPECT_FALSE(QVVector3(0, 0, 0).IsNear(QVVector3(2, 0, 0), 2));
    EXPECT_TRUE(QVVector3(0, 0, 0).IsNear(QVVector3(1.99f, 0, 0), 2));
    // Only the offset along the normal counts: (5 - 2) * 1 = 3, whatever y and z are.
    EXPECT_EQ(QVVector3(5, 1, 1).SignedDistanceToPlane(QVVector3(2, 0, 0), QVVector3(1, 0, 0)), 3.0f);
}

TEST(QVVector3, ConstantsHoldAllFourWords) {
    struct Case {
        // A reference, so the loop reads the constants themselves and not copies.
        const QVVector3& v;
        float x, y, z, w;
    } cases[] = {
        {QVVector3::zero, 0, 0, 0, 0},
        {QVVector3::one, 1, 1, 1, 1},
        {QVVector3::up, 0, 1, 0, 0},
        {QVVector3::right, 1, 0, 0, 0},
        {QVVector3::forward, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.x, c.x);
        EXPECT_EQ(c.v.y, c.y);
        EXPECT_EQ(c.v.z, c.z);
        EXPECT_EQ(c.v.w, c.w);
    }
    EXPECT_EQ(QVVector4::Grey.x, 0.5f);
    EXPECT_EQ(QVVector4::identity.w, 1.0f);
    // Black adds nothing through its colour words, so the 1 comes from multiplying the two alpha
    // words.
    EXPECT_EQ(QVVector4::Black.Dot(QVVector4::White), 1.0f);
}

TEST(QVMath, FastRootsHandleZeroAndSpecialValues) {
    EXPECT_EQ(QVFastSqrtf(0.0f), 0.0f);
    EXPECT_NEAR(QVFastSqrtf(16.0f), 4.0f, 1e-6f);
    // A root formed as x * (1 / sqrt(x)) would be infinity times 0 here, which is not a number.
    // Zero has the same problem the other way round.
    EXPECT_EQ(QVFastSqrtf(kInf), kInf);
    EXPECT_EQ(QVFastSqrtf(-4.0f), -4.0f);  // a negative product returns x itself
    EXPECT_NEAR(QVFastRsqrt(4.0f), 0.5f, 1e-7f);
}

TEST(QVMath, MinMaxTiesAndNotANumber) {
    struct Case {
        float a, b, min, max;
    } cases[] = {
        {1, 2, 1, 2},
        {2, 1, 1, 2},
        {-3, -3, -3, -3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Min(c.a, c.b), c.min);
        EXPECT_EQ(Max(c.a, c.b), c.max);
    }
    // Ties give the first argument: tell 0.0 and -0.0 apart by the sign bit.
    EXPECT_TRUE(std::signbit(Min(-0.0f, 0.0f)));
    EXPECT_FALSE(std::signbit(Min(0.0f, -0.0f)));
    EXPECT_TRUE(std::signbit(Max(-0.0f, 0.0f)));
    // Not a number on either side gives the second argument.
    EXPECT_EQ(Min(kNaN, 3.0f), 3.0f);
    // Both rules fit a single test, a <= b ? a : b. A tie makes it true and gives a, while not a
    // number makes it false and gives b. Writing it as b < a ? b : a would keep the ties but
    // return a for not a number.
    EXPECT_TRUE(std::isnan(Min(3.0f, kNaN)));
    EXPECT_EQ(Max(kNaN, 3.0f), 3.0f);
    EXPECT_TRUE(std::isnan(Max(3.0f, kNaN)));
    EXPECT_EQ(Min(4, 9), 4);
    EXPECT_EQ(Max(4, 9), 9);
}

TEST(QVMath, ClampLimitsToHighThenLow) {
    // The high limit is applied first. For {2, 0.5, 1} that leaves 0.5, which lo then raises to 2.
    // The reverse order would give 1 there, and would turn not a number into lo instead of hi.
    struct Case {
        float lo, v, hi, expect;
    } cases[] = {
        {0, 1.5f, 1, 1},
        {0, -2, 1, 0},
        {0, 0.25f, 1, 0.25f},
        {2, 0.5f, 1, 2},  // lo wins when lo > hi
        {0, kNaN, 1, 1},  // not a number yields hi
    };
    for (const Case& c : cases) EXPECT_EQ(QVMath_Clamp(c.lo, c.v, c.hi), c.expect) << c.lo << " " << c.v << " " << c.hi;
    EXPECT_EQ(QVMath_Clamp(2, 0.5, 1), 2.0f);
    // Mixed argument types must keep the fraction; converting 0.5 to the integer type of the
    // limits would give 0.
    EXPECT_EQ(QVMath_Clamp(0, 0.5, 1), 0.5f);
    EXPECT_EQ(QVMath_Clamp(0, 7, 5), 5);
}

TEST(QVMath, LerpExtrapolates) {
    EXPECT_EQ(QVMath_Lerp(2.0f, 4.0f, 0.5f), 3.0f);
    // t is not limited to 0..1: 2 + (4 - 2) * 2 = 6.
    EXPECT_EQ(QVMath_Lerp(2.0f, 4.0f, 2.0f), 6.0f);
    EXPECT_TRUE(VecNear(QVMath_Lerp(QVVector3(0, 0, 0), QVVector3(2, 4, 6), 0.25f), QVVector3(0.5f, 1, 1.5f), 0));
}

TEST(QVVector4, ToUint32PacksWithoutMasking) {
    // Each word is scaled by 128 and truncated, with x in the lowest byte and w in the highest. So
    // 1 becomes 0x80 and 0.5 becomes 0x40, giving 0x80004080 in the first case. A word of 2 or
    // more no longer fits its byte.
    struct Case {
        QVVector4 c;
        uint32_t expect;
    } cases[] = {
        {{1, 0.5f, 0, 1}, 0x80004080u},
        {{0, 0, 0, 0}, 0u},
        {{2, 0, 0, 0}, 0x100u},          // 256 carries into the green byte
        {{0, 0, 0, 1.99f}, 0xFE000000u},  // 254.72 truncates to 254
        {{-1, 0, 0, 0}, 0u},              // out of the callers' range: 0, not undefined
    };
    for (const Case& c : cases) EXPECT_EQ(c.c.ToUint32(), c.expect);
}

TEST(QVVector4, OperationsTakeAllFourWords) {
    QVVector4 a(1, 2, 3, 4);
    a += QVVector3(1, 1, 1, 10);
    EXPECT_EQ(a.w, 14.0f);
    QVVector4 b;
    b = QVVector3(5, 6, 7, 8);
    EXPECT_EQ(b.w, 8.0f);
    // The separate scalar replaces the 9 held in the vector's own w.
    b.Set(QVVector3(1, 2, 3, 9), 0.5f);
    EXPECT_EQ(b.w, 0.5f);
    EXPECT_EQ(QVVector4(1, 2, 3, 4).Dot(QVVector4(1, 1, 1, 1)), 10.0f);
    // The 100 in w must not reach the sum 1 + 2 + 3.
    EXPECT_EQ(QVVector4(1, 2, 3, 4).Dot3(QVVector3(1, 1, 1, 100)), 6.0f);
    QVVector4 c = QVVector(QVVector3(1, 2, 3), 4) * QVVector4(2, 2, 2, 2);
    EXPECT_EQ(c.alpha, 8.0f);
    EXPECT_EQ(c.red, 2.0f);
}

TEST(QVPlane, DistancesAndProjection) {
    QVPlane p(QVVector3(0, 5, 0), QVVector3(0, 1, 0));
    // w is the normal dotted with the point, so a distance is n.p - w: 8 - 5 = 3 above the plane
    // and 1 - 5 = -4 below it.
    EXPECT_EQ(p.w, 5.0f);
    EXPECT_TRUE(VecNear(p.GetOrigin(), QVVector3(0, 5, 0), 0));
    EXPECT_EQ(p.GetDistanceTo(QVVector3(3, 8, 1)), 3.0f);
    EXPECT_EQ(p.GetDistanceTo(QVVector3(3, 1, 1)), -4.0f);
    EXPECT_TRUE(VecNear(p.ProjectPointOnPlane(QVVector3(3, 8, 1)), QVVector3(3, 5, 1), 0));
}

TEST(QVPlane, RayIntersection) {
    QVPlane p(QVVector3(0, 5, 0), QVVector3(0, 1, 0));
    float t = -1;
    EXPECT_TRUE(VecNear(p.IntersectRayPlane(QVVector3(1, 0, 2), QVVector3(0, 2, 0), &t), QVVector3(1, 5, 2), 0));
    // t counts multiples of the direction, which is not normalised: (5 - 0) / 2 = 2.5, although
    // the distance travelled is 5.
    EXPECT_EQ(t, 2.5f);
    // The plane behind the origin gives a negative t.
    p.IntersectRayPlane(QVVector3(0, 10, 0), QVVector3(0, 1, 0), &t);
    EXPECT_EQ(t, -5.0f);
    // Parallel: t = 0 and the zero vector.
    QVVector3 r = p.IntersectRayPlane(QVVector3(1, 0, 2), QVVector3(1, 0, 0), &t);
    // A ray starting on the plane also has t = 0, so t alone does not tell a parallel ray from a
    // hit.
    EXPECT_EQ(t, 0.0f);
    EXPECT_TRUE(VecNear(r, QVVector3(0, 0, 0), 0));
}

TEST(QVPlane, ThreePlaneIntersection) {
    QVPlane px(QVVector3(1, 0, 0), QVVector3(1, 0, 0));
    QVPlane py(QVVector3(0, 2, 0), QVVector3(0, 1, 0));
    QVPlane pz(QVVector3(0, 0, -3), QVVector3(0, 0, 1));
    EXPECT_TRUE(VecNear(Intersect3Planes(px, py, pz), QVVector3(1, 2, -3), 1e-6f));
    QVPlane slanted(QVVector3(0, 0, 0), QVMath_Normalize(QVVector3(1, 1, 0)));
    // The slanted plane is x + y = 0, so y = 2 forces x = -2.
    QVVector3 p = Intersect3Planes(slanted, py, pz);
    EXPECT_TRUE(VecNear(p, QVVector3(-2, 2, -3), 1e-5f));
    // Dependent normals: all four words zero.
    QVVector3 none = Intersect3Planes(px, px, pz);
    // Passing px twice makes the determinant of the normals 0. Planes that really meet at the
    // origin give the same x, y and z.
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.w, 0.0f);
}

}  // namespace
