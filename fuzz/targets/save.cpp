// Save files and the flash folder: the input is split at "\n--\n" into
// "Data0", "Data1" and "banner.bin" of the program's flash folder (a part
// left out is a file that is not there). The game's requests run on them as
// at start-up and on the load screen: the folder's listing, the prepared
// check (banner), the space query and a load of each slot. Loading must
// never change a file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "FuzzSupport.h"
#include "platform/NAND.h"
#include "qv/memcard/QVMemoryCard.h"
#include "qv/system/System.h"

namespace {

int sFiles[] = {2, 100, 100};

void Finish() {
    for (int i = 0; i < 200 && QVMemoryCard_GetStatus(0) == QVMC_STATUS_BUSY; i++) {
        NANDHostUpdate();
        QVMemoryCard_Update();
    }
}

std::vector<uint8_t> ReadBack(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = Fuzz_FreshDir("nand");
    std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 3);
    static const char* const kNames[] = {"Data0", "Data1", "banner.bin"};
    for (size_t i = 0; i < parts.size(); i++)
        Fuzz_WriteFile(dir + "/" + kNames[i], parts[i].data(), parts[i].size());

    NANDHostReset();
    NANDHostSetRoot(dir.c_str());
    System_HostResetFrameTime();
    QVMemoryCard_InitModule();
    QVMemoryCard_SetAppInfo("Fuzz", "", sFiles);

    QVMemoryCardFileInfo infos[QVMC_MAX_FILES] = {};
    QVMemoryCard_GetDirInfo(0, infos);
    Finish();
    QVMemoryCard_IsPrepared(0);
    Finish();
    int freeBlocks = 0, freeFiles = 0, type = 0, formatted = 0;
    QVMemoryCard_GetInfo(0, &freeBlocks, &freeFiles, &type, &formatted);
    Finish();
    for (int slot = 0; slot < 2; slot++) {
        std::vector<uint8_t> buffer(100, 0xAB);
        QVMemoryCard_Load(0, slot, buffer.data(), (int)buffer.size());
        Finish();
    }
    for (size_t i = 0; i < parts.size() && i < 2; i++) {
        if (ReadBack(dir + "/" + kNames[i]) != parts[i]) {
            fprintf(stderr, "fuzz: a load changed %s\n", kNames[i]);
            abort();
        }
    }
    NANDHostReset();
    return 0;
}
