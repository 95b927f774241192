/*
 * Tests two file builders and their dumps: the "tpl" command, which packs PNG images into a
 * palette file, and the "save" command, which frames a payload with a size, an offset and a
 * checksum. Palettes are built and then handed to TPLBind, the same call a reader of the file
 * uses, which turns the table into host order in place. Damaged copies must be refused both by the
 * dump and by the bind. The save test writes a frame by hand first and then expects the builder to
 * give the same bytes.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ToolCommands.h"
#include "TplTool.h"
#include "platform/TPL.h"
#include "qv/core/Crc.h"
#include "support/TempFolders.h"

namespace {

// The strings in args must outlive the call, as argv only points into them. The result -100 stands
// for a command that is not registered.
int RunTool(const char* name, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    const QVToolCommand* c = QVToolCommand::Find(name);
    if (!c) return -100;
    return c->main((int)argv.size(), argv.data());
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Fills the image with one colour but sets red to 0 in the first texel, so that a test can see
// whether texel order is kept. With the green icon this changes nothing, as its red is 0 already.
void WritePng(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> rgba((size_t)w * h * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = a;
    rgba[0] = 0;  // texel (0, 0) differs
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)w;
    image.height = (png_uint_32)h;
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
}

TEST(TplTool, BuildsABindablePaletteFromPngs) {
    TempFolder temp("tpl");
    const std::string dir = temp.Path();
    WritePng(dir + "/banner.png", 192, 64, 255, 0, 0, 255);
    WritePng(dir + "/icon.png", 48, 48, 0, 255, 0, 128);
    // The last path is the output and those before it are the images in order. The icon is given
    // twice and must give two entries, 1 and 2.
    ASSERT_EQ(RunTool("tpl", {"build", dir + "/banner.png", dir + "/icon.png", dir + "/icon.png", dir + "/out.tpl"}), 0);
    std::vector<uint8_t> file = ReadAll(dir + "/out.tpl");
    ASSERT_TRUE(TPLBind(file.data(), (u32)file.size()));
    ASSERT_TRUE(TPLBind(file.data(), (u32)file.size()));  // twice is harmless
    EXPECT_EQ(TPLGetImageCount(file.data()), 3u);
    TPLImage img;
    ASSERT_TRUE(TPLGetImage(file.data(), 0, &img));
    EXPECT_EQ(img.width, 192);
    // Two bytes a texel: 192 * 64 * 2 = 24576. The icon's 4608 below is 48 * 48 * 2.
    EXPECT_EQ(img.size, 24576u);
    EXPECT_EQ(img.offset % 32, 0u);
    const u8* texels = TPLGetImageData(file.data(), 0);
    // Texels are stored high byte first. With the top bit set, five bits each of red, green and
    // blue follow, so full red is 0x8000 + (31 << 10) = 0xFC00.
    EXPECT_EQ(texels[0] << 8 | texels[1], 0x8000);      // (0, 0): opaque black
    EXPECT_EQ(texels[2] << 8 | texels[3], 0xFC00);      // (1, 0): opaque red
    ASSERT_TRUE(TPLGetImage(file.data(), 2, &img));
    EXPECT_EQ(img.size, 4608u);
    texels = TPLGetImageData(file.data(), 2);
    // With the top bit clear there are three bits of alpha and four for each colour: alpha 128 >>
    // 5 = 4 gives 0x4000, and green 255 >> 4 = 15 gives 0x00F0.
    EXPECT_EQ(texels[2] << 8 | texels[3], 0x40F0);      // half-transparent green
}

TEST(TplTool, DamagedPalettesAreRefused) {
    TplSourceImage img;
    img.width = img.height = 4;
    img.rgba.assign(64, 255);
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(Tpl_Build({img}, &good, &error));
    struct Case {
        const char* what;
        // Place of the one byte that is overwritten. The table is stored high byte first, so + 3
        // reaches the low byte of a 32-bit field and + 1 that of a 16-bit one. The offset case
        // thus turns 32 into 240, past the image data, and the size case turns 32 into 64.
        size_t at;
        uint8_t value;
        // Length the file is cut to, where 0 keeps it whole. The image data runs from 32 to 64, so
        // a cut at 40 leaves just 8 of its bytes.
        size_t cut;
    } cases[] = {{"magic", TPL_HEADER_MAGIC, 'X', 0},
                 {"count", TPL_HEADER_COUNT + 3, 200, 0},
                 {"offset", TPL_HEADER_SIZE + TPL_IMAGE_OFFSET + 3, 0xF0, 0},
                 {"size", TPL_HEADER_SIZE + TPL_IMAGE_SIZE + 3, 0x40, 0},
                 {"zero width", TPL_HEADER_SIZE + TPL_IMAGE_WIDTH + 1, 0, 0},
                 {"truncated", 0, 'Q', 40},
                 {"header cut", 0, 'Q', 6}};
    std::string text;
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.at] = c.value;
        if (c.cut) bad.resize(c.cut);
        EXPECT_FALSE(Tpl_Dump(bad, "bad.tpl", &text, &error)) << c.what;
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the message begins with the file's name.
        EXPECT_EQ(error.rfind("bad.tpl: ", 0), 0u) << c.what;
        EXPECT_FALSE(TPLBind(bad.data(), (u32)bad.size())) << c.what;
        // A palette whose bind was refused must report no images, so that a caller that goes on
        // has nothing to look up.
        EXPECT_EQ(TPLGetImageCount(bad.data()), 0u) << c.what;
    }
    ASSERT_TRUE(Tpl_Dump(good, "good.tpl", &text, &error)) << error;
    EXPECT_NE(text.find("image 0: 4 x 4, format 5 (RGB5A3), 32 bytes at offset 32\n"), std::string::npos) << text;
    // A file that arrives already bound (table in host order) is held to the
    // same checks: cut short, or with its image moved beyond its end.
    std::vector<uint8_t> bound = good;
    ASSERT_TRUE(TPLBind(bound.data(), (u32)bound.size()));
    TPLImage far;
    ASSERT_TRUE(TPLGetImage(bound.data(), 0, &far));
    far.offset = 0x7FFFFF00u;
    struct BoundCase {
        const char* what;
        bool moveImage;
        size_t cut;
    } boundCases[] = {{"bound, truncated", false, 40}, {"bound, offset", true, 0}, {"bound, table cut", false, 20}};
    for (const BoundCase& c : boundCases) {
        std::vector<uint8_t> bad = bound;
        // The copy can be made straight from the struct because the bound table is in host order.
        // It lands on the first entry, right after the header.
        if (c.moveImage) memcpy(bad.data() + TPL_HEADER_SIZE, &far, sizeof far);
        if (c.cut) bad.resize(c.cut);
        EXPECT_FALSE(TPLBind(bad.data(), (u32)bad.size())) << c.what;
    }
    EXPECT_NE(RunTool("tpl", {"build", "/nonexistent/in.png", "/nonexistent/out.tpl"}), 0);
}

TEST(SaveTool, DumpShowsHeaderCrcAndPayload) {
    TempFolder temp("savedump");
    const std::string dir = temp.Path();
    // 12 bytes of header and 4520 of payload make 4532, which is padded with zeros to the next
    // multiple of 32, 4544.
    std::vector<uint8_t> file(4544, 0);
    file[2] = 0x11, file[3] = 0xA8;  // 4520
    file[7] = 12;
    for (int i = 0; i < 4520; i++) file[12 + i] = (uint8_t)i;
    // The checksum covers the whole padded file with its own four bytes still zero, so it has to
    // be computed before the next line stores it, high byte first.
    uint32_t crc = Crc_Calculate(file.data(), (int)file.size());
    for (int i = 0; i < 4; i++) file[8 + i] = (uint8_t)(crc >> (24 - 8 * i));
    {
        std::ofstream(dir + "/Data0", std::ios::binary).write((const char*)file.data(), (std::streamsize)file.size());
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunTool("save", {"dump", dir + "/Data0"}), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("size:          4520"), std::string::npos) << out;
    EXPECT_NE(out.find("(ok)"), std::string::npos) << out;
    EXPECT_NE(out.find("payload:       4520 bytes at offset 12"), std::string::npos) << out;

    // The builder frames a payload exactly as above.
    {
        std::ofstream(dir + "/payload", std::ios::binary).write((const char*)file.data() + 12, 4520);
    }
    ASSERT_EQ(RunTool("save", {"build", dir + "/payload", dir + "/built"}), 0);
    std::ifstream built(dir + "/built", std::ios::binary);
    // Equal byte for byte, so the builder's header, checksum and zero padding are all checked at
    // once.
    EXPECT_EQ(std::vector<uint8_t>((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>()), file);

    // Flips one bit of the payload and leaves the stored checksum alone. The dump must still print
    // its report but return 1.
    file[100] ^= 1;
    {
        std::ofstream(dir + "/Data1", std::ios::binary).write((const char*)file.data(), (std::streamsize)file.size());
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunTool("save", {"dump", dir + "/Data1"}), 1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("MISMATCH"), std::string::npos) << out;

    // Size words too large for the file, up to the largest signed value.
    for (uint32_t size : {0x7FFFFFFFu, 0x7FFFFFF0u, 0x80000000u, 5000u}) {
        SCOPED_TRACE(size);
        // Adding the 12-byte header to 0x7FFFFFFF leaves the signed range, and 0x80000000 is
        // negative when read as signed. 5000 is an ordinary number that is simply more than the
        // 4532 bytes after the header.
        for (int i = 0; i < 4; i++) file[i] = (uint8_t)(size >> (24 - 8 * i));
        {
            std::ofstream(dir + "/Data2", std::ios::binary).write((const char*)file.data(), (std::streamsize)file.size());
        }
        testing::internal::CaptureStdout();
        EXPECT_EQ(RunTool("save", {"dump", dir + "/Data2"}), 1);
        out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("bad frame"), std::string::npos) << out;
        EXPECT_NE(out.find("padded length: none (size word out of range for " + dir + "/Data2)"), std::string::npos)
            << out;
    }
}

}  // namespace
