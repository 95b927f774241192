// Jumps: the start of each kind of jump, the basic jumper's direction, the
// steering in flight and how a jump ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/VibrationManager.h"
#include "gameplay/TZMath.h"
#include "support/TestIni.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestJumpSplines.h"

namespace {

// The jump splines of the test type: each 450 units long, lasting 0.8 s,
// with the animations of the jump's indexes (0 forward, 1 back, 3 jump-back,
// 4 on the spot).
const std::string kJumpTestSplines = TestJumpSplinesText({
    {"NormalJump", "0.8", {"Jump", "JumpBack", "Unused", "JumpBackwards", "JumpUp"}, {"0 0 0", "0 160 -225", "0 0 -450"}},
    {"DoubleJump", "0.6", {"Jump"}, {"0 0 0", "0 100 -450"}},
    {"BoostJump", "1.2", {"Jump"}, {"0 0 0", "0 400 -225", "0 0 -450"}},
    {"RWLKJump", "0.5", {}, {"0 0 0", "0 80 -450"}},
});

constexpr float kJumpDeg = 0.0174532925f;
const QVVector3 kStickAhead(0, 0, -1), kStickBehind(0, 0, 1), kStickRight(1, 0, 0),
    kStickAheadRight = TZMath_GetDirection(60.0f * kJumpDeg);

// The state tests' actor with a jump ability and the type's jump splines.
struct JumpActor : public StateTestActor {
    TestIni ini{kJumpTestSplines};
    JumpSplineManager splines;
    JumpAbility jump;
    ActorSplineJump& sj = *jump.pSplineJump;

    explicit JumpActor(unsigned int abilities)
        : StateTestActor(abilities, {{"Idle", 40, {}, 1}, {"Jump", 24}, {"JumpBack", 24}, {"JumpBackwards", 24},
                                     {"JumpUp", 24}, {"Launch", 6}, {"Into", 6}, {"Fall", 20, {}, 1},
                                     {"Land", 10}, {"LandHeavy", 20}}) {
        splines.LoadFromIni(&ini.ini);
        desc.pAnimScr = anims.Script();
        desc.ResolveJumpSplines(!(abilities & AA_BasicJump), !!(abilities & AA_BasicJump), false);
        pJumpAbility = &jump;
        // The keys' defaults.
        tmpl.fHeavyLandHeight = 400.0f;
        tmpl.fNormalJumpTurnSpeed = 1.26f;
        tmpl.fNormalJumpBoostTime = 1.0f;
        tmpl.fNormalJumpBoostYVelocity = 150.0f;
        tmpl.fNormalJumpHorizontalVel = 100.0f;
        tmpl.fNormalJumpSlowDownFactor = -12.0f;
        tmpl.fNormalJumpBoostSpeedUpFactor = 4.0f;
        tmpl.fNormalJumpScaleSpeedUpFactor = 12.0f;
        tmpl.fNormalJumpSpeedUpScalePos = 0.5f;
        tmpl.fNormalJumpArcCosAngleSpeedUp = 0.707f;
        desc.anims.pIdle = anims.Find("Idle");
    }
    ~JumpActor() override {
        desc.FreeSplines();
        pJumpAbility = nullptr;
    }
    void Stick(const QVVector3& dir, float magnitude) {
        brain.move = dir;
        brain.magnitude = magnitude;
    }
    // The actor's matrix follows its yaw (the transform step's work).
    void Face() { m.SetRotationYaw(fYaw); }
    float SplineLength() const { return sj.vScale.z * JumpSplineManager::GetMaxHorizontalDistance(sj.pCurSpline); }
    JumpSpline* Spline(const char* name) { return splines.GetSpline(name); }
};

constexpr unsigned int kPlainJumper = AA_Biped | AA_Jump;

}  // namespace

TEST(ActorJumpStart, EachTypeFitsItsSplineAndEntersItsState) {
    struct Case {
        const char* what;
        ActorJumpType type;
        QVVector3 stick;
        float magnitude;
        bool jumpUpAnim;
        const char* spline;  // null: nothing fitted
        unsigned int anim;
        float scale;
        int state;
        float yaw;  // of the actor afterwards (degrees; 90 right)
    } const cases[] = {
        {"idle stick with a jump-up animation", AJT_Normal, kStickAhead, 0.0f, true, "NormalJump", 4, 0.0f,
         ACTORSTATE_Jump, 0.0f},
        {"idle stick without one", AJT_Normal, kStickAhead, 0.0f, false, "NormalJump", 0, 0.0f, ACTORSTATE_Jump, 0.0f},
        {"half stick ahead right", AJT_Normal, kStickAheadRight, 0.5f, true, "NormalJump", 0, 0.5f, ACTORSTATE_Jump,
         60.0f},
        {"stick square to the right counts as back", AJT_Normal, kStickRight, 1.0f, true, "NormalJump", 1, 1.0f,
         ACTORSTATE_Jump, 90.0f},
        {"stick behind", AJT_Plane2D, kStickBehind, 1.0f, true, "NormalJump", 1, 1.0f, ACTORSTATE_Jump, 180.0f},
        {"a rail jump with the stick idle jumps up", AJT_Rail, kStickRight, 0.0f, true, "NormalJump", 4, 0.0f,
         ACTORSTATE_Jump, 0.0f},
        {"a rail jump goes along the facing", AJT_Rail, kStickRight, 0.5f, true, "NormalJump", 0, 1.0f, ACTORSTATE_Jump,
         0.0f},
        {"facing: full length", AJT_Facing, kStickAheadRight, 0.3f, true, "NormalJump", 0, 1.0f, ACTORSTATE_Jump,
         60.0f},
        {"sprint", AJT_Sprint, kStickAhead, 1.0f, true, nullptr, 0, 0.0f, ACTORSTATE_Jump, 0.0f},
        {"boost with a still stick", AJT_Boost, kStickAhead, 0.005f, true, "BoostJump", 0, 0.0f, ACTORSTATE_Jump, 0.0f},
        {"double", AJT_DoubleJump, kStickRight, 0.5f, true, "DoubleJump", 0, 0.5f, ACTORSTATE_DoubleJump, 90.0f},
        {"ledge: the caller sets the state", AJT_Ledge, kStickRight, 1.0f, true, "NormalJump", 0, 1.0f, ACTORSTATE_Idle,
         90.0f},
        {"jump back keeps the yaw", AJT_JumpBack, kStickBehind, 1.0f, true, "NormalJump", 3, 1.0f, ACTORSTATE_Jump, 0.0f},
        {"wall to edge only turns", AJT_WallTo2mEdge, kStickRight, 1.0f, true, nullptr, 0, 0.0f, ACTORSTATE_Idle, 0.0f},
        {"a type past the last does nothing", (ActorJumpType)12, kStickRight, 1.0f, true, nullptr, 0, 0.0f,
         ACTORSTATE_Idle, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumpActor a(kPlainJumper);
        if (c.jumpUpAnim) a.desc.anims.pJumpIdle = a.anims.Find("JumpUp");
        a.Enter(ACTORSTATE_Idle);
        a.Stick(c.stick, c.magnitude);
        a.vVelocity = QVVector3(0, -20, 0);
        a.SetStateJump(c.type, nullptr, nullptr);
        EXPECT_EQ(a.sm.iState, c.state);
        EXPECT_FLOAT_EQ(a.vVelocity.y, 300.0f);
        EXPECT_NEAR(std::fabs(TZMath_GetSmallestAngle(a.fYaw, c.yaw * kJumpDeg)), 0.0f, 1e-4f);
        if (!c.spline) {
            EXPECT_EQ(a.sj.pCurSpline, nullptr);
            continue;
        }
        EXPECT_EQ(a.sj.pCurSpline, a.Spline(c.spline));
        EXPECT_EQ(a.sj.animIndex, c.anim);
        EXPECT_FLOAT_EQ(a.sj.vScale.z, c.scale);
        if (c.state == ACTORSTATE_Jump) {
            EXPECT_EQ(a.Playing(), a.sj.FindAnim(&a)) << "the spline's animation plays";
        }
    }
}

TEST(ActorJumpStart, LaunchBoostAiAndNoAbility) {
    // With a launch, the launch animation plays on the spot; the jump's own follows it.
    JumpActor a(kPlainJumper);
    a.tmpl.defaultAbilities2 = AA2_JumpLaunch;
    a.desc.anims.pJumpLaunch = a.anims.Find("Launch");
    a.Enter(ACTORSTATE_Idle);
    a.Stick(kStickAhead, 1.0f);
    a.SetStateJump(AJT_Normal, nullptr, nullptr);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_JumpLaunch);
    EXPECT_EQ(a.Playing(), a.desc.anims.pJumpLaunch);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_JumpLaunch);
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Jump);
    EXPECT_EQ(a.Playing(), a.anims.Find("Jump"));
    // No launch out of a landing, nor backwards.
    for (int from : {ACTORSTATE_Land, ACTORSTATE_Idle}) {
        a.Enter(from);
        a.Stick(from == ACTORSTATE_Land ? kStickAhead : kStickBehind, 1.0f);
        a.SetStateJump(AJT_Normal, nullptr, nullptr);
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Jump) << from;
    }

    // A boost in the jump enters it again: a new fit and a new take-off.
    a.Stick(kStickAhead, 1.0f);
    a.SetStateJump(AJT_Normal, nullptr, nullptr);
    a.sj.fSplineTime = 0.7f;
    a.vVelocity.y = -100.0f;
    a.sm.fTimeInState = 0.5f;
    a.SetStateJump(AJT_Boost, nullptr, nullptr);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Jump);
    EXPECT_FLOAT_EQ(a.sm.fTimeInState, 0.0f);
    EXPECT_FLOAT_EQ(a.sj.fSplineTime, 0.0f);
    EXPECT_EQ(a.sj.pCurSpline, a.Spline("BoostJump"));

    // An AI jumps to the point it chose when it has one; otherwise along its stick.
    for (float x : {400.0f, 0.3f}) {
        JumpActor ai(kPlainJumper);
        AIBrain aiBrain;
        aiBrain.vJumpPos = QVVector3(x, 0, 0);
        ai.pAIBrain = &aiBrain;
        ai.Enter(ACTORSTATE_Idle);
        ai.Stick(kStickAhead, 0.5f);
        ai.SetStateJump(AJT_Normal, nullptr, nullptr);
        EXPECT_EQ(ai.sj.bJumpingToTarget, x > 1.0f) << x;
        EXPECT_FLOAT_EQ(ai.sj.vScale.z, x > 1.0f ? 400.0f / 450.0f : 0.5f) << x;
        EXPECT_EQ((ai.iActorFlags & 0x10) != 0, x > 1.0f) << "the camera keeps the point in view";
        ai.pAIBrain = nullptr;
    }

    // Without a jump ability: only the take-off speed.
    JumpActor none(kPlainJumper);
    none.pJumpAbility = nullptr;
    none.Enter(ACTORSTATE_Idle);
    none.SetStateJump(AJT_Normal, nullptr, nullptr);
    EXPECT_EQ(none.sm.iState, ACTORSTATE_Idle);
    EXPECT_FLOAT_EQ(none.vVelocity.y, 300.0f);
}

// A type whose jump spline was refused when loaded makes no jump: it does not
// hang in the jump state waiting for a spline that never runs.
TEST(ActorJumpStart, AMissingSplineEndsTheJumpAtOnce) {
    JumpActor a(kPlainJumper);
    a.desc.pJumpSplines->pJump[0] = a.desc.pJumpSplines->pJump[1] = nullptr;
    a.Enter(ACTORSTATE_Idle);
    a.SetStateJump(AJT_Normal, nullptr, nullptr);
    ASSERT_EQ(a.sm.iState, ACTORSTATE_Jump);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}

TEST(ActorBasicJump, ClampsTheDirectionTakesOffAndLands) {
    struct Case {
        float asked, expect;  // degrees off the facing (right positive)
    } const cases[] = {{90, 70}, {-90, -70}, {10, 10}, {-19, -19}, {30, 70}, {150, 70}};
    for (const Case& c : cases) {
        JumpActor a(AA_Biped | AA_BasicJump);
        a.SetYaw(40.0f * kJumpDeg);
        a.Face();
        QVVector3 d = TZMath_GetDirection((40.0f + c.asked) * kJumpDeg) * 2.0f;
        a.ClampJumpDirection(&d);
        EXPECT_NEAR(d.Magnitude(), 2.0f, 1e-4f) << c.asked;
        EXPECT_NEAR(TZMath_GetSmallestAngle(TZMath_GetYaw(d), (40.0f + c.expect) * kJumpDeg), 0.0f, 1e-3f) << c.asked;
    }

    // Asked to the right, the basic jumper takes off 70° right without turning,
    // flies and lands.
    JumpActor a(AA_Biped | AA_BasicJump);
    IKAbility ik(&a);
    a.pIKAbility = &ik;
    a.desc.anims.pJumpInto = a.anims.Find("Into");
    a.desc.anims.pJump = a.anims.Find("Jump");
    a.Enter(ACTORSTATE_Idle);
    a.Stick(kStickRight, 1.0f);
    a.SetStateJump(AJT_Normal, nullptr, nullptr);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_JumpInto);
    EXPECT_FLOAT_EQ(a.fYaw, 0.0f);
    EXPECT_EQ(a.sj.pCurSpline, a.Spline("RWLKJump"));
    EXPECT_NEAR(a.sj.GetYaw(), 70.0f * kJumpDeg, 1e-3f);
    EXPECT_EQ(a.Playing(), a.desc.anims.pJumpInto);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_JumpInto);
    a.FinishAnim();
    a.sm.Update();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_BasicJump);
    EXPECT_FALSE(ik.m_Enabled);
    EXPECT_NEAR(a.fTargetYaw, 70.0f * kJumpDeg, 1e-3f) << "turns toward where it lands";
    EXPECT_NEAR(a.anims.Script()->speedMultiplier, (24.0f / 30.0f) / 0.5f, 1e-4f) << "the jump lasts the spline";
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_BasicJump);
    a.sj.fSplineTime = 1.0f;
    a.vVelocity.y = -50.0f;
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Land);
    EXPECT_TRUE(ik.m_Enabled);
    a.pIKAbility = nullptr;
}

TEST(ActorJumpFlight, TheStickSteersAndTheButtonLifts) {
    // Released in flight, the stick shortens the jump by 12 x 100 x dt a frame,
    // never below 0.01.
    JumpActor a(kPlainJumper);
    a.Enter(ACTORSTATE_Idle);
    a.Stick(kStickAhead, 1.0f);
    a.SetStateJump(AJT_Normal, nullptr, nullptr);
    ASSERT_EQ(a.sm.iState, ACTORSTATE_Jump);
    a.Stick(kStickAhead, 0.0f);
    a.NormalJumpSplineScaleAndRotate(nullptr);
    EXPECT_NEAR(a.SplineLength(), 450.0f - 12.0f * 100.0f * 0.05f, 1e-2f);
    for (int i = 0; i < 10; i++) a.NormalJumpSplineScaleAndRotate(nullptr);
    EXPECT_NEAR(a.SplineLength(), 0.01f, 1e-5f);

    // Pushed ahead on a short jump, it lengthens 12 times faster than the stick's share.
    a.Stick(kStickAhead, 0.5f);
    a.NormalJumpSplineScaleAndRotate(nullptr);
    EXPECT_NEAR(a.SplineLength(), 0.01f + 0.05f * 0.5f * 12.0f * 100.0f, 1e-2f);
    // Turned to the right, the actor turns at the jump's turn speed.
    a.Stick(kStickRight, 1.0f);
    a.NormalJumpSplineScaleAndRotate(nullptr);
    EXPECT_NEAR(a.fYaw, 1.26f * 0.05f, 1e-5f);

    // The jump button held early lifts the rest of the jump; late, it does not.
    for (float t : {0.5f, 1.5f}) {
        JumpActor b(kPlainJumper);
        b.Enter(ACTORSTATE_Idle);
        b.SetStateJump(AJT_Normal, nullptr, nullptr);
        b.sm.fTimeInState = t;
        b.brain.held = 1ull << GIA_Jump;
        b.NormalJumpSplineScaleAndRotate(nullptr);
        EXPECT_FLOAT_EQ(b.sj.fJumpBoostYOffset, t < 1.0f ? 0.05f * 150.0f : 0.0f) << t;
    }

    // A jump to a point is not steered.
    JumpActor c(kPlainJumper);
    c.Enter(ACTORSTATE_Idle);
    QVVector3 to(0, 0, -300);
    c.SetStateJump(AJT_Normal, &to, nullptr);
    const float before = c.SplineLength();
    c.Stick(kStickRight, 0.0f);
    c.NormalJumpSplineScaleAndRotate(nullptr);
    EXPECT_FLOAT_EQ(c.SplineLength(), before);
}

TEST(ActorJumpFlight, AJumpLandsOnTheFloorOrFallsBackInTheAir) {
    struct Case {
        const char* what;
        float splineTime, vy;
        bool onFloor;
        float timeInState;
        int expect;
    } const cases[] = {
        {"rising", 0.3f, 120.0f, false, 0.3f, ACTORSTATE_Jump},
        {"rising through a floor", 0.3f, 120.0f, true, 0.3f, ACTORSTATE_Jump},
        {"coming down onto the floor", 0.8f, -200.0f, true, 0.6f, ACTORSTATE_Land},
        {"the spline ended on the floor", 1.0f, 0.0f, true, 0.8f, ACTORSTATE_Land},
        {"the spline ended in the air", 1.0f, -200.0f, false, 0.8f, ACTORSTATE_Fall},
        {"the spline ended still rising", 1.0f, 50.0f, true, 0.8f, ACTORSTATE_Idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumpActor a(kPlainJumper);
        a.Enter(ACTORSTATE_Idle);
        a.SetStateJump(AJT_Normal, nullptr, nullptr);
        a.sj.fSplineTime = c.splineTime;
        a.sm.fTimeInState = c.timeInState;
        a.vVelocity.y = c.vy;
        a.body.flags = c.onFloor ? static_cast<unsigned>(MOVE_OnFloor) : 0u;
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.expect);
    }
}

// The whole jump on the spot: up, down onto the floor from high above the
// ground recorded at take-off, the heavy landing (a strike on the player's
// remote), then standing again.
TEST(ActorJumpFlight, AJumpOnTheSpotLandsHeavilyAndStands) {
    VibrationManager vibration;
    PlayerManager players;
    PlayerInfo player(1);
    PlayerBrain playerBrain;
    JumpActor a(kPlainJumper | AA_SmoothTransitions);
    a.desc.anims.pJumpIdle = a.anims.Find("JumpUp");
    a.desc.anims.pLandHeavy = a.anims.Find("LandHeavy");
    a.Enter(ACTORSTATE_Idle);
    a.m_fGroundHeight = 450.0f;  // took off from a ledge 450 above this floor
    a.SetStateJump(AJT_Normal, nullptr, nullptr);
    ASSERT_EQ(a.sm.iState, ACTORSTATE_Jump);
    EXPECT_EQ(a.sj.animIndex, 4u);
    EXPECT_EQ(a.Playing(), a.anims.Find("JumpUp"));
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Jump);
    a.vVelocity.y = -400.0f;
    // The player's own brain is in control as it lands.
    a.pPlayerInfo = &player;
    a.pPlayerBrain = &playerBrain;
    a.pBrain = &playerBrain;
    player.hEntity = &a;
    player.pPlayerActor = &a;
    players.pPlayers[1] = &player;  // the record is the test's own: taken back below
    a.sm.Update();
    players.pPlayers[1] = nullptr;
    ASSERT_EQ(a.sm.iState, ACTORSTATE_Land);
    EXPECT_EQ(a.Playing(), a.desc.anims.pLandHeavy);
    const ControllerVibration& remote = vibration.m_ControllerVibration[1];
    EXPECT_EQ(remote.m_currentVibrationEffect, GIVE_Strike);
    EXPECT_FLOAT_EQ(remote.m_vibrationMag, 0.6f);
    EXPECT_FLOAT_EQ(remote.m_vibrationSpeedMultiplier, 2.0f);
    EXPECT_EQ(vibration.m_ControllerVibration[0].m_currentVibrationEffect, GIVE_None);
    a.pBrain = &a.brain;
    a.pPlayerBrain = nullptr;
    a.pPlayerInfo = nullptr;
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}

TEST(ActorDismount, ABoostNeedsTheRidersOwnJumpAndAStillRiderDropsOff) {
    struct Case {
        const char* what;
        bool ownJump, jumpPressed, boostMount;
        float magnitude;
        int state;
        const char* spline;  // of a jump
    } const cases[] = {
        {"a boost off a boosting mount", true, true, true, 0.5f, ACTORSTATE_Jump, "BoostJump"},
        {"a rider that cannot jump falls, whatever its mount can", false, true, true, 0.5f, ACTORSTATE_Fall, nullptr},
        {"no jump press: an ordinary jump", true, false, true, 0.5f, ACTORSTATE_Jump, "NormalJump"},
        {"a mount without the boost: an ordinary jump", true, true, false, 0.5f, ACTORSTATE_Jump, "NormalJump"},
        {"a still rider drops off", true, false, false, 0.0f, ACTORSTATE_FallFromActorLand, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumpActor rider(c.ownJump ? kPlainJumper : AA_Biped);
        JumpActor mount(kPlainJumper);
        mount.tmpl.bEnableBoostJump = c.boostMount;
        rider.m_mount.hActor = &mount;
        rider.Enter(ACTORSTATE_Idle);
        rider.Stick(kStickAhead, c.magnitude);
        rider.Dismount(nullptr, c.jumpPressed);
        EXPECT_EQ(rider.sm.iState, c.state);
        if (c.spline) {
            EXPECT_EQ(rider.sj.pCurSpline, rider.Spline(c.spline));
        }
    }
    // The AI's dismount never boosts.
    JumpActor rider(kPlainJumper), mount(kPlainJumper);
    mount.tmpl.bEnableBoostJump = 1;
    rider.m_mount.hActor = &mount;
    rider.Enter(ACTORSTATE_Idle);
    rider.Stick(kStickAhead, 1.0f);
    rider.AIDismount();
    EXPECT_EQ(rider.sj.pCurSpline, rider.Spline("NormalJump"));
}
