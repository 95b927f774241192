// PNG images as `tex build` and `tpl build` read them: stored values kept
// whatever the colour type, depth or gamma chunk; bad files named precisely.
#include "ImageImport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>

#include "ToolCommands.h"
#include "qv/render/TexFormat.h"
#include "support/TempFolders.h"

namespace image_import_test {

// What WritePng needs for one test image. The samples are palette indices for a paletted image and
// channel values otherwise, and must fill two pixels. Empty vectors and a gamma of 0 leave their
// chunks out.
struct Png {
    int type, depth;
    std::vector<uint16_t> samples;  // per pixel, per channel of the type
    std::vector<png_color> palette;
    std::vector<uint8_t> alphas;  // tRNS of a paletted image
    double gamma = 0;             // a gAMA chunk when non-zero
};

// Writes a 2 by 1 image.
bool WritePng(const std::string& path, const Png& p) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so any failure in the calls below
    // ends here, where the writer and the file are released.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_check_for_invalid_index(png, -1);  // the bad-index case is written on purpose
    png_set_IHDR(png, info, 2, 1, p.depth, p.type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), (int)p.palette.size());
    if (!p.alphas.empty()) png_set_tRNS(png, info, p.alphas.data(), (int)p.alphas.size(), nullptr);
    if (p.gamma > 0) png_set_gAMA(png, info, p.gamma);
    png_write_info(png, info);
    std::vector<uint8_t> row;
    // PNG stores 16-bit samples high byte first: 50 * 257 is 0x3232 and goes out as 50, 50. At
    // depth 8 only the low byte is written.
    for (uint16_t s : p.samples) {
        if (p.depth == 16) row.push_back((uint8_t)(s >> 8));
        row.push_back((uint8_t)s);
    }
    png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only on closing, so a failed close counts as a failed
    // write.
    return fclose(f) == 0;
}

TEST(ImageImportTest, StoredValuesAreKept) {
    struct Case {
        const char* what;
        Png png;
        std::vector<uint8_t> rgba;
    };
    // The paletted image uses index 1 before 0, so its first pixel must take the second colour and
    // the second alpha. The 16-bit samples are multiples of 257, each with two equal bytes, so the
    // expected 8-bit value is exact. Grey is repeated in red, green and blue, and an image without
    // alpha gets 255.
    const Case cases[] = {
        {"paletted with transparency",
         {PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {{10, 20, 30}, {50, 60, 70}}, {255, 128}},
         {50, 60, 70, 128, 10, 20, 30, 255}},
        {"RGBA with a gamma chunk",
         {PNG_COLOR_TYPE_RGBA, 8, {50, 100, 150, 200, 0, 255, 7, 9}, {}, {}, 1.0},
         {50, 100, 150, 200, 0, 255, 7, 9}},
        {"16-bit RGB", {PNG_COLOR_TYPE_RGB, 16, {50 * 257, 1 * 257, 65535, 0, 200 * 257, 128 * 257}},
         {50, 1, 255, 255, 0, 200, 128, 255}},
        {"16-bit grey with alpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 16, {90 * 257, 65535, 3 * 257, 0}},
         {90, 90, 90, 255, 3, 3, 3, 0}},
    };
    TempFolder dir("image-import");
    for (const Case& c : cases) {
        ASSERT_TRUE(WritePng(dir.At("in.png"), c.png)) << c.what;
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        std::string err;
        ASSERT_TRUE(ImageImport_ReadPngFile(dir.At("in.png"), {}, &rgba, &w, &h, &err)) << c.what << ": " << err;
        EXPECT_EQ(rgba, c.rgba) << c.what;
        // Through `tex build`: the first texel of the RGBA8 tile keeps them too.
        std::string in = dir.At("in.png"), out = dir.At("out.tex");
        const char* args[] = {"build", in.c_str(), out.c_str()};
        ASSERT_EQ(QVToolCommand::Find("tex")->main(3, (char**)args), 0) << c.what;
        std::ifstream f(out, std::ios::binary);
        std::vector<uint8_t> tex((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // Makes sure that one full tile is there before its bytes are indexed. A tile is 64 bytes
        // and covers 4 by 4 texels, so a 2 by 1 image takes a single one.
        ASSERT_GE(tex.size(), (size_t)TEX_IMAGE_OFFSET + 64);
        const uint8_t* tile = &tex[TEX_IMAGE_OFFSET];
        // An RGBA8 tile keeps alpha and red pairs in its first 32 bytes and green and blue pairs
        // in the next 32. The first texel therefore has alpha at 0, red at 1, green at 32 and blue
        // at 33; they are put back in RGBA order here.
        EXPECT_EQ(std::vector<uint8_t>({tile[1], tile[32], tile[33], tile[0]}),
                  std::vector<uint8_t>(c.rgba.begin(), c.rgba.begin() + 4))
            << c.what;
    }
    // Gamma conversion only when asked for: the file's gamma 1.0 lifts 50 to 122.
    ASSERT_TRUE(WritePng(dir.At("in.png"), cases[1].png));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string err;
    ImageImportOptions gamma;
    gamma.gamma = true;
    ASSERT_TRUE(ImageImport_ReadPngFile(dir.At("in.png"), gamma, &rgba, &w, &h, &err)) << err;
    // Red goes from linear to a display gamma of 2.2: 255 * (50 / 255)^(1 / 2.2) is about 121.6,
    // rounded to 122.
    EXPECT_EQ(rgba[0], 122);
    EXPECT_EQ(rgba[3], 200);  // alpha is not a colour
}

TEST(ImageImportTest, BadFilesAreRefusedSayingWhatIsWrong) {
    TempFolder dir("image-import-bad");
    ASSERT_TRUE(WritePng(dir.At("good.png"), {PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}}));
    std::ifstream f(dir.At("good.png"), std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* expect;
    };
    // The second pixel uses index 5 with only two colours in the palette. The writer lets this
    // through because its own index check is turned off.
    Png badIndex = {PNG_COLOR_TYPE_PALETTE, 8, {0, 5}, {{1, 2, 3}, {4, 5, 6}}};
    ASSERT_TRUE(WritePng(dir.At("index.png"), badIndex));
    std::ifstream g(dir.At("index.png"), std::ios::binary);
    const std::vector<uint8_t> index((std::istreambuf_iterator<char>(g)), std::istreambuf_iterator<char>());
    // The cut at 45 bytes falls inside the image data: the signature takes 8 bytes and the header
    // chunk 25, so 12 bytes of the next chunk remain. The cut at 8 leaves a valid signature with
    // nothing after it, which must count as truncated and not as some other kind of file.
    const Case cases[] = {
        {"empty", {}, "an empty file (0 bytes)"},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 45), "truncated"},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), "truncated"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PNG image"},
        {"palette index", index, "pixel (1, 0) uses palette index 5, the palette has 2 colours"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        std::string err;
        // The bytes are passed with a name that is no file on disk; it serves only to start the
        // message.
        EXPECT_FALSE(ImageImport_ReadPng("x.png", c.bytes, {}, &rgba, &w, &h, &err)) << c.what;
        EXPECT_EQ(err.rfind("x.png: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
        // A refused image must hand back no pixels, even where the fault lies in the last one, as
        // with the palette index.
        EXPECT_TRUE(rgba.empty());
    }
}

}  // namespace image_import_test
