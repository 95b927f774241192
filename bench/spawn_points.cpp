// Spawn points: 600 frames of 100 and of 1,000 spawn points, ten to a spawner
// whose pool holds five grunts, each point keeping one grunt in play, in one
// run. Every frame a tenth of the points lose their grunt (killed, taken back
// into the pool for good and made ready again by the next spawn); a point
// without a grunt takes one from the pool, or recycles one of another point.
// The cost per point must stay flat: the larger over the smaller at most 11.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchEntityWorld.h"
#include "BenchGoal.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Placements/SpawnPoint.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/Entities/Placements/Spawner.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVResource.h"
#include "qv/scene/QVSceneManager.h"
#include "support/TestScene.h"

namespace {

const int kArena = 256 << 20;
const int kChunkMem = 128 << 20;
const int kFrames = 600;
const int kPointsPerSpawner = 10;
const int kPool = 5;

std::string Text(int points) {
    std::string text =
        "[Grunt]\nalias = CLS_Actor\ndefaultAbilities = AA_Biped\nmaxHealth = 50\n"
        "[Spawners]\n[Points]\n";
    char line[512];
    for (int s = 0; s < points / kPointsPerSpawner; s++) {
        snprintf(line, sizeof line, "[S%d]\npName = %d\npActorName = Grunt\npoolSize = %d\n", s, 100000 + s, kPool);
        text += line;
    }
    for (int i = 0; i < points; i++) {
        snprintf(line, sizeof line,
                 "[P%d]\npName = %d\ndata\n{\n    flags = \"SPF_Active|SPF_Enabled|SPF_SpawnOnScreen|"
                 "SPF_DisableCollisionTest\"\n    maxActiveItems = 1\n    pSpawner = %d\n    SpawnPointData\n    {\n"
                 "        pos = %d 0 %d\n    }\n}\n",
                 i, 200000 + i, 100000 + i / kPointsPerSpawner, (i % 40) * 100, (i / 40) * 100);
        text += line;
    }
    return text;
}

void Kill(Actor* a) {
    a->m_health = 0.0f;
    if (a->pSpawnPoint) a->pSpawnPoint->Dead(a);
    a->Despawn(false);
}

void BM_SpawnPoints(benchmark::State& state) {
    const int count = (int)state.range(0);
    BenchEntityWorld<GameEntityDescriptor, Spawner> w(kArena);
    if (!w.Start(Text(count))) {
        state.SkipWithError("could not build the bench ini");
        return;
    }
    TestSceneManager scene;
    QVSceneManagerInit init{};
    init.pGlobalModelIni = &w.ini;
    init.pPropCreationTable = gCreationTable;
    init.maxLoadedChunks = 1;
    init.availableFrameTime = 1.0f;
    init.chunkInit[0] = QVChunkInit{kChunkMem, 0, 0, 0, true, nullptr, kChunkMem, 0};
    QVSceneManager* saved = gQV;
    gQV = &scene;
    scene.Init(&init);
    scene.SetWorkingChunk(scene.Slot(0));
    QVSceneManager::PropResolver_Init();

    w.Load("Spawners", count / kPointsPerSpawner);
    for (Spawner* s : w.entities) QVSceneManager::PropResolver_Add(s, "spawner");
    std::vector<SpawnPoint*> points;
    w.LoadMore<GameEntityDescriptor, SpawnPoint>("Points", count, "P", &points);
    gUpdateTimeDelta = 1.0f / 60.0f;
    long spawned = 0;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; f++) {
            gFrameCounter++;
            for (Spawner* s : w.entities) s->Update();
            for (int i = f % 10; i < count; i += 10) {
                SpawnPointObject* o = points[(size_t)i]->pObj;
                if (o && o->numCurrentlySpawned > 0) Kill(o->pSpawnedList[0]);
            }
        }
    }
    for (SpawnPoint* p : points) spawned += p->pObj ? p->pObj->totalSpawned : 0;
    state.counters["spawns"] = (double)spawned;
    state.SetItemsProcessed(state.iterations() * count * kFrames);

    // The points first (they hold the pools' actors), then the spawners, then the actors.
    w.Unload();
    TestLevelChunk* slot = scene.Slot(0);
    for (QVProp* p = slot->pProps; p; p = p->pNext) p->Deinit();
    for (QVPropDescriptor* d = slot->pDescriptors; d; d = d->pNext) d->Deinit();
    slot->pProps = nullptr;
    slot->pDescriptors = nullptr;
    slot->propCount = slot->descriptorCount = 0;
    scene.SetWorkingChunk(nullptr);
    scene.Deinit();
    gQV = saved;
    QVSceneManager::PropResolver_Deinit();
    w.Stop();
}
BENCHMARK(BM_SpawnPoints)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCH_GOAL("spawn points sharing spawners 1000/100", "BM_SpawnPoints/1000", "BM_SpawnPoints/100", 11.0);

}  // namespace
