/*
 * Tests the input module against scripted remotes. A script line holds a frame number, a remote
 * number and a command; a test then runs frames, each one an input update followed by the dispatch
 * of its events, and compares the state queries, the pointer and the events with what the script
 * did in that frame. Much of it is about time: how long a silent remote or a missing nunchuk still
 * counts as there, and how many frames a pointer takes to switch. The module is global, so the
 * fixture starts and stops it around each test.
 */
#include "qv/input/QVInput.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/system/System.h"
#include "support/TestInputHosts.h"

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        OSHostReset();
        WPADHostReset();
        // Pending power changes the answer of QVInput_GetStatus, so these flags must be clear
        // before a test starts.
        gSystemPowerOff = gSystemReset = false;
        QVInput_InitModule();
    }
    void TearDown() override {
        TestInputHosts_Stop();
    }
    void Script(const char* text) {
        std::string error;
        ASSERT_TRUE(WPADHostLoadScript(text, &error)) << error;
    }
    // One frame: the input update and the event dispatch.
    void Frame() {
        // The update gathers the frame's events and the dispatch hands them out, so the order
        // matters: the other way round, receivers would run a frame late.
        QVInput_Update();
        QVInput_DespatchEvents();
    }
};

const int kA = 12;      // remote A
const int kRight = 5;   // remote Right
const int kStickY = 17;
const int kStickX = 18;

TEST_F(Input, HeldButtonIsPressedOnlyOnItsFirstFrame) {
    Script("1 0 connect\n3 0 press A\n6 0 release A\n");
    std::vector<std::string> seen;
    for (int f = 1; f <= 7; f++) {
        Frame();
        // Starts at -1, which is no button value, so that a call that does not write it shows up
        // in the text.
        float prev = -1;
        float v = QVInput_GetState(kA, QVIDEV_Joy0, &prev, nullptr);
        // An entry is the frame, the state now, the state before, then P or R: "3:10P" is frame 3,
        // down now, up before, pressed.
        seen.push_back(std::to_string(f) + ":" + std::to_string((int)v) + std::to_string((int)prev) +
                       (QVInput_Pressed(kA, QVIDEV_Joy0) ? "P" : "") + (QVInput_Released(kA, QVIDEV_Joy0) ? "R" : ""));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1:00", "2:00", "3:10P", "4:11", "5:11", "6:01R", "7:00"}));
}

TEST_F(Input, AllRemotesQueryTakesTheFirstActiveRemote) {
    Script("1 0 connect\n1 1 connect\n1 2 connect\n"
           "2 2 press A\n"
           "3 1 press Right\n4 1 release Right\n");
    Frame();
    Frame();
    float prev = -1;
    // Remotes 0 and 1 are connected but idle, so the answer has to come from remote 2, which holds
    // A.
    EXPECT_EQ(QVInput_GetState(kA, QVIDEV_JoyAll, &prev, nullptr), 1.0f);
    EXPECT_EQ(prev, 0.0f);
    EXPECT_TRUE(QVInput_Pressed(kA, QVIDEV_JoyAll));
    Frame();
    EXPECT_TRUE(QVInput_Pressed(kRight, QVIDEV_JoyAll));
    Frame();
    // Remote 0 is idle; remote 1's release is what the all-remotes query sees.
    EXPECT_TRUE(QVInput_Released(kRight, QVIDEV_JoyAll));
    // A control number that does not exist gives 0 and also clears the previous value.
    EXPECT_EQ(QVInput_GetState(99, QVIDEV_JoyAll, &prev, nullptr), 0.0f);
    EXPECT_EQ(prev, 0.0f);
}

TEST_F(Input, SilentRemoteStaysPresentNineteenFramesWithButtonsHeld) {
    Script("1 0 connect\n1 0 press B\n2 0 disconnect\n30 0 connect\n");
    Frame();
    // Frames 2 to 20 are the nineteen silent ones. The last record is kept through them, so a
    // short loss of contact does not look like letting go of the button.
    for (int f = 2; f <= 20; f++) {
        Frame();
        ASSERT_EQ(QVInput_GetStatus(QVIDEV_Joy0), 0) << "frame " << f;
        float prev = 0;
        ASSERT_EQ(QVInput_GetState(11, QVIDEV_Joy0, &prev, nullptr), 1.0f) << "frame " << f;
        // The previous value is 1 as well, so the repeated record does not count as a new press.
        ASSERT_EQ(prev, 1.0f);
        ASSERT_FALSE(QVInput_Pressed(11, QVIDEV_Joy0));
        EXPECT_EQ(QVInput_GetAccelerationSampleCount(QVIDEV_Joy0), 1);
    }
    Frame();  // the 20th silent frame
    EXPECT_EQ(QVInput_GetStatus(QVIDEV_Joy0), 2);
    // Once the remote is given up its buttons read as up, even though no release ever came.
    EXPECT_EQ(QVInput_GetState(11, QVIDEV_Joy0, nullptr, nullptr), 0.0f);
    // The other three remotes never sent anything and have run out of their own grace by now, so
    // no remote is left for the combined query.
    EXPECT_EQ(QVInput_GetStatus(QVIDEV_JoyAll), 2);
    // Frames 22 to 29 stay silent; samples again at the script's frame 30
    // make the remote present in that very frame.
    for (int f = 22; f <= 29; f++) {
        Frame();
        ASSERT_EQ(QVInput_GetStatus(QVIDEV_Joy0), 2) << "frame " << f;
    }
    Frame();
    EXPECT_EQ(QVInput_GetStatus(QVIDEV_Joy0), 0);
}

TEST_F(Input, RemotesCountAsPresentForNineteenFramesAfterStartUp) {
    // No script is loaded: remotes get the same nineteen frames after start-up, which gives them
    // time to connect before the game complains.
    for (int f = 1; f <= 19; f++) {
        Frame();
        ASSERT_EQ(QVInput_GetStatus(QVIDEV_Joy3), 0) << "frame " << f;
    }
    Frame();
    EXPECT_EQ(QVInput_GetStatus(QVIDEV_Joy3), 2);
    // While power is pending every remote counts as present.
    gSystemPowerOff = true;
    EXPECT_EQ(QVInput_GetStatus(QVIDEV_Joy3), 0);
    gSystemPowerOff = false;
}

TEST_F(Input, FrameRecordAveragesGoodSamplesAndTakesButtonsFromTheOldest) {
    // Four samples a frame with accelerometer x 0, 3, 6, 9 (oldest first);
    // the newest one is bad.
    Script("1 0 connect\n1 0 samples 4\n1 0 accel 0 -1 0\n1 0 accel-step 3 0 0\n1 0 newest-error -1\n"
           "2 0 press A\n");
    Frame();
    Frame();
    EXPECT_EQ(QVInput_GetAccelerationSampleCount(QVIDEV_Joy0), 4);
    KPADStatus* buf = QVInput_GetKPADStatusInternal(0);
    ASSERT_NE(buf, nullptr);
    // This buffer runs newest first, the reverse of the order QVInput_GetAccelerationSample uses
    // below.
    EXPECT_EQ(buf[0].acc.x, 9.0f);  // newest first
    EXPECT_EQ(buf[0].wpad_err, -1);
    // The press came with the frame's oldest sample, which the record keeps.
    EXPECT_TRUE(QVInput_Pressed(kA, QVIDEV_Joy0));
    QVVector3 acc;
    EXPECT_TRUE(QVInput_GetAcceleration(QVIDEV_Joy0, &acc));
    // (0 + 3 + 6) / 3. With the bad sample's 9 included it would be 4.5.
    EXPECT_FLOAT_EQ(acc.x, 3.0f);  // mean of 0, 3, 6
    EXPECT_FLOAT_EQ(acc.y, -1.0f);
    // Samples run oldest first.
    EXPECT_TRUE(QVInput_GetAccelerationSample(QVIDEV_Joy0, 0, &acc));
    EXPECT_EQ(acc.x, 0.0f);
    EXPECT_TRUE(QVInput_GetAccelerationSample(QVIDEV_Joy0, 3, &acc));
    EXPECT_EQ(acc.x, 9.0f);
    // Four samples have the indexes 0 to 3. Past them the call fails and also overwrites the 9
    // left in x.
    EXPECT_FALSE(QVInput_GetAccelerationSample(QVIDEV_Joy0, 4, &acc));
    EXPECT_EQ(acc.x, 0.0f);
    EXPECT_FALSE(QVInput_GetAcceleration2Sample(QVIDEV_Joy0, 0, &acc));  // no nunchuk
    // Remote 2 was never connected but is still within its start-up grace, so what is ruled out is
    // just a reading from a remote that counts as absent.
    EXPECT_FALSE(QVInput_GetAcceleration(QVIDEV_Joy2, &acc) && QVInput_GetStatus(QVIDEV_Joy2) != 0);
    EXPECT_FALSE(QVInput_GetAcceleration(QVIDEV_Keyboard, &acc));
    EXPECT_EQ(acc.y, -1.0f);
}

// A raw stick position and the value that the module should make of it.
struct StickCase {
    float in;
    float out;
};

// Lets the test framework print a failing case as numbers instead of raw bytes.
void PrintTo(const StickCase& c, std::ostream* os) { *os << c.in << " -> " << c.out; }

class InputStick : public Input, public ::testing::WithParamInterface<StickCase> {};

TEST_P(InputStick, NunchukStickPassesClampAndDeadZone) {
    std::string s = "1 0 connect\n1 0 extension nunchuk\n1 0 stick " + std::to_string(GetParam().in) + " 0\n";
    Script(s.c_str());
    Frame();
    // Up to 0.075 the stick reads 0. Beyond that the rest is stretched over the full range, so
    // there is no jump at the edge: 0.5 gives 0.425 / 0.925 = 0.459 and 1.0 still gives 1.0.
    // Positions outside -1 to 1, such as -1.2, are clamped.
    EXPECT_NEAR(QVInput_GetState(kStickX, QVIDEV_Joy0, nullptr, nullptr), GetParam().out, 1e-6);
    EXPECT_TRUE(QVInput_NunchukAttached(QVIDEV_Joy0));
}

INSTANTIATE_TEST_SUITE_P(Cases, InputStick,
                         ::testing::Values(StickCase{0.05f, 0.0f}, StickCase{-0.07f, 0.0f},
                                           StickCase{0.5f, (0.5f - 0.075f) / 0.925f},
                                           StickCase{-0.5f, (-0.5f + 0.075f) / 0.925f}, StickCase{-1.2f, -1.0f},
                                           StickCase{1.0f, 1.0f}));

TEST_F(Input, StickReadsNunchukElseClassicElseZero) {
    Script("1 0 connect\n1 0 stick 0 0.5\n"
           "2 0 extension classic\n2 0 rstick 0.8 0\n"
           "3 0 extension none\n");
    Frame();
    // The script moves the stick from frame 1, but without an extension there is none to read, so
    // the answer is 0.
    EXPECT_EQ(QVInput_GetState(kStickY, QVIDEV_Joy0, nullptr, nullptr), 0.0f);
    Frame();
    EXPECT_TRUE(QVInput_ClassicAttached(QVIDEV_Joy0));
    EXPECT_NEAR(QVInput_GetState(kStickY, QVIDEV_Joy0, nullptr, nullptr), (0.5f - 0.075f) / 0.925f, 1e-6);
    // Control 35 follows the classic controller's right stick, with the same dead zone: 0.725 /
    // 0.925 = 0.784.
    EXPECT_NEAR(QVInput_GetState(35, QVIDEV_Joy0, nullptr, nullptr), (0.8f - 0.075f) / 0.925f, 1e-6);
    Frame();
    EXPECT_FALSE(QVInput_ClassicAttached(QVIDEV_Joy0));
    EXPECT_EQ(QVInput_GetState(kStickY, QVIDEV_Joy0, nullptr, nullptr), 0.0f);
}

TEST_F(Input, ClassicButtonsReadFromTheClassicWord) {
    Script("1 0 connect\n1 0 extension classic\n2 0 press cA\n");
    Frame();
    Frame();
    EXPECT_TRUE(QVInput_Pressed(23, QVIDEV_Joy0));  // classic A
    // The two A buttons are separate controls; pressing the classic one must not set off the
    // remote's.
    EXPECT_FALSE(QVInput_Pressed(kA, QVIDEV_Joy0));
}

TEST_F(Input, NunchukCountsAsAttachedUntilMissingThirtyOneFrames) {
    Script("1 0 connect\n");
    // No nunchuk is ever plugged in. It counts as attached from the start and needs 31 frames in a
    // row without one to be given up, so a brief dropout is not reported.
    for (int f = 1; f <= 30; f++) {
        Frame();
        ASSERT_TRUE(QVInput_NunchukAttached(QVIDEV_Joy0)) << "frame " << f;
    }
    Frame();
    EXPECT_FALSE(QVInput_NunchukAttached(QVIDEV_Joy0));
}

TEST_F(Input, PointerIsWantedWhileRequestsOutnumberReleases) {
    Script("1 0 connect\n1 0 pointer 0.5 -0.5\n");
    Frame();  // information request goes out
    Frame();  // its answer: battery known
    EXPECT_EQ(QVInput_GetBatteryLevel(QVIDEV_Joy0), 4);
    QVInput_EnableDPD(QVIDEV_Joy0, true);
    QVInput_EnableDPD(QVIDEV_Joy0, true);
    // Two requests less one release leave one, so the pointer is still wanted.
    QVInput_EnableDPD(QVIDEV_Joy0, false);
    Frame();  // the switch starts
    EXPECT_FALSE(QVInput_DPDEnabled(QVIDEV_Joy0));
    Frame();  // and finishes
    EXPECT_TRUE(QVInput_DPDEnabled(QVIDEV_Joy0));
    EXPECT_TRUE(QVInput_HasDPDSignal(QVIDEV_Joy0));
    QVVector3 pos = QVInput_GetDPDPosition(QVIDEV_Joy0);
    // The pointer's range of -1 to 1 becomes 0 to 1: (0.5 + 1) / 2 = 0.75 and (-0.5 + 1) / 2 =
    // 0.25.
    EXPECT_FLOAT_EQ(pos.x, 0.75f);
    EXPECT_FLOAT_EQ(pos.y, 0.25f);
    QVVector3 up = QVInput_GetDPDUpDirection(QVIDEV_Joy0);  // horizon (1, 0) by default
    EXPECT_FLOAT_EQ(up.x, 0.0f);
    EXPECT_FLOAT_EQ(up.y, -1.0f);
    Frame();
    EXPECT_TRUE(QVInput_DPDEnabled(QVIDEV_Joy0));
    // The last request is given back and the count is 0; switching off takes two frames, as
    // switching on did.
    QVInput_EnableDPD(QVIDEV_Joy0, false);
    Frame();
    Frame();
    EXPECT_FALSE(QVInput_DPDEnabled(QVIDEV_Joy0));
    EXPECT_FALSE(QVInput_HasDPDSignal(QVIDEV_Joy0));
}

TEST_F(Input, PointerAskedForWhileTheRemoteIsSilentSwitchesOnOnceItIsBack) {
    Script("1 0 connect\n3 0 disconnect\n10 0 connect\n10 0 pointer 0 0\n");
    Frame();
    Frame();
    Frame();  // silent, but still present
    // Asked for in the grace period, so the module accepts it for a remote that cannot answer and
    // has to keep the wish until it can.
    QVInput_EnableDPD(QVIDEV_Joy0, true);
    for (int f = 4; f <= 9; f++) Frame();  // the switch cannot reach the remote
    EXPECT_FALSE(QVInput_DPDEnabled(QVIDEV_Joy0));
    for (int f = 10; f <= 14; f++) Frame();
    EXPECT_TRUE(QVInput_DPDEnabled(QVIDEV_Joy0));
    EXPECT_TRUE(QVInput_HasDPDSignal(QVIDEV_Joy0));
}

TEST_F(Input, RemoteBeyondTheMaximumIsDisconnected) {
    // Remotes 0 and 1 are within a maximum of two, so remote 2 is sent away once and remote 1
    // stays.
    QVInput_SetMaxControllers(2);
    Script("1 2 connect\n1 1 connect\n");
    Frame();
    EXPECT_EQ(WPADHostDisconnectCount(2), 1);
    EXPECT_EQ(WPADHostDisconnectCount(1), 0);
}

// Collects what one receiver is given. pass is the answer returned to the module and decides
// whether receivers further down the chain get the event.
struct Recorder {
    std::vector<QVInputEvent> events;
    bool pass = true;
};

bool Record(QVInputEvent* e, void* user) {
    Recorder* r = (Recorder*)user;
    // Stores a copy, so the list does not depend on how long the module keeps its event.
    r->events.push_back(*e);
    return r->pass;
}

TEST_F(Input, EventsReachReceiversByMaskAndAFalseAnswerStopsThem) {
    Script("1 0 connect\n2 0 press A\n2 0 extension nunchuk\n2 0 stick 1 0\n");
    Recorder first, second;
    // Head of the chain is the last added.
    ASSERT_NE(QVInput_AddReceiver(Record, 1u << (2 + 0), &second), nullptr);
    QVInputReceiver* head = QVInput_AddReceiver(Record, 2u, &first);
    ASSERT_NE(head, nullptr);
    Frame();
    // Frame 1: every device counts as attached at start.
    ASSERT_FALSE(first.events.empty());
    EXPECT_EQ(first.events[0].type, QVIEVENT_DeviceAttached);
    first.events.clear();
    second.events.clear();
    Frame();
    bool sawStick = false;
    for (const QVInputEvent& e : first.events) {
        EXPECT_NE(e.type, QVIEVENT_Control1);  // no button mask bits
        if (e.type == QVIEVENT_Stick && e.device == 0) sawStick = e.value == 1.0f;
    }
    EXPECT_TRUE(sawStick);
    bool sawA = false;
    for (const QVInputEvent& e : second.events)
        if (e.type == QVIEVENT_Control1 && e.control == kA && e.value == 1.0f) sawA = true;
    EXPECT_TRUE(sawA);
    // Events are dispatched once per input update.
    second.events.clear();
    // No update has run since the last dispatch, so there is nothing left to hand out.
    QVInput_DespatchEvents();
    EXPECT_TRUE(second.events.empty());
    // A receiver that answers false keeps the event from those after it.
    first.pass = false;
    first.events.clear();
    QVInputEvent attached = {QVIEVENT_DeviceAttached, 0, 0, 1, 0, 0};
    // Sent directly, without waiting for a dispatch. It reaches first, the head of the chain,
    // whose false answer keeps it from second.
    QVInput_SendEvent(&attached);
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_TRUE(second.events.empty());
    // With the head removed the same event reaches second, and the count of first stays at 1.
    QVInput_RemoveReceiver(head);
    QVInput_SendEvent(&attached);
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_EQ(second.events.size(), 1u);
}

TEST_F(Input, ReceiverPoolHoldsSix) {
    Recorder r;
    // The same function and data may be added repeatedly, and a receiver with an empty mask takes
    // a place too. Once the pool is full the next request gets null.
    for (int i = 0; i < QVINPUT_MAX_RECEIVERS; i++) ASSERT_NE(QVInput_AddReceiver(Record, 0, &r), nullptr);
    EXPECT_EQ(QVInput_AddReceiver(Record, 0, &r), nullptr);
}

}  // namespace
