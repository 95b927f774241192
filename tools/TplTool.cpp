// qvtool tpl: texture palettes from PNG images.
#include "TplTool.h"

#include <cstdio>
#include <cstring>

#include "ImageImport.h"
#include "ToolCommands.h"
#include "ToolUtil.h"
#include "platform/TPL.h"

namespace {

// Bounds both the PNG import and the build. A side of at most 1024 also fits the 16-bit width and
// height fields of a descriptor.
const int kMaxSide = 1024;

}  // namespace

// The top bit tells the two layouts apart. Only an alpha of exactly 255 sets it; 254 gives 254 >>
// 5 = 7, which leaves bit 15 clear. For example (255, 128, 0) with alpha 255 becomes 0x8000 |
// 0x7C00 | 0x0200 = 0xFE00, and with alpha 128 it becomes 0x4000 | 0x0F00 | 0x0080 = 0x4F80.
uint16_t Tpl_EncodeRGB5A3(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (a == 255) return (uint16_t)(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    return (uint16_t)((a >> 5) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
}

// The palette grows in a local buffer that is swapped into *out at the very end, so a failure part
// way through leaves *out as it was.
bool Tpl_Build(const std::vector<TplSourceImage>& images, std::vector<uint8_t>* out, std::string* error) {
    if (images.empty() || images.size() > TPL_MAX_IMAGES) {
        *error = "a palette needs 1 to 1024 images";
        return false;
    }
    size_t tableEnd = TPL_HEADER_SIZE + images.size() * TPL_DESCRIPTOR_SIZE;
    // Rounds up to the next multiple of the alignment: with an alignment of 32, 100 would become
    // 128 and 128 would stay 128. Pixel data starts here, after the header and the whole
    // descriptor table.
    size_t at = (tableEnd + TPL_DATA_ALIGN - 1) / TPL_DATA_ALIGN * TPL_DATA_ALIGN;
    std::vector<uint8_t> file(at, 0);
    memcpy(file.data() + TPL_HEADER_MAGIC, TPL_MAGIC, sizeof TPL_MAGIC);
    TplPut32(file.data(), TPL_HEADER_COUNT, (uint32_t)images.size());
    for (size_t i = 0; i < images.size(); i++) {
        const TplSourceImage& img = images[i];
        // The signs are tested before the cast to size_t, where a negative side would turn huge.
        // The exact length test is what lets the tile loop index rgba without further checks.
        if (img.width <= 0 || img.height <= 0 || img.width > kMaxSide || img.height > kMaxSide ||
            img.rgba.size() != (size_t)img.width * img.height * 4) {
            *error = "image " + std::to_string(i) + " has a bad size";
            return false;
        }
        uint32_t size = TPLImageSize(TPL_FORMAT_RGB5A3, (uint32_t)img.width, (uint32_t)img.height);
        // Points into file's storage, which the resize below may move. All descriptor writes must
        // therefore come before that resize, and the pointer is taken afresh for each image.
        uint8_t* d = &file[TPL_HEADER_SIZE + i * TPL_DESCRIPTOR_SIZE];
        TplPut16(d, TPL_IMAGE_WIDTH, (uint16_t)img.width);
        TplPut16(d, TPL_IMAGE_HEIGHT, (uint16_t)img.height);
        TplPut32(d, TPL_IMAGE_FORMAT, TPL_FORMAT_RGB5A3);
        TplPut32(d, TPL_IMAGE_OFFSET, (uint32_t)at);
        TplPut32(d, TPL_IMAGE_SIZE, size);
        file.resize(at + size, 0);
        // Tiles of 4 by 4 texels, left to right, top to bottom; texels
        // outside the image stay 0.
        size_t o = at;
        // o moves two bytes for each texel of a tile, inside the image or not, so the data takes
        // whole tiles: a 5 by 3 image fills two tiles, 32 texels, 64 bytes.
        for (int ty = 0; ty < img.height; ty += TPL_TILE_SIDE)
            for (int tx = 0; tx < img.width; tx += TPL_TILE_SIDE)
                for (int y = ty; y < ty + TPL_TILE_SIDE; y++)
                    for (int x = tx; x < tx + TPL_TILE_SIDE; x++, o += 2) {
                        // continue still runs the loop's o += 2, so a skipped texel keeps its
                        // zeroed slot and later texels stay in place.
                        if (x >= img.width || y >= img.height) continue;
                        const uint8_t* p = &img.rgba[((size_t)y * img.width + x) * 4];
                        TplPut16(&file[o], 0, Tpl_EncodeRGB5A3(p[0], p[1], p[2], p[3]));
                    }
        // The padding is added after the last image too, so the file length is itself a multiple
        // of the alignment.
        at = (at + size + TPL_DATA_ALIGN - 1) / TPL_DATA_ALIGN * TPL_DATA_ALIGN;
        file.resize(at, 0);
    }
    out->swap(file);
    return true;
}

bool Tpl_ReadPng(const char* path, TplSourceImage* out, std::string* error, bool gamma) {
    ImageImportOptions options;
    options.maxSide = kMaxSide;
    options.gamma = gamma;
    return ImageImport_ReadPngFile(path, options, &out->rgba, &out->width, &out->height, error);
}

bool Tpl_Dump(const std::vector<uint8_t>& file, const std::string& source, std::string* text, std::string* error) {
    // Binding checks the whole table; it works on a copy, since it turns the
    // table to host order.
    std::vector<uint8_t> bound = file;
    // The empty case is caught first, because data() of an empty vector may be null.
    if (bound.empty() || !TPLBind(bound.data(), (u32)bound.size())) {
        *error = source + ": not a texture palette, or a damaged one";
        return false;
    }
    const u32 count = TPLGetImageCount(bound.data());
    *text = "texture palette " + source + ": " + std::to_string(count) + " images, " + std::to_string(file.size()) +
            " bytes\n";
    for (u32 i = 0; i < count; i++) {
        TPLImage img;
        TPLGetImage(bound.data(), i, &img);
        char line[160];
        // Six numbers of at most 10 digits plus about 50 characters of text stay well under the
        // 160 bytes of line.
        snprintf(line, sizeof line, "image %u: %u x %u, format %u (%s), %u bytes at offset %u\n", (unsigned)i,
                 (unsigned)img.width, (unsigned)img.height, (unsigned)img.format,
                 img.format == TPL_FORMAT_RGB5A3 ? "RGB5A3" : "unknown", (unsigned)img.size, (unsigned)img.offset);
        *text += line;
    }
    return true;
}

namespace {

const char* const kTplUsage = "build IN.png... OUT.tpl [--gamma] | dump IN.tpl";

// argv[0] is the subcommand, since main has already dropped the program and tool names. Returns 0
// on success, 1 when reading, building or writing fails, and 2 for a wrong call.
int TplMain(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[0], "dump") == 0) {
        std::vector<uint8_t> file;
        std::string text, error;
        if (!Tool_ReadFile(argv[1], &file, &error) || !Tpl_Dump(file, argv[1], &text, &error)) {
            fprintf(stderr, "qvtool tpl: %s\n", error.c_str());
            return 1;
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    bool gamma = false;
    std::vector<const char*> files;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--gamma") == 0) {
            gamma = true;
        } else if (argv[i][0] == '-' && argv[i][1]) {
            fprintf(stderr, "qvtool tpl: unknown option %s\n", argv[i]);
            // Emptying the list makes the count test below fail, so an unknown option ends in the
            // usage text and exit code 2. A lone "-" is not an option and counts as a file name.
            files.clear();
            break;
        } else {
            files.push_back(argv[i]);
        }
    }
    // Two names are the least that work: one input and the output, which comes last. A "dump" with
    // the wrong number of arguments also ends here.
    if (argc < 1 || strcmp(argv[0], "build") != 0 || files.size() < 2) {
        fprintf(stderr, "usage: qvtool tpl %s\n", kTplUsage);
        return 2;
    }
    std::vector<TplSourceImage> images;
    std::string error;
    // i + 1 stops before the last name, which is the output.
    for (size_t i = 0; i + 1 < files.size(); i++) {
        TplSourceImage img;
        if (!Tpl_ReadPng(files[i], &img, &error, gamma)) {
            fprintf(stderr, "qvtool tpl: %s\n", error.c_str());
            return 1;
        }
        images.push_back(std::move(img));
    }
    std::vector<uint8_t> file;
    if (!Tpl_Build(images, &file, &error)) {
        fprintf(stderr, "qvtool tpl: %s\n", error.c_str());
        return 1;
    }
    // Reached only once every image has been read and the palette built, so a bad PNG leaves an
    // existing output file alone.
    if (!Tool_WriteFileAtomic(files.back(), file, &error)) {
        fprintf(stderr, "qvtool tpl: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

QVToolCommand sTplCommand("tpl", kTplUsage, TplMain,
                          "  IN.png: PNG images (any colour type and depth), each at most 1024 by 1024; stored\n"
                          "          values are kept (16-bit samples scaled to 8 bits); --gamma converts colours\n"
                          "          from the file's gAMA to 2.2. A palette index beyond the palette is refused.\n"
                          "  OUT.tpl: a texture palette of 1 to 1024 RGB5A3 images, in the order given.\n");

}  // namespace
