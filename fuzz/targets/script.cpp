// Script text (level scripts are outside data): checked by `qvtool script
// check` and compiled with the game's parser and commands, then destroyed.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ScriptTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = Fuzz_FreshDir("script");
    Fuzz_WriteFile(dir + "/in.txt", data, size);
    Fuzz_Tool("script", {"check", dir + "/in.txt"});
    const std::string text = Fuzz_Text(data, size);
    ScriptTool_Check("in.txt", text.c_str());
    return 0;
}
