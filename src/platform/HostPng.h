#pragma once
// PNG files on the host: screenshots, golden images of the pixel tests and
// the images the data tools read. Pixels are RGBA8, row by row, top row first.
#include <string>
#include <vector>

#include "platform/Types.h"

// Writes width * height RGBA8 pixels; false with a message in *error.
bool HostPng_Write(const char* path, const u8* rgba, u32 width, u32 height, std::string* error);

// Reads any PNG as RGBA8. Images wider or taller than maxSide are refused
// before their pixels are read. False with a message in *error (the file's
// name first); *rgba is left empty then.
bool HostPng_Read(const char* path, u32 maxSide, std::vector<u8>* rgba, u32* width, u32* height,
                  std::string* error);
