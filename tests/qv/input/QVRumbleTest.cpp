/*
 * Steps a host-controlled clock through the vibration alarm's 10 ms period and checks when the
 * motors switch. Requests set an amount per remote, ticks turn that amount into on and off states,
 * and the tests read both the current state and the log of motor calls. Log sizes are compared as
 * absolute counts, so each test relies on SetUp leaving the log empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/input/QVInput.h"
#include "qv/input/QVRumble.h"
#include "qv/core/QVCommandLine.h"
#include "support/TestInputHosts.h"

namespace {

const OSTime kTick = OS_TIMER_CLOCK / 100;  // the vibration alarm's 10 ms

class Rumble : public ::testing::Test {
protected:
    void SetUp() override {
        TestInputHosts_Start();
    }
    void TearDown() override {
        TestInputHosts_Stop();
    }
    // Runs n alarm ticks and returns, per tick (1-based), remote 0's motor
    // state after it.
    std::vector<bool> Ticks(int n, int remote = 0) {
        std::vector<bool> on;
        for (int i = 0; i < n; i++) {
            // One period at a time, so a pulse lasting a single tick is seen; one jump of n ticks
            // would show only the final state.
            OSHostAdvanceTime(kTick);
            on.push_back(WPADHostMotorOn(remote));
        }
        return on;
    }
};

TEST_F(Rumble, QuarterAmountSwitchesTheMotorOnEveryFourthTick) {
    // The amount adds up per tick: 0.25, 0.5, 0.75, 1.0, so the motor first runs on tick 4 and the
    // sum starts again.
    QVInput_Vibrate(QVIDEV_Joy0, 0.25f, 0.0f);
    EXPECT_EQ(Ticks(9), (std::vector<bool>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    // The platform is called only on changes: on at 4, off at 5, on at 8, off at 9.
    ASSERT_EQ(WPADHostMotorLog().size(), 4u);
    EXPECT_TRUE(WPADHostMotorLog()[0].on);
    EXPECT_FALSE(WPADHostMotorLog()[1].on);
    EXPECT_EQ(WPADHostMotorLog()[2].time - WPADHostMotorLog()[0].time, 4 * kTick);
    EXPECT_FALSE(WPADHostMotorOn(1));
}

TEST_F(Rumble, AmountAboveOneStaysOnAndNegativeDelays) {
    QVInput_Vibrate(QVIDEV_Joy0, 1.5f, 0.0f);
    EXPECT_EQ(Ticks(3), (std::vector<bool>{1, 1, 1}));
    EXPECT_EQ(WPADHostMotorLog().size(), 1u);
    // Both amounts are negative because the larger one counts; with 0 as the second, nothing would
    // be subtracted.
    QVInput_Vibrate(QVIDEV_Joy0, -0.5f, -0.5f);
    Ticks(2);  // accumulator 0 -> -0.5 -> -1
    QVInput_Vibrate(QVIDEV_Joy0, 0.5f, 0.0f);
    // From -1 the sum goes -0.5, 0, 0.5, 1, so the motor waits until the fourth tick.
    EXPECT_EQ(Ticks(4), (std::vector<bool>{0, 0, 0, 1}));
}

TEST_F(Rumble, BurstRunsForItsDurationAndIgnoresASecondOne) {
    QVInput_AddVibration(QVIDEV_Joy0, 1.0f, 0.04f);
    std::vector<bool> first = Ticks(2);
    QVInput_AddVibration(QVIDEV_Joy0, 1.0f, 1.0f);  // ignored: the first has time left
    std::vector<bool> rest = Ticks(4);
    first.insert(first.end(), rest.begin(), rest.end());
    // 0.04 s is four ticks. Had the second burst replaced the first, all six ticks would be on.
    EXPECT_EQ(first, (std::vector<bool>{1, 1, 1, 1, 0, 0}));
}

TEST_F(Rumble, AllRemotesTakeTheLargerAmount) {
    QVInput_Vibrate(QVIDEV_JoyAll, 0.2f, 0.7f);
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(QVInput_HostVibrationAmount(i), 0.7f);
    // A device that names no remote changes nothing.
    QVInput_Vibrate(QVIDEV_Max, 0.0f, 0.0f);
    QVInput_Vibrate((QVInputDevices)-3, 0.0f, 0.0f);
    QVInput_AddVibration(QVIDEV_Max, 1.0f, 1.0f);
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(QVInput_HostVibrationAmount(i), 0.7f);
    // The console's vibration setting off makes every amount 0.
    WPADHostSetMotorEnabled(false);
    QVInput_Vibrate(QVIDEV_Joy2, 1.0f, 1.0f);
    // Remote 2 held 0.7 before, so a call that was merely skipped would fail here.
    EXPECT_EQ(QVInput_HostVibrationAmount(2), 0.0f);
}

TEST_F(Rumble, RumbleSwitchedOffOnTheCommandLineChangesNothing) {
    char off[] = "Rumble-";  // parsing edits the text: a fresh copy each run
    System_InitCommandLineArgs(off);
    QVInput_Vibrate(QVIDEV_JoyAll, 1.0f, 0.0f);
    EXPECT_EQ(QVInput_HostVibrationAmount(0), 0.0f);
    // Bursts do not look at the switch; their callers do.
    QVInput_AddVibration(QVIDEV_Joy0, 1.0f, 0.02f);
    EXPECT_EQ(Ticks(1), (std::vector<bool>{1}));
    static char none[] = "";
    System_InitCommandLineArgs(none);
    QVInput_Vibrate(QVIDEV_Joy0, 0.5f, 0.0f);
    EXPECT_EQ(QVInput_HostVibrationAmount(0), 0.5f);
}

TEST_F(Rumble, PausesNestAndExtraUnpausesStayAtZero) {
    QVInput_Vibrate(QVIDEV_Joy0, 1.0f, 0.0f);
    Ticks(1);
    ASSERT_TRUE(WPADHostMotorOn(0));
    QVInput_PauseVibration();
    // No tick has run since the pause: the motor must stop at once, not at the next alarm.
    EXPECT_FALSE(WPADHostMotorOn(0));
    QVInput_PauseVibration();
    QVInput_UnpauseVibration();
    EXPECT_EQ(Ticks(2), (std::vector<bool>{0, 0}));
    QVInput_UnpauseVibration();
    EXPECT_EQ(Ticks(1), (std::vector<bool>{1}));
    // A third unpause against two pauses. At level -1, the next pause would only reach 0.
    QVInput_UnpauseVibration();
    EXPECT_EQ(QVInput_HostVibrationPauseLevel(), 0);
}

TEST_F(Rumble, QVRumblePauseAndResetStopEveryRemote) {
    QVInput_Vibrate(QVIDEV_JoyAll, 1.0f, 0.0f);
    QVRumble_Pause();
    EXPECT_TRUE(vibrationPaused);
    for (int i = 0; i < 4; i++) EXPECT_EQ(QVInput_HostVibrationAmount(i), 0.0f);
    QVRumble_Resume();
    EXPECT_FALSE(vibrationPaused);
    // Gives remote 1 a nonzero amount again, so the zero after the push means something.
    QVInput_Vibrate(QVIDEV_Joy1, 1.0f, 0.0f);
    QVRumble_Push();
    EXPECT_EQ(QVInput_HostVibrationAmount(1), 0.0f);
}

TEST_F(Rumble, AlarmStopsWithTheModule) {
    QVInput_Vibrate(QVIDEV_Joy0, 1.0f, 0.0f);
    // Stopped before the first tick, at which an amount of 1 would have logged a call.
    QVInput_DeinitModule();
    Ticks(3);
    EXPECT_TRUE(WPADHostMotorLog().empty());
    QVInput_InitModule();
}

}  // namespace
