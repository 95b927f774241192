// Texture palettes (.tpl): the input is both "Banner.tpl" and "Icons.tpl"
// in the disc's data archive, the palettes the save banner is made from;
// the flash-memory module reads them when the game gives its save details.
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/NAND.h"
#include "qv/memcard/QVMemoryCard.h"

namespace {

int sFiles[] = {1, 100};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_DiscBegin();
    NANDHostReset();
    NANDHostSetRoot(Fuzz_FreshDir("nand").c_str());
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("Banner.tpl", data, size), Fuzz_File("Icons.tpl", data, size)})) {
        QVMemoryCard_InitModule();
        QVMemoryCard_SetAppInfo("Fuzz", "Palettes", sFiles);
        int length = 0;
        QVMemoryCard_GetBanner(&length);
    }
    NANDHostReset();
    Fuzz_DiscEnd();
    return 0;
}
