// The force system: pushing actors and their flight, hold events, the
// force-prop list and the force meter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/Entities/Actors/Combat/ActorForce.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Reflection/ForcePowersData.h"
#include "gameplay/TZMath.h"
#include "gameplay/TZSpline.h"
#include "support/game/StateTestActor.h"

namespace {

// A state-test actor with the template values the force reads, its own push
// path, and the damage and force it receives kept.
struct ForceActor : public StateTestActor {
    // Copies, not pointers, so a test can read a message's fields after the call that sent it has
    // returned.
    std::vector<MsgDamage> damage;
    int forceApplied = 0;
    bool askPushState = false;  // the reply to the force asks the pusher to stay in its push
    // The actor owns both the path and the push record; the base class and the template hold bare
    // pointers to them, so the object must stay at one address for its whole life.
    TZUniformSpline path;
    ForcePush push;

    // The values are round so that results can be worked out by hand: pushes start at 200 a
    // second, lose 5000 a second once they slow, and follow a path 1000 long. Idle is entered
    // last, when the template and the path are already in place.
    ForceActor()
        : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}, {"Start", 10}, {"Hold", 10}, {"Resist", 10}, {"End", 10}}) {
        tmpl.fThrowForce = 200.0f;
        tmpl.fPushedDeceleration = 5000.0f;
        tmpl.fEndDistance = 10.0f;
        tmpl.fForcePushedFallVelocity = 5.0f;
        tmpl.forcePowers.pForcePush = &push;
        tmpl.forcePowers.iForcePushCount = 1;
        push.fForceDamage = 30.0f;
        push.fForceDamage_AppliedToActorsCollidingIntoWalls = 15.0f;
        desc.m_ForceSystem_fSplineLength = 1000.0f;
        path.Init(8, false);
        m_ForceSystem_pSpline = &path;
        Enter(ACTORSTATE_Idle);
    }
    // The base destructor runs after path and push are gone, so each pointer to them is cleared
    // here first. The hold events are locals that tests declare after their actors, so they are
    // already destroyed by now; their pointer is cleared without being followed.
    ~ForceActor() override {
        m_ForceSystem_pSpline = nullptr;
        path.Deinit();
        tmpl.forcePowers.pForcePush = nullptr;
        tmpl.pForceHoldEventList = nullptr;
    }
    // Nothing is forwarded to the base class, so damage is recorded and causes no reaction of its
    // own. A state change seen in a test therefore comes from the force code and not from the hit.
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Damage) damage.push_back(*static_cast<MsgDamage*>(msg));
        if (msg->eType == MSG_ForceApplied) {
            forceApplied++;
            // The answer travels back inside the sender's own message, so the sender can read it
            // as soon as the send returns.
            static_cast<MsgForceApplied*>(msg)->bSetForcePushState = askPushState;
        }
    }
    void Place(float x, float z) { m.SetTranslation(QVVector3(x, 0.0f, z)); }
    int State() const { return sm.iState; }
};

// A hold event as its record's defaults leave it.
ForceHoldEvent HoldEvent() {
    ForceHoldEvent e;
    e.bAvailable = 1;
    // -1 stands for no link; an index of 0 would name the first event of the list.
    e.iDisableLink = e.iRelianceLink = -1;
    e.fMaxTime = -1.0f;
    // Four presses in each window of 2 seconds, which counts only for an event that also sets
    // bForceButtonSpamming.
    e.iTotalForceButtonPresses = 4;
    e.fForceButtonTime = 2.0f;
    return e;
}

// A brain whose presses are seen once each by Pressed.
struct PressBrain : public TestBrain {
    bool Pressed(GameInputAction a) override { return PopPressed(a); }
};

}  // namespace

// The last argument of ForceSystem_ForcePushActor is true here, which asks for the powered push
// that throws its target. The same push runs against a target in the air and one on the floor, and
// only the second may leave Idle.
TEST(ActorForce, APushNeedsItsTargetOnTheFloorAndSendsItAlongAPath) {
    for (bool onFloor : {false, true}) {
        ForceActor p, t;
        // 300 in front of the pusher, which stands at the origin and faces -z, so the push runs
        // along -z.
        t.Place(0.0f, -300.0f);
        t.body.flags = onFloor ? (unsigned int)MOVE_OnFloor : 0u;
        p.ForceSystem_ForcePushActor(&t, true, false, true);
        if (!onFloor) {
            EXPECT_EQ(t.State(), ACTORSTATE_Idle) << "a target in the air is not pushed";
            EXPECT_TRUE(t.damage.empty());
            continue;
        }
        ASSERT_EQ(t.State(), ACTORSTATE_ForcePushed);
        EXPECT_EQ(t.m_ForceSystem_hActorWhoForcePushed.pActor, &p);
        EXPECT_TRUE(t.m_ForceSystem_bRearAttack) << "both face -z: pushed from behind";
        EXPECT_FLOAT_EQ(t.fTurnSpeedOverride, 80.0f);
        // The speed starts at the template's fThrowForce.
        EXPECT_FLOAT_EQ(t.m_ForceSystem_fPushSpeed, 200.0f);
        ASSERT_GE(t.path.nodeIndex, 2);
        // The target starts at z -300 and the path is 1000 long, so its last node lies at -300 -
        // 1000 = -1300.
        EXPECT_FLOAT_EQ(t.path.list[t.path.nodeIndex - 1].pos.z, -1300.0f) << "the path's length along the push";
        EXPECT_FLOAT_EQ(t.vThrownDirection.z, -1.0f);
        EXPECT_NE(t.body.flags & MOVE_NoEdgeTest, 0u);
        // Leaving through SetState runs the exit of the pushed state, which has to take back what
        // its entry changed on the body and the turn speed.
        t.SetState(ACTORSTATE_Idle);
        EXPECT_EQ(t.body.flags & MOVE_NoEdgeTest, 0u) << "the flight's edge flag goes with it";
        EXPECT_FLOAT_EQ(t.fTurnSpeedOverride, 0.0f);
    }
}

// With the last argument false the target is never thrown. The outcome depends on the target's
// abilities, its current state and whether it is the primary target, so each case varies one of
// these against the first row, except the last, which repeats the resisting case from a state
// already held.
TEST(ActorForce, AnUnpoweredPushOnlyHitsResistsOrDoesNothing) {
    struct Case {
        const char* what;
        unsigned int abilities2, abilities3;
        int startState;
        bool primary;
        int damageCount, endState;
        bool resisting;
    } cases[] = {
        {"plain primary: push damage", 0, 0, ACTORSTATE_Idle, true, 1, ACTORSTATE_Idle, false},
        {"not primary: nothing", 0, 0, ACTORSTATE_Idle, false, 0, ACTORSTATE_Idle, false},
        {"ignores pushes", 0, AA3_IgnoreForcePush, ACTORSTATE_Idle, true, 0, ACTORSTATE_Idle, false},
        {"resists", AA2_ResistForcePush, 0, ACTORSTATE_Idle, true, 0, ACTORSTATE_ForceControlled, true},
        {"resists already", AA2_ResistForcePush, 0, ACTORSTATE_ForceControlled, true, 0, ACTORSTATE_ForceControlled,
         false},
    };
    for (const Case& c : cases) {
        ForceActor p, t;
        t.tmpl.defaultAbilities2 = c.abilities2;
        t.tmpl.defaultAbilities3 = c.abilities3;
        // The abilities are set before the state is entered and before the push, which reads them.
        // In the last case ForceControlled is entered directly, so the resisting flag is still
        // false and must stay so: a second push does not restart the resistance.
        t.Enter(c.startState);
        t.bStopMovement = true;  // keeps a held state from ending by itself
        p.ForceSystem_ForcePushActor(&t, c.primary, false, false);
        ASSERT_EQ((int)t.damage.size(), c.damageCount) << c.what;
        EXPECT_EQ(t.State(), c.endState) << c.what;
        EXPECT_EQ(t.m_ForceSystem_bResistingForcePush, c.resisting) << c.what;
        if (c.damageCount) {
            EXPECT_EQ(t.damage[0].type, (unsigned int)DamageType_ForcePower);
            // The amount is fForceDamage of the push record, and the hit also marks the target as
            // ready to be stunned.
            EXPECT_FLOAT_EQ(t.damage[0].fDamageValue, 30.0f);
            EXPECT_TRUE(t.bAttackSystem_ReadyToStun);
        }
    }
}

TEST(ActorForce, APushedActorSlowsOnceItIsATenMetresFromItsStart) {
    // The path runs 3000 along -z from the origin; one frame at 1000 a second
    // puts its point near z -50. On the floor the distance is taken from the
    // path point, in the air from the actor itself.
    struct Case {
        bool onFloor;
        float actorZ, startZ, speed;
    } cases[] = {
        {true, 0.0f, 1000.0f, 1000.0f - 5000.0f * 0.05f},
        {true, 0.0f, 0.0f, 1000.0f},
        {false, 0.0f, -1020.0f, 1000.0f - 5000.0f * 0.05f},  // the path point is only 970 away
        {false, 990.0f, 1000.0f, 1000.0f},                   // the path point is 1050 away, the actor 10
    };
    for (const Case& c : cases) {
        ForceActor t;
        t.Place(0.0f, c.actorZ);
        ForceSpline_Build(&t.path, nullptr, QVVector3(), QVVector3(0, 0, -1), QVVector3(0, 0, -3000), 1.0f, 3000.0f);
        t.m_ForceSystem_fPushSpeed = 1000.0f;
        // No push is made in this test, so the speed and the start position it would have stored
        // are written by hand.
        t.m_ForceSystem_vStartPushedPosition = QVVector3(0.0f, 0.0f, c.startZ);
        t.fThrown_Speed = 0.0f;
        t.ForceSystem_UpdateSplineMovement(c.onFloor);
        EXPECT_FLOAT_EQ(t.m_ForceSystem_fPushSpeed, c.speed) << c.onFloor << " " << c.actorZ << " " << c.startZ;
    }
}

// Three ways for a flight to end, each giving the pushed actor one hit with its own type, reaction
// and amount. The wall hit takes its 15 from the push record, while the fall deals a fixed 10000.
TEST(ActorForce, APushEndsByHowItEnded) {
    struct Case {
        const char* what;
        bool wall, onFloor, fell;
        unsigned int type, flinch;
        float amount;
    } cases[] = {
        {"into a wall", true, true, false, DamageType_WorldCollision, FR_WallCollision, 15.0f},
        {"off an edge and down", false, true, true, DamageType_WorldCollision, FR_None, 10000.0f},
        {"run out", false, true, false, DamageType_ForcePower, FR_ForcePushEnd, 0.0f},
    };
    for (const Case& c : cases) {
        ForceActor p, t;
        t.body.flags = MOVE_OnFloor;
        p.ForceSystem_ForcePushActor(&t, true, false, true);
        // The push needs its target on the floor, so the flags for the ending are set only after
        // the flight has begun.
        t.body.flags = c.onFloor ? (unsigned int)MOVE_OnFloor : 0u;
        t.m_ForceSystem_bFellFromEdge = c.fell;
        ForceActor into;
        t.ForceSystem_PushCompleted(c.wall, &into);
        // Exactly one hit also shows that the powered push sent no damage when it started; the hit
        // comes with the ending.
        ASSERT_EQ(t.damage.size(), 1u) << c.what;
        EXPECT_EQ(t.damage[0].type, c.type) << c.what;
        EXPECT_EQ(t.damage[0].eFlinchReaction, c.flinch) << c.what;
        EXPECT_FLOAT_EQ(t.damage[0].fDamageValue, c.amount) << c.what;
        // The pusher is named as sender although its handle is cleared by the end of the call, so
        // the damage must be sent before the handle is dropped.
        EXPECT_EQ(t.damage[0].pSender, &p) << c.what;
        ASSERT_EQ(into.damage.size(), 1u) << "the actor pushed into is hit too";
        EXPECT_FLOAT_EQ(into.damage[0].fDamageValue, 15.0f);
        EXPECT_EQ(t.State() == ACTORSTATE_ForcePushed, c.fell) << c.what << ": a fall stays in the flight";
        EXPECT_FALSE(t.m_ForceSystem_hActorWhoForcePushed.IsValid()) << c.what;
    }
}

// All four events start out equal, so the choice rests on which are ruled out and on their order
// in the list. The test then follows the chosen event from being taken to being given back.
TEST(ActorForce, HoldEventsChooseTheNearestLaterAnchorOnAnotherHolder) {
    ForceActor h, t;
    PlayerInfo info{0};
    h.pPlayerInfo = &info;
    h.Place(0.0f, 0.0f);
    t.Place(0.0f, -300.0f);
    ForceHoldEvent events[4] = {HoldEvent(), HoldEvent(), HoldEvent(), HoldEvent()};
    events[2].bNewPlayerNeeded = 1;  // nobody else holds the target: never chosen
    events[3].iRelianceLink = 9;     // past the array: refused, so no link
    t.tmpl.pForceHoldEventList = events;
    t.tmpl.iForceHoldCount = 4;
    // The refused link is reported on standard output, so the output is captured around this one
    // call only.
    testing::internal::CaptureStdout();
    t.ForceSystem_ProcessForceHoldEvents();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(events[3].iRelianceLink, -1);
    EXPECT_NE(said.find("past its 4 events"), std::string::npos) << said;
    events[3].bAvailable = 0;  // taken: the later of the two equal ones left is event 1
    // No push is made here, so the held actor is set by hand before the check, which looks for
    // events in that actor's template.
    h.m_ForceSystem_hActorHeld = &t;
    ASSERT_TRUE(h.ForceSystem_CheckForceHoldEvents(false));
    EXPECT_EQ(h.m_ForceSystem_pForceHoldEvent, &events[1]);
    EXPECT_EQ(t.m_ForceSystem_pForceHoldEvent, &events[1]);
    EXPECT_EQ(t.m_ForceSystem_hForceEventActor.pActor, &h);
    EXPECT_FALSE(events[1].bAvailable);
    // A release undoes both sides: the event can be chosen again, the held actor is no longer in
    // an event, and the holder lets go of its target.
    h.ForceSystem_ReleaseForceEvent(false);
    EXPECT_TRUE(events[1].bAvailable);
    EXPECT_FALSE(t.m_ForceSystem_bForceHoldEventActive);
    EXPECT_FALSE(h.m_ForceSystem_hActorHeld.IsValid());
}

TEST(ActorForce, AHoldWithoutReferencePointTurnsTheHolderToTheHeldActor) {
    ForceActor h, t;
    PlayerInfo info{0};
    h.pPlayerInfo = &info;
    // Both stand at x 500, so the direction to the held actor is -z while the direction to the
    // origin is -x. At x 0 the two would be the same and a wrong target point would go unnoticed.
    h.Place(500.0f, 0.0f);
    t.Place(500.0f, -300.0f);
    t.body.flags = MOVE_OnFloor;
    ForceHoldEvent event = HoldEvent();
    t.tmpl.pForceHoldEventList = &event;
    t.tmpl.iForceHoldCount = 1;
    // The target has a free hold event, so this unpowered push begins a hold: the target goes to
    // ForceControlled with its movement stopped and the pusher to ForceUsing.
    h.ForceSystem_ForcePushActor(&t, true, false, false);
    EXPECT_EQ(t.State(), ACTORSTATE_ForceControlled);
    EXPECT_TRUE(t.bStopMovement);
    EXPECT_EQ(h.State(), ACTORSTATE_ForceUsing);
    EXPECT_TRUE(h.m_ForceSystem_bForcePulse);
    EXPECT_NEAR(h.fYaw, TZMath_GetYaw(QVVector3(0, 0, -1)), 1e-5f) << "toward the held actor, not the origin";
}

TEST(ActorForce, ASpammingHoldNeedsItsPressesInEachWindow) {
    // One press short of the event's four, then exactly four.
    for (int presses : {3, 4}) {
        ForceActor h, t;
        PlayerInfo info{0};
        PressBrain brain;
        h.pPlayerInfo = &info;
        h.pBrain = &brain;
        t.Place(0.0f, -300.0f);
        t.body.flags = MOVE_OnFloor;
        ForceHoldEvent event = HoldEvent();
        event.bForceButtonSpamming = 1;
        t.tmpl.pForceHoldEventList = &event;
        t.tmpl.iForceHoldCount = 1;
        h.ForceSystem_ForcePushActor(&t, true, false, false);
        ASSERT_TRUE(h.m_ForceSystem_bForceHoldEventActive);
        // 2.0 s of frames, a press every eighth, then the frame that closes the window.
        gUpdateTimeDelta = 0.0625f;
        for (int frame = 0; frame < 32; frame++) {
            // Presses fall on frames 0, 8, 16 and 24; with three presses the one on frame 24 is
            // left out.
            if (frame % 8 == 0 && frame / 8 < presses) brain.pressed |= 1ull << GIA_Force;
            h.ForceSystem_Update();
        }
        EXPECT_TRUE(h.m_ForceSystem_bForceHoldEventActive) << presses << " presses: the window is still open";
        h.ForceSystem_Update();
        EXPECT_EQ(h.m_ForceSystem_bForceHoldEventActive, presses == 4) << presses << " presses";
        // A failed window must also free the held actor, whose stopped movement is what keeps it
        // in its state.
        EXPECT_EQ(t.bStopMovement, presses == 4);
    }
}

TEST(ActorForce, TheForcePropListTakesSixteenAndAPushEmptiesIt) {
    ForceActor a;
    // The actors are built in place and the vector is never resized, which matters because each
    // one stores the addresses of its own members.
    std::vector<ForceActor> props(17);
    for (ForceActor& p : props) a.ForceSystem_AddForcePropTarget(&p);
    a.ForceSystem_AddForcePropTarget(nullptr);
    EXPECT_EQ(a.m_iTotalForcePropTargets, 16);
    a.ForceSystem_ForcePushPropTargets(false);
    // The first sixteen each get one force message; the seventeenth was turned away when the list
    // was full, so it gets none.
    for (int i = 0; i < 17; i++) EXPECT_EQ(props[i].forceApplied, i < 16 ? 1 : 0) << i;
    EXPECT_EQ(a.m_iTotalForcePropTargets, 0);
    EXPECT_FALSE(a.m_ForcePropTargetList[0].IsValid());
}

TEST(ActorForce, TheForceMeterStaysInItsRangeAndWaitsBeforeItRefills) {
    ForceActor a;
    a.tmpl.forcePowers.iInitialForcePower = 500;
    a.tmpl.forcePowers.iMaxForce = 1000;
    a.tmpl.forcePowers.fForceRegenerationSpeed = 100.0f;
    a.tmpl.forcePowers.fForceRegenerationPause = 0.1f;
    ForcePower meter;
    meter.m_pOwner = &a;
    // The owner comes first, because the starting level is read from the owner's template.
    meter.InitForcePower();
    EXPECT_FLOAT_EQ(meter.m_currentForcePower, 500.0f);
    struct Step {
        float amount, level;
    } steps[] = {{600.0f, 1000.0f}, {50.0f, 1000.0f}, {-300.0f, 700.0f}, {-900.0f, 0.0f}};
    for (const Step& s : steps) {
        meter.AdjustForceLevel(s.amount, false);
        EXPECT_FLOAT_EQ(meter.m_currentForcePower, s.level) << s.amount;
    }
    // An amount of 0 leaves the level alone, so this call only starts the pause. Two frames of
    // 0.05 s use it up, and the third refills 100 * 0.05 = 5.
    meter.AdjustForceLevel(0.0f, true);
    meter.Update();  // 0.05 s of the 0.1 s pause
    meter.Update();
    EXPECT_FLOAT_EQ(meter.m_currentForcePower, 0.0f) << "paused";
    meter.Update();
    EXPECT_FLOAT_EQ(meter.m_currentForcePower, 5.0f);
    // The state is written straight into the machine, so no entry code runs; another living frame
    // would have brought the level to 10.
    a.sm.iState = ACTORSTATE_Dead;
    meter.Update();
    EXPECT_FLOAT_EQ(meter.m_currentForcePower, 5.0f) << "no refill while dying";
}

TEST(ActorForceStates, AHeldActorStaysWhileHeldAndAResistingOneLeavesWithItsAnimation) {
    struct Case {
        bool resisting, held, leaves;
    } cases[] = {{true, true, true}, {false, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        ForceActor a;
        // The flags are set after the state is entered, so that they are what the update below
        // finds.
        a.Enter(ACTORSTATE_ForceControlled);
        a.m_ForceSystem_bResistingForcePush = c.resisting;
        a.bStopMovement = c.held;
        a.FinishAnim();
        a.sm.Update();
        EXPECT_EQ(a.State() != ACTORSTATE_ForceControlled, c.leaves) << c.resisting << c.held;
        // A resisting actor leaves in this update, and the flag must be cleared on the way out.
        EXPECT_FALSE(a.m_ForceSystem_bResistingForcePush);
    }
}

TEST(ActorForceStates, APushStateLastsASecondAfterTheLastReplyThatAskedForIt) {
    ForceActor a, gate;
    gate.askPushState = true;
    // The target has to be known before the state runs, since a push state without one ends at its
    // first update, as the second half shows.
    a.m_hForcePushTarget = &gate;
    a.Enter(ACTORSTATE_ForcePush);
    float t = 0.0f;
    // The 5 second limit keeps the loop from running forever if the state never ends.
    for (; a.State() == ACTORSTATE_ForcePush && t < 5.0f; t += gUpdateTimeDelta) {
        // The time is a sum of float frames, so 0.5 is matched within a small margin, which still
        // picks out a single frame.
        if (std::fabs(t - 0.5f) < 1e-3f) a.brain.pressed |= 1ull << GIA_Force;
        a.sm.Update();
    }
    EXPECT_EQ(gate.forceApplied, 1);
    // The margin of 0.06 allows one 0.05 s frame either way, from 1.5 to 1.6.
    EXPECT_NEAR(t, 1.55f, 0.06f) << "left 1.0 s after the reply at 0.5 s";
    EXPECT_FALSE(a.m_hForcePushTarget.IsValid());

    ForceActor lone;
    lone.Enter(ACTORSTATE_ForcePush);
    lone.sm.Update();
    EXPECT_NE(lone.State(), ACTORSTATE_ForcePush) << "without a target it ends at once";
}

TEST(ActorForceStates, APulseOfForceEndsWithItsAnimationUnlessAHoldRuns) {
    for (bool holding : {false, true}) {
        ForceActor a;
        a.Enter(ACTORSTATE_ForceUsing);
        // The played animation and both flags are put in place after entry, standing in for the
        // push that would normally set them.
        GroundPlay(&a, a.anims.Find("Start"), 1.0f, 0.0f);  // the pulse's push
        a.m_ForceSystem_bForcePulse = true;
        a.m_ForceSystem_bForceHoldEventActive = holding;
        a.sm.Update();
        EXPECT_EQ(a.State(), ACTORSTATE_ForceUsing) << "the pulse's animation plays on";
        a.FinishAnim();
        a.sm.Update();
        EXPECT_EQ(a.State() == ACTORSTATE_ForceUsing, holding);
        // The flag lives as long as the state: leaving clears it, while a running hold keeps both
        // past the end of the animation.
        EXPECT_EQ(a.m_ForceSystem_bForcePulse, holding);
    }
}
