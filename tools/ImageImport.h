#pragma once
// PNG images for the data tools (`tex build`, `tpl build`): read with the
// packaged PNG library as 8-bit RGBA, keeping the stored values. Grey images
// become grey RGB, paletted ones take their palette's colours (and its
// transparency), 16-bit samples keep their high byte's worth (v * 255 / 65535,
// rounded). A gamma chunk changes nothing unless asked for.
#include <cstdint>
#include <string>
#include <vector>

struct ImageImportOptions {
    int maxSide = 1024;  // wider or taller images are refused
    // Convert colours from the file's gamma (its gAMA chunk, else sRGB) to
    // the display's 2.2.
    bool gamma = false;
};

// Reads PNG bytes; `name` names the input in messages. False with *error
// ("NAME: why") for an empty, truncated or damaged file, a palette index
// beyond the palette, or an image beyond maxSide.
bool ImageImport_ReadPng(const std::string& name, const std::vector<uint8_t>& bytes, const ImageImportOptions& options,
                         std::vector<uint8_t>* rgba, int* width, int* height, std::string* error);
bool ImageImport_ReadPngFile(const std::string& path, const ImageImportOptions& options, std::vector<uint8_t>* rgba,
                             int* width, int* height, std::string* error);
