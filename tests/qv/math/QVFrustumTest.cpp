#include "qv/math/QVFrustum.h"

#include <gtest/gtest.h>

#include "support/MathTestUtil.h"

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

TEST(QVFrustum, PlanesFromAViewProjectionAndBack) {
    // A perspective view-projection (depth 0 at near 1, w at far 100) looking
    // along +z from (0, 0, -5).
    Matrix view = Matrix::identity;
    view.SetTranslation(QVVector3(0, 0, 5));
    Matrix proj;
    proj.SetProjection(1.2f, 1.5f, 1.0f, 100.0f);
    Matrix vp;
    vp.Multiply4x4(&view, &proj);
    QVFrustum f;
    QVFrustum_FromMatrix(vp, &f);
    auto inside = [&](const QVVector3& p) {
        for (const QVVector4& pl : f.planes_n)
            if (pl.x * p.x + pl.y * p.y + pl.z * p.z + pl.w < 0.0f) return false;
        return true;
    };
    EXPECT_TRUE(inside(QVVector3(0, 0, 10)));
    EXPECT_FALSE(inside(QVVector3(0, 0, -5.5f)));   // behind the near plane
    EXPECT_FALSE(inside(QVVector3(0, 0, 96)));      // past the far plane
    EXPECT_FALSE(inside(QVVector3(-50, 0, 10)));    // left of the view
    const QVVector4& near = f.planes_n[QVFRUSTUM_NEAR];
    EXPECT_NEAR(near.x * near.x + near.y * near.y + near.z * near.z, 1.0f, 1e-5f);
    // The far plane's distance from the eye, through the normalised plane.
    const QVVector4& far = f.planes_n[QVFRUSTUM_FAR];
    EXPECT_NEAR(far.z * -5.0f + far.w, 100.0f, 1e-2f);
    Matrix back;
    QVFrustum_ToMatrix(f, &back);
    EXPECT_TRUE(MatNear(back, vp, 1e-4f));
}

TEST(QVFrustum, AZeroNormalKeepsTheRawPlane) {
    QVFrustum f;
    f.SetPlane(2, QVVector4(0, 0, 0, 7));
    EXPECT_EQ(f.planes_n[2].w, 7.0f);
    f.SetPlane(3, QVVector4(0, 3, 4, 10));
    EXPECT_FLOAT_EQ(f.planes_n[3].y, 0.6f);
    EXPECT_FLOAT_EQ(f.planes_n[3].w, 2.0f);
    EXPECT_EQ(f.planes[3].w, 10.0f);
}

}  // namespace
