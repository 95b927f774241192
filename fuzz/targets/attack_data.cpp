// Attack data files: the input is a compiled ini read as an actor type's
// attack data (its section "ActorAttackDataDefinition"), then dumped.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ActorTool.h"
#include "FuzzSupport.h"
#include "qv/ini/QVIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_WithIni(data, size, [](QVIni* ini) {
        std::string out, error;
        ActorTool_DumpAttackData(ini, &out, &error);
    });
    return 0;
}
