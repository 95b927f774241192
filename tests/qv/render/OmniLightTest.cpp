/*
 * Exercises the pool of omni lights: switching them on, searching them, suspending them and
 * computing a light's colour at a point. Searches take the enabled lights whose radius meets the
 * query sphere, then rank them by distance to the camera. Pool, enabled count, suspension and
 * camera are shared state, so the fixture sets them up and clears them around each test.
 */
#include "qv/render/OmniLight.h"

#include <gtest/gtest.h>

#include <vector>

#include "qv/render/QVView.h"

namespace {

class OmniFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QVView_InitModule();
        OmniLight_InitModule();
    }
    void TearDown() override {
        // Suspension covers the whole module, so a test that stops early must not leave it on.
        OmniLight_SuspendAll(false);
        OmniLight_DeinitModule();
        // One test moves the camera; initialising the view again keeps that from the next test.
        QVView_InitModule();
    }
    // An enabled light of radius 10.
    OmniLight* Light(float x, float y, float z) {
        OmniLight* l = OmniLight_Create();
        l->position = QVVector3(x, y, z);
        l->SetRadius(10.0f);
        l->color = QVVector4(1, 0.5f, 0.25f, 1);
        l->Enable(true);
        return l;
    }
};

TEST_F(OmniFixture, GroupSearchListsTheLightsNearestTheCameraFirst) {
    // The camera at the origin; five lights all overlapping the query sphere
    // around (0, 0, 50), at camera distances 52, 48, 55, 45 and 50.
    OmniLight* a = Light(0, 0, 52);
    OmniLight* b = Light(0, 0, 48);
    Light(0, 0, 55);
    OmniLight* d = Light(0, 0, 45);
    OmniLight* e = Light(0, 0, 50);
    OmniLight* out[4] = {};
    // Reach is 1 + 10 = 11, so all five lights qualify, but there are four slots: the one at 55,
    // farthest from the camera, drops out.
    ASSERT_EQ(OmniLight_FindNearestGroup(QVVector3(0, 0, 50), 1.0f, out, 4), 4);
    EXPECT_EQ(std::vector<OmniLight*>(out, out + 4), (std::vector<OmniLight*>{d, b, e, a}));
    EXPECT_EQ(OmniLight_FindNearest(QVVector3(0, 0, 50), 1.0f), d);
    // Disabled lights and lights out of reach take no part.
    d->Enable(false);
    EXPECT_EQ(OmniLight::totalEnabled, 4);
    EXPECT_EQ(OmniLight_FindNearest(QVVector3(0, 0, 50), 1.0f), b);
    EXPECT_EQ(OmniLight_FindNearestGroup(QVVector3(0, 0, 64), 1.0f, out, 4), 1);  // only the light at 55 reaches
}

TEST_F(OmniFixture, NearestMeansNearestTheCameraNotTheQuery) {
    Matrix cam = Matrix::identity;
    cam.SetTranslation(QVVector3(100, 0, 0));
    QVView_SetCameraMatrix(cam);
    OmniLight* nearQuery = Light(-5, 0, 0);
    OmniLight* nearCamera = Light(10, 0, 0);
    // The reach is 5 + 10 = 15. The light at 10 is 14 from the query but 90 from the camera; the
    // other is 1 from the query but 105 from the camera.
    EXPECT_EQ(OmniLight_FindNearest(QVVector3(-4, 0, 0), 5.0f), nearCamera);
    OmniLight* out[2];
    ASSERT_EQ(OmniLight_FindNearestGroup(QVVector3(-4, 0, 0), 5.0f, out, 2), 2);
    EXPECT_EQ(out[0], nearCamera);
    EXPECT_EQ(out[1], nearQuery);
}

TEST_F(OmniFixture, SuspensionHidesEveryLight) {
    Light(0, 0, 0);
    // The call returns the previous state: false here, then true when the suspension is lifted.
    EXPECT_FALSE(OmniLight_SuspendAll(true));
    OmniLight* out[4];
    EXPECT_EQ(OmniLight_FindNearest(QVVector3(0, 0, 0), 1.0f), nullptr);
    EXPECT_EQ(OmniLight_FindNearestGroup(QVVector3(0, 0, 0), 1.0f, out, 4), 0);
    EXPECT_TRUE(OmniLight_SuspendAll(false));
    EXPECT_NE(OmniLight_FindNearest(QVVector3(0, 0, 0), 1.0f), nullptr);
}

TEST_F(OmniFixture, PoolHoldsSixtyFourAndTakesLightsBack) {
    std::vector<OmniLight*> all;
    // Spacing of 100 lets a query of radius 1 meet a single light, so x = 1000 can only find
    // number 10.
    for (int i = 0; i < OMNILIGHT_POOL_SIZE; i++) all.push_back(Light((float)i * 100, 0, 0));
    EXPECT_EQ(OmniLight_Create(), nullptr);
    EXPECT_EQ(OmniLight::totalEnabled, OMNILIGHT_POOL_SIZE);
    OmniLight_Destroy(all[10]);
    EXPECT_EQ(OmniLight::totalEnabled, OMNILIGHT_POOL_SIZE - 1);
    EXPECT_EQ(OmniLight_FindNearest(QVVector3(1000, 0, 0), 1.0f), nullptr);  // the destroyed one
    OmniLight* again = OmniLight_Create();
    // The freed slot is the only one left, so it must come back, with its old radius and enabled
    // state cleared.
    EXPECT_EQ(again, all[10]);
    EXPECT_FALSE(again->enabled);
    EXPECT_EQ(again->radius, 0.0f);
}

TEST_F(OmniFixture, ColourAtAPoint) {
    OmniLight* l = Light(0, 0, 0);
    QVVector3 up(0, 1, 0);
    auto colour = [&](QVVector3 p, QVVector3 n) { return l->CalculateColor(p, n); };
    QVVector4 c = colour(QVVector3(0, 10, 0), up);  // on the radius
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.w, 1.0f);
    c = colour(QVVector3(0, 0, 0), up);  // at the centre: no direction
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.w, 1.0f);
    c = colour(QVVector3(0, -5, 0), up);  // half way, lit from the back
    // The falloff is quadratic: 1 - (5/10)^2 = 0.75, times red 1 and green 0.5.
    EXPECT_FLOAT_EQ(c.x, 0.75f);
    EXPECT_FLOAT_EQ(c.y, 0.375f);
    c = colour(QVVector3(5, 0, 0), up);  // grazing
    EXPECT_FLOAT_EQ(c.x, 0.0f);
}

}  // namespace
