// qvtool fnb build / fnt build: the input is a glyph table (the first byte
// chooses ".FNB" when even, ".fnt" when odd); it is built against a small
// glyph sheet and what builds is dumped and must pass the engine's checks.
#include <cstdint>
#include <cstdlib>

#include "FontTool.h"
#include "FuzzSupport.h"
#include "qv/render/FontFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool fnb = (data[0] & 1) == 0;
    const std::string table = Fuzz_Text(data + 1, size - 1);
    std::vector<uint8_t> file;
    std::string error, text;
    if (fnb) {
        FnbSource src;
        if (!Fnb_ParseTable(table, "in.txt", &src, &error)) return 0;
        src.sheetWidth = 256;
        src.sheetHeight = 128;
        if (!Fnb_Build(src, &file, &error)) return 0;
        FnbHeader h;
        if (FnbCheck(file.data(), file.size(), &h)) abort();  // the tool wrote what the engine refuses
        if (!Fnb_Dump(file, "out.FNB", &text, &error)) abort();
    } else {
        FntSource src;
        if (!Fnt_ParseTable(table, "in.txt", &src, &error)) return 0;
        src.sheetWidth = 256;
        src.sheetHeight = 128;
        if (!Fnt_Build(src, &file, &error)) return 0;
        FntHeader h;
        if (FntCheck(file.data(), file.size(), &h)) abort();
        if (!Fnt_Dump(file, "out.fnt", &text, &error)) abort();
    }
    return 0;
}
