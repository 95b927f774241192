// Wall, edge and vault states: the set-ups of the wall jumps, the wall stab
// and slide with the sword, the take-offs on the wall, the jump reaction and
// the vaults' movement.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"
#include "support/TestIni.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestJumpSplines.h"

namespace {

// Straight 300-unit splines of 0.5 s; the animations by index.
const std::string kWallSplines = TestJumpSplinesText({
    {"NormalJump", "0.5", {"Jump", "Jump", "RailJump"}, {"0 0 0", "0 0 -300"}},
    {"JumpToWallSpline", "0.5", {"WallJump", "WallJumpAir"}, {"0 0 0", "0 0 -300"}},
    {"JumpFromWallToWallSpline", "0.5", {"WallToWall"}, {"0 0 0", "0 0 -300"}},
    {"JumpFromWallBackSpline", "0.5", {"Back", "Back180"}, {"0 0 0", "0 0 -300"}},
    {"JumpUpSpline", "0.5", {"Up", "UpFromWall"}, {"0 0 0", "0 0 -300"}},
    {"JumpReactSpline", "0.5", {}, {"0 0 0", "0 0 -300"}},
});

// Radians per degree: the tables below give yaws in degrees, the actor keeps them in radians, so
// 90 becomes about 1.5708.
constexpr float kDeg = 0.0174532925f;

// An actor that owns its jump ability, the splines loaded from the text above and a log of its
// sword messages. The member order matters: `ini` exists before the splines read it, and `jump`
// before `sj` refers into it.
struct WallActor : public StateTestActor {
    TestIni ini{kWallSplines};
    JumpSplineManager splines;
    JumpAbility jump;
    ActorSplineJump& sj = *jump.pSplineJump;
    std::vector<std::pair<bool, bool>> blade;  // the MsgBladeOn sent to the actor: (on, fast)

    WallActor()
        : StateTestActor(AA_Biped | AA_Jump,
                         {{"Idle", 40, {}, 1}, {"Jump", 15}, {"RailJump", 15}, {"WallJump", 15}, {"WallJumpAir", 15},
                          {"WallToWall", 15}, {"Back", 15}, {"Back180", 15}, {"Up", 15}, {"UpFromWall", 15},
                          {"JumpBack180_WallStart", 10}, {"Wall_Stab", 10}, {"EdgeLand", 10}, {"FallLand", 10}}) {
        // The splines are loaded and the animation script is set before ResolveJumpSplines, which
        // is given neither as an argument and has to find both in place.
        splines.LoadFromIni(&ini.ini);
        desc.pAnimScr = anims.Script();
        desc.ResolveJumpSplines(true, false, false);
        pJumpAbility = &jump;
        desc.anims.pIdle = anims.Find("Idle");
        desc.anims.pJumpEdgeLand = anims.Find("EdgeLand");
        desc.anims.pFallLand = anims.Find("FallLand");
    }
    // The body runs while the members still exist, so the splines are freed before their manager
    // goes. The ability pointer is cleared because `jump` is destroyed before the base class
    // destructor runs.
    ~WallActor() override {
        desc.FreeSplines();
        pJumpAbility = nullptr;
    }
    // Logs the blade messages in the order they arrive. Other messages are dropped and nothing is
    // passed on to the base class.
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_BladeOn) {
            auto* m = static_cast<MsgBladeOn*>(msg);
            blade.push_back({m->m_bladeOn, m->m_fast});
        }
    }
    void Stick(const QVVector3& dir, float magnitude) {
        brain.move = dir;
        brain.magnitude = magnitude;
    }
    // Adds the action's bit to the mask, so presses made before one Update add up instead of
    // replacing each other.
    void Press(GameInputAction a) { brain.pressed |= 1ull << a; }
    QVAnim* Anim(const char* name) { return anims.Find(name); }
};

// The yaw is in radians and the expected angle in degrees. The sign is dropped, so a miss to
// either side counts the same.
float AngleTo(float yaw, float degrees) { return std::fabs(TZMath_GetSmallestAngle(yaw, degrees * kDeg)); }

}  // namespace

TEST(ActorWallJump, TheJumpToAWallDependsOnWhereItStarts) {
    struct Case {
        const char* what;
        int from;
        int state;
        // Index into the spline's animation list: in JumpToWallSpline 0 is WallJump and 1 is
        // WallJumpAir. From a wall the index is already 0, for WallToWall, while the take-off
        // animation still plays.
        unsigned int anim;
        const char* playing;  // the animation playing after the set-up
        float yaw;            // degrees
    } const cases[] = {
        {"from the ground", ACTORSTATE_Idle, ACTORSTATE_JumpToWall, 0, "WallJump", 90.0f},
        {"from a jump", ACTORSTATE_Jump, ACTORSTATE_JumpToWall, 1, "WallJumpAir", 90.0f},
        // On a wall the actor turns its back to it and takes off first.
        {"from a wall", ACTORSTATE_WallStab, ACTORSTATE_JumpFromWallToWallStart, 0, "JumpBack180_WallStart",
         180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WallActor a;
        a.Enter(c.from);
        // Set after Enter, so each case is measured from yaw 0 whatever entering the state did.
        // The wall's normal is -x, so facing into it is +x, or 90 degrees, while the start from a
        // wall gives a half turn to 180.
        a.SetYaw(0.0f);
        a.SetStateJumpToWall(QVVector3(300, 0, 0), QVVector3(-1, 0, 0));
        EXPECT_EQ(a.sm.iState, c.state);
        EXPECT_EQ(a.sj.pCurSpline,
                  a.splines.GetSpline(c.from == ACTORSTATE_WallStab ? "JumpFromWallToWallSpline" : "JumpToWallSpline"));
        EXPECT_EQ(a.sj.animIndex, c.anim);
        EXPECT_TRUE(a.sj.bJumpingToTarget);
        EXPECT_EQ(a.Playing(), a.Anim(c.playing));
        EXPECT_LT(AngleTo(a.fYaw, c.yaw), 1e-3f);
        EXPECT_TRUE(a.iActorFlags & 0x10) << "the camera keeps the wall point in view";
    }
}

// Each set-up is called from the wall stab and must first hold in its own start state. Only an
// Update after the animation's end moves on to the flight.
TEST(ActorWallJump, TakeOffsOnTheWallWaitForTheirAnimation) {
    struct Case {
        const char* what;
        int start;
        int next;
        // The flight picks its entry by the place it left from: UpFromWall is the second name of
        // JumpUpSpline and RailJump the third of NormalJump.
        const char* flight;  // the spline's animation started when the take-off ends
    } const cases[] = {
        {"to a wall", ACTORSTATE_JumpFromWallToWallStart, ACTORSTATE_JumpFromWallToWall, "WallToWall"},
        {"to an edge", ACTORSTATE_JumpFromWallToEdgeStart, ACTORSTATE_JumpTo2mEdge, "UpFromWall"},
        {"to a rail", ACTORSTATE_JumpFromWallToRailStart, ACTORSTATE_Jump, "RailJump"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WallActor a;
        // The set-ups look at the current state, so the actor has to be on a wall already. From
        // Idle the same rail call skips the take-off, as the end of the test shows.
        a.Enter(ACTORSTATE_WallStab);
        if (c.start == ACTORSTATE_JumpFromWallToWallStart)
            a.SetStateJumpToWall(QVVector3(0, 0, 300), QVVector3(0, 0, -1));
        else if (c.start == ACTORSTATE_JumpFromWallToEdgeStart)
            a.SetStateJumpFromWallToEdge(QVVector3(0, 100, 300), QVVector3(0, 0, -1));
        else
            a.SetStateJumpToRail(QVVector3(0, 0, 300));
        ASSERT_EQ(a.sm.iState, c.start);
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.start) << "stays on the wall while the take-off plays";
        a.FinishAnim();
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.next);
        EXPECT_EQ(a.Playing(), a.Anim(c.flight));
    }
    // Not on a wall, a jump to a rail point is a plain jump to it.
    WallActor a;
    a.Enter(ACTORSTATE_Idle);
    a.SetStateJumpToRail(QVVector3(0, 0, -300));
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Jump);
    EXPECT_TRUE(a.sj.bJumpingToTarget);
}

// The third case keeps the first one's stick and changes only the target type, so the turn there
// can come from the target alone.
TEST(ActorWallJump, JumpBackTurnsRoundWhenTheStickPullsAwayOrASpringBackWaits) {
    struct Case {
        const char* what;
        QVVector3 stick;
        int targetType;
        int state;
        unsigned int anim;
    } const cases[] = {
        {"stick into the wall", QVVector3(0, 0, -1), TMT_None, ACTORSTATE_JumpFromWallBack, 0},
        {"stick pulled away", QVVector3(0, 0, 1), TMT_None, ACTORSTATE_JumpFromWallBack180, 1},
        {"a spring-back target", QVVector3(0, 0, -1), TMT_WallJump180, ACTORSTATE_JumpFromWallBack180, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WallActor a;
        ActorTargetting targetting(0);
        targetting.targetDataMove.iType = (TargetMoveType)c.targetType;
        a.pTargetting = &targetting;
        a.Enter(ACTORSTATE_WallSlide);
        a.Stick(c.stick, 1.0f);
        // Drops whatever entering the slide sent, so the single message counted below belongs to
        // leaving it.
        a.blade.clear();
        a.Press(GIA_Jump);
        a.sm.Update();  // no flip-up: backwards off the wall
        EXPECT_EQ(a.sm.iState, c.state);
        EXPECT_EQ(a.sj.pCurSpline, a.splines.GetSpline("JumpFromWallBackSpline"));
        EXPECT_EQ(a.sj.animIndex, c.anim);
        EXPECT_FALSE(a.sj.bJumpingToTarget) << "laid along the facing";
        ASSERT_EQ(a.blade.size(), 1u) << "leaving the slide sheathes the sword";
        EXPECT_FALSE(a.blade[0].first);
        // The stick is let go before the landing, so the jump ends in Idle rather than in a moving
        // state.
        a.Stick(c.stick, 0.0f);
        // At 1.0 the flight counts as over, so the next Update lands the actor instead of moving
        // it further along the spline.
        a.sj.fSplineTime = 1.0f;
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
        // `targetting` is declared after the actor and destroyed before it, so the pointer must
        // not outlive this pass.
        a.pTargetting = nullptr;
    }
}

// Runs the whole chain: jump, stab, slide, fall. Each ASSERT guards the next step, which makes
// sense only from the state just reached.
TEST(ActorWallJump, TheStabDrawsTheSwordAndTheSlideEndsWhereTheWallDoes) {
    WallActor a;
    a.Enter(ACTORSTATE_Idle);
    a.SetStateJumpToWall(QVVector3(300, 0, 0), QVVector3(-1, 0, 0));
    a.sj.fSplineTime = 1.0f;
    a.sm.Update();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_WallStab);
    EXPECT_LT(AngleTo(a.fYaw, 90.0f), 1e-3f) << "faces into the wall";
    // The log was never cleared, so exactly one entry also shows that the jump itself sent no
    // blade message.
    ASSERT_EQ(a.blade.size(), 1u);
    EXPECT_EQ(a.blade[0], std::make_pair(true, true));
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_WallStab) << "while the stab plays";
    a.FinishAnim();
    a.sm.Update();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_WallSlide);
    // Nothing in the world: no floor, and the wall has ended: the actor drops off with the sword away.
    a.blade.clear();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_FallFromWallBack);
    // Checked with ASSERT because reading the first entry of an empty vector is undefined. The
    // number of messages is left open here.
    ASSERT_FALSE(a.blade.empty());
    EXPECT_FALSE(a.blade[0].first);
    EXPECT_TRUE(a.blade[0].second);
}

TEST(ActorEdgeJump, AJumpPressOnTheEdgeGoesWhereTheStickPoints) {
    struct Case {
        const char* what;
        QVVector3 stick;
        // The idle case holds the same forward direction as the first one but at magnitude 0, so a
        // direction without magnitude must not count as forward.
        float magnitude;
        int state;
    } const cases[] = {
        {"stick forward", QVVector3(0, 0, -1), 0.5f, ACTORSTATE_Jump},
        {"stick idle", QVVector3(0, 0, -1), 0.0f, ACTORSTATE_JumpFromWallBack},
        {"stick away from the face", QVVector3(0, 0, 1), 1.0f, ACTORSTATE_JumpFromWallBack180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WallActor a;
        a.Enter(ACTORSTATE_Idle);
        a.SetStateJump(AJT_2mEdge, nullptr, nullptr);
        ASSERT_EQ(a.sm.iState, ACTORSTATE_JumpTo2mEdge);
        // The jump was started without a target, so the normal of the edge's face is given by
        // hand. With +z pointing out of the face, a stick along -z is forward and one along +z is
        // away.
        a.sj.vTargetNormal = QVVector3(0, 0, 1);
        a.sj.fSplineTime = 1.0f;
        a.sm.Update();
        ASSERT_EQ(a.sm.iState, ACTORSTATE_JumpTo2mEdgeLand);
        EXPECT_EQ(a.Playing(), a.Anim("EdgeLand"));
        a.Stick(c.stick, c.magnitude);
        a.Press(GIA_Jump);
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.state);
        EXPECT_EQ(a.brain.pressed, 0u) << "the press is consumed";
    }
}

TEST(ActorJumpReaction, WithoutAStepUpAnimationTheRiderMovesAtOnce) {
    WallActor a;
    // The third entry is the one that shows: with a count of 3 "Back" plays, while a count of 2
    // leaves index 2 outside the set and the landing animation plays instead.
    QVAnim* stepUp[3] = {a.Anim("Idle"), a.Anim("Jump"), a.Anim("Back")};
    StepupJumpAnims sets = {};
    // Both passes use the same actor, so the count, the set and the override are written afresh
    // before each Enter.
    for (bool withStepUp : {false, true}) {
        SCOPED_TRACE(withStepUp);
        sets.pAnim[1] = stepUp;
        sets.iCount[1] = withStepUp ? 3 : 2;
        a.desc.m_pStepUpJumpAnims = &sets;
        a.m_mount.stepupAnimSet = 1;
        // -1 is a starting value the step-up has to overwrite with 0, so an untouched override can
        // be told from a written one.
        a.m_iMoveTypeOverride = -1;
        a.Enter(ACTORSTATE_JumpReaction);
        EXPECT_EQ(a.Playing(), withStepUp ? a.Anim("Back") : a.Anim("FallLand"));
        EXPECT_EQ(a.m_iMoveTypeOverride, withStepUp ? 0 : -1) << "a step-up waits for its StartJump";
        EXPECT_EQ(a.sj.pCurSpline, a.splines.GetSpline("JumpReactSpline"));
        a.sj.fSplineTime = 1.0f;
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    }
    // `sets` and `stepUp` are destroyed before the actor, so its description must stop pointing at
    // them.
    a.desc.m_pStepUpJumpAnims = nullptr;
}

// The vaults.

namespace {

// An actor that owns its vault data, with `v` as a short way into it. `vault` is declared first
// because `v` is bound to what it holds.
struct VaultActor : public StateTestActor {
    VaultAbility vault;
    ActorVault& v = *vault.pVaultData;
    VaultActor()
        : StateTestActor(AA_Biped | AA_Vault, {{"Idle", 40, {}, 1}, {"Vault", 30}, {"VaultUp", 30}}) {
        desc.pAnimScr = anims.Script();
        desc.anims.pIdle = anims.Find("Idle");
        desc.anims.pVault = anims.Find("Vault");
        desc.anims.pVaultUp = anims.Find("VaultUp");
        pVaultAbility = &vault;
    }
    // `vault` is gone by the time the base class destructor runs, so the base must not find a
    // pointer to it.
    ~VaultActor() override { pVaultAbility = nullptr; }
};

}  // namespace

TEST(ActorVault, StartsTowardTheFaceAndFollowsTheRootMotion) {
    for (int state : {ACTORSTATE_Vault, ACTORSTATE_VaultUp}) {
        SCOPED_TRACE(state);
        VaultActor a;
        a.Enter(ACTORSTATE_Idle);
        a.body.Teleport(QVVector3(10, 0, 20), 0x1ff);
        // Leftovers from an earlier vault: only a set-up that resets both fields gives the zeros
        // expected below.
        a.v.fDistScale = a.v.fTime = 5.0f;
        a.SetStateVault(state, QVVector3(100, 100, 20), QVVector3(-1, 0, 0));
        ASSERT_EQ(a.sm.iState, state);
        EXPECT_EQ(a.v.vInitialPos, QVVector3(10, 0, 20));
        EXPECT_EQ(a.v.vTargetPos, QVVector3(100, 100, 20));
        // The direction is the face's normal reversed: (-1, 0, 0) gives (1, 0, 0), which is also
        // the target yaw of 90 degrees.
        EXPECT_EQ(a.v.vDirection, QVVector3(1, 0, 0));
        EXPECT_EQ(a.v.fDistScale, 0.0f);
        EXPECT_EQ(a.v.fTime, 0.0f);
        EXPECT_LT(AngleTo(a.fTargetYaw, 90.0f), 1e-3f) << "turns toward the obstacle";
        EXPECT_FLOAT_EQ(a.fTurnSpeedOverride, 10.0f);
        EXPECT_EQ(a.Playing(), state == ACTORSTATE_Vault ? a.desc.anims.pVault : a.desc.anims.pVaultUp);
        // Only the plain vault starts slowed to 0.8. The first Update brings it back to 1.0, so
        // after that both states play at the same speed.
        EXPECT_FLOAT_EQ(a.anims.Script()->speedMultiplier, state == ACTORSTATE_Vault ? 0.8f : 1.0f);

        // The root motion's forward (-z) carries the body along the vault, its y lifts it.
        a.lve = QVVector3(0, 5, -12);
        a.sm.Update();
        // The 12 units forward go along the vault's direction, x from 10 to 22, and the lift takes
        // y from 0 to 5. z stays at 20.
        EXPECT_EQ(a.body.GetPosition(), QVVector3(22, 5, 20));
        EXPECT_FLOAT_EQ(a.anims.Script()->speedMultiplier, 1.0f);
        EXPECT_EQ(a.sm.iState, state);

        // The animation's end hands the actor back with the jump bits cleared.
        a.body.flags |= 0x1c0;
        a.FinishAnim();
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
        EXPECT_EQ(a.body.flags & 0x1c0u, 0u);
    }
}

// With no hand node to put on the edge, the hand's grab does not pull the
// body anywhere: it keeps following the root motion.
TEST(ActorVault, AGrabWithoutAHandNodeFollowsTheRootMotionOnly) {
    VaultActor a;
    a.Enter(ACTORSTATE_Idle);
    a.SetStateVault(ACTORSTATE_Vault, QVVector3(0, 100, -60), QVVector3(0, 0, 1));
    a.desc.iHandNodeIndex = -1;
    a.anims.Script()->eventMask = 1ull << 24;  // "GrabEdge" fires
    a.lve = QVVector3(0, 0, -10);
    a.sm.Update();
    // The target lies at y 100 and z -60, so a pull toward the edge would show in y. Only the 10
    // units forward along -z may appear.
    EXPECT_EQ(a.body.GetPosition(), QVVector3(0, 0, -10));
}

// Without the type's vault animation the state ends at once.
TEST(ActorVault, WithoutItsAnimationTheVaultEndsAtOnce) {
    VaultActor a;
    // Removed before the vault starts. The state is still entered, and the first Update leaves it
    // without any FinishAnim.
    a.desc.anims.pVault = nullptr;
    a.Enter(ACTORSTATE_Idle);
    a.SetStateVault(ACTORSTATE_Vault, QVVector3(0, 100, -60), QVVector3(0, 0, 1));
    ASSERT_EQ(a.sm.iState, ACTORSTATE_Vault);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}
