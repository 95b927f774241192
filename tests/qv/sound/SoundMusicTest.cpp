#include "SoundFixture.h"
#include "qv/sound/MusFormat.h"
#include "platform/ByteOrder.h"

namespace {

class SoundMusicTest : public SoundFixture {
protected:
    static constexpr size_t kHalfSamples = 57344;  // 32,768 bytes of ADPCM
    std::vector<int16_t> left = Tone(50000, 440, 10000), right = Tone(50000, 660, 10000);

    void WriteMusic(const std::string& name) {
        std::vector<uint8_t> img;
        std::string err;
        ASSERT_TRUE(SoundTool_BuildMusic(left, right, &img, &err)) << err;
        WriteFile(name + ".mus", img);
    }
    // Channel `c` as the player decodes it, one ring half long.
    std::vector<int16_t> Decoded(int c) {
        std::vector<uint8_t> img;
        std::string err;
        SoundTool_BuildMusic(left, right, &img, &err);
        SoundToolAdpcm st = {};
        const uint8_t* state = &img[c == 0 ? MUS_HEADER_LEFT_ADPCM : MUS_HEADER_RIGHT_ADPCM];
        for (int i = 0; i < ADPCM_STATE_COEF_COUNT; i++) st.coef[i] = (int16_t)WsbGet16(state, AdpcmCoef(i));
        return SoundTool_DecodeAdpcm(&img[MUS_HEADER_SIZE + MUS_HALF_SIZE * c], MUS_HALF_SIZE, kHalfSamples, st);
    }
    static void Capture(const s16* samples, int frames, void* context) {
        auto* out = (std::vector<s16>*)context;
        out->insert(out->end(), samples, samples + 2 * frames);
    }
};

TEST_F(SoundMusicTest, StreamPlaysBothChannelsAndLoopsSeamlessly) {
    WriteMusic("song");
    ASSERT_EQ(Sound_MusicPlay("song", true, 0), 0);
    EXPECT_FALSE(Sound_MusicIsPlaying(0));
    for (int i = 0; i < 5 && !Sound_MusicIsPlaying(0); i++) Sound_Update();
    ASSERT_TRUE(Sound_MusicIsPlaying(0));
    std::vector<s16> out;
    AXHostSetOutputHook(Capture, &out);
    Run(4500);  // two and a half times round the ring
    AXHostSetOutputHook(nullptr, nullptr);
    std::vector<int16_t> l = Decoded(0), r = Decoded(1);
    size_t n = out.size() / 2;
    ASSERT_GT(n, 2 * kHalfSamples + 10000);
    size_t bad = 0;
    for (size_t k = 0; k < n; k++) {
        bad += out[2 * k] != l[k % kHalfSamples];
        bad += out[2 * k + 1] != r[k % kHalfSamples];
    }
    EXPECT_EQ(bad, 0u);
    EXPECT_NE(out[2 * 1000], 0);
}

TEST_F(SoundMusicTest, BothStreamsBusyTakesStreamZeroAndStopsItFirst) {
    WriteMusic("a");
    WriteMusic("b");
    WriteMusic("c");
    EXPECT_EQ(Sound_MusicPlay("missing", true, 0), -1);
    ASSERT_EQ(Sound_MusicPlay("a", true, 0), 0);
    Sound_Update();
    ASSERT_EQ(Sound_MusicPlay("b", true, 0), 1);
    Run(128);
    ASSERT_TRUE(Sound_MusicIsPlaying(0));
    ASSERT_TRUE(Sound_MusicIsPlaying(1));
    EXPECT_EQ(Sound_MusicPlay("c", true, 0), 0);
    EXPECT_FALSE(Sound_MusicIsPlaying(0));  // stopping
    EXPECT_FALSE(AXIsVoiceRunning(SoundMusic_Voice(0, 0)));
    EXPECT_TRUE(Sound_MusicIsPlaying(1));
    Run(160);  // the old file lets go, the new one opens and prebuffers
    EXPECT_TRUE(Sound_MusicIsPlaying(0));
}

TEST_F(SoundMusicTest, StoppingStreamOpensTheNextPieceOnlyAfterItsLastRead) {
    WriteMusic("a");
    WriteMusic("b");
    WriteMusic("c");
    ASSERT_EQ(Sound_MusicPlay("a", true, 0), 0);
    Sound_Update();  // "a" opens and asks for its header
    ASSERT_EQ(Sound_MusicPlay("b", true, 0), 1);
    Sound_Update();  // "b" opens; "a" has its header and asks for its first blocks
    DVDHostHoldReads(0);  // the drive is slow: no read finishes from here on
    Sound_Update();  // "b" has its header too and asks for its first blocks
    ASSERT_GT(File_IsAnyBusy(), 0);
    Sound_MusicStop(0);
    EXPECT_EQ(Sound_MusicPlay("c", true, 0), 0);
    const int open = FilesOpen();
    EXPECT_EQ(open, 2);
    for (int i = 0; i < 5; i++) Sound_Update();
    EXPECT_EQ(FilesOpen(), open);  // "a" is still being read; "c" waits
    DVDHostHoldReads(-1);
    Sound_Update();  // the buffer lets go of "a"
    Sound_Update();  // the stream is idle again
    EXPECT_EQ(FilesOpen(), open - 1);
    Sound_Update();  // "c" opens
    EXPECT_EQ(FilesOpen(), open);
    Run(128);
    EXPECT_TRUE(Sound_MusicIsPlaying(0));
    EXPECT_TRUE(Sound_MusicIsPlaying(1));
}

TEST_F(SoundMusicTest, StopCancelsAPendingOpenAndPauseBeforePrebufferStaysSilent) {
    WriteMusic("a");
    const int opens = DVDHostGetStats().opens;
    ASSERT_EQ(Sound_MusicPlay("a", true, 0), 0);
    Sound_MusicStop(0);
    Run(64);
    EXPECT_FALSE(Sound_MusicIsPlaying(0));
    EXPECT_EQ(DVDHostGetStats().opens, opens);  // the file was never opened

    ASSERT_EQ(Sound_MusicPlay("a", true, 0), 0);
    Sound_MusicPause(0, true);
    Run(128);
    EXPECT_TRUE(Sound_MusicIsPlaying(0));
    EXPECT_FALSE(AXIsVoiceRunning(SoundMusic_Voice(0, 0)));
    EXPECT_EQ(Sound_MusicGetResumePosition(0), 0);  // within the first four blocks
    Sound_MusicPauseAll(false);
    Sound_Update();
    EXPECT_TRUE(AXIsVoiceRunning(SoundMusic_Voice(0, 0)));
    float music = 0.5f;
    Sound_SetMasterVolume(nullptr, nullptr, &music);
    Sound_MusicSetVolume(0, 0.5f);
    EXPECT_EQ(MIXGetInput(SoundMusic_Voice(0, 1)), -120);
    // The disc-error pause silences the stream until its buffers are full again.
    Sound_SysPauseVoices();
    EXPECT_FALSE(AXIsVoiceRunning(SoundMusic_Voice(0, 0)));
    Sound_Update();
    EXPECT_TRUE(AXIsVoiceRunning(SoundMusic_Voice(0, 0)));
    EXPECT_EQ(MIXGetInput(SoundMusic_Voice(0, 0)), -120);
}

TEST_F(SoundMusicTest, DamagedOrTruncatedMusicIsRefusedWithAMessage) {
    std::vector<uint8_t> img;
    std::string err;
    ASSERT_TRUE(SoundTool_BuildMusic(left, right, &img, &err));
    std::vector<uint8_t> truncated(img.begin(), img.begin() + 40000);
    std::vector<uint8_t> badLoop = img;
    badLoop[MUS_HEADER_LOOP_LENGTH] = 0x40;  // loop length past the end of the file
    std::vector<uint8_t> tiny(img.begin(), img.begin() + 60);
    int n = 0;
    for (const std::vector<uint8_t>* bad : {&truncated, &badLoop, &tiny}) {
        std::string name = "bad" + std::to_string(n++);
        WriteFile(name + ".mus", *bad);
        testing::internal::CaptureStdout();
        ASSERT_EQ(Sound_MusicPlay(name.c_str(), true, 0), 0);
        Run(64);
        std::string msg = testing::internal::GetCapturedStdout();
        EXPECT_NE(msg.find("\"" + name + ".mus\" is damaged or truncated"), std::string::npos) << msg;
        EXPECT_FALSE(Sound_MusicIsPlaying(0));
        EXPECT_EQ(FilesOpen(), 0);
    }
}

// Loops that are not whole blocks play (with a seam) as long as every block
// read stays inside the file; the rest is refused as damaged.
TEST_F(SoundMusicTest, LoopsOfPartBlocksPlayWhenEveryReadStaysInTheFile) {
    left = Tone(2 * kHalfSamples - 100, 300, 8000);  // two blocks: 128 + 131,072 bytes
    right = left;
    std::vector<uint8_t> img;
    std::string err;
    ASSERT_TRUE(SoundTool_BuildMusic(left, right, &img, &err)) << err;
    ASSERT_EQ(img.size(), 128u + 2 * 65536);
    struct Case {
        const char* what;
        u32 loopStart, loopLength;
        bool loop;
        size_t fileSize;
        bool plays;
    } cases[] = {
        {"end inside a block", 128 + 1000, 65536, true, img.size(), true},
        {"length of one and a half blocks", 128, 65536 + 32768, true, img.size(), true},
        {"not looping, end inside a block", 128, 65536 + 1000, false, img.size(), true},
        {"loop shorter than a block", 128, 32768, true, img.size(), false},
        {"last block cut short", 128 + 1000, 65536, true, 128 + 65536 + 40000, false},
        {"length off the block grid, end on it", 128 + 4, 2 * 65536 - 4, true, img.size(), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file(img.begin(), img.begin() + (long)c.fileSize);
        WriteBE32(&file[8], c.loopStart);
        WriteBE32(&file[12], c.loopLength);
        std::string name = "seam" + std::to_string(n++);
        WriteFile(name + ".mus", file);
        const int pastEnd = ReadsPastEnd();
        testing::internal::CaptureStdout();
        s32 stream = Sound_MusicPlay(name.c_str(), c.loop, 0);
        ASSERT_GE(stream, 0);
        Run(8000);  // round the loop several times
        std::string msg = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Sound_MusicIsPlaying(stream), c.plays);
        EXPECT_EQ(msg.find("is damaged or truncated") == std::string::npos, c.plays) << msg;
        EXPECT_EQ(ReadsPastEnd(), pastEnd);
        Sound_MusicStop(stream);
        Run(64);
        EXPECT_EQ(FilesOpen(), 0);
    }
}

TEST_F(SoundMusicTest, ResumePositionStartsFromItsBlock) {
    // Six blocks of music: a resume position inside block 4 starts there.
    left = Tone(6 * kHalfSamples - 100, 300, 8000);
    right = left;
    WriteMusic("long");
    ASSERT_EQ(Sound_MusicPlay("long", true, 128 + 4 * 65536 + 1000), 0);
    Run(96);
    ASSERT_TRUE(Sound_MusicIsPlaying(0));
    EXPECT_EQ(Sound_MusicGetResumePosition(0), 128 + 2 * 65536);  // read up to block 6
    Sound_MusicStop(0);
    // Stream 0 still holds its file while it stops, so stream 1 takes this.
    ASSERT_EQ(Sound_MusicPlay("long", true, 128 + 6 * 65536), 1);  // beyond the data: from the start
    Run(160);
    ASSERT_TRUE(Sound_MusicIsPlaying(1));
    EXPECT_EQ(Sound_MusicGetResumePosition(1), 0);
}

}  // namespace
