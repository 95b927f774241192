// The hover boss: the input is actor types in text (as in the global model
// ini). Each section (the first 8) is dumped as `qvtool boss dump` does; then
// the first two sections whose alias chains reach the hover boss's class
// become hover bosses of their own descriptors, each given one of its three
// fights (drawn from the input) and fought beside a hero for 600 frames: its
// states, brain and fight goal run through its own update while it takes
// damage of every type, custom attacks and restarts of the fight at a stage
// (see BossHarness.h).
#include <cstdint>
#include <cstring>
#include <string>

#include "BossHarness.h"
#include "BossTool.h"
#include "FuzzSupport.h"
#include "game/Entities/Brains/AIBrain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    if (size <= (1 << 19) && Fuzz_LoadIniText(&ini, Fuzz_Text(data, size), "boss")) {
        int sections = 0;
        for (QVIniLine* l = ini.GetFirstLine(); l && sections < 8; l = ini.GetNextLine(l)) {
            const char* name = l->GetSectionName();
            if (!name) continue;
            sections++;
            std::string out, error;
            BossTool_Dump(&ini, name, &out, &error);
        }
    }
    ini.Deinit();
    Fuzz_FightBosses(data, size,
                     {{"CLS_OrvanDrask", {"OrvanDrask_Fight1", "OrvanDrask_Fight2", "OrvanDrask_Fight3"},
                       &AIBrain::ActivateOrvan}});
    return 0;
}
