// The sample level "TS1_01" played by the game executable: it loads and plays
// into the in-game state with its chunks in the slot heaps and with
// "enginechunks", its chunks fill their slots, its music reaches the audio
// output, and its frames repeat exactly from run to run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SoundTool.h"
#include "platform/HostPng.h"
#include "support/GoldenFrames.h"
#include "support/TempFolders.h"

namespace {

struct LevelRun {
    int code = -1;
    std::vector<std::string> out, err;
};

// The level's player character is bound to remote 0, which a run connects
// with its nunchuk from the first frame (data/input/player1.txt, or another
// input script of data/input, or one at an absolute path).
LevelRun RunSampleLevel(const std::string& dir, const std::string& args, const char* inputName = "player1.txt") {
    const std::string disc = std::string(QV_BINARY_DIR) + "/disc";
    const std::string input =
        inputName[0] == '/' ? std::string(inputName) : std::string(QV_SOURCE_DIR) + "/data/input/" + inputName;
    const std::string cmd = std::string(QV_BINARY_DIR) + "/game --disc=" + disc + " --nand=" + dir +
                            "/nand --input=" + input + " " + args +
                            " >" + dir + "/out.txt 2>" + dir + "/err.txt";
    LevelRun r;
    const int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream f(dir + "/out.txt");
    for (std::string l; std::getline(f, l);) r.out.push_back(l);
    std::ifstream e(dir + "/err.txt");
    for (std::string l; std::getline(e, l);) r.err.push_back(l);
    return r;
}

// The strength of one frequency in samples [from, from + n) of one channel
// (Goertzel), as the amplitude of a sine of that frequency.
double ToneLevel(const SoundToolWav& w, int channel, size_t from, size_t n, double hz) {
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / w.rate);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < from + n; i++) {
        const double s0 = w.samples[i * w.channels + channel] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / (double)n;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// A line of the gunners' range (its gunners and its dummy, which keep to
// themselves; tests/e2e/SampleLevelGunnersTest.cpp checks them).
bool OfTheRange(const std::string& l) {
    return l.find("TestGunner ") != std::string::npos || l.find("TestRangeDummy ") != std::string::npos;
}

// The line the level's start script prints ("pScriptOnLoadStart" of "TS1_01").
const char kStartScriptLine[] = "Level TS1_01 start script";

// Frame 300 of the level, its screenshot and its sound, with the chunks in
// their slots' heaps and again in the engine's heap ("enginechunks"); a
// second plain run gives the same picture, byte for byte.
TEST(SampleLevelRun, LoadsPlaysItsMusicAndRepeatsItsFrames) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    TempFolder folder("levelrun");
    const std::string dir = folder.Path();
    // The run's last frame is on the screen, not the black of the power-off
    // that follows it.
    const std::string shot = " --frames=300 --draw-kept --screenshot-every=300 --screenshot=";
    struct Case {
        const char* name;
        const char* args;
    } cases[] = {{"a", " level=TS1_01"}, {"b", " level=TS1_01 enginechunks"}, {"c", " level=TS1_01"}};
    for (const Case& c : cases) {
        const std::string wav = dir + "/" + c.name + ".wav";
        LevelRun r = RunSampleLevel(dir, "--wav=" + wav + shot + dir + "/" + c.name + c.args);
        ASSERT_EQ(r.code, 0) << c.args;
        // In the level by frame 300, with no level refused on the way.
        EXPECT_TRUE(Has(r.out, "Game: state 7 (in game)")) << c.args;
        EXPECT_FALSE(Has(r.out, "Game: state 3 (front end)")) << c.args;
        // Loaded once: the player stands still, so the level's exit never
        // sends it on to "t2".
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "Game: state 4 (level loading)"), 1) << c.args;
        EXPECT_EQ(r.out.back(), "OS: shutdown (exit code 0)") << c.args;
        // Every owner gives its materials back before shut-down (the banter
        // system is set up twice, at the game's start and the world's load).
        for (const std::string& line : r.out) EXPECT_EQ(line.find("was still alive"), std::string::npos) << line;
        // The global, player and level chunks are in their slots, loaded
        // and switched on, as the level starts.
        for (const char* slot :
             {"slot 0 holds global", "slot 1 holds player", "slot 3 holds t1_a", "slot 4 holds t1_b"})
            EXPECT_TRUE(Has(r.out, std::string("ChunkManager: ") + slot + ", loaded, enabled")) << slot << c.args;
        // The level's start script ran once.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), kStartScriptLine), 1) << c.args;
        // The team manager read the level's four teams as it loaded (the
        // player's side, its enemies, and the gunners' range and its target).
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "Teams: level \"TS1_01\" has 4 teams"), 1) << c.args;
        // Without a press of B nobody strikes the training dummy.
        EXPECT_EQ(std::count_if(r.out.begin(), r.out.end(),
                                [](const std::string& l) { return l.rfind("Actor: ", 0) == 0 && !OfTheRange(l); }),
                  0)
            << c.args;
        ASSERT_TRUE(std::filesystem::exists(dir + "/" + c.name + "/frame000300.png")) << c.args;

        // The level is on the screen: the textured floor fills the lower
        // part of the picture (far more than any text or box would).
        {
            std::vector<u8> rgba;
            u32 width = 0, height = 0;
            std::string error;
            ASSERT_TRUE(HostPng_Read((dir + "/" + c.name + "/frame000300.png").c_str(), 4096, &rgba, &width,
                                     &height, &error))
                << error;
            size_t lit = 0;
            for (size_t i = 0; i + 3 < rgba.size(); i += 4) lit += std::max({rgba[i], rgba[i + 1], rgba[i + 2]}) > 24;
            EXPECT_GT(lit, (size_t)width * height / 10) << c.args;
        }

        // "t1_music" is a fifth over A: 440 Hz on the left, 660 Hz on the
        // right. Its last second before the power-off holds both.
        SoundToolWav w;
        std::string err;
        ASSERT_TRUE(SoundTool_ReadWav(wav.c_str(), &w, &err)) << err;
        ASSERT_EQ(w.channels, 2);
        const size_t frames = w.samples.size() / 2, n = w.rate / 4;
        ASSERT_GT(frames, (size_t)w.rate + n) << c.args;
        const size_t from = frames - w.rate;
        EXPECT_GT(ToneLevel(w, 0, from, n, 440.0), 1000.0) << c.args;
        EXPECT_GT(ToneLevel(w, 1, from, n, 660.0), 1000.0) << c.args;
        EXPECT_LT(ToneLevel(w, 0, from, n, 660.0), 300.0) << c.args;
    }
    const std::vector<char> a = FileBytes(dir + "/a/frame000300.png");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, FileBytes(dir + "/c/frame000300.png"));
    // Frame 300 matches the recorded picture of the lit, textured crate on
    // the floor (tests/e2e/golden/t1_frame300.png; after a deliberate change
    // of the level or the renderer, replace it with a new run's frame 300),
    // allowing small differences of rounding between builds.
    EXPECT_LT(DifferentShare(dir + "/a/frame000300.png", std::string(QV_SOURCE_DIR) + "/tests/e2e/golden/t1_frame300.png",
                             24),
              0.01);
}

// The start script also plays the rumble effect of "Vibration.ini"; with the
// player's remote connected from the first frame the effect reaches its
// motor, which a scripted run reports at its end. The vibration manager plays
// effects only for an active player: the placed "TestHero" is the player of
// slot 0.
TEST(SampleLevelRun, StartScriptRumblesAConnectedRemote) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    TempFolder folder("levelrumble");
    const std::string dir = folder.Path();
    LevelRun r = RunSampleLevel(dir, "--frames=200 --draw-kept level=TS1_01");
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), kStartScriptLine), 1);
    bool rumbled = false;
    for (const std::string& l : r.out) rumbled |= l.rfind("WPAD: remote 0 rumbled ", 0) == 0;
    EXPECT_TRUE(rumbled);
}

// The cheat-move run (data/input/cheatmove.txt) first enters the helmet cheat
// on the remote's cross: the player buys and puts on costume 9 of
// "Costumes.ini", the steel helmet, which hangs from the head node and stays
// on the head as the player walks (tests/e2e/golden/t1_helmet_frame240.png:
// the hero walking east, the helmet's grey bands on its head).
TEST(SampleLevelRun, TheHelmetCheatPutsTheHelmetOnThePlayersHead) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    TempFolder folder("levelhelmet");
    const std::string dir = folder.Path();
    LevelRun r = RunSampleLevel(dir, "--frames=240 --draw-kept --screenshot-every=240 --screenshot=" + dir + "/shots level=TS1_01",
                                "cheatmove.txt");
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "PlayerInfo: player 1 wears the costume \"Costume_ZR08Helmet\""),
              1);
    EXPECT_LT(DifferentShare(dir + "/shots/frame000240.png",
                             std::string(QV_SOURCE_DIR) + "/tests/e2e/golden/t1_helmet_frame240.png", 24),
              0.01);
}

// The default run of `make run` (data/input/strike.txt) presses B four times
// once the level is on the screen: the player character, the sample hero,
// swings the energy sword of its slot 1 ("TestBlade", 25 a blow) at the
// training dummy placed in front of it, whose one window strikes it once,
// however many frames the sphere overlaps it, and the run says so in one line
// a blow. The blade comes out and glows as the first swing starts, and the
// first blow cuts off the dummy's left arm (its slicing file), a line each.
// The fourth blow kills the dummy (100 health): it dies, fades out and is
// gone, a line each. The first swing's ribbon shows in frame 236, and in
// between the hero enters its special combo (Minus and 2 held, then B, A, B),
// whose swing the picture of frame 590 shows with the blade glowing.
TEST(SampleLevelRun, EachSwingStrikesTheDummyOnceAndTheFourthKillsIt) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    TempFolder folder("levelstrike");
    const std::string once = folder.Path() + "/once.txt";
    {
        std::ifstream base(std::string(QV_SOURCE_DIR) + "/data/input/player1.txt");
        std::ofstream f(once);
        f << base.rdbuf() << "\n200 0 press B\n203 0 release B\n";
    }
    const std::string blow = "Actor: TestDummy 30 took 25 damage from TestHero 1: health ";
    const std::string glows = "Actor: TestHero 1's blade glows", arm = "Actor: TestDummy 30 lost slice piece 0 (M_L_Arm)";
    const std::string shots = folder.Path() + "/shots";
    struct Case {
        const char* input;
        int frames;
        std::string args;
        std::vector<std::string> lines;
    } const cases[] = {
        {once.c_str(), 300, " --draw-kept", {glows, arm, blow + "100 -> 75"}},
        // Frame 236 in the first swing and 590 in the combo's.
        {"strike.txt", 900, " --draw-kept --screenshot-at=236,590 --screenshot=" + shots,
         // The killing blow puts the dummy into its death before the blow's line is written.
         {glows, arm, blow + "100 -> 75", blow + "75 -> 50", blow + "50 -> 25", blow + "25 -> 0",
          "Actor: TestDummy 30 dies", "Actor: TestHero 1 completes the special combo \"Biped_Swing1\"",
          // Meanwhile the level's guard comes down and strikes twice; the hero's auto-block turns both.
          "Actor: TestDummy 30 fades out", "Actor: TestHero 1 blocked a hit from TestGuard 31",
          "Actor: TestHero 1 blocked a hit from TestGuard 31", "Actor: TestDummy 30 is gone"}},
    };
    for (const Case& c : cases) {
        LevelRun r =
            RunSampleLevel(folder.Path(), "--frames=" + std::to_string(c.frames) + c.args + " level=TS1_01", c.input);
        ASSERT_EQ(r.code, 0) << c.input;
        std::vector<std::string> lines;
        for (const std::string& l : r.out)
            if (l.rfind("Actor: ", 0) == 0 && !OfTheRange(l)) lines.push_back(l);
        EXPECT_EQ(lines, c.lines) << c.input;
    }
    std::vector<u8> rgba;
    u32 width = 0, height = 0;
    std::string error;
    // Frame 236: the first swing's blade trail, a blue sheet with a white
    // core swept from the blade's upright to its left, before the pale stone
    // wall (tests/e2e/golden/t1_trail_frame236.png). Its blue fills the box
    // left of the blade, where neither the blade's glow nor the wall has a
    // blue that deep.
    const std::string swing = shots + "/frame000236.png";
    ASSERT_TRUE(HostPng_Read(swing.c_str(), 4096, &rgba, &width, &height, &error)) << error;
    ASSERT_EQ(width, 640u);
    size_t sheet = 0;
    for (u32 y = 165; y < 230; y++)
        for (u32 x = 295; x < 350; x++) {
            const u8* p = &rgba[(y * width + x) * 4];
            sheet += p[2] >= 200 && p[2] >= p[0] + 60;
        }
    EXPECT_GT(sheet, 100u);
    EXPECT_LT(DifferentShare(swing, std::string(QV_SOURCE_DIR) + "/tests/e2e/golden/t1_trail_frame236.png", 24), 0.01);
    // Frame 590: the hero in its combo's swing, its blade out before the
    // stone wall, a white core in a blue glow; no white of the level's own
    // is that bright (tests/e2e/golden/t1_hero_frame590.png).
    const std::string frame = shots + "/frame000590.png";
    ASSERT_TRUE(HostPng_Read(frame.c_str(), 4096, &rgba, &width, &height, &error)) << error;
    size_t core = 0, glow = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        core += rgba[i] >= 240 && rgba[i + 1] >= 240 && rgba[i + 2] >= 240;
        glow += rgba[i + 2] >= 200 && rgba[i + 2] >= rgba[i] + 40;
    }
    EXPECT_GT(core, 40u);
    EXPECT_GT(glow, 0u);
    EXPECT_LT(DifferentShare(frame, std::string(QV_SOURCE_DIR) + "/tests/e2e/golden/t1_hero_frame590.png", 24), 0.01);
}

// The walk out of "TS1_01" (data/input/exit_walk.txt) ends in the level's exit
// region, whose script loads "t2": the game leaves the level
// through the loading states, tears down every chunk, prop and descriptor of
// "TS1_01" and loads "t2", where the player character stands at its spawn when
// the power goes off. The sanitizer build checks the whole path (no freed
// memory read, nothing left unreachable when the process ends), and a second
// run drawing only its last frames gives the same last frame, byte for byte.
TEST(SampleLevelRun, TheWalkOutOfT1LoadsT2) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    TempFolder folder("levelswitch");
    const std::string dir = folder.Path();
    // The second run draws only its last frame and the two before it: the
    // game plays the same, and that frame is the first run's.
    const char* const runs[] = {"a", "b"};
    for (const char* name : runs) {
        const std::string shots = *name == 'a' ? "--screenshot-every=20" : "--draw-kept --screenshot-at=1500";
        LevelRun r = RunSampleLevel(dir, "--frames=1500 " + shots + " --screenshot=" + dir + "/" + name + " level=TS1_01",
                                    "exit_walk.txt");
        ASSERT_EQ(r.code, 0) << name;
        EXPECT_EQ(r.out.back(), "OS: shutdown (exit code 0)") << name;
        // The disc holds what both levels name: their models and sound events.
        for (const std::string& l : r.out) {
            EXPECT_EQ(l.find(" not found"), std::string::npos) << l;
            EXPECT_EQ(l.find(" is missing"), std::string::npos) << l;
        }
        for (const std::string& l : r.err) {
            EXPECT_EQ(l.find("Sanitizer"), std::string::npos) << l;
            EXPECT_EQ(l.find("runtime error"), std::string::npos) << l;
        }
        // The exit's script runs once, then the level is loaded again: "t2"'s
        // one chunk in the level slot beside the global and player chunks,
        // nothing of "TS1_01" (its world chunk, its areas) left in a slot.
        const auto exit = std::find(r.out.begin(), r.out.end(), "Level TS1_01 exit reached");
        ASSERT_NE(exit, r.out.end()) << name;
        EXPECT_EQ(std::count(exit, r.out.end(), "Level TS1_01 exit reached"), 1) << name;
        // The frames played after it (the game's tear-down at the power-off follows them).
        const std::vector<std::string> after(exit + 1, std::find(exit, r.out.end(), "System: 1500 frames"));
        // Everything of "TS1_01" left every list as its chunks were torn down.
        EXPECT_EQ(std::count(after.begin(), after.end(),
                             "ChunkManager: every chunk unloaded; 0 props in the id resolver, 0 in the world's "
                             "lists, 0 alpha-drawn left"),
                  1)
            << name;
        EXPECT_EQ(std::count(after.begin(), after.end(), "Game: state 4 (level loading)"), 1) << name;
        for (const char* line : {"ChunkManager: slot 0 holds global, loaded, enabled",
                                 "ChunkManager: slot 1 holds player, loaded, enabled",
                                 "ChunkManager: slot 3 holds t2_a, loaded, enabled", "Game: state 7 (in game)",
                                 "Level t2 start script"})
            EXPECT_TRUE(Has(after, line)) << line << " " << name;
        for (const std::string& l : after) EXPECT_EQ(l.find(" holds t1_"), std::string::npos) << l;
    }
    // Frame 1500, in "t2": the tiled floor in blue and pale tiles under the
    // green and red lights, the three crates (two side by side, one on them)
    // beyond, the player character made by the level's player spawn, seen from
    // behind, and before it the fight's first dummy, which the start script
    // brought, with its meter below (tests/e2e/golden/t2_frame1500.png).
    // The loading screen between the levels: black but for the tip's text in
    // its middle; the left edge holds nothing (no quad sampling a stale texture).
    for (int frame = 1240; frame <= 1320; frame += 20) {
        char name[64];
        snprintf(name, sizeof name, "/a/frame%06d.png", frame);
        std::vector<u8> rgba;
        u32 w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(HostPng_Read((dir + name).c_str(), 4096, &rgba, &w, &h, &error)) << error;
        int lit = 0;
        for (u32 y = 0; y < h; y++)
            for (u32 x = 0; x < 80 && x < w; x++) lit += rgba[((size_t)y * w + x) * 4] > 40;
        EXPECT_EQ(lit, 0) << name;
    }
    const std::vector<char> a = FileBytes(dir + "/a/frame001500.png");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, FileBytes(dir + "/b/frame001500.png"));
    EXPECT_LT(DifferentShare(dir + "/a/frame001500.png",
                             std::string(QV_SOURCE_DIR) + "/tests/e2e/golden/t2_frame1500.png", 24),
              0.01);
}

}  // namespace
