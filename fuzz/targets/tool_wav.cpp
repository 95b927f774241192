// WAV files given to qvtool: a sound bank, music (the file as both
// channels) and a movie's sound track are built from the input.
#include <cstdint>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = Fuzz_FreshDir("wav");
    const std::string wav = dir + "/in.wav";
    Fuzz_WriteFile(wav, data, size);
    Fuzz_Tool("wsb", {"build", wav, dir + "/out.wsb"});
    Fuzz_Tool("mus", {"build", wav, wav, dir + "/out.mus"});
    Fuzz_Tool("movie", {"build", dir + "/out.bik", "--size=4x4", "--frames=1", "--wav=" + wav});
    return 0;
}
