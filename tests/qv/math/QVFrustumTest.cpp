#include "qv/math/QVFrustum.h"

#include <gtest/gtest.h>

namespace {

// Eye at the origin looking along +z with a 90 degree view. The side normals
// are left unnormalised so that the test distances are exact.
Frustum MakeFrustum() {
    Frustum f;
    f.forwardNormal = QVVector3(0, 0, 1);
    f.leftNormal = QVVector3(1, 0, 1);
    f.rightNormal = QVVector3(-1, 0, 1);
    f.bottomNormal = QVVector3(0, 1, 1);
    f.topNormal = QVVector3(0, -1, 1);
    f.pos = QVVector3(0, 0, 0);
    f.nearDist = 1;
    f.farDist = 100;
    f.xRatio = f.yRatio = 1;
    return f;
}

BoundingVolume Box(QVVector3 minCorner, QVVector3 size) {
    BoundingVolume b;
    b.v1 = minCorner;
    b.v2 = size;
    return b;
}

TEST(Frustum, SphereTest) {
    Frustum f = MakeFrustum();
    struct Case {
        QVVector3 c;
        float r;
        bool visible;
    } cases[] = {
        {{0, 0, 10}, 1, true},
        {{0, 0, -0.5f}, 1, false},  // f = -0.5 < near - r = 0
        {{0, 0, 0}, 1, true},       // f = 0 = near - r is not rejected by the near test
        {{0, 0, 102}, 1, false},
        {{0, 0, 101}, 1, true},
        {{-7, 0, 5}, 2, false},     // exactly r behind the left plane fails
        {{-6.5f, 0, 5}, 2, true},
        {{0, 9, 5}, 2, false},      // behind the top plane
    };
    for (const Case& c : cases) EXPECT_EQ(f.IsVisible(c.c, c.r), c.visible) << c.c.x << " " << c.c.y << " " << c.c.z;
}

TEST(Frustum, BoxTestAcceptsATouchingBox) {
    Frustum f = MakeFrustum();
    struct Case {
        BoundingVolume b;
        bool visible;
    } cases[] = {
        {Box({-1, -1, 9}, {2, 2, 2}), true},
        {Box({-8, -1, 4}, {2, 2, 2}), true},   // centre (-7, 0, 5): left distance -2 equals -R
        {Box({-9, -1, 4}, {2, 2, 2}), false},  // one further out
        {Box({-1, -1, -3}, {2, 2, 2}), false}, // before the near plane
        {Box({-1, -1, 100}, {2, 2, 2}), true}, // reaches back inside the far plane
        {Box({-1, -1, 102}, {2, 2, 2}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(f.IsVisible(&c.b), c.visible) << c.b.v1.x << " " << c.b.v1.z;
    QVVector3 centre;
    cases[1].b.GetCentre(&centre);
    EXPECT_EQ(centre.x, -7.0f);
    EXPECT_EQ(centre.z, 5.0f);
}

TEST(Frustum, TransformedBoxTest) {
    Frustum f = MakeFrustum();
    BoundingVolume behind = Box({-1, -1, -5}, {2, 2, 2});
    EXPECT_FALSE(f.IsVisible(&Matrix::identity, &behind));
    EXPECT_EQ(f.IsVisible(&Matrix::identity, &behind), f.IsVisible(&behind));
    BoundingVolume b = Box({-1, -1, -1}, {2, 2, 2});
    Matrix M = Matrix::identity;
    M.SetTranslation(QVVector3(0, 0, 20));
    EXPECT_TRUE(f.IsVisible(&M, &b));
    // Scaling the box up makes it reach into view from the side.
    M.SetTranslation(QVVector3(-12, 0, 5));
    EXPECT_FALSE(f.IsVisible(&M, &b));
    M.Scale3x3(&M, 8.0f);
    EXPECT_TRUE(f.IsVisible(&M, &b));

    // A long box turned by the matrix: its extent along the view is that of its
    // long axis once rotated. Local x (half size 5) turned onto world z, centre
    // 3.5 behind the eye: the box reaches 1.5 ahead, past the near plane.
    BoundingVolume rod = Box({-5, -0.5f, -0.5f}, {10, 1, 1});
    Matrix R = Matrix::identity;
    R.SetRotationYaw(QV_HALFPI);
    R.SetTranslation(QVVector3(0, 0, -3.5f));
    EXPECT_TRUE(f.IsVisible(&R, &rod));
    // Turned across the view instead it stays behind the eye.
    R.SetRotationYaw(0.0f);
    EXPECT_FALSE(f.IsVisible(&R, &rod));
}

TEST(QVFrustum, SphereAgainstSixPlanes) {
    // The cube |x|, |y|, |z| <= 10 with inward normals: n . p + d >= 0 inside.
    QVFrustum fr;
    const QVVector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; i++) fr.planes[i] = fr.planes_n[i] = QVVector4(normals[i].x, normals[i].y, normals[i].z, 10);
    EXPECT_NE(QVFrustum_IsSphereVisible(fr, QVVector4(0, 0, 0, 1), Matrix::identity), 0);
    EXPECT_EQ(QVFrustum_IsSphereVisible(fr, QVVector4(-11, 0, 0, 0.5f), Matrix::identity), 0);
    EXPECT_NE(QVFrustum_IsSphereVisible(fr, QVVector4(-11, 0, 0, 1), Matrix::identity), 0);  // touching
    Matrix M = Matrix::identity;
    M.SetTranslation(QVVector3(0, 30, 0));
    EXPECT_EQ(QVFrustum_IsSphereVisible(fr, QVVector4(0, 0, 0, 1), M), 0);
    // A copy of the identity is a real transform too, with the same result.
    Matrix I = Matrix::identity;
    EXPECT_NE(QVFrustum_IsSphereVisible(fr, QVVector4(0, 0, 0, 1), I), 0);
}

}  // namespace
