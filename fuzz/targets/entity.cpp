// Game entity types and placed entities from a compiled ini: every section of
// the input (up to 16) is read as an entity type and as the instance lines of
// one entity of that type, which is then loaded, resolved, sent messages,
// updated, drawn and torn down, all on a heap of its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "PropHarness.h"
#include "game/Entities/Core/GameEntity.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

namespace {
const int kArena = 16 << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 20)) return 0;
    Fuzz_Arena arena(kArena);
    QVIni ini;
    if (Fuzz_InitIni(&ini, data, size)) {
        int sections = 0;
        for (QVIniLine* s = ini.GetFirstLine(); s && sections < 16; s = ini.GetNextLine(s)) {
            if (!s->GetSectionName()) continue;
            sections++;
            GameEntityDescriptor* d = (GameEntityDescriptor*)TZPropEx_CreateDescriptor<GameEntityDescriptor, GameEntity>();
            d->pName = s->GetSectionName();
            d->Init();
            d->ParseGMSection(&ini, s);
            d->LoadDone();
            GameEntity* e = (GameEntity*)TZPropEx_CreateProp<GameEntity>(d);
            if (e) Fuzz_RunProp(e, d, &ini, s);
            d->Deinit();
        }
    }
    ini.Deinit();
    return 0;
}
