// Swinging on bars: the jump onto a bar with the hand offset, the hang on the
// grip, the choices of the release window, the dismount, pulling up onto the
// bar and its line, dropping back to hanging, turning round, a switched-off
// swing, and the hand offsets measured in the swing pose.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/Entities/Actors/LedgeActorFixture.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/EntityFixture.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"
#include "support/TestIni.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestLines.h"

namespace {

constexpr float kSwingPi = 3.14159265359f;

// A straight 300-unit spline of 0.5 s along -z with its animations.
std::string Spline(const char* name, const char* anims) {
    std::string s = "pJumpSpline\n{\n    pName = \"" + std::string(name) + "\"\n    fTime = 0.5\n";
    s += anims;
    s += "    pPoint\n    {\n        vPos = 0 0 0\n    }\n    pPoint\n    {\n        vPos = 0 0 -300\n    }\n}\n";
    return s;
}

std::string SwingSplines() {
    return "[JumpSplines]\n" + Spline("SwingSpline", "    ppAnimName = \"SwingJump\"\n    ppAnimName = \"SwingJumpWall\"\n") +
           Spline("SwingSpline_LowGravity", "    ppAnimName = \"SwingJump\"\n") +
           Spline("SwingDismountToSwingSpline", "    ppAnimName = \"SwingToSwing\"\n") +
           Spline("SwingDismountSpline", "    ppAnimName = \"Dismount\"\n") +
           Spline("SwingMount", "    ppAnimName = \"Mount\"\n") + Spline("SwingMountDropSpline", "") +
           Spline("SwingSwitch180", "    ppAnimName = \"Switch\"\n");
}

bool Near(const QVVector3& a, const QVVector3& b, float eps = 0.01f) { return (a - b).MagSquared() < eps * eps; }

// The hand offset of a body facing -z whose hand hangs 180 below, 20 left and 30 ahead of its origin.
const QVVector3 kOffsetPos(20, -180, 30), kOffsetNeg(-20, -180, -30);
const QVVector3 kGrip(100, 400, -200);

// A player's actor on a bar, the jump-lock grip held; its swing record has the hand offsets above.
struct SwingActor : public StateTestActor {
    TestIni ini{SwingSplines()};
    JumpSplineManager splines;
    JumpAbility jump;
    ActorSplineJump& sj = *jump.pSplineJump;
    SwingAbility swing{nullptr};
    RailAbility rail;
    ActorTargetting targets{0};

    explicit SwingActor(unsigned int abilities = AA_Biped | AA_Jump | AA_Swing)
        : StateTestActor(abilities, {{"Idle", 40, {}, 1},
                                     {"Swing", 30, {}, 1},
                                     {"SwingJump", 15},
                                     {"SwingJumpWall", 15},
                                     {"SwingToSwing", 15},
                                     {"Dismount", 15},
                                     {"Mount", 15},
                                     {"Switch", 15},
                                     {"MountLand", 10},
                                     {"MountIdle", 20, {}, 1},
                                     {"DropStart", 10},
                                     {"Drop", 10}}) {
        splines.LoadFromIni(&ini.ini);
        desc.pAnimScr = anims.Script();
        desc.ResolveJumpSplines(false, false, true);
        desc.anims.pIdle = anims.Find("Idle");
        desc.anims.pSwing = anims.Find("Swing");
        desc.anims.pSwingMountLand = anims.Find("MountLand");
        desc.anims.pSwingMountIdle = anims.Find("MountIdle");
        desc.anims.pSwingMountDropToSwingStart = anims.Find("DropStart");
        desc.anims.pSwingMountDropToSwing = anims.Find("Drop");
        swing.m_vSwingHandOffsetPos = kOffsetPos;
        swing.m_vSwingHandOffsetNeg = kOffsetNeg;
        pSwingAbility = &swing;
        pJumpAbility = &jump;
        pRailAbility = &rail;
        pTargetting = &targets;
        brain.player = true;
        pPlayerBrain = &brain;
        brain.held = 1ull << GIA_JumpLock;
        Enter(ACTORSTATE_Idle);
    }
    ~SwingActor() override {
        desc.FreeSplines();
        pSwingAbility = nullptr;
        pJumpAbility = nullptr;
        pRailAbility = nullptr;
        pTargetting = nullptr;
        pPlayerBrain = nullptr;
    }
    // Yaw and world matrix facing the yaw (the actor's update keeps them so).
    void Face(float yaw) {
        SetYaw(yaw);
        TZMath_BuildMatrixFromFwd(&m, TZMath_GetDirection(yaw));
        m.SetTranslation(body.GetPosition());
    }
    // Hanging from the grip, the swing direction -z, facing the yaw.
    void Hang(float yaw = 0.0f) {
        swing.vTargetPos = kGrip;
        swing.vTargetDir = QVVector3(0, 0, -1);
        Face(yaw);
        Enter(ACTORSTATE_Swing);
    }
    // The "SwingDismount" event fires this frame (or not).
    void Window(bool open) { anims.Script()->eventMask = open ? 1ull << 8 : 0; }
    void Press(GameInputAction a) { brain.pressed |= 1ull << a; }
    bool Pressed(GameInputAction a) { return (brain.pressed >> a) & 1; }
    void Stick(const QVVector3& dir, float magnitude, float horizontal) {
        brain.move = dir;
        brain.magnitude = magnitude;
        brain.axis[GIA_MoveHoriz] = horizontal;
    }
    QVAnim* Anim(const char* name) { return anims.Find(name); }
    void EndJump() { sj.fSplineTime = 1.0f; }
};

// A swing prop answering whether it is switched on.
struct SwingDouble : public GameEntity {
    bool enabled = true;
    int asked = 0;
    void Message(QVMessage* m) override {
        if (m->eType != MSG_IsSwingEnabled) return GameEntity::Message(m);
        asked++;
        static_cast<MsgInt*>(m)->iValue = enabled ? 1 : 0;
    }
};

}  // namespace

class SwingStatesTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        Load("[SwingBar]\n");
    }
    void TearDown() override {
        TestLines_Clear();
        gb.bIsLowGravityEnabled = false;
        EntityTest::TearDown();
    }
    SwingDouble* Bar() { return Entity<SwingDouble>(Type<SwingDouble>("SwingBar")); }
};

// The jump onto a bar aims the body at the grip plus the hand offset turned
// into the bar's frame, on the spline of where it starts.
TEST_F(SwingStatesTest, AJumpToABarAimsTheBodyByTheHandOffsetOnTheSplineOfItsStart) {
    struct Case {
        const char* what;
        int from, request, state;
        const char* spline;
        unsigned int anim;
        bool lowGravity;
        float yaw;  // after the set-up
    } const cases[] = {
        {"from the ground", ACTORSTATE_Idle, ACTORSTATE_JumpToSwingProp, ACTORSTATE_JumpToSwingProp, "SwingSpline", 0,
         false, 0.0f},
        {"from a bar", ACTORSTATE_Swing, ACTORSTATE_SwingDismountToSwing, ACTORSTATE_SwingDismountToSwing,
         "SwingDismountToSwingSpline", 0, false, 0.0f},
        {"in low gravity", ACTORSTATE_Idle, ACTORSTATE_JumpToSwingProp, ACTORSTATE_JumpToSwingProp,
         "SwingSpline_LowGravity", 0, true, 0.0f},
        // On a wall the actor turns its back to it and takes off first.
        {"from a wall", ACTORSTATE_WallStab, ACTORSTATE_JumpToSwingProp, ACTORSTATE_JumpFromWallToSwingStart,
         "SwingSpline", 1, false, kSwingPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gb.bIsLowGravityEnabled = c.lowGravity;
        SwingActor a;
        GameEntity* bar = Bar();
        a.Enter(c.from);
        a.Face(0.0f);
        // The bar's forward is +z: the offset turns half round.
        const QVVector3 pos(0, 300, -500), normal(0, 0, 1), aim = pos + QVVector3(-20, -180, -30);
        a.SetStateJumpToSwing(bar, pos, normal, c.request);
        EXPECT_EQ(a.sm.iState, c.state);
        EXPECT_EQ(a.sj.pCurSpline, a.splines.GetSpline(c.spline));
        EXPECT_EQ(a.sj.animIndex, c.anim);
        EXPECT_TRUE(a.sj.bJumpingToTarget);
        EXPECT_TRUE(a.sj.bUseTeleport);
        EXPECT_TRUE(Near(a.sj.vTargetPos, aim));
        EXPECT_TRUE(Near(a.swing.vTargetPos, aim));
        EXPECT_TRUE(Near(a.swing.vHandOffset, QVVector3(-20, -180, -30)));
        EXPECT_EQ(a.swing.vTargetDir, normal);
        EXPECT_EQ(a.swing.hSwingTarget.pEntity, bar);
        EXPECT_TRUE(Near(a.vFrustumTargetPos, aim));
        EXPECT_NEAR(std::fabs(TZMath_GetSmallestAngle(a.fYaw, c.yaw)), 0.0f, 1e-4f);
        gb.bIsLowGravityEnabled = false;
    }
}

// Landing on the bar: the record's point becomes the grip itself, the actor
// faces the swing direction and the swing animation starts.
TEST_F(SwingStatesTest, AnEndedJumpHangsFromTheGripFacingTheSwing) {
    for (int state : {ACTORSTATE_JumpToSwingProp, ACTORSTATE_SwingDismountToSwing}) {
        SCOPED_TRACE(state);
        SwingActor a;
        a.SetStateJumpToSwing(nullptr, kGrip, QVVector3(1, 0, 0), state);
        a.sj.fSplineTime = 0.5f;
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, state) << "still in flight";
        a.EndJump();
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Swing);
        EXPECT_TRUE(Near(a.swing.vTargetPos, kGrip));
        EXPECT_TRUE(Near(TZMath_GetDirection(a.fYaw), QVVector3(1, 0, 0), 1e-4f));
        EXPECT_EQ(a.Playing(), a.Anim("Swing"));
    }
}

// Buttons and stick count only inside the "SwingDismount" event and for a
// player; letting go follows the move target.
TEST_F(SwingStatesTest, TheReleaseWindowAloneTakesTheButtonsAndTheStick) {
    const QVVector3 back(0, 0, 1), side(1, 0, 0);
    struct Case {
        const char* what;
        bool window, player, jump, lockHeld;
        QVVector3 stick;
        float magnitude, horizontal;
        int target;  // the move target's type
        int state;
        bool useTargetPos;
    } const cases[] = {
        {"outside the window nothing counts", false, true, true, false, back, 1.0f, 1.0f, TMT_None, ACTORSTATE_Swing,
         false},
        {"an AI actor is only held", true, false, true, false, back, 1.0f, 1.0f, TMT_None, ACTORSTATE_Swing, false},
        {"jump lets go straight on", true, true, true, true, back, 0.0f, 0.0f, TMT_None, ACTORSTATE_SwingDismount,
         false},
        {"jump lets go to a jump point", true, true, true, true, back, 0.0f, 0.0f, TMT_JumpPoint,
         ACTORSTATE_SwingDismount, true},
        {"to a soft-locked jump point", true, true, true, true, back, 0.0f, 0.0f, TMT_JumpPointSoftLock,
         ACTORSTATE_SwingDismount, true},
        {"to a rail", true, true, true, true, back, 0.0f, 0.0f, TMT_RailTarget, ACTORSTATE_SwingDismount, true},
        {"a wall target is not aimed at", true, true, true, true, back, 0.0f, 0.0f, TMT_WallTarget,
         ACTORSTATE_SwingDismount, false},
        {"on to the next swing", true, true, true, true, back, 0.0f, 0.0f, TMT_SwingTarget,
         ACTORSTATE_SwingDismountToSwing, false},
        {"the grip let go pulls up, stick back or not", true, true, false, false, back, 1.0f, 1.0f, TMT_None,
         ACTORSTATE_SwingMount, false},
        {"the stick back turns round", true, true, false, true, back, 1.0f, 1.0f, TMT_None,
         ACTORSTATE_SwingSwitchDirection, false},
        {"a stick under half way does not", true, true, false, true, back, 0.45f, 1.0f, TMT_None, ACTORSTATE_Swing,
         false},
        {"nor one with no sideways axis", true, true, false, true, back, 1.0f, 0.0f, TMT_None, ACTORSTATE_Swing,
         false},
        {"nor one held sideways", true, true, false, true, side, 1.0f, 1.0f, TMT_None, ACTORSTATE_Swing, false},
    };
    const QVVector3 recordPos(0, 100, -900), recordNormal(0, 0, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwingActor a;
        a.brain.player = c.player;
        a.Hang();
        a.Window(c.window);
        if (c.jump) a.Press(GIA_Jump);
        a.brain.held = c.lockHeld ? 1ull << GIA_JumpLock : 0;
        a.Stick(c.stick, c.magnitude, c.horizontal);
        a.targets.targetDataMove.iType = c.target;
        a.targets.targetDataMove.vTargetPos = recordPos;
        a.targets.targetDataMove.vTargetNormal = recordNormal;
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.state);
        EXPECT_EQ(a.swing.bUseTargetPos, c.useTargetPos);
        if (c.state == ACTORSTATE_Swing && c.jump) {
            EXPECT_TRUE(a.Pressed(GIA_Jump)) << "the press is left";
        }
        if (c.state == ACTORSTATE_SwingDismount) {
            EXPECT_EQ(a.swing.vTargetPos, c.useTargetPos ? recordPos : kGrip);
        }
        if (c.state == ACTORSTATE_SwingDismountToSwing) {
            EXPECT_TRUE(Near(a.swing.vTargetPos, recordPos + kOffsetPos));
            EXPECT_EQ(a.swing.vTargetDir, recordNormal);
        }
    }
}

// The dismount jumps along the facing, or to the chosen target; at its end
// the record is cleared and the actor stands or runs on.
TEST_F(SwingStatesTest, TheDismountJumpsAlongTheFacingOrToItsTargetAndClearsTheRecordAtItsEnd) {
    for (bool useTarget : {false, true}) {
        SCOPED_TRACE(useTarget);
        SwingActor a;
        a.brain.held = 0;
        a.Face(kSwingPi / 2);
        a.swing.vTargetPos = QVVector3(-400, 0, 0);
        a.swing.vTargetDir = QVVector3(0, 0, -1);
        a.swing.bUseTargetPos = useTarget;
        a.Enter(ACTORSTATE_SwingDismount);
        EXPECT_EQ(a.sj.pCurSpline, a.splines.GetSpline("SwingDismountSpline"));
        EXPECT_EQ(a.Playing(), a.Anim("Dismount"));
        EXPECT_EQ((bool)a.sj.bJumpingToTarget, useTarget);
        // Not aimed, it lands the spline's length along the facing.
        const QVVector3 landing = useTarget ? QVVector3(-400, 0, 0) : TZMath_GetDirection(kSwingPi / 2) * 300.0f;
        EXPECT_TRUE(Near(a.sj.vTargetPos, landing, 0.1f));
        a.sj.fSplineTime = 0.5f;
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_SwingDismount);
        a.EndJump();
        a.body.flags |= MOVE_OnFloor;
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
        EXPECT_EQ(a.swing.vTargetPos, QVVector3::zero);
        EXPECT_EQ(a.swing.vTargetDir, QVVector3::zero);
        EXPECT_FALSE(a.swing.bUseTargetPos);
    }
}

// A jump press in the dismount meeting another bar starts the jump there;
// the record that jump has just filled is kept, so the hand lands on the new
// bar's grip (not at the world's origin).
TEST_F(SwingStatesTest, ADismountThatJumpsOnToAnotherBarKeepsTheNewRecord) {
    SwingActor a;
    GameEntity* bar = Bar();
    a.brain.held = 0;
    a.swing.vTargetPos = QVVector3(-400, 0, 0);
    a.Enter(ACTORSTATE_SwingDismount);
    TargetDataMove& move = a.targets.targetDataMove;
    move.iType = TMT_SwingTarget;
    move.hCurrentTarget = bar;
    move.vTargetPos = kGrip;
    move.vTargetNormal = QVVector3(0, 0, -1);
    a.Press(GIA_Jump);
    a.sm.Update();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_JumpToSwingProp);
    EXPECT_TRUE(Near(a.swing.vTargetPos, kGrip + kOffsetPos));
    EXPECT_EQ(a.swing.vTargetDir, QVVector3(0, 0, -1));
    EXPECT_EQ(a.swing.hSwingTarget.pEntity, bar);
    a.EndJump();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Swing);
    EXPECT_TRUE(Near(a.swing.vTargetPos, kGrip));
}

// Up onto the bar: the mount jump, the landing and the idle on top, from
// which a rail-capable actor walks the bar's line and another jumps back off.
TEST_F(SwingStatesTest, PullingUpLandsOnTheBarWhereARailActorTakesItsLine) {
    SwingActor a;
    a.Hang();
    a.Window(true);
    a.brain.held = 0;
    a.sm.Update();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_SwingMount);
    EXPECT_EQ(a.sj.pCurSpline, a.splines.GetSpline("SwingMount"));
    EXPECT_TRUE(Near(a.sj.vTargetPos, kGrip + QVVector3(0, 13, 0)));
    a.EndJump();
    a.sm.Update();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_SwingMountLand);
    EXPECT_EQ(a.Playing(), a.Anim("MountLand"));
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SwingMountLand) << "until its animation ends";
    a.FinishAnim();
    a.sm.Update();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_SwingMountIdle);
    EXPECT_EQ(a.Playing(), a.Anim("MountIdle"));

    // On top: a jump off needs the stick pulled back.
    a.Press(GIA_Jump);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SwingMountIdle);
    EXPECT_TRUE(a.Pressed(GIA_Jump));
    a.brain.axis[GIA_MoveVert] = -1.0f;
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SwingDismount);
    EXPECT_FALSE(a.Pressed(GIA_Jump));

    // A rail-capable actor takes the bar's walk line within 50, or falls.
    TestLine line(LT_WalkLine, {QVVector3(-500, 413, -200), QVVector3(500, 413, -200)});
    TestLines_Add(&line);
    for (float y : {440.0f, 470.0f}) {
        SCOPED_TRACE(y);
        SwingActor r(AA_Biped | AA_Jump | AA_Swing | AA_Rail);
        r.body.Teleport(QVVector3(100, y, -200), 0x1ff);
        r.Enter(ACTORSTATE_SwingMountIdle);
        r.sm.Update();
        if (y == 440.0f) {
            EXPECT_EQ(r.sm.iState, ACTORSTATE_RailIdleFacing90);
            EXPECT_TRUE(r.iActorFlags & 0x2) << "standing on the bar";
            EXPECT_EQ(r.rail.m_pLineList, &line.list);
            EXPECT_NEAR(r.rail.m_fLineTime, 0.6f, 1e-4f);
            EXPECT_TRUE(Near(r.body.GetPosition(), QVVector3(100, 413, -200)));
        } else {
            EXPECT_EQ(r.sm.iState, ACTORSTATE_Fall);
            EXPECT_FALSE(r.iActorFlags & 0x2);
        }
    }
}

// Missing animations are not waited for.
TEST_F(SwingStatesTest, TheBarsAnimationsAreNotWaitedForWhenMissing) {
    SwingActor a;
    a.desc.anims.pSwingMountLand = nullptr;
    a.desc.anims.pSwingMountDropToSwingStart = nullptr;
    a.Enter(ACTORSTATE_SwingMountLand);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SwingMountIdle);
    a.Enter(ACTORSTATE_SwingMountDropToSwingStart);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SwingMountDropToSwing);
}

// Back down to hanging: the hand goes on the mirrored offset, 20 ahead along
// the bar's frame when facing along the swing direction, 20 behind facing
// against it; the jump's end leaves the grip itself in the record.
TEST_F(SwingStatesTest, DroppingBackToHangingMovesTheHandByTheFacing) {
    struct Case {
        const char* what;
        float yaw;
        QVVector3 offset;  // the mirrored offset (-20, -180, -30) -/+ 20 z, turned half round
    } const cases[] = {
        {"facing along the swing", 0.0f, QVVector3(20, -180, 50)},
        {"facing against it", kSwingPi, QVVector3(20, -180, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwingActor a;
        a.iActorFlags |= 0x2;
        a.swing.vTargetPos = kGrip;
        a.swing.vTargetDir = QVVector3(0, 0, -1);
        a.Face(c.yaw);
        a.Enter(ACTORSTATE_SwingMountDropToSwingStart);
        EXPECT_FALSE(a.iActorFlags & 0x2);
        EXPECT_EQ(a.Playing(), a.Anim("DropStart"));
        a.FinishAnim();
        a.sm.Update();
        ASSERT_EQ(a.sm.iState, ACTORSTATE_SwingMountDropToSwing);
        EXPECT_TRUE(Near(a.swing.vHandOffset, c.offset));
        EXPECT_TRUE(Near(a.swing.vTargetPos, kGrip + c.offset));
        EXPECT_EQ(a.sj.pCurSpline, a.splines.GetSpline("SwingMountDropSpline"));
        EXPECT_TRUE(Near(a.sj.vTargetPos, kGrip + c.offset));
        EXPECT_EQ(a.Playing(), a.Anim("Drop"));
        a.EndJump();
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Swing);
        EXPECT_TRUE(Near(a.swing.vTargetPos, kGrip));
    }
}

// Turning round: the hand moves to the side it will hang from after the half
// turn, the grip stays, and the swing starts again facing the other way.
TEST_F(SwingStatesTest, TurningRoundPutsTheHandOnTheOtherSideOfTheGrip) {
    struct Case {
        const char* what;
        float yaw;
        QVVector3 offset;
    } const cases[] = {
        {"facing along the swing", 0.0f, kOffsetNeg},
        {"facing against it", kSwingPi, kOffsetPos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwingActor a;
        a.Hang(c.yaw);
        a.Enter(ACTORSTATE_SwingSwitchDirection);
        EXPECT_EQ(a.sj.pCurSpline, a.splines.GetSpline("SwingSwitch180"));
        EXPECT_TRUE(Near(a.sj.vTargetPos, kGrip + c.offset));
        EXPECT_EQ(a.swing.vTargetPos, kGrip);
        a.EndJump();
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Swing);
        EXPECT_NEAR(std::fabs(TZMath_GetSmallestAngle(a.fYaw, c.yaw + kSwingPi)), 0.0f, 1e-4f);
        EXPECT_EQ(a.Playing(), a.Anim("Swing"));
    }
}

// A switched-off swing lets go at the next window without a press; a swing
// whose handle went stale counts as on.
TEST_F(SwingStatesTest, ASwitchedOffSwingLetsGoAtTheNextWindow) {
    struct Case {
        const char* what;
        bool enabled, stale, window;
        int state;
    } const cases[] = {
        {"switched on", true, false, true, ACTORSTATE_Swing},
        {"switched off, outside the window", false, false, false, ACTORSTATE_Swing},
        {"switched off, in the window", false, false, true, ACTORSTATE_SwingDismount},
        {"a stale handle", false, true, true, ACTORSTATE_Swing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwingActor a;
        SwingDouble* bar = Bar();
        bar->enabled = c.enabled;
        a.Hang();
        a.swing.hSwingTarget = bar;
        if (c.stale) bar->AssignUID();
        a.Window(c.window);
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.state);
        if (c.stale) {
            EXPECT_EQ(bar->asked, 0);
        }
    }
}

TEST_F(SwingStatesTest, TheSwingPositionIsTheRecordsPointOrTheActorsPosition) {
    SwingActor a;
    a.swing.vTargetPos = kGrip;
    MsgVector msg(MSG_GetSwingPos, QVVector3(1, 1, 1));
    a.MessageHandler_GetSwingPos(&msg);
    EXPECT_EQ(msg.vValue, kGrip);
    a.pSwingAbility = nullptr;
    a.m.SetTranslation(QVVector3(5, 6, 7));
    a.MessageHandler_GetSwingPos(&msg);
    EXPECT_EQ(msg.vValue, QVVector3(5, 6, 7));
    a.pLocalToWorld = nullptr;
    a.MessageHandler_GetSwingPos(&msg);
    EXPECT_EQ(msg.vValue, QVVector3::zero);
}

// The record built with a model measures the hand against "z_World" in the
// swing pose; hanging holds that hand on the grip. A model without the nodes
// gets no offsets and no pinning.
class SwingModelTest : public LedgeFixture {
protected:
    QVModel* swinger = nullptr;
    void SetUp() override {
        LedgeFixture::SetUp();
        AddAnm("swinghands", R"(
frames 2
node root kind trsi
key 0
key 1
node z_World parent root origin 0 0 0 kind trsi
key 0
key 1
node z_L_Prop1 parent root origin -20 180 -30 kind trsi
key 0
key 1
)");
        swinger = QVModel_Create("hanger", "swinghands", 2, nullptr);
        ASSERT_TRUE(swinger);
    }
    void TearDown() override {
        if (swinger) Release(swinger);
        LedgeFixture::TearDown();
    }
};

TEST_F(SwingModelTest, TheRecordMeasuresTheHandInTheSwingPoseAndTheHangHoldsIt) {
    {
        LedgeActor a(swinger, {{"Idle", 30}, {"Swing", 30, {}, 1}});
        a.desc.anims.pSwing = a.Anim("Swing");
        SwingAbility s(&a);
        EXPECT_EQ(a.Playing(), a.Anim("Swing"));
        EXPECT_TRUE(LedgeNear(s.m_vSwingHandOffsetPos, kOffsetPos));
        EXPECT_TRUE(LedgeNear(s.m_vSwingHandOffsetNeg, kOffsetNeg));
        EXPECT_EQ(s.vTargetPos, QVVector3::zero);
        EXPECT_FALSE(s.hSwingTarget.IsValid());

        // Hanging: the body moves so that the hand sits on the grip.
        a.pSwingAbility = &s;
        s.vTargetPos = kGrip;
        a.Place(QVVector3(0, 0, 0), 0.0f);
        a.Enter(ACTORSTATE_Swing);
        a.sm.Update();
        EXPECT_TRUE(LedgeNear(a.body.GetPosition(), kGrip - kLeftHand));
        a.pSwingAbility = nullptr;
    }
    {
        // The ledge model has hands but no "z_World".
        LedgeActor a(model, {{"Idle", 30}});
        SwingAbility s(&a);
        EXPECT_EQ(s.m_vSwingHandOffsetPos, QVVector3::zero);
        EXPECT_EQ(s.m_vSwingHandOffsetNeg, QVVector3::zero);
    }
    {
        // Without a model nothing is measured or pinned.
        LedgeActor a(nullptr, {{"Idle", 30}});
        SwingAbility s(&a);
        EXPECT_EQ(s.m_vSwingHandOffsetPos, QVVector3::zero);
        a.pSwingAbility = &s;
        s.vTargetPos = kGrip;
        a.Place(QVVector3(1, 2, 3), 0.0f);
        a.Enter(ACTORSTATE_Swing);
        a.sm.Update();
        EXPECT_EQ(a.body.GetPosition(), QVVector3(1, 2, 3));
        a.pSwingAbility = nullptr;
    }
}
