// Jump points and jump lock: the hops onto and between jump points, standing
// and turning on a point (attached while on it), the locked flight onto a
// point or an actor, the locked fall and the block stance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"
#include "support/RefPointModel.h"
#include "support/TestIni.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestJumpSplines.h"
#include "support/game/TestJumpPoint.h"

namespace {

// The normal jump: 300 units in 0.5 s, its animations named by index.
const std::string kPointSplines = TestJumpSplinesText({
    {"NormalJump", "0.5", {"Hop0", "Hop1", "Hop2", "Hop3", "Hop4", "Hop5", "Hop6"}, {"0 0 0", "0 0 -300"}},
});

constexpr float kJumpPointPi = 3.14159265f;

// An actor with a jump ability, its own jump splines and scripted input. Tests set the stick and
// buttons on its brain, run frames, and read the state, the spline jump and the messages it
// recorded.
struct PointActor : public StateTestActor {
    TestIni ini{kPointSplines};
    JumpSplineManager splines;
    JumpAbility jump;
    // Bound to the object that jump owns, so jump has to be declared before it: members are
    // initialised in declaration order.
    ActorSplineJump& sj = *jump.pSplineJump;
    std::vector<float> hurt;  // the mount damage the actor took
    std::vector<float> grapples;  // the yaws of the grapples it was sent
    bool cloaked = false;

    PointActor()
        : StateTestActor(AA_Biped | AA_Jump,
                         {{"Idle", 40, {}, 1}, {"Hop0", 15}, {"Hop1", 15}, {"Hop2", 15}, {"Hop3", 15}, {"Hop4", 15},
                          {"Hop5", 15}, {"Hop6", 15}, {"JumpLand_Rail", 10}, {"AttackIdle_Off_Rail", 40, {}, 1},
                          {"JumpUp", 15}, {"JumpUpIdle", 15}, {"TurnL", 15}, {"TurnR", 15}, {"IdleTurnL", 15},
                          {"BlockStart", 10}, {"BlockStartForw", 10}, {"Block", 30, {}, 1}, {"LockDown", 10},
                          {"LockForw", 10}}) {
        // The splines are loaded and the animation script is set before the descriptor resolves
        // its jump splines from them.
        splines.LoadFromIni(&ini.ini);
        desc.pAnimScr = anims.Script();
        desc.ResolveJumpSplines(true, false, false);
        pJumpAbility = &jump;
        m_health = 100.0f;
        // The template's jump-lock keys at their defaults.
        tmpl.fJumpLockFwdVel = 2000.0f;
        tmpl.fJumpLockFallYVel = -3000.0f;
        tmpl.fJumpLockFallGravity = 1480.0f;
        tmpl.fJumpLockTerminalFallYVel = -4000.0f;
        tmpl.fJumpLockTimeBeforeFall = 2.0f;
        tmpl.fJumpLockedMoveToTargetVel = 2000.0f;
        Enter(ACTORSTATE_Idle);
        ActorAnims& an = desc.anims;
        an.pIdle = anims.Find("Idle");
        an.pJump = anims.Find("JumpUp");
        an.pJumpIdle = anims.Find("JumpUpIdle");
        // The rail turns are the animations seen on a jump point, while the plain idle turn
        // further down gives the turn its duration. Both are needed for a timed turn.
        an.pRailIdleTurnLeft = anims.Find("TurnL");
        an.pRailIdleTurnRight = anims.Find("TurnR");
        an.pIdleTurnLeft = anims.Find("IdleTurnL");
        an.pBlockIdleStart = anims.Find("BlockStart");
        an.pBlockIdleStartForw = anims.Find("BlockStartForw");
        an.pBlockIdle = anims.Find("Block");
        an.pJumpLockDown = anims.Find("LockDown");
        an.pJumpLockForw = anims.Find("LockForw");
    }
    // The resolved splines are released and the pointers to members cleared before those members
    // go. By now a derived actor's model is already destroyed, so pModel is cleared here as well,
    // before the base destructor runs.
    ~PointActor() override {
        desc.FreeSplines();
        pJumpAbility = nullptr;
        pModel = nullptr;
    }
    void Message(QVMessage* m) override {
        if (m->eType == MSG_Damage) hurt.push_back(static_cast<MsgDamage*>(m)->fDamageValue);
        if (m->eType == MSG_ActorJumpGrappleEnter) grapples.push_back(static_cast<MsgActorJumpGrappleEnter*>(m)->fYaw);
    }
    bool IsCloaked() const override { return cloaked; }
    void Stick(const QVVector3& dir, float magnitude) {
        brain.move = dir;
        brain.magnitude = magnitude;
    }
    // Adds the button to those already pressed; nothing here takes it out again, so a press lasts
    // into later frames unless the brain is changed.
    void Press(GameInputAction a) { brain.pressed |= 1ull << a; }
    QVAnim* Anim(const char* name) { return anims.Find(name); }
    // Standing on `p` (point `uid`) in `state`, landed there.
    void StandOn(TestJumpPoint& p, int uid, int state) {
        // The flight target and the attached prop are both set to the point, with the same id,
        // before the state is entered. Entering then attaches the actor to this point, which shows
        // up as the first entry in the point's log.
        sj.hTarget = jump.m_hAttachProp = &p;
        sj.iJumpTargetGroup = jump.m_iAttachpropertyUID = uid;
        Enter(state);
    }
    // A frame of the state, then the world matrix follows the body, as the actor's update does.
    void Frame() {
        sm.Update();
        // Code that reads the actor's position from its matrix would otherwise still see the place
        // of the frame before. One frame is 0.05 s in these tests.
        m.SetTranslation(body.GetPosition());
    }
};

}  // namespace

TEST(ActorJumpPoint, AHopPicksItsAnimationByWhereItStarts) {
    struct Case {
        const char* what;
        int from;
        // Whether bit 0x20000 of the actor's flags is set before the hop. Hops from point to point
        // use it to alternate: clear picks animation 5 and sets it, set picks 6 and clears it.
        // Hops from elsewhere leave it alone.
        bool altBefore;
        int state;
        unsigned int anim;
        bool altAfter;
    } const cases[] = {
        {"from the ground", ACTORSTATE_Idle, true, ACTORSTATE_JumpToJumpPoint, 0, true},
        {"from a point, the bit clear", ACTORSTATE_JumpPointIdle, false, ACTORSTATE_JumpToJumpPoint, 5, true},
        {"from a point, the bit set", ACTORSTATE_JumpPointIdle, true, ACTORSTATE_JumpToJumpPoint, 6, false},
        {"from a landing on a point", ACTORSTATE_JumpToJumpPointLand, false, ACTORSTATE_JumpToJumpPoint, 5, true},
        // The back to the wall, and a take-off on it first.
        {"from a wall", ACTORSTATE_WallIdle, false, ACTORSTATE_JumpFromWallToJumpPointStart, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointActor a;
        TestJumpPoint p;
        a.Enter(c.from);
        a.SetYaw(0.0f);
        a.iActorFlags = c.altBefore ? 0x20000 : 0;
        // The target lies along +x while the actor faces yaw 0, so a turn toward the target can be
        // told from no turn at all.
        a.SetStateJumpToJumpPoint(&p, QVVector3(300, 0, 0), 4, false);
        EXPECT_EQ(a.sm.iState, c.state);
        EXPECT_EQ(a.sj.animIndex, c.anim);
        EXPECT_EQ((a.iActorFlags & 0x20000) != 0, c.altAfter);
        EXPECT_EQ(a.sj.hTarget.pEntity, &p);
        EXPECT_EQ(a.sj.iJumpTargetGroup, 4);
        EXPECT_TRUE(a.sj.bJumpingToTarget);
        // Off a wall the actor makes a half turn from yaw 0 and does not face the target; in the
        // other cases it faces along +x.
        const float yaw = c.from == ACTORSTATE_WallIdle ? kJumpPointPi : TZMath_GetYaw(QVVector3(1, 0, 0));
        // Compared as the smallest angle between the two, since pi and -pi are the same heading
        // but differ by a full turn as numbers.
        EXPECT_LT(std::fabs(TZMath_GetSmallestAngle(a.fYaw, yaw)), 1e-3f);
        const char* hops[] = {"Hop0", "Hop1", "Hop2", "Hop3", "Hop4", "Hop5", "Hop6"};
        if (c.from == ACTORSTATE_WallIdle)
            EXPECT_NE(a.Playing(), a.Anim("Hop2")) << "the take-off on the wall starts the spline's animation later";
        else
            EXPECT_EQ(a.Playing(), a.Anim(hops[c.anim]));
    }
}

// Land, stand, turn and stand again on one point: one attach; the jump off: one detach.
TEST(ActorJumpPoint, TheActorIsAttachedOnceWhileOnThePointAndDetachedOnceOnLeaving) {
    PointActor a;
    TestJumpPoint p;
    a.Stick(QVVector3(0, 0, -1), 0.0f);
    a.SetStateJumpToJumpPoint(&p, QVVector3(0, 0, -300), 7, false);
    ASSERT_EQ(a.sm.iState, ACTORSTATE_JumpToJumpPoint);
    // Puts the spline at its end, so the next frame handles the arrival without flying the 0.5 s.
    a.sj.fSplineTime = 1.0f;
    a.Frame();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_JumpToJumpPointLand);
    // The log holds the id for an attach and -(1000 + id) for a detach, so point 7 gives 7 on
    // landing and -1007 on leaving.
    EXPECT_EQ(p.log, std::vector<int>{7});
    EXPECT_EQ(a.jump.m_hAttachProp.pEntity, &p);
    EXPECT_EQ(a.jump.m_iAttachpropertyUID, 7);
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_JumpToJumpPointLand) << "the landing plays out";
    a.FinishAnim();
    a.Frame();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_JumpPointIdle);
    // The hop went along -z and left the actor facing that way, so a full push along +x asks for a
    // quarter turn.
    a.Stick(QVVector3(1, 0, 0), 1.0f);  // 90° off the facing
    a.Frame();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_JumpPointIdleTurn);
    a.FinishAnim();
    a.Frame();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_JumpPointIdle);
    EXPECT_EQ(p.log, std::vector<int>{7}) << "moving among the on-point states sends nothing";
    // The stick is still pushed from the turn, and that makes this a jump off the point. With the
    // stick idle the same button hops up on the spot, as the next test shows.
    a.Press(GIA_Jump);
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Jump) << "jump with the stick pushed jumps off";
    EXPECT_EQ(p.log, (std::vector<int>{7, -1007}));
}

TEST(ActorJumpPoint, JumpWithTheStickIdleHopsUpOntoTheSamePoint) {
    struct Case {
        int state;
        const char* played;
    } const cases[] = {{ACTORSTATE_JumpToJumpPointLand, "JumpUp"}, {ACTORSTATE_JumpPointIdle, "JumpUpIdle"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.played);
        PointActor a;
        TestJumpPoint p;
        // The hop takes its target position from the actor's matrix, so the place is set there
        // before the actor stands on the point.
        a.m.SetTranslation(QVVector3(50, 100, 20));
        a.StandOn(p, 3, c.state);
        a.Stick(QVVector3(1, 0, 0), 0.0f);
        a.Press(GIA_Jump);
        a.Frame();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_JumpToJumpPoint);
        EXPECT_EQ(a.sj.hTarget.pEntity, &p);
        EXPECT_EQ(a.sj.iJumpTargetGroup, 3);
        EXPECT_EQ(a.sj.vTargetPos, QVVector3(50, 100, 20));
        EXPECT_EQ(a.Playing(), a.Anim(c.played));
        // The 3 comes from StandOn entering the state and the -1003 from the hop leaving it.
        EXPECT_EQ(p.log, (std::vector<int>{3, -1003})) << "it leaves the point to land on it again";
    }
}

TEST(ActorJumpPoint, TheJumpEndsAsThePointAnswers) {
    struct Case {
        const char* what;
        bool active, dynamic, soft;
        int state;  // when the jump has ended
    } const cases[] = {
        {"onto the point", true, false, false, ACTORSTATE_JumpToJumpPointLand},
        {"a soft lock lands on the ground", true, false, true, ACTORSTATE_Land},
        {"an inactive point", false, false, false, ACTORSTATE_Fall},
        {"a moving point", true, true, false, ACTORSTATE_JumpToJumpPointLand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointActor a;
        TestJumpPoint p;
        a.SetStateJumpToJumpPoint(&p, QVVector3(0, 0, -300), 1, c.soft);
        // The point changes its answers only after the jump has begun, so the next frame has to
        // ask it again: an inactive point ends the flight there, and a dynamic one moves the
        // target.
        p.active = c.active;
        p.dynamic = c.dynamic;
        p.point = QVVector3(0, 40, -320);
        a.Frame();
        if (!c.active) {
            EXPECT_EQ(a.sm.iState, ACTORSTATE_Fall) << "at once, in flight";
            continue;
        }
        // The point answers (0, 40, -320) in each case, but only a dynamic one is followed;
        // otherwise the target stays at the position given at the start.
        EXPECT_EQ(a.sj.vTargetPos, c.dynamic ? p.point : QVVector3(0, 0, -300));
        a.sj.fSplineTime = 1.0f;
        a.Frame();
        EXPECT_EQ(a.sm.iState, c.state);
        // A soft lock ends in an ordinary landing, so the point is never told of an attach.
        EXPECT_EQ(p.log.size(), c.soft ? 0u : 1u);
    }
}

// The turn lasts the idle turn's length (15 frames, 0.5 s); without a length it turns at once.
TEST(ActorJumpPoint, ATurnOnThePointLastsTheIdleTurnOrHappensAtOnce) {
    struct Case {
        const char* what;
        QVVector3 stick;
        bool withLength;
        const char* played;
    } const cases[] = {
        {"toward a smaller yaw", QVVector3(-1, 0, 0), true, "TurnR"},
        {"toward a larger yaw", QVVector3(1, 0, 0), true, "TurnL"},
        {"without the idle turn's length", QVVector3(-1, 0, 0), false, "TurnR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointActor a;
        TestJumpPoint p;
        // Set before the actor turns, because the duration comes from this animation even when the
        // right turn is the one played.
        if (!c.withLength) a.Anim("IdleTurnL")->totalFrames = 0;
        a.SetYaw(QVVector3(0, 0, -1));
        a.StandOn(p, 0, ACTORSTATE_JumpPointIdle);
        // The angle is atan(0.5 / 0.866) = 30°. It shows that a pushed stick is not enough by
        // itself: the turn needs a larger angle off the facing, such as the 90° used next.
        a.Stick(QVVector3(0.5f, 0, -0.866f), 1.0f);  // 30° off: no turn
        a.Frame();
        ASSERT_EQ(a.sm.iState, ACTORSTATE_JumpPointIdle);
        a.Stick(c.stick, 1.0f);
        a.Frame();
        ASSERT_EQ(a.sm.iState, ACTORSTATE_JumpPointIdleTurn);
        EXPECT_EQ(a.Playing(), a.Anim(c.played));
        EXPECT_LT(std::fabs(TZMath_GetSmallestAngle(a.fTargetYaw, TZMath_GetYaw(c.stick))), 1e-4f);
        // With a length, the turn speed is the angle over the time: 90° in 15 / 30 = 0.5 s gives
        // about 3.14 radians a second. With zero frames there is no time to divide by, and the yaw
        // is set to the target at once.
        if (c.withLength)
            EXPECT_NEAR(a.fTurnSpeedOverride, (kJumpPointPi / 2.0f) / 0.5f, 1e-3f);
        else
            EXPECT_FLOAT_EQ(a.fYaw, a.fTargetYaw);
    }
}

// Locked flight onto a jump point 1,000 ahead: the speed grows by 20 x 2000 a
// second; the flight lands when the rest is within one frame's step.
TEST(ActorJumpLock, TheLockedFlightGainsSpeedAndLandsOnThePoint) {
    struct Case {
        const char* what;
        bool soft, active;
        int state;
    } const cases[] = {
        {"onto the point", false, true, ACTORSTATE_JumpToJumpPointLand},
        {"a soft lock", true, true, ACTORSTATE_Land},
        {"an inactive point", false, false, ACTORSTATE_Fall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointActor a;
        TestJumpPoint p;
        p.point = QVVector3(0, 0, -1000);
        p.active = c.active;
        // The locked position is 10 units short of the point's own answer, which tells the two
        // apart: -990 is stored first, but the flight goes to -1000.
        a.SetState_JumpLockJumpToJumpPoint(&p, QVVector3(0, 0, -990), 2, c.soft);
        EXPECT_EQ(a.sj.vTargetPos, QVVector3(0, 0, -990));
        EXPECT_EQ((a.iActorFlags & 0x8000) != 0, c.soft);
        a.Enter(ACTORSTATE_JumpLockJumpToTarget);
        EXPECT_EQ(a.Playing(), a.Anim("LockDown"));
        a.Frame();
        if (!c.active) {
            EXPECT_EQ(a.sm.iState, ACTORSTATE_Fall);
            continue;
        }
        a.Frame();
        EXPECT_FLOAT_EQ(a.vVelocity.y, 0.1f * 20.0f * 2000.0f) << "after 0.1 s";
        // Each frame of 0.05 s adds 20 x 2000 x 0.05 = 2000 to the speed. The first frame covers
        // 2000 x 0.05 = 100 units and the second 4000 x 0.05 = 200, so 300 are done after two.
        EXPECT_NEAR(a.body.GetPosition().z, -(100.0f + 200.0f), 0.01f) << "the point's answer is the goal";
        // The next steps are 300 and 400 units, which makes up the 1000. The limit of ten frames
        // turns a flight that never arrives into a failed check instead of an endless loop.
        for (int i = 0; i < 10 && a.sm.iState == ACTORSTATE_JumpLockJumpToTarget; i++) a.Frame();
        EXPECT_EQ(a.sm.iState, c.state);
        // An exact comparison: the last step puts the actor on the point itself, neither short of
        // it nor past it.
        EXPECT_EQ(a.body.GetPosition(), p.point);
    }
}

namespace {

// The actor a locked flight comes down on.
struct TargetActor : public PointActor {
    // Group 0 is Top and group 1 is Back. After the move to z = -150 they lie at (0, 200, -150)
    // and (0, 150, -110), the positions the arrival tests expect.
    RefPointModel model{{{"Top", QVVector3(0, 200, 0)}, {"Back", QVVector3(0, 150, 40)}}};
    TargetActor() {
        model.MoveTo(QVVector3(0, 0, -150));
        pModel = model.Model();
    }
};

// Flies `a` onto `t`, locked on `group` at `locked`; false when it did not arrive in 20 frames.
bool FlyOnto(PointActor& a, TargetActor& t, int group, const QVVector3& locked, MountSetup* setup) {
    TargetDataMove td;
    td.hCurrentTarget = &t;
    td.iTargetRefPointIndex = group;
    td.vTargetPos = locked;
    td.pSetup = setup;
    a.SetState_JumpLockJumpToTarget(td);
    a.Enter(ACTORSTATE_JumpLockJumpToTarget);
    for (int i = 0; i < 20; i++) {
        a.Frame();
        if (a.sm.iState != ACTORSTATE_JumpLockJumpToTarget) return true;
    }
    return false;
}

}  // namespace

TEST(ActorJumpLock, ArrivalOnAnActorLandsByTheMountSetUp) {
    struct Case {
        const char* setup;  // null: none
        int state;
        bool jumpLockStart;  // the set-up has a start of its own for a jump-lock jump
    } const cases[] = {
        {"GLYDSetup", ACTORSTATE_JumpToGlydLand, false},
        {"glydtakeoversetup", ACTORSTATE_JumpToGlydFrontLand, false},
        {"DriverSetup", ACTORSTATE_JumpToActorLand, true},
        {nullptr, ACTORSTATE_JumpToActorLand, false},
    };
    // The set-ups looked up below come from this table, so it is created before the first lookup
    // and destroyed only after the loop, when the actors holding them are gone.
    Actor::CreateMountTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup ? c.setup : "no set-up");
        PointActor a;
        TargetActor t;
        t.Enter(ACTORSTATE_Idle);
        // A null set-up is a valid case: the actor then uses the plain landing on an actor and its
        // mount keeps no set-up.
        MountSetup* s = c.setup ? Actor::FindMountEntry(c.setup) : nullptr;
        ASSERT_EQ(s != nullptr, c.setup != nullptr);
        ASSERT_TRUE(FlyOnto(a, t, 0, QVVector3(0, 0, -150), s));
        EXPECT_EQ(a.sm.iState, c.state);
        EXPECT_EQ(a.m_mount.pSetup, s);
        // The driver's jump-lock start readies the mount for its driver.
        EXPECT_EQ(t.sm.iState == ACTORSTATE_MountedDriverStart, c.jumpLockStart);
        // The locked position was at height 0, so a height of 200 shows that the flight followed
        // the reference point of group 0.
        EXPECT_EQ(a.body.GetPosition(), QVVector3(0, 200, -150)) << "on the group's reference point";
        EXPECT_FALSE(t.grapples.empty()) << "the target turns to the jumper";
    }
    Actor::DestroyMountTable();
}

// A group that names no point (negative, or 0xFFFF) flies to the locked position, looking nothing up.
TEST(ActorJumpLock, AGroupNamingNoPointFliesToTheLockedPosition) {
    // The last group, 1, is the contrast: it names a real point and so must not end at the locked
    // position.
    for (int group : {-1, -7, 0xFFFF, 1}) {
        SCOPED_TRACE(group);
        PointActor a;
        TargetActor t;
        ASSERT_TRUE(FlyOnto(a, t, group, QVVector3(0, 50, -150), nullptr));
        EXPECT_EQ(a.sm.iState, ACTORSTATE_JumpToActorLand);
        // Group 1 ends on Back, (0, 150, 40) moved by -150 along z, so (0, 150, -110). The others
        // end at the locked (0, 50, -150).
        EXPECT_EQ(a.body.GetPosition(), group == 1 ? QVVector3(0, 150, -110) : QVVector3(0, 50, -150));
    }
}

TEST(ActorJumpLock, ALockedTargetThatDiesOrCloaksEndsTheFlightInAFall) {
    for (bool cloak : {false, true}) {
        SCOPED_TRACE(cloak ? "cloaked" : "dead");
        PointActor a;
        TargetActor t;
        // The target is cloaked or dead before the flight starts, so the flight finds it unfit
        // while running and drops it. It never arrives, and so the target gets no grapple.
        if (cloak) t.cloaked = true;
        else t.m_health = 0.0f;
        ASSERT_TRUE(FlyOnto(a, t, 0, QVVector3(0, 0, -150), nullptr));
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Fall);
        EXPECT_TRUE(t.grapples.empty());
    }
}

TEST(ActorJumpLock, TheYawRotationOfAJumpCanBeDisabledOnTheTarget) {
    PointActor a;
    TargetActor t;
    // The switch is read from the target's template, not the jumper's. The flight still arrives;
    // only the grapple message that would turn the target is left out.
    t.tmpl.JumpTarget_DisableYawRotationFromJump = 1;
    ASSERT_TRUE(FlyOnto(a, t, 0, QVVector3(0, 0, -150), nullptr));
    EXPECT_TRUE(t.grapples.empty());
}

// The locked fall: forward at 2000 and down at 3000; past 2 s in the air it
// becomes a fall that does not lock again.
TEST(ActorJumpLock, ALockedFallThatLastsTooLongBecomesAnOrdinaryFall) {
    PointActor a;
    // Clears the floor flag along with the others, so the actor counts as in the air and the fall
    // is not ended by a landing.
    a.body.flags = 0;
    a.brain.held = 1ull << GIA_JumpLock;
    a.Enter(ACTORSTATE_JumpLock);
    EXPECT_EQ(a.Playing(), a.Anim("LockForw"));
    // At yaw 0 forward is -z, so the forward speed of 2000 appears as -2000.
    EXPECT_NEAR(a.vVelocity.z, -2000.0f, 1e-2f);
    EXPECT_FLOAT_EQ(a.vVelocity.y, -3000.0f);
    a.Frame();
    // One frame of gravity adds 0.05 x 1480 = 74 downward, giving -3074.
    EXPECT_FLOAT_EQ(a.vVelocity.y, -3000.0f - 0.05f * 1480.0f);
    // Counting starts at 1 because one frame has already run: 40 frames of 0.05 s make 2 s, which
    // is still within the limit. The speed reaches -4000 by the 14th frame, as 14 x 74 is more
    // than 1000, and is held there.
    for (int i = 1; i < 40; i++) a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_JumpLock) << "for 2 s";
    EXPECT_FLOAT_EQ(a.vVelocity.y, -4000.0f) << "the terminal speed";
    a.Frame();
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Fall);
    // With the button still held, this flag is what keeps the fall from locking again on the next
    // frame.
    EXPECT_TRUE(a.iActorFlags & 0x200);
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Fall) << "the button is still held";
}

TEST(ActorJumpLock, LettingGoOfTheBlockReturnsAfterTheStartOrAtOnceInTheLoop) {
    PointActor a;
    a.brain.held = 1ull << GIA_JumpLock;
    a.SetState_JumpLockIdle(false);
    ASSERT_EQ(a.sm.iState, ACTORSTATE_JumpLockIdle);
    EXPECT_EQ(a.Playing(), a.Anim("BlockStart"));
    // A release during the start does not cut it short. The button is held again before the start
    // ends, so that the stance goes on into its loop.
    a.brain.held = 0;
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_JumpLockIdle) << "the start plays out";
    a.brain.held = 1ull << GIA_JumpLock;
    a.FinishAnim();
    a.Frame();
    EXPECT_EQ(a.Playing(), a.Anim("Block"));
    // In the loop the same release acts on the next frame, with no animation to wait for.
    a.brain.held = 0;
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);

    // The forward start moves the actor on, and no stance while the sword is off.
    PointActor b;
    b.brain.held = 1ull << GIA_JumpLock;
    b.SetState_JumpLockIdle(true);
    EXPECT_EQ(b.Playing(), b.Anim("BlockStartForw"));
    EXPECT_EQ(b.m_iMoveTypeOverride, 2);
    PointActor c;
    // The constructor left this actor in Idle; with flag 0x80000 set, the call leaves it there.
    c.iActorFlags = 0x80000;
    c.SetState_JumpLockIdle(true);
    EXPECT_EQ(c.sm.iState, ACTORSTATE_Idle);
}
