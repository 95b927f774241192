// Runs of the game executable itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/HostPng.h"
#include "support/TempFolders.h"

namespace {

struct GameResult {
    int code = -1;
    std::vector<std::string> out;
    std::string err;
};

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    return lines;
}

GameResult RunGame(const std::string& dir, const std::string& args) {
    std::string cmd = std::string(QV_BINARY_DIR) + "/game " + args + " >" + dir + "/out.txt 2>" + dir + "/err.txt";
    GameResult r;
    int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Lines(dir + "/out.txt");
    std::ifstream e(dir + "/err.txt");
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
    return n;
}

class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        std::filesystem::create_directory(dir + "/disc");
    }
    TempFolder folder{"gamerun"};  // the run's disc, flash memory, input script and output
    const std::string dir = folder.Path();
};

// Standard error holds nothing but the debug output's symbol table.
bool OnlySymbolTable(const std::string& err) {
    std::istringstream in(err);
    std::string line;
    int symbols = 0;
    while (std::getline(in, line)) {
        if (line.rfind("Symbol ", 0) != 0) return false;
        symbols++;
    }
    return symbols > 0;
}

// An empty disc: the engine starts, says which of the game's archives are
// missing, runs its frames and powers off, its exit saying the disc is bad.
TEST_F(GameRun, BootsRunsTheFramesAndPowersOff) {
    GameResult r = RunGame(dir, "--frames=300 --disc=" + dir + "/disc --nand=" + dir + "/nand");
    EXPECT_EQ(r.code, 3) << r.err;
    ASSERT_GE(r.out.size(), 3u);
    // The graphics start-up reports the memory sizes before the engine starts.
    auto first = std::find_if(r.out.begin(), r.out.end(),
                              [](const std::string& l) { return l.rfind("System: ", 0) == 0; });
    ASSERT_NE(first, r.out.end());
    EXPECT_EQ(*first, "System: started idle function");
    EXPECT_EQ(r.out.front(), "Simulated Mem1 Size = 24MB");
    EXPECT_EQ(r.out[r.out.size() - 2], "System: 300 frames");
    EXPECT_EQ(r.out.back(), "OS: shutdown, the disc is missing or damaged (exit code 3)");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "System: the disc's archive Data_WI.rkv is missing or damaged"), 1);
    int started = 0;
    for (const std::string& l : r.out) started += l.rfind("System: started ", 0) == 0;
    EXPECT_GE(started, 20);
    EXPECT_TRUE(OnlySymbolTable(r.err)) << r.err;
}

// Paced by the host clock, with alarms fired by the timer thread as they
// fall due: the run ends the same way.
TEST_F(GameRun, RealtimeRunPowersOffAfterItsFrames) {
    GameResult r = RunGame(dir, "--realtime --frames=20 --disc=" + dir + "/disc --nand=" + dir + "/nand");
    EXPECT_EQ(r.code, 3) << r.err;  // the disc is empty
    ASSERT_GE(r.out.size(), 2u);
    EXPECT_EQ(r.out[r.out.size() - 2], "System: 20 frames");
    EXPECT_EQ(r.out.back(), "OS: shutdown, the disc is missing or damaged (exit code 3)");
}

TEST_F(GameRun, SampleDiscBootsInItsLanguage) {
    std::string disc = std::string(QV_BINARY_DIR) + "/disc";
    if (!std::filesystem::exists(disc + "/Data_WI.rkv")) GTEST_SKIP() << "the sample disc is not built";
    GameResult r = RunGame(dir, "--frames=300 --disc=" + disc + " --nand=" + dir + "/nand");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(OnlySymbolTable(r.err)) << r.err;
    int language = 0, sound = 0;
    for (const std::string& l : r.out) {
        EXPECT_EQ(l.find("missing"), std::string::npos) << l;  // the disc has every file the start-up reads
        language += l == "System: started language";
        sound += l == "System: started sound";
    }
    EXPECT_EQ(language, 1);
    EXPECT_EQ(sound, 1);
    ASSERT_GE(r.out.size(), 2u);
    EXPECT_EQ(r.out[r.out.size() - 2], "System: 300 frames");
}

// The game's states on the sample disc: one line per state entered.
TEST_F(GameRun, SampleDiscGoesThroughTheGameStates) {
    std::string disc = std::string(QV_BINARY_DIR) + "/disc";
    if (!std::filesystem::exists(disc + "/Data_WI.rkv")) GTEST_SKIP() << "the sample disc is not built";
    // The level's player character is bound to remote 0: with the remote
    // and its nunchuk the level plays; without them the game waits for the
    // controller as the level's player is made, says so once, and never
    // leaves the loading.
    const std::string player1 = " --input=" + std::string(QV_SOURCE_DIR) + "/data/input/player1.txt";
    struct Case {
        std::string args;
        std::vector<std::string> states;
        const char* message;
        int code = 0;
    } cases[] = {
        {"", {"0 (translation set-up)", "1 (game set-up)", "2 (front-end loading)", "3 (front end)"}, nullptr},
        {player1 + " level=ts1_01", {"0 (translation set-up)", "1 (game set-up)", "4 (level loading)", "7 (in game)"},
         nullptr},
        {" level=ts1_01", {"0 (translation set-up)", "1 (game set-up)", "4 (level loading)"},
         "Game: waiting for remote 0 to be connected"},
        // The console goes to the front end; the exit says the level asked for was not played.
        {" level=nosuch",
         {"0 (translation set-up)", "1 (game set-up)", "2 (front-end loading)", "3 (front end)"},
         "Game: level \"nosuch\" is not in levels.ini; going to the front end", 4},
    };
    for (const Case& c : cases) {
        // Enough frames for the set-up packages to come in on a busy machine.
        GameResult r = RunGame(dir, "--frames=600 --disc=" + disc + " --nand=" + dir + "/nand" + c.args);
        EXPECT_EQ(r.code, c.code) << c.args << r.err;
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.back(), c.code ? "OS: shutdown, the level asked for is not on the disc (exit code 4)"
                                       : "OS: shutdown (exit code 0)");
        std::vector<std::string> states;
        int message = 0, waits = 0;
        for (const std::string& l : r.out) {
            if (l.rfind("Game: state ", 0) == 0) states.push_back(l.substr(12));
            message += c.message && l == c.message;
            waits += l.rfind("Game: waiting", 0) == 0;
        }
        EXPECT_EQ(states, c.states) << c.args;
        if (c.message) {
            EXPECT_EQ(message, 1) << c.args;
        }
        // Only a missing controller is waited for.
        EXPECT_EQ(waits, c.message && std::string(c.message).rfind("Game: waiting", 0) == 0 ? 1 : 0) << c.args;
    }
}

// The power button ends a run through the process's `exit`: the game is
// torn down first, in the reverse order of its start (the level's chunks,
// then the engine's modules), so the statics that go after it are not
// reached into, and the sanitizers find nothing to report. Played in the
// front end, during the level's load and in game.
// The frames the HOME button menu holds the game still for are not the
// game's: the closing count says them apart, and the two add up to the
// frames shown.
TEST_F(GameRun, TheClosingCountSaysTheHomeMenuFramesApart) {
    std::string disc = std::string(QV_BINARY_DIR) + "/disc";
    if (!std::filesystem::exists(disc + "/Data_WI.rkv")) GTEST_SKIP() << "the sample disc is not built";
    const std::string input = " --input=" + std::string(QV_SOURCE_DIR) + "/data/input/fe_home.txt";
    GameResult r = RunGame(dir, "--frames=1100 --disc=" + disc + " --nand=" + dir + "/nand" + input);
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_GE(r.out.size(), 2u);
    int game = 0, menu = 0;
    const auto count = std::find_if(r.out.begin(), r.out.end(), [](const std::string& l) {
        return l.rfind("System: ", 0) == 0 && l.find(" frames") != std::string::npos;
    });
    ASSERT_NE(count, r.out.end());
    ASSERT_EQ(sscanf(count->c_str(), "System: %d frames, and %d more in the HOME button menu", &game, &menu), 2)
        << *count;
    EXPECT_GT(menu, 0);
    EXPECT_EQ(game + menu, 1100);
}

TEST_F(GameRun, PowerOffTearsTheGameDownBeforeTheProcessLeaves) {
    std::string disc = std::string(QV_BINARY_DIR) + "/disc";
    if (!std::filesystem::exists(disc + "/Data_WI.rkv")) GTEST_SKIP() << "the sample disc is not built";
    const std::string player1 = " --input=" + std::string(QV_SOURCE_DIR) + "/data/input/player1.txt";
    struct Case {
        std::string args;
        bool level;  // a level was loading or loaded
    } cases[] = {{" --frames=30", false}, {" --frames=40" + player1 + " level=TS1_01", true},
                 {" --frames=400" + player1 + " level=TS1_01", true}};
    for (const Case& c : cases) {
        GameResult r = RunGame(dir, "--disc=" + disc + " --nand=" + dir + "/nand" + c.args);
        EXPECT_EQ(r.code, 0) << c.args << r.err;
        EXPECT_TRUE(OnlySymbolTable(r.err)) << c.args << r.err;
        ASSERT_GE(r.out.size(), 2u);
        EXPECT_EQ(r.out.back(), "OS: shutdown (exit code 0)") << c.args;
        const auto frames = std::find_if(r.out.begin(), r.out.end(),
                                         [](const std::string& l) { return l.rfind("System: ", 0) == 0 &&
                                                                           l.find(" frames") != std::string::npos; });
        ASSERT_NE(frames, r.out.end()) << c.args;
        // After the last frame: the level's tear-down (when there was one)
        // and nothing that reads as a fault.
        const std::vector<std::string> after(frames + 1, r.out.end() - 1);
        const long unloaded = std::count(
            after.begin(), after.end(),
            "ChunkManager: every chunk unloaded; 0 props in the id resolver, 0 in the world's lists, 0 alpha-drawn left");
        EXPECT_EQ(unloaded, c.level ? 1 : 0) << c.args;
        for (const std::string& l : after)
            EXPECT_TRUE(l.rfind("ChunkManager: every chunk unloaded", 0) == 0 || l.rfind("WPAD: remote", 0) == 0)
                << c.args << ": " << l;
    }
}

TEST_F(GameRun, ScriptedRemoteConnects) {
    ASSERT_TRUE(folder.WriteText("input.txt", "# remote 0 joins at once\n1 0 connect\n5 0 press A\n"));
    GameResult r = RunGame(dir, "--frames=10 --disc=" + dir + "/disc --input=" + dir + "/input.txt");
    EXPECT_EQ(r.code, 3) << r.err;  // the disc is empty
    bool connected = false;
    for (const std::string& l : r.out) connected |= l == "ConnectCallback(0) : connect";
    EXPECT_TRUE(connected);
}

// A script with a bad line would play something else than asked: the run
// does not start, and says which line.
TEST_F(GameRun, BadInputScriptIsReportedAndNothingStarts) {
    ASSERT_TRUE(folder.WriteText("input.txt", "1 0 connect\n2 7 press A\n"));
    GameResult r = RunGame(dir, "--frames=5 --disc=" + dir + "/disc --input=" + dir + "/input.txt");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("input.txt: input script line 2"), std::string::npos) << r.err;
    for (const std::string& l : r.out) EXPECT_EQ(l.rfind("System: started", 0), std::string::npos) << l;
}

TEST_F(GameRun, BadOptionPrintsUsageAndFails) {
    GameResult r = RunGame(dir, "--frames=ten");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
    r = RunGame(dir, "--no-such-option");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("unknown option: --no-such-option"), std::string::npos);
    EXPECT_TRUE(r.out.empty());
}

std::vector<u8> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST_F(GameRun, ScreenshotsShowTheDiscErrorScreenAndRepeatExactly) {
    // No disc: the game stands still on the disc-error text, one frame a retrace.
    std::string args = "--frames=40 --screenshot-every=20 --disc=" + dir + "/no-such-disc --screenshot=";
    GameResult r = RunGame(dir, args + dir + "/a");
    ASSERT_EQ(r.code, 3) << r.err;
    ASSERT_TRUE(std::filesystem::exists(dir + "/a/frame000020.png"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/a/frame000010.png"));
    std::vector<u8> rgba;
    u32 w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(HostPng_Read((dir + "/a/frame000020.png").c_str(), 4096, &rgba, &w, &h, &error)) << error;
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    // Grey text on black, in the middle band of the screen only.
    int text = 0, elsewhere = 0;
    for (u32 y = 0; y < h; y++)
        for (u32 x = 0; x < w; x++) {
            const u8* p = &rgba[((size_t)y * w + x) * 4];
            if (p[0] > 150 && p[0] == p[1] && p[1] == p[2]) (y > 120 && y < 360 ? text : elsewhere)++;
            else EXPECT_LT(p[0], 8) << x << "," << y;
        }
    EXPECT_GT(text, 500);
    EXPECT_EQ(elsewhere, 0);
    // The same run again gives the same bytes.
    r = RunGame(dir, args + dir + "/b");
    ASSERT_EQ(r.code, 3) << r.err;
    for (const char* f : {"/frame000020.png", "/frame000040.png"})
        EXPECT_EQ(ReadFile(dir + "/a" + f), ReadFile(dir + "/b" + f)) << f;
}

// The console shows its disc-error text until the power button; the exit
// says the disc could not be read.
TEST_F(GameRun, MissingDiscFolderIsAnEmptyDrive) {
    GameResult r = RunGame(dir, "--frames=60 --disc=" + dir + "/no-such-disc");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(Count(r.err, "not found"), 1) << r.err;
    EXPECT_EQ(r.out.back(), "OS: shutdown, the disc is missing or damaged (exit code 3)");
}

// A disc whose archives are missing or damaged starts the engine and says
// which ones; the exit says the disc is damaged.
TEST_F(GameRun, DamagedDiscSaysItsArchivesAndExits3) {
    std::string sample = std::string(QV_BINARY_DIR) + "/disc";
    if (!std::filesystem::exists(sample + "/Data_WI.rkv")) GTEST_SKIP() << "the sample disc is not built";
    for (const auto& e : std::filesystem::directory_iterator(sample))
        std::filesystem::copy(e.path(), dir + "/disc/" + e.path().filename().string(),
                              std::filesystem::copy_options::recursive);
    // Data_WI.rkv cut short: its table of contents points past its end.
    std::filesystem::resize_file(dir + "/disc/Data_WI.rkv", 64);
    GameResult r = RunGame(dir, "--frames=60 --disc=" + dir + "/disc --nand=" + dir + "/nand level=TS1_01");
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "System: the disc's archive Data_WI.rkv is missing or damaged"), 1);
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), "OS: shutdown, the disc is missing or damaged (exit code 3)");
}

}  // namespace
