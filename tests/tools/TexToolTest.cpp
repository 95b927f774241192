/*
 * Tests the texture tool at two levels: Tex_Build and Tex_Dump called directly on images in
 * memory, and the "tex" command run on files in a temporary folder. Gradient gives each texel a
 * value that follows from its position, so the expected bytes of the tiled output can be worked
 * out by hand. Built files go through TexCheck first, which fills the header that the later checks
 * rely on. The refusal cases cover images and palettes that cannot be encoded, and the command's
 * exit codes.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ToolCommands.h"
#include "TexTool.h"
#include "qv/render/TexFormat.h"
#include "support/TempFolders.h"

namespace {

// Runs the command as main would, except that argv[0] is the subcommand and not a program name.
// The arguments are taken by value because argv needs writable strings that live until the call
// returns. The result -100 means the command is not registered, which keeps it apart from the
// codes 0, 1 and 2 that the tests expect of the tool.
int RunTex(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    const QVToolCommand* c = QVToolCommand::Find("tex");
    if (!c) return -100;
    return c->main((int)argv.size(), argv.data());
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A w by h image whose texel (x, y) is (x * 16, y * 16, 7, 255 - x).
TplSourceImage Gradient(int w, int h) {
    TplSourceImage img;
    img.width = w;
    img.height = h;
    // Rows from the top, so texel (x, y) starts at byte 4 * (y * w + x). Red and green wrap after
    // 16 steps, but alpha goes on falling, so texels in one row stay distinct up to a width of
    // 256.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            img.rgba.insert(img.rgba.end(), {(uint8_t)(x * 16), (uint8_t)(y * 16), 7, (uint8_t)(255 - x)});
    return img;
}

void WritePng(const std::string& path, const TplSourceImage& img) {
    png_image image;
    // libpng's simplified interface wants the structure zeroed before the version is set. The row
    // stride of 0 passed below means tightly packed rows.
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)img.width;
    image.height = (png_uint_32)img.height;
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, img.rgba.data(), 0, nullptr));
}

TEST(TexTool, BuildsTiledImagesWithMipsAndPalettes) {
    std::string error;
    std::vector<uint8_t> file;
    TexBuildOptions o;
    o.mipmap = true;
    ASSERT_TRUE(Tex_Build(Gradient(16, 16), o, &file, &error)) << error;
    TexHeader h;
    ASSERT_EQ(TexCheck(file.data(), file.size(), &h), nullptr);
    EXPECT_EQ(h.format, (uint32_t)TEXFMT_RGBA8);
    EXPECT_EQ(h.mipmap, 1);
    // 1024 + 256 = 1280 bytes. The chain ends at the 8 by 8 level.
    EXPECT_EQ(h.imageSize, 16u * 16 * 4 + 8 * 8 * 4);  // levels 0 and 1
    // Texel (5, 2): tile 1 of the first row, place 9: A R at 18, G B at 50.
    const uint8_t* tile = &file[TEX_IMAGE_OFFSET + 64];
    // A tile holds 4 by 4 texels in 64 bytes: 16 pairs of A and R, then 16 pairs of G and B. Place
    // 9 is column 1 of row 2, so its pairs start at 9 * 2 = 18 and 32 + 18 = 50. The values are
    // 255 - 5 = 250, 5 * 16 = 80, 2 * 16 = 32 and the constant 7.
    EXPECT_EQ(tile[18], 250);
    EXPECT_EQ(tile[19], 80);
    EXPECT_EQ(tile[50], 32);
    EXPECT_EQ(tile[51], 7);
    // Level 1 texel (0, 0) is the mean of the first 2 by 2 block.
    EXPECT_EQ(file[TEX_IMAGE_OFFSET + 1024 + 1], 8);

    ASSERT_TRUE(Tex_Build(Gradient(8, 4), TexBuildOptions{TEXTOOL_I8, false, {}}, &file, &error)) << error;
    ASSERT_EQ(TexCheck(file.data(), file.size(), &h), nullptr);
    // One byte a texel in tiles of 8 by 4, so this image is exactly one tile and texel (x, y) lies
    // at y * 8 + x.
    EXPECT_EQ(h.imageSize, 32u);
    // Weighted grey, with 500 added to round to the nearest: 25042 / 1000 = 25.
    EXPECT_EQ(file[TEX_IMAGE_OFFSET + 8 + 3], (299 * 48 + 587 * 16 + 114 * 7 + 500) / 1000);  // texel (3, 1)

    // Colour indices in order of first use; a second palette recolours them.
    TplSourceImage base = Gradient(8, 4), recolour = Gradient(8, 4);
    // Only blue changes, and by the same amount everywhere, so texels that share an index in the
    // base still share one colour in the second palette.
    for (size_t i = 0; i < recolour.rgba.size(); i += 4) recolour.rgba[i + 2] = 200;
    ASSERT_TRUE(Tex_Build(base, TexBuildOptions{TEXTOOL_C8, false, {recolour}}, &file, &error)) << error;
    ASSERT_EQ(TexCheck(file.data(), file.size(), &h), nullptr);
    EXPECT_EQ(h.paletteCount, 2);
    EXPECT_EQ(h.paletteOffset % 32, 0u);
    EXPECT_EQ(file[TEX_IMAGE_OFFSET + 9], 9);  // texel (1, 1) is the tenth colour met
    // Palette entries are two bytes, high byte first, and the second palette starts
    // TEX_PALETTE_BYTES after the first. Index 9 must mean the same texel in both.
    uint16_t first = ReadBE16(&file[h.paletteOffset + 9 * 2]);
    uint16_t second = ReadBE16(&file[h.paletteOffset + TEX_PALETTE_BYTES + 9 * 2]);
    // Alpha 254 is not opaque, so the entry keeps blue as its low four bits: 7 becomes 0 here, and
    // 200 becomes 12 in the second palette.
    EXPECT_EQ(first & 0xF, 7 >> 4);
    EXPECT_EQ(second & 0xF, 200 >> 4);
}

TEST(TexTool, RefusesWhatItCannotEncode) {
    std::string error;
    std::vector<uint8_t> file;
    // Green repeats after 16 rows while alpha tells all 32 columns apart, which makes 32 * 16 =
    // 512 colours, twice what one palette can index.
    EXPECT_FALSE(Tex_Build(Gradient(32, 32), TexBuildOptions{TEXTOOL_C8, false, {}}, &file, &error));
    EXPECT_NE(error.find("256 colours"), std::string::npos);
    TplSourceImage base = Gradient(8, 4), clash = Gradient(8, 4);
    base.rgba[4] = base.rgba[0];  // texels 0 and 1 share an index ...
    base.rgba[5] = base.rgba[1];
    // Blue, byte 6, needs no copy because it is 7 throughout.
    base.rgba[7] = base.rgba[3];
    clash.rgba[0] = 99;  // ... but the second palette colours them apart
    EXPECT_FALSE(Tex_Build(base, TexBuildOptions{TEXTOOL_C8, false, {clash}}, &file, &error));
    EXPECT_NE(error.find("two colours"), std::string::npos);
    // A recolouring image must have the same size as the base, since the two are matched texel by
    // texel.
    EXPECT_FALSE(Tex_Build(base, TexBuildOptions{TEXTOOL_C8, false, {Gradient(4, 4)}}, &file, &error));
    EXPECT_FALSE(Tex_Build(Gradient(2000, 1), TexBuildOptions{}, &file, &error));
}

TEST(TexTool, CommandBuildsFromPngAndDumps) {
    TempFolder temp("tex");
    const std::string& dir = temp.Path();
    WritePng(dir + "/in.png", Gradient(64, 32));
    ASSERT_EQ(RunTex({"build", dir + "/in.png", dir + "/out.tex", "rgba8", "--mipmap"}), 0);
    std::vector<uint8_t> file = ReadBytes(dir + "/out.tex");
    std::string text, error;
    ASSERT_TRUE(Tex_Dump(file, "out.tex", &text, &error)) << error;
    EXPECT_NE(text.find("format 0x00 (RGBA8), 64 x 32"), std::string::npos) << text;
    // 64 x 32, 32 x 16 and 16 x 8: halving stops once the shorter side is 8.
    EXPECT_NE(text.find("mip maps: levels 0 to 2"), std::string::npos) << text;
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunTex({"dump", dir + "/out.tex"}), 0);
    // Tex_Dump was given the bare file name and the command the full path, so only the text from
    // the first colon on can be compared.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "texture " + dir + "/out.tex" + text.substr(text.find(':')));
    // Exit code 2 is for options that do not go together, here mip maps with i8, and 1 is for an
    // input that cannot be read. Neither may leave an output file behind.
    EXPECT_EQ(RunTex({"build", dir + "/in.png", dir + "/bad.tex", "i8", "--mipmap"}), 2);
    EXPECT_EQ(RunTex({"build", dir + "/missing.png", dir + "/bad.tex"}), 1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/bad.tex"));
    // A damaged file is refused by name.
    file.resize(40);
    EXPECT_FALSE(Tex_Dump(file, "cut.tex", &text, &error));
    EXPECT_NE(error.find("cut.tex"), std::string::npos);
}

}  // namespace
