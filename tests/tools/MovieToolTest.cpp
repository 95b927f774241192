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

int RunMovie(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return QVToolCommand::Find("movie")->main((int)argv.size(), argv.data());
}

void WriteWav(const std::string& path, int rate, int seconds) {
    std::vector<uint8_t> w(44, 0);
    uint32_t data = (uint32_t)(rate * seconds * 2);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; i++) w[at + i] = (uint8_t)(v >> (8 * i)); };
    memcpy(&w[0], "RIFF", 4), put32(4, 36 + data), memcpy(&w[8], "WAVEfmt ", 8), put32(16, 16);
    w[20] = 1, w[22] = 1, put32(24, (uint32_t)rate), put32(28, (uint32_t)rate * 2), w[32] = 2, w[34] = 16;
    memcpy(&w[36], "data", 4), put32(40, data);
    w.resize(44 + data, 0);
    std::ofstream(path, std::ios::binary).write((const char*)w.data(), (std::streamsize)w.size());
}

TEST(MovieTool, BuildsAMovieTheCodecPlays) {
    TempDisc temp("movietool");
    const std::string disc = temp.Path();
    std::filesystem::create_directories(disc + "/video");
    WriteWav(disc + "/sound.wav", 8000, 2);
    ASSERT_EQ(RunMovie({"build", disc + "/video/intro.bik", "--size=32x16", "--rate=25", "--frames=50",
                        "--wav=" + disc + "/sound.wav"}),
              0);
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
    EXPECT_FALSE(std::filesystem::exists(disc + "/bad.bik"));
}

TEST(MovieTool, ColoursBecomeLumaAndChroma) {
    MovieSource src;
    src.width = 2;
    src.height = 2;
    src.frames.push_back(std::vector<uint8_t>(16, 255));  // white
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(Movie_Build(src, &file, &error)) << error;
    ASSERT_EQ(file.size(), 48u + 4 + 2);
    EXPECT_EQ(file[48], 255);  // Y
    EXPECT_EQ(file[52], 128);  // cR
    EXPECT_EQ(file[53], 128);  // cB
}

}  // namespace
