/*
 * Checks the sound tool from its sample coder up to its command line. Synthetic tones are encoded,
 * built into bank or music images and compared with offsets and sizes worked out by hand, since
 * the layout has to match to the byte. Damaged images and bad WAV files must be refused with a
 * message that names the file, and a failed build must leave no output. The last test covers the
 * text form of banks and music, where errors carry a line number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolCommands.h"
#include "SoundTool.h"
#include "support/TempFolders.h"

namespace {

// A sine wave of n samples, with each value cut to an integer. amp has to stay within the 16-bit
// range or the cast no longer holds the value.
std::vector<int16_t> Tone(size_t n, double freq, double amp, uint32_t rate = 32000) {
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = (int16_t)(amp * sin(2 * M_PI * freq * i / rate));
    return v;
}

// The images are big-endian: bytes 00 00 00 03 read as 3.
uint32_t BE32(const std::vector<uint8_t>& b, size_t at) {
    return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// Signal-to-noise ratio in decibels, from the energy of a and of the difference a - b. The small
// term keeps an exact match from dividing by zero. b must be at least as long as a, so callers
// check the sizes first.
double Snr(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    double sig = 0, err = 0;
    for (size_t i = 0; i < a.size(); i++) sig += (double)a[i] * a[i], err += ((double)a[i] - b[i]) * (a[i] - b[i]);
    return 10 * log10(sig / (err + 1e-9));
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
}

// The first argument picks the command and isn't passed on, so args can't be empty. An unknown
// command gives -1, apart from the tool's 0 and 1.
int RunTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const QVToolCommand* c = QVToolCommand::Find(argv[0]);
    return c ? c->main((int)argv.size() - 1, argv.data() + 1) : -1;
}

TEST(SoundToolTest, AdpcmRoundTripStaysWithinCodingError) {
    std::vector<int16_t> pcm = Tone(5000, 440, 12000);
    // Adds repeatable noise from -1000 to 1000, so the coder isn't judged on a pure sine; sample 1
    // gets 7919 % 2001 - 1000 = 916. The sum is done in size_t, where negative values wrap, and
    // the cast to 16 bits brings them back. The peak of 13000 still fits.
    for (size_t i = 0; i < pcm.size(); i++) pcm[i] = (int16_t)(pcm[i] + ((i * 7919) % 2001) - 1000);
    std::vector<uint8_t> data;
    SoundToolAdpcm st;
    SoundTool_EncodeAdpcm(pcm.data(), pcm.size(), &data, &st);
    // Each 14 samples, or part of 14, take 8 bytes: 5000 samples make 358 frames, 2864 bytes.
    EXPECT_EQ(data.size(), (pcm.size() + 13) / 14 * 8);
    std::vector<int16_t> back = SoundTool_DecodeAdpcm(data.data(), data.size(), pcm.size(), st);
    ASSERT_EQ(back.size(), pcm.size());
    // 25 dB means the error has less than about 1/316 of the signal's energy.
    EXPECT_GT(Snr(pcm, back), 25.0);
    // The first byte of the data is the first frame's own header, and the loop state matches it
    // too.
    EXPECT_EQ(st.predScale, data[0]);
    EXPECT_EQ(st.loopPredScale, data[0]);
}

TEST(SoundToolTest, BankEntriesAreSortedIgnoringCaseWithTheirData) {
    // Given out of order and in mixed case: a plain byte comparison would put "Bang" before
    // "alarm".
    std::vector<SoundToolSound> s(3);
    s[0] = {"zap", Tone(100, 300, 5000), 22050, false};
    s[1] = {"Bang", Tone(29, 300, 5000), 32000, true};
    s[2] = {"alarm", Tone(14, 300, 5000), 16000, false};
    std::vector<uint8_t> img;
    std::string err;
    ASSERT_TRUE(SoundTool_BuildBank(s, &img, &err)) << err;
    EXPECT_EQ(BE32(img, 0), 0x53423032u);
    EXPECT_EQ(BE32(img, 4), 3u);
    EXPECT_EQ(BE32(img, 8), img.size());
    const char* order[3] = {"alarm", "Bang", "zap"};
    const uint32_t counts[3] = {14, 29, 100};
    // Samples start after a 16-byte header and three 96-byte entries, at 304. They follow in entry
    // order without gaps: 14 samples take 8 bytes at 304, 29 take 24 at 312 and 100 take 64 at
    // 336, so the image ends at 400.
    uint32_t next = 16 + 96 * 3;
    for (int i = 0; i < 3; i++) {
        size_t e = 16 + 96 * i;
        EXPECT_STREQ((const char*)&img[e], order[i]);
        EXPECT_EQ(BE32(img, e + 32), next);
        EXPECT_EQ(BE32(img, e + 36), (counts[i] + 13) / 14 * 8);
        EXPECT_EQ(BE32(img, e + 40), counts[i]);
        next += BE32(img, e + 36);
    }
    EXPECT_EQ(next, img.size());
    // "Bang" is entry 1, at 16 + 96; byte 46 of an entry is the loop flag and bytes 44 and 45 hold
    // the rate.
    EXPECT_EQ(img[16 + 96 + 46], 1);  // "Bang" loops
    EXPECT_EQ((img[16 + 96 + 44] << 8) | img[16 + 96 + 45], 32000);
}

TEST(SoundToolTest, BadBanksAreRefusedNamingTheSound) {
    std::string err;
    std::vector<uint8_t> img;
    // The first name has 32 characters, one over the limit, and "Dup" and "dup" count as the same
    // name because case is ignored.
    struct Case {
        std::vector<SoundToolSound> sounds;
        const char* fragment;
    } cases[] = {
        {{{std::string(32, 'a'), {1}, 32000, false}}, "aaaa"},
        {{{"", {1}, 32000, false}}, "1 to 31"},
        {{{"quiet", {}, 32000, false}}, "quiet: no samples"},
        {{{"Dup", {1}, 32000, false}, {"dup", {1}, 32000, false}}, "two sounds"},
        {{}, "at least one"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(SoundTool_BuildBank(c.sounds, &img, &err));
        EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
    }
}

TEST(SoundToolTest, MusicIsLaidOutInWholeBlocks) {
    std::vector<uint8_t> img;
    std::string err;
    ASSERT_TRUE(SoundTool_BuildMusic(Tone(70000, 200, 8000), Tone(60000, 300, 8000), &img, &err)) << err;
    // 70,000 samples: 5,000 frames, 40,000 bytes per channel: two halves each.
    EXPECT_EQ(BE32(img, 8), 128u);
    // Counts the bytes after the header. The right channel's 60,000 samples take 34,288 bytes,
    // also more than one 32,768-byte half, so both channels need two blocks.
    EXPECT_EQ(BE32(img, 12), 2u * 65536);
    EXPECT_EQ(img.size(), 128u + 2 * 65536);
    // Block 0 is left then right.
    std::vector<uint8_t> left;
    // The left channel is encoded again on its own, to find its bytes inside the interleaved
    // image.
    SoundToolAdpcm st;
    std::vector<int16_t> l = Tone(70000, 200, 8000);
    SoundTool_EncodeAdpcm(l.data(), l.size(), &left, &st);
    EXPECT_TRUE(std::equal(left.begin(), left.begin() + 32768, img.begin() + 128));
    // The left channel's other 7,232 bytes open the second block, 65,536 bytes on, because the
    // right channel's half lies between.
    EXPECT_TRUE(std::equal(left.begin() + 32768, left.end(), img.begin() + 128 + 65536));
}

TEST(SoundToolTest, DumpsDescribeEachSoundAndRefuseDamagedFiles) {
    std::vector<uint8_t> bank, music;
    std::string err, text;
    ASSERT_TRUE(SoundTool_BuildBank({{"Zap", Tone(100, 300, 5000), 22050, true}, {"beep", Tone(30, 500, 5000), 32000, false}},
                                    &bank, &err))
        << err;
    ASSERT_TRUE(SoundTool_DumpBank(bank, "b.wsb", &text, &err)) << err;
    EXPECT_NE(text.find("2 sounds"), std::string::npos) << text;
    EXPECT_NE(text.find("sound 0 \"beep\": 30 samples at 32000 Hz, once"), std::string::npos) << text;
    EXPECT_NE(text.find("sound 1 \"Zap\": 100 samples at 22050 Hz, looping"), std::string::npos) << text;
    EXPECT_NE(text.find("coefficients 0 0 2048 0 3072 -1024"), std::string::npos) << text;

    ASSERT_TRUE(SoundTool_BuildMusic(Tone(70000, 200, 8000), Tone(60000, 300, 8000), &music, &err)) << err;
    ASSERT_TRUE(SoundTool_DumpMusic(music, "m.mus", &text, &err)) << err;
    EXPECT_NE(text.find("2 blocks of 65536 bytes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("loop: from offset 128, 131072 bytes (whole blocks)"), std::string::npos) << text;

    // Both helpers take the image by value, so the good bank and music stay unchanged for the
    // later cases.
    auto cut = [](std::vector<uint8_t> b, size_t n) {
        b.resize(n);
        return b;
    };
    auto set = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    // The two dump functions share a signature, so one table serves both formats. Since fields are
    // big-endian, setting one top byte is enough to throw a value far out: 0x40 at byte 12 of the
    // music turns the length 0x00020000 into 0x40020000.
    struct Case {
        const char* what;
        bool (*dump)(const std::vector<uint8_t>&, const std::string&, std::string*, std::string*);
        std::vector<uint8_t> image;
    } cases[] = {
        {"bank header cut", SoundTool_DumpBank, cut(bank, 10)},
        {"bank magic", SoundTool_DumpBank, set(bank, 0, 'X')},
        {"bank cut inside the samples", SoundTool_DumpBank, cut(bank, bank.size() - 8)},
        {"bank entry data outside", SoundTool_DumpBank, set(bank, 16 + 32, 0x7F)},
        {"bank name unterminated", SoundTool_DumpBank, [&] {
             // Fills all 32 bytes of the first entry's name, leaving no terminating zero.
             std::vector<uint8_t> b = bank;
             memset(&b[16], 'x', 32);
             return b;
         }()},
        {"music header cut", SoundTool_DumpMusic, cut(music, 60)},
        {"music loop past the end", SoundTool_DumpMusic, set(music, 12, 0x40)},
    };
    for (const Case& c : cases) {
        err.clear();
        EXPECT_FALSE(c.dump(c.image, "bad", &text, &err)) << c.what;
        EXPECT_EQ(err.rfind("bad: ", 0), 0u) << c.what << ": " << err;
    }
}

TEST(SoundToolTest, CommandLineBuildsAndFailsWithoutLeavingOutput) {
    TempFolder temp("soundtool");
    const std::string dir = temp.Path();
    WriteBytes(dir + "/boom.wav", SoundTool_MakeWav(Tone(1000, 440, 9000, 22050), 1, 22050, true));
    WriteBytes(dir + "/hum.wav", SoundTool_MakeWav(Tone(500, 100, 9000), 1, 32000));
    WriteBytes(dir + "/stereo.wav", SoundTool_MakeWav(Tone(500, 100, 9000), 2, 32000));
    // Has the RIFF and WAVE tags but no chunks, so there is neither a format nor samples to read.
    WriteBytes(dir + "/broken.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    std::string out = dir + "/bank.wsb";
    // The last argument is the output. The inputs are given as hum, boom, and the check below
    // finds boom first because the bank is sorted.
    ASSERT_EQ(RunTool({"wsb", "build", dir + "/hum.wav", dir + "/boom.wav", out}), 0);
    std::vector<uint8_t> img;
    FILE* f = fopen(out.c_str(), "rb");
    ASSERT_TRUE(f);
    img.resize(1 << 20);
    // The buffer is made larger than the file, then cut to the bytes actually read.
    img.resize(fread(img.data(), 1, img.size(), f));
    fclose(f);
    EXPECT_STREQ((const char*)&img[16], "boom");
    EXPECT_EQ(img[16 + 46], 1);  // the smpl chunk's loop

    testing::internal::CaptureStderr();
    EXPECT_EQ(RunTool({"wsb", "build", dir + "/hum.wav", dir + "/stereo.wav", dir + "/bad.wsb"}), 1);
    EXPECT_EQ(RunTool({"wsb", "build", dir + "/broken.wav", dir + "/bad.wsb"}), 1);
    EXPECT_EQ(RunTool({"wsb", "build", dir + "/missing.wav", dir + "/bad.wsb"}), 1);
    EXPECT_EQ(RunTool({"mus", "build", dir + "/hum.wav", dir + "/stereo.wav", dir + "/bad.mus"}), 1);
    std::string msgs = testing::internal::GetCapturedStderr();
    EXPECT_NE(msgs.find("stereo.wav: 16-bit PCM WAV, 2 channels, 32000 Hz; a bank sound needs 1 channel"),
              std::string::npos)
        << msgs;
    EXPECT_NE(msgs.find("broken.wav: not a readable WAV file"), std::string::npos) << msgs;
    EXPECT_NE(msgs.find("missing.wav: cannot open"), std::string::npos) << msgs;
    EXPECT_NE(msgs.find("stereo.wav: 16-bit PCM WAV, 2 channels, 32000 Hz; music needs 1 channel in each"),
              std::string::npos)
        << msgs;
    EXPECT_FALSE(std::filesystem::exists(dir + "/bad.wsb"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/bad.mus"));

    // One file may serve as both channels. Its 500 samples need just 288 bytes each, yet the file
    // still holds a whole block.
    ASSERT_EQ(RunTool({"mus", "build", dir + "/hum.wav", dir + "/hum.wav", dir + "/song.mus"}), 0);
    EXPECT_EQ(std::filesystem::file_size(dir + "/song.mus"), 128u + 65536);
}

}  // namespace

#include "SoundSynth.h"

namespace {

TEST(SoundSynth, TextSourcesAndTheirErrors) {
    std::vector<SoundToolSound> sounds;
    std::string err;
    // Comments may fill a line or end one, and blank lines are skipped.
    ASSERT_TRUE(SoundSynth_ParseBank("// bank\nbeep 880 0.1\n\nhum 110 0.5 loop // held\n", "b.txt", &sounds, &err))
        << err;
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].name, "beep");
    // 0.1 seconds at 32000 samples a second.
    EXPECT_EQ(sounds[0].samples.size(), 3200u);
    EXPECT_TRUE(sounds[1].loop);
    struct {
        const char* text;
        const char* error;
    } bad[] = {{"", "b.txt:1: the bank has no sounds"},
               {"x 880\n", "b.txt:1: expected a frequency"},
               {"ok 100 1\nx 99999 1\n", "b.txt:2: expected a frequency"},
               {"x 880 0.1 repeat\n", "b.txt:1: unknown word 'repeat'"},
               {"abcdefghijabcdefghijabcdefghijab 880 0.1\n", "b.txt:1: a sound name has 1 to 31 characters"}};
    for (auto& b : bad) {
        EXPECT_FALSE(SoundSynth_ParseBank(b.text, "b.txt", &sounds, &err)) << b.text;
        EXPECT_EQ(err.rfind(b.error, 0), 0u) << err;
    }
    std::vector<int16_t> l, r;
    ASSERT_TRUE(SoundSynth_ParseMusic("left 220 0.5\nright 330 0.25\n", "m.txt", &l, &r, &err)) << err;
    // The sources last 0.5 and 0.25 seconds, yet both channels come out equally long.
    EXPECT_EQ(l.size(), r.size());
    // Music needs both channels, so a left one alone is refused.
    EXPECT_FALSE(SoundSynth_ParseMusic("left 220 0.5\n", "m.txt", &l, &r, &err));
    EXPECT_FALSE(SoundSynth_ParseMusic("left 220 0.5\nleft 220 0.5\n", "m.txt", &l, &r, &err));
    EXPECT_EQ(err, "m.txt:2: channel given twice");
}

}  // namespace
