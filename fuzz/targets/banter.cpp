// Banter: the input is a compiled "Banter_Actors.ini", then "\n--\n" and a
// level's compiled banter list "Banter_%s.ini". Both records are loaded as
// the banter system loads them and dumped as `qvtool banter dump` prints them
// (every actor, speaker, banter and phrase with its bank and sound names).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BanterTool.h"
#include "FuzzSupport.h"
#include "qv/ini/QVIni.h"

namespace {

bool Load(QVIni* ini, const std::vector<uint8_t>& bytes, const char* name) {
    memset((void*)ini, 0, sizeof *ini);
    void* image = malloc(bytes.size() + 1);
    if (!bytes.empty()) memcpy(image, bytes.data(), bytes.size());
    return ini->InitFromImage(name, image, (int)bytes.size(), 0, nullptr) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 2);
    QVIni actors, list;
    const bool haveActors = Load(&actors, parts[0], "Banter_Actors");
    const bool haveList = parts.size() > 1 && Load(&list, parts[1], "Banter_Fuzz");
    if (haveActors && haveList) {
        std::string out, error;
        BanterTool_Dump(&actors, &list, "EN", &out, &error);
    }
    if (haveList) list.Deinit();
    if (haveActors) actors.Deinit();
    return 0;
}
