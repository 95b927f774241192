/*
 * Replays scripted accelerometer, button and pointer input through the host devices and checks
 * what the controllers make of it. SwingTest steps single detectors: a script is loaded,
 * QVInput_Update() takes the next frame's sample, and UpdateController() turns it into a swing
 * direction. SwingActionTest links a GameInput to both controllers and follows swings and buttons
 * into action states. Script lines are keyed by frame number, so a test that restarts the hosts
 * must also count its frames from the start again.
 */
#include "game/GameUser/WiiController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameUser/GameInput.h"
#include "game/GameUser/NunChuck.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/WiiMote.h"
#include "game/UI/Hud/PZHud.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/core/FrameGlobals.h"
#include "support/TestInputHosts.h"
#include "support/game/TestActor.h"

namespace {

// Frames of 0.03 s: a peak lasts four frames (0.12 s > 0.1) and a
// same-sign pulse reverses through frame seven (0.21 s < 0.225).
const float kFrame = 0.03f;

class SwingTest : public ::testing::Test {
protected:
    // The hosts start before the controllers' Init(), and each simulated frame gets a fixed length
    // so that timing does not depend on the machine. No GameInput is passed, so the detectors run
    // on their own.
    void SetUp() override {
        TestInputHosts_Start();
        gUpdateTimeDelta = kFrame;
        mote.Init(QVIDEV_Joy0, nullptr);
        nunchuk.Init(QVIDEV_Joy0, nullptr);
    }
    // Also called by hand, followed by SetUp(), between the cases of a table. Neither touches
    // `frame`, so such a caller resets the counter itself.
    void TearDown() override {
        TestInputHosts_Stop();
        gUpdateTimeDelta = 0.0f;
    }
    // The remote at rest from frame 1; `text` adds lines after that.
    void Script(const std::string& text) {
        // ASSERT_TRUE returns from this helper alone: after a script error the test is marked
        // failed, but its caller still runs on.
        std::string error;
        // A line starts with the frame it takes effect in, and an acceleration holds until a later
        // line replaces it. `text` is appended directly, so it has to consist of whole lines.
        ASSERT_TRUE(WPADHostLoadScript(("1 0 connect\n1 0 extension nunchuk\n1 0 accel 0 -1 0\n"
                                        "1 0 nunchuk-accel 0 -1 0\n" + text).c_str(), &error))
            << error;
    }
    // Runs frames up to and including `last`; the directions reported by
    // `c` from frame `from` on, one letter each (R D L U F B, '-' none).
    std::string Run(WiiController& c, int from, int last) {
        // Indexed by the direction value, so the letters must stay in the order of the
        // SwingDirection values, starting at zero. SD_None is handled before the lookup.
        static const char kLetters[] = "RDLUFB";
        std::string seen;
        // `frame` is a member, so a second call carries on where the last one stopped. Frames
        // before `from` are still simulated, just not recorded.
        for (; frame < last; ) {
            frame++;
            QVInput_Update();
            c.UpdateController(&actor);
            const int d = c.GetSwingDirection();
            if (frame >= from) seen += d == SD_None ? '-' : kLetters[d];
        }
        return seen;
    }

    TestActor actor;
    WiiMote mote;
    NunChuck nunchuk;
    int frame = 0;
};

// The rows check how a swing changes the meaning of the samples after it: it can block them,
// reverse them or lower the threshold they must pass. Control rows send the same sample without a
// swing before it.
TEST_F(SwingTest, SwingsAcceptedAndBlockedBySequence) {
    struct Case {
        const char* name;
        const char* script;  // from frame 11, after ten frames at rest
        // Letter i, counted from zero, belongs to frame 11 + i. In "L---UUUU" the up jolt is held
        // from frame 12, stays unreported through frame 14, the last of the left peak's four, and
        // appears at frame 15.
        const char* expect;  // frames 11 to 18
    } const cases[] = {
        {"a held left swing is left on each frame; an upward jolt waits for the left peak (from frame 11) to expire",
         "11 0 accel -2 -1 0\n14 0 accel 0 -2 0\n", "LLL-UUUU"},
        {"an up swing during the left peak is not reported; after it, it is",
         "11 0 accel -2 -1 0\n12 0 accel 0 -2 0\n", "L---UUUU"},
        {"a second x- pulse 0.15 s after the first is the swing's far end: right",
         "11 0 accel -2 -1 0\n12 0 accel 0 -1 0\n16 0 accel -2 -1 0\n17 0 accel 0 -1 0\n", "L----R--"},
        {"the same pulse 0.24 s later is a new left swing",
         "11 0 accel -2 -1 0\n12 0 accel 0 -1 0\n19 0 accel -2 -1 0\n", "L-------"},
        {"right after a left swing a vertical one needs only y below -1.5925, tested before x",
         "11 0 accel -2 -1 0\n15 0 accel -2 -1.7 0\n16 0 accel 0 -1 0\n", "LLLLU---"},
        {"without a swing before it the same y is too weak", "15 0 accel 0 -1.7 0\n16 0 accel 0 -1 0\n",
         "--------"},
        {"right after an up swing a horizontal one needs only |x| above 1.2675",
         "11 0 accel 0 -2 0\n15 0 accel 1.3 -1 0\n16 0 accel 0 -1 0\n", "UUUUR---"},
        {"without a swing before it the same x is too weak", "15 0 accel 1.3 -1 0\n16 0 accel 0 -1 0\n",
         "--------"},
        {"a thrust and a pull along z", "11 0 accel 0 -1 -1.1\n12 0 accel 0 -1 0\n16 0 accel 0 -1 1.3\n17 0 accel 0 -1 0\n",
         "F----B--"},
        {"down: y above 1.1375", "11 0 accel 0 1.2 0\n12 0 accel 0 -1 0\n", "D-------"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarting the hosts and controllers keeps timers and the script position of one row out
        // of the next. The script has to be loaded after this, into the restarted host.
        TearDown();
        SetUp();
        frame = 0;
        Script(c.script);
        // Plays the ten frames at rest. `from` lies past `last`, so nothing is recorded, and the
        // next call continues with frame 11.
        Run(mote, 11, 10);
        EXPECT_EQ(Run(mote, 11, 18), c.expect);
    }
}

// The scale decides the first half: 1.1 * 1.45 = 1.595 passes as a horizontal swing, while the
// remote's plain 1.1 does not.
TEST_F(SwingTest, NunchukScalesItsReadingsExceptAfterAHorizontalSwing) {
    // x -1.1 is no swing for the remote; scaled by 1.45 it is for the nunchuk.
    Script("11 0 accel -1.1 -1 0\n11 0 nunchuk-accel -1.1 -1 0\n12 0 accel 0 -1 0\n12 0 nunchuk-accel 0 -1 0\n");
    WiiMote other;
    other.Init(QVIDEV_Joy0, nullptr);
    std::string remote, extension;
    // One QVInput_Update() serves both detectors, so they judge the same frame. The strings start
    // at frame 1 here, which makes the eleventh letter frame 11.
    for (frame = 1; frame <= 12; frame++) {
        QVInput_Update();
        other.UpdateController(&actor);
        nunchuk.UpdateController(&actor);
        remote += other.GetSwingDirection() == SD_None ? '-' : 'x';
        extension += nunchuk.GetSwingDirection() == SD_Left ? 'L' : '-';
    }
    EXPECT_EQ(remote, "------------");
    EXPECT_EQ(extension, "----------L-");

    // After its left swing the nunchuk's y is read unscaled: -1.2 is no up
    // swing, though scaled (-1.92) it would be one.
    TearDown();
    // SetUp() initialises the nunchuk again, so the left swing from the first half cannot
    // influence the readings below.
    SetUp();
    frame = 0;
    Script("11 0 nunchuk-accel -2 -1 0\n15 0 nunchuk-accel 0 -1.2 0\n16 0 nunchuk-accel 0 -1 0\n"
           "30 0 nunchuk-accel 0 -1.2 0\n");
    EXPECT_EQ(Run(nunchuk, 11, 16), "LLLL--");
    // Frames 17 to 29 pass unrecorded. By frame 30 the left swing began 0.57 s ago and no longer
    // switches the scaling off.
    EXPECT_EQ(Run(nunchuk, 30, 30), "U") << "with no swing before it the scaled reading is an up swing";
}

TEST_F(SwingTest, GravityEstimateFollowsTheDeviceOnlyAtRest) {
    // (0.6, -0.8) has length 1, so this is a tilted remote at rest, not a jolt. The estimate has
    // frames 2 to 6 to settle on it.
    Script("2 0 accel 0.6 -0.8 0\n8 0 accel -3 -0.8 0\n");
    Run(mote, 1, 6);
    EXPECT_NEAR(mote.vAvgAccelDown.x, 0.6f, 1e-4f);
    EXPECT_NEAR(mote.vAvgAccelDown.y, -0.8f, 1e-4f);
    EXPECT_NEAR(mote.avgOrientation.YAxis3().x, 0.6f, 1e-4f) << "the up axis of the orientation";
    const QVVector3 before = mote.vAvgAccelDown;
    Run(mote, 7, 12);
    // Compared exactly, not within a tolerance: the estimate has settled by frame 6, and the
    // strong samples from frame 8 on must not move it at all.
    EXPECT_EQ(mote.vAvgAccelDown.x, before.x) << "a swing's samples are not taken as gravity";
    EXPECT_EQ(mote.vAvgAccelDown.y, before.y);
}

TEST_F(SwingTest, PointerSmoothsJitterAndFreezesWithoutTheSensorBar) {
    Script("1 0 pointer 0 0\n6 0 pointer 0.02 0\n7 0 pointer 0.8 0\n8 0 pointer off\n");
    QVInput_EnableDPD(QVIDEV_Joy0, true);
    // Advances the raw input without UpdateController(). The smoothing therefore moves on through
    // the GetDPDPosition() calls the test makes, and their number matters.
    auto frameTo = [&](int f) {
        while (frame < f) {
            frame++;
            QVInput_Update();
        }
    };
    frameTo(5);
    ASSERT_TRUE(QVInput_HasDPDSignal(QVIDEV_Joy0));
    const QVVector3 rest = QVInput_GetDPDPosition(QVIDEV_Joy0);
    // Fills the smoothing history with the rest position, so the average expected at frame 6 has
    // two rest samples and one new one.
    for (int i = 0; i < 3; i++) mote.GetDPDPosition(true);
    EXPECT_FLOAT_EQ(mote.GetDPDPosition(true).x, rest.x);

    frameTo(6);  // a jitter of 0.01 screen units is damped
    const float p = QVInput_GetDPDPosition(QVIDEV_Joy0).x;
    ASSERT_NEAR(p - rest.x, 0.01f, 1e-5f);
    // The average of three samples is pulled toward the new one by a share that grows with the
    // distance d. A step of 0.01 gives an average of rest + 0.0033 and d = 0.0067, so the answer
    // is about rest + 0.0036.
    const float avg = (rest.x * 2 + p) / 3, d = p - avg;
    EXPECT_NEAR(mote.GetDPDPosition(true).x, avg + d * (d / 0.2f), 1e-5f);
    EXPECT_LT(mote.vLastDPDScreenPos.x - rest.x, 0.004f) << "well short of the raw 0.01";

    frameTo(7);  // a big move passes through
    // At the same scale 0.8 lands about 0.4 from rest, which makes d about 0.26. That is beyond
    // 0.2, so the share has to stop at 1 for the answer to equal the raw position.
    const float far = QVInput_GetDPDPosition(QVIDEV_Joy0).x;
    EXPECT_NEAR(mote.GetDPDPosition(true).x, far, 1e-5f);
    EXPECT_NEAR(mote.GetDPDPosition(false).x, far, 1e-5f);

    frameTo(8);
    ASSERT_FALSE(QVInput_HasDPDSignal(QVIDEV_Joy0));
    EXPECT_NEAR(mote.GetDPDPosition(true).x, far, 1e-5f) << "frozen at the last answer";
    EXPECT_NEAR(mote.GetDPDPosition(false).x, far, 1e-5f);
}

// The action mapper reads the detectors of the frame before: the actor
// updates the mapper first and the detectors after it.
class SwingActionTest : public SwingTest {
protected:
    // Runs the base setup first because the hosts must be up, then initialises both controllers
    // again with the GameInput. The link goes both ways: the input also gets pointers to the
    // controllers it reads.
    void SetUp() override {
        SwingTest::SetUp();
        input.Init(QVIDEV_Joy0);
        mote.Init(QVIDEV_Joy0, &input);
        nunchuk.Init(QVIDEV_Joy0, &input);
        input.pWiiMoteController = &mote;
        input.pNunChuckController = &nunchuk;
    }
    // The order of the updates creates the delay the tests count on: a swing detected in frame 11
    // becomes an action in frame 12.
    void Frame() {
        frame++;
        QVInput_Update();
        input.Update();
        mote.UpdateController(&actor);
        nunchuk.UpdateController(&actor);
    }
    // Reads the value stored by the last input.Update() and computes nothing, unlike
    // ControlGetState().
    float State(GameInputAction a) const { return input.m_pActionStates[a].m_fCurrState; }

    GameInput input;
};

TEST_F(SwingActionTest, SwingsBecomeActionsAndMelee) {
    Script("11 0 accel -2 -1 0\n12 0 accel 0 -1 0\n"
           "20 0 nunchuk-accel 0 1.2 0\n21 0 nunchuk-accel 0 -1 0\n"
           "30 0 press Home\n31 0 release Home\n");
    while (frame < 11) Frame();
    EXPECT_EQ(State(GIA_WiiMoteSwingLeft), 0.0f) << "read by the next frame's update";
    EXPECT_EQ(State(GIA_Melee), 0.0f);
    Frame();
    EXPECT_EQ(State(GIA_WiiMoteSwingLeft), 1.0f);
    EXPECT_EQ(State(GIA_WiiMoteSwingRight), 0.0f);
    EXPECT_EQ(State(GIA_Melee), 1.0f) << "any remote swing is a melee attack";
    EXPECT_GE(input.m_pActionStates[GIA_Melee].m_fPressedTimer, 0.0f) << "and queues a press";
    EXPECT_EQ(State(GIA_NunChukSwingDown), 0.0f);
    Frame();
    EXPECT_EQ(State(GIA_WiiMoteSwingLeft), 0.0f);

    while (frame < 21) Frame();
    // The jolt of frame 20 is already over in the samples, but its direction is what this frame's
    // input update read.
    EXPECT_EQ(State(GIA_NunChukSwingDown), 1.0f);
    EXPECT_EQ(State(GIA_Crouch), 1.0f) << "crouch and dive-roll come from the nunchuk's down swing";
    EXPECT_EQ(State(GIA_DiveRoll), 1.0f);
    EXPECT_EQ(State(GIA_Melee), 0.0f) << "the nunchuk's swing is no melee";

    while (frame < 30) Frame();
    // Without this check the zero below could simply mean that home is not mapped to crouch.
    ASSERT_NE(GameInput::defaultMapping.button[GIA_Crouch] & (1 << 14), 0) << "home is crouch's button";
    EXPECT_EQ(State(GIA_Crouch), 0.0f) << "the mapped crouch button gives way to the nunchuk's swing";
}

TEST_F(SwingActionTest, RidingAMountOnlyTheMeleeButtonAttacks) {
    TestActor mount;
    // The mount is set on the actor that Frame() hands to the detectors, so the input sees a rider
    // from the first frame on.
    actor.m_mount.hActor = &mount;
    ASSERT_EQ(actor.GetMount(), &mount);
    Script("11 0 accel -2 -1 0\n12 0 accel 0 -1 0\n20 0 press Z\n");
    while (frame < 12) Frame();
    EXPECT_EQ(State(GIA_WiiMoteSwingLeft), 1.0f);
    EXPECT_EQ(State(GIA_Melee), 0.0f);
    while (frame < 20) Frame();
    ASSERT_NE(GameInput::defaultMapping.button[GIA_Melee] & (1 << 15), 0) << "z is melee's button";
    // Pressed and visible in the same frame: buttons are sampled before input.Update() and lack
    // the swings' delay of one frame.
    EXPECT_EQ(State(GIA_Melee), 1.0f);
    // `mount` is a local and the actor a fixture member that outlives it, so the pointer is
    // cleared while the mount still exists.
    actor.m_mount.hActor = nullptr;
}

// A rider whose mount may hover on its jet pack.
class JetRider : public TestActor {
public:
    bool jetMount = false;
    bool MountHoversOnJetPack() const override { return jetMount; }
};

TEST_F(SwingActionTest, OnAMountTheRemotesOwnButtonsJumpAndSprint) {
    // Held: a and z from frame 2, a and b from frame 4, a, b and home from frame 6.
    Script("2 0 press A\n2 0 press Z\n4 0 release Z\n4 0 press B\n6 0 press Home\n");
    // The masks are compared whole: a is not part of jump's mapping, so a jump while only a and z
    // are held must come from the mount rule.
    ASSERT_EQ(GameInput::defaultMapping.button[GIA_Jump], 1 << 14) << "home jumps";
    ASSERT_EQ(GameInput::defaultMapping.button[GIA_Sprint], 1 << 13) << "minus sprints";
    ASSERT_EQ(GameInput::defaultMapping.button[GIA_Force], 1 << 12) << "a is force";
    JetRider rider;
    TestActor mount;
    PlayerSettings* settings = PlayerInfo::GetPlayerSettings();
    struct Case {
        // Rows must be sorted by frame, as the loop can only move forward. Rows of the same frame
        // share the held buttons and differ in the flags alone.
        int frame;
        bool mounted, jetMount, blaster;
        float jump, sprint, force;
    } cases[] = {
        {3, false, false, false, 0, 0, 1},  // on foot: the mapping alone
        {3, true, false, false, 1, 1, 1},   // a jumps, z sprints; force keeps its button
        {3, true, false, true, 1, 0, 1},    // with the blaster b sprints
        {5, true, false, true, 1, 1, 1},
        {5, true, false, false, 1, 0, 1},   // without it b does not
        {5, true, true, false, 0, 0, 1},    // a mount on its jet pack keeps the mapping
        {7, true, true, false, 1, 0, 1},
    };
    for (const Case& c : cases) {
        while (frame < c.frame) Frame();
        // Set after Frame(), which updates the remote for `actor`, not for the rider.
        mote.pOwner = &rider;
        rider.m_mount.hActor = c.mounted ? &mount : nullptr;
        rider.jetMount = c.jetMount;
        settings->bWiiBlaster[0] = c.blaster;
        const std::string what = "frame " + std::to_string(c.frame) + (c.mounted ? " mounted" : "") +
                                 (c.jetMount ? " jet" : "") + (c.blaster ? " blaster" : "");
        // ControlGetState() evaluates owner, mount and settings at the call, so changed flags take
        // effect without another frame.
        EXPECT_EQ(input.ControlGetState(GIA_Jump), c.jump) << what;
        EXPECT_EQ(input.ControlGetState(GIA_Sprint), c.sprint) << what;
        EXPECT_EQ(input.ControlGetState(GIA_Force), c.force) << what;
    }
    // With the mount off its jet pack, the held a would jump as in the earlier rows, so a zero can
    // be put down to the ratings screen.
    rider.jetMount = false;
    displayRatingsScreen = true;
    EXPECT_EQ(input.ControlGetState(GIA_Jump), 0.0f) << "nothing while the ratings screen shows";
    displayRatingsScreen = false;
    // The settings and the screen flag live outside the fixture and would carry over into later
    // tests.
    settings->bWiiBlaster[0] = false;
    rider.m_mount.hActor = nullptr;
}

TEST_F(SwingActionTest, WithoutAnOwnerTheSwingActionsStayZero) {
    Script("2 0 accel -2 -1 0\n");
    Frame();
    Frame();
    mote.pOwner = nullptr;  // detectors not updated for an actor yet
    input.Update();
    // Shows that a swing was there to be read, so the zero below comes from the missing owner.
    EXPECT_EQ(mote.GetSwingDirection(), SD_Left);
    EXPECT_EQ(State(GIA_WiiMoteSwingLeft), 0.0f);
}

}  // namespace

namespace {

// The alternative detector, run by hand after ten frames at rest: a jolt
// whose z rises 1.5 above the gravity estimate is a swing, its direction
// from the largest gravity-removed axis; the remote needs its ability bit.
TEST_F(SwingTest, AlternativeDetectorTakesARiseOfTheDeviationAsASwing) {
    struct Case {
        const char* name;
        // The up row needs y = -3.5: with gravity's -1 removed, 2.5 remains, more than z's 1.5. A
        // y of -2 would leave 1, and z would be the largest axis.
        const char* jolt;  // frame 11
        bool remote;
        unsigned long long abilities;
        SwingDirection expect;
    } const cases[] = {
        {"a remote jolted left", "11 0 accel -2 -1 1.5\n", true, 0x4000, SD_Left},
        {"a remote jolted right", "11 0 accel 2 -1 1.5\n", true, 0x4000, SD_Right},
        {"a remote jolted up", "11 0 accel 0 -3.5 1.5\n", true, 0x4000, SD_Up},
        {"a remote without the ability bit", "11 0 accel -2 -1 1.5\n", true, 0, SD_None},
        {"a nunchuk jolted left", "11 0 nunchuk-accel -2 -1 1.5\n", false, 0, SD_Left},
        {"a small rise is no swing", "11 0 accel -0.3 -1 0.5\n", true, 0x4000, SD_None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        frame = 0;
        // The cast gives both branches a common type; WiiMote and NunChuck are separate classes
        // and the conditional could not combine them otherwise.
        WiiController& device = c.remote ? static_cast<WiiController&>(mote) : nunchuk;
        device.controlAbilities = c.abilities;
        Script(c.jolt);
        for (int f = 1; f <= 11; f++) {
            QVInput_Update();
            // Called directly in place of UpdateController(), so the regular detector never runs
            // and GetSwingDirection() stays at none.
            device.DetectSwingDirection();
            if (f == 10) {
                EXPECT_EQ(device.eLastSwingDirection, SD_None);
                EXPECT_FLOAT_EQ(device.fMaxCentrifugal, 0.45f) << "at rest the threshold falls to its floor";
            }
        }
        EXPECT_EQ(device.eLastSwingDirection, c.expect);
        EXPECT_EQ(device.bSwingInProgress, c.expect != SD_None);
        if (c.expect != SD_None) {
            EXPECT_FLOAT_EQ(device.fDelayAfterSwingTimer, 0.3f);
            // The threshold rises from its floor of 0.45 to the jolt's own 1.5. The checks follow
            // the detecting call directly, before another frame can change the timers.
            EXPECT_FLOAT_EQ(device.fMaxCentrifugal, 1.5f);
            EXPECT_EQ(device.fTimerSinceSwing, 0.0f);
        }
        EXPECT_EQ(device.GetSwingDirection(), SD_None) << "the frame's detector reports nothing of it";
    }
}

}  // namespace
