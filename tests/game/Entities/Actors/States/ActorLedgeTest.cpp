// Catching ledges: the grab from the air (its refusals, the sideways room
// and the thin-ledge test), the wall stab where a wall has no top in reach,
// and the grab from above a drop-off edge with its placements.
#include <cmath>
#include <vector>

#include "game/Entities/Actors/LedgeActorFixture.h"

namespace {

constexpr float kPi = 3.14159265359f;

struct Box {
    QVVector3 lo, hi;
    uint32_t bits = 0;
};

}  // namespace

// A wall 40 ahead of an actor below its top (body at the origin, facing -z):
// the grab point, the refusals at their exact bounds, the thin-ledge bit and
// the sideways room.
TEST_F(LedgeFixture, ALedgeIsCaughtInTheStickDirectionOnlyWhenNotRising) {
    struct Case {
        const char* what;
        float top, bottom;  // of the wall
        QVVector3 stick;
        float vy;
        std::vector<Box> extra;
        bool grab;
        float x;  // of the grab point
        bool thin;
    } const cases[] = {
        {"at the top of the arc", 200, 0, {0, 0, -1}, 0.0f, {}, true, 0, false},
        {"still rising", 200, 0, {0, 0, -1}, 0.01f, {}, false},
        {"a top exactly 40 above the probe", 210, 0, {0, 0, -1}, 0.0f, {}, false},
        {"a top just under 40 above the probe", 209.5f, 0, {0, 0, -1}, 0.0f, {}, true, 0, false},
        {"the wall meets the stick at exactly 0.7", 200, 0, {0, 0, -0.7f}, 0.0f, {}, false},
        {"the wall meets the stick above 0.7", 200, 0, {0, 0, -0.71f}, 0.0f, {}, true, 0, false},
        {"a beam with nothing within 100 below", 200, 160, {0, 0, -1}, 0.0f, {}, true, 0, true},
        {"something stands on the lip", 200, 0, {0, 0, -1}, 0.0f, {{{-20, 200, -44}, {20, 230, -42}}}, false},
        // The side rays cross the grab point 20 off the wall; a hit on the -x side moves it 80 the other way.
        {"a post on the left", 200, 0, {0, 0, -1}, 0.0f, {{{-60, 0, -40}, {-30, 300, -5}}}, true, 80, false},
        {"posts on both sides: one shift only", 200, 0, {0, 0, -1}, 0.0f,
         {{{-60, 0, -40}, {-30, 300, -5}}, {{30, 0, -40}, {60, 300, -5}}}, true, 80, false},
        {"a post on the right", 200, 0, {0, 0, -1}, 0.0f, {{{30, 0, -40}, {60, 300, -5}}}, true, -80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCollisionWorld w;
        w.AddBox(QVVector3(-300, c.bottom, -140), QVVector3(300, c.top, -40));
        for (const Box& b : c.extra) w.AddBox(b.lo, b.hi, b.bits);
        ASSERT_TRUE(w.Start());
        LedgeActor a(model, {{"Grab", 10}, {"GrabThin", 10}});
        a.desc.anims.pLedgeGrab = a.Anim("Grab");
        a.desc.anims.pLedgeGrab_Thin = a.Anim("GrabThin");
        a.Enter(ACTORSTATE_Fall);
        a.Place(QVVector3::zero, 0.3f);  // turned off the wall: the grab faces it
        a.Stick(c.stick, 1.0f);
        a.vVelocity = QVVector3(0, c.vy, 0);
        a.iActorFlags = c.thin ? 0 : kLedgeThin;  // the bit is written either way
        EXPECT_EQ(a.CheckForLedgeGrabTransition(), c.grab ? 1 : 0);
        if (!c.grab) {
            EXPECT_EQ(a.sm.iState, ACTORSTATE_Fall);
            EXPECT_EQ(a.ledge.vTargetStepPos, QVVector3::zero);
            EXPECT_FLOAT_EQ(a.fYaw, 0.3f);
            continue;
        }
        EXPECT_EQ(a.sm.iState, ACTORSTATE_LedgeGrab);
        EXPECT_TRUE(LedgeNear(a.ledge.vTargetStepPos, QVVector3(c.x, c.top, -40)));
        EXPECT_NEAR(a.fYaw, 0.0f, 1e-5f);
        EXPECT_NEAR(a.fTargetYaw, 0.0f, 1e-5f);
        EXPECT_EQ((a.iActorFlags & kLedgeThin) != 0, c.thin);
        EXPECT_EQ(a.Playing(), a.Anim(c.thin ? "GrabThin" : "Grab"));
        w.Stop();
    }
}

// Only a player's actor with the ledge ability and hand nodes catches ledges.
TEST_F(LedgeFixture, NoGrabWithoutAPlayerTheAbilityOrAHand) {
    world.AddBox(QVVector3(-300, 0, -140), QVVector3(300, 200, -40));
    ASSERT_TRUE(world.Start());
    for (int what = 0; what < 3; what++) {
        SCOPED_TRACE(what);
        LedgeActor a(model, {});
        a.Enter(ACTORSTATE_Fall);
        a.Stick(QVVector3(0, 0, -1), 1.0f);
        if (what == 0) a.brain.player = false;
        if (what == 1) a.tmpl.defaultAbilities = AA_Jump;
        if (what == 2) a.desc.iHandNodeIndex = -1;  // a model without "z_L_Prop1"
        EXPECT_EQ(a.CheckForLedgeGrabTransition(), 0);
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Fall);
    }
}

// A wall too tall to catch: the sword goes in, outside spline jumps that
// lack ASF_LedgeGrabInSplineJump, on faces that allow it, near enough below.
TEST_F(LedgeFixture, AWallWithoutAReachableTopGivesAWallStab) {
    struct Case {
        const char* what;
        int state;
        uint32_t bits;
        float lowFace;  // z of the wall's face below 150
        bool stab;
    } const cases[] = {
        {"falling", ACTORSTATE_Fall, 0, -40, true},
        {"in a double jump", ACTORSTATE_DoubleJump, 0, -40, true},
        {"in a plain jump", ACTORSTATE_Jump, 0, -40, false},
        {"a face without blade slides", ACTORSTATE_Fall, kMatNoBladeSlide, -40, false},
        {"the lower wall within 0.9 of the ray", ACTORSTATE_Fall, 0, -70, true},
        {"the lower wall beyond 0.9 of the ray", ACTORSTATE_Fall, 0, -75, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCollisionWorld w;
        w.AddBox(QVVector3(-300, 150, -140), QVVector3(300, 400, -40), c.bits);
        w.AddBox(QVVector3(-300, 0, -140), QVVector3(300, 150, c.lowFace), c.bits);
        ASSERT_TRUE(w.Start());
        LedgeActor a(model, {});
        a.Enter(c.state);
        a.Stick(QVVector3(0, 0, -1), 1.0f);
        EXPECT_EQ(a.CheckForLedgeGrabTransition(), c.stab ? 1 : 0);
        EXPECT_EQ(a.sm.iState, c.stab ? ACTORSTATE_WallStab : c.state);
        if (c.stab) {
            EXPECT_TRUE(LedgeNear(a.body.GetPosition(), QVVector3(0, 60, c.lowFace + 8)));
            EXPECT_EQ(a.jump.pSplineJump->vTargetNormal, QVVector3(0, 0, 1));
        } else {
            EXPECT_EQ(a.body.GetPosition(), QVVector3::zero);
        }
        w.Stop();
    }
}

// An actor held at the edge of a platform whose face (normal -z) is 50
// ahead: the stick, the knock backward, the face's bit, the drop's depth and
// the placements beside the edge.
TEST_F(LedgeFixture, AnEdgeIsGrabbedFromAboveOverARealDrop) {
    EXPECT_EQ(kLedgeK30, std::nextafter(30.0f, 31.0f));
    EXPECT_EQ(kLedgeK210, std::nextafter(210.0f, 0.0f));
    struct Case {
        const char* what;
        bool backward;
        float stick;
        uint32_t faceBits;
        float floor;  // of the drop in front
        std::vector<Box> extra;
        int state;  // -1: none
        QVVector3 grab;
    } const cases[] = {
        {"stick at 0.89", false, 0.89f, 0, -1000, {}, -1},
        {"stick at 0.9", false, 0.9f, 0, -1000, {}, ACTORSTATE_LedgeGrabFromAbove, {0, 0, -46}},
        {"knocked backward, stick released", true, 0.0f, 0, -1000, {}, ACTORSTATE_LedgeGrabFromAboveBackward,
         {0, 0, -46}},
        {"a face barring grabs from above", false, 1.0f, kMatNoGrabFromAbove, -1000, {}, -1},
        {"a drop shallower than K210", false, 1.0f, 0, -209.9f, {}, -1},
        {"a drop of exactly 210", false, 1.0f, 0, -210, {}, ACTORSTATE_LedgeGrabFromAbove, {0, 0, -46}},
        {"a body in front of the face", false, 1.0f, 0, -1000, {{{-10, -60, -120}, {10, -40, -90}}}, -1},
        // A post hanging down the face on the -x side: the hand goes 100 past it, forward even when knocked backward.
        {"knocked backward beside a post", true, 0.0f, 0, -1000, {{{-40, -100, -60}, {-20, 0, -45}}},
         ACTORSTATE_LedgeGrabFromAbove, {60, 0, -46}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCollisionWorld w;
        w.AddBox(QVVector3(-310, -300, -50), QVVector3(290, 0, 300), c.faceBits);
        w.AddFloor(c.floor, -310, -400, 290, -50);
        for (const Box& b : c.extra) w.AddBox(b.lo, b.hi, b.bits);
        ASSERT_TRUE(w.Start());
        LedgeActor a(model, {});
        a.Enter(ACTORSTATE_WalkRun);
        a.Place(QVVector3::zero, c.backward ? kPi : 0.0f);
        a.body.flags |= MOVE_AtEdge;
        a.Stick(QVVector3(0, 0, -1), c.stick);
        EXPECT_EQ(a.CheckForEdgeGrabFallTransition(c.backward), c.state >= 0 ? 1 : 0);
        if (c.state < 0) {
            EXPECT_EQ(a.sm.iState, ACTORSTATE_WalkRun);
            EXPECT_EQ(a.ledge.vTargetStepPos, QVVector3::zero);
        } else {
            EXPECT_EQ(a.sm.iState, c.state);
            EXPECT_TRUE(LedgeNear(a.ledge.vTargetStepPos, c.grab)) << a.ledge.vTargetStepPos.x << " "
                                                               << a.ledge.vTargetStepPos.z;
            EXPECT_TRUE(LedgeNear(TZMath_GetDirection(a.fYaw), QVVector3(0, 0, 1), 1e-4f)) << "turned to face the face";
        }
        w.Stop();
    }
}

// Without the movement body's near-edge bit nothing is grabbed from above.
TEST_F(LedgeFixture, AnEdgeGrabNeedsTheBodyHeldAtTheEdge) {
    world.AddBox(QVVector3(-310, -300, -50), QVVector3(290, 0, 300));
    ASSERT_TRUE(world.Start());
    LedgeActor a(model, {});
    a.Enter(ACTORSTATE_WalkRun);
    a.Stick(QVVector3(0, 0, -1), 1.0f);
    EXPECT_EQ(a.CheckForEdgeGrabFallTransition(false), 0);
    a.body.flags |= MOVE_AtEdge;
    EXPECT_EQ(a.CheckForEdgeGrabFallTransition(false), 1);
}
