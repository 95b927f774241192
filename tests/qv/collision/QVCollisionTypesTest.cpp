/*
 * Checks the boxes, frames and default values that the collision query types work out for
 * themselves, without loading a model. Each test sets up a ray, box, sweep or ellipsoid from plain
 * numbers and compares the stored bounds with bounds worked out by hand. A tolerance of 0 is used
 * where the inputs give exact floats, and a small one once a rotation by QV_PI / 4 brings in
 * rounding. The last test covers the starting values of result records and the overlap rule for
 * boxes.
 */
#include "qv/collision/QVCollisionTypes.h"

#include <gtest/gtest.h>

#include "support/MathTestUtil.h"

namespace {

TEST(QVCollisionTypesTest, RayBoxEnclosesBothEndsGrownByTheRadius) {
    QVCollisionRay r;
    r.Init(QVVector3(3, 4, 5, 7), QVVector3(1, 2, -1), 0.5f, 0x12);
    // Per axis, the smaller end less the radius: x is min(3, 1) - 0.5 = 0.5 and z is min(5, -1) -
    // 0.5 = -1.5. The maximum adds the radius to the larger end.
    EXPECT_TRUE(VecNear(r.aabb.min, QVVector3(0.5f, 1.5f, -1.5f), 0));
    EXPECT_TRUE(VecNear(r.aabb.max, QVVector3(3.5f, 4.5f, 5.5f), 0));
    // The direction is end minus start and is not normalised, so it carries the sweep's length.
    EXPECT_TRUE(VecNear(r.dir, QVVector3(-2, -2, -6), 0));
    EXPECT_EQ(r.start.w, 7.0f);  // copied whole
    EXPECT_EQ(r.ignoreMask, 0x12u);

    // With both ends equal the direction is zero, and the box is still grown by the radius: 1 - 2
    // = -1 up to 1 + 2 = 3.
    r.Init(QVVector3(1, 1, 1), QVVector3(1, 1, 1), 2.0f, 0);
    EXPECT_TRUE(VecNear(r.dir, QVVector3(0, 0, 0), 0));
    EXPECT_TRUE(VecNear(r.aabb.min, QVVector3(-1, -1, -1), 0));
    EXPECT_TRUE(VecNear(r.aabb.max, QVVector3(3, 3, 3), 0));
}

TEST(QVCollisionTypesTest, BoxQueryFacesAndWorldBox) {
    QVCollisionBox b;
    b.Init(Matrix::identity, QVVector3(1, 2, 3), 0x4);
    EXPECT_TRUE(VecNear(b.aabb.min, QVVector3(-1, -2, -3), 0));
    EXPECT_TRUE(VecNear(b.aabb.max, QVVector3(1, 2, 3), 0));
    // Faces come in the order +x, -x, +y, -y, +z, -z, each with its centre as the point. Code that
    // picks a face by index depends on this order.
    const QVVector3 points[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 3}, {0, 0, -3}};
    const QVVector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; i++) {
        EXPECT_TRUE(VecNear(b.faces[i].point, points[i], 0)) << i;
        EXPECT_TRUE(VecNear(b.faces[i].normal, normals[i], 0)) << i;
    }
    EXPECT_EQ(b.ignoreMask, 0x4u);

    // An eighth of a turn about y, scaled by 2 and moved: the inverse undoes
    // the frame, the unit matrix keeps only the rotation.
    Matrix m = Matrix::identity;
    m.SetRotationYaw(QV_PI / 4);
    m.row[0] *= 2.0f;
    m.row[1] *= 2.0f;
    m.row[2] *= 2.0f;
    m.SetTranslation(QVVector3(5, 6, 7));
    b.Init(m, QVVector3(1, 2, 3), 0);
    // The yaw mixes the x and z half sizes, so both world extents are 2 * (1 + 3) * cos 45 =
    // 5.657. The y half size is only scaled, to 4, giving 6 - 4 = 2 and 6 + 4 = 10.
    const float h = 2.0f * (1 + 3) * 0.70710678f;
    EXPECT_TRUE(VecNear(b.aabb.min, QVVector3(5 - h, 2, 7 - h), 1e-4f));
    EXPECT_TRUE(VecNear(b.aabb.max, QVVector3(5 + h, 10, 7 + h), 1e-4f));
    Matrix product;
    product.Multiply4x4(&b.matrix, &b.inverse);
    EXPECT_TRUE(MatNear(product, Matrix::identity, 1e-5f));
    for (int r = 0; r < 3; r++) EXPECT_NEAR(b.unitMatrix.row[r].Magnitude(), 1.0f, 1e-6f);
    EXPECT_TRUE(VecNear(b.unitMatrix.row[3], QVVector3(5, 6, 7), 0));
}

TEST(QVCollisionTypesTest, CalculatedBoxesOfMatricesSweepsAndEllipsoids) {
    QVCollisionAABB local{QVVector3(-1, 0, 2), QVVector3(3, 4, 5)}, out;
    QVCollision_CalcAABB(&Matrix::identity, local, &out);
    EXPECT_TRUE(VecNear(out.min, local.min, 0));
    EXPECT_TRUE(VecNear(out.max, local.max, 0));

    Matrix flip = Matrix::identity;  // x and z swapped and moved
    flip.row[0] = QVVector3(0, 0, 1);
    flip.row[2] = QVVector3(1, 0, 0);
    flip.SetTranslation(QVVector3(10, 0, 0));
    // World x is local z plus 10, so 2..5 becomes 12..15, and world z is local x, -1..3.
    QVCollision_CalcAABB(&flip, local, &out);
    EXPECT_TRUE(VecNear(out.min, QVVector3(12, 0, -1), 0));
    EXPECT_TRUE(VecNear(out.max, QVVector3(15, 4, 3), 0));

    QVSweptBox sweep;
    Matrix start = Matrix::identity;
    sweep.SetAABB(start, QVVector3(1, 1, 1), QVVector3(5, 0, 0), 0.0f);
    EXPECT_TRUE(VecNear(sweep.aabb.min, QVVector3(-1, -1, -1), 0));
    EXPECT_TRUE(VecNear(sweep.aabb.max, QVVector3(5, 1, 1), 0));

    QVCollisionEllipsoid e[2];
    e[0].matrix = Matrix::identity;
    e[0].radii = QVVector3(2, 2, 2);
    e[0].CreateAABB(nullptr);
    EXPECT_TRUE(VecNear(e[0].aabb.min, QVVector3(-2, -2, -2), 0));
    EXPECT_TRUE(VecNear(e[0].aabb.max, QVVector3(2, 2, 2), 0));
    QVCollisionAABB one = QVCollisionEllipsoid::GetTotalAABB(e, 1);
    EXPECT_TRUE(VecNear(one.max, e[0].aabb.max, 0));
    e[1].matrix = Matrix::identity;
    e[1].matrix.SetTranslation(QVVector3(10, 0, 0));
    e[1].radii = QVVector3(1, 3, 1);
    e[1].CreateAABB(nullptr);
    QVCollisionAABB both = QVCollisionEllipsoid::GetTotalAABB(e, 2);
    // The union takes each side from whichever ellipsoid reaches farther: x runs from the first's
    // -2 to the second's 10 + 1 = 11, y comes from the second's radius 3, and z from the first's
    // radius 2.
    EXPECT_TRUE(VecNear(both.min, QVVector3(-2, -3, -2), 0));
    EXPECT_TRUE(VecNear(both.max, QVVector3(11, 3, 2), 0));
}

TEST(QVCollisionTypesTest, DefaultRecordsAndStrictOverlap) {
    QVCollisionResult r;
    r.Init();
    // This is the largest finite float, so an ordinary hit time compares below it.
    EXPECT_EQ(r.time, 3.4028235e38f);
    EXPECT_EQ(r.subObject, -1);
    EXPECT_FALSE(r.bCollide);
    EXPECT_EQ(r.color.w, 1.0f);
    QVContact c;
    c.Init();
    EXPECT_TRUE(VecNear(c.normal, QVVector3(0, 1, 0), 0));
    EXPECT_TRUE(VecNear(c.faceNormal, QVVector3(0, 1, 0), 0));
    EXPECT_EQ(c.colour.w, 0.0f);

    QVCollisionAABB a{QVVector3(0, 0, 0), QVVector3(1, 1, 1)};
    QVCollisionAABB touching{QVVector3(1, 0, 0), QVVector3(2, 1, 1)};
    QVCollisionAABB inside{QVVector3(0.5f, 0.5f, 0.5f), QVVector3(2, 2, 2)};
    // The boxes share only the plane x = 1, and contact without common volume does not count as
    // overlap.
    EXPECT_FALSE(a.Overlaps(touching));
    EXPECT_TRUE(a.Overlaps(inside));
}

}  // namespace
