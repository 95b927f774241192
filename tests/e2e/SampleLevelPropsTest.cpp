// The props of the sample level "TS1_01" played by the game in a child process,
// started as the game executable starts it: the crates are physics bodies of
// the game's world (their type's "PhysicsShape" in "global.model"). The stack
// of ten stands still until something walks into it; the crate the level's
// script lets go of falls, lands, tips over and comes to rest on the floor.
// The banner's cloth moves. The child watches the crates and the cloth every
// frame, shows the banner, the grass and the pool through the debug camera for a
// moment each, writes the frames the goldens are checked against and reports
// what it saw in one line per check.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/Camera/Camera.h"
#include "game/Camera/CameraManager.h"
#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameStart.h"
#include "platform/Host.h"
#include "platform/HostPng.h"
#include "qv/math/Matrix.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVProp.h"
#include "qv/scene/QVSceneManager.h"
#include "qv/system/System.h"
#include "support/GoldenFrames.h"
#include "support/SampleCrates.h"

namespace {

constexpr int kFirstStackId = kSampleStackFirstId, kStackCount = kSampleStackCount, kDropId = kSampleDropId;
// The run's length, and the frames written as pictures (every 50th).
constexpr int kFrames = 800;
// The banner's id, and the views of the props the run shows through the
// level's debug camera once the crates have been seen: from update `from` to
// `to` it is the camera drawn, at `eye` looking at `target`.
constexpr int kBannerId = 220;
struct View {
    int from, to;
    QVVector3 eye, target;
} const kViews[] = {
    {620, 651, QVVector3(220.0f, 200.0f, 220.0f), QVVector3(480.0f, 190.0f, 470.0f)},   // the banner
    {670, 701, QVVector3(-250.0f, 110.0f, 100.0f), QVVector3(-400.0f, 0.0f, -100.0f)},  // the grass
    {720, 751, QVVector3(-250.0f, 120.0f, 250.0f), QVVector3(-400.0f, 0.0f, 400.0f)},   // the pool
};

struct Watch {
    int updates = 0;
    bool stackSeen = false;
    float stackPlaced[kStackCount][3] = {};
    float stackMoved = 0.0f;      // the largest distance a stack crate went from its place
    bool dropSeen = false;
    float dropHighest = -1e9f;    // the highest the dropped crate's origin was seen
    float dropLast[30][3] = {};   // its origin over the last 30 frames (a ring)
    float dropTurned = 0.0f;      // the largest angle its up axis turned from the start, radians
    float dropUp0[3] = {};
} sWatch;

const Matrix* WorldOf(int id) {
    QVProp* p = QVSceneManager::PropResolver_Resolve(id);
    return p ? p->pLocalToWorld : nullptr;
}

float Distance(const float* a, const float* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

void WatchCrates() {
    Watch& w = sWatch;
    for (int i = 0; i < kStackCount; i++) {
        const Matrix* m = WorldOf(kFirstStackId + i);
        if (!m) return;
        if (!w.stackSeen)
            for (int k = 0; k < 3; k++) w.stackPlaced[i][k] = m->m[3][k];
        w.stackMoved = std::max(w.stackMoved, Distance(m->m[3], w.stackPlaced[i]));
    }
    w.stackSeen = true;
    const Matrix* d = WorldOf(kDropId);
    if (!d) return;
    if (!w.dropSeen)
        for (int k = 0; k < 3; k++) w.dropUp0[k] = d->m[1][k];
    w.dropSeen = true;
    w.dropHighest = std::max(w.dropHighest, d->m[3][1]);
    for (int k = 0; k < 3; k++) w.dropLast[w.updates % 30][k] = d->m[3][k];
    const float dot = d->m[1][0] * w.dropUp0[0] + d->m[1][1] * w.dropUp0[1] + d->m[1][2] * w.dropUp0[2];
    w.dropTurned = std::max(w.dropTurned, std::acos(std::clamp(dot, -1.0f, 1.0f)));
}

// Puts the debug camera, drawn instead of the player's while it is active,
// at `eye` looking at `target`; a null view gives the player's camera back.
void LookThrough(const View* v) {
    CameraManager* cm = CameraManager::Get();
    Camera* debug = cm ? cm->GetCamera(CID_Debug) : nullptr;
    Camera* player = cm ? cm->GetCamera(CID_Player) : nullptr;
    if (!debug || !player) return;
    if (!v) {
        debug->iFlags &= ~CF_Active;
        return;
    }
    debug->iFlags |= CF_Active;
    debug->m_cameraDataVisual = player->m_cameraDataVisual;
    debug->m_cameraDataVisual.matrix.SetLookAt(v->eye, v->target);
}

// The lowest point and the last place of the banner's cloth (its last node,
// a free corner), and how far that corner went from one frame to the next.
float sClothTravel = 0.0f;
QVVector3 sClothCorner;
bool sClothSeen = false;
void WatchBanner() {
    QVProp* p = QVSceneManager::PropResolver_Resolve(kBannerId);
    QVCloth* cloth = p && p->pModel ? QVModel_GetClothSubObject(p->pModel, 0) : nullptr;
    if (!cloth || !cloth->pNodeList || !cloth->initialised) return;
    const QVVector3 corner = cloth->pNodeList[cloth->NodeCount() - 1].pos;
    if (sClothSeen) sClothTravel += (corner - sClothCorner).Magnitude();
    sClothCorner = corner;
    sClothSeen = true;
}

// The frame loop ends at the update after the last frame's draw.
int WatchingUpdate() {
    if (sWatch.updates++ == kFrames) return 1;
    const int r = Game_Update();
    WatchCrates();
    WatchBanner();
    const View* shown = nullptr;
    for (const View& v : kViews)
        if (sWatch.updates >= v.from && sWatch.updates < v.to) shown = &v;
    LookThrough(shown);
    return r;
}

// Plays "level=TS1_01" for kFrames frames with player 1's controller, writing
// every 50th frame into `dir`/shots (only those drawn, with the two before
// each), then reports the crates and ends the process: 0 when the stack stood
// and the dropped crate came to rest on the floor, 1 otherwise.
[[noreturn]] void RunLevelAndWatchCrates(const std::string& dir) {
    gHostOptions.disc = std::string(QV_BINARY_DIR) + "/disc";
    gHostOptions.nand = dir + "/nand";
    gHostOptions.input = std::string(QV_SOURCE_DIR) + "/data/input/player1.txt";
    gHostOptions.screenshot = dir + "/shots";
    gHostOptions.screenshotEvery = 50;
    gHostOptions.drawKept = true;
    static char commandLine[] = "level=TS1_01";
    SystemGameEntries entries = Game_Entries();
    entries.Update = WatchingUpdate;
    if (!Game_StartOnHost(commandLine, entries)) _exit(3);
    System_DoGameLoop();

    const Watch& w = sWatch;
    const Matrix* d = WorldOf(kDropId);
    bool ok = w.stackSeen && w.dropSeen && d;
    const bool standing = w.stackMoved < 1.0f;
    fprintf(stderr, "crate stack: %s (largest move %.2f)\n", standing ? "standing" : "moved", w.stackMoved);
    if (d) {
        // At rest: it moved less than half a unit over the last 30 frames.
        float still = 0.0f;
        for (int i = 0; i < 30; i++) still = std::max(still, Distance(w.dropLast[i], d->m[3]));
        const float lowest = SampleCrateLowestCorner(*d);
        const bool fell = w.dropHighest > 450.0f && d->m[3][1] < 60.0f;
        const bool onFloor = std::fabs(lowest) < 2.0f;
        const bool atRest = still < 0.5f;
        const bool tipped = w.dropTurned > 0.3f;
        fprintf(stderr,
                "dropped crate: %s, %s, %s, %s (lowest corner %.2f, moved %.2f over the last 30 frames, turned %.2f)\n",
                fell ? "fell" : "did not fall", tipped ? "tipped" : "did not tip",
                onFloor ? "on the floor" : "not on the floor", atRest ? "at rest" : "moving", lowest, still,
                w.dropTurned);
        ok = ok && fell && onFloor && atRest && tipped;
    } else {
        fprintf(stderr, "dropped crate: missing\n");
    }
    ok = ok && standing;
    // The banner's cloth moves: its free corner travels more than a metre in
    // all (it swings down from where it was built and sways on the bar).
    const bool swinging = sClothSeen && sClothTravel > 100.0f;
    fprintf(stderr, "banner: %s (its free corner travelled %.1f)\n", swinging ? "its cloth moves" : "its cloth is still",
            sClothTravel);
    ok = ok && swinging;
    fflush(stderr);
    _exit(ok ? 0 : 1);
}

// Plays the level in a fresh child (the test program's own engine threads are
// not the level's) and expects the child's report.
void PlayAndWatch(const std::string& dir) {
    std::filesystem::create_directories(dir + "/nand");
    std::filesystem::create_directories(dir + "/shots");
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunLevelAndWatchCrates(dir), ::testing::ExitedWithCode(0),
                "crate stack: standing.*\n.*dropped crate: fell, tipped, on the floor, at rest.*\n.*banner: its cloth moves");
    GTEST_FLAG_SET(death_test_style, style);
}

// Two runs: each sees the stack standing (no one walks into it), the
// dropped crate at rest on the floor and the banner's cloth moving; their
// frames of the crates, the banner, the grass and the pool are the same pictures, byte
// for byte, and match the recorded ones.
TEST(SampleLevelProps, TheCratesTheBannerTheGrassAndThePoolOfTheLevel) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    // The re-run test body in the child process must find the same folder.
    const std::string root = std::string(QV_BINARY_DIR) + "/e2e-levelprops";
    const std::string a = root + "/a", b = root + "/b";
    PlayAndWatch(a);
    PlayAndWatch(b);
    // Each frame is the same picture in both runs and matches its recorded one
    // (tests/e2e/golden; after a deliberate change of the level or the
    // renderer, replace it with a new run's frame).
    struct Golden {
        const char* frame;
        const char* golden;
        const char* shows;
    } const goldens[] = {
        // From the camera that follows the player: the stack of ten standing
        // on the right and, in front, the dropped crate come to rest on its
        // base beside the first one.
        {"/shots/frame000600.png", "t1_crates_frame600.png", "the crate stack standing and the dropped crate at rest"},
        // Through the debug camera: the grey pole by the wall and its red
        // cloth hanging from the bar.
        {"/shots/frame000650.png", "t1_banner_frame650.png", "the red banner on its pole"},
        // Through the debug camera: the green patch with its blades.
        {"/shots/frame000700.png", "t1_grass_frame700.png", "the patch of grass"},
        // Through the debug camera: the pool's blue-green water over the
        // floor tiles, shaded by its waves.
        {"/shots/frame000750.png", "t1_water_frame750.png", "the pool of water"},
    };
    for (const Golden& g : goldens) {
        ASSERT_TRUE(std::filesystem::exists(a + g.frame)) << g.shows;
        EXPECT_EQ(FileBytes(a + g.frame), FileBytes(b + g.frame)) << g.shows << ": two runs, one picture";
        EXPECT_LT(DifferentShare(a + g.frame, std::string(QV_SOURCE_DIR) + "/tests/e2e/golden/" + g.golden, 24), 0.01)
            << g.shows;
    }
    std::error_code ec;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(root, ec);
}

}  // namespace
