// qvtool loc compile: the input is a translation text; what compiles is
// loaded by the engine's translation module too, which must take it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "LocCompiler.h"
#include "qv/text/Translation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = Fuzz_FreshDir("loc");
    Fuzz_WriteFile(dir + "/in.txt", data, size);
    Fuzz_Tool("loc", {"compile", dir + "/in.txt", dir + "/out.loc"});

    std::vector<uint8_t> image;
    std::string error;
    if (!Loc_Compile(Fuzz_Text(data, size), "in.txt", &image, &error)) return 0;
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Lang_WI.rkv", {Fuzz_File("English.loc", image.data(), image.size())})) {
        Translation_InitModule();
        Translation_SetLanguage(LANGUAGE_ENGLISH);
        Translation_GetString("TEXT_ABSENT");
        Translation_DeinitModule();
    }
    Fuzz_DiscEnd();
    return 0;
}
