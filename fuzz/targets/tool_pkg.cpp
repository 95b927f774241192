// qvtool pkg build: the input is a package list naming files of a small
// staged folder.
#include <cstdint>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = Fuzz_FreshDir("pkg");
    for (const char* name : {"a.txt", "b.bin", "Sub/c.ini.bni", "English.loc"})
        Fuzz_WriteFile(dir + "/stage/" + name, name, 5);
    Fuzz_WriteFile(dir + "/list.txt", data, size);
    Fuzz_Tool("pkg", {"build", dir + "/list.txt", dir + "/Pkg", "-C", dir + "/stage"});
    return 0;
}
