// The sword bosses: the input is actor types in text (as in the global model
// ini). The first two sections whose alias chains reach the sword boss's or
// the third boss's class become bosses of their own descriptors (their fight
// data and taunts, counts and chances read through the records' reflection
// passes), each given its fight goal and fought beside a hero for 600
// frames: its states, brain and fight goal run through its own update while
// it takes damage of every type (beam hits and sword blows among them),
// lightning balls, custom attacks and restarts of the fight at a stage (see
// BossHarness.h).
#include <cstdint>

#include "BossHarness.h"
#include "game/Entities/Brains/AIBrain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_FightBosses(data, size,
                     {{"CLS_Varkos", {"Varkos_Fight"}, &AIBrain::ActivateVarkos},
                      {"CLS_Nyxa", {"NyxaFight"}, &AIBrain::ActivateNyxa}});
    return 0;
}
