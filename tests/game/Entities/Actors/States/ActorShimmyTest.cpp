// Shimmying: the test step's answers along a ledge, at its end and at its
// corners; a step along the wall; the stop; the turn round an outer corner
// and the way out of an inner one.
#include <vector>

#include "game/Entities/Actors/LedgeActorFixture.h"

namespace {

struct ShimmyBox {
    QVVector3 lo, hi;
    uint32_t bits;
};

// The wall's face (normal +z) is at z = -40 and its top at 200; the hanging
// body at (20, 20, -10) holds the left hand at (0, 200, -40).
const QVVector3 kBody(20, 20, -10);

struct ShimmyActor : LedgeActor {
    ShimmyActor(QVModel* m, int entries)
        : LedgeActor(m, {{"StartR", 10}, {"StopR", 10}, {"LoopR", 10, {}, 1}, {"TurnR", 10},
                         {"StartL", 10}, {"StopL", 10}, {"LoopL", 10, {}, 1}, {"TurnL", 10}}) {
        fast[0] = {Anim("StartR"), Anim("StopR"), Anim("LoopR"), Anim("TurnR"), nullptr};
        fast[1] = {Anim("StartL"), Anim("StopL"), Anim("LoopL"), Anim("TurnL"), nullptr};
        desc.m_pShimmyFastAnims = fast;
        desc.m_iShimmyFastCount = entries;
        Place(kBody, 0.0f);
    }
    ~ShimmyActor() override { desc.m_pShimmyFastAnims = nullptr; }
    ShimmyFastAnims fast[2];
};

}  // namespace

// The test step from the hang, to the right unless said, over walls whose
// faces do or do not carry QVCID_Shimmy.
TEST_F(LedgeFixture, TheShimmyStepAnswersAlongTheLedgeAtItsEndAndAtCorners) {
    struct Case {
        const char* what;
        std::vector<ShimmyBox> boxes;
        int dir;
        int entries;  // of the template's fast shimmy list
        int result;
        int state;  // entered by the step
    } const cases[] = {
        {"the ledge goes on", {{{-310, 0, -140}, {290, 200, -40}, kMatShimmy}}, 0, 2, 0, ACTORSTATE_LedgeHang},
        {"a face without QVCID_Shimmy", {{{-310, 0, -140}, {290, 200, -40}, 0}}, 0, 2, 1, ACTORSTATE_LedgeHang},
        {"something on the ledge top",
         {{{-310, 0, -140}, {290, 200, -40}, kMatShimmy}, {{40, 200, -60}, {50, 230, -45}, 0}}, 0, 2, 1,
         ACTORSTATE_LedgeHang},
        {"to the left", {{{-310, 0, -140}, {290, 200, -40}, kMatShimmy}}, 1, 2, 0, ACTORSTATE_LedgeHang},
        {"to the left with one animation entry", {{{-310, 0, -140}, {290, 200, -40}, kMatShimmy}}, 1, 1, 1,
         ACTORSTATE_LedgeHang},
        {"the wall ends in a plain face", {{{-310, 0, -140}, {60, 200, -40}, kMatShimmy}, {{60, 0, -140}, {61, 200, -40}, 0}},
         0, 2, 1, ACTORSTATE_LedgeHang},
        {"an outer corner", {{{-310, 0, -140}, {60, 200, -40}, kMatShimmy}}, 0, 2, 2, ACTORSTATE_ShimmyRightTurn},
        {"an inner corner",
         {{{-310, 0, -140}, {60, 200, -40}, kMatShimmy}, {{60, 0, -140}, {160, 200, 60}, kMatShimmy}}, 0, 2, 2,
         ACTORSTATE_ShimmyMoveToInnerCorner},
        {"an inner corner without QVCID_Shimmy",
         {{{-310, 0, -140}, {60, 200, -40}, kMatShimmy}, {{60, 0, -140}, {160, 200, 60}, 0}}, 0, 2, 1,
         ACTORSTATE_LedgeHang},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCollisionWorld w;
        for (const ShimmyBox& b : c.boxes) w.AddBox(b.lo, b.hi, b.bits);
        ASSERT_TRUE(w.Start());
        ShimmyActor a(model, c.entries);
        a.Enter(ACTORSTATE_LedgeHang);
        EXPECT_EQ(a.ShimmyMove(c.dir, true, 100.0f), c.result);
        EXPECT_EQ(a.sm.iState, c.state);
        EXPECT_EQ(a.body.GetPosition(), kBody) << "the test step does not move the actor";
        if (c.state == ACTORSTATE_ShimmyRightTurn) {
            EXPECT_TRUE(LedgeNear(a.ledge.vTargetStepPos, QVVector3(60, 200, -50)));
            EXPECT_TRUE(LedgeNear(a.ledge.vCornerPos, QVVector3(60, 20, -50)));
            EXPECT_EQ(a.ledge.vCornerNormal, QVVector3(1, 0, 0));
        }
        if (c.state == ACTORSTATE_ShimmyMoveToInnerCorner) {
            EXPECT_TRUE(LedgeNear(a.ledge.vCornerPos, QVVector3(60, 200, -10)));
            EXPECT_EQ(a.ledge.vCornerNormal, QVVector3(-1, 0, 0));
            EXPECT_TRUE(a.iActorFlags & kShimmyInnerCorner);
        }
        w.Stop();
    }
}

// A step moves the body along the wall by the root displacement's x, keeps
// it K30 off the wall and the hand at the ledge's height; a released stick
// stops the shimmy (not while the start animation plays), and the stop plays
// 1.2 times faster.
TEST_F(LedgeFixture, AShimmyStepsByTheRootDisplacementAndStopsWhenTheStickIsReleased) {
    world.AddBox(QVVector3(-310, 0, -140), QVVector3(290, 200, -40), kMatShimmy);
    ASSERT_TRUE(world.Start());
    ShimmyActor a(model, 2);
    a.Stick(QVVector3(1, 0, 0), 1.0f);
    a.Enter(ACTORSTATE_ShimmyRightStart);
    EXPECT_EQ(a.Playing(), a.Anim("StartR"));
    a.lve = QVVector3(-6, 0, 0);
    a.sm.Update();
    EXPECT_TRUE(LedgeNear(a.body.GetPosition(), QVVector3(26, 20, -40 + kLedgeK30)));

    a.Stick(QVVector3(0, 0, 0), 0.0f);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_ShimmyRightStart) << "not while the start animation plays";
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.Playing(), a.Anim("LoopR"));
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_ShimmyRightStop);
    EXPECT_EQ(a.Playing(), a.Anim("StopR"));
    EXPECT_FLOAT_EQ(a.anims.Script()->speedMultiplier, 1.2f);

    // The stop's end hangs the actor by the left hand.
    a.SyncModel();
    const QVVector3 hand = a.Hand();
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_LedgeHang);
    EXPECT_EQ(a.ledge.vTargetStepPos, hand);
}

// Round an outer corner: for the first 0.25 s the hand is held over the
// corner point at the body's height, then the body slides 150 units a second
// to the right of the new facing.
TEST_F(LedgeFixture, TheOuterCornerTurnHoldsAQuarterSecondThenSlides) {
    ShimmyActor a(model, 2);
    a.ledge.vTargetStepPos = QVVector3(60, 200, -50);
    a.ledge.vCornerNormal = QVVector3(1, 0, 0);
    a.iActorFlags |= kShimmyNearOuter;
    a.Enter(ACTORSTATE_ShimmyRightTurn, 0.24f);
    EXPECT_EQ(a.iActorFlags & kShimmyNearOuter, 0u);
    EXPECT_EQ(a.Playing(), a.Anim("TurnR"));
    EXPECT_FLOAT_EQ(a.fTurnSpeedOverride, 10.0f);
    EXPECT_TRUE(LedgeNear(TZMath_GetDirection(a.fTargetYaw), QVVector3(-1, 0, 0), 1e-4f));
    const QVVector3 toHand = a.Hand() - kBody;
    a.sm.Update();
    EXPECT_TRUE(LedgeNear(a.body.GetPosition(), QVVector3(60 - toHand.x, 20, -50 - toHand.z)));

    a.body.Teleport(kBody, 0x1ff);
    a.Enter(ACTORSTATE_ShimmyRightTurn, 0.25f);
    a.sm.Update();
    EXPECT_TRUE(LedgeNear(a.body.GetPosition(), kBody + QVVector3(0, 0, -150 * 0.05f)));

    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_ShimmyRight);
}

// Out of an inner corner along the new wall: the move ends 50 units past the
// corner point, whatever the animation does.
TEST_F(LedgeFixture, TheInnerCornerMoveEndsFiftyPastTheCorner) {
    for (float past : {49.0f, 51.0f}) {
        SCOPED_TRACE(past);
        ShimmyActor a(model, 2);
        a.Place(QVVector3(20, 20, 0), 1.5707963f);  // facing +x, into the corner wall
        a.ledge.vCornerPos = QVVector3(60, 200, -10);
        a.ledge.vCornerNormal = QVVector3(-1, 0, 0);
        a.iActorFlags |= kShimmyInnerCorner;
        a.Enter(ACTORSTATE_ShimmyMoveFromInnerCorner);
        // Along the new wall the left is -z: the root's x moves the hand along it, to the right when negative.
        // The hand's distance along the new wall past the corner is -(hand.z - corner.z) + x.
        const QVVector3 hand = a.Hand();
        a.lve = QVVector3(-past + (hand.z - -10.0f), 0, 0);
        a.sm.Update();
        const bool out = past > 50.0f;
        EXPECT_EQ(a.sm.iState, out ? ACTORSTATE_ShimmyRight : ACTORSTATE_ShimmyMoveFromInnerCorner);
        EXPECT_EQ((a.iActorFlags & kShimmyInnerCorner) != 0, !out);
    }
}
