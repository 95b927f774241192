// The actor's frame update: the brain step, the state machine between the
// movement steps, and the move and rotate rules chosen by the state.
#include <gtest/gtest.h>

#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/EntityFixture.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/TestBrain.h"

namespace {

// Steps one actor, built from an in-memory type record, through its update calls and checks the
// velocity, yaw, flags and timers they leave behind. The fixture fixes the frame at 0.1 s and
// swaps in a test brain, so a test steers by writing brain.move. A test chooses the rule it wants
// by entering a state or by setting a move or rotate type override, then calls the step itself.
// The frame time is global, so it is put back after each test.
const char* const kWalkerTypes = R"([Walker]
defaultAbilities = "AA_Biped"
fGravity = 1000
fTerminalFallYVelocity = -300
fFallHorizontalDamping = 10
fTurnSpeed = 2
[Placed]
)";

class ActorUpdateTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        Load(kWalkerTypes);
        oldDelta = gUpdateTimeDelta;
        gUpdateTimeDelta = 0.1f;
        a = Entity<Actor>(Descriptor<ActorDescriptor, Actor>("Walker"), "Placed");
        ownBrain = a->pBrain;
        a->pBrain = &brain;
    }
    void TearDown() override {
        // The test brain is a member of this fixture, so the actor gets its own brain back before
        // the base teardown runs.
        a->pBrain = ownBrain;
        gUpdateTimeDelta = oldDelta;
        EntityTest::TearDown();
    }
    Actor* a = nullptr;
    IBrain* ownBrain = nullptr;
    TestBrain brain;
    float oldDelta = 0.0f;
};

TEST_F(ActorUpdateTest, RotateTypesTurnTowardTheBrainsMoveDirection) {
    // Whether +x is a positive or a negative yaw depends on the angle convention, so the type 3
    // case takes its sign from this value. Its size is one frame's turn: 2 rad/s * 0.1 s = 0.2.
    const float east = TZMath_NormaliseAngle(TZMath_GetYaw(QVVector3(1, 0, 0)));
    struct Case {
        int rotateType;
        float expectYaw, expectTarget;
    } const cases[] = {
        {2, east, east},                    // snaps to the stick
        {3, 0.2f * (east > 0 ? 1 : -1), east},  // turns at "fTurnSpeed" (2 rad/s) toward it
        {4, 0.2f, 1.0f},                    // turns toward the target yaw the state set
        {0, 0.0f, 1.0f},                    // no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotateType);
        a->fYaw = 0.0f;
        // The cases share one actor, so both yaws are reset each time. A target of 1.0 is more
        // than one 0.2 turn away, so type 4 has to stop short of it, while types 2 and 3 overwrite
        // it.
        a->fTargetYaw = 1.0f;
        brain.move = QVVector3(1, 0, 0);
        a->m_iRotateTypeOverride = c.rotateType;
        a->Rotate_PostASMUpdate();
        EXPECT_NEAR(a->fYaw, c.expectYaw, 1e-4f);
        EXPECT_NEAR(a->fTargetYaw, c.expectTarget, 1e-4f);
    }
}

TEST_F(ActorUpdateTest, APausedActorRunsItsStateButNeitherMovesNorTurns) {
    brain.move = QVVector3(1, 0, 0);
    a->vVelocity = QVVector3(0, 50, 0);
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        a->SetState(ACTORSTATE_Fall, true, false);  // move type 5, rotate type 0
        // The state's own rotate type 0 would not turn the actor even when running, so the
        // override is what makes the pause visible in the yaw.
        a->m_iRotateTypeOverride = 2;
        a->fYaw = a->fTargetYaw = 0.0f;
        a->vVelocity = QVVector3(0, 50, 0);
        a->m_bPauseActor = paused;
        a->UpdateActorStateAndMove();
        EXPECT_NEAR(a->pSM->fTimeInState, 0.1f, 1e-6f);
        EXPECT_EQ(a->fYaw == 0.0f, paused);
        // Running, one frame of gravity gives 50 - 1000 * 0.1 = -50; paused, the value is
        // untouched, so an exact compare works.
        EXPECT_EQ(a->vVelocity.y == 50.0f, paused) << "the fall's gravity is part of the move";
    }
}

TEST_F(ActorUpdateTest, AirborneMovesFollowGravityTerminalSpeedAndDamping) {
    a->SetState(ACTORSTATE_Fall, false, false);
    a->vVelocity = QVVector3(100, 0, -40);
    a->Move_PostASMUpdate();
    EXPECT_NEAR(a->vVelocity.y, -100.0f, 1e-3f);  // 1000 * 0.1
    // k = min(10 * 0.1, 0.5): half the horizontal speed goes each frame.
    EXPECT_NEAR(a->vVelocity.x, 50.0f, 1e-3f);
    EXPECT_NEAR(a->vVelocity.z, -20.0f, 1e-3f);
    // The fall is at -100 after the first frame, so two of these frames reach -300 and the other
    // three must hold it there.
    for (int i = 0; i < 5; i++) a->Move_PostASMUpdate();
    EXPECT_NEAR(a->vVelocity.y, -300.0f, 1e-3f) << "never faster than \"fTerminalFallYVelocity\"";
}

TEST_F(ActorUpdateTest, AThrownActorsDirectionFallsToMinusOneAndItsSpeedGrows) {
    a->m_iMoveTypeOverride = 14;
    // Off the floor the throw keeps flying; the frame with the flag set, further down, is the one
    // that ends it.
    a->pMovementObject->flags &= ~MOVE_OnFloor;
    a->vThrownDirection = QVVector3(1, 0.5f, 0);
    a->fThrown_Speed = 100.0f;
    a->fThrown_Gravity = 4.0f;
    for (int i = 0; i < 6; i++) a->Move_PostASMUpdate();
    EXPECT_FLOAT_EQ(a->vThrownDirection.y, -1.0f);
    EXPECT_NEAR(a->fThrown_Speed, 100.0f + 6 * 120.0f, 1e-2f);
    EXPECT_FALSE(a->bThrown_HitFloor);

    a->pMovementObject->flags |= MOVE_OnFloor;
    a->Move_PostASMUpdate();
    EXPECT_TRUE(a->bThrown_HitFloor);
    EXPECT_TRUE(a->bThrown_DeathAnimationStarted);
}

TEST_F(ActorUpdateTest, MoveTypesThatSetTheVelocity) {
    a->m_iMoveTypeOverride = 12;  // wall slide: 400 down per second, never more than 200 up
    a->vVelocity = QVVector3(0, 500, 0);
    // The frame takes off 400 * 0.1 = 40 and then caps: 500 becomes 460, then 200. Capping first
    // would leave 160, which is only reached by the next frame.
    a->Move_PostASMUpdate();
    EXPECT_FLOAT_EQ(a->vVelocity.y, 200.0f);
    a->Move_PostASMUpdate();
    EXPECT_FLOAT_EQ(a->vVelocity.y, 160.0f);

    a->m_iMoveTypeOverride = 6;
    a->Move_PostASMUpdate();
    EXPECT_EQ(a->vVelocity.MagSquared(), 0.0f);

    // A wake-up holds the body to the ground on the floor.
    a->m_iMoveTypeOverride = 2;
    a->pMovementObject->flags |= MOVE_OnFloor;
    a->fWakeupTime = 0.15f;
    a->Move_PostASMUpdate();
    EXPECT_TRUE(a->pMovementObject->flags & 0x2000000);
    EXPECT_NEAR(a->fWakeupTime, 0.05f, 1e-6f);
}

TEST_F(ActorUpdateTest, AHitPushAddsToTheBodysPushVelocityWhileItsTimerRuns) {
    a->hitDirection = QVVector3(1, 0, 0);
    // One and a half frames of timer give a single push: the frame that uses up the last 0.05 adds
    // nothing.
    a->pushTimer = 0.15f;
    a->pMovementObject->flags |= 0x40000;
    a->Move_PreASMUpdate();  // idle: neither a spline jump nor a rail
    EXPECT_NEAR(a->pMovementObject->vPushVelocity.x, 5.0f, 1e-4f);
    EXPECT_TRUE(a->pMovementObject->flags & 0x10000);
    EXPECT_FALSE(a->pMovementObject->flags & 0x40000);
    a->pMovementObject->vPushVelocity = QVVector3::zero;
    a->Move_PreASMUpdate();
    EXPECT_EQ(a->pMovementObject->vPushVelocity.x, 0.0f) << "the timer ran out";
}

TEST_F(ActorUpdateTest, TheBrainStepsOncePerUpdateAndRequestsAreStored) {
    a->UpdateBrain();
    EXPECT_EQ(brain.updates, 1);
    EXPECT_EQ(brain.clears, 0);
    a->RequestedState(ACTORSTATE_FireSecondary);
    EXPECT_EQ(a->requestedState, ACTORSTATE_FireSecondary);
}

TEST_F(ActorUpdateTest, ChangesToFallOnlyOffTheFloorAfterTheMinimumTime) {
    a->pMovementObject->flags |= MOVE_OnFloor;
    // The time lies between the two minimums tried below, so off the floor 2.0 refuses the change
    // and 0.5 allows it.
    a->pSM->fTimeInState = 1.0f;
    EXPECT_FALSE(a->ChangeToFallStateIfInAir(0.5f));
    a->pMovementObject->flags &= ~MOVE_OnFloor;
    EXPECT_FALSE(a->ChangeToFallStateIfInAir(2.0f));
    EXPECT_TRUE(a->ChangeToFallStateIfInAir(0.5f));
}

}  // namespace
