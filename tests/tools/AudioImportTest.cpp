// WAV files as users have them, built into a bank and into music: the
// decoded sound matches the source at the format's rate.
#include "AudioImport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>

#include "SoundTool.h"
#include "ToolCommands.h"
#include "qv/sound/MusFormat.h"
#include "qv/sound/WsbFormat.h"
#include "support/TempFolders.h"

namespace audio_import_test {

const double kFreq = 440.0, kAmp = 0.5, kSeconds = 0.3;

bool WriteTone(const std::string& path, int format, int rate) {
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<float> v((size_t)(kSeconds * rate));
    // The phase comes from time, i / rate, and starts at zero. Snr uses the same formula with the
    // output's rate, so a resampled tone can still be compared sample by sample.
    for (size_t i = 0; i < v.size(); i++) v[i] = (float)(kAmp * std::sin(2 * M_PI * kFreq * (double)i / rate));
    sf_writef_float(f, v.data(), (sf_count_t)v.size());
    return sf_close(f) == 0;
}

// A file that can't be opened gives an empty vector, so callers check the size before they index.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

SoundToolAdpcm State(const uint8_t* p) {
    SoundToolAdpcm s = {};
    // The casts make the coefficients and, below, yn1 and yn2 signed; the gain and predScale are
    // taken as read. Bank entries and music headers both keep the state in this layout, so p may
    // point into either.
    for (int i = 0; i < ADPCM_STATE_COEF_COUNT; i++) s.coef[i] = (int16_t)WsbGet16(p, AdpcmCoef(i));
    s.gain = WsbGet16(p, ADPCM_STATE_GAIN);
    s.predScale = WsbGet16(p, ADPCM_STATE_PRED_SCALE);
    s.yn1 = (int16_t)WsbGet16(p, ADPCM_STATE_YN1);
    s.yn2 = (int16_t)WsbGet16(p, ADPCM_STATE_YN2);
    return s;
}

// The tone at `rate` against the decoded samples, leaving out the edges.
double Snr(const std::vector<int16_t>& got, int rate) {
    // At 32000 Hz n is 9600 and edge is 320, so samples 320 to 9279 count. A short decode just
    // ends the loop early, which is why the callers check the sample count separately.
    const size_t n = (size_t)(kSeconds * rate), edge = (size_t)(0.01 * rate);
    double sig = 0, err = 0;
    for (size_t i = edge; i + edge < n && i < got.size(); i++) {
        const double want = 32768.0 * kAmp * std::sin(2 * M_PI * kFreq * (double)i / rate);
        sig += want * want;
        err += (got[i] - want) * (got[i] - want);
    }
    // The small term keeps an exact match from dividing by zero. The 30 dB the tests ask for means
    // the tone has 1000 times the energy of the error. If no sample was compared, sig is 0 and the
    // result is minus infinity, which fails that test.
    return 10 * std::log10(sig / (err + 1e-9));
}

// The arguments come by value because main takes writable char pointers; these point into args,
// which must outlive the call. The first argument is the subcommand, such as "build", not the
// command's name.
int RunCommand(const char* command, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return QVToolCommand::Find(command)->main((int)argv.size(), argv.data());
}

TEST(AudioImportTest, CommonWavsBuildIntoABankAndMusic) {
    struct Case {
        const char* what;
        int format, rate, bankRate;
    };
    // The bank is expected to keep 22050, 44100 and 48000 Hz but to bring 96000 Hz down to 48000,
    // so bankRate differs from rate only in the last row.
    const Case cases[] = {
        {"8-bit 22050 Hz", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 22050},
        {"16-bit 44100 Hz extensible", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 44100, 44100},
        {"24-bit 48000 Hz", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 48000},
        {"float 96000 Hz", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, 48000},
    };
    TempFolder dir("audio-import");
    for (const Case& c : cases) {
        const std::string in = dir.At("tone.wav");
        ASSERT_TRUE(WriteTone(in, c.format, c.rate)) << c.what;
        testing::internal::CaptureStderr();
        ASSERT_EQ(RunCommand("wsb", {"build", in, dir.At("b.wsb")}), 0) << c.what;
        ASSERT_EQ(RunCommand("mus", {"build", in, dir.At("m.mus")}), 0) << c.what;
        const std::string notes = testing::internal::GetCapturedStderr();
        // No rate in the table is 32000, so music has to resample, and say so, in each case.
        EXPECT_NE(notes.find("resampled from " + std::to_string(c.rate) + " Hz to 32000 Hz"), std::string::npos)
            << notes;
        EXPECT_NE(notes.find("played on both sides"), std::string::npos) << notes;

        const std::vector<uint8_t> bank = ReadAll(dir.At("b.wsb"));
        // Checked before the entry's address is taken, since a shorter bank would be read past its
        // end.
        ASSERT_GE(bank.size(), (size_t)WSB_HEADER_SIZE + WSB_ENTRY_SIZE);
        const uint8_t* e = &bank[WSB_HEADER_SIZE];
        EXPECT_EQ(WsbGet16(e, WSB_ENTRY_SAMPLE_RATE), c.bankRate) << c.what;
        const uint32_t count = WsbGet32(e, WSB_ENTRY_SAMPLE_COUNT), at = WsbGet32(e, WSB_ENTRY_DATA_OFFSET);
        // The cast widens the sum, so with a 64-bit size_t a large offset plus length can't wrap
        // round and pass.
        ASSERT_LE((size_t)at + WsbGet32(e, WSB_ENTRY_DATA_LENGTH), bank.size());
        std::vector<int16_t> pcm = SoundTool_DecodeAdpcm(&bank[at], WsbGet32(e, WSB_ENTRY_DATA_LENGTH), count,
                                                         State(e + WSB_ENTRY_ADPCM));
        // Two samples of slack allow for rounding in the length; at 48000 Hz the count should be
        // near 14400.
        EXPECT_NEAR((double)count, kSeconds * c.bankRate, 2.0) << c.what;
        EXPECT_GT(Snr(pcm, c.bankRate), 30.0) << c.what;

        const std::vector<uint8_t> mus = ReadAll(dir.At("m.mus"));
        ASSERT_GE(mus.size(), (size_t)MUS_HEADER_SIZE + MUS_BLOCK_SIZE);
        const uint32_t samples = WsbGet32(&mus[0], MUS_HEADER_SAMPLES);
        EXPECT_NEAR((double)samples, kSeconds * 32000, 2.0) << c.what;
        for (int side = 0; side < 2; side++) {
            // Only the first block is decoded: the left half starts right after the header and the
            // right half MUS_HALF_SIZE later, each with its own state from the header. The mono
            // source must come out equally well on both sides.
            pcm = SoundTool_DecodeAdpcm(&mus[MUS_HEADER_SIZE + side * MUS_HALF_SIZE], MUS_HALF_SIZE, samples,
                                        State(&mus[side ? MUS_HEADER_RIGHT_ADPCM : MUS_HEADER_LEFT_ADPCM]));
            EXPECT_GT(Snr(pcm, 32000), 30.0) << c.what << " side " << side;
        }
    }
}

TEST(AudioImportTest, RefusalsSayWhatTheFileIsAndWhatIsNeeded) {
    TempFolder dir("audio-import-bad");
    SF_INFO info = {};
    info.samplerate = 8000;
    info.channels = 3;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(dir.At("three.wav").c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(f);
    const short frame[3] = {1, 2, 3};
    // The count is in frames, so 1 writes all three values.
    sf_writef_short(f, frame, 1);
    sf_close(f);
    dir.WriteText("text.wav", "hello");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunCommand("mus", {"build", dir.At("three.wav"), dir.At("out.mus")}), 1);
    EXPECT_EQ(RunCommand("wsb", {"build", dir.At("text.wav"), dir.At("out.wsb")}), 1);
    EXPECT_EQ(RunCommand("wsb", {"build", dir.Path(), dir.At("out.wsb")}), 1);
    const std::string msgs = testing::internal::GetCapturedStderr();
    EXPECT_NE(msgs.find("three.wav: 16-bit PCM WAV, 3 channels, 8000 Hz; music needs 1 or 2 channels"),
              std::string::npos)
        << msgs;
    EXPECT_NE(msgs.find("text.wav: not a WAV file"), std::string::npos) << msgs;
    EXPECT_NE(msgs.find(dir.Path() + ": is a directory, not a file"), std::string::npos) << msgs;
}

// A file cut short (a copy stopped half way) is refused by every command
// that reads WAV, as is one cut inside its last frame; whole, it builds.
TEST(AudioImportTest, AFileCutShortIsRefused) {
    TempFolder dir("audio-import-cut");
    ASSERT_TRUE(WriteTone(dir.At("whole.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 32000));
    const std::vector<uint8_t> whole = ReadAll(dir.At("whole.wav"));
    // The whole file has 44 bytes of header and 19200 of samples, 19244 in all. Half keeps 9622
    // bytes, so 9578 of data; one byte less than whole keeps 19199, which splits the last two-byte
    // frame.
    for (size_t keep : {whole.size() / 2, whole.size() - 1}) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the commands read the file.
        std::ofstream(dir.At("cut.wav"), std::ios::binary).write((const char*)whole.data(), (std::streamsize)keep);
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunCommand("wsb", {"build", dir.At("cut.wav"), dir.At("b.wsb")}), 1) << keep;
        EXPECT_EQ(RunCommand("mus", {"build", dir.At("cut.wav"), dir.At("m.mus")}), 1) << keep;
        const std::string msgs = testing::internal::GetCapturedStderr();
        EXPECT_NE(msgs.find("cut.wav: 16-bit PCM WAV, 1 channel, 32000 Hz, truncated: its data chunk holds " +
                            std::to_string(keep - 44) + " of " + std::to_string(whole.size() - 44) + " bytes"),
                  std::string::npos)
            << msgs;
    }
    // The control case: the uncut file builds, so the refusals above come from the cut. The
    // capture only keeps the notes out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunCommand("wsb", {"build", dir.At("whole.wav"), dir.At("b.wsb")}), 0);
    testing::internal::GetCapturedStderr();
}

TEST(AudioImportTest, MusicSaysWhenItPadsAChannel) {
    TempFolder dir("audio-import-pad");
    ASSERT_TRUE(WriteTone(dir.At("left.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 32000));
    SF_INFO info = {};
    info.samplerate = 32000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(dir.At("right.wav").c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(f);
    std::vector<short> quiet(1000, 0);
    sf_writef_short(f, quiet.data(), (sf_count_t)quiet.size());
    sf_close(f);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunCommand("mus", {"build", dir.At("left.wav"), dir.At("right.wav"), dir.At("m.mus")}), 0);
    const std::string notes = testing::internal::GetCapturedStderr();
    // The left tone has 9600 samples and the right file 1000. Both are already at 32000 Hz, so the
    // shorter side lacks exactly 8600.
    EXPECT_NE(notes.find("the right channel is padded with 8600 samples of silence"), std::string::npos) << notes;
}

}  // namespace audio_import_test
