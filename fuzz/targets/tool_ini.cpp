// qvtool ini compile: the input is a text ini file. It is compiled as the
// disc build compiles it; a file that compiles must dump to text that
// compiles to the same image (dump and compile round-trip).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "IniCompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = Fuzz_FreshDir("ini");
    Fuzz_WriteFile(dir + "/in.ini", data, size);
    Fuzz_Tool("ini", {"compile", dir + "/in.ini", dir + "/out.bni"});

    std::vector<uint8_t> image, again;
    std::string text, error;
    if (!Ini_Compile(Fuzz_Text(data, size), "in.ini", &image, &error)) return 0;
    if (!Ini_Dump(image, "in.bni", &text, &error)) {
        fprintf(stderr, "fuzz: a compiled image does not dump: %s\n", error.c_str());
        abort();
    }
    if (!Ini_Compile(text, "dumped.ini", &again, &error) || again != image) {
        fprintf(stderr, "fuzz: dump does not compile back to the same image (%s)\n--- dump:\n%s\n", error.c_str(),
                text.c_str());
        abort();
    }
    return 0;
}
