#pragma once
// Building ".tex" textures (see qv/render/TexFormat.h) from PNG images and
// describing them.
#include <cstdint>
#include <string>
#include <vector>

#include "TplTool.h"

enum TexToolFormat { TEXTOOL_RGBA8, TEXTOOL_I8, TEXTOOL_C8 };

struct TexBuildOptions {
    TexToolFormat format = TEXTOOL_RGBA8;
    bool mipmap = false;  // RGBA8 only: a box-filtered chain down to 8 texels on the short side
    // C8: further palettes, each an image of the same size whose texel colours
    // give the colour of each index of the main image's palette.
    std::vector<TplSourceImage> extraPalettes;
};

// Lays out a texture file; false (with *error) for a bad image, more than 256
// colours in a colour-index image or palettes that disagree with it.
bool Tex_Build(const TplSourceImage& image, const TexBuildOptions& options, std::vector<uint8_t>* out,
               std::string* error);
// A readable description of a texture's header; false with a message naming
// `source` for a damaged file.
bool Tex_Dump(const std::vector<uint8_t>& file, const std::string& source, std::string* text, std::string* error);
