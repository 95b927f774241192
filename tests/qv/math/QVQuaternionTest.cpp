/*
 * Checks the quaternion maths against products worked out by hand and rotations built
 * independently from an axis and an angle. The comparisons go through QuatNear and VecNear, with
 * tolerance 0 where the result must match exactly. Vectors are turned by the q^-1 v q rule, so the
 * expected signs make sense only under that convention. The tests share no state and can run in
 * any order.
 */
#include "qv/math/QVQuaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "qv/math/GameQuaternion.h"
#include "qv/math/Matrix.h"
#include "support/MathTestUtil.h"

namespace {

QuatRotation Neg(const QuatRotation& q) { return QuatRotation(-q.x, -q.y, -q.z, -q.w); }

// The axis may have any non-zero length because the by-value copy is normalised first. An angle of
// 0.6 about y gives (0, sin 0.3, 0, cos 0.3).
QuatRotation AxisAngle(QVVector3 axis, float a) {
    axis = QVMath_Normalize(axis);
    return QuatRotation(axis.x * std::sin(a / 2), axis.y * std::sin(a / 2), axis.z * std::sin(a / 2),
                        std::cos(a / 2));
}

TEST(QuatRotation, HamiltonProductAndGameQuaternionAgree) {
    QuatRotation i(1, 0, 0, 0), j(0, 1, 0, 0), k;
    k.Multiply(&i, &j);
    EXPECT_TRUE(QuatNear(k, QuatRotation(0, 0, 1, 0), 0));
    k.Multiply(&j, &i);
    EXPECT_TRUE(QuatNear(k, QuatRotation(0, 0, -1, 0), 0));

    QuatRotation a(0.1f, -0.4f, 0.7f, 0.5f), b(-0.3f, 0.2f, 0.6f, -0.2f), ab;
    ab.Multiply(&a, &b);
    // GameQuaternion takes w first.
    GameQuaternion ga(a.w, a.x, a.y, a.z), gb(b.w, b.x, b.y, b.z);
    GameQuaternion gab = ga * gb;
    EXPECT_TRUE(QuatNear(QuatRotation(gab.x, gab.y, gab.z, gab.w), ab, 1e-6f));
    // this may be an input
    a.Multiply(&a, &b);
    // ab was computed into a separate output, so an exact match shows that no component of a was
    // overwritten before it was last read.
    EXPECT_TRUE(QuatNear(a, ab, 0));
}

TEST(QuatRotation, ConvertEulerOrders) {
    QVVector3 e(0.3f, -0.8f, 1.1f);
    QuatRotation qx = AxisAngle(QVVector3(1, 0, 0), e.x), qy = AxisAngle(QVVector3(0, 1, 0), e.y),
                 qz = AxisAngle(QVVector3(0, 0, 1), e.z);
    // a, b and c are the factors from left to right. Under q^-1 v q the leftmost factor turns the
    // vector first, so XYZ turns about x, then y, then z.
    struct Case {
        int order;
        const QuatRotation *a, *b, *c;
    } cases[] = {
        {QVEuler_XYZ, &qx, &qy, &qz}, {QVEuler_YZX, &qy, &qz, &qx}, {QVEuler_ZXY, &qz, &qx, &qy},
        {QVEuler_XZY, &qx, &qz, &qy}, {QVEuler_YXZ, &qy, &qx, &qz}, {QVEuler_ZYX, &qz, &qy, &qx},
        {17, &qx, &qy, &qz},  // unknown orders are XYZ
    };
    for (const Case& c : cases) {
        QuatRotation expect, got;
        expect.Multiply(c.a, c.b);
        // Uses expect as both input and output, which relies on the aliasing rule tested above.
        expect.Multiply(&expect, c.c);
        got.ConvertEuler(e, c.order);
        EXPECT_TRUE(QuatNear(got, expect, 1e-6f)) << c.order;
    }
}

TEST(QuatRotation, InterpolationTakesTheShorterArc) {
    QuatRotation q = AxisAngle(QVVector3(1, 2, 3), 0.9f);
    QuatRotation nq = Neg(q);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        QuatRotation r, s;
        r.InterpolateLinear(&q, &nq, t);
        // q and -q are the same rotation with a dot product of -1. Taking the shorter arc negates
        // q, both ends coincide, and -q is expected even at t = 0.
        EXPECT_TRUE(QuatNear(r, nq, 1e-6f)) << t;
        s.InterpolateSlerp(&q, &nq, t);
        EXPECT_TRUE(QuatNear(s, r, 0)) << t;
    }
    // Normalised lerp between two rotations about one axis.
    QuatRotation a = AxisAngle(QVVector3(0, 1, 0), 0.2f), b = AxisAngle(QVVector3(0, 1, 0), 1.0f), m;
    // Equal weights bisect the angle, (0.2 + 1.0) / 2 = 0.6. At other values of t strictly between
    // 0 and 1, a normalised lerp would not advance the angle evenly.
    m.InterpolateLinear(&a, &b, 0.5f);
    EXPECT_TRUE(QuatNear(m, AxisAngle(QVVector3(0, 1, 0), 0.6f), 1e-6f));
    // A weighted sum shorter than 1e-6 gives the identity.
    QuatRotation tiny(1e-7f, 0, 0, 0), r;
    r.InterpolateLinear(&tiny, &tiny, 0.5f);
    EXPECT_TRUE(QuatNear(r, QuatRotation::identity, 0));
}

TEST(QuatRotation, NormaliseAndApply) {
    QuatRotation q(0, 0, 0, 2), r;
    r.Normalise(&q);
    EXPECT_TRUE(QuatNear(r, QuatRotation::identity, 1e-7f));
    QuatRotation zero(0, 0, 0, 0);
    r.Normalise(&zero);
    EXPECT_TRUE(QuatNear(r, QuatRotation::identity, 0));

    // ApplyQuaternion divides by |q|^2, so a scaled quaternion rotates the same.
    QuatRotation a = AxisAngle(QVVector3(0, 0, 1), 0.7f);
    QuatRotation a3(a.x * 3, a.y * 3, a.z * 3, a.w * 3);
    QVVector3 v(1, 2, 3);
    EXPECT_TRUE(VecNear(ApplyQuaternion(&v, &a3), ApplyQuaternion(&v, &a), 1e-5f));
    // With |q|^2 = 0 there is nothing to divide by, so the vector must come back unchanged.
    EXPECT_TRUE(VecNear(ApplyQuaternion(&v, &zero), v, 0));
}

// A quarter turn from x to y expects z = +0.7071 and w = -0.7071. The negative w makes up for the
// inverse standing on the left in q^-1 v q. Equal vectors still give w = +1.
TEST(QuatRotation, FromVectorRotationHasNegativeW) {
    struct Case {
        QVVector3 from, to;
        QuatRotation expect;
    } cases[] = {
        {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1, 0}},  // half turn about -z
        {{0, 0, 1}, {0, 0, -1}, {0, 1, 0, 0}},   // half turn about +y
        {{0, 1, 0}, {0, 1, 0}, {0, 0, 0, 1}},    // identity
        {{1, 0, 0}, {0, 1, 0}, {0, 0, std::sqrt(0.5f), -std::sqrt(0.5f)}},
    };
    for (const Case& c : cases) {
        QuatRotation q;
        QVMath_QuaternionFromVectorRotation(&q, c.from, c.to);
        EXPECT_TRUE(QuatNear(q, c.expect, 1e-6f));
    }
    // The result turns `from` onto `to` under the engine's q^-1 v q rule.
    const QVVector3 pairs[][2] = {{{1, 0, 0}, {0, 0, 1}}, {{0.6f, 0.8f, 0}, {0, -0.6f, 0.8f}}, {{0, 1, 0}, {0, -1, 0}}};
    // The second pair has a dot product of -0.48, an obtuse turn. The last pair is opposite, so
    // its cross product is zero and cannot supply the axis.
    for (const auto& p : pairs) {
        QuatRotation q;
        QVMath_QuaternionFromVectorRotation(&q, p[0], p[1]);
        EXPECT_TRUE(VecNear(ApplyQuaternion(&p[0], &q), p[1], 1e-5f));
        Matrix M = Matrix::identity;
        M.SetRotationQ(&q);
        EXPECT_TRUE(VecNear(ApplyRotMatrix(p[0], &M), p[1], 1e-5f));
    }
}

}  // namespace
