// PNG files given to qvtool: a texture palette is built from the input.
#include <cstdint>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = Fuzz_FreshDir("png");
    Fuzz_WriteFile(dir + "/in.png", data, size);
    Fuzz_Tool("tpl", {"build", dir + "/in.png", dir + "/out.tpl"});
    return 0;
}
