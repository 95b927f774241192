// Actors: 100 and 1,000 actors of one type are created (descriptor once,
// then Init, instance lines, LoadDone, Resolve each) and their state
// machines run for 600 frames, moving between standing, alert and walking
// now and then. The cost per actor must stay flat: the larger over the
// smaller at most 11.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "IniCompiler.h"
#include "game/Entities/Actors/Actor.h"
#include "game/Entities/Actors/ActorDescriptor.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 256 << 20;
const int kFrames = 600;

std::string WorldText(int count) {
    std::string text =
        "[Trooper]\ngameEntityFlags = \"GEFLAG_Actor|GEFLAG_ValidAttackTarget\"\n"
        "defaultAbilities = \"AA_Biped|AA_Jump|AA_Sprint|AA_Flinch|AA_RangedAttack\"\n"
        "collisionRadius = 40\ncollisionHeight = 100\n";
    char line[128];
    for (int i = 0; i < count; i++) {
        snprintf(line, sizeof line, "[I%d]\npos = %d 0 %d\n", i, (i % 100) * 200, (i / 100) * 200);
        text += line;
    }
    return text;
}

class World {
public:
    void* mem = nullptr;
    QVHeap heap;
    QVIni ini;
    ActorDescriptor* desc = nullptr;
    std::vector<Actor*> actors;

    bool Start(int count) {
        QVHeap::InitModule();
        mem = aligned_alloc(64, kArena);
        heap.Init(kArena, 0, "Bench", mem, false);
        heap.Push();
        std::vector<uint8_t> image;
        std::string err;
        if (!Ini_Compile(WorldText(count), "bench", &image, &err)) return false;
        void* copy = malloc(image.size());
        memcpy(copy, image.data(), image.size());
        memset(&ini, 0, sizeof ini);
        return ini.InitFromImage("bench", copy, (int)image.size(), 0, nullptr) == 1;
    }
    void Load(int count) {
        desc = (ActorDescriptor*)TZPropEx_CreateDescriptor<ActorDescriptor, Actor>();
        desc->pName = "Trooper";
        desc->Init();
        desc->ParseGMSection(&ini, ini.GotoLine("Trooper", nullptr));
        desc->LoadDone();
        char name[16];
        for (int i = 0; i < count; i++) {
            snprintf(name, sizeof name, "I%d", i);
            Actor* a = (Actor*)TZPropEx_CreateProp<Actor>(desc);
            a->pDescriptor = desc;
            a->Init();
            for (QVIniLine* l = ini.GetSubLine(ini.GotoLine(name, nullptr)); l && !l->GetSectionName();
                 l = ini.GetNextLine(l))
                a->LoadLine(l);
            a->LoadDone();
            actors.push_back(a);
        }
        for (Actor* a : actors) a->Resolve();
    }
    void Unload() {
        for (auto it = actors.rbegin(); it != actors.rend(); ++it) (*it)->Deinit();
        actors.clear();
        if (desc) desc->Deinit();
        desc = nullptr;
    }
    void Stop() {
        Unload();
        ini.Deinit();
        while (QVHeap::Current()) QVHeap::Pop();
        heap.DeInit();
        QVHeap::InitModule();
        free(mem);
    }
};

// The states the actors move between, one change every 40 frames per actor.
const int kCycle[] = {ACTORSTATE_Idle, ACTORSTATE_Alert, ACTORSTATE_WalkRun, ACTORSTATE_Idle};

void BM_ActorMachines(benchmark::State& state) {
    const int count = (int)state.range(0);
    World w;
    if (!w.Start(count)) {
        state.SkipWithError("could not build the bench ini");
        return;
    }
    w.Load(count);
    gUpdateTimeDelta = 1.0f / 60.0f;
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; frame++)
            for (size_t i = 0; i < w.actors.size(); i++) {
                Actor* a = w.actors[i];
                if ((frame + (int)i) % 40 == 0) a->pSM->SetState(kCycle[(frame / 40 + i) % 4], false);
                a->pSM->Update();
            }
    }
    state.SetItemsProcessed(state.iterations() * count * kFrames);
    w.Stop();
}
BENCHMARK(BM_ActorMachines)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCH_GOAL("actor machines 1000/100", "BM_ActorMachines/1000", "BM_ActorMachines/100", 11.0);

}  // namespace
