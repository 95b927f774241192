// qvtool fnb glyphs: the input is a glyph text (no includes resolve); what
// parses is built into a font that must pass the engine's checks, and its
// pages' images must be whole.
#include <cstdint>
#include <cstdlib>

#include "FontTool.h"
#include "FuzzSupport.h"
#include "qv/render/FontFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = Fuzz_Text(data, size);
    GlyphText glyphs;
    std::string error;
    if (!GlyphText_Parse(text, "in.glyphs.txt", "/nonexistent", &glyphs, &error)) return 0;
    for (const GlyphTextPage& p : glyphs.pages)
        if (p.rgba.size() != (size_t)glyphs.font.sheetWidth * glyphs.font.sheetHeight * 4) abort();
    std::vector<uint8_t> file;
    if (!Fnb_Build(glyphs.font, &file, &error)) return 0;
    FnbHeader h;
    if (FnbCheck(file.data(), file.size(), &h)) abort();  // the tool wrote what the engine refuses
    return 0;
}
