// Every class of the prop creation table loading its record from ini lines:
// the input is ini text, compiled as the data tools do; every section of it
// (up to 8) is read, for every row of the table, as the type's section and as
// the lines of one placed prop of that class, which is then loaded, resolved,
// reset, sent messages, updated, drawn and torn down, all on a heap of its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PropHarness.h"
#include "IniCompiler.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "gameplay/TZCommonProperties.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 16 << 20;

void LoadOne(QVPropCreationTable* row, QVIni* ini, QVIniLine* section) {
    QVPropDescriptor* d = row->pCreateDescFunc ? row->pCreateDescFunc() : QV_NEW QVPropDescriptor;
    if (!d) return;
    d->pName = section->GetSectionName();
    d->Init();
    d->pCreator = row;
    d->ParseGMSection(ini, section);
    d->LoadDone();
    if (QVProp* p = row->pCreatePropFunc ? row->pCreatePropFunc(d) : nullptr) Fuzz_RunProp(p, d, ini, section);
    d->Deinit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 16)) return 0;
    std::vector<uint8_t> image;
    std::string err;
    if (!Ini_Compile(Fuzz_Text(data, size), "fuzz", &image, &err)) return 0;
    static bool registered = false;
    if (!registered) {
        TZCommonProperties_RegisterAll(&TZPropExDescriptor::propertyClassRegistry);
        registered = true;
    }
    Fuzz_Arena arena(kArena);
    void* copy = malloc(image.size());
    memcpy(copy, image.data(), image.size());
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    if (ini.InitFromImage("fuzz", copy, (int)image.size(), 0, nullptr) == 1) {
        int sections = 0;
        for (QVIniLine* s = ini.GetFirstLine(); s && sections < 8; s = ini.GetNextLine(s)) {
            if (!s->GetSectionName()) continue;
            sections++;
            for (QVPropCreationTable* row = gCreationTable; row->pName; row++) LoadOne(row, &ini, s);
        }
    }
    ini.Deinit();
    return 0;
}
