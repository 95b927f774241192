// qvtool tpl: texture palettes from PNG images.
#include "TplTool.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "ToolCommands.h"
#include "platform/TPL.h"

namespace {

void PutBE16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
    v[at] = (uint8_t)(x >> 8);
    v[at + 1] = (uint8_t)x;
}
void PutBE32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; i++) v[at + i] = (uint8_t)(x >> (24 - 8 * i));
}

const int kMaxSide = 1024;

}  // namespace

uint16_t Tpl_EncodeRGB5A3(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (a == 255) return (uint16_t)(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    return (uint16_t)((a >> 5) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
}

bool Tpl_Build(const std::vector<TplSourceImage>& images, std::vector<uint8_t>* out, std::string* error) {
    if (images.empty() || images.size() > TPL_MAX_IMAGES) {
        *error = "a palette needs 1 to 1024 images";
        return false;
    }
    size_t tableEnd = TPL_HEADER_SIZE + images.size() * TPL_DESCRIPTOR_SIZE;
    size_t at = (tableEnd + 31) & ~(size_t)31;
    std::vector<uint8_t> file(at, 0);
    memcpy(file.data(), "QTPL", 4);
    PutBE32(file, 4, (uint32_t)images.size());
    for (size_t i = 0; i < images.size(); i++) {
        const TplSourceImage& img = images[i];
        if (img.width <= 0 || img.height <= 0 || img.width > kMaxSide || img.height > kMaxSide ||
            img.rgba.size() != (size_t)img.width * img.height * 4) {
            *error = "image " + std::to_string(i) + " has a bad size";
            return false;
        }
        uint32_t size = TPLImageSize(TPL_FORMAT_RGB5A3, (uint32_t)img.width, (uint32_t)img.height);
        size_t d = TPL_HEADER_SIZE + i * TPL_DESCRIPTOR_SIZE;
        PutBE16(file, d, (uint16_t)img.width);
        PutBE16(file, d + 2, (uint16_t)img.height);
        PutBE32(file, d + 4, TPL_FORMAT_RGB5A3);
        PutBE32(file, d + 8, (uint32_t)at);
        PutBE32(file, d + 12, size);
        file.resize(at + size, 0);
        // Tiles of 4 by 4 texels, left to right, top to bottom; texels
        // outside the image stay 0.
        size_t o = at;
        for (int ty = 0; ty < img.height; ty += 4)
            for (int tx = 0; tx < img.width; tx += 4)
                for (int y = ty; y < ty + 4; y++)
                    for (int x = tx; x < tx + 4; x++, o += 2) {
                        if (x >= img.width || y >= img.height) continue;
                        const uint8_t* p = &img.rgba[((size_t)y * img.width + x) * 4];
                        PutBE16(file, o, Tpl_EncodeRGB5A3(p[0], p[1], p[2], p[3]));
                    }
        at = (at + size + 31) & ~(size_t)31;
        file.resize(at, 0);
    }
    out->swap(file);
    return true;
}

bool Tpl_ReadPng(const char* path, TplSourceImage* out, std::string* error) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        *error = std::string(path) + ": " + image.message;
        return false;
    }
    if ((int)image.width > kMaxSide || (int)image.height > kMaxSide) {
        png_image_free(&image);
        *error = std::string(path) + ": larger than 1024 by 1024";
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out->width = (int)image.width;
    out->height = (int)image.height;
    out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
        *error = std::string(path) + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

namespace {

int TplMain(int argc, char** argv) {
    if (argc < 3 || strcmp(argv[0], "build") != 0) {
        fprintf(stderr, "usage: qvtool tpl build OUT.tpl IN.png...\n");
        return 2;
    }
    std::vector<TplSourceImage> images;
    std::string error;
    for (int i = 2; i < argc; i++) {
        TplSourceImage img;
        if (!Tpl_ReadPng(argv[i], &img, &error)) {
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
    FILE* f = fopen(argv[1], "wb");
    if (!f || fwrite(file.data(), 1, file.size(), f) != file.size() || fclose(f) != 0) {
        fprintf(stderr, "qvtool tpl: cannot write %s\n", argv[1]);
        if (f) fclose(f);
        return 1;
    }
    return 0;
}

QVToolCommand sTplCommand("tpl", "build OUT.tpl IN.png...", TplMain);

}  // namespace
