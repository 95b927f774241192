// Tone lists given to qvtool: the input is built both as a sound bank
// source and as a music source.
#include <cstdint>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = Fuzz_FreshDir("synth");
    Fuzz_WriteFile(dir + "/in.txt", data, size);
    Fuzz_Tool("wsb", {"synth", dir + "/in.txt", dir + "/out.wsb"});
    Fuzz_Tool("mus", {"synth", dir + "/in.txt", dir + "/out.mus"});
    return 0;
}
