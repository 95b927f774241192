/*
 * Builds the whole movie in memory and writes it in one go: a 48-byte header, the frames one after
 * another at equal size, then the sound if there is any. The sound's header fields are filled in
 * last, since its place is known only once the frames are in.
 */
#include "support/MovieFixture.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {
// Low byte first whatever the host's order; the four bytes must already exist in v.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; i++) v[at + i] = (uint8_t)(x >> (8 * i));
}
}  // namespace

bool Test_WriteMovie(const std::string& path, const TestMovie& s) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Chroma is halved in both directions, rounding up for odd sizes. The default 16 by 8 gives 8
    // by 4, so a frame takes 128 + 2 * 32 = 192 bytes, or 320 with alpha.
    int cw = (s.width + 1) / 2, ch = (s.height + 1) / 2;
    size_t frameBytes = (size_t)s.width * s.height * (s.alpha ? 2 : 1) + 2 * (size_t)cw * ch;
    std::vector<uint8_t> f(48, 0);
    f[0] = 'Q', f[1] = 'M', f[2] = 'O', f[3] = 'V';
    Put32(f, 4, 1);
    f[8] = (uint8_t)s.width, f[9] = (uint8_t)(s.width >> 8);
    f[10] = (uint8_t)s.height, f[11] = (uint8_t)(s.height >> 8);
    Put32(f, 12, (uint32_t)s.frames);
    Put32(f, 16, (uint32_t)s.rate);
    Put32(f, 20, (uint32_t)s.rateDiv);
    Put32(f, 24, s.alpha ? 1 : 0);
    Put32(f, 44, 48);
    for (int i = 0; i < s.frames; i++) {
        size_t at = f.size();
        // This fill is what the chroma and alpha planes keep; the loop below overwrites only Y.
        f.resize(at + frameBytes, (uint8_t)(128 + i));
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++) f[at + (size_t)y * s.width + x] = (uint8_t)(x + y + i);
        f[at] = (uint8_t)i;
        if (s.chromaRamps) {
            // cR follows Y directly, then cB; alpha comes last and keeps the fill.
            const size_t cr = at + (size_t)s.width * s.height, cb = cr + (size_t)cw * ch;
            for (int y = 0; y < ch; y++)
                for (int x = 0; x < cw; x++) {
                    f[cr + (size_t)y * cw + x] = (uint8_t)(64 + 4 * x);
                    f[cb + (size_t)y * cw + x] = (uint8_t)(64 + 8 * y);
                }
        }
    }
    if (s.soundRate) {
        size_t bytes = (size_t)s.soundRate * s.soundSeconds * 2;
        Put32(f, 28, (uint32_t)s.soundRate);
        Put32(f, 32, 1);
        // Must be taken before the resize below, while the size is still the offset where the
        // sound starts.
        Put32(f, 36, (uint32_t)f.size());
        Put32(f, 40, (uint32_t)bytes);
        size_t at = f.size();
        f.resize(at + bytes, 0);
        for (size_t i = 0; i < bytes / 2; i++) {
            int16_t v = (int16_t)(9000 * std::sin(2 * 3.14159265358979 * 440 * (double)i / s.soundRate));
            f[at + 2 * i] = (uint8_t)v;
            f[at + 2 * i + 1] = (uint8_t)((uint16_t)v >> 8);
        }
    }
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)f.data(), (std::streamsize)f.size());
    return (bool)out;
}
