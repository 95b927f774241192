// Item type sections: the input is a compiled ini; every section (the first
// 16) is read as an item type's template record along its alias chain, with
// the records of its property lines, and dumped, as `qvtool item dump` does.
#include <cstdint>
#include <string>

#include "ActorTool.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_EachIniSection(data, size, 16, [](QVIni* ini, const char* name) {
        std::string out, error;
        ActorTool_DumpItem(ini, name, &out, &error);
    });
    return 0;
}
