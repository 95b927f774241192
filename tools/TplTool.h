#pragma once
// Building texture palettes (see platform/TPL.h) from RGBA images.
#include <cstdint>
#include <string>
#include <vector>

struct TplSourceImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// Encodes the images as RGB5A3 in the console's 4-by-4 tiles and lays out the
// palette file. False (with *error) for an empty list or a bad image.
bool Tpl_Build(const std::vector<TplSourceImage>& images, std::vector<uint8_t>* out, std::string* error);
// A readable description of a palette, one line per image; false with a
// message naming `source` when TPLBind refuses it.
bool Tpl_Dump(const std::vector<uint8_t>& file, const std::string& source, std::string* text, std::string* error);
// Reads a PNG file as RGBA through the shared image import (ImageImport.h):
// stored values kept, unless `gamma` asks for conversion from the file's gamma.
bool Tpl_ReadPng(const char* path, TplSourceImage* out, std::string* error, bool gamma = false);
// One RGBA texel as RGB5A3: opaque texels keep 5 bits per colour, others
// 3 bits of alpha and 4 per colour.
uint16_t Tpl_EncodeRGB5A3(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
