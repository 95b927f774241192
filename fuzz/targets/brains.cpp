// AI brains with goal scripts: the input is ini text, compiled as the data
// tools do, whose sections (the first 4) are actor types with their brain
// data and goals. Two actors of each type are placed with the section's lines
// as their instance lines (so an instance's own "brainData" goals count too),
// resolved, and their brains run for 600 frames (the goals' scripts, the AI
// commands they call and the actions those start), then torn down, all on a
// heap of its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PropHarness.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Brains/AIBrain.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 16 << 20;
const int kTypes = 4;
const int kActorsPerType = 2;
const int kFrames = 600;

struct Placed {
    ActorDescriptor* type = nullptr;
    std::vector<Actor*> actors;
};

Actor* Place(ActorDescriptor* d, QVIni* ini, QVIniLine* section) {
    Actor* a = Fuzz_PlaceProp<Actor>(d, ini, section);
    if (a && a->pAIBrain) a->pAIBrain->Enable();
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 19)) return 0;  // the whole global model ini fits
    FuzzGameWorld world(kArena);
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    std::vector<Placed> placed;
    if (Fuzz_LoadIniText(&ini, Fuzz_Text(data, size), "fuzz")) {
        for (QVIniLine* s = ini.GetFirstLine(); s && (int)placed.size() < kTypes; s = ini.GetNextLine(s)) {
            if (!s->GetSectionName()) continue;
            Placed p;
            p.type = (ActorDescriptor*)TZPropEx_CreateDescriptor<ActorDescriptor, Actor>();
            p.type->pName = s->GetSectionName();
            p.type->Init();
            p.type->ParseGMSection(&ini, s);
            p.type->LoadDone();
            for (int i = 0; i < kActorsPerType; i++)
                if (Actor* a = Place(p.type, &ini, s)) p.actors.push_back(a);
            placed.push_back(p);
        }
        for (int frame = 0; frame < kFrames; frame++)
            for (Placed& p : placed)
                for (Actor* a : p.actors)
                    if (a->pAIBrain) a->pAIBrain->Update();
    }
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        for (Actor* a : it->actors) a->Deinit();
        it->type->Deinit();
    }
    ini.Deinit();
    return 0;
}
