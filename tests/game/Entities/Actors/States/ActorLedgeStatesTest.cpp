// Hanging from a ledge: the hand held on the grab point, the exits (jumping
// away, climbing, sliding down the wall), the climb by the animation's root
// displacement, the grab from above in its three phases and the slide's
// "TweenRange" window.
#include <vector>

#include "game/Entities/Actors/LedgeActorFixture.h"

namespace {

// The grab point on the top of a wall whose face (normal +z) is at z = -40,
// and the body that puts the left hand there when facing the wall.
const QVVector3 kGrab(0, 200, -40), kHangBody = kGrab - kLeftHand;

}  // namespace

// An actor hanging from the wall's top: the exits by stick and buttons, with
// and without room above, on a plain and a thin ledge.
TEST_F(LedgeFixture, TheHangsExitsFollowTheStickTheButtonsAndTheRoomAbove) {
    struct Case {
        const char* what;
        bool thin, ceiling;
        QVVector3 stick;
        float magnitude;
        bool jump, jumpLock;
        unsigned long long flags;  // more actor flags
        uint32_t wallBits;
        int state;
    } const cases[] = {
        {"jump with the stick back", false, false, {0, 0, 1}, 1.0f, true, false, 0, 0,
         ACTORSTATE_JumpFromWallBack180},
        {"jump with the stick back on a thin ledge climbs", true, false, {0, 0, 1}, 1.0f, true, false, 0, 0,
         ACTORSTATE_LedgeClimb},
        {"a thin ledge's blocked climb does nothing", true, true, {0, 0, 1}, 1.0f, true, false, 0, 0,
         ACTORSTATE_LedgeHang},
        {"jump with the stick released climbs", false, false, {0, 0, -1}, 0.0f, true, false, 0, 0,
         ACTORSTATE_LedgeClimb},
        {"pushing in above 0.9 climbs", false, false, {0, 0, -1}, 0.95f, false, false, 0, 0, ACTORSTATE_LedgeClimb},
        {"pushing in at 0.9 does not", false, false, {0, 0, -1}, 0.9f, false, false, 0, 0, ACTORSTATE_LedgeHang},
        {"pushing in under a ceiling", false, true, {0, 0, -1}, 0.95f, false, false, 0, 0, ACTORSTATE_LedgeHang},
        {"a blocked jump", false, true, {0, 0, -1}, 0.0f, true, false, 0, 0, ACTORSTATE_LedgeHang},
        {"jump-lock slides down the wall", false, false, {0, 0, -1}, 0.0f, false, true, 0, 0,
         ACTORSTATE_LedgeToWallSlide},
        {"jump-lock with the sword disabled", false, false, {0, 0, -1}, 0.0f, false, true, kSwordDisabled, 0,
         ACTORSTATE_LedgeHang},
        {"jump-lock on a face without blade slides", false, false, {0, 0, -1}, 0.0f, false, true, 0,
         kMatNoBladeSlide, ACTORSTATE_LedgeHang},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCollisionWorld w;
        w.AddBox(QVVector3(-310, 0, -140), QVVector3(290, 200, -40), c.wallBits);
        if (c.ceiling) w.AddBox(QVVector3(-100, 240, -60), QVVector3(100, 260, 60));
        ASSERT_TRUE(w.Start());
        LedgeActor a(model, {{"Hang", 20}, {"HangThin", 20}, {"PullUp", 20}});
        a.desc.anims.pLedgeHang = a.Anim("Hang");
        a.desc.anims.pLedgeHang_Thin = a.Anim("HangThin");
        a.desc.anims.pLedgePullUp = a.Anim("PullUp");
        a.ledge.vTargetStepPos = kGrab;
        a.iActorFlags = (c.thin ? kLedgeThin : 0) | c.flags;
        a.Place(QVVector3(0, 0, 30), 0.0f);
        a.Enter(ACTORSTATE_LedgeHang);
        EXPECT_EQ(a.Playing(), a.Anim(c.thin ? "HangThin" : "Hang"));
        a.Stick(c.stick, c.magnitude);
        a.brain.face = QVVector3(0, 0, -1);
        if (c.jump) a.Press(GIA_Jump);
        if (c.jumpLock) a.Press(GIA_JumpLock);
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.state);
        EXPECT_FALSE(a.Pressed(GIA_Jump)) << "a jump press is consumed, whatever it led to";
        if (c.state == ACTORSTATE_LedgeClimb) {
            EXPECT_EQ(a.iActorFlags & kLedgeThin, 0u) << "a climb clears the thin-ledge bit";
            EXPECT_EQ(a.Playing(), a.Anim("PullUp"));
        }
        if (c.state == ACTORSTATE_LedgeHang) {
            EXPECT_TRUE(LedgeNear(a.body.GetPosition(), kHangBody)) << "the hand is held on the grab point";
        }
        w.Stop();
    }
}

// The hang animation ends: about one draw in five starts the idle variation,
// which is followed by the hang again.
TEST_F(LedgeFixture, TheHangsIdleVariationFollowsARandomDraw) {
    LedgeActor a(model, {{"Hang", 20}, {"Hang2", 20}});
    a.desc.anims.pLedgeHang = a.Anim("Hang");
    a.desc.anims.pLedgeHang2 = a.Anim("Hang2");
    a.ledge.vTargetStepPos = kGrab;
    a.Enter(ACTORSTATE_LedgeHang);
    int updates = 0;
    while (a.Playing() == a.Anim("Hang") && updates < 200) {
        a.FinishAnim();
        a.sm.Update();
        updates++;
    }
    EXPECT_EQ(a.Playing(), a.Anim("Hang2"));
    EXPECT_GT(updates, 0);
    EXPECT_LT(updates, 200);
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.Playing(), a.Anim("Hang"));
}

// The climb moves the body by the root displacement along the yaw and sets
// the velocity it stands for; its end hands the actor back.
TEST_F(LedgeFixture, AClimbFollowsTheRootDisplacement) {
    LedgeActor a(model, {{"PullUp", 30}, {"Idle", 30, {}, 1}});
    a.desc.anims.pLedgePullUp = a.Anim("PullUp");
    a.desc.anims.pIdle = a.Anim("Idle");
    a.Place(QVVector3(0, 10, 0), 0.0f);
    a.Enter(ACTORSTATE_LedgeClimb);
    a.lve = QVVector3(3, 20, -5);
    a.sm.Update();
    EXPECT_EQ(a.body.GetPosition(), QVVector3(0, 30, -5));
    EXPECT_TRUE(LedgeNear(a.vVelocity, QVVector3(0, 400, -100)));
    EXPECT_EQ(a.sm.iState, ACTORSTATE_LedgeClimb);

    // A zero frame time keeps the velocity.
    gUpdateTimeDelta = 0.0f;
    a.sm.Update();
    EXPECT_TRUE(LedgeNear(a.vVelocity, QVVector3(0, 400, -100)));
    gUpdateTimeDelta = 0.05f;

    // The end of the animation hands over to the fallback choice.
    a.lve = QVVector3::zero;
    a.body.flags |= MOVE_OnFloor;
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}

// The slide down the wall moves the body 25 toward the wall only inside the
// animation's "TweenRange" frames, found by name among its code events.
TEST_F(LedgeFixture, TheSlideToTheWallMovesOnlyInsideItsTweenRange) {
    struct Case {
        const char* what;
        int from, to;  // the event's frames; -1: no event
        float pos;     // the animation's relative position
        float moved;
    } const cases[] = {
        {"before the window", 10, 20, 0.3f, 0},
        {"inside the window", 10, 20, 0.5f, 12.5f},
        {"after the window", 10, 20, 0.9f, 25},
        {"a window that ends where it starts", 10, 10, 0.9f, 0},
        {"no window", -1, -1, 0.9f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LedgeActor a(model, {{"ToWall", 30}, {"Other", 30}});
        a.desc.anims.pLedgeToWallSlide = a.Anim("ToWall");
        if (c.from >= 0) a.AddEvent("ToWall", "tweenRANGE", c.from, c.to);
        a.Place(QVVector3(5, 0, 0), 0.0f);
        a.Enter(ACTORSTATE_LedgeToWallSlide);
        EXPECT_EQ(a.ledge.vOrigPos, QVVector3(5, 0, 0));
        EXPECT_EQ(a.ledge.vTargetStepPos, QVVector3(5, 0, -25));
        a.anims.Script()->currAnim.relPos = c.pos;
        a.sm.Update();
        EXPECT_TRUE(LedgeNear(a.body.GetPosition(), QVVector3(5, 0, -c.moved)));
        EXPECT_EQ(a.sm.iState, ACTORSTATE_LedgeToWallSlide);
    }
}

// Lowering over an edge: the start animation carries the body to the start
// point, the root displacement lowers it (never the hand below the ledge),
// the end animation hangs it and the hang follows.
TEST_F(LedgeFixture, AGrabFromAboveRunsItsThreeAnimationsInTurn) {
    LedgeActor a(model, {{"Start", 20}, {"Lower", 20}, {"End", 20}, {"Hang", 20}});
    ActorAnims& an = a.desc.anims;
    an.pLedgeGrab_FromAboveForward_Start = a.Anim("Start");
    an.pLedgeGrab_FromAboveForward_LVE = a.Anim("Lower");
    an.pLedgeGrab_FromAboveForward_End = a.Anim("End");
    an.pLedgeHang = a.Anim("Hang");
    const QVVector3 T(0, 0, -46);  // the grab point; the actor faces +z, toward the face
    a.ledge.vTargetStepPos = T;
    a.Place(QVVector3(0, 0, -10), 3.14159265f);
    a.Enter(ACTORSTATE_LedgeGrabFromAbove);
    EXPECT_EQ(a.Playing(), a.Anim("Start"));
    EXPECT_EQ(a.ledge.vOrigPos, QVVector3(0, 0, -10));

    // Half-way through the start the body is half-way to S = T - left * 50 - facing * K30.
    const QVVector3 S(-50, 0, -46 - kLedgeK30);
    a.anims.Script()->currAnim.relPos = 0.5f;
    a.sm.Update();
    EXPECT_TRUE(LedgeNear(a.body.GetPosition(), (QVVector3(0, 0, -10) + S) * 0.5f));
    a.FinishAnim();
    a.sm.Update();
    EXPECT_TRUE(LedgeNear(a.body.GetPosition(), S));
    EXPECT_EQ(a.Playing(), a.Anim("Lower"));

    // Lowering: the root displacement moves the body; the hand is kept up at the ledge's height.
    a.SyncModel();
    a.lve = QVVector3(0, -300, 0);
    a.sm.Update();
    EXPECT_TRUE(LedgeNear(a.body.GetPosition(), S - QVVector3(0, 300, 0)));
    a.lve = QVVector3::zero;
    a.body.Teleport(QVVector3(0, -190, -80), 0x1ff);
    a.SyncModel();  // the left hand now at (20, -10, -50)
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.Playing(), a.Anim("End"));
    EXPECT_TRUE(LedgeNear(a.ledge.vTargetStepPos, QVVector3(20, 0, -50)));
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_LedgeHang);
}

// During the start of a grab from above a jump press jumps instead.
TEST_F(LedgeFixture, AGrabFromAboveIsCancelledByAJumpDuringItsStart) {
    LedgeActor a(model, {{"Start", 20}, {"Lower", 20}});
    a.desc.anims.pLedgeGrab_FromAboveForward_Start = a.Anim("Start");
    a.desc.anims.pLedgeGrab_FromAboveForward_LVE = a.Anim("Lower");
    a.Enter(ACTORSTATE_LedgeGrabFromAbove);
    a.FinishAnim();
    a.sm.Update();
    ASSERT_EQ(a.Playing(), a.Anim("Lower"));
    a.Press(GIA_Jump);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_LedgeGrabFromAbove) << "too late once lowering";

    LedgeActor b(model, {{"Start", 20}});
    b.desc.anims.pLedgeGrab_FromAboveForward_Start = b.Anim("Start");
    b.Enter(ACTORSTATE_LedgeGrabFromAbove);
    b.Press(GIA_Jump);
    b.sm.Update();
    EXPECT_EQ(b.sm.iState, ACTORSTATE_Jump);
}
