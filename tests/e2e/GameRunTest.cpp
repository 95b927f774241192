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

GameResult RunGame(const std::string& dir, const std::string& args, const std::string& prefix = "") {
    std::string cmd =
        prefix + std::string(QV_BINARY_DIR) + "/game " + args + " >" + dir + "/out.txt 2>" + dir + "/err.txt";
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

// An empty disc: the engine starts and says which of the game's archives are
// missing, on stdout and stderr; the disc cannot be read, so the game stands
// on the disc-error text until the power button, its exit saying the disc is bad.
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
    EXPECT_EQ(r.out.back(), "OS: shutdown, the disc is missing or damaged (exit code 3)");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "System: the disc's archive Data_WI.rkv is missing or damaged"), 1);
    EXPECT_EQ(Count(r.err, "System: the disc's archive Data_WI.rkv is missing or damaged"), 1) << r.err;
    int started = 0;
    for (const std::string& l : r.out) started += l.rfind("System: started ", 0) == 0;
    EXPECT_GE(started, 20);
}

// Paced by the host clock, with alarms fired by the timer thread as they
// fall due: the run ends the same way.
TEST_F(GameRun, RealtimeRunPowersOffAfterItsFrames) {
    GameResult r = RunGame(dir, "--realtime --frames=20 --disc=" + dir + "/disc --nand=" + dir + "/nand");
    EXPECT_EQ(r.code, 3) << r.err;  // the disc is empty
    ASSERT_FALSE(r.out.empty());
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
    } cases[] = {
        {"", {"0 (translation set-up)", "1 (game set-up)", "2 (front-end loading)", "3 (front end)"}, nullptr},
        {player1 + " level=ts1_01", {"0 (translation set-up)", "1 (game set-up)", "4 (level loading)", "7 (in game)"},
         nullptr},
        {" level=ts1_01", {"0 (translation set-up)", "1 (game set-up)", "4 (level loading)"},
         "Game: waiting for remote 0 to be connected"},
    };
    for (const Case& c : cases) {
        // Enough frames for the set-up packages to come in on a busy machine.
        GameResult r = RunGame(dir, "--frames=600 --disc=" + disc + " --nand=" + dir + "/nand" + c.args);
        EXPECT_EQ(r.code, 0) << c.args << r.err;
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.back(), "OS: shutdown (exit code 0)");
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

// Whether the picture is the disc-error screen: grey text on black, in the
// middle band of the screen only.
::testing::AssertionResult ShowsTheDiscErrorText(const std::string& png) {
    std::vector<u8> rgba;
    u32 w = 0, h = 0;
    std::string error;
    if (!HostPng_Read(png.c_str(), 4096, &rgba, &w, &h, &error)) return ::testing::AssertionFailure() << error;
    if (w != 640 || h != 480) return ::testing::AssertionFailure() << png << " is " << w << " by " << h;
    int text = 0;
    for (u32 y = 0; y < h; y++)
        for (u32 x = 0; x < w; x++) {
            const u8* p = &rgba[((size_t)y * w + x) * 4];
            const bool grey = p[0] > 150 && p[0] == p[1] && p[1] == p[2];
            if (grey && (y <= 120 || y >= 360))
                return ::testing::AssertionFailure() << png << ": text outside the middle band at " << x << "," << y;
            if (!grey && p[0] >= 8) return ::testing::AssertionFailure() << png << ": not black at " << x << "," << y;
            text += grey;
        }
    if (text <= 500) return ::testing::AssertionFailure() << png << ": " << text << " pixels of text";
    return ::testing::AssertionSuccess();
}

TEST_F(GameRun, ScreenshotsShowTheDiscErrorScreenAndRepeatExactly) {
    // No disc: the game stands still on the disc-error text, one frame a retrace.
    std::string args = "--frames=40 --screenshot-every=20 --disc=" + dir + "/no-such-disc --screenshot=";
    GameResult r = RunGame(dir, args + dir + "/a");
    ASSERT_EQ(r.code, 3) << r.err;
    ASSERT_TRUE(std::filesystem::exists(dir + "/a/frame000020.png"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/a/frame000010.png"));
    EXPECT_TRUE(ShowsTheDiscErrorText(dir + "/a/frame000020.png"));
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

// A disc with one of the game's archives missing or cut short is a disc the
// console cannot read: the engine starts and names the archive (on stderr
// too), and the game stands on the disc-error text until the power button,
// the exit saying the disc is damaged.
TEST_F(GameRun, DamagedDiscShowsTheDiscErrorTextAndExits3) {
    std::string sample = std::string(QV_BINARY_DIR) + "/disc";
    if (!std::filesystem::exists(sample + "/Data_WI.rkv")) GTEST_SKIP() << "the sample disc is not built";
    for (const auto& e : std::filesystem::directory_iterator(sample))
        std::filesystem::copy(e.path(), dir + "/disc/" + e.path().filename().string(),
                              std::filesystem::copy_options::recursive);
    struct Case {
        const char* archive;
        bool cut;  // cut short (its table of contents points past its end), else missing
    } const cases[] = {{"Data_WI.rkv", true}, {"Lang_WI.rkv", false}};
    for (const Case& c : cases) {
        const std::string archive = dir + "/disc/" + c.archive, kept = dir + "/kept.rkv";
        std::filesystem::copy_file(archive, kept, std::filesystem::copy_options::overwrite_existing);
        if (c.cut)
            std::filesystem::resize_file(archive, 64);
        else
            std::filesystem::remove(archive);
        const std::string shots = dir + "/shots_" + c.archive;
        GameResult r = RunGame(dir, "--frames=60 --screenshot-every=60 --screenshot=" + shots + " --disc=" + dir +
                                        "/disc --nand=" + dir + "/nand level=TS1_01");
        std::filesystem::copy_file(kept, archive, std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(r.code, 3) << c.archive << r.err;
        const std::string line = std::string("System: the disc's archive ") + c.archive + " is missing or damaged";
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), line), 1) << c.archive;
        EXPECT_EQ(Count(r.err, line), 1) << c.archive << r.err;
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.back(), "OS: shutdown, the disc is missing or damaged (exit code 3)") << c.archive;
        EXPECT_TRUE(ShowsTheDiscErrorText(shots + "/frame000060.png")) << c.archive;
    }
}

// A level that is not on the disc is refused as the game sets up, whether or
// not the run has an end of its own: the front end never loads, stderr names
// the level and where the names of levels are, and the exit says so.
TEST_F(GameRun, UnknownLevelIsRefusedAtStart) {
    std::string disc = std::string(QV_BINARY_DIR) + "/disc";
    if (!std::filesystem::exists(disc + "/Data_WI.rkv")) GTEST_SKIP() << "the sample disc is not built";
    for (const char* frames : {"--frames=600 ", ""}) {
        // Without --frames only the refusal ends the run; `timeout` ends one that plays on (exit 124).
        GameResult r = RunGame(dir, std::string(frames) + "--disc=" + disc + " --nand=" + dir + "/nand level=nosuch",
                               "timeout 300 ");
        EXPECT_EQ(r.code, 4) << frames << r.err;
        EXPECT_NE(r.err.find("level \"nosuch\" is not on the disc"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("levels.ini"), std::string::npos) << r.err;
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.back(), "OS: shutdown, the level asked for is not on the disc (exit code 4)");
        std::vector<std::string> states;
        for (const std::string& l : r.out)
            if (l.rfind("Game: state ", 0) == 0) states.push_back(l.substr(12));
        EXPECT_EQ(states, (std::vector<std::string>{"0 (translation set-up)", "1 (game set-up)"})) << frames;
        // A run without an end says first how to end it.
        EXPECT_EQ(r.out.front().rfind("host: no --frames=N", 0) == 0, !*frames) << r.out.front();
    }
}

// A screenshot folder the run could not make is refused before anything
// starts, whatever keeps it from being made.
TEST_F(GameRun, ScreenshotFolderThatCannotBeMadeIsRefused) {
    std::filesystem::create_directory_symlink(dir + "/nowhere", dir + "/link");
    struct Case {
        const char* what;
        std::string folder;
    } const cases[] = {
        {"its parent missing", dir + "/missing/shots"},
        {"a name too long", dir + "/" + std::string(300, 'x')},
        {"a link to nowhere", dir + "/link"},
    };
    for (const Case& c : cases) {
        GameResult r = RunGame(dir, "--frames=5 --disc=" + dir + "/disc --screenshot=" + c.folder);
        EXPECT_EQ(r.code, 2) << c.what;
        EXPECT_NE(r.err.find("--screenshot=" + c.folder + ": cannot make the folder"), std::string::npos)
            << c.what << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out.front();
    }
}

// --help says what the game's words are, where the names of levels come
// from and what each exit code means.
TEST_F(GameRun, HelpSaysTheLevelNamesAndTheExitCodes) {
    GameResult r = RunGame(dir, "--help");
    EXPECT_EQ(r.code, 0);
    std::string text;
    for (const std::string& l : r.out) text += l + "\n";
    for (const char* part : {"level=NAME", "levels.ini", "exit codes", "\n  0 ", "\n  2 ", "\n  3 ", "\n  4 ", "70"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back().find("..."), std::string::npos) << r.out.back();
}

}  // namespace
