// The walk through the sample level "TS1_01" (data/input/walk.txt): the player
// character walks, runs, jumps onto the step, drops off the ledge, walks into
// the crate stack, which falls, and through the doorway into the second area.
// The level runs inside a child of the test, started as the game executable
// starts; the child writes its screenshots and, every frame, where the
// character is, its state, the camera override in use and which sectors the
// sector walk reached, and where the crates are.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/Camera/Camera.h"
#include "game/Camera/CameraEffects.h"
#include "game/Camera/CameraManager.h"
#include "game/Camera/CameraPlayer.h"
#include "game/Camera/States/CameraState.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Regions/CameraOverrides/CameraOverride.h"
#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameStart.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Props/GameSceneManager.h"
#include "platform/Host.h"
#include "platform/HostPng.h"
#include "qv/scene/QVProp.h"
#include "qv/scene/QVSceneManager.h"
#include "qv/system/System.h"
#include "support/GoldenFrames.h"
#include "support/SampleCrates.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace walk {
namespace {

int sFrames = 0, sUpdates = 0;
FILE* sLog = nullptr;
FILE* sCrateLog = nullptr;

constexpr int kFirstStackId = kSampleStackFirstId, kStackCount = kSampleStackCount, kDropId = kSampleDropId;

// One line a frame: the update, then for each crate of the stack and the
// dropped one its origin and lowest corner (nothing for a crate not loaded).
void LogCrates(int update) {
    fprintf(sCrateLog, "%d", update);
    for (int id = kFirstStackId; id <= kDropId; id++) {
        QVProp* p = QVSceneManager::PropResolver_Resolve(id);
        if (!p || !p->pLocalToWorld) {
            fprintf(sCrateLog, " - - - -");
            continue;
        }
        const Matrix& m = *p->pLocalToWorld;
        fprintf(sCrateLog, " %.1f %.1f %.1f %.2f", m.m[3][0], m.m[3][1], m.m[3][2], SampleCrateLowestCorner(m));
    }
    fprintf(sCrateLog, "\n");
}

Actor* PlayerActor() {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    return p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
}

bool SectorVisible(GameSceneManager* scene, const char* name) {
    Sector* s = scene ? scene->pSectors.Find(name) : nullptr;
    return s && s->m_visible;
}

// One line a frame: update, position, state, the override's id (0 for
// none), the camera's position, 1/0 for sectors S0 and S1 reached, the
// camera's view axis on the ground, and the name of the camera shake
// playing ("-" for none).
int WalkUpdate() {
    if (sUpdates == sFrames) return 1;
    const int update = sUpdates++;
    const int r = Game_Update();
    LogCrates(update);
    Actor* a = PlayerActor();
    if (!a || !a->pLocalToWorld || !a->pSM) return r;
    const float* p = a->pLocalToWorld->m[3];
    int override = 0;
    CameraManager* cm = CameraManager::Get();
    Camera* cam = cm ? cm->GetCamera(CID_Player) : nullptr;
    if (cam && cam->pStateCur)
        if (CameraOverrideBase* ov = cam->pStateCur->GetEntity()) override = static_cast<CameraOverride*>(ov)->uniqueID;
    GameSceneManager* scene = GameSceneManager::Get();
    const char* shake = "-";
    if (CameraPlayer* player = dynamic_cast<CameraPlayer*>(cam); player && player->m_pEffect) {
        const CameraShake& s = player->m_pEffect->m_shake;
        if (s.m_pData && s.m_currentTime < s.m_duration && s.m_pData->pName) shake = s.m_pData->pName;
    }
    fprintf(sLog, "%d %.1f %.1f %.1f %d %d %.0f %.0f %.0f %d %d %.3f %.3f %s\n", update, p[0], p[1], p[2], a->pSM->iState,
            override, gGlobalCameraMatrix.m[3][0], gGlobalCameraMatrix.m[3][1], gGlobalCameraMatrix.m[3][2],
            SectorVisible(scene, "S0"), SectorVisible(scene, "S1"), gGlobalCameraMatrix.m[2][0],
            gGlobalCameraMatrix.m[2][2], shake);
    return r;
}

// The frames of the moments below, the run's kept screenshots.
std::vector<long> sMomentFrames;

[[noreturn]] void RunWalk(const std::string& dir, const std::string& input, int frames) {
    sFrames = frames;
    sLog = fopen((dir + "/walk.txt").c_str(), "w");
    sCrateLog = fopen((dir + "/crates.txt").c_str(), "w");
    gHostOptions.disc = std::string(QV_BINARY_DIR) + "/disc";
    gHostOptions.nand = dir + "/nand";
    gHostOptions.input = input;
    gHostOptions.screenshot = dir;
    // Only the moments' frames are written, and drawn.
    gHostOptions.screenshotAt = sMomentFrames;
    gHostOptions.drawKept = true;
    static char commandLine[] = "level=TS1_01";
    SystemGameEntries entries = Game_Entries();
    entries.Update = WalkUpdate;
    if (!sLog || !sCrateLog || !Game_StartOnHost(commandLine, entries)) _exit(3);
    System_DoGameLoop();
    fclose(sLog);
    fclose(sCrateLog);
    fprintf(stderr, "walk ran\n");
    _exit(0);
}

bool DiscBuilt() { return std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"); }

std::string RunFolder(const char* name) {
    const std::string dir = std::string(QV_BINARY_DIR) + "/e2e-walk/" + name;
    std::filesystem::create_directories(dir + "/nand");
    return dir;
}

void RunInChild(const std::string& dir, const std::string& input, int frames) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWalk(dir, input, frames), ::testing::ExitedWithCode(0), "walk ran");
    GTEST_FLAG_SET(death_test_style, style);
}

// One line of the child's log.
struct Frame {
    int update = -1;
    float x = 0, y = 0, z = 0;
    int state = -1, override = 0;
    float camX = 0, camY = 0, camZ = 0;
    int s0 = 0, s1 = 0;
    std::string shake;
};

std::vector<Frame> ReadLog(const std::string& dir) {
    std::vector<Frame> out;
    std::ifstream f(dir + "/walk.txt");
    for (std::string line; std::getline(f, line);) {
        Frame w;
        float fx, fz;
        std::istringstream in(line);
        if (in >> w.update >> w.x >> w.y >> w.z >> w.state >> w.override >> w.camX >> w.camY >> w.camZ >> w.s0 >> w.s1 >>
            fx >> fz >> w.shake)
            out.push_back(w);
    }
    return out;
}

// One line of the crates' log: each crate's origin and lowest corner, or
// nothing while it is not loaded.
struct CrateFrame {
    int update = -1;
    bool seen[kDropId - kFirstStackId + 1] = {};
    float pos[kDropId - kFirstStackId + 1][3] = {}, lowest[kDropId - kFirstStackId + 1] = {};
};

std::vector<CrateFrame> ReadCrates(const std::string& dir) {
    std::vector<CrateFrame> out;
    std::ifstream f(dir + "/crates.txt");
    for (std::string line; std::getline(f, line);) {
        std::istringstream in(line);
        CrateFrame c;
        if (!(in >> c.update)) continue;
        for (int i = 0; i <= kDropId - kFirstStackId; i++) {
            std::string v[4];
            in >> v[0] >> v[1] >> v[2] >> v[3];
            if (v[0] == "-" || v[3].empty()) continue;
            c.seen[i] = true;
            for (int k = 0; k < 3; k++) c.pos[i][k] = std::stof(v[k]);
            c.lowest[i] = std::stof(v[3]);
        }
        out.push_back(c);
    }
    return out;
}

float Distance(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

const Frame* At(const std::vector<Frame>& log, int update) {
    for (const Frame& f : log)
        if (f.update == update) return &f;
    return nullptr;
}

// The character's suit in the picture: clearly blue, dark, which nothing else
// of the level is.
int SuitPixels(const std::string& path) {
    std::vector<u8> rgba;
    u32 w = 0, h = 0;
    std::string error;
    if (!HostPng_Read(path.c_str(), 4096, &rgba, &w, &h, &error)) return -1;
    int n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const u8* c = &rgba[i];
        n += c[2] >= c[0] + 40 && c[2] >= c[1] + 20;
    }
    return n;
}

std::string FramePath(const std::string& dir, int n) {
    char name[32];
    snprintf(name, sizeof name, "/frame%06d.png", n);
    return dir + name;
}


// The moments of the walk: the frame, its golden picture and what the log
// shows of the character, the camera and the sector walk at that frame.
struct Moment {
    const char* name;  // what the frame shows
    int frame;
    const char* golden;
    bool (*check)(const Frame&);
};

const int kState_WalkRun = ACTORSTATE_WalkRun;
const int kCameraArea = 40, kCameraDoor = 41, kCameraRoom = 42;

const Moment kMoments[] = {
    {"walking north from the start (walk speed)", 235, "t1_walk_walking.png",
     [](const Frame& f) { return f.state == kState_WalkRun && f.x > 250 && f.z > -250 && f.override == kCameraArea; }},
    {"running west past the step", 295, "t1_walk_running.png",
     [](const Frame& f) { return f.state == kState_WalkRun && f.x < 250 && f.x > 0 && f.z < -80; }},
    {"standing on the step (40 high)", 420, "t1_walk_step.png",
     [](const Frame& f) { return std::fabs(f.y - 40.0f) < 1.0f && f.z > 0 && f.z < 140; }},
    {"dropping off the ledge's far edge", 530, "t1_walk_drop.png",
     [](const Frame& f) { return f.y > 1.0f && f.y < 89.0f && f.z > 300; }},
    {"walking into the crate stack, still standing", 785, "t1_walk_stack.png",
     [](const Frame& f) { return f.state == kState_WalkRun && f.z > -350 && f.z < -300 && f.x > -300 && f.x < 100; }},
    // The character stopped in front of where the stack stood, and set off
    // east; the stack it walked into fell.
    {"the crate stack fallen after the walk-in", 860, "t1_walk_stack_after.png",
     [](const Frame& f) { return f.z > -350 && f.z < -300 && f.x > 60 && f.x < 300; }},
    // The doorway's camera, and the sector walk reaching the second area
    // through the portal.
    {"in the doorway, seen by the doorway's camera", 1028, "t1_walk_doorway.png",
     [](const Frame& f) { return f.x > 560 && f.x < 640 && f.override == kCameraDoor && f.s0 && f.s1; }},
    // In the second area with its camera looking away from the doorway: the
    // sector walk leaves the first area out.
    {"at the end of the walk in the second area", 1180, "t1_walk_end.png",
     [](const Frame& f) {
         return std::hypot(f.x - 1500.0f, f.z) < 100.0f && f.override == kCameraRoom && f.s1 && !f.s0;
     }},
};

// The walk of data/input/walk.txt: at each moment the character is where the
// walk takes it and in the picture, the frame matches its golden picture
// (tests/e2e/golden/t1_walk_*.png; after a deliberate change of the level,
// replace them with a new run's frames, looking at them first), and a second
// run gives the same bytes.
TEST(SampleLevelWalk, TheWalkReachesEachMomentInViewAndRepeats) {
    if (!DiscBuilt()) GTEST_SKIP() << "the sample disc is not built";
    const std::string input = std::string(QV_SOURCE_DIR) + "/data/input/walk.txt";
    const std::string a = RunFolder("a"), b = RunFolder("b");
    const int frames = 1200;
    sMomentFrames.clear();
    for (const Moment& m : kMoments) sMomentFrames.push_back(m.frame);
    RunInChild(a, input, frames);
    const std::vector<Frame> log = ReadLog(a);
    for (const Moment& m : kMoments) {
        const Frame* f = At(log, m.frame);
        ASSERT_NE(f, nullptr) << m.name;
        EXPECT_TRUE(m.check(*f)) << m.name << ": player at " << f->x << " " << f->y << " " << f->z << ", state "
                                 << f->state << ", camera override " << f->override << ", sectors " << f->s0 << f->s1;
        EXPECT_GT(SuitPixels(FramePath(a, m.frame)), 20) << m.name << ": the character is in the picture";
        EXPECT_LT(DifferentShare(FramePath(a, m.frame), std::string(QV_SOURCE_DIR) + "/tests/e2e/golden/" + m.golden, 24),
                  0.01)
            << m.name << " (" << m.golden << ")";
    }
    // The crates: the stack stands, untouched, until the character walks into
    // it (at about update 786); a hundred updates later it has fallen: most
    // of its crates went far from their places and the top one came down. No
    // crate goes through the floor (a crate landing sinks a few units into it
    // for a few frames before its contacts lift it out), and the dropped one,
    // which came to rest on the floor long before, is still there, still,
    // when the walk leaves the area.
    const std::vector<CrateFrame> crates = ReadCrates(a);
    ASSERT_FALSE(crates.empty());
    // Where each crate was first seen, once the level was loaded.
    CrateFrame placed;
    for (const CrateFrame& c : crates)
        for (int i = 0; i <= kDropId - kFirstStackId; i++)
            if (c.seen[i] && !placed.seen[i]) {
                placed.seen[i] = true;
                for (int k = 0; k < 3; k++) placed.pos[i][k] = c.pos[i][k];
            }
    for (int i = 0; i <= kDropId - kFirstStackId; i++) ASSERT_TRUE(placed.seen[i]) << "crate " << kFirstStackId + i;
    const CrateFrame* lastSeen = nullptr;
    for (const CrateFrame& c : crates) {
        for (int i = 0; i <= kDropId - kFirstStackId; i++)
            if (c.seen[i]) { EXPECT_GT(c.lowest[i], -10.0f) << "crate " << kFirstStackId + i << " at update " << c.update; }
        if (c.seen[kDropId - kFirstStackId]) lastSeen = &c;
        if (c.update == 780) {
            for (int i = 0; i < kStackCount; i++)
                EXPECT_LT(Distance(c.pos[i], placed.pos[i]), 1.0f) << "stack crate " << kFirstStackId + i << " before the walk-in";
        }
        if (c.update == 890) {
            int far = 0;
            for (int i = 0; i < kStackCount; i++) far += c.seen[i] && Distance(c.pos[i], placed.pos[i]) > 50.0f;
            EXPECT_GE(far, 5) << "stack crates more than 50 from their places after the walk-in";
            const int top = kStackCount - 1;
            EXPECT_TRUE(c.seen[top] && c.pos[top][1] < placed.pos[top][1] - 100.0f) << "the top crate came down";
        }
    }
    ASSERT_NE(lastSeen, nullptr);
    const int drop = kDropId - kFirstStackId;
    EXPECT_LT(std::fabs(lastSeen->lowest[drop]), 2.0f) << "the dropped crate on the floor at update " << lastSeen->update;
    for (const CrateFrame& c : crates) {
        if (c.update >= lastSeen->update - 30 && c.seen[drop]) {
            EXPECT_LT(Distance(c.pos[drop], lastSeen->pos[drop]), 0.5f) << "the dropped crate at rest, update " << c.update;
        }
    }
    // The level's script shakes the camera ("ShortSmall" of CameraEffects.ini)
    // for a second as the dropped crate lands.
    int shaking = 0;
    for (const Frame& f : log) shaking += f.shake == "ShortSmall";
    EXPECT_GT(shaking, 50) << "frames with the camera shaking";
    EXPECT_LT(shaking, 70) << "frames with the camera shaking";
    RunInChild(b, input, frames);
    for (const Moment& m : kMoments) {
        const std::vector<char> first = FileBytes(FramePath(a, m.frame));
        EXPECT_FALSE(first.empty()) << m.name;
        EXPECT_EQ(first, FileBytes(FramePath(b, m.frame))) << m.name << ": the second run differs";
    }
    if (!HasFailure()) {
        std::error_code ec;
        std::filesystem::remove_all(std::string(QV_BINARY_DIR) + "/e2e-walk", ec);
    }
}

}  // namespace
}  // namespace walk
