#include <gtest/gtest.h>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/QVPhysics/QVPhysics.h"
#include "support/TestCollisionWorld.h"

namespace {

struct WalkingActor : public Actor {
    ActorTemplateReflect tmpl;
    MovementObject move;
    WalkingActor() {
        pMovementObject = &move;
        pCollisionData = nullptr;
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &tmpl; }
};

// Ground whose edge runs along x = 10 (the body stands at the origin), with
// or without lower ground 300 below beyond it.
class MovementEdgeTest : public ::testing::TestWithParam<bool> {
protected:
    TestCollisionWorld world;
    WalkingActor actor;

    void SetUp() override {
        world.AddBox(QVVector3(-500, -50, -500), QVVector3(10, 0, 500));
        if (GetParam()) world.AddBox(QVVector3(10, -350, -500), QVVector3(500, -300, 500));
        ASSERT_TRUE(world.Start());
        actor.move.Init(&actor, 40.0f, 80.0f);
        actor.move.flags = MOVE_OnFloor;
    }
    void TearDown() override { world.Stop(); }
};

TEST_P(MovementEdgeTest, ADropKeepsOnlyTheMoveAlongTheEdgeAndAStepDownDoesNot) {
    const QVVector3 d(10, 0, 10);
    const QVVector3 v = actor.move.Move(d);
    if (GetParam()) {
        EXPECT_EQ(v, d);
        EXPECT_FALSE(actor.move.flags & MOVE_AtEdge);
        return;
    }
    // The fan rays 9, 27 and 45 degrees off +x find open ground: the edge
    // faces back along 27 degrees and the move keeps its part along the edge.
    const float a = 27.0f * 3.14159265f / 180.0f;
    const QVVector3 across(std::cos(a), 0, std::sin(a));
    EXPECT_TRUE(actor.move.flags & MOVE_AtEdge);
    EXPECT_NEAR(v.Dot(across), 0.0f, 0.02f);  // fast normalising
    EXPECT_NEAR(v.Magnitude(), std::fabs(d.Dot(QVVector3(across.z, 0, -across.x))), 0.05f);
    EXPECT_FALSE(actor.move.flags & MOVE_OnFloor);  // rebuilt by the move: no collision object
}

INSTANTIATE_TEST_SUITE_P(LowerGround, MovementEdgeTest, ::testing::Bool());

TEST(MovementObject, JumpFlagsRunDownWithTheMoves) {
    WalkingActor actor;
    actor.move.Init(&actor, 40.0f, 80.0f);
    actor.move.Jump();
    EXPECT_EQ(actor.move.flags & MOVE_Jumping, (unsigned)MOVE_Jumping);
    actor.move.Move(QVVector3(0, 5, 0));
    EXPECT_EQ(actor.move.flags & MOVE_Jumping, (unsigned)(MOVE_Rising | MOVE_Airborne));
    actor.move.Move(QVVector3(0, -5, 0));
    EXPECT_EQ(actor.move.flags & MOVE_Jumping, (unsigned)MOVE_Airborne);
    EXPECT_FLOAT_EQ(actor.move.fEdgeDropHeight, 420.0f);
    EXPECT_EQ(actor.move.resolveType, 1u);
}

TEST(MovementObject, AZeroMoveKeepsTheWallFlag) {
    WalkingActor actor;
    actor.move.Init(&actor, 40.0f, 80.0f);
    actor.move.flags = MOVE_AgainstWall;
    actor.move.Move(QVVector3());
    EXPECT_TRUE(actor.move.flags & MOVE_AgainstWall);
    actor.move.Move(QVVector3(1, 0, 0));
    EXPECT_FALSE(actor.move.flags & MOVE_AgainstWall);
}

// The push-out takes ten contacts from its two spheres together: walls
// crowding the lower sphere (radius 20 round (0, 40, 0)) from +x leave no room
// for the wall at the upper sphere (round (0, 120, 0)) from +z; with one wall
// below, the upper one pushes too.
TEST(MovementObject, PushOutTakesTenContactsFromBothSpheres) {
    for (int walls : {5, 1}) {
        SCOPED_TRACE(walls);
        TestCollisionWorld world;
        for (int i = 0; i < walls; i++)
            world.AddBox(QVVector3(15.0f + i, 0, -100), QVVector3(100, 80, 100));
        world.AddBox(QVVector3(-100, 100, 15), QVVector3(100, 140, 100));
        ASSERT_TRUE(world.Start());
        QVCollisionResult probe[32];
        const int below = QVPhysics_SphereCollide(QVVector4(0, 40, 0, 20), probe, 32, nullptr, 7, 0, nullptr);
        const int above = QVPhysics_SphereCollide(QVVector4(0, 120, 0, 20), probe, 32, nullptr, 7, 0, nullptr);
        ASSERT_GT(above, 0);
        WalkingActor actor;
        actor.move.Init(&actor, 40.0f, 80.0f);
        EXPECT_TRUE(actor.move.PushOutOfThings());
        EXPECT_LT(actor.move.vPos.x, 0.0f) << "pushed off the walls below";
        if (walls > 1) {
            ASSERT_GE(below, MOVE_PUSHOUT_CONTACTS);
            EXPECT_EQ(actor.move.vPos.z, 0.0f) << below << " contacts below fill the ten";
        } else {
            ASSERT_LT(below, MOVE_PUSHOUT_CONTACTS);
            EXPECT_LT(actor.move.vPos.z, 0.0f) << "the wall above pushes too";
        }
        world.Stop();
    }
}

}  // namespace
