#include "SoundFixture.h"

#include <atomic>
#include <thread>

namespace {

using SoundSpeakerTest = SoundFixture;

TEST_F(SoundSpeakerTest, RemoteSpeakerPlaysAfterSwitchOnAndPausesNest) {
    ASSERT_EQ(Load(Bank({{"beep", Tone(32000, 800, 12000), 32000, true}})), 1);
    EXPECT_EQ(Sound_WiimotePlay(1, 1, nullptr, nullptr, 1, 1), 0);  // no speaker on yet
    WPADHostSetConnected(1, true);
    testing::internal::CaptureStdout();
    QVSound_ControllerConnectCallback(1, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Chan[1] is ready"), std::string::npos);
    EXPECT_TRUE(WPADHostSpeakerPlaying(1));
    EXPECT_FALSE(WPADHostSpeakerMuted(1));
    EXPECT_EQ(Sound_WiimotePlay(4, 1, nullptr, nullptr, 1, 1), 0);
    EXPECT_EQ(Sound_WiimotePlay(1, 2, nullptr, nullptr, 1, 1), 0);

    s32 h = Sound_WiimotePlay(1, 1, nullptr, nullptr, 0.5f, 1);
    ASSERT_NE(h, 0);
    EXPECT_EQ(g_soundsPlayingOnRemote[1], 1);
    EXPECT_EQ(VoiceOf(h)->rmtMix.vMain1, 16384);
    int before = WPADHostSpeakerPackets(1);
    Run(96);
    int sent = WPADHostSpeakerPackets(1) - before;
    EXPECT_GE(sent, 12);  // 150 packets a second
    EXPECT_LE(sent, 15);
    EXPECT_EQ(WPADHostSpeakerBytes(1), 20 * WPADHostSpeakerPackets(1));
    for (int i = 0; i < 2 * AX_SAMPLES_PER_FRAME; i++) ASSERT_EQ(AXHostLastFrame()[i], 0);  // not on the television

    Sound_PauseControllerSpeakers();
    Sound_PauseControllerSpeakers();
    EXPECT_FALSE(Sound_IsVoicePlaying(h));
    EXPECT_EQ(g_soundsPlayingOnRemote[1], 0);
    int paused = WPADHostSpeakerPackets(1);
    Sound_UnpauseControllerSpeakers();
    Run(64);
    EXPECT_EQ(WPADHostSpeakerPackets(1), paused);
    testing::internal::CaptureStdout();
    Sound_UnpauseControllerSpeakers();
    testing::internal::GetCapturedStdout();
    h = Sound_WiimotePlay(1, 1, nullptr, nullptr, 1, 1);
    ASSERT_NE(h, 0);
    Run(64);
    EXPECT_GT(WPADHostSpeakerPackets(1), paused);
    // A disconnection leaves the remote not ready: nothing more is sent.
    WPADHostSetConnected(1, false);
    QVSound_ControllerConnectCallback(1, -1);
    int last = WPADHostSpeakerPackets(1);
    Run(64);
    EXPECT_EQ(WPADHostSpeakerPackets(1), last);
}

TEST_F(SoundSpeakerTest, DroppedSpeakerVoiceLeavesTheRemoteCount) {
    ASSERT_EQ(Load(Bank("s", 1, 4000, true)), 1);
    WPADHostSetConnected(0, true);
    testing::internal::CaptureStdout();
    QVSound_ControllerConnectCallback(0, 0);
    testing::internal::GetCapturedStdout();
    s32 w = Sound_WiimotePlay(0, 1, nullptr, nullptr, 1, 1);
    ASSERT_NE(w, 0);
    for (int i = 1; i < SOUND_MAX_VOICES; i++) ASSERT_NE(Sound_Play2D(1, 1, 1, 0, nullptr, nullptr, false), -1);
    // Every record is taken; the dialogue voice takes back the first ordinary one.
    for (int i = 0; i < SOUND_MAX_VOICES && Sound_IsVoicePlaying(w); i++) {
        s32 d = Sound_DialoguePlay2D(1, nullptr, nullptr, false);
        ASSERT_NE(d, -1);
    }
    EXPECT_FALSE(Sound_IsVoicePlaying(w));
    EXPECT_EQ(g_soundsPlayingOnRemote[0], 0);
}

// The speaker alarm and the audio frame run in alarm context while the main
// thread plays, stops, pauses and changes the reverb: a second thread fires
// the alarms here as the timer thread does in a real-time run. A
// ThreadSanitizer build of this test shows any state shared without the
// interrupt lock.
TEST_F(SoundSpeakerTest, AlarmsRunBesideTheMainThreadWithoutRaces) {
    ASSERT_EQ(Load(Bank({{"beep", Tone(3200, 800, 12000), 32000, true}})), 1);
    WPADHostSetConnected(2, true);
    QVSound_ControllerConnectCallback(2, 0);
    std::atomic<bool> stop{false};
    std::thread timer([&] {
        for (int i = 0; i < 4000 && !stop.load(); i++) OSHostAdvanceTime(OSMicrosecondsToTicks(1000));
    });
    Wii_ReverbParams hall = {5, 0.05f, 0.02f, 0, 1.2f, 0.6f, 0.4f, 0.3f, 0.5f};
    for (int i = 0; i < 200; i++) {
        s32 h = Sound_WiimotePlay(2, 1, nullptr, nullptr, 0.8f, 1);
        s32 v = Sound_Play2D(1, 0.5f, 1, 0, nullptr, nullptr, true);
        if (i % 3 == 0) Sound_PauseControllerSpeakers();
        Sound_SetReverb(i % 2 ? &hall : nullptr, 0.7f);
        Sound_Update();
        if (i % 3 == 0) Sound_UnpauseControllerSpeakers();
        if (i % 5 == 0) QVSound_ControllerConnectCallback(2, 0);
        Sound_Stop(h);
        Sound_Stop(v);
    }
    stop.store(true);
    timer.join();
    EXPECT_EQ(g_soundsPlayingOnRemote[2], 0);
}
}  // namespace
