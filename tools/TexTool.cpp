// qvtool tex: textures from PNG images.
#include "TexTool.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "qv/render/TexFormat.h"

namespace {

// One image level: rows one after the other without gaps, four bytes a texel in the order red,
// green, blue, alpha.
struct Level {
    int width, height;
    std::vector<uint8_t> rgba;
};

// The next mip level: each texel the mean of a 2 by 2 block.
Level Halve(const Level& l) {
    Level h;
    // A side of 1 stays 1 while the other goes on halving: 8 by 1 becomes 4 by 1.
    h.width = l.width > 1 ? l.width / 2 : 1;
    h.height = l.height > 1 ? l.height / 2 : 1;
    h.rgba.assign((size_t)h.width * h.height * 4, 0);
    for (int y = 0; y < h.height; y++)
        for (int x = 0; x < h.width; x++)
            for (int c = 0; c < 4; c++) {
                int sum = 0;
                for (int dy = 0; dy < 2; dy++)
                    for (int dx = 0; dx < 2; dx++) {
                        // On a side of 1 the block would reach past the edge, so the last texel is
                        // taken twice and the divisor can stay 4.
                        int sx = x * 2 + dx < l.width ? x * 2 + dx : l.width - 1;
                        int sy = y * 2 + dy < l.height ? y * 2 + dy : l.height - 1;
                        sum += l.rgba[((size_t)sy * l.width + sx) * 4 + c];
                    }
                // Adding 2 rounds to the nearest value: a sum of 7 gives 9 / 4 = 2. Four texels of
                // 255 give 1022 / 4 = 255, so the result fits a byte.
                h.rgba[((size_t)y * h.width + x) * 4 + c] = (uint8_t)((sum + 2) / 4);
            }
    return h;
}

// RGBA8 tiles of 4 by 4: alpha and red pairs, then green and blue pairs.
void PutRGBA8(const Level& l, std::vector<uint8_t>* out) {
    for (int ty = 0; ty < l.height; ty += 4)
        for (int tx = 0; tx < l.width; tx += 4) {
            // Starts as zeros, which is what texels beyond the right or lower edge keep. Tiles are
            // written whole: a 5 by 5 level takes four of them, 256 bytes.
            uint8_t tile[64] = {};
            for (int k = 0; k < 16; k++) {
                int x = tx + k % 4, y = ty + k / 4;
                if (x >= l.width || y >= l.height) continue;
                const uint8_t* p = &l.rgba[((size_t)y * l.width + x) * 4];
                // The first 32 bytes hold the alpha and red pairs, the last 32 the green and blue
                // ones. Texel k = 5 (column 1, row 1) puts alpha at 10, red at 11, green at 42 and
                // blue at 43.
                tile[2 * k] = p[3];
                tile[2 * k + 1] = p[0];
                tile[32 + 2 * k] = p[1];
                tile[33 + 2 * k] = p[2];
            }
            out->insert(out->end(), tile, tile + 64);
        }
}

// One byte a texel in tiles of 8 by 4.
void PutBytes8x4(int width, int height, const std::vector<uint8_t>& texels, std::vector<uint8_t>* out) {
    for (int ty = 0; ty < height; ty += 4)
        for (int tx = 0; tx < width; tx += 8) {
            // A partly covered tile still takes its full 32 bytes, padded with zeros: 10 by 5
            // texels need 2 by 2 tiles, 128 bytes.
            uint8_t tile[32] = {};
            for (int k = 0; k < 32; k++) {
                // k runs along the rows of the tile: k = 13 is column 5 of row 1.
                int x = tx + k % 8, y = ty + k / 8;
                if (x < width && y < height) tile[k] = texels[(size_t)y * width + x];
            }
            out->insert(out->end(), tile, tile + 32);
        }
}

// Names more formats than Tex_Build writes, since Tex_Dump also describes textures made elsewhere.
const char* FormatName(uint32_t code) {
    switch (code) {
        case TEXFMT_RGBA8:
            return "RGBA8";
        case TEXFMT_RGB565:
            return "RGB565";
        case TEXFMT_RGB5A3:
            return "RGB5A3";
        case TEXFMT_IA8:
            return "IA8";
        case TEXFMT_CMPR:
            return "CMPR";
        case TEXFMT_C8:
            return "C8 with RGB5A3 palettes";
        default:
            return "I8";
    }
}

}  // namespace

// One of three branches fills `pixels`, and the C8 branch `palettes` as well; the shared tail then
// lays out header, pixels, palettes and padding. `out` is touched only by the swap at the end, so
// a failure leaves it as it was.
bool Tex_Build(const TplSourceImage& image, const TexBuildOptions& options, std::vector<uint8_t>* out,
               std::string* error) {
    // The sides are tested before the byte count, so the product is only formed from positive,
    // bounded numbers. The later loops index `rgba` without further checks and rest on this.
    if (image.width <= 0 || image.height <= 0 || image.width > TEX_MAX_SIDE || image.height > TEX_MAX_SIDE ||
        image.rgba.size() != (size_t)image.width * image.height * 4) {
        *error = "the image has a bad size";
        return false;
    }
    const size_t texels = (size_t)image.width * image.height;
    TexHeader h = {};
    h.width = (uint32_t)image.width;
    h.height = (uint32_t)image.height;
    std::vector<uint8_t> pixels;
    std::vector<std::vector<uint16_t>> palettes;
    if (options.format == TEXTOOL_RGBA8) {
        h.format = TEXFMT_RGBA8;
        h.mipmap = options.mipmap ? 1 : 0;
        Level l = {image.width, image.height, image.rgba};
        // TexMaxLod gives the number of the last level, counted from 0, hence one more for the
        // count.
        int levels = options.mipmap ? TexMaxLod(h.width, h.height) + 1 : 1;
        for (int i = 0; i < levels; i++) {
            PutRGBA8(l, &pixels);
            // Each level is made from the one before it, and the levels follow one another in
            // `pixels`, largest first. Nothing is halved after the last.
            if (i + 1 < levels) l = Halve(l);
        }
    } else if (options.format == TEXTOOL_I8) {
        h.format = TEXFMT_I8;
        std::vector<uint8_t> intensity(texels);
        for (size_t i = 0; i < texels; i++) {
            const uint8_t* p = &image.rgba[i * 4];
            // The weights add up to 1000 and the 500 rounds to nearest, so white stays 255. Pure
            // red gives (76245 + 500) / 1000 = 76. Alpha has no part in it.
            intensity[i] = (uint8_t)((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
        }
        PutBytes8x4(image.width, image.height, intensity, &pixels);
    } else {
        h.format = TEXFMT_C8;
        // The image's own palette takes one of the places, hence the + 1.
        if (options.extraPalettes.size() + 1 > TEX_MAX_PALETTES) {
            *error = "at most 8 palettes";
            return false;
        }
        // The main image's colours, as RGB5A3, in order of first use.
        std::map<uint16_t, uint8_t> index;
        std::vector<uint8_t> indices(texels);
        palettes.emplace_back();
        for (size_t i = 0; i < texels; i++) {
            const uint8_t* p = &image.rgba[i * 4];
            // Colours are compared after encoding, so two PNG colours that encode alike share one
            // entry and count once towards the limit.
            uint16_t c = Tpl_EncodeRGB5A3(p[0], p[1], p[2], p[3]);
            auto it = index.find(c);
            if (it == index.end()) {
                // Tested before a new colour goes in, so the index given below never exceeds 255
                // and fits its byte.
                if (index.size() == TEX_PALETTE_ENTRIES) {
                    *error = "more than 256 colours for a colour-index texture";
                    return false;
                }
                // The size before the insertion is the new index, and the push_back puts the
                // colour at that same position of the palette. The two must stay in step.
                it = index.emplace(c, (uint8_t)index.size()).first;
                palettes[0].push_back(c);
            }
            indices[i] = it->second;
        }
        for (size_t e = 0; e < options.extraPalettes.size(); e++) {
            const TplSourceImage& extra = options.extraPalettes[e];
            if (extra.width != image.width || extra.height != image.height || extra.rgba.size() != image.rgba.size()) {
                *error = "palette image " + std::to_string(e + 1) + " differs in size from the texture";
                return false;
            }
            // One slot for each index of the main palette, -1 while no texel has set it. They are
            // ints because an encoded colour may use all 16 bits, leaving no spare value for
            // "unset".
            std::vector<int> colour(palettes[0].size(), -1);
            for (size_t i = 0; i < texels; i++) {
                const uint8_t* p = &extra.rgba[i * 4];
                int c = Tpl_EncodeRGB5A3(p[0], p[1], p[2], p[3]);
                // The texels are shared by all palettes, so each index can have just one colour in
                // each. If two texels of index 3 are red and blue in the extra image, no palette
                // can show both, and the build stops.
                if (colour[indices[i]] >= 0 && colour[indices[i]] != c) {
                    *error = "palette image " + std::to_string(e + 1) + " gives one colour index two colours";
                    return false;
                }
                colour[indices[i]] = c;
            }
            // Each index came from at least one texel of the main image, so no -1 is left and
            // narrowing to 16 bits loses nothing.
            palettes.emplace_back(colour.begin(), colour.end());
        }
        PutBytes8x4(image.width, image.height, indices, &pixels);
    }
    // Counts the bytes of all mip levels together, tile padding included.
    h.imageSize = (uint32_t)pixels.size();
    h.paletteCount = (uint16_t)palettes.size();
    // Palettes start at the next multiple of 32 after the pixels: an end at 100 gives 131 / 32 *
    // 32 = 128, and an end at 128 stays there.
    size_t paletteAt = ((TEX_IMAGE_OFFSET + pixels.size() + 31) / 32) * 32;
    h.paletteOffset = palettes.empty() ? 0 : (uint32_t)paletteAt;
    std::vector<uint8_t> file(TEX_IMAGE_OFFSET + pixels.size());
    TexWriteHeader(file.data(), h);
    if (!pixels.empty()) memcpy(file.data() + TEX_IMAGE_OFFSET, pixels.data(), pixels.size());
    if (!palettes.empty()) {
        // Each palette takes TEX_PALETTE_BYTES however few colours it has. Entries not used stay
        // zero, and so does the gap before the first palette.
        file.resize(paletteAt + palettes.size() * TEX_PALETTE_BYTES, 0);
        for (size_t p = 0; p < palettes.size(); p++)
            for (size_t e = 0; e < palettes[p].size(); e++)
                Tool_PutBe16(file, paletteAt + p * TEX_PALETTE_BYTES + e * 2, palettes[p][e]);
    }
    // The loader reads whole 32-byte blocks.
    file.resize((file.size() + 31) / 32 * 32, 0);
    out->swap(file);
    return true;
}

bool Tex_Dump(const std::vector<uint8_t>& file, const std::string& source, std::string* text, std::string* error) {
    TexHeader h;
    // TexCheck gives a reason or null and fills `h`; the header fields are used only once it has
    // found no damage.
    if (const char* why = TexCheck(file.data(), file.size(), &h)) {
        *error = source + ": damaged texture: " + why;
        return false;
    }
    char line[256];
    snprintf(line, sizeof line, "texture %s: %u bytes\nformat 0x%02X (%s), %u x %u\n", source.c_str(),
             (unsigned)file.size(), (unsigned)h.format, FormatName(h.format), (unsigned)h.width,
             (unsigned)h.height);
    *text = line;
    // Both are needed: the header's flag and a format that can carry levels.
    if (h.mipmap && TexFormatHasMips(h.format))
        snprintf(line, sizeof line, "mip maps: levels 0 to %d\n", TexMaxLod(h.width, h.height));
    else
        snprintf(line, sizeof line, "mip maps: none\n");
    *text += line;
    // Ends without a newline, because the palette offset may still be added to this line. The next
    // piece starts with the newline.
    snprintf(line, sizeof line, "image: %u bytes at offset 0x%X\npalettes: %u", (unsigned)h.imageSize,
             (unsigned)TEX_IMAGE_OFFSET, (unsigned)h.paletteCount);
    *text += line;
    if (h.paletteCount) {
        snprintf(line, sizeof line, " at offset 0x%X", (unsigned)h.paletteOffset);
        *text += line;
    }
    snprintf(line, sizeof line, "\ncontent flags: 0x%X%s\n", (unsigned)h.contentFlags,
             (h.contentFlags & TEX_CONTENT_ALPHA_MAP) ? " (alpha map)" : "");
    *text += line;
    return true;
}

namespace {

// Exit codes are 0 for success, 1 for a bad file or image and 2 for bad usage. The dump form is
// handled first, and what remains must be a build.
int TexMain(int argc, char** argv) {
    std::string error;
    if (argc == 2 && strcmp(argv[0], "dump") == 0) {
        std::vector<uint8_t> file;
        std::string text;
        if (!Tool_ReadFile(argv[1], &file, &error) || !Tex_Dump(file, argv[1], &text, &error)) {
            fprintf(stderr, "qvtool tex: %s\n", error.c_str());
            return 1;
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    const char* usage =
        "usage: qvtool tex build IN.png OUT.tex [rgba8|i8|c8] [--mipmap] [--gamma] [--palette P.png]... | dump "
        "IN.tex\n";
    if (argc < 3 || strcmp(argv[0], "build") != 0) {
        fputs(usage, stderr);
        return 2;
    }
    TexBuildOptions options;
    bool gamma = false, formatGiven = false;
    std::vector<const char*> palettes;
    for (int i = 3; i < argc; i++) {
        const bool isFormat = !strcmp(argv[i], "rgba8") || !strcmp(argv[i], "i8") || !strcmp(argv[i], "c8");
        // A second format word is refused even when it repeats the first.
        if (isFormat && formatGiven) {
            fprintf(stderr, "qvtool tex: two formats given; choose one of rgba8, i8, c8\n");
            return 2;
        }
        formatGiven |= isFormat;
        if (strcmp(argv[i], "rgba8") == 0) {
            options.format = TEXTOOL_RGBA8;
        } else if (strcmp(argv[i], "i8") == 0) {
            options.format = TEXTOOL_I8;
        } else if (strcmp(argv[i], "c8") == 0) {
            options.format = TEXTOOL_C8;
        } else if (strcmp(argv[i], "--mipmap") == 0) {
            options.mipmap = true;
        } else if (strcmp(argv[i], "--gamma") == 0) {
            gamma = true;
        } else if (strcmp(argv[i], "--palette") == 0 && i + 1 < argc) {
            // Takes the following argument as the path and steps over it. A `--palette` at the
            // very end has none and falls through to the usage text.
            palettes.push_back(argv[++i]);
        } else {
            fputs(usage, stderr);
            return 2;
        }
    }
    // Tested after the loop because the options may come in any order, with `--mipmap` before the
    // format.
    if (options.mipmap && options.format != TEXTOOL_RGBA8) {
        fprintf(stderr, "qvtool tex: only rgba8 textures carry mip maps\n");
        return 2;
    }
    if (!options.extraPalettes.empty() && options.format != TEXTOOL_C8) {
        fprintf(stderr, "qvtool tex: palettes belong to c8 textures\n");
        return 2;
    }
    // Images are read only after all options are known, so `--gamma` applies to each of them
    // wherever it stands. The order of the `--palette` options becomes the order of the palettes
    // in the file.
    for (const char* path : palettes) {
        TplSourceImage p;
        if (!Tpl_ReadPng(path, &p, &error, gamma)) {
            fprintf(stderr, "qvtool tex: %s\n", error.c_str());
            return 1;
        }
        options.extraPalettes.push_back(std::move(p));
    }
    TplSourceImage image;
    std::vector<uint8_t> file;
    if (!Tpl_ReadPng(argv[1], &image, &error, gamma)) {
        fprintf(stderr, "qvtool tex: %s\n", error.c_str());
        return 1;
    }
    if (!Tex_Build(image, options, &file, &error)) {
        fprintf(stderr, "qvtool tex: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Writing comes last, so a refused image or palette leaves an existing output file alone.
    if (!Tool_WriteFileAtomic(argv[2], file, &error)) {
        fprintf(stderr, "qvtool tex: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

QVToolCommand sTexCommand("tex", "build IN.png OUT.tex [rgba8|i8|c8] [--mipmap] [--gamma] [--palette P.png]... | dump IN.tex",
                          TexMain,
                          "  IN.png: a PNG image (any colour type and depth), at most 1024 by 1024; stored values are\n"
                          "          kept (16-bit samples scaled to 8 bits); --gamma converts colours from the file's\n"
                          "          gAMA to 2.2. A palette index beyond the palette is refused.\n"
                          "  OUT.tex: a texture: rgba8 (default; --mipmap adds levels down to 8 texels), i8\n"
                          "          (intensity) or c8 (at most 256 colours; --palette adds palettes, 8 at most,\n"
                          "          each an image of the same size).\n"
                          "  dump IN.tex: its header: format, size, mip levels, palettes (sizes in bytes).\n");

}  // namespace
