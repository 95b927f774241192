// Item type sections: the input is a compiled ini; every section (the first
// 16) is read as an item type's template record along its alias chain, with
// the records of its property lines, and dumped, as `qvtool item dump` does.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ActorTool.h"
#include "qv/ini/QVIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    void* image = malloc(size + 1);
    memcpy(image, data, size);
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    if (ini.InitFromImage("fuzz", image, (int)size, 0, nullptr)) {
        int sections = 0;
        for (QVIniLine* l = ini.GetFirstLine(); l && sections < 16; l = ini.GetNextLine(l)) {
            const char* name = l->GetSectionName();
            if (!name) continue;
            sections++;
            std::string out, error;
            ActorTool_DumpItem(&ini, name, &out, &error);
        }
    }
    ini.Deinit();
    return 0;
}
