#include <gtest/gtest.h>

#include <cmath>

#include "qv/physics/QVODE.h"
#include "qv/physics/QVSweptCapsule.h"

namespace {

// A started ODE and a swept capsule from S = (0, 0, 0) along +x for `length`.
class SweptCapsuleTest : public ::testing::Test {
protected:
    dGeomID sweep = nullptr;
    dContactGeom c[8];

    void SetUp() override {
        QVODE_Start();
        sweep = dCreateSweptCapsule(nullptr, 1, 20);
        ASSERT_NE(sweep, nullptr);
        Place(20, 1);
        dGeomCapsuleSetSwept(sweep, 1);
    }
    void TearDown() override {
        dGeomDestroy(sweep);
        QVODE_Stop();
    }
    // The capsule's z axis points back to the start.
    void Place(dReal length, dReal radius) {
        dGeomSweptCapsuleSetParams(sweep, radius, length);
        dMatrix3 R;
        dRFromZAxis(R, -1, 0, 0);
        dGeomSetRotation(sweep, R);
        dGeomSetPosition(sweep, length / 2, 0, 0);
    }
};

TEST_F(SweptCapsuleTest, ASphereAheadIsTouchedAfterItsDistanceLessBothRadii) {
    dGeomID s = dCreateSphere(nullptr, 2);
    dGeomSetPosition(s, 10, 0, 0);
    ASSERT_EQ(dCollide(sweep, s, 8, c, sizeof(dContactGeom)), 1);
    // The moving sphere's centre stops at 10 - 3 = 7; the contact lies on the sphere.
    EXPECT_NEAR(c[0].pos[0], 8, 1e-9);
    EXPECT_NEAR(c[0].normal[0], -1, 1e-9);
    EXPECT_EQ(c[0].depth, 0);
    // In the other order ODE turns the normal round.
    ASSERT_EQ(dCollide(s, sweep, 8, c, sizeof(dContactGeom)), 1);
    EXPECT_NEAR(c[0].normal[0], 1, 1e-9);
    // Beyond the end of the sweep (travel 27 > 20), behind the start, or off the line: nothing.
    for (dReal x : {30.0, -5.0}) {
        dGeomSetPosition(s, x, 0, 0);
        EXPECT_EQ(dCollide(sweep, s, 8, c, sizeof(dContactGeom)), 0) << x;
    }
    dGeomSetPosition(s, 10, 3.5, 0);
    EXPECT_EQ(dCollide(sweep, s, 8, c, sizeof(dContactGeom)), 0);
    dGeomDestroy(s);
}

TEST_F(SweptCapsuleTest, ASphereOverTheStartPointsToTheStart) {
    dGeomID s = dCreateSphere(nullptr, 2);
    dGeomSetPosition(s, 0, -2, 0);
    ASSERT_EQ(dCollide(sweep, s, 8, c, sizeof(dContactGeom)), 1);
    EXPECT_NEAR(c[0].normal[1], 1, 1e-9);
    EXPECT_NEAR(c[0].pos[1], 0, 1e-9);
    // Centred within 0.1 of the start: back along the sweep.
    dGeomSetPosition(s, 0.05, 0, 0);
    ASSERT_EQ(dCollide(sweep, s, 8, c, sizeof(dContactGeom)), 1);
    EXPECT_NEAR(c[0].normal[0], -1, 1e-9);
    dGeomDestroy(s);
}

TEST_F(SweptCapsuleTest, BoxFacesAndEdges) {
    dGeomID b = dCreateBox(nullptr, 4, 4, 4);
    // A face straight ahead: one contact with the face normal.
    dGeomSetPosition(b, 10, 0, 0);
    ASSERT_EQ(dCollide(sweep, b, 8, c, sizeof(dContactGeom)), 1);
    EXPECT_NEAR(c[0].normal[0], -1, 1e-6);
    EXPECT_NEAR(c[0].depth, 1, 1e-6);
    // Turned 45 degrees about z the box shows an edge 0.5 under the sweep:
    // two contacts with the two face normals, or with edge normals both
    // pointing to the sweep start.
    dMatrix3 R;
    dRFromAxisAndAngle(R, 0, 0, 1, M_PI / 4);
    dGeomSetRotation(b, R);
    dGeomSetPosition(b, 10, -0.5 - std::sqrt(8.0), 0);
    Place(7, 1);
    EXPECT_EQ(dCollide(sweep, b, 8, c, sizeof(dContactGeom)), 0);  // ends 3 short of the edge
    Place(20, 1);
    ASSERT_EQ(dCollide(sweep, b, 8, c, sizeof(dContactGeom)), 2);
    EXPECT_NEAR(c[0].pos[0], 10, 1e-6);
    EXPECT_NEAR(c[0].pos[1], -0.5, 1e-6);
    for (int i = 0; i < 2; i++) {
        EXPECT_NEAR(std::fabs(c[i].normal[0]), std::sqrt(0.5), 1e-6);
        EXPECT_NEAR(c[i].normal[1], std::sqrt(0.5), 1e-6);
    }
    EXPECT_NEAR(c[0].normal[0], -c[1].normal[0], 1e-6);
    dGeomCapsuleSetWantsEdgeNormals(sweep, 1);
    ASSERT_EQ(dCollide(sweep, b, 8, c, sizeof(dContactGeom)), 2);
    for (int i = 0; i < 2; i++) {
        const dReal toStart[3] = {0 - c[i].pos[0], 0 - c[i].pos[1], 0 - c[i].pos[2]};
        const dReal l = std::sqrt(toStart[0] * toStart[0] + toStart[1] * toStart[1] + toStart[2] * toStart[2]);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(c[i].normal[k], toStart[k] / l, 1e-6);
    }
    // Capacity 1 keeps one.
    EXPECT_EQ(dCollide(sweep, b, 1, c, sizeof(dContactGeom)), 1);
    dGeomDestroy(b);
}

TEST_F(SweptCapsuleTest, CapsulePartnerAndTheUnsweptCapsule) {
    dGeomID k = dCreateCapsule(nullptr, 1, 10);  // along z, centred at (10, 0, 0)
    dGeomSetPosition(k, 10, 0, 0);
    ASSERT_EQ(dCollide(sweep, k, 8, c, sizeof(dContactGeom)), 1);
    EXPECT_NEAR(c[0].pos[0], 9, 1e-9);
    EXPECT_NEAR(c[0].normal[0], -1, 1e-9);
    EXPECT_EQ(c[0].depth, 0);
    // Unswept the capsule overlaps only near its own segment.
    dGeomCapsuleSetSwept(sweep, 0);
    EXPECT_EQ(dCollide(sweep, k, 8, c, sizeof(dContactGeom)), 1);  // the segment runs through it
    dGeomSetPosition(k, 30, 0, 0);
    EXPECT_EQ(dCollide(sweep, k, 8, c, sizeof(dContactGeom)), 0);
    dGeomDestroy(k);
}

TEST_F(SweptCapsuleTest, BoxCoversTheSweep) {
    dReal aabb[6];
    dGeomGetAABB(sweep, aabb);
    EXPECT_NEAR(aabb[0], -1, 1e-9);
    EXPECT_NEAR(aabb[1], 21, 1e-9);
    EXPECT_NEAR(aabb[2], -1, 1e-9);
    EXPECT_NEAR(aabb[3], 1, 1e-9);
    const dReal a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, p[3] = {4, 3, 0};
    dReal t;
    EXPECT_NEAR(dCalcPerpDist(a, b, p, &t), 3, 1e-9);
    EXPECT_NEAR(t, 4, 1e-9);
    EXPECT_NEAR(dCalcPerpDist(a, a, p, &t), 5, 1e-9);
    EXPECT_EQ(t, 0);
}

}  // namespace
