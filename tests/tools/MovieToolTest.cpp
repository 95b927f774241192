/*
 * Runs the movie tool both as a command and through its build and dump calls, then checks the
 * result against the playback code. One test builds a file on a temporary disc and opens it with
 * BinkOpen; another damages copies of a good image and expects the dump and BinkOpen to refuse
 * them alike. The last test reads the bytes of a tiny movie directly to pin its plane layout.
 * Files have to be closed on disc before the tool or the codec opens them by path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MovieTool.h"
#include "ToolCommands.h"
#include "platform/Bink.h"
#include "platform/DVD.h"
#include "platform/Host.h"
#include "support/TempFolders.h"

namespace {

// The arguments are taken by value because main wants writable char pointers; argv points into
// these strings, which live until the call returns. The list starts after the tool's own name.
int RunMovie(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return QVToolCommand::Find("movie")->main((int)argv.size(), argv.data());
}

// Writes a silent mono 16-bit PCM WAV. For 8000 Hz and 2 seconds the data is 8000 * 2 * 2 = 32000
// bytes and the RIFF size is 32036.
void WriteWav(const std::string& path, int rate, int seconds) {
    std::vector<uint8_t> w(44, 0);
    uint32_t data = (uint32_t)(rate * seconds * 2);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; i++) w[at + i] = (uint8_t)(v >> (8 * i)); };
    memcpy(&w[0], "RIFF", 4), put32(4, 36 + data), memcpy(&w[8], "WAVEfmt ", 8), put32(16, 16);
    // Only the low byte of each 16-bit field is set; the high bytes stay zero from the initial
    // fill.
    w[20] = 1, w[22] = 1, put32(24, (uint32_t)rate), put32(28, (uint32_t)rate * 2), w[32] = 2, w[34] = 16;
    memcpy(&w[36], "data", 4), put32(40, data);
    w.resize(44 + data, 0);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool reads it.
    std::ofstream(path, std::ios::binary).write((const char*)w.data(), (std::streamsize)w.size());
}

TEST(MovieTool, BuildsAMovieTheCodecPlays) {
    TempDisc temp("movietool");
    const std::string disc = temp.Path();
    std::filesystem::create_directories(disc + "/video");
    WriteWav(disc + "/sound.wav", 8000, 2);
    // 50 frames at 25 a second last 2 seconds, the same as the sound.
    ASSERT_EQ(RunMovie({"build", disc + "/video/intro.bik", "--size=32x16", "--rate=25", "--frames=50",
                        "--wav=" + disc + "/sound.wav"}),
              0);
    // The codec gets a path relative to the disc, while the tool was given the full path of the
    // same file.
    HBINK b = BinkOpen("video/intro.bik", 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width, 32u);
    EXPECT_EQ(b->Height, 16u);
    EXPECT_EQ(b->Frames, 50u);
    EXPECT_EQ(b->FrameRate, 25u);
    BinkClose(b);

    // Errors name the problem and write nothing.
    EXPECT_NE(RunMovie({"build", disc + "/bad.bik", "--size=2000x16", "--frames=5"}), 0);
    EXPECT_NE(RunMovie({"build", disc + "/bad.bik", "--size=32x16"}), 0);
    EXPECT_NE(RunMovie({"build", disc + "/bad.bik", "--size=32x16", "--frames=5", "--rate=0"}), 0);
    // The failing runs share one output path, so a single check covers them.
    EXPECT_FALSE(std::filesystem::exists(disc + "/bad.bik"));
}

// Corruptions of one good movie: the codec refuses each with a message, and
// so does the dump.
TEST(MovieTool, DamagedMoviesAreRefused) {
    // 800 samples at 8000 Hz last 0.1 s, as do 3 frames at 30 a second; at two bytes a sample they
    // make the 1600 bytes the dump reports.
    MovieSource src;
    src.width = 8, src.height = 6, src.rate = 30;
    for (int i = 0; i < 3; i++) src.frames.push_back(Movie_PatternFrame(8, 6, i));
    src.soundRate = 8000, src.soundChannels = 1, src.sound.assign(800, 0);
    std::vector<uint8_t> good;
    std::string error, text;
    // The undamaged image has to build and dump first, or the refusals below would prove nothing
    // about the damage.
    ASSERT_TRUE(Movie_Build(src, &good, &error)) << error;
    ASSERT_TRUE(Movie_Dump(good, "good.bik", &text, &error)) << error;
    EXPECT_NE(text.find("8 x 6, 3 frames at 30/1 a second"), std::string::npos) << text;
    EXPECT_NE(text.find("sound: 8000 Hz, 1 channels, 1600 bytes"), std::string::npos) << text;

    // Works on a fresh copy, so each case carries one fault and good stays intact.
    auto patched = [&](int field, uint32_t v) {
        std::vector<uint8_t> b = good;
        MoviePut32(b.data(), field, v);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    } cases[] = {
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + BINK_HEADER_SIZE - 1)},
        {"frames cut", std::vector<uint8_t>(good.begin(), good.begin() + BINK_HEADER_SIZE + 100)},
        {"bad magic", patched(MOVIE_HEADER_MAGIC, 0)},
        {"other version", patched(MOVIE_HEADER_VERSION, 2)},
        {"too wide", [&] {
             // The width goes through MoviePut16, so this case can't use patched; the lambda is
             // called on the spot to give the image.
             std::vector<uint8_t> b = good;
             MoviePut16(b.data(), MOVIE_HEADER_WIDTH, BINK_MAX_SIDE + 1);
             return b;
         }()},
        {"frame count too large", patched(MOVIE_HEADER_FRAMES, 1000)},
        {"zero rate", patched(MOVIE_HEADER_RATE, 0)},
        {"first frame inside the header", patched(MOVIE_HEADER_FIRST_FRAME, 4)},
        {"sound past the end", patched(MOVIE_HEADER_SOUND_BYTES, 0x100000)},
        {"three sound channels", patched(MOVIE_HEADER_SOUND_CHANNELS, 3)},
    };
    TempDisc temp("moviebad");
    const std::string& disc = temp.Path();
    std::filesystem::create_directories(disc + "/video");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Movie_Dump(c.image, "bad.bik", &text, &error));
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the given name.
        EXPECT_EQ(error.rfind("bad.bik: ", 0), 0u) << error;
        // Opening for output truncates the file, so nothing of the previous case's image is left
        // behind.
        std::ofstream(disc + "/video/bad.bik", std::ios::binary)
            .write((const char*)c.image.data(), (std::streamsize)c.image.size());
        testing::internal::CaptureStdout();
        EXPECT_EQ(BinkOpen("video/bad.bik", 0), nullptr);
        // The wording is checked only when a full header is present. The cut header is one byte
        // short and takes the other branch, which still has to end the capture before a new one
        // can start.
        if (c.image.size() >= (size_t)BINK_HEADER_SIZE)
            EXPECT_NE(testing::internal::GetCapturedStdout().find("damaged"), std::string::npos);
        else
            testing::internal::GetCapturedStdout();
    }
}

TEST(MovieTool, ColoursBecomeLumaAndChroma) {
    MovieSource src;
    src.width = 2;
    src.height = 2;
    // Four pixels of four bytes each.
    src.frames.push_back(std::vector<uint8_t>(16, 255));  // white
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(Movie_Build(src, &file, &error)) << error;
    // A 48-byte header, one luma byte for each of the 4 pixels, then one byte for each chroma
    // plane, since chroma is stored once per 2 x 2 pixels.
    ASSERT_EQ(file.size(), 48u + 4 + 2);
    EXPECT_EQ(file[48], 255);  // Y
    // White has no colour, so both chroma values sit at the midpoint.
    EXPECT_EQ(file[52], 128);  // cR
    EXPECT_EQ(file[53], 128);  // cB
}

}  // namespace
