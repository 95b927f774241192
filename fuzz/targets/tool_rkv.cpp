// qvtool rkv list and extract: the input is an archive. Extracting must
// write only inside the folder it is given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = Fuzz_FreshDir("rkv");
    Fuzz_WriteFile(dir + "/in.rkv", data, size);
    Fuzz_Tool("rkv", {"list", dir + "/in.rkv"});
    Fuzz_Tool("rkv", {"extract", dir + "/in.rkv", dir + "/out/here"});
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        std::string p = e.path().string();
        if (p != dir + "/in.rkv" && p != dir + "/out" && p.rfind(dir + "/out/here", 0) != 0) {
            fprintf(stderr, "fuzz: extract wrote %s outside its folder\n", p.c_str());
            abort();
        }
    }
    return 0;
}
