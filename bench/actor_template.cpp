// The actor template: reading an actor type's section of 1,000 lines and one
// of 100 lines (Init, every line, LoadDone, Deinit). Reading must stay linear
// in the section's length: the larger over the smaller at most 11.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "IniCompiler.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "qv/ini/QVIni.h"

namespace {

// `count` lines of an actor section: scalar keys, flag sets, strings, a few
// array entries with sub-lines, and keys no record declares.
std::string SectionText(int count) {
    static const char* const kLines[] = {
        "fTurnSpeed = 2.5",
        "defaultAbilities = \"AA_Jump|AA_Ledge\"",
        "pAnimName_Idle = Idle_%d",
        "collisionRadius = %d",
        "eGameActorType = GAT_Vexan",
        "gameEntityFlags = \"GEFLAG_Actor|GEFLAG_Mekkan\"",
        "pAttachments\n{\n    ModelName = Gun_%d\n    location = ItemLocation_Slot2\n}",
        "unknownKey = %d",
        "maxHealth = %d",
        "HeadLookAtData\n{\n    pBoneName = Head\n    yawRate = 2\n}",
    };
    std::string text = "[Actor]\n";
    char line[160];
    for (int i = 0; i < count; i++) {
        snprintf(line, sizeof line, kLines[i % 10], i);
        text += line;
        text += "\n";
    }
    return text;
}

void BM_ReadActorSection(benchmark::State& state) {
    const int count = (int)state.range(0);
    std::vector<uint8_t> image;
    std::string err;
    if (!Ini_Compile(SectionText(count), "bench", &image, &err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    void* copy = malloc(image.size());
    memcpy(copy, image.data(), image.size());
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    if (ini.InitFromImage("bench", copy, (int)image.size(), 0, nullptr) != 1) {
        state.SkipWithError("could not load the bench ini");
        return;
    }
    std::vector<QVIniLine*> lines;
    for (QVIniLine* l = ini.GetSubLine(ini.GotoLine("Actor", nullptr)); l && !l->GetSectionName();
         l = ini.GetNextLine(l))
        lines.push_back(l);
    for (auto _ : state) {
        ActorTemplateReflect* t = new ActorTemplateReflect;
        t->SetPhraseDefaults();
        t->Init();
        for (QVIniLine* l : lines) t->LoadLine(l);
        t->LoadDone();
        benchmark::DoNotOptimize(t->iAttachmentCount);
        t->Deinit();
        delete t;
    }
    state.SetItemsProcessed(state.iterations() * count);
    ini.Deinit();
}
BENCHMARK(BM_ReadActorSection)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCH_GOAL("actor section 1000/100 lines", "BM_ReadActorSection/1000", "BM_ReadActorSection/100", 11.0);

}  // namespace
