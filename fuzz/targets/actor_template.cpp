// Actor type sections: the input is a compiled ini; every section (the first
// 16) is read as an actor type's template record along its alias chain, as
// `qvtool actor dump` reads it.
#include <cstdint>
#include <string>

#include "ActorTool.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_EachIniSection(data, size, 16, [](QVIni* ini, const char* name) {
        std::string out, error;
        ActorTool_DumpTemplate(ini, name, &out, &error);
    });
    return 0;
}
