// qvtool save dump: the input is a save file from flash memory.
#include <cstdint>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Fuzz_ScratchDir() + "/Data0";
    Fuzz_WriteFile(path, data, size);
    Fuzz_Tool("save", {"dump", path});
    return 0;
}
