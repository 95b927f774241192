/*
 * Checks how an actor is tied to the ground it stands on: joined to and released from platforms,
 * carried by their transforms, and held to a 2D plane line. No collision step is run; the tests
 * write the floor contact and movement flags by hand, then call the update or message handler
 * under test. Fake platforms log attach and detach messages, while the fake rider logs its
 * teleports, so each effect can be counted. The plane tests build on the platform fixture and add
 * lines to a shared list that has to be emptied after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Movement/Actor2DPlaneConstraint.h"
#include "game/Entities/Actors/Movement/Player_Platform.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionManager.h"
#include "game/QVPhysics/CollisionObject.h"
#include "gameplay/TZMath.h"
#include "support/game/TestBrain.h"
#include "support/game/TestLines.h"
#include "support/game/TestCollisionManager.h"

namespace {

// An entity that says it is a platform (or not) and logs its riders' messages.
struct Platform : public GameEntity {
    // When false the type query goes unanswered, which makes the entity ordinary ground.
    bool isPlatform = true;
    std::vector<int> got;
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_IsTypePlatform && isPlatform) static_cast<MsgIsType*>(msg)->m_pEntity = this;
        if (msg->eType == MSG_Attach || msg->eType == MSG_Detach) got.push_back(msg->eType);
    }
};

// Owns its movement object, but its collision data comes from the test manager and is null until
// the fixture's SetUp.
struct Rider : public Actor {
    MovementObject move;
    std::vector<Matrix> teleports;
    Rider() {
        pMovementObject = &move;
        pCollisionData = nullptr;
    }
    // Only records the matrix and moves nothing, so a change of position in a test comes from the
    // movement object. The using line below keeps the base overloads visible, which this override
    // would otherwise hide.
    void TeleportTransform(const Matrix& m, bool) override { teleports.push_back(m); }
    using Actor::TeleportTransform;
};

class PlayerPlatformTest : public ::testing::Test {
protected:
    TestCollisionManager manager;
    ColObjDescriptor desc;
    Rider rider;
    Platform a, b;
    Player_Platform link;

    void SetUp() override {
        desc.Init();
        desc.radius = 10;
        CollisionData* d = rider.pCollisionData = manager.Add();
        d->Init(QVVector3(0, 50, 0), QVVector3(), QVCM_Dynamic, -1.0f, CollisionResolveType_None, &rider, &desc, nullptr,
                QVProp::loadInfo, nullptr, CS_None, COT_Normal, false, false, true, nullptr, false);
        // Comes after the collision data has been placed at (0, 50, 0), the position from which
        // the tests count.
        rider.move.Init(&rider, 10, 80);
        b.isPlatform = false;
    }
    void TearDown() override { rider.pCollisionData->Deinit(); }
    // The last move stood on `p` (null: on nothing).
    void StandOn(GameEntity* p) {
        // Writes what a real move would leave behind: one valid floor contact whose info leads
        // back to the entity, or none for null.
        CollisionObject* o = rider.pCollisionData->pColObj;
        o->floor.numValid = p ? 1 : 0;
        o->floor.pCr[0].Init();
        o->floor.pCr[0].bCollide = p != nullptr;
        o->floor.pCr[0].pInfo = p ? &p->colInfo : nullptr;
        a.colInfo.pProp = &a;
        b.colInfo.pProp = &b;
        // Assigns the whole word, so flags left from an earlier update, MOVE_OnPlatform among
        // them, are dropped too.
        rider.move.flags = p ? (unsigned int)MOVE_OnFloor : 0u;
    }
};

TEST_F(PlayerPlatformTest, LandingAttachesAndJumpingOffDetachesAtOnce) {
    StandOn(&a);
    link.UpdateAttachments(&rider);
    EXPECT_EQ(link.hPlatform.pEntity, &a);
    EXPECT_TRUE(rider.move.flags & MOVE_OnPlatform);
    link.UpdateAttachments(&rider);  // still there: no second attach
    EXPECT_EQ(a.got, std::vector<int>{MSG_Attach});
    // The floor contact is left as it was, so the release has to come from the jump and not from
    // losing the contact.
    rider.move.Jump();
    link.UpdateAttachments(&rider);  // the contact is still the platform's
    EXPECT_EQ(link.hPlatform.pEntity, nullptr);
    EXPECT_FALSE(rider.move.flags & MOVE_OnPlatform);
    EXPECT_EQ(a.got, (std::vector<int>{MSG_Attach, MSG_Detach}));
}

TEST_F(PlayerPlatformTest, LandingOnSomethingElseDetaches) {
    StandOn(&a);
    link.UpdateAttachments(&rider);
    StandOn(&b);
    // The rider is still on a floor, but this one does not answer the platform query. It therefore
    // gets no attach message, while the old platform gets its detach.
    link.UpdateAttachments(&rider);
    EXPECT_EQ(link.hPlatform.pEntity, nullptr);
    EXPECT_EQ(a.got, (std::vector<int>{MSG_Attach, MSG_Detach}));
    EXPECT_TRUE(b.got.empty());
}

// A rider with a 2D-plane constraint and a brain pushing along +z, beside
// the seam's lines.
class PlaneTest : public PlayerPlatformTest {
protected:
    Actor2DPlaneConstraint plane;
    TestBrain brain;
    void SetUp() override {
        // The base goes first because it gives the rider its collision data and movement object.
        PlayerPlatformTest::SetUp();
        rider.m_p2DPlaneConstraint = &plane;
        rider.pBrain = &brain;
        brain.move = QVVector3(0, 0, 1);
    }
    void TearDown() override {
        // The line list lives outside the fixture, so entries left in it would carry over into the
        // next test.
        TestLines_Clear();
        PlayerPlatformTest::TearDown();
    }
    QVVector3 Pos() { return rider.move.GetPosition(); }
};

TEST_F(PlaneTest, APlaneLineBesideTheActorPullsItThreeTenthsOfTheWayEachFrame) {
    TestLine side(LT_PlaneLine, {QVVector3(10, 50, -500), QVVector3(10, 50, 500)});
    TestLines_Add(&side);
    plane.AttachUpdate(&rider);
    EXPECT_TRUE(rider.IsAttachedTo2DPlane());
    // The line is 10 units away, so the first frame moves 0.3 * 10 = 3. The second covers 0.3 of
    // the remaining 7, which is 2.1, and ends at 5.1.
    EXPECT_NEAR(Pos().x, 3.0f, 1e-4f);
    EXPECT_NEAR(Pos().y, 50.0f, 1e-4f);
    EXPECT_NEAR(Pos().z, 0.0f, 1e-4f);
    // The plane's direction points the way the actor wants to face (yaw 0: -z).
    EXPECT_NEAR(plane.m_vDir.z, -1.0f, 1e-5f);
    // The opposite sign to m_vDir: this one comes out along +z, the way the brain is pushing.
    EXPECT_NEAR(plane.GetPlaneDirection(&rider).z, 1.0f, 1e-5f);
    EXPECT_TRUE(plane.IsMovingInPlaneDirection(&rider));
    plane.AttachUpdate(&rider);
    EXPECT_NEAR(Pos().x, 5.1f, 1e-4f);
}

TEST_F(PlaneTest, ARisingActorIsCaughtOnlyOnceItFallsAndOtherLinesAreNot) {
    // As far away as the plane line and added before it, so it can only be passed over because of
    // its type.
    TestLine walk(LT_WalkLine, {QVVector3(-10, 50, -500), QVVector3(-10, 50, 500)});
    TestLine side(LT_PlaneLine, {QVVector3(10, 50, -500), QVVector3(10, 50, 500)});
    TestLines_Add(&walk);
    TestLines_Add(&side);
    // Upward speed alone keeps the rider free; the lines and its position are the same when it is
    // caught below.
    rider.vVelocity = QVVector3(0, 100, 0);
    plane.AttachUpdate(&rider);
    EXPECT_FALSE(rider.IsAttachedTo2DPlane());
    EXPECT_EQ(Pos().x, 0.0f);
    rider.vVelocity = QVVector3(0, -1, 0);
    plane.AttachUpdate(&rider);
    ASSERT_TRUE(rider.IsAttachedTo2DPlane());
    EXPECT_EQ(plane.m_pAttachedTo2DPlane, &side.list);
    // Once the line is out of reach the constraint lets go.
    rider.move.Teleport(QVVector3(500, 50, 0), 0);
    plane.AttachUpdate(&rider);
    EXPECT_FALSE(rider.IsAttachedTo2DPlane());
    // The rider stays exactly where it was teleported, so letting go adds no last pull towards the
    // line.
    EXPECT_EQ(Pos().x, 500.0f);
}

TEST_F(PlaneTest, APlatformCarriesItsRiderAndTurnsItsYaw) {
    Matrix xyz = Matrix::identity, xz = Matrix::identity;
    xz.RotateYaw(&Matrix::identity, 0.5f);
    // Both matrices share the same turn, and only this one also carries the move.
    xyz = xz;
    xyz.SetTranslation(QVVector3(0, 20, 5));
    rider.fYaw = 0.0f;
    rider.fTargetYaw = 1.0f;
    MsgPlatformTransform msg;
    msg.eType = MSG_PlatformTransform;
    msg.pSender = nullptr;
    msg.pmTransformXYZ = &xyz;
    msg.pmTransformXZ = &xz;
    // Worked out before the handler runs, because the handler changes the position it starts from.
    const QVVector3 expect = ApplyMatrix(Pos(), &xyz);
    rider.MessageHandler_PlatformTransform(&msg);
    EXPECT_NEAR((Pos() - expect).Magnitude(), 0.0f, 1e-3f);
    ASSERT_EQ(rider.teleports.size(), 1u);
    EXPECT_NEAR((rider.teleports[0].Translation3() - Pos()).Magnitude(), 0.0f, 1e-4f);
    // Read back from the matrix instead of using 0.5, so the test does not depend on the sign
    // convention of RotateYaw.
    const float yaw = TZMath_NormaliseAngle(TZMath_GetYaw(&xz));
    EXPECT_NEAR(rider.fYaw, yaw, 1e-5f);
    // The target turns by the same amount as the yaw, so the 1 radian the actor still had to turn
    // is unchanged.
    EXPECT_NEAR(rider.fTargetYaw, TZMath_NormaliseAngle(1.0f + yaw), 1e-5f);

    // On a 2D plane only the height follows the platform.
    TestLine side(LT_PlaneLine, {QVVector3(Pos().x, 50, -500), QVVector3(Pos().x, 50, 500)});
    // The line runs through the rider's own x, so attaching does not pull it sideways and blur the
    // comparison below.
    TestLines_Add(&side);
    plane.AttachUpdate(&rider);
    ASSERT_TRUE(rider.IsAttachedTo2DPlane());
    const QVVector3 before = Pos();
    // The message still points at this matrix, so rewriting it changes what the next call
    // delivers.
    xyz = Matrix::identity;
    xyz.SetTranslation(QVVector3(40, 10, 40));
    rider.MessageHandler_PlatformTransform(&msg);
    EXPECT_NEAR(Pos().x, before.x, 1e-4f);
    EXPECT_NEAR(Pos().z, before.z, 1e-4f);
    EXPECT_NEAR(Pos().y, before.y + 10.0f, 1e-3f);
    // Still the one from the first call: on a plane the handler moves the rider without a further
    // TeleportTransform.
    EXPECT_EQ(rider.teleports.size(), 1u);
}

TEST_F(PlaneTest, AMovingJumpPointTakesItsActorAlong) {
    MsgJumpPointMoveAttached msg;
    msg.eType = MSG_JumpPointMoveAttached;
    msg.pSender = nullptr;
    msg.mTransform = Matrix::identity;
    msg.mTransform.SetTranslation(QVVector3(100, 80, -20));
    // Set by hand so that the check for a cleared flag below means something.
    rider.move.flags |= MOVE_Jumping;
    rider.MessageHandler_JumpPointMoveAttached(&msg);
    // The rider ends at the message's translation itself, not at its old position plus that
    // amount.
    EXPECT_NEAR((Pos() - QVVector3(100, 80, -20)).Magnitude(), 0.0f, 1e-3f);
    EXPECT_FALSE(rider.move.flags & MOVE_Jumping);
    ASSERT_EQ(rider.teleports.size(), 1u);
    EXPECT_EQ(rider.teleports[0].Translation3().x, 100.0f);
}

}  // namespace
