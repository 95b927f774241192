/*
 * Checks the 4 by 4 matrix type, which uses row vectors: rows 0 to 2 hold the axes and row 3 the
 * translation. Most tests build a matrix one way and compare it with a second route to the same
 * result, such as a quaternion, a full 4 by 4 product or a round trip through the inverse. A
 * tolerance of 0 asks for equal values and is used where both routes should do the same arithmetic
 * or only copy elements.
 */
#include "qv/math/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "qv/math/QVQuaternion.h"
#include "support/MathTestUtil.h"

namespace {

const float kDeg = QV_PI / 180.0f;

Matrix WithTranslation(float x, float y, float z) {
    Matrix M = Matrix::identity;
    M.SetTranslation(QVVector3(x, y, z));
    return M;
}

// A rotation with a translation and a uniform scale, to exercise the affine paths.
Matrix SomeAffine() {
    Matrix M = WithTranslation(3, -2, 7);
    M.SetRotationPYR(QVVector3(0.3f, -1.1f, 0.7f));
    // Scaling has to follow the rotation, because SetRotationPYR overwrites the whole 3 by 3 part.
    // The axes end up with lengths 2, 0.5 and 3, and the translation stays (3, -2, 7).
    M.Scale3x3(&M, QVVector3(2, 0.5f, 3));
    return M;
}

TEST(Matrix, SingleAxisRotationsKeepTranslationAndTurnAsDocumented) {
    Matrix M = WithTranslation(1, 2, 3);
    M.SetRotationYaw(QV_HALFPI);
    // Yaw 90 degrees takes +x to +z with row vectors (row 0 is (c, 0, s)).
    EXPECT_TRUE(VecNear(ApplyRotMatrix(QVVector3(1, 0, 0), &M), QVVector3(0, 0, 1), 1e-6f));
    EXPECT_TRUE(VecNear(M.Translation3(), QVVector3(1, 2, 3), 0));
    M.SetRotationPitch(QV_HALFPI);
    EXPECT_TRUE(VecNear(ApplyRotMatrix(QVVector3(0, 1, 0), &M), QVVector3(0, 0, -1), 1e-6f));
    // Each setter replaces the earlier rotation instead of adding to it; with the yaw and pitch
    // still in effect, +x would not land on -y.
    M.SetRotationRoll(QV_HALFPI);
    EXPECT_TRUE(VecNear(ApplyRotMatrix(QVVector3(1, 0, 0), &M), QVVector3(0, -1, 0), 1e-6f));
    // The rotated point (0, -1, 0) plus the translation (1, 2, 3) gives (1, 1, 3).
    EXPECT_TRUE(VecNear(ApplyMatrix(QVVector3(1, 0, 0), &M), QVVector3(1, 1, 3), 1e-6f));
    EXPECT_EQ(M.m[3][3], 1.0f);
    EXPECT_EQ(M.m[0][3], 0.0f);
}

TEST(Matrix, SetRotationPYRZeroKeepsTranslation) {
    Matrix M = SomeAffine();
    M.SetRotationPYR(QVVector3(0, 0, 0));
    Matrix expect = WithTranslation(3, -2, 7);
    EXPECT_TRUE(MatNear(M, expect, 1e-7f));
}

TEST(Matrix, GetRotationPYRInvertsSetRotationPYR) {
    // Roll stays below 90 degrees in every row, because the getter folds a larger roll and would
    // return different angles for the same rotation.
    const float angles[][3] = {
        {0, 0, 0}, {10, 20, 30}, {-170, 45, -80}, {179, -89, 89}, {180, 0, 0}, {-45, 60, 5},
    };
    for (const auto& a : angles) {
        QVVector3 in(a[0] * kDeg, a[1] * kDeg, a[2] * kDeg);
        Matrix M = Matrix::identity;
        M.SetRotationPYR(in);
        QVVector3 out = M.GetRotationPYR();
        // pitch 180 and -180 are the same angle
        float dp = std::remainder(out.x - in.x, QV_2PI);
        // Pitch and roll are held in elements scaled by cos(yaw), about 0.017 at -89 degrees, so
        // rounding weighs more there and the tolerance is wide.
        EXPECT_NEAR(dp, 0.0f, 2e-3f) << a[0] << " " << a[1] << " " << a[2];
        EXPECT_NEAR(out.y, in.y, 2e-3f) << a[0] << " " << a[1] << " " << a[2];
        EXPECT_NEAR(out.z, in.z, 2e-3f) << a[0] << " " << a[1] << " " << a[2];
    }
}

TEST(Matrix, GetRotationPYRFoldsLargeRollAndHandlesYaw90) {
    Matrix M = Matrix::identity;
    M.SetRotationPYR(QVVector3(0.2f, 0.4f, 2.5f));  // roll beyond 90 degrees
    QVVector3 out = M.GetRotationPYR();
    EXPECT_LT(std::fabs(out.z), QV_HALFPI);
    Matrix back = Matrix::identity;
    back.SetRotationPYR(out);
    // The angles themselves cannot be compared: folding roll 2.5 to about -0.64 also shifts pitch
    // by half a turn and turns yaw 0.4 into pi - 0.4. Only the rebuilt matrix must agree.
    EXPECT_TRUE(MatNear(back, M, 1e-4f));

    // Yaw exactly 90 degrees: row 0 is (0, 0, 1), the roll comes out 0 and pitch
    // carries the whole rotation.
    Matrix Y = MatRows({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1});
    Matrix P = Matrix::identity, R = Matrix::identity, PYR;
    P.SetRotationPitch(0.3f);
    R.SetRotationRoll(0.5f);
    // Pitch, then yaw, then roll is the order SetRotationPYR uses, so the product can be compared
    // with its result.
    PYR.Multiply4x4(&P, &Y);
    PYR.Multiply4x4(&PYR, &R);
    // These elements are cos(yaw) times the cosine and sine of the roll, so even a tiny residue
    // would give the roll a direction.
    PYR.m[0][0] = PYR.m[0][1] = 0.0f;
    QVVector3 e = PYR.GetRotationPYR();
    // At this yaw, pitch and roll turn about the same axis, so 0.3 and 0.5 merge into a single
    // pitch of 0.8.
    EXPECT_EQ(e.z, 0.0f);
    EXPECT_NEAR(e.y, QV_HALFPI, 1e-5f);
    back = Matrix::identity;
    back.SetRotationPYR(e);
    EXPECT_TRUE(MatNear(back, PYR, 1e-5f));
}

TEST(Matrix, QuaternionMatrixMatchesEulerAndApplyQuaternion) {
    const QVVector3 angles[] = {{0.3f, -1.2f, 2.0f}, {3.0f, 0.1f, -0.4f}, {-1.5f, 1.5f, 1.5f}};
    for (const QVVector3& a : angles) {
        QuatRotation q;
        q.ConvertEuler(a, QVEuler_XYZ);
        Matrix fromQ = Matrix::identity, fromE = Matrix::identity;
        fromQ.SetRotationQ(&q);
        fromE.SetRotationPYR(a);
        EXPECT_TRUE(MatNear(fromQ, fromE, 1e-5f));
        QVVector3 v(0.7f, -2, 5);
        EXPECT_TRUE(VecNear(ApplyQuaternion(&v, &q), ApplyRotMatrix(v, &fromQ), 1e-5f));
        // and back: the matrix's quaternion is q or -q
        QuatRotation r = fromQ.GetRotationQ();
        // q and -q describe the same rotation, so the sign is matched before comparing components.
        if (r.Dot(q) < 0) r = QuatRotation(-r.x, -r.y, -r.z, -r.w);
        EXPECT_TRUE(QuatNear(r, q, 1e-5f));
    }
}

TEST(Matrix, CalculateQuaternionCoversEachBranch) {
    // Half turns about x, y and z reach the three diagonal branches; a small
    // rotation the trace branch.
    const QVVector3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6f, 0, 0.8f}};
    // A half turn has w = cos(pi / 2), about 0, and trace -1, so the largest diagonal element must
    // lead. The 0.4 turn has trace 1 + 2 cos(0.4), about 2.84.
    const float turns[] = {QV_PI, QV_PI, QV_PI, 0.4f};
    for (int i = 0; i < 4; i++) {
        QuatRotation q(axes[i].x * std::sin(turns[i] / 2), axes[i].y * std::sin(turns[i] / 2),
                       axes[i].z * std::sin(turns[i] / 2), std::cos(turns[i] / 2));
        Matrix M = Matrix::identity;
        M.SetRotationQ(&q);
        float x, y, z, w;
        M.CalculateQuaternion(x, y, z, w);
        QuatRotation r(x, y, z, w);
        if (r.Dot(q) < 0) r = QuatRotation(-x, -y, -z, -w);
        EXPECT_TRUE(QuatNear(r, q, 1e-5f)) << i;
    }
    // A zero matrix stays finite.
    Matrix Z = MatRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    QuatRotation zq = Z.GetQuatRotation();
    EXPECT_TRUE(std::isfinite(zq.x) && std::isfinite(zq.w));
}

TEST(Matrix, RotateAroundAxisTurnsOppositeToPitch) {
    Matrix A = SomeAffine(), P = Matrix::identity;
    // A starts out rotated and scaled, so matching a pure pitch shows that the old 3 by 3 part is
    // replaced.
    A.SetRotateAroundAxis(QVVector3(1, 0, 0), 0.6f);
    P.SetRotationPitch(-0.6f);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) EXPECT_NEAR(A.m[r][c], P.m[r][c], 1e-6f);
    // The fourth column and row 3 are untouched.
    Matrix before = SomeAffine();
    EXPECT_EQ(A.m[3][0], before.m[3][0]);
    EXPECT_EQ(A.m[3][3], before.m[3][3]);
    EXPECT_EQ(A.m[0][3], before.m[0][3]);
}

TEST(Matrix, ProductsAndAliasing) {
    Matrix A = SomeAffine();
    Matrix B = WithTranslation(-1, 4, 0.5f);
    B.SetRotationPYR(QVVector3(-0.5f, 0.25f, 1.0f));
    Matrix affine, full;
    affine.Multiply(&A, &B);
    full.Multiply4x4(&A, &B);
    // Both factors have (0, 0, 0, 1) as fourth column, the case in which the affine and the full
    // product must agree.
    EXPECT_TRUE(MatNear(affine, full, 1e-5f));
    // Transforming by the product equals transforming twice.
    QVVector3 p(1, 2, 3);
    // With row vectors the left factor acts first: p goes through A, then B.
    EXPECT_TRUE(VecNear(ApplyMatrix(p, &affine), ApplyMatrix(ApplyMatrix(p, &A), &B), 1e-4f));
    // The destination may be a source.
    Matrix aliased = A;
    aliased.Multiply(&B);
    // Writing results straight over a source would feed changed elements into later sums, so the
    // aliased product must equal the separate one exactly.
    EXPECT_TRUE(MatNear(aliased, affine, 0));
    aliased = B;
    aliased.Multiply4x4(&A, &aliased);
    EXPECT_TRUE(MatNear(aliased, full, 0));
    // Multiply3x3 leaves row 3 alone.
    Matrix r3 = WithTranslation(9, 9, 9);
    r3.Multiply3x3(&A, &B);
    EXPECT_TRUE(VecNear(r3.Translation3(), QVVector3(9, 9, 9), 0));
    EXPECT_NEAR(r3.m[0][0], affine.m[0][0], 1e-6f);
}

TEST(Matrix, InversesUndoTheTransform) {
    Matrix rigid = WithTranslation(5, -3, 2);
    rigid.SetRotationPYR(QVVector3(0.4f, 1.0f, -0.3f));
    Matrix inv, simple, prod;
    inv.Inverse(&rigid);
    // Compared on a matrix without scale, where the inverse rotation is just the transpose.
    simple.InverseSimple(&rigid);
    EXPECT_TRUE(MatNear(inv, simple, 1e-5f));
    prod.Multiply(&rigid, &inv);
    EXPECT_TRUE(MatNear(prod, Matrix::identity, 1e-5f));

    Matrix A = SomeAffine();
    Matrix Ai = A;
    Ai.Inverse();
    prod.Multiply4x4(&A, &Ai);
    EXPECT_TRUE(MatNear(prod, Matrix::identity, 1e-5f));
}

TEST(Matrix, InverseOfSingularMatrixIsTheUnscaledAdjugate) {
    Matrix S = MatRows({1, 2, 3, 0, 2, 4, 6, 0, 0, 1, 1, 0, 1, 1, 1, 1});  // row 1 = 2 * row 0
    Matrix I;
    // Dividing by the zero determinant would give infinities or NaN, so the adjugate is returned
    // undivided. Its row 0 is (-2, 1, 0), and times column 0, (1, 2, 0), that gives -2 + 2 + 0 =
    // 0.
    I.Inverse(&S);
    EXPECT_TRUE(ValidateMatrix(I));
    // Adjugate of the 3 by 3 part: row 0 = (a11 a22 - a21 a12, a21 a02 - a01 a22, a01 a12 - a11 a02).
    EXPECT_EQ(I.m[0][0], 4 * 1 - 1 * 6);
    EXPECT_EQ(I.m[0][1], 1 * 3 - 2 * 1);
    EXPECT_EQ(I.m[0][2], 2 * 6 - 4 * 3);
    EXPECT_EQ(I.m[3][3], 1.0f);
}

TEST(Matrix, TransposeAndScale) {
    Matrix A = SomeAffine();
    Matrix T;
    T.Transpose(&A);
    // A full transpose moves the translation into the fourth column, here the -2 from row 3.
    EXPECT_EQ(T.m[1][3], A.m[3][1]);
    T.Transpose();
    EXPECT_TRUE(MatNear(T, A, 0));
    T.Transpose3x3(&A);
    EXPECT_EQ(T.m[0][1], A.m[1][0]);
    EXPECT_TRUE(VecNear(T.Translation3(), A.Translation3(), 0));

    Matrix S = WithTranslation(1, 2, 3);
    S.Scale4x3(&S, QVVector3(2, 3, 4));
    EXPECT_EQ(S.m[0][0], 2.0f);
    EXPECT_EQ(S.m[2][2], 4.0f);
    // Unlike Scale3x3, this scales the translation too: (1 * 2, 2 * 3, 3 * 4).
    EXPECT_TRUE(VecNear(S.Translation3(), QVVector3(2, 6, 12), 0));
    EXPECT_EQ(S.m[3][3], 1.0f);

    Matrix N = SomeAffine();
    QVVector3 scale = N.NormaliseScale();
    EXPECT_TRUE(VecNear(scale, QVVector3(2, 0.5f, 3), 1e-5f));
    EXPECT_NEAR(N.XAxis3().Magnitude(), 1.0f, 1e-6f);
}

TEST(Matrix, LookAt) {
    Matrix M;
    QVVector3 e(1, 2, 3);
    // Eye and target coincide, so there is no direction to build axes from: rows 0 to 2 become
    // zero and row 3 still gets the position.
    M.SetLookAt(e, e);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) EXPECT_EQ(M.m[r][c], 0.0f);
    EXPECT_TRUE(VecNear(M.Translation3(), e, 0));

    M.SetLookAt(QVVector3(0, 0, 0), QVVector3(0, 0, 5));
    EXPECT_TRUE(MatNear(M, Matrix::identity, 0));

    M.SetLookAt(QVVector3(0, 0, 0), QVVector3(5, 0, 0));
    EXPECT_TRUE(VecNear(M.ZAxis3(), QVVector3(1, 0, 0), 1e-6f));
    EXPECT_TRUE(VecNear(M.YAxis3(), QVVector3(0, 1, 0), 1e-6f));
    // Looking along +x, the x axis is y cross z: (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    EXPECT_TRUE(VecNear(M.XAxis3(), QVVector3(0, 0, -1), 1e-6f));
}

TEST(Matrix, ProjectionMapsNearAndFarDepths) {
    Matrix P;
    P.SetProjection(1.0f, 4.0f / 3.0f, 2.0f, 50.0f);
    // Sends the point (0, 0, z, 1) through the matrix: column 2 gives depth, column 3 gives w, and
    // their quotient is the projected depth.
    auto depth = [&](float z) {
        float zc = z * P.m[2][2] + P.m[3][2];
        float wc = z * P.m[2][3] + P.m[3][3];
        return zc / wc;
    };
    EXPECT_NEAR(depth(2.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(depth(50.0f), 1.0f, 1e-6f);
    // The first argument is the full vertical angle in radians, so 1.0 enters as its half, 0.5.
    // The x scale is this value divided by the aspect ratio, hence 0.75 below.
    EXPECT_NEAR(P.m[1][1], 1.0f / std::tan(0.5f), 1e-5f);
    EXPECT_NEAR(P.m[0][0], P.m[1][1] * 0.75f, 1e-5f);
    // Degenerate ranges stay finite.
    P.SetProjection(0.0f, 0.0f, 5.0f, 5.0f);
    EXPECT_TRUE(ValidateMatrix(P));
}

TEST(Matrix, CompareIsBitwise) {
    float nan = std::numeric_limits<float>::quiet_NaN();
    Matrix A = SomeAffine();
    A.m[2][3] = nan;
    Matrix B = A;
    // A float comparison would call the NaN unequal to its own copy; identical bits give 0.
    EXPECT_EQ(MatrixCompare(&A, &B), 0u);
    B.m[1][1] = -A.m[1][1];
    // Negation flips only the sign bit, and the result shows exactly that bit.
    EXPECT_EQ(MatrixCompare(&A, &B), 0x80000000u);
    Matrix Z = Matrix::identity, NZ = Matrix::identity;
    NZ.m[0][1] = -0.0f;
    // 0.0f == -0.0f holds for floats, yet their bits differ.
    EXPECT_NE(MatrixCompare(&Z, &NZ), 0u);
}

TEST(Matrix, ValidateMatrixRejectsNonFiniteElements) {
    EXPECT_TRUE(ValidateMatrix(Matrix::identity));
    const float bad[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    for (float b : bad) {
        Matrix M = Matrix::identity;
        M.m[3][2] = b;
        EXPECT_FALSE(ValidateMatrix(M));
    }
}

TEST(Matrix, AxisSettersAndTranslate) {
    Matrix M = Matrix::identity;
    M.SetXAxis(QVVector3(1, 2, 3, 9));
    // The QVVector3 overload leaves the fourth element alone even though the vector carries a 9;
    // the QVVector4 one writes it.
    EXPECT_EQ(M.m[0][3], 0.0f);
    M.SetXAxis(QVVector4(1, 2, 3, 9));
    EXPECT_EQ(M.m[0][3], 9.0f);
    M.SetTranslation(1, 2, 3, 4);
    M.Translate(QVVector4(1, 1, 1, 1));
    EXPECT_EQ(M.m[3][3], 5.0f);
    M.Translate(QVVector3(1, 1, 1, 100));
    // The 100 is ignored, so w stays 4 + 1 = 5, while x has reached 1 + 1 + 1 = 3.
    EXPECT_EQ(M.m[3][3], 5.0f);
    EXPECT_EQ(M.m[3][0], 3.0f);
    M.SetTranslationNone();
    EXPECT_TRUE(VecNear(M.Translation3(), QVVector3(0, 0, 0), 0));
    M.SetRotationNone();
    // To match identity, the two resets must also have returned m[0][3] from 9 to 0 and m[3][3]
    // from 5 to 1.
    EXPECT_TRUE(MatNear(M, Matrix::identity, 0));
}

}  // namespace
