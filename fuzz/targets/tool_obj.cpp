// OBJ meshes given to qvtool: a collision model and a model are built from
// the input through the one mesh import both commands share.
#include <cstdint>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string dir = Fuzz_FreshDir("obj");
    Fuzz_WriteFile(dir + "/in.obj", data, size);
    Fuzz_WriteFile(dir + "/side.txt", "", 0);
    Fuzz_Tool("cgr", {"build", dir + "/in.obj", dir + "/out.cgr"});
    Fuzz_Tool("mdl", {"build", dir + "/in.obj", dir + "/side.txt", dir + "/out.mdl"});
    return 0;
}
