/*
 * Moves sphere-shaped objects through a small world and checks where they stop, which contact info
 * is filled and what velocity is handed back. SetUp starts the world before an object is
 * initialised, and TearDown releases the object before the world stops. Init receives the
 * descriptor's address, so tests change its fields before Start or, as with maxTries, between two
 * updates. Update takes the velocity by pointer and rewrites it when a surface is hit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/QVPhysics/CollisionObject.h"
#include "qv/core/FrameGlobals.h"
#include "support/TestCollisionWorld.h"

namespace {

// A floor at y = 0 and a wall whose face looks down -x at x = 100.
class CollisionObjectTest : public ::testing::Test {
protected:
    TestCollisionWorld world;
    ColObjDescriptor desc;
    CollisionObject object;

    void SetUp() override {
        world.AddFloor(0.0f, -1000.0f, -1000.0f, 1000.0f, 1000.0f);
        world.AddBox(QVVector3(100, -10, -1000), QVVector3(120, 300, 1000));
        ASSERT_TRUE(world.Start());
        desc.Init();
        desc.radius = 10.0f;
        desc.yOffset = 20.0f;
    }
    void TearDown() override {
        object.Deinit();
        world.Stop();
    }
    void Start(const QVVector3& at) { object.Init(&desc, at, nullptr, nullptr, false, false, 0, false); }
    QVCollisionResult Contact(float ny, unsigned int mat = 0) {
        QVCollisionResult r;
        r.Init();
        // The normal lies in the xy plane: ny = 0.8 gives x = 0.6. The max keeps rounding from
        // passing a negative number to sqrt.
        r.normal = Normalise(QVVector3(std::sqrt(std::max(0.0f, 1 - ny * ny)), ny, 0));
        // Normalising can shift y by a rounding step, so the exact value is put back for the cases
        // close to a threshold.
        r.normal.y = ny;
        r.matID = mat;
        return r;
    }
};

TEST_F(CollisionObjectTest, ContactsAreFloorsWallsAndRoofsByNormalAndMaterial) {
    Start(QVVector3(0, 0, 0));
    // 0.8 is steep enough for a floor and 0.7 is not; -0.9 is a roof and -0.79 still a wall.
    // Material 1 turns even a 0.9 normal into a wall.
    const struct {
        float ny;
        unsigned int mat;
        ContextInfo* expected;
    } cases[] = {{0.8f, 0, &object.floor}, {-0.9f, 0, &object.roof}, {0.0f, 0, &object.wall},
                 {0.9f, 1, &object.wall}, {0.7f, 0, &object.wall},  {-0.79f, 0, &object.wall}};
    for (const auto& c : cases) {
        QVCollisionResult r = Contact(c.ny, c.mat);
        ContextInfoDesc* d = nullptr;
        EXPECT_EQ(object.GetContextInfoForResult(&r, d), c.expected) << c.ny << " " << c.mat;
    }
}

TEST(CollisionObjectSign, ZeroIsNegativeAndNegativeZeroPositive) {
    EXPECT_EQ(Sgn(0.0f), -1.0f);
    // -0.0f compares equal to 0.0f, so a plain comparison with zero could not give these two
    // different results.
    EXPECT_EQ(Sgn(-0.0f), 1.0f);
    EXPECT_EQ(Sgn(3.0f), 1.0f);
    EXPECT_EQ(Sgn(-3.0f), -1.0f);
}

TEST_F(CollisionObjectTest, AMoveIntoAWallAt45DegreesStopsShortAndTurnsAlongIt) {
    Start(QVVector3(0, 5, 0));
    QVVector3 vel(200, 0, 200);
    object.Update(&vel);
    // The sphere's side rests 0.05 before the wall, so x ends at 89.95. Some 110 of the 200 units
    // along z are then left over, which the velocity check below relies on.
    EXPECT_NEAR(object.pos.x + desc.radius, 100.0f - 0.05f, 1e-3f);
    EXPECT_EQ(object.wall.numValid, 1);
    EXPECT_NEAR(vel.x, -0.05f, 1e-4f);  // the remaining movement runs along the wall
    EXPECT_GT(vel.z, 100.0f);
    // With more tries it slides along the wall.
    desc.maxTries = 4;
    const float z = object.pos.z;
    vel = QVVector3(50, 0, 50);
    object.Update(&vel);
    EXPECT_GT(object.pos.z, z + 40.0f);
    EXPECT_LT(object.pos.x + desc.radius, 100.0f);
    EXPECT_GT(object.pos.x + desc.radius, 99.8f);
}

TEST_F(CollisionObjectTest, ATinyMoveIsMadeOnlyWithTestFlagZero) {
    Start(QVVector3(0, 5, 0));
    QVVector3 vel(0.005f, 0, 0);
    object.Update(&vel);
    EXPECT_EQ(object.pos.x, 0.0f);
    EXPECT_FALSE(object.testFlags & COTF_Updated);
    // The velocity is not set again, so the first update must also have left it at 0.005.
    object.SetTestFlag(0, true);
    object.Update(&vel);
    EXPECT_FLOAT_EQ(object.pos.x, 0.005f);
    EXPECT_TRUE(object.testFlags & COTF_Updated);
}

TEST_F(CollisionObjectTest, FallingOntoTheFloorStopsAboveIt) {
    Start(QVVector3(0, 50, 0));
    QVVector3 vel(0, -100, 0);
    object.Update(&vel);
    EXPECT_EQ(object.floor.numValid, 1);
    // The sphere's bottom starts at 50 + 20 - 10 = 60 and stops at 0.05, which puts the position
    // itself below the floor, at -9.95.
    EXPECT_NEAR(object.pos.y + desc.yOffset - desc.radius, 0.05f, 1e-3f);
}

TEST_F(CollisionObjectTest, TeleportPushesOutOfTheFloor) {
    Start(QVVector3(0, -5, 0));  // sphere centre 15 up, radius 10: 5 inside? no; 15 above
    object.Teleport(QVVector3(0, -15, 0), 5.0f, 50);  // centre at y 5, 5 deep
    EXPECT_GE(object.pos.y + desc.yOffset, desc.radius - 0.01f);
    EXPECT_GT(object.floor.numValid, 0);
}

TEST_F(CollisionObjectTest, TheQuickResolverStopsLongMovesInFrontOfSurfaces) {
    desc.bUseQuickCollision = true;
    Start(QVVector3(0, 5, 0));
    QVVector3 vel(200, 0, 0);
    object.Update(&vel);
    // The gap is one percent of the radius here, so x stops at 100 - 10.1 = 89.9, and the velocity
    // is cleared instead of turned along the wall.
    EXPECT_NEAR(object.pos.x, 100.0f - 1.01f * desc.radius, 1e-3f);
    EXPECT_EQ(vel, QVVector3());
}

TEST_F(CollisionObjectTest, TheHeroVariantGluesToTheGroundAndStopsVerticalMoves) {
    VardanCollisionObject hero;
    desc.capsuleLength = 40.0f;
    desc.yOffset = desc.radius;  // the sphere's bottom at the position
    desc.floor.overrideRatio = 0.5f;  // as actors have it
    hero.Init(&desc, QVVector3(0, 3, 0), nullptr, nullptr, false, true, 0, false);
    EXPECT_TRUE(hero.testFlags & COTF_SecondSphere);
    // The sum is 34, well over the gap of 3 that the first step has to close.
    EXPECT_FLOAT_EQ(hero.glueToGroundDist, 0.4f * 10 + 10 + 20);
    // A step with no floor below the sphere glues the position onto the floor 3 below.
    QVVector3 vel(1, 0, 0);
    hero.Update(&vel);
    EXPECT_NEAR(hero.pos.y, 0.05f, 1e-3f);
    EXPECT_FLOAT_EQ(hero.pos.x, 1.0f);
    // Straight down onto the floor: stopped, not slid.
    vel = QVVector3(0, -30, 0);
    hero.Update(&vel);
    EXPECT_EQ(vel, QVVector3());
    EXPECT_EQ(desc.floor.resolveOverride, COR_Slide);
    EXPECT_GE(hero.pos.y, 0.0f);
    // TearDown releases only the fixture's own object, so this one has to go before the world
    // stops.
    hero.Deinit();
}

}  // namespace
