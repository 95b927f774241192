#pragma once
// A crowd of actors of one type added to the level the game is playing: made
// through the scene manager's creation by type name into a loaded chunk (the
// descriptor the chunk already holds, then Init, the instance's lines and
// LoadDone, as a chunk places them), resolved, reset, enabled and spawned on
// a grid, each steered by a brain of the bench's own that walks it round a
// small circle and presses jump now and then (or, set after creation, stands
// and presses melee now and then). The actors come from a heap of
// the crowd's own, as the chunk's heap is sized for the level alone.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "IniCompiler.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/LoadLevel/PortalChunkSceneManager.h"
#include "game/LoadLevel/PortalLevelChunk.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "qv/scene/QVSceneManager.h"

// Walks its actor round a circle (a full turn every `turnSeconds`) at a
// steady stick and presses jump every `jumpEvery` frames, from frame
// `jumpPhase` on; the press is held for a few frames, as a thumb holds it.
class BenchBrain : public IBrain {
public:
    float heading = 0.0f, turnRate = 0.0f, magnitude = 0.5f;
    int frame = 0, jumpEvery = 0, jumpPhase = 0;
    bool jumpQueued = false;
    // Melee presses: one frame every `meleeEvery` frames from `meleePhase` on.
    int meleeEvery = 0, meleePhase = 0;
    bool meleeNow = false;

    void Start(float heading0, float turnSeconds, float stick, int every, int phase) {
        heading = heading0;
        turnRate = 6.2831853f / turnSeconds;
        magnitude = stick;
        jumpEvery = every;
        jumpPhase = phase;
    }
    bool Jumping() const { return jumpEvery > 0 && frame >= jumpPhase && (frame - jumpPhase) % jumpEvery < 6; }

    void SetActor(Actor*) override {}
    void Init(Actor*) override {}
    void Resolve() override {}
    void Reset() override {}
    void Update() override {
        frame++;
        heading += turnRate * gUpdateTimeDelta;
        if (jumpEvery > 0 && frame >= jumpPhase && (frame - jumpPhase) % jumpEvery == 0) jumpQueued = true;
        meleeNow = meleeEvery > 0 && frame >= meleePhase && (frame - meleePhase) % meleeEvery == 0;
    }
    void DebugDraw() override {}
    bool PeekPressed(GameInputAction a) override {
        return (a == GIA_Jump && jumpQueued) || (a == GIA_Melee && meleeNow);
    }
    bool PopPressed(GameInputAction a) override {
        const bool was = PeekPressed(a);
        ClearPressed(a);
        return was;
    }
    void ClearPressed(GameInputAction a) override {
        if (a == GIA_Jump) jumpQueued = false;
        if (a == GIA_Melee) meleeNow = false;
    }
    float GetState(GameInputAction a) override { return Held(a) ? 1.0f : 0.0f; }
    float GetPrevState(GameInputAction a) override { return Held(a) ? 1.0f : 0.0f; }
    bool Pressed(GameInputAction a) override { return PeekPressed(a); }
    bool Released(GameInputAction) override { return false; }
    bool Held(GameInputAction a) override { return (a == GIA_Jump && Jumping()) || (a == GIA_Melee && meleeNow); }
    void ClearInput() override { jumpQueued = meleeNow = false; }
    QVVector3 GetMoveDirection() override { return QVVector3(std::sin(heading), 0.0f, -std::cos(heading)); }
    QVVector3 GetFaceDirection() override { return GetMoveDirection(); }
    float GetMoveMagnitude() override { return magnitude; }
    void SetMoveDirection(const QVVector3&) override {}
    void SetFaceDirection(const QVVector3&) override {}
    void SetAbsoluteDirection(const QVVector3&) override {}
    GameEntity* GetTarget() override { return nullptr; }
    bool IsPlayerBrain() override { return false; }
    bool IsNetworkBrain() override { return false; }
    bool CanTargetDestructibles() override { return false; }
    bool CanFireWhileMoving() override { return false; }
    void Disable() override {}
    void Enable() override {}
    bool IsEnabled() override { return true; }
    void Alert(bool) override {}
    bool IsAlert() override { return false; }
    float GetThrust() override { return 0.0f; }
    float GetDesiredThrust() override { return 0.0f; }
};

class BenchCrowd {
public:
    std::vector<Actor*> actors;
    std::vector<BenchBrain> brains;  // one per actor

    // Adds `count` actors of `type` to the loaded chunk `chunkName`, on a
    // square grid `spacing` apart centred on (x, z) on the level's floor.
    // False, saying why on stderr, when they could not all be made.
    bool Create(const char* type, const char* chunkName, int count, float spacing, float x, float z) {
        PortalLevelChunk* chunk = FindChunk(chunkName);
        if (!gQV || !chunk) return Fail("the chunk is not loaded");
        if (!StartHeap(count) || !CompileInstances(count, spacing, x, z)) return Fail("no memory or ini");
        brains.resize(count);
        // The working chunk pushes its own heap: the crowd's goes above it.
        gQV->SetWorkingChunk(chunk);
        heap.Push();
        for (int i = 0; i < count; i++) {
            Actor* a = dynamic_cast<Actor*>(gQV->CreateProp(type, LoadInstance, this));
            if (!a) break;
            actors.push_back(a);
        }
        for (Actor* a : actors) {
            a->Resolve();
            chunk->SetCell(a);
        }
        for (size_t i = 0; i < actors.size(); i++) {
            Actor* a = actors[i];
            a->Reset();
            a->Enable();
            Matrix at = *a->pLocalToWorld;
            a->Spawn(at, true, true, true);
            // A turn every 2 to 3 s at a walking stick: a circle about a
            // metre across; a jump every 2 to 3 s, the crowd's jumps spread.
            brains[i].Start(0.37f * (float)i, 2.0f + 0.25f * (float)(i % 5), 0.5f, 120 + (int)(i % 7) * 10,
                            (int)((i * 37) % 120));
            a->pBrain = &brains[i];
            // Every actor of the crowd lives, however far from the player; so
            // crowded, they would throw each other off the floor if they
            // pushed each other apart (the push-out pass still looks at
            // every pair).
            a->flags |= QVPF_UpdateAtAnyDistance;
            a->bDisablePushOut = true;
        }
        QVHeap::Pop();
        gQV->SetWorkingChunk(nullptr);
        if ((int)actors.size() != count) return Fail("the type could not be created");
        return true;
    }

    // Takes the crowd's bodies out of the picture (the actor's own rule) or
    // puts them back.
    void SetDrawn(bool drawn) {
        for (Actor* a : actors) a->m_bDisableDraw = !drawn;
    }

private:
    QVHeap heap;
    void* mem = nullptr;
    QVIni ini;
    int next = 0;  // the instance section the next creation reads


    static bool Fail(const char* why) {
        fprintf(stderr, "bench crowd: %s\n", why);
        return false;
    }
    static PortalLevelChunk* FindChunk(const char* name) {
        PortalChunkSceneManager* scene = dynamic_cast<PortalChunkSceneManager*>(gQV);
        QVLevelChunk** chunks = scene ? scene->GetChunkArray() : nullptr;
        for (int i = 0; chunks && i < scene->maxLoadedChunks; i++)
            if (chunks[i] && chunks[i]->GetChunkName() && strcmp(chunks[i]->GetChunkName(), name) == 0)
                return dynamic_cast<PortalLevelChunk*>(chunks[i]);
        return nullptr;
    }
    bool StartHeap(int count) {
        const int bytes = 64 * 1024 * 1024 + count * 256 * 1024;
        mem = aligned_alloc(64, (size_t)bytes);
        if (!mem) return false;
        heap.Init(bytes, 0, "BenchCrowd", mem, false);
        return true;
    }
    // One instance section per actor, "C0", "C1" ...: its name and place.
    bool CompileInstances(int count, float spacing, float x, float z) {
        const int side = (int)std::ceil(std::sqrt((double)count));
        const float first = -0.5f * spacing * (float)(side - 1);
        std::string text;
        char line[160];
        for (int i = 0; i < count; i++) {
            snprintf(line, sizeof line, "[C%d]\npName = Crowd%d\npos = %g 0 %g\n", i, i,
                     x + first + spacing * (float)(i % side), z + first + spacing * (float)(i / side));
            text += line;
        }
        std::vector<uint8_t> image;
        std::string err;
        if (!Ini_Compile(text, "crowd", &image, &err)) return false;
        void* copy = malloc(image.size());
        memcpy(copy, image.data(), image.size());
        memset(&ini, 0, sizeof ini);
        return ini.InitFromImage("crowd", copy, (int)image.size(), 0, nullptr) == 1;
    }
    // Between the new actor's Init and LoadDone: its instance lines.
    static void LoadInstance(QVProp* prop, void* user) {
        BenchCrowd* crowd = static_cast<BenchCrowd*>(user);
        char name[16];
        snprintf(name, sizeof name, "C%d", crowd->next++);
        QVIni& ini = crowd->ini;
        for (QVIniLine* l = ini.GetSubLine(ini.GotoLine(name, nullptr)); l && !l->GetSectionName();
             l = ini.GetNextLine(l))
            prop->LoadLine(l);
    }
};

// Player 1's actor once the level plays; null before.
inline Actor* BenchCrowd_PlayerActor() {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    return p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
}

// The measured window of a crowd run: once the level plays the crowd is made,
// the window opens `warmUp` frames later and closes `frames` after that; the
// thread's CPU seconds at its ends.
struct BenchCrowdWindow {
    int frame = 0, start = -1;
    double cpu[2] = {};
    bool failed = false;

    // Called first in each frame's update, with `make` the crowd's maker (false
    // when it failed). True when the run ends here (done or failed); `measured`
    // tells whether this frame lies in the window.
    template <class Make>
    bool Step(int warmUp, int frames, int loadLimit, Make&& make, bool* measured) {
        const int f = frame++;
        if (start < 0) {
            if (f > loadLimit) return failed = true;
            if (BenchCrowd_PlayerActor()) {
                if (!make()) return failed = true;
                start = f + warmUp;
            }
        } else if (f == start) {
            cpu[0] = BenchGame_ThreadCpuSeconds();
        } else if (f == start + frames) {
            cpu[1] = BenchGame_ThreadCpuSeconds();
            return true;
        }
        *measured = start >= 0 && f >= start;
        return false;
    }
};

// Plays level "TS1_01" of the sample disc with `update` as the frame loop's update
// for the run `run` of a crowd of `count` (which `current` points the update
// at), the run keeping its measured window in `run.window`. False when the
// game did not start, the crowd was not made or the window never opened.
template <class Run>
bool BenchCrowd_PlayRun(Run& run, Run*& current, int count, int (*update)()) {
    run.count = count;
    current = &run;
    return BenchGame_PlayT1(QV_SAMPLE_DISC, QV_PLAYER1_INPUT, update) && !run.window.failed && run.window.start >= 0;
}

// One figure of two crowd runs, as "<title><what>: S us per <unit> and frame
// with N, L with M; M/N: cost R times (goal <= G), P times per <unit>: met",
// and the benchmark's counters us_<counter>_small/_large. `notRun` names why a
// run did not do its work (null when it did); the goal is 1.1 times per actor.
inline void BenchCrowd_Report(benchmark::State& state, const char* title, const char* what, const char* unit,
                              const char* counter, double small, double large, int nSmall, int nLarge,
                              const char* notRun) {
    const double scale = (double)nLarge / nSmall, goal = 1.1 * scale;
    const double ratio = small > 0 ? large / small : 0.0;
    const std::string missing = notRun ? std::string("not measured (") + notRun + ")" : std::string();
    printf("%s%s: %.1f us per %s and frame with %d, %.1f with %d; %d/%d: cost %.2f times (goal <= %.3g), %.2f "
           "times per %s: %s\n",
           title, what, small, unit, nSmall, large, nLarge, nLarge, nSmall, scale * ratio, goal, ratio, unit,
           notRun                    ? missing.c_str()
           : small <= 0 || large <= 0 ? "not measured (lost in the host's noise)"
           : scale * ratio <= goal    ? "met"
                                      : "NOT met");
    state.counters[std::string("us_") + counter + "_small"] = small;
    state.counters[std::string("us_") + counter + "_large"] = large;
}

// One figure of the runs of BenchGame_CrowdRuns: its place in each run's
// figures, what it measures and the name of its counters.
struct BenchCrowdFigure {
    int index;
    const char* what;
    const char* counter;
};

// Reports each figure with BenchCrowd_Report as the crowds' cost per `unit`
// and frame in microseconds: what each crowd's run spent over the run of the
// level alone (run 0), over its size and the `frames` measured.
inline void BenchCrowd_ReportFigures(benchmark::State& state, const char* title, const char* unit, const int sizes[3],
                                     const std::vector<double> runs[3], int frames,
                                     std::initializer_list<BenchCrowdFigure> figures, const char* notRun) {
    auto perUnit = [&](int i, int figure) {
        return 1e6 * (runs[i][figure] - runs[0][figure]) / ((double)sizes[i] * frames);
    };
    for (const BenchCrowdFigure& f : figures)
        BenchCrowd_Report(state, title, f.what, unit, f.counter, perUnit(1, f.index), perUnit(2, f.index), sizes[1],
                          sizes[2], notRun);
}
