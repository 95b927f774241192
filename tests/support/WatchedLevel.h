#pragma once
// A run of a sample level ("TS1_01" unless given) with an input script of data/input, played
// inside a child of an end-to-end test as the game executable plays it: the
// child watches the player's actor every frame (its state, place and yaw),
// keeps the game's own output lines, and after the last frame hands both to
// the test's check and exits with its code. Header-only: the end-to-end tests
// are compiled together.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/BlasterShield.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "qv/render/QVModel.h"
#include "game/Entities/Core/World.h"
#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameStart.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "platform/Host.h"
#include "qv/core/FrameGlobals.h"
#include "qv/system/System.h"
#include "support/GoldenFrames.h"
#include "support/TempFolders.h"

struct WatchedFrame {
    int state;
    float x, y, z, yaw;
    float roll = 0.0f;
};

// What the child saw.
struct WatchedLevel {
    int frames = 0;   // the updates to play
    int updates = 0;  // the updates played
    std::vector<WatchedFrame> seen;
    std::vector<std::string> out;  // the game's output lines
    void (*onUpdate)(int update) = nullptr;  // a test's step before each update, when set

    // The frames spent in `state`, in order.
    std::vector<WatchedFrame> In(int state) const {
        std::vector<WatchedFrame> r;
        for (const WatchedFrame& s : seen)
            if (s.state == state) r.push_back(s);
        return r;
    }
    // Index of the first frame in `state` (or the end).
    size_t First(int state) const {
        return std::find_if(seen.begin(), seen.end(), [&](const WatchedFrame& s) { return s.state == state; }) -
               seen.begin();
    }
    // How often the game printed the line.
    long Printed(const std::string& line) const { return std::count(out.begin(), out.end(), line); }
    // How many of the game's lines start with `prefix`.
    long PrintedStarting(const std::string& prefix) const {
        return std::count_if(out.begin(), out.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    // Whether the game printed each of `lines` exactly once, in this order;
    // names the first that is missing, repeated or out of order on stderr.
    // The lines after the first that starts with `prefix` (none when none does).
    std::vector<std::string> After(const std::string& prefix) const {
        const auto it = std::find_if(out.begin(), out.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        return it == out.end() ? std::vector<std::string>{} : std::vector<std::string>(it + 1, out.end());
    }
    bool InOrder(const std::vector<std::string>& lines) const {
        size_t at = 0;
        for (const std::string& line : lines) {
            const auto it = std::find(out.begin(), out.end(), line);
            const size_t i = it - out.begin();
            if (Printed(line) != 1 || i < at) {
                fprintf(stderr, "missing, repeated or out of order: %s\n", line.c_str());
                return false;
            }
            at = i;
        }
        return true;
    }
    // The lines that report a first move ("Actor: the player's first ..."), in order.
    std::vector<std::string> Reported() const {
        std::vector<std::string> r;
        for (const std::string& line : out)
            if (line.rfind("Actor: the player's first ", 0) == 0) r.push_back(line);
        return r;
    }
    // Says what failed and where the actor went (every tenth frame and each
    // change of state); returns 1, the check's failure.
    int Failed(const char* tag, const char* what) const {
        fprintf(stderr, "%s: %s\n", tag, what);
        for (size_t i = 0; i < seen.size(); i++) {
            const WatchedFrame& s = seen[i];
            if (i % 10 == 0 || (i > 0 && seen[i - 1].state != s.state))
                fprintf(stderr, "  %zu: state %d at %.1f %.1f %.1f yaw %.2f\n", i, s.state, s.x, s.y, s.z, s.yaw);
        }
        return 1;
    }
};

inline WatchedLevel gWatched;

// A frame of a watched run to hold against its recorded picture in
// tests/e2e/golden (after a deliberate change of what the level shows,
// replace the picture with the new run's frame: the documented run writes it
// with --screenshot=DIR --screenshot-every=FRAME).
struct WatchedGolden {
    int frame = 0;             // the displayed frame, as the screenshot names it
    const char* name = nullptr;  // the picture's file in tests/e2e/golden
    int every = 0;             // when set, every such frame is written (for a check that holds several)
};

// One more actor of the level (by its unique id), recorded before each update
// with the update's frame (the frame of the input script): its state, place,
// yaw and whether it has a driver. A test calls Record() from its onUpdate.
struct WatchedActor {
    struct Frame {
        int frame;
        int state;
        float x, y, z, yaw;
        bool driven;
        bool deathPlays = false;  // its death animation is the one playing
    };
    int id;
    const char* name;  // what Failed() calls it
    std::vector<Frame> frames;

    explicit WatchedActor(int uniqueId, const char* what = "actor") : id(uniqueId), name(what) {}

    // The actor itself, when the level has it.
    Actor* Get() const {
        GameEntity* e = World::Find(id);
        return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
    }
    void Record() {
        Actor* a = Get();
        if (!a || !a->pSM || !a->pLocalToWorld) return;
        const float* m = a->pLocalToWorld->m[3];
        const QVAnim* death = GroundAnims(a).pDeath;
        frames.push_back({gFrameCounter + 1, a->pSM->iState, m[0], m[1], m[2], a->fYaw, a->GetDriver() != nullptr,
                          death && GroundCurrentAnim(a) == death});
    }
    // What is wrong with the actor's death as a player sees it, or null: from
    // the first frame it is dead it plays its death animation, and it stays
    // where it fell (within `drift`) for as long as it is watched dying.
    const char* DeathNotShown(float drift = 5.0f) const {
        const auto died = std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.state == ACTORSTATE_Death; });
        if (died == frames.end()) return "it never died";
        if (!died->deathPlays) return "its death animation did not start as it died";
        for (auto f = died; f != frames.end() && f->state == ACTORSTATE_Death; ++f)
            if (std::hypot(f->x - died->x, f->z - died->z) > drift) return "it moved on after it died";
        return nullptr;
    }
    // The recorded frame of the script's frame (null when it was not recorded).
    const Frame* At(int frame) const {
        for (const Frame& f : frames)
            if (f.frame == frame) return &f;
        return nullptr;
    }
    // The first and the last frame the actor spent in the state (0, 0 when never).
    std::pair<int, int> Span(int state) const {
        int first = 0, last = 0;
        for (const Frame& f : frames)
            if (f.state == state) {
                if (!first) first = f.frame;
                last = f.frame;
            }
        return {first, last};
    }
    // Says where this actor went (every tenth frame) and what failed, with
    // the player's track; returns 1, the check's failure.
    int Failed(const char* tag, const char* what) const {
        for (size_t i = 0; i < frames.size(); i += 10)
            fprintf(stderr, "  frame %d: %s state %d at %.1f %.1f %.1f yaw %.2f%s\n", frames[i].frame, name,
                    frames[i].state, frames[i].x, frames[i].y, frames[i].z, frames[i].yaw,
                    frames[i].driven ? " driven" : "");
        return gWatched.Failed(tag, what);
    }
};

// The blaster shield an actor of the level (by its unique id) holds, watched
// in the updates it is up: whether its pane is drawn at full size, and
// whether it has a physics body of its own, switched on. A test calls
// Record() from its onUpdate.
struct WatchedShield {
    int holder;
    int up = 0;         // updates the shield was up
    int small = 0;      // of those, with its model shrunk away (not seen)
    int withBody = 0;   // of those, with its own body switched on

    explicit WatchedShield(int holderId) : holder(holderId) {}

    void Record() {
        GameEntity* e = World::Find(holder);
        Actor* a = e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
        if (!a || !a->pAttachments) return;
        for (const AttachmentManager::SlotData& slot : a->pAttachments->m_slot) {
            BlasterShield* s = dynamic_cast<BlasterShield*>(slot.pItem);
            if (!s || s->m_state != BSS_Up) continue;
            up++;
            const Matrix* w = s->pModel ? QVModel_GetWorldMatrix(s->pModel) : nullptr;
            if (!w || w->XAxis3().Magnitude() < 0.5f) small++;
            if (s->m_pActor && s->m_pActor->PhysicsData && QVPhysicsActor_IsEnabled(s->m_pActor->PhysicsData))
                withBody++;
        }
    }
};

// A prop thrown at an actor (each by its unique id), recorded from a test's
// onUpdate: how far the prop rose above the straight line from its place on
// the floor to the actor's chest, over the middle half of the way (a flight
// along a straight path stays on that line; an arc rises above it).
struct WatchedFlight {
    int prop, target;
    float fromX, fromZ;  // the prop's place
    float rise = 0.0f;

    void Record() {
        GameEntity* p = World::Find(prop);
        GameEntity* t = World::Find(target);
        if (!p || !t || !t->IsActor()) return;
        const QVVector3 at = p->GetPos(), chest = static_cast<Actor*>(t)->GetChestPos();
        const float way = std::hypot(chest.x - fromX, chest.z - fromZ);
        if (way <= 0.0f) return;
        const float share = std::hypot(at.x - fromX, at.z - fromZ) / way;
        if (share >= 0.25f && share <= 0.75f) rise = std::max(rise, at.y - chest.y * share);
    }
};

// Whether the run's written frame matches its recorded picture (says which
// differs, and by how much, on stderr when it does not).
inline bool WatchedFrameMatches(const char* tag, const WatchedGolden& golden) {
    char frame[32];
    snprintf(frame, sizeof frame, "/frame%06d.png", golden.frame);
    const double share = DifferentShare(gHostOptions.screenshot + frame,
                                        std::string(QV_SOURCE_DIR) + "/tests/e2e/golden/" + golden.name, 24);
    if (share < 0.01) return true;
    fprintf(stderr, "%s: frame %d differs from %s in %.1f %% of its pixels\n", tag, golden.frame, golden.name,
            share * 100.0);
    return false;
}

inline int WatchedLevelUpdate() {
    if (gWatched.updates == gWatched.frames) return 1;
    if (gWatched.onUpdate) gWatched.onUpdate(gWatched.updates);
    gWatched.updates++;
    const int r = Game_Update();
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    Actor* a = p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
    if (a && a->pSM && a->pLocalToWorld) {
        const float* m = a->pLocalToWorld->m[3];
        gWatched.seen.push_back({a->pSM->iState, m[0], m[1], m[2], a->fYaw, a->fRoll});
    }
    return r;
}

// Plays the level ("TS1_01" unless given) with data/input/<input> for `frames`
// updates in this process (the test's child) with its files in `dir`, then
// exits with the check's code, saying "<tag> ran" on stderr when it is 0.
// The disc is the sample disc the build makes unless `disc` names another.
[[noreturn]] inline void RunWatchedLevel(const std::string& dir, const char* input, int frames, const char* tag,
                                         int (*check)(), const char* level = "TS1_01", WatchedGolden golden = {},
                                         const std::string& disc = "", WatchedGolden second = {}) {
    const std::string outPath = dir + "/out.txt";
    if (!freopen(outPath.c_str(), "w", stdout)) _exit(4);
    gHostOptions.disc = disc.empty() ? std::string(QV_BINARY_DIR) + "/disc" : disc;
    gHostOptions.nand = dir + "/nand";
    gHostOptions.input = std::string(QV_SOURCE_DIR) + "/data/input/" + input;
    gWatched.frames = frames;
    if (golden.name) {
        gHostOptions.screenshot = dir + "/frames";
        if (golden.every)
            gHostOptions.screenshotEvery = second.name ? std::gcd(golden.every, second.frame) : golden.every;
        else if (second.name)
            gHostOptions.screenshotAt = {golden.frame, second.frame};
        else
            gHostOptions.screenshotAt = {golden.frame};
    }
    // Only the frames held against their pictures are drawn: the game plays
    // the same, and the others' pixels are never looked at.
    gHostOptions.drawKept = true;
    static char commandLine[64];
    // Without a level the game boots to the front end.
    if (level && *level)
        snprintf(commandLine, sizeof commandLine, "level=%s", level);
    else
        commandLine[0] = 0;
    SystemGameEntries entries = Game_Entries();
    entries.Update = WatchedLevelUpdate;
    if (!Game_StartOnHost(commandLine, entries)) _exit(3);
    System_DoGameLoop();
    fflush(stdout);
    std::ifstream f(outPath);
    for (std::string line; std::getline(f, line);) gWatched.out.push_back(line);
    int code = check();
    if (code == 0 && golden.name && !WatchedFrameMatches(tag, golden)) code = 1;
    if (code == 0 && second.name && !WatchedFrameMatches(tag, second)) code = 1;
    if (code == 0) fprintf(stderr, "%s ran\n", tag);
    fflush(stderr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    _exit(code);
}

// The test: the run in a child, in a temporary folder, passes its check
// (skipped when the sample disc is not built); `onUpdate`, when given, is the
// test's step before each update for this run; `golden`, when named, is a
// frame the run must show as its recorded picture does; `disc`, when given,
// the disc played in place of the sample disc.
inline void ExpectWatchedLevelPasses(const char* tag, const char* input, int frames, int (*check)(),
                                     const char* level = "TS1_01", void (*onUpdate)(int) = nullptr,
                                     WatchedGolden golden = {}, const std::string& disc = "",
                                     WatchedGolden second = {}) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    TempFolder folder(tag);
    std::filesystem::create_directories(folder.Path() + "/nand");
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    gWatched.onUpdate = onUpdate;
    EXPECT_EXIT(RunWatchedLevel(folder.Path(), input, frames, tag, check, level, golden, disc, second),
                ::testing::ExitedWithCode(0),
                std::string(tag) + " ran");
    gWatched.onUpdate = nullptr;
    GTEST_FLAG_SET(death_test_style, style);
}
