// The slide ramp of the sample level "t1" (data/input/slides.txt): the player
// character runs into the second area, walks up the ramp's 20 degree slope
// without sliding, and slides down its 50 degree side to stand on the floor
// beyond. The level runs inside a child of the test, started as the game
// executable starts; the child watches the player's actor every frame, keeps
// the game's own output lines, and checks both after the last frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/Entities/Actors/Actor.h"
#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameStart.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "platform/Host.h"
#include "qv/system/System.h"
#include "support/TempFolders.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace slides {
namespace {

constexpr int kFrames = 520;

// The ramp (t1_b.lv3): up from x = 700 to its top, 150 high, from 1112 to
// 1176, down its steep side to x = 1302; z from -500 to -300.
constexpr float kSteepTop = 1176.0f, kSteepFoot = 1302.0f, kTop = 150.0f;

struct Seen {
    int state;
    float x, y, z;
};
int sUpdates = 0;
std::vector<Seen> sSeen;

Actor* PlayerActor() {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    return p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
}

int WatchedUpdate() {
    if (sUpdates++ == kFrames) return 1;
    const int r = Game_Update();
    if (Actor* a = PlayerActor(); a && a->pSM && a->pLocalToWorld) {
        const float* p = a->pLocalToWorld->m[3];
        sSeen.push_back({a->pSM->iState, p[0], p[1], p[2]});
    }
    return r;
}

std::vector<Seen> In(int state) {
    std::vector<Seen> out;
    for (const Seen& s : sSeen)
        if (s.state == state) out.push_back(s);
    return out;
}

// The path every tenth frame, for a failed run.
int Failed(const char* what) {
    for (size_t i = 0; i < sSeen.size(); i += 10)
        fprintf(stderr, "slides: frame %zu state %d at %.1f %.1f %.1f\n", i, sSeen[i].state, sSeen[i].x, sSeen[i].y,
                sSeen[i].z);
    fprintf(stderr, "slides: %s\n", what);
    return 1;
}

int Check(const std::vector<std::string>& out) {
    // Up the ramp's top without a slide: jump-lock was never pressed.
    const bool onTop = std::any_of(sSeen.begin(), sSeen.end(),
                                   [](const Seen& s) { return s.y > kTop - 2.0f && s.x < kSteepTop + 10.0f; });
    if (!onTop) return Failed("never on the ramp's top");
    if (!In(ACTORSTATE_SlopeSlide).empty()) return Failed("a shallow slide without jump-lock");
    // Down the steep side, downhill (east) all the way, to its foot.
    const std::vector<Seen> steep = In(ACTORSTATE_SteepSlopeSlide);
    if (steep.size() < 3) return Failed("no steep slide");
    for (size_t i = 1; i < steep.size(); i++)
        if (steep[i].x < steep[i - 1].x || steep[i].y > steep[i - 1].y + 0.5f) return Failed("the slide went uphill");
    if (steep.front().x < kSteepTop - 50.0f || steep.front().z < -500.0f || steep.front().z > -300.0f)
        return Failed("the slide did not start on the steep side");
    if (steep.back().x < kSteepFoot - 60.0f || steep.back().y > 40.0f) return Failed("the slide did not reach the foot");
    if (In(ACTORSTATE_SteepSlopeSlideEnd).empty()) return Failed("the slide did not end with its end");
    if (sSeen.back().state != ACTORSTATE_Idle || std::fabs(sSeen.back().y) > 1.0f || sSeen.back().x < kSteepFoot)
        return Failed("not standing on the floor beyond the ramp at the end");

    if (std::count(out.begin(), out.end(), "Actor: the player's first steep slide") != 1)
        return Failed("the steep slide was not reported once");
    return 0;
}

[[noreturn]] void RunSlides(const std::string& dir) {
    const std::string outPath = dir + "/out.txt";
    if (!freopen(outPath.c_str(), "w", stdout)) _exit(4);
    gHostOptions.disc = std::string(QV_BINARY_DIR) + "/disc";
    gHostOptions.nand = dir + "/nand";
    gHostOptions.input = std::string(QV_SOURCE_DIR) + "/data/input/slides.txt";
    static char commandLine[] = "level=t1";
    SystemGameEntries entries = Game_Entries();
    entries.Update = WatchedUpdate;
    if (!Game_StartOnHost(commandLine, entries)) _exit(3);
    System_DoGameLoop();
    fflush(stdout);
    std::vector<std::string> out;
    std::ifstream f(outPath);
    for (std::string line; std::getline(f, line);) out.push_back(line);
    const int code = Check(out);
    if (code == 0) fprintf(stderr, "slides ran\n");
    fflush(stderr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    _exit(code);
}

TEST(SampleLevelSlides, TheSlidesScriptWalksUpTheRampAndSlidesDownItsSteepSide) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    TempFolder folder("slides");
    std::filesystem::create_directories(folder.Path() + "/nand");
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunSlides(folder.Path()), ::testing::ExitedWithCode(0), "slides ran");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace slides
