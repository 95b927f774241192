// Attack data files: the input is a compiled ini read as an actor type's
// attack data (its section "ActorAttackDataDefinition"), then dumped.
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
        std::string out, error;
        ActorTool_DumpAttackData(&ini, &out, &error);
    }
    ini.Deinit();
    return 0;
}
