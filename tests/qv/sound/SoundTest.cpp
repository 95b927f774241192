/*
 * Exercises the sound module through its public calls, with banks built in memory and an emulated
 * audio host whose voices and memory can be read back. Tests load a bank first, because a play
 * needs a sound id from a loaded bank, and then act on the voice through the handle that the play
 * returned. Bank, voice and serial state is global, so the expected ids and handles depend on the
 * order of loads and plays within a test.
 */
#include "SoundFixture.h"
#include "qv/sound/WsbFormat.h"

namespace {

using SoundTest = SoundFixture;

// Sounds are numbered from 1 across banks, which leaves 0 to mean not found. The first bank takes
// 1 to 3, so the second starts at 4, and within it the ids follow the names without regard to
// case: alpha gets 4 and Zeta 5, although Zeta is listed first.
TEST_F(SoundTest, GetIdFindsNamesIgnoringCaseAndRefusesBadNames) {
    ASSERT_EQ(Load(Bank("a", 3)), 1);
    ASSERT_EQ(Load(Bank({{"Zeta", Tone(20), 32000, false}, {"alpha", Tone(20), 32000, false}})), 4);
    EXPECT_EQ(Sound_GetID("a0"), 1);
    EXPECT_EQ(Sound_GetID("A2"), 3);
    EXPECT_EQ(Sound_GetID("ALPHA"), 4);
    EXPECT_EQ(Sound_GetID("zeta"), 5);
    const char* bad[] = {nullptr, "", "missing", "abcdefghijklmnopqrstuvwxyz012345" /* 32 characters */};
    for (const char* name : bad) EXPECT_EQ(Sound_GetID(name), 0) << (name ? name : "(null)");
    // Once the module is shut down (its heap may go next), its banks are gone: no name is found.
    Sound_DeinitModule();
    EXPECT_EQ(Sound_GetID("a0"), 0);
    EXPECT_EQ(Sound_Play2D(1, 1.0f, 1.0f, 0.0f, nullptr, nullptr, false), -1);
}

// 500 sounds take ids 1 to 500. Twelve more would make 512 and are refused as a whole, so not even
// over0 is found; eleven make 511 and fit, starting at 501.
TEST_F(SoundTest, BankLimitsFailWithoutChangingAnything) {
    ASSERT_EQ(Load(Bank("big", 500, 14)), 1);
    EXPECT_EQ(Load(Bank("over", 12, 14)), -1);  // 512 sounds would reach the limit
    EXPECT_EQ(Sound_GetID("over0"), 0);
    EXPECT_EQ(Load(Bank("fit", 11, 14)), 501);
    Sound_UnloadBank(501);
    Sound_UnloadBank(1);
    for (int i = 0; i < SOUND_MAX_AREAS; i++) {
        char prefix[16];
        snprintf(prefix, sizeof prefix, "b%d_", i);
        ASSERT_EQ(Load(Bank(prefix, 1)), i + 1);
    }
    EXPECT_EQ(Load(Bank("late", 1)), -1);
    EXPECT_EQ(Sound_GetID("late0"), 0);
    EXPECT_EQ(Sound_GetID("b19_0"), 20);
}

// The id does not choose the area that is freed, and 0 returns 0 and frees nothing. Areas behave
// as a stack: "a" holds 1 and 2, "b" holds 3 and 4, and once "b" is gone the next load starts at 3
// again.
TEST_F(SoundTest, UnloadFreesTheMostRecentAreaWhateverTheId) {
    ASSERT_EQ(Load(Bank("a", 2)), 1);
    ASSERT_EQ(Load(Bank("b", 2)), 3);
    EXPECT_EQ(Sound_UnloadBank(0), 0);
    EXPECT_EQ(Sound_GetID("b1"), 4);
    Sound_UnloadBank(1);  // frees "b", the most recent
    EXPECT_EQ(Sound_GetID("b1"), 0);
    EXPECT_EQ(Sound_GetID("a1"), 2);
    EXPECT_EQ(Load(Bank("c", 1)), 3);
}

TEST_F(SoundTest, DamagedBanksAreRefusedWithAMessage) {
    std::vector<uint8_t> good = Bank("s", 2);
    const size_t kEntry = WSB_HEADER_SIZE;  // the first entry
    struct Case {
        const char* what;
        size_t cut;           // truncate to this many bytes (0: keep)
        size_t at;            // byte to overwrite
        uint8_t value;
    } cases[] = {
        {"wrong magic", 0, 0, 'X'},
        {"truncated", 100, 0, 0},
        {"count beyond the file", 0, WSB_HEADER_COUNT + 3, 200},
        {"entry offset outside", 0, kEntry + WSB_ENTRY_DATA_OFFSET, 0x7F},
        {"entry length outside", 0, kEntry + WSB_ENTRY_DATA_LENGTH, 0x10},
        {"unterminated name", 0, kEntry + WSB_ENTRY_NAME_SIZE - 1, 'x'},
        // 0xFFFFFFF5 samples: the frame count must not wrap to fit the data.
        {"sample count wraps", 0, kEntry + WSB_ENTRY_SAMPLE_COUNT, 0xFF},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.cut) bad.resize(c.cut);
        else bad[c.at] = c.value;
        // One changed byte would not do here, since the name s0 ends well before its field does,
        // so the whole field is filled. The wrong-magic case uses a capital X and does not match.
        if (c.value == 'x') memset(&bad[kEntry + WSB_ENTRY_NAME], 'x', WSB_ENTRY_NAME_SIZE);
        // Writes all four bytes of the count. Rounding up to 14-sample frames by adding 13 in 32
        // bits would turn 0xFFFFFFF5 into 2, which makes no whole frame, and the short data would
        // then seem enough.
        if (c.at == kEntry + WSB_ENTRY_SAMPLE_COUNT) WsbPut32(&bad[kEntry], WSB_ENTRY_SAMPLE_COUNT, 0xFFFFFFF5u);
        WriteFile("bad.wsb", bad);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Sound_LoadBank("bad", false, -1), -1) << c.what;
        std::string msg = testing::internal::GetCapturedStdout();
        EXPECT_NE(msg.find("\"bad.wsb\""), std::string::npos) << c.what << ": " << msg;
    }
    EXPECT_EQ(Sound_LoadBank("missing", false, -1), 0);
    WriteFile("good.wsb", good);
    EXPECT_EQ(Sound_LoadBank("good", false, -1), 1);  // nothing was reserved by the failures
}

TEST_F(SoundTest, AsyncLoadRunsThroughTheFileJobsAndReportsTheBank) {
    ASSERT_EQ(Load(Bank("first", 1)), 1);
    // 400 entries (read in two parts) and a sample block over two reads.
    std::vector<SoundToolSound> sounds;
    for (int i = 0; i < 400; i++) {
        char name[16];
        snprintf(name, sizeof name, "n%d", i);
        sounds.push_back({name, Tone(14), 32000, false});
    }
    sounds[0].samples = Tone(200000);
    WriteFile("big.wsb", Bank(sounds));
    DVDHostHoldReads(0);  // a slow drive: reads finish only as the test lets them
    EXPECT_EQ(Sound_LoadBank("big", true, -1), 0);
    EXPECT_TRUE(Sound_IsBankLoading());
    s32 id = -5;
    EXPECT_FALSE(Sound_IsBankLoaded(&id));
    int frames = 0;
    for (; frames < 50 && Sound_IsBankLoading(); frames++) {
        DVDHostHoldReads(1);  // one read a frame
        Sound_Update();
    }
    DVDHostHoldReads(-1);
    ASSERT_FALSE(Sound_IsBankLoading());
    EXPECT_GE(frames, 5);  // the header, the entries in two parts, the samples in two
    ASSERT_TRUE(Sound_IsBankLoaded(&id));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(Sound_GetID("n0"), 2);
    EXPECT_EQ(Sound_GetID("first0"), 1);
    EXPECT_EQ(soundList[2].sampleCount, 200000u);
    // The samples arrived intact.
    std::vector<uint8_t> img = Bank(sounds);
    // Building the bank again gives the same bytes as the file. n0 is the first entry and has id
    // 2, after the one sound of "first", so entry 0 of the image and soundList[2] describe the
    // same data.
    uint32_t off = WsbGet32(&img[WSB_HEADER_SIZE], WSB_ENTRY_DATA_OFFSET);
    EXPECT_EQ(memcmp(AXHostMemory() + soundList[2].sampleAddress, &img[off], soundList[2].dataSize), 0);

    // A damaged file ends the load with the requested id and nothing reserved.
    std::vector<uint8_t> bad = Bank("x", 2);
    bad[WSB_HEADER_SIZE_FIELD] = 0x7F;
    WriteFile("bad.wsb", bad);
    testing::internal::CaptureStdout();
    Sound_LoadBank("bad", true, -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("damaged"), std::string::npos);
    // True means that the load has ended, not that it succeeded. Had the damaged bank kept ids,
    // the next load would not start at 402, right after the 401 sounds in use.
    ASSERT_TRUE(Sound_IsBankLoaded(&id));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(Load(Bank("next", 1)), 402);
}

// Loading with id 2 replaces the area that starts there: a voice on sound 3 ends and its callback
// runs once, while sound 1 of another area plays on. The sounds loop, so no voice ends by itself.
TEST_F(SoundTest, ReloadingAnAreaStopsTheVoicesOfItsSounds) {
    int ended = 0;
    auto end = [](void* p) { ++*(int*)p; };
    ASSERT_EQ(Load(Bank("keep", 1, 1000, true)), 1);
    ASSERT_EQ(Load(Bank("old", 2, 1000, true)), 2);
    s32 keep = Sound_Play2D(1, 1, 1, 0, nullptr, nullptr, false);
    s32 a = Sound_Play2D(3, 1, 1, 0, end, &ended, false);
    ASSERT_EQ(Load(Bank("new", 2, 1000, true), 2), 2);
    EXPECT_FALSE(Sound_IsVoicePlaying(a));
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(Sound_IsVoicePlaying(keep));
    EXPECT_EQ(Sound_GetID("new1"), 3);
    // The same through the asynchronous loader.
    s32 b = Sound_Play2D(2, 1, 1, 0, end, &ended, false);
    WriteFile("again.wsb", Bank("again", 2, 1000, true));
    Sound_LoadBank("again", true, 2);
    Sound_Update();
    s32 id = 0;
    ASSERT_TRUE(Sound_IsBankLoaded(&id));
    EXPECT_EQ(id, 2);
    EXPECT_FALSE(Sound_IsVoicePlaying(b));
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(Sound_GetID("again0"), 2);
}

// A handle is the serial shifted left by 8 with the voice record in the low byte. After 92 more
// plays record 1 returns with serial 92, which makes the handle 92 * 256 + 1 = 23553.
TEST_F(SoundTest, HandlesCarryRecordAndSerialAndStaleOnesAreIgnored) {
    ASSERT_EQ(Load(Bank("s", 1, 2000, true)), 1);
    s32 first = Sound_Play2D(1, 1, 1, 0, nullptr, nullptr, false);
    EXPECT_EQ(first, 1);  // record 1, serial 0
    Sound_Stop(first);
    EXPECT_FALSE(Sound_IsVoicePlaying(first));
    // Round robin: the next 91 plays take records 2..91 and 0, then record 1 again.
    s32 h = -1;
    for (int i = 0; i < SOUND_MAX_VOICES; i++) {
        h = Sound_Play2D(1, 1, 1, 0, nullptr, nullptr, false);
        ASSERT_NE(h, -1);
        if (i < SOUND_MAX_VOICES - 1) Sound_Stop(h);
    }
    EXPECT_EQ(h & 0xFF, 1);
    EXPECT_EQ(h >> 8, SOUND_MAX_VOICES);
    // Same record, older serial: neither call may touch h, so its input stays at 0, full volume.
    Sound_Stop(first);
    Sound_SetVolume(first, 0.1f);
    EXPECT_TRUE(Sound_IsVoicePlaying(h));
    EXPECT_EQ(MIXGetInput(VoiceOf(h)), 0);
    EXPECT_EQ(Sound_Play2D(0, 1, 1, 0, nullptr, nullptr, false), -1);
    EXPECT_EQ(Sound_Play2D(2, 1, 1, 0, nullptr, nullptr, false), -1);
    Sound_Stop(-1);
    // The last serial sets the counter back to 1; 0 belongs to the first voice only.
    uniqueId = 0x7FFFFF;
    s32 last = Sound_Play2D(1, 1, 1, 0, nullptr, nullptr, false);
    s32 next = Sound_Play2D(1, 1, 1, 0, nullptr, nullptr, false);
    EXPECT_EQ(last >> 8, 0x7FFFFF);
    EXPECT_GT(last, 0);
    EXPECT_EQ(next >> 8, 1);
}

// Levels are in tenths of a decibel, pan runs from 0 on the left to 127 on the right with 64 as
// the centre, and the ratio is 16.16 fixed point, so 0x20000 is pitch 2.
TEST_F(SoundTest, TwoDimensionalMixAndMasterVolumes) {
    ASSERT_EQ(Load(Bank("s", 1, 2000, true)), 1);
    s32 h = Sound_Play2D(1, 0.5f, 2.0f, -1.0f, nullptr, nullptr, true);
    AXVPB* v = VoiceOf(h);
    EXPECT_EQ(MIXGetPan(v), 0);
    EXPECT_EQ(MIXGetAuxA(v), 0);
    EXPECT_EQ(MIXGetInput(v), -60);  // 200 log10(0.5)
    EXPECT_EQ(v->ratio, 0x20000u);
    float fx = 0.5f, music = 2.0f;
    // A null pointer leaves that volume as it was, and 2.0 is limited to 1.0. The voice already
    // playing changes at once: its own 0.5 times the master 0.5 is 0.25, and 200 log10(0.25) gives
    // -120.
    Sound_SetMasterVolume(&fx, nullptr, &music);
    EXPECT_EQ(MIXGetInput(v), -120);
    float e, d, m;
    Sound_GetMasterVolume(&e, &d, &m);
    EXPECT_EQ(e, 0.5f);
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(m, 1.0f);
    EXPECT_EQ(GetVideoVolume(), 127);
    s32 dlg = Sound_DialoguePlay2D(1, nullptr, nullptr, false);
    EXPECT_EQ(MIXGetInput(VoiceOf(dlg)), 0);
    EXPECT_EQ(MIXGetPan(VoiceOf(dlg)), 64);
    EXPECT_EQ(Sound_Level(0.0f), -960);
    EXPECT_EQ(Sound_Level(1.0f), 0);
}

// The sound is recorded at 16000 Hz and the output runs at 32000, hence the base ratio of 0.5.
// Volume falls in a straight line from 1 at distance 10 to 0 at 100: at 20 it is 1 - 10/90 =
// 0.889, and 200 log10(0.889) gives -10.
TEST_F(SoundTest, PositionalMixFollowsDistancePanAndDoppler) {
    ASSERT_EQ(Load(Bank({{"s", Tone(2000), 16000, true}})), 1);
    QVVector3 zero;
    struct Case {
        QVVector3 pos, vel;
        int input, pan;
        float ratio;
    } cases[] = {
        {{0, 0, 5}, {0, 0, 0}, 0, 64, 0.5f},           // inside the minimum distance: full volume
        {{0, 0, 150}, {0, 0, 0}, -960, 64, 0.5f},      // beyond the maximum
        {{0, 0, 55}, {0, 0, 0}, -60, 64, 0.5f},        // half way: 0.5
        {{0, 0, 0}, {0, 0, 0}, 0, 64, 0.5f},           // at the listener: centred
        {{5, 0, 0}, {0, 0, 0}, 0, 127, 0.5f},          // on the right
        {{-5, 0, 0}, {0, 0, 0}, 0, 0, 0.5f},           // on the left
        {{-20, 0, 0}, {0, 0, 0}, -10, 0, 0.5f},        // 1 - 10/90 of the volume
        {{0, 0, 100}, {0, 0, -34}, -960, 64, 0.55f},   // approaching at 34 u/s: 10 % higher
    };
    for (const Case& c : cases) {
        s32 h = Sound_Play3D(1, 1.0f, 1.0f, c.pos, &c.vel, 10.0f, 100.0f, nullptr, nullptr, false, 1.0f);
        AXVPB* v = VoiceOf(h);
        EXPECT_EQ(MIXGetInput(v), c.input) << c.pos.x << "," << c.pos.z;
        EXPECT_EQ(MIXGetPan(v), c.pan) << c.pos.x << "," << c.pos.z;
        EXPECT_NEAR(v->ratio / 65536.0, c.ratio, 0.0002) << c.pos.z;
        Sound_Stop(h);
    }
    // Moving the voice and the listener re-mixes it on the next update.
    s32 h = Sound_Play3D(1, 1.0f, 1.0f, zero, nullptr, 10.0f, 100.0f, nullptr, nullptr, false, 1.0f);
    Sound_Update3d(h, QVVector3(0, 0, 200), nullptr);
    Sound_Update();
    EXPECT_EQ(MIXGetInput(VoiceOf(h)), -960);
    Matrix listener = Matrix::identity;
    listener.SetTranslation(QVVector3(0, 0, 195));
    Sound_SetListener(listener, nullptr);
    Sound_Update();
    EXPECT_EQ(MIXGetInput(VoiceOf(h)), 0);
}

// Sound_PauseAll counts its calls, so two pauses need two releases. A paused voice still counts as
// playing for Sound_IsVoicePlaying, while AXIsVoiceRunning shows whether the mixer advances it;
// the 300-sample sound therefore outlasts Run(100).
TEST_F(SoundTest, PausesNestAndFinishedVoicesAreFreedWithTheirCallback) {
    ASSERT_EQ(Load(Bank({{"loop", Tone(1000), 32000, true}, {"once", Tone(300), 32000, false}})), 1);
    s32 loop = Sound_Play2D(Sound_GetID("loop"), 1, 1, 0, nullptr, nullptr, false);
    int ended = 0;
    s32 once = Sound_Play2D(Sound_GetID("once"), 1, 1, 0, [](void* p) { ++*(int*)p; }, &ended, false);
    Sound_PauseAll(true);
    Sound_PauseAll(true);
    Run(100);
    EXPECT_TRUE(Sound_IsVoicePlaying(loop));
    EXPECT_TRUE(Sound_IsVoicePlaying(once));
    EXPECT_FALSE(AXIsVoiceRunning(VoiceOf(loop)));
    Sound_PauseAll(false);
    EXPECT_FALSE(AXIsVoiceRunning(VoiceOf(loop)));
    Sound_PauseAll(false);
    EXPECT_TRUE(AXIsVoiceRunning(VoiceOf(loop)));
    Run(48);  // 300 samples are under 10 ms
    EXPECT_FALSE(Sound_IsVoicePlaying(once));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(soundList[2].playCount, 0);
    EXPECT_TRUE(Sound_IsVoicePlaying(loop));
    // The disc-error pause holds voices until the system resumes them.
    Sound_SysPauseVoices();
    // Unlike Sound_PauseAll, this pause does not count its calls: one resume undoes both.
    Sound_SysPauseVoices();
    Run(32);
    EXPECT_FALSE(AXIsVoiceRunning(VoiceOf(loop)));
    Sound_SysResumeVoices();
    EXPECT_TRUE(AXIsVoiceRunning(VoiceOf(loop)));
}

// When no record is free an ordinary play returns -1, but dialogue ends one ordinary voice,
// running its callback, and takes its place. The play count of sound 1 loses one and gains one, so
// it stays at the number of voices.
TEST_F(SoundTest, DialogueTakesBackAnOrdinaryVoiceWhenAllAreBusy) {
    ASSERT_EQ(Load(Bank("s", 1, 2000, true)), 1);
    int ended = 0;
    std::vector<s32> handles;
    for (int i = 0; i < SOUND_MAX_VOICES; i++)
        handles.push_back(Sound_Play2D(1, 1, 1, 0, [](void* p) { ++*(int*)p; }, &ended, false));
    for (s32 h : handles) ASSERT_NE(h, -1);
    EXPECT_EQ(Sound_Play2D(1, 1, 1, 0, nullptr, nullptr, false), -1);
    s32 d = Sound_DialoguePlay2D(1, nullptr, nullptr, false);
    ASSERT_NE(d, -1);
    EXPECT_EQ(ended, 1);
    int alive = 0;
    for (s32 h : handles) alive += Sound_IsVoicePlaying(h);
    EXPECT_EQ(alive, SOUND_MAX_VOICES - 1);
    EXPECT_EQ(soundList[1].playCount, SOUND_MAX_VOICES);
}

TEST_F(SoundTest, HeadlessPlayWritesAWavThatDecodesBackToTheSource) {
    TempFolder wavDir("soundwav");
    std::string wav = wavDir.At("out.wav");
    // The fixture is started again so that the audio host starts with the file name already set.
    // Clearing the option afterwards keeps the next start from recording too.
    TearDown();
    gHostOptions.wav = wav;
    SetUp();
    gHostOptions.wav.clear();
    u64 wavStart = AXHostFramesMixed();
    std::vector<int16_t> src = Tone(6400, 523.25, 12000);
    ASSERT_EQ(Load(Bank({{"tone", src, 32000, false}})), 1);
    Run(32);
    u64 startFrame = AXHostFramesMixed();
    s32 h = Sound_Play2D(1, 1.0f, 1.0f, -1.0f, nullptr, nullptr, false);
    ASSERT_NE(h, -1);
    Run(400);
    EXPECT_FALSE(Sound_IsVoicePlaying(h));
    Sound_DeinitModule();
    FILE* f = fopen(wav.c_str(), "rb");
    ASSERT_TRUE(f);
    std::vector<uint8_t> bytes(1 << 20);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
    fclose(f);
    SoundToolWav out;
    std::string err;
    ASSERT_TRUE(SoundTool_ParseWav(bytes, &out, &err)) << err;
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.rate, 32000u);
    size_t at = (size_t)(startFrame - wavStart) * AX_SAMPLES_PER_FRAME;
    ASSERT_GE(out.samples.size() / 2, at + src.size());
    double sig = 0, noise = 0, right = 0;
    for (size_t i = 0; i < src.size(); i++) {
        double l = out.samples[2 * (at + i)];
        sig += (double)src[i] * src[i];
        noise += (l - src[i]) * (l - src[i]);
        right += std::abs(out.samples[2 * (at + i) + 1]);
    }
    // 25 dB means noise below about 1/316 of the signal's energy. This also checks the timing: a
    // shift of one sample in a 523.25 Hz tone would leave only about 20 dB.
    EXPECT_GT(10 * log10(sig / noise), 25.0);  // within the coding error of 4-bit ADPCM
    EXPECT_EQ(right, 0.0);
    for (size_t i = 0; i < at; i++) ASSERT_EQ(out.samples[2 * i], 0) << i;
}

}  // namespace

namespace {

// EXPECT_DEATH runs the call in a child process, so the stop does not end the test run.
TEST(SoundDeathTest, StartingWithoutTheMem2HeapStops) {
    QVHeap::InitModule();
    EXPECT_DEATH(Sound_InitModule(), "MEM2 heap");
}

}  // namespace
