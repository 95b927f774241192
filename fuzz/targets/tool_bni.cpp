// qvtool ini dump: the input is a compiled ini file given to the dump.
#include <cstdint>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = Fuzz_FreshDir("bni");
    Fuzz_WriteFile(dir + "/in.bni", data, size);
    Fuzz_Tool("ini", {"dump", dir + "/in.bni"});
    return 0;
}
