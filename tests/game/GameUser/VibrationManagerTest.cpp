#include "game/GameUser/VibrationManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/GameSystems/Game.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/DiscFixture.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/BniFormat.h"
#include "support/TestHeap.h"
#include "support/TestInputHosts.h"
#include "support/game/TestPlayers.h"

namespace {

// Buzz is described twice (the later record counts), Rumble once under the
// list's own key, Strike only outside the section (so not at all).
const char* kEffects = R"(
[VibrationReflect]
VibrationEffect
{
    iType = GIVE_Buzz
    fLength = 9
    pEnvSmallVibration = 0
    pEnvSmallVibration = 0.1
}
pVibrationEffects
{
    iType = GIVE_Rumble
    fLength = 1
    pEnvLargeVibration = 0
    pEnvLargeVibration = 0
    pEnvLargeVibration = 0.5
    pEnvLargeVibration = 1
    pEnvLargeVibration = 1
    pEnvLargeVibration = 0
}
VibrationEffect
{
    iType = 0
    fLength = 0.5
    pEnvSmallVibration = 0
    pEnvSmallVibration = 0.25
    pEnvLargeVibration = 0
    pEnvLargeVibration = 0.75
}
[Other]
VibrationEffect
{
    iType = GIVE_Strike
    fLength = 1
}
)";

const OSTime kTick = OS_TIMER_CLOCK / 100;  // the motor alarm's 10 ms


class VibrationTest : public DiscFixture {
protected:
    static constexpr int kSize = 1 << 20;

    void SetUp() override {
        DiscFixture::SetUp();
        heap.Start(kSize, 8, "Main");
        TestInputHosts_Start();
        TestPlayers_Reset();
        TestPlayers_SetActive(0, true);
        TestPlayers_SetActive(1, true);
        gb.bPauseGame = false;
        bGamePaused = false;
        gUpdateTimeDelta = 0.125f;
    }
    void TearDown() override {
        manager.Deinit();
        TestPlayers_Reset();
        gb.bPauseGame = false;
        bGamePaused = false;
        gUpdateTimeDelta = 0.0f;
        TestInputHosts_Stop();
        DiscFixture::TearDown();  // the archives' tables live in the heap
        heap.Stop();
    }

    // Puts "Vibration.ini" (compiled from text) on the disc's data archive.
    void PutIni(const std::string& text) { PutImage(Ini("Vibration.ini", text)); }
    void PutImage(const RkvInputFile& file) {
        WriteArchive("Data_WI.rkv", {file});
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    }
    // Init, returning what it printed.
    std::string InitCaptured() {
        testing::internal::CaptureStdout();
        manager.Init();
        return testing::internal::GetCapturedStdout();
    }
    int Count() const { return manager.m_pReflect ? manager.m_pReflect->vibrationEffectsCount : -1; }
    ControllerVibration& Slot(int s) { return manager.m_ControllerVibration[s]; }
    // Runs `n` in-game frames and returns remote 0's amount after each.
    std::vector<float> Frames(int n, int remote = 0) {
        std::vector<float> out;
        for (int i = 0; i < n; i++) {
            manager.Update();
            out.push_back(QVInput_HostVibrationAmount(remote));
        }
        return out;
    }

    TestHeap heap;
    PlayerManager players;  // the single instance the manager asks
    VibrationManager manager;
};

TEST(VibrationEnvelope, PiecewiseLinearAndExtendedAtTheEnds) {
    const float env[] = {0, 0, 0.5f, 1, 1, 0};
    const float two[] = {0, 1, 0, 0.25f, 1, 0.5f};  // a step at 0, then a ramp
    struct Case {
        const float* env;
        int count;
        float pos;
        float want;
    } cases[] = {
        {env, 6, 0.25f, 0.5f}, {env, 6, 0.5f, 1.0f},     {env, 6, 0.75f, 0.5f}, {env, 6, 1.2f, -0.4f},
        {env, 6, -0.5f, -1.0f},  // the first segment extended backwards
        {env, 5, 0.75f, 1.5f},   // an odd count: the last value is no point
        {env, 2, 7.0f, 0.0f},    // one point holds its amount
        {two, 2, 7.0f, 1.0f},    {env, 1, 0.5f, 0.0f}, {nullptr, 6, 0.5f, 0.0f},
        {two, 6, 0.0f, 0.25f},   // two points at one time: the later amount, never a division by zero
        {two, 6, 0.5f, 0.375f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(VibrationEnvelopeValue(c.env, c.count, c.pos), c.want) << c.count << " at " << c.pos;
}

TEST_F(VibrationTest, ReadsTheEffectsAndPicksTheLastRecordOfEachType) {
    PutIni(kEffects);
    EXPECT_EQ(VibrationManager::Get(), &manager);
    EXPECT_EQ(InitCaptured(), "");
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(manager.m_pVibrationReflect, manager.m_pReflect);
    const VibrationEffect* e = manager.m_pReflect->pVibrationEffects;
    EXPECT_EQ(e[1].iType, GIVE_Rumble);
    EXPECT_FLOAT_EQ(e[1].fLength, 1.0f);
    ASSERT_EQ(e[1].envLargeVibrationCount, 6);
    EXPECT_FLOAT_EQ(e[1].pEnvLargeVibration[3], 1.0f);
    EXPECT_EQ(e[1].envSmallVibrationCount, 0);
    EXPECT_EQ(e[2].iType, GIVE_Buzz);  // "0" names the first type
    for (int s = 0; s < 2; s++) {
        EXPECT_EQ(Slot(s).m_vibrationMetadataIndex[GIVE_Buzz], 2);
        EXPECT_EQ(Slot(s).m_vibrationMetadataIndex[GIVE_Rumble], 1);
        EXPECT_EQ(Slot(s).m_vibrationMetadataIndex[GIVE_Strike], -1);
        EXPECT_EQ(Slot(s).m_currentVibrationEffect, GIVE_None);
        EXPECT_EQ(Slot(s).m_playerID, QVIDEV_Max);
    }
    // A second Init replaces the record; Deinit lets go of both pointers.
    manager.Init();
    EXPECT_EQ(Count(), 3);
    manager.Deinit();
    EXPECT_EQ(manager.m_pReflect, nullptr);
    EXPECT_EQ(manager.m_pVibrationReflect, nullptr);
}

// Rumble at speed 2 in frames of 0.125 s: positions 0.25, 0.5, 0.75, 1.0
// (the end, still played), then past the end in the fifth frame, after 0.5 s
// of effect at double speed.
TEST_F(VibrationTest, EffectFollowsItsEnvelopeAtItsSpeedAndEnds) {
    PutIni(kEffects);
    manager.Init();
    struct Case {
        float magnitude;
        std::vector<float> amounts;
    } cases[] = {
        {1.0f, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f}},
        {0.5f, {0.25f, 0.5f, 0.25f, 0.0f, 0.0f}},
        {3.0f, {1.0f, 1.0f, 1.0f, 0.0f, 0.0f}},  // never above full
    };
    for (const Case& c : cases) {
        manager.VibrationPlay(0, GIVE_Rumble, c.magnitude, 2.0f);
        EXPECT_EQ(Slot(0).m_playerID, QVIDEV_Joy0);
        std::vector<float> got = Frames(4);
        EXPECT_EQ(Slot(0).m_currentVibrationEffect, GIVE_Rumble);
        got.push_back(Frames(1)[0]);
        EXPECT_EQ(Slot(0).m_currentVibrationEffect, GIVE_None) << c.magnitude;
        ASSERT_EQ(got.size(), c.amounts.size());
        for (size_t i = 0; i < got.size(); i++) EXPECT_FLOAT_EQ(got[i], c.amounts[i]) << c.magnitude << " " << i;
    }
    // Buzz drives both envelopes; the larger amount reaches the remote.
    manager.VibrationPlay(1, GIVE_Buzz, 1.0f, 1.0f);
    EXPECT_EQ(Frames(1, 1), std::vector<float>{0.75f});
    EXPECT_EQ(QVInput_HostVibrationAmount(0), 0.0f);
}

TEST_F(VibrationTest, EffectFromTheFileRunsTheRemotesMotor) {
    PutIni(kEffects);
    manager.Init();
    manager.VibrationPlay(0, GIVE_Rumble, 1.0f, 1.0f);
    // One in-game frame per 10 ms alarm tick, until the effect is over.
    gUpdateTimeDelta = 0.01f;
    const OSTime start = OSGetTime();
    for (int i = 0; i < 110; i++) {
        manager.Update();
        OSHostAdvanceTime(kTick);
    }
    EXPECT_EQ(Slot(0).m_currentVibrationEffect, GIVE_None);
    const auto& log = WPADHostMotorLog();
    int on = 0;
    for (const WPADHostMotorChange& c : log) {
        EXPECT_EQ(c.chan, 0);
        on += c.on;
    }
    // The swell starts from nothing: amounts 0.02, 0.04, ... add up to a
    // whole tick of motor time only at the 10th tick. Then it pulses, more
    // often towards the middle.
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log[0].on);
    EXPECT_EQ(log[0].time - start, 10 * kTick);
    EXPECT_GE(on, 10);
    EXPECT_FALSE(WPADHostMotorOn(0));
    EXPECT_EQ(QVInput_HostVibrationAmount(0), 0.0f);
}

TEST_F(VibrationTest, PauseFreezesAndResumeContinues) {
    PutIni(kEffects);
    manager.Init();
    manager.VibrationPlay(0, GIVE_Rumble, 1.0f, 1.0f);
    EXPECT_EQ(Frames(1), std::vector<float>{0.25f});
    manager.VibrationPause();
    EXPECT_EQ(QVInput_HostVibrationAmount(0), 0.0f);
    EXPECT_EQ(Frames(3), (std::vector<float>{0, 0, 0}));
    EXPECT_FLOAT_EQ(Slot(0).m_vibrationEffectPos[GIVE_Rumble], 0.125f);
    // A paused slot takes a new effect but does not play it.
    manager.VibrationPlay(1, GIVE_Rumble, 1.0f, 1.0f);
    EXPECT_EQ(Frames(1, 1), std::vector<float>{0.0f});
    manager.VibrationResume();
    EXPECT_EQ(Frames(1), std::vector<float>{0.5f});
    EXPECT_EQ(QVInput_HostVibrationAmount(1), 0.25f);
    // The game's pause flags stop the clock too.
    for (bool* flag : {&gb.bPauseGame, &bGamePaused}) {
        *flag = true;
        Frames(2);
        EXPECT_FLOAT_EQ(Slot(0).m_vibrationEffectPos[GIVE_Rumble], 0.25f);
        *flag = false;
    }
    manager.VibrationStop();
    EXPECT_EQ(Slot(0).m_currentVibrationEffect, GIVE_None);
    EXPECT_EQ(Slot(1).m_currentVibrationEffect, GIVE_None);
    EXPECT_EQ(QVInput_HostVibrationAmount(0), 0.0f);
    EXPECT_EQ(QVInput_HostVibrationAmount(1), 0.0f);
}

// Loading a save applies its rumble setting to the effects: off stops and
// pauses them, on lets them play again.
TEST_F(VibrationTest, LoadedRumbleSettingStopsOrResumesTheEffects) {
    PutIni(kEffects);
    manager.Init();
    manager.VibrationPlay(0, GIVE_Rumble, 1.0f, 1.0f);
    EXPECT_EQ(Frames(1), std::vector<float>{0.25f});
    auto load = [](bool rumble) {
        SaveGameData d;
        d.settings.bRumble = rumble;
        std::vector<char> image(SGD_SIZE);
        SaveGameData_Encode(d, (unsigned char*)image.data());
        EXPECT_TRUE(g_SaveGameData.LoadState(image.data()));
    };
    load(false);
    EXPECT_EQ(QVInput_HostVibrationAmount(0), 0.0f);
    EXPECT_EQ(Slot(0).m_currentVibrationEffect, GIVE_None);
    manager.VibrationPlay(0, GIVE_Rumble, 1.0f, 1.0f);
    EXPECT_EQ(Frames(1), std::vector<float>{0.0f}) << "paused";
    load(true);
    EXPECT_EQ(Frames(1), std::vector<float>{0.25f});
    g_SaveGameData = SaveGameData();
}

TEST_F(VibrationTest, DistanceScalesTheMagnitude) {
    PutIni(kEffects);
    manager.Init();
    const QVVector3 listener(1, 2, 3);
    struct Case {
        float distance, range;
        bool plays;
        float magnitude;
    } cases[] = {
        {2.5f, 10.0f, true, 0.75f * 0.8f}, {0.0f, 10.0f, true, 0.8f}, {10.0f, 10.0f, false, 0},
        {12.0f, 10.0f, false, 0},         {1.0f, 0.0f, false, 0},     {1.0f, -10.0f, false, 0},
    };
    for (const Case& c : cases) {
        manager.VibrationStop();
        const QVVector3 source(1, 2 + c.distance, 3);
        manager.VibrationPlay3D(0, GIVE_Rumble, listener, source, c.range, 0.8f, 1.0f);
        EXPECT_EQ(Slot(0).m_currentVibrationEffect, c.plays ? GIVE_Rumble : GIVE_None) << c.distance << " " << c.range;
        if (c.plays) {
            EXPECT_NEAR(Slot(0).m_vibrationMag, c.magnitude, 1e-6f) << c.distance;
        }
    }
}

TEST_F(VibrationTest, PlayersAndTypesThatNameNoSlotAreIgnored) {
    PutIni(kEffects);
    manager.Init();
    // -1 plays on every active player: here only player 0.
    TestPlayers_SetActive(1, false);
    manager.VibrationPlay(-1, GIVE_Strike, 1.0f, 1.0f);
    EXPECT_EQ(Slot(0).m_currentVibrationEffect, GIVE_Strike);
    EXPECT_EQ(Slot(1).m_currentVibrationEffect, GIVE_None);
    manager.VibrationPlay(1, GIVE_Rumble, 1.0f, 1.0f);
    EXPECT_EQ(Slot(1).m_currentVibrationEffect, GIVE_None);
    // A type outside the three leaves the slots as they are.
    manager.VibrationStop();
    for (int type : {(int)GIVE_None, (int)GIVE_Max, 7, -5}) manager.VibrationPlay(0, (VibrationEffectType)type, 1, 1);
    EXPECT_EQ(Slot(0).m_currentVibrationEffect, GIVE_None);
    // An effect type without a record (Strike here) ends in its first frame.
    manager.VibrationPlay(0, GIVE_Strike, 1.0f, 1.0f);
    EXPECT_EQ(Frames(1), std::vector<float>{0.0f});
    EXPECT_EQ(Slot(0).m_currentVibrationEffect, GIVE_None);

    struct Case {
        int player;
        bool active0, active1;
        int slot;
    } cases[] = {
        {0, true, true, 0},   {1, true, true, 1},    {5, true, false, 0},
        {5, false, true, 1},  {5, false, false, 1},  {5, true, true, 4},
    };
    for (const Case& c : cases) {
        TestPlayers_SetActive(0, c.active0);
        TestPlayers_SetActive(1, c.active1);
        EXPECT_EQ(manager.Resolve(c.player), c.slot) << c.player << " " << c.active0 << c.active1;
    }
    // A number that resolves to no slot touches neither.
    TestPlayers_SetActive(0, true);
    TestPlayers_SetActive(1, true);
    manager.VibrationStop();
    manager.VibrationPlay(5, GIVE_Rumble, 1.0f, 1.0f);
    EXPECT_EQ(Slot(0).m_currentVibrationEffect, GIVE_None);
    EXPECT_EQ(Slot(1).m_currentVibrationEffect, GIVE_None);
}

// A missing or refused "Vibration.ini" is reported and leaves no effects;
// playing then does nothing and breaks nothing.
TEST_F(VibrationTest, MissingOrDamagedFileLeavesNoEffects) {
    RkvInputFile good = Ini("Vibration.ini", kEffects);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // empty: no file on the disc
        const char* message;
    } cases[] = {
        {"missing", {}, "Vibration.ini: not found or damaged; no vibration effects"},
        {"not an image", Bytes("[VibrationReflect]\n"), "Vibration.ini: not found or damaged"},
        {"cut short", std::vector<uint8_t>(good.data.begin(), good.data.begin() + good.data.size() / 2),
         "Vibration.ini: not found or damaged"},
        {"lines past the end", good.data, "Vibration.ini: not found or damaged"},
        {"strings past the end", good.data, "Vibration.ini: not found or damaged"},
    };
    BniPut32(cases[3].bytes.data(), QVINI_HEADER_LINE_COUNT, 0x100000);
    BniPut32(cases[4].bytes.data(), QVINI_HEADER_STRINGS, 0x7FFFFFF0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVArchive_DeinitModule();
        QVArchive_InitModule();
        if (!c.bytes.empty()) {
            RkvInputFile f = good;
            f.data = c.bytes;
            PutImage(f);
        }
        const std::string out = InitCaptured();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(manager.m_pReflect, nullptr);
        for (int t = 0; t < GIVE_Max; t++) EXPECT_EQ(Slot(0).m_vibrationMetadataIndex[t], -1);
        manager.VibrationPlay(0, GIVE_Rumble, 1.0f, 1.0f);
        EXPECT_EQ(Frames(2), (std::vector<float>{0, 0}));
        EXPECT_EQ(Slot(0).m_currentVibrationEffect, GIVE_None);
    }
}

// Lines the file can hold but the manager cannot use are reported.
TEST_F(VibrationTest, FileWithoutUsableEffectsIsReported) {
    struct Case {
        const char* text;
        const char* message;
        int count;
    } cases[] = {
        {"[Other]\nVibrationEffect\n{\n iType = GIVE_Buzz\n}\n",
         "Vibration.ini: no section \"VibrationReflect\"; no vibration effects", 0},
        {"[VibrationReflect]\nVibrationEffect\n{\n fLength = 1\n}\nVibrationEffect\n{\n iType = GIVE_Max\n}\n",
         "Vibration.ini: effect 2 names no effect type (\"iType\"); it is not used", 2},
    };
    for (const Case& c : cases) {
        QVArchive_DeinitModule();
        QVArchive_InitModule();
        PutIni(c.text);
        const std::string out = InitCaptured();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(Count(), c.count);
        for (int t = 0; t < GIVE_Max; t++) EXPECT_EQ(Slot(1).m_vibrationMetadataIndex[t], -1);
    }
}

// The sample disc's file gives every effect type a record that plays.
TEST(VibrationSampleDisc, HasAnEffectOfEveryType) {
    const std::string disc = std::string(QV_BINARY_DIR) + "/disc";
    if (!std::filesystem::exists(disc + "/Data_WI.rkv")) GTEST_SKIP() << "the sample disc is not built";
    DVDHostReset();
    DVDHostSetDiscPath(disc.c_str());
    File_InitModule();
    QVArchive_InitModule();
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    {
        VibrationManager manager;
        testing::internal::CaptureStdout();
        manager.Init();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_NE(manager.m_pReflect, nullptr);
        for (int t = 0; t < GIVE_Max; t++) {
            const int i = manager.m_ControllerVibration[0].m_vibrationMetadataIndex[t];
            ASSERT_GE(i, 0) << t;
            const VibrationEffect& e = manager.m_pReflect->pVibrationEffects[i];
            EXPECT_GT(e.fLength, 0.0f) << t;
            float peak = 0.0f;
            for (float p = 0.0f; p <= e.fLength; p += e.fLength / 16) {
                peak = std::fmax(peak, VibrationEnvelopeValue(e.pEnvLargeVibration, e.envLargeVibrationCount, p));
                peak = std::fmax(peak, VibrationEnvelopeValue(e.pEnvSmallVibration, e.envSmallVibrationCount, p));
            }
            EXPECT_GT(peak, 0.0f) << t;
        }
        manager.Deinit();
    }
    QVArchive_DeinitModule();
    DVDHostReset();
    File_InitModule();
}

}  // namespace
