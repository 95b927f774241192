/*
 * Checks the GXTexels functions that decode tiled texture images to RGBA8, encode pixels into copy
 * formats, halve images and sample textures. The decode tests plant a few bytes in a zeroed image
 * and read back chosen texels, while the copy tests push generated pixels and depths through an
 * encode and a decode and compare them with what the format can hold. The sampling tests build a
 * GXTexels either directly from a list of texels or from a GXTexObj, then compare one sampled
 * colour at a time. Expected values are exact 8-bit numbers, so a change in rounding, bit
 * replication or wrap order shows up as a failure.
 */
#include "platform/GXTexels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"

namespace {

// An aggregate, so expected texels can be written as brace lists in the tables. Equality and the
// stream operator below are what let EXPECT_EQ compare two of them and print both on a mismatch.
struct RGBA {
    u8 r, g, b, a;
    bool operator==(const RGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& os, const RGBA& c) {
    // The casts matter: a u8 streamed as it is would print as a character instead of a number.
    return os << "(" << (int)c.r << ", " << (int)c.g << ", " << (int)c.b << ", " << (int)c.a << ")";
}

RGBA At(const GXTexelLevel& l, int x, int y) {
    // Texels are packed four bytes each, row after row with no gap, so texel (1, 2) of a 10-wide
    // level starts at byte (2 * 10 + 1) * 4 = 84. Nothing here checks the range; x and y must lie
    // inside the level.
    const u8* p = &l.rgba[((size_t)y * l.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Here s runs across the texture and u runs down it, both with 1.0 as the full side. The default
// lod of 0 takes the magnification filter, which is why the filtering test can switch to point
// sampling by changing magFilter alone.
RGBA Sample(const GXTexels& t, f32 s, f32 u, f32 lod = 0.0f) {
    u8 c[4];
    GXTexels_Sample(t, s, u, lod, c);
    return {c[0], c[1], c[2], c[3]};
}

// A texture of one level made of the given texels, sampled as asked.
GXTexels Texels(int w, int h, const std::vector<RGBA>& texels, u8 wrapS, u8 wrapT, u8 filter) {
    GXTexels t;
    t.levels.resize(1);
    t.levels[0].width = (u16)w;
    t.levels[0].height = (u16)h;
    // The texels are appended in row order, and their count is not checked against w * h, so the
    // caller must pass exactly that many.
    for (const RGBA& c : texels) t.levels[0].rgba.insert(t.levels[0].rgba.end(), {c.r, c.g, c.b, c.a});
    t.wrapS = wrapS;
    t.wrapT = wrapT;
    // Both filters are set alike, so a test using this helper gets the same filtering whichever
    // side of the magnification limit its lod falls on.
    t.minFilter = t.magFilter = filter;
    return t;
}

// Bytes to copy into the zeroed image at a byte offset. The run must end inside the image, since
// the copy is unchecked.
struct Poke {
    u32 offset;
    std::vector<u8> bytes;
};
struct Texel {
    int x, y;
    RGBA rgba;
};
// One image to decode and the texels to look for. The offsets in its pokes are tile order, not row
// order, while the expected texels use plain x and y. An empty tlut means that a null table is
// passed.
struct DecodeCase {
    const char* name;
    u32 format;
    u16 width, height;
    u32 imageBytes;
    std::vector<Poke> image;  // everything else zero
    std::vector<u8> tlut;
    u32 tlutFormat;
    std::vector<Texel> expect;
};

// Hand-made images: each case puts texels at the start of a tile, across a
// tile boundary and in the tiles of a padded row or column.
TEST(GXTexels, DecodesEveryFormatFromItsTiles) {
    // Offsets follow from the tile layout. In the I4 case a tile is 8x8 at half a byte a texel, 32
    // bytes, so byte 32 opens the second tile at x = 8. Byte 32 + 8 is row 2 of that tile, and the
    // low nibble of 0x0C lands on (9, 2) as 0xCC. In the CMPR case each 4x4 block takes 8 bytes,
    // so offset 24 is the lower right block, and its last byte, 0xE4, holds row 7 with indices 3,
    // 2, 1, 0 from left to right.
    const DecodeCase cases[] = {
        {"I4 8x8 tiles, 10x3 padded",
         GX_TF_I4, 10, 3, 64,
         {{0, {0x1F}}, {32, {0xA0}}, {32 + 8, {0x0C}}},
         {}, 0,
         {{0, 0, {0x11, 0x11, 0x11, 0x11}}, {1, 0, {0xFF, 0xFF, 0xFF, 0xFF}}, {8, 0, {0xAA, 0xAA, 0xAA, 0xAA}},
          {9, 2, {0xCC, 0xCC, 0xCC, 0xCC}}, {2, 2, {0, 0, 0, 0}}}},
        {"I8 8x4 tiles, 9x5 padded",
         GX_TF_I8, 9, 5, 128,
         {{7, {0x70}}, {31, {0x31}}, {32, {0x80}}, {64, {0x40}}, {96, {0x96}}},
         {}, 0,
         {{7, 0, {0x70, 0x70, 0x70, 0x70}}, {7, 3, {0x31, 0x31, 0x31, 0x31}}, {8, 0, {0x80, 0x80, 0x80, 0x80}},
          {0, 4, {0x40, 0x40, 0x40, 0x40}}, {8, 4, {0x96, 0x96, 0x96, 0x96}}}},
        {"IA4 alpha in the high nibble",
         GX_TF_IA4, 9, 4, 64,
         {{0, {0xA5}}, {32, {0x3C}}},
         {}, 0,
         {{0, 0, {0x55, 0x55, 0x55, 0xAA}}, {8, 0, {0xCC, 0xCC, 0xCC, 0x33}}}},
        {"IA8 alpha then intensity, 5x4",
         GX_TF_IA8, 5, 4, 64,
         {{6, {0xFF, 0x20}}, {32, {0x80, 0x40}}},
         {}, 0,
         {{3, 0, {0x20, 0x20, 0x20, 0xFF}}, {4, 0, {0x40, 0x40, 0x40, 0x80}}, {4, 3, {0, 0, 0, 0}}}},
        {"RGB565 4x4 tiles, 5x5",
         GX_TF_RGB565, 5, 5, 128,
         {{0, {0xF8, 0x00}}, {30, {0x07, 0xE0}}, {32, {0x00, 0x1F}}, {64, {0x84, 0x10}}},
         {}, 0,
         {{0, 0, {255, 0, 0, 255}}, {3, 3, {0, 255, 0, 255}}, {4, 0, {0, 0, 255, 255}},
          {0, 4, {0x84, 0x82, 0x84, 255}}}},
        {"RGB5A3 opaque 555 and translucent 3444",
         GX_TF_RGB5A3, 8, 4, 64,
         {{0, {0xFC, 0x00}}, {2, {0x3F, 0x0A}}, {32, {0x00, 0x00}}, {34, {0x70, 0x00}}},
         {}, 0,
         {{0, 0, {255, 0, 0, 255}}, {1, 0, {255, 0, 0xAA, 0x6D}}, {4, 0, {0, 0, 0, 0}}, {5, 0, {0, 0, 0, 255}}}},
        {"RGBA8 AR pairs then GB pairs, 5x4",
         GX_TF_RGBA8, 5, 4, 128,
         {{10, {0x80, 0x11}}, {42, {0x22, 0x33}}, {64, {0xFF, 0x44}}, {96, {0x55, 0x66}}},
         {}, 0,
         {{1, 1, {0x11, 0x22, 0x33, 0x80}}, {4, 0, {0x44, 0x55, 0x66, 0xFF}}, {0, 0, {0, 0, 0, 0}}}},
        {"C8 through RGB5A3 entries; an index past the table is transparent black",
         GX_TF_C8, 9, 4, 64,
         {{0, {2}}, {1, {200}}, {2, {3}}, {32, {1}}},
         {0x80, 0x00, 0xFC, 0x00, 0x83, 0xE0}, GX_TL_RGB5A3,
         {{0, 0, {0, 255, 0, 255}}, {1, 0, {0, 0, 0, 0}}, {2, 0, {0, 0, 0, 0}}, {8, 0, {255, 0, 0, 255}},
          {3, 0, {0, 0, 0, 255}}}},
        {"C4 through IA8 entries",
         GX_TF_C4, 8, 8, 32,
         {{0, {0x12}}},
         {0x00, 0x00, 0x80, 0x10, 0xFF, 0x20}, GX_TL_IA8,
         {{0, 0, {0x10, 0x10, 0x10, 0x80}}, {1, 0, {0x20, 0x20, 0x20, 0xFF}}, {2, 0, {0, 0, 0, 0}}}},
        {"C14X2 through RGB565 entries, the top two bits ignored",
         GX_TF_C14X2, 4, 4, 32,
         {{0, {0xC0, 0x01}}, {2, {0x00, 0x02}}},
         {0x00, 0x00, 0xF8, 0x00, 0x00, 0x1F}, GX_TL_RGB565,
         {{0, 0, {255, 0, 0, 255}}, {1, 0, {0, 0, 255, 255}}}},
        {"CMPR blocks: four colours, then three and transparent",
         GX_TF_CMPR, 8, 8, 32,
         {{0, {0xF8, 0x00, 0x00, 0x1F, 0x1B}}, {24, {0x00, 0x1F, 0xF8, 0x00, 0x00, 0x00, 0x00, 0xE4}}},
         {}, 0,
         {{0, 0, {255, 0, 0, 255}}, {1, 0, {0, 0, 255, 255}}, {2, 0, {170, 0, 85, 255}}, {3, 0, {85, 0, 170, 255}},
          {0, 1, {255, 0, 0, 255}}, {4, 7, {0, 0, 0, 0}}, {5, 7, {127, 0, 127, 255}}, {7, 7, {0, 0, 255, 255}},
          {6, 7, {255, 0, 0, 255}}}},
        {"Z16 depth bytes high to low",
         GX_TF_Z16, 4, 4, 32,
         {{2, {0x12, 0x34}}},
         {}, 0,
         {{1, 0, {0x12, 0x34, 0, 255}}}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // This pins the size function to the size worked out by hand, and it must hold before the
        // pokes are copied, because their offsets were chosen for an image of exactly that many
        // bytes.
        ASSERT_EQ(GXGetTexBufferSize(c.width, c.height, c.format, 0, 0), c.imageBytes);
        std::vector<u8> image(c.imageBytes, 0);
        for (const Poke& p : c.image) memcpy(&image[p.offset], p.bytes.data(), p.bytes.size());
        GXTexelLevel level;
        // The table length is passed in entries of two bytes, so the six bytes of the C8 case make
        // three entries, and indices 3 and 200 are both past the end.
        ASSERT_TRUE(GXTexels_DecodeLevel(image.data(), c.format, c.width, c.height,
                                         c.tlut.empty() ? nullptr : c.tlut.data(), c.tlutFormat,
                                         (u32)c.tlut.size() / 2, &level));
        ASSERT_EQ(level.width, c.width);
        ASSERT_EQ(level.height, c.height);
        // The output holds only the visible texels: a 9x5 image decodes to 180 bytes although its
        // tiles cover 16x8.
        ASSERT_EQ(level.rgba.size(), (size_t)c.width * c.height * 4);
        for (const Texel& t : c.expect) EXPECT_EQ(At(level, t.x, t.y), t.rgba) << "texel " << t.x << ", " << t.y;
    }
}

// Each of the five calls spoils one thing: the image pointer, the format, a zero width, a width
// over the limit, and the format of the lookup table.
TEST(GXTexels, RefusesWhatItCannotDecode) {
    std::vector<u8> image(1 << 12, 0);
    u8 lut[2] = {};
    GXTexelLevel level;
    EXPECT_FALSE(GXTexels_DecodeLevel(nullptr, GX_TF_I8, 8, 4, nullptr, 0, 0, &level));
    EXPECT_FALSE(GXTexels_DecodeLevel(image.data(), 0x7, 8, 4, nullptr, 0, 0, &level));
    EXPECT_FALSE(GXTexels_DecodeLevel(image.data(), GX_TF_I8, 0, 4, nullptr, 0, 0, &level));
    EXPECT_FALSE(GXTexels_DecodeLevel(image.data(), GX_TF_I8, GXTEXELS_MAX_SIDE + 1, 4, nullptr, 0, 0, &level));
    EXPECT_FALSE(GXTexels_DecodeLevel(image.data(), GX_TF_C8, 8, 4, lut, 7, 1, &level));

    // An object without an image builds nothing and samples as white.
    GXTexObj obj;
    GXInitTexObj(&obj, nullptr, 8, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
    GXTexels t;
    // The levels are filled in beforehand so that the check below proves a failed build empties
    // them, rather than finding them empty from the start.
    t.levels.resize(2);
    EXPECT_FALSE(GXTexels_Build(obj, nullptr, &t));
    EXPECT_TRUE(t.levels.empty());
    EXPECT_EQ(Sample(t, 0.5f, 0.5f), (RGBA{255, 255, 255, 255}));

    // A colour-index image with no table loaded reads as transparent black.
    image[0] = 5;
    GXInitTexObjCI(&obj, image.data(), 8, 4, GX_TF_C8, GX_CLAMP, GX_CLAMP, 0, GX_TLUT0);
    ASSERT_TRUE(GXTexels_Build(obj, nullptr, &t));
    EXPECT_EQ(At(t.levels[0], 0, 0), (RGBA{0, 0, 0, 0}));
}

// Pairs a copy format with the loss it causes, so the test can compare exactly instead of allowing
// a tolerance.
struct RoundTrip {
    u32 format;
    // What the format keeps of a pixel: the decode of its encode.
    RGBA (*kept)(RGBA);
};

// Integer luma with weights adding up to 1000; the 500 rounds to nearest. White stays white: (255
// * 1000 + 500) / 1000 = 255.
u8 Grey(RGBA c) { return (u8)((299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000); }
// Multiplying by 0x11 repeats the nibble, so 0xA7 becomes 0xAA and 0xFF stays 0xFF.
u8 Top4(u8 v) { return (u8)((v >> 4) * 0x11); }
// Keeps the top five bits and refills the low three from the top of the value, so that full scale
// maps to 255. For example 0x87 gives 0x80 | 0x04 = 0x84.
u8 Top5(u8 v) { return (u8)((v >> 3) << 3 | (v >> 5)); }
u8 Top6(u8 v) { return (u8)((v >> 2) << 2 | (v >> 6)); }
// Three bits need two refills to make eight: 0x6D has top bits 011, giving 0x60 | 0x0C | 0x01 =
// 0x6D.
u8 Top3(u8 v) { return (u8)((v >> 5) << 5 | (v >> 5) << 2 | (v >> 6)); }

// Every copy format, over a size that is not a whole number of tiles (and,
// for RGBA8's own path, one that is), turns back into what it keeps of each
// pixel; the padding is zero.
TEST(GXTexels, CopyFormatsRoundTrip) {
    // With 13x7 the right and bottom tiles are partly padding for every format here; 16x8 divides
    // evenly by the 8x8, 8x4 and 4x4 tiles.
    for (const auto& [w, h] : {std::pair<u16, u16>{13, 7}, {16, 8}}) {
        SCOPED_TRACE(w);
        const RoundTrip colour[] = {
            {GX_TF_RGBA8, [](RGBA c) { return c; }},
            {GX_TF_RGB565, [](RGBA c) { return RGBA{Top5(c.r), Top6(c.g), Top5(c.b), 255}; }},
            {GX_TF_RGB5A3,
             [](RGBA c) {
                 // Only an alpha of exactly 255 selects the opaque form with five bits a colour.
                 // An alpha of 254 decodes to 255 as well, since its top three bits are all set,
                 // but its colours keep just four bits.
                 return c.a == 255 ? RGBA{Top5(c.r), Top5(c.g), Top5(c.b), 255}
                                   : RGBA{Top4(c.r), Top4(c.g), Top4(c.b), Top3(c.a)};
             }},
            {GX_TF_I8, [](RGBA c) { return RGBA{Grey(c), Grey(c), Grey(c), Grey(c)}; }},
            {GX_TF_I4, [](RGBA c) { return RGBA{Top4(Grey(c)), Top4(Grey(c)), Top4(Grey(c)), Top4(Grey(c))}; }},
            {GX_TF_IA8, [](RGBA c) { return RGBA{Grey(c), Grey(c), Grey(c), c.a}; }},
            {GX_TF_IA4, [](RGBA c) { return RGBA{Top4(Grey(c)), Top4(Grey(c)), Top4(Grey(c)), Top4(c.a)}; }},
            {GX_CTF_R8, [](RGBA c) { return RGBA{c.r, c.r, c.r, c.r}; }},
            {GX_CTF_A8, [](RGBA c) { return RGBA{c.a, c.a, c.a, c.a}; }},
        };
        std::vector<u8> rgba((size_t)w * h * 4);
        std::vector<u32> depth((size_t)w * h);
        u32 seed = 12345;
        for (size_t i = 0; i < rgba.size(); i++) {
            // A fixed linear congruential sequence gives the same pixels on every run. The byte is
            // taken from bit 16 up because the low bits of such a generator repeat after a short
            // period.
            seed = seed * 1103515245u + 12345u;
            rgba[i] = (u8)(seed >> 16);
        }
        for (size_t i = 0; i < depth.size(); i++) depth[i] = (u32)(i * 0x2F1B7u) & 0xFFFFFF;
        // This has to follow the random fill. It guarantees pixels that take the opaque branch of
        // RGB5A3, which random alphas would reach only about once in 256.
        for (size_t i = 0; i < depth.size(); i += 5) rgba[i * 4 + 3] = 255;  // some opaque pixels
        for (const RoundTrip& c : colour) {
            SCOPED_TRACE(c.format);
            u32 size = GXGetTexBufferSize(w, h, c.format, 0, 0);
            // Sixteen spare bytes follow the image, and the 0xEE fill serves two checks: the byte
            // just past the end must survive, and any byte the encoder skipped would still hold
            // it.
            std::vector<u8> buf(size + 16, 0xEE);
            ASSERT_EQ(GXTexels_Encode(rgba.data(), nullptr, w, h, c.format, buf.data()), size);
            EXPECT_EQ(buf[size], 0xEE) << "wrote past the image";
            GXTexelLevel level;
            ASSERT_TRUE(GXTexels_DecodeLevel(buf.data(), c.format, w, h, nullptr, 0, 0, &level));
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const u8* p = &rgba[((size_t)y * w + x) * 4];
                    ASSERT_EQ(At(level, x, y), c.kept(RGBA{p[0], p[1], p[2], p[3]})) << x << ", " << y;
                }
            // Every byte is written: the padding too, as zero.
            std::vector<u8> clean(size, 0);
            // The same pixels are encoded over zeros instead of 0xEE. If the two results agree, no
            // byte of the output depends on what the buffer held before.
            GXTexels_Encode(rgba.data(), nullptr, w, h, c.format, clean.data());
            EXPECT_TRUE(std::equal(clean.begin(), clean.end(), buf.begin()));
        }

        // Depth: Z24X8 keeps all 24 bits, Z16 the top 16, Z8 the top 8, Z8M the middle 8.
        struct DepthCase {
            u32 format;
            // Puts a depth back together from the decoded colour channels, high byte in red. The
            // expect function beside it cuts the original depth down to match: 0x123456 is
            // expected as 0x123400 for Z16, 0x12 for Z8 and 0x34 for Z8M.
            u32 (*kept)(RGBA);
            u32 (*expect)(u32);
        } depths[] = {
            {GX_TF_Z24X8, [](RGBA c) { return (u32)c.r << 16 | c.g << 8 | c.b; }, [](u32 z) { return z; }},
            {GX_TF_Z16, [](RGBA c) { return (u32)c.r << 16 | c.g << 8 | c.b; }, [](u32 z) { return z & 0xFFFF00; }},
            {GX_TF_Z8, [](RGBA c) { return (u32)c.r; }, [](u32 z) { return z >> 16; }},
            {GX_CTF_Z8M, [](RGBA c) { return (u32)c.r; }, [](u32 z) { return (z >> 8) & 0xFF; }},
        };
        for (const DepthCase& c : depths) {
            SCOPED_TRACE(c.format);
            u32 size = GXGetTexBufferSize(w, h, c.format, 0, 0);
            std::vector<u8> buf(size);
            // Depth formats read only the depth array, so the pixel pointer may be null.
            ASSERT_EQ(GXTexels_Encode(nullptr, depth.data(), w, h, c.format, buf.data()), size);
            // The refusal is tried on the buffer that already holds the good image. The decode
            // that follows reads this same buffer, so texels overwritten by the refused call would
            // fail the comparison as well.
            EXPECT_EQ(GXTexels_Encode(rgba.data(), nullptr, w, h, c.format, buf.data()), 0u) << "no depths given";
            GXTexelLevel level;
            ASSERT_TRUE(GXTexels_DecodeLevel(buf.data(), c.format, w, h, nullptr, 0, 0, &level));
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    ASSERT_EQ(c.kept(At(level, x, y)), c.expect(depth[(size_t)y * w + x])) << x << ", " << y;
        }
        std::vector<u8> buf(4096);
        // Both sources are supplied, so the 0 can only be about the format: block-compressed and
        // colour-index images are not encoded.
        EXPECT_EQ(GXTexels_Encode(rgba.data(), depth.data(), w, h, GX_TF_CMPR, buf.data()), 0u);
        EXPECT_EQ(GXTexels_Encode(rgba.data(), depth.data(), w, h, GX_TF_C8, buf.data()), 0u);
    }
}

// A copy's texels made straight from its pixels are the texels its encoded
// image decodes to, for each copy format a texture reads back whole, read in
// each format of the same layout, whole tiles or not; other pairs are refused.
TEST(GXTexels, CopyDecodedMatchesTheEncodedImageDecoded) {
    // Copy and sample formats are paired only within a group, because the two groups differ in
    // bytes per texel: four in the first, one in the second. That makes 2 * 2 + 5 * 5 = 29 pairs
    // for each size.
    const u32 wide[] = {GX_TF_RGBA8, GX_TF_Z24X8};
    const u32 eight[] = {GX_TF_I8, GX_CTF_R8, GX_CTF_A8, GX_TF_Z8, GX_CTF_Z8M};
    const std::pair<u16, u16> sizes[] = {{1, 1}, {3, 5}, {13, 7}, {16, 8}, {640, 80}, {320, 240}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::vector<u8> rgba((size_t)w * h * 4);
        std::vector<u32> depth((size_t)w * h);
        u32 seed = 99;
        for (u8& b : rgba) b = (u8)((seed = seed * 1103515245u + 12345u) >> 16);
        // Depths with a stray top byte, which the formats leave out.
        for (u32& z : depth) z = (seed = seed * 1103515245u + 12345u);
        for (const auto& family : {std::vector<u32>(std::begin(wide), std::end(wide)),
                                   std::vector<u32>(std::begin(eight), std::end(eight))})
            for (u32 copy : family)
                for (u32 sample : family) {
                    SCOPED_TRACE(std::to_string(copy) + " read as " + std::to_string(sample));
                    std::vector<u8> image(GXGetTexBufferSize(w, h, copy, 0, 0));
                    // The image is encoded in the copy format and then decoded in the sample
                    // format, the long way round that the direct call has to reproduce byte for
                    // byte.
                    ASSERT_EQ(GXTexels_Encode(rgba.data(), depth.data(), w, h, copy, image.data()), image.size());
                    GXTexelLevel decoded, direct;
                    ASSERT_TRUE(GXTexels_DecodeLevel(image.data(), sample, w, h, nullptr, 0, 0, &decoded));
                    ASSERT_TRUE(GXTexels_CopyDecoded(rgba.data(), depth.data(), w, h, copy, sample, &direct));
                    EXPECT_EQ(direct.width, w);
                    EXPECT_EQ(direct.height, h);
                    EXPECT_TRUE(direct.rgba == decoded.rgba);
                }
    }
    // Enough for the largest side in the table below, 8 by 8 texels.
    const std::vector<u8> rgba(64 * 4, 7);
    const std::vector<u32> depth(64, 7);
    // Each row breaks one condition of the direct path; where a source is withheld, it is the one
    // the copy format needs.
    const struct {
        const char* name;
        u32 copy, sample;
        bool withRgba, withDepth;
        u16 side;
    } refused[] = {
        {"a format with a layout of its own", GX_TF_RGB565, GX_TF_RGB565, true, true, 8},
        {"a 32-bit copy read as 8-bit", GX_TF_RGBA8, GX_TF_I8, true, true, 8},
        {"an 8-bit copy read as 32-bit", GX_CTF_A8, GX_TF_RGBA8, true, true, 8},
        {"an 8-bit copy read as 4-bit", GX_TF_I8, GX_TF_I4, true, true, 8},
        {"no depths for a depth copy", GX_TF_Z24X8, GX_TF_Z24X8, true, false, 8},
        {"no pixels for a colour copy", GX_CTF_A8, GX_TF_I8, false, true, 8},
        {"a side of 0", GX_TF_RGBA8, GX_TF_RGBA8, true, true, 0},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        GXTexelLevel level;
        // A marker value: if a refused call resized or reset the level, the width would no longer
        // be 3.
        level.width = 3;
        EXPECT_FALSE(GXTexels_CopyDecoded(c.withRgba ? rgba.data() : nullptr, c.withDepth ? depth.data() : nullptr,
                                          c.side, c.side, c.copy, c.sample, &level));
        EXPECT_EQ(level.width, 3) << "left untouched";
    }
}

TEST(GXTexels, BoxHalveAveragesBlocksAndRepeatsASingleEdge) {
    // 4x2 -> 2x1: each output the rounded mean of its 2 by 2 block.
    std::vector<u8> src = {0, 0, 0, 0,   1, 2, 3, 4,   10, 10, 10, 10, 20, 20, 20, 20,
                           3, 2, 1, 255, 0, 0, 0, 0,   30, 30, 30, 30, 40, 40, 40, 40};
    u8 out[8];
    GXTexels_BoxHalve(src.data(), 4, 2, out);
    // Alpha of the first block shows the rounding: 0 + 4 + 255 + 0 = 259, and (259 + 2) / 4 = 65.
    // In the second block (10 + 20 + 30 + 40 + 2) / 4 = 25.
    EXPECT_EQ(std::vector<u8>(out, out + 8), (std::vector<u8>{1, 1, 1, 65, 25, 25, 25, 25}));
    // A 1x3 column gives one pixel from its first two rows.
    std::vector<u8> column = {0, 0, 0, 0, 100, 100, 100, 100, 255, 255, 255, 255};
    // With a single column the missing neighbour is the column itself, so the sum is 0 + 0 + 100 +
    // 100 and the mean 50. The third row has no partner and is ignored.
    GXTexels_BoxHalve(column.data(), 1, 3, out);
    EXPECT_EQ(std::vector<u8>(out, out + 4), (std::vector<u8>{50, 50, 50, 50}));
    // A 21x7 image (groups of four outputs and the odd ones after them; the last row and column dropped).
    const u16 w = 21, h = 7;
    std::vector<u8> big((size_t)w * h * 4);
    for (size_t i = 0; i < big.size(); i++) big[i] = (u8)(i * 2654435761u >> 13);
    std::vector<u8> halved((size_t)(w / 2) * (h / 2) * 4);
    GXTexels_BoxHalve(big.data(), w, h, halved.data());
    for (u32 y = 0; y < h / 2; y++)
        for (u32 x = 0; x < w / 2u; x++)
            for (u32 c = 0; c < 4; c++) {
                auto at = [&](u32 px, u32 py) { return (u32)big[((size_t)py * w + px) * 4 + c]; };
                // The plain reference computation, in u32 so that four bytes and the rounding term
                // cannot overflow.
                const u32 sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                ASSERT_EQ(halved[((size_t)y * (w / 2) + x) * 4 + c], (sum + 2) / 4) << x << ", " << y << ", " << c;
            }
}

// Four texels in a row (and a three-texel row, off the power-of-two path),
// point-sampled past both edges.
TEST(GXTexels, WrapModesAtTheEdges) {
    // The red values differ, so the sampled colour alone tells which texel was picked.
    const std::vector<RGBA> row = {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255}, {40, 0, 0, 255}};
    struct Case {
        int width;
        u8 mode;
        f32 s;
        int texel;
    } cases[] = {
        {4, GX_CLAMP, -0.2f, 0},   {4, GX_CLAMP, 1.0f, 3},    {4, GX_CLAMP, 7.3f, 3},
        {4, GX_REPEAT, -0.2f, 3},  {4, GX_REPEAT, 1.0f, 0},   {4, GX_REPEAT, -1.3f, 2}, {4, GX_REPEAT, 2.3f, 1},
        {4, GX_MIRROR, -0.2f, 0},  {4, GX_MIRROR, -0.3f, 1},  {4, GX_MIRROR, 1.0f, 3},  {4, GX_MIRROR, 1.3f, 2},
        {4, GX_MIRROR, 2.1f, 0},   {4, GX_MIRROR, -1.1f, 3},
        {3, GX_REPEAT, -0.2f, 2},  {3, GX_REPEAT, 1.4f, 1},   {3, GX_MIRROR, -0.2f, 0}, {3, GX_MIRROR, 1.5f, 1},
        {3, GX_MIRROR, -1.5f, 1},  {3, GX_CLAMP, 1.5f, 2},
    };
    for (const Case& c : cases) {
        std::vector<RGBA> texels(row.begin(), row.begin() + c.width);
        GXTexels t = Texels(c.width, 1, texels, c.mode, c.mode, GX_NEAR);
        EXPECT_EQ(Sample(t, c.s, 0.5f), texels[c.texel]) << "width " << c.width << " mode " << (int)c.mode << " s "
                                                         << c.s;
        // The same along t.
        GXTexels column = Texels(1, c.width, texels, c.mode, c.mode, GX_NEAR);
        EXPECT_EQ(Sample(column, 0.5f, c.s), texels[c.texel]) << "along t";
    }
    // Coordinates far out of range, infinite or not numbers are pinned to the
    // ends (a NaN to the low one) and wrap from there.
    GXTexels clamped = Texels(4, 1, row, GX_CLAMP, GX_CLAMP, GX_LINEAR);
    EXPECT_EQ(Sample(clamped, 1e30f, 0.5f), row[3]);
    EXPECT_EQ(Sample(clamped, INFINITY, 0.5f), row[3]);
    EXPECT_EQ(Sample(clamped, -1e30f, 0.5f), row[0]);
    EXPECT_EQ(Sample(clamped, NAN, 0.5f), row[0]);
    // Which texel such a coordinate reaches is left open; the check is only that it is one of the
    // four, so the wrapped index stayed in the row.
    GXTexels repeated = Texels(4, 1, row, GX_REPEAT, GX_MIRROR, GX_NEAR);
    for (f32 s : {1e30f, -1e30f, NAN, -INFINITY})
        EXPECT_NE(std::find(row.begin(), row.end(), Sample(repeated, s, s)), row.end()) << s;
}

TEST(GXTexels, LinearFilteringBlendsNeighbours) {
    // In rows from the top: texels 0 and 1, then 2 and 3. The channels have different patterns, so
    // swapped axes or weights change the result.
    const std::vector<RGBA> quad = {{0, 0, 0, 0}, {255, 0, 100, 255}, {0, 255, 0, 255}, {255, 255, 255, 255}};
    GXTexels t = Texels(2, 2, quad, GX_CLAMP, GX_CLAMP, GX_LINEAR);
    // On a texel centre: that texel.
    EXPECT_EQ(Sample(t, 0.75f, 0.25f), quad[1]);
    // Halfway between two texels, and between all four.
    EXPECT_EQ(Sample(t, 0.5f, 0.25f), (RGBA{128, 0, 50, 128}));
    // Equal quarters of four texels, rounded to nearest: blue is (0 + 100 + 0 + 255) / 4 = 88.75,
    // giving 89, and alpha is 765 / 4 = 191.25, giving 191.
    EXPECT_EQ(Sample(t, 0.5f, 0.5f), (RGBA{128, 128, 89, 191}));
    // A quarter of the way.
    EXPECT_EQ(Sample(t, 0.375f, 0.25f), (RGBA{64, 0, 25, 64}));
    // At the edge, clamping blends a texel with itself; repeating blends
    // across the edge.
    EXPECT_EQ(Sample(t, 0.0f, 0.25f), quad[0]);
    t.wrapS = GX_REPEAT;
    EXPECT_EQ(Sample(t, 0.0f, 0.25f), (RGBA{128, 0, 50, 128}));
    // Point sampling picks the texel under the coordinate.
    t.magFilter = GX_NEAR;
    // 0.49 * 2 = 0.98 falls in column 0 and 0.51 * 2 = 1.02 in row 1, which is texel 2.
    EXPECT_EQ(Sample(t, 0.49f, 0.51f), quad[2]);
}

// An RGBA8 chain of 8x4, 4x2 and 2x1, each level one colour, built through a
// texture object the way the engine sets up mip-mapped textures.
class GXTexelsMips : public ::testing::Test {
protected:
    void SetUp() override {
        const RGBA colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
        u16 w = 8, h = 4;
        for (const RGBA& c : colours) {
            std::vector<u8> px;
            for (int i = 0; i < w * h; i++) px.insert(px.end(), {c.r, c.g, c.b, c.a});
            size_t at = image.size();
            // Each level starts where the last one ended, padded to whole tiles. At 64 bytes a 4x4
            // tile the levels take 128, 64 and 64 bytes. Growing the vector may move it, so the
            // write address is taken only after the resize.
            image.resize(at + GXGetTexBufferSize(w, h, GX_TF_RGBA8, 0, 0));
            ASSERT_EQ(GXTexels_Encode(px.data(), nullptr, w, h, GX_TF_RGBA8, &image[at]), image.size() - at);
            w /= 2;
            h /= 2;
        }
        ASSERT_EQ(image.size(), GXGetTexBufferSize(8, 4, GX_TF_RGBA8, 1, 2));
        // The object is given the image address only once the vector has reached its final size; a
        // later resize could leave it pointing at freed memory.
        GXInitTexObj(&obj, image.data(), 8, 4, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, 1);
    }
    // Sets the level of detail state, rebuilds the texels and takes one sample. Each level is a
    // single colour, so the position does not matter and the result shows only the mix of levels.
    // Within the fixture's tests this name hides the free function At.
    RGBA At(u32 minFilter, f32 lod, f32 bias = 0.0f, f32 minLod = 0.0f, f32 maxLod = 2.0f) {
        GXInitTexObjLOD(&obj, minFilter, GX_LINEAR, minLod, maxLod, bias, 0, 0, GX_ANISO_1);
        GXTexels t;
        // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(GXTexels_Build(obj, nullptr, &t));
        return Sample(t, 0.3f, 0.6f, lod);
    }
    std::vector<u8> image;
    GXTexObj obj;
};

TEST_F(GXTexelsMips, BuildsEveryLevelTheObjectHolds) {
    GXInitTexObjLOD(&obj, GX_LIN_MIP_LIN, GX_LINEAR, 0.0f, 2.0f, 0.0f, 0, 0, GX_ANISO_1);
    GXTexels t;
    ASSERT_TRUE(GXTexels_Build(obj, nullptr, &t));
    ASSERT_EQ(t.levels.size(), 3u);
    EXPECT_EQ(t.levels[1].width, 4);
    EXPECT_EQ(t.levels[1].height, 2);
    EXPECT_EQ(t.levels[2].width, 2);
    EXPECT_EQ(t.levels[2].height, 1);
    // The leading colons reach the free texel reader past the fixture's member of the same name.
    // The far corner of each level is read, so a wrong level offset or size would be noticed.
    EXPECT_EQ(::At(t.levels[0], 7, 3), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(::At(t.levels[1], 3, 1), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(::At(t.levels[2], 1, 0), (RGBA{0, 0, 255, 255}));
    // A fractional largest level reads no level past its whole part; without
    // the mip-map flag only the base level is read.
    GXInitTexObjLOD(&obj, GX_LIN_MIP_LIN, GX_LINEAR, 0.0f, 1.5f, 0.0f, 0, 0, GX_ANISO_1);
    ASSERT_TRUE(GXTexels_Build(obj, nullptr, &t));
    EXPECT_EQ(t.levels.size(), 2u);
    GXTexObj single;
    GXInitTexObj(&single, image.data(), 8, 4, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, 0);
    ASSERT_TRUE(GXTexels_Build(single, nullptr, &t));
    EXPECT_EQ(t.levels.size(), 1u);
}

TEST_F(GXTexelsMips, StopsAtTheOneTexelLevel) {
    // A 2x2 chain holds two levels whatever the largest level of detail says.
    std::vector<u8> tiny(GXGetTexBufferSize(2, 2, GX_TF_I8, 1, 5), 0x40);
    GXTexObj o;
    GXInitTexObj(&o, tiny.data(), 2, 2, GX_TF_I8, GX_CLAMP, GX_CLAMP, 1);
    GXInitTexObjLOD(&o, GX_LIN_MIP_LIN, GX_LINEAR, 0.0f, 5.0f, 0.0f, 0, 0, GX_ANISO_1);
    GXTexels t;
    ASSERT_TRUE(GXTexels_Build(o, nullptr, &t));
    EXPECT_EQ(t.levels.size(), 2u);
    // A lod far past the end has to settle on the last level held. All bytes are 0x40, so either
    // level gives this colour.
    EXPECT_EQ(Sample(t, 0.5f, 0.5f, 10.0f), (RGBA{0x40, 0x40, 0x40, 0x40}));
}

TEST_F(GXTexelsMips, SelectsLevelsByLodBiasAndClamps) {
    const RGBA red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
    struct Case {
        const char* what;
        u32 filter;
        f32 lod, bias, minLod, maxLod;
        RGBA expect;
    } cases[] = {
        {"magnified", GX_LIN_MIP_LIN, -2.0f, 0, 0, 2, red},
        {"nearest level rounds down", GX_NEAR_MIP_NEAR, 0.4f, 0, 0, 2, red},
        {"nearest level rounds up", GX_LIN_MIP_NEAR, 0.6f, 0, 0, 2, green},
        {"past the last level", GX_LIN_MIP_NEAR, 9.0f, 0, 0, 2, blue},
        {"between levels", GX_LIN_MIP_LIN, 0.5f, 0, 0, 2, {128, 128, 0, 255}},
        {"a quarter towards the next", GX_NEAR_MIP_LIN, 1.25f, 0, 0, 2, {0, 191, 64, 255}},
        {"no mip filter reads the base", GX_LINEAR, 1.7f, 0, 0, 2, red},
        {"bias", GX_NEAR_MIP_NEAR, 0.2f, 1.0f, 0, 2, green},
        {"negative bias", GX_NEAR_MIP_NEAR, 1.8f, -1.0f, 0, 2, green},
        {"largest level clamp", GX_LIN_MIP_LIN, 3.0f, 0, 0, 1, green},
        {"smallest level clamp", GX_LIN_MIP_LIN, -3.0f, 0, 2, 2, blue},
        {"smallest level clamp between levels", GX_LIN_MIP_LIN, 0.0f, 0, 1.5f, 2, {0, 128, 128, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(c.filter, c.lod, c.bias, c.minLod, c.maxLod), c.expect) << c.what;
}

}  // namespace
