#include <gtest/gtest.h>

#include "game/Entities/Actors/Actor.h"
#include "game/Entities/Actors/MovementObject.h"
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

}  // namespace
