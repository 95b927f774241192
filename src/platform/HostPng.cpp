/*
 * Moves RGBA8 pixels to and from PNG files through libpng's simplified interface, with a png_image
 * on the stack carrying the state between its steps. Both directions report failure by returning
 * false and setting *error to the path followed by a reason, so error must point to a string; on
 * success it is left alone.
 */
#include "platform/HostPng.h"

#include <png.h>

#include <cstring>

bool HostPng_Write(const char* path, const u8* rgba, u32 width, u32 height, std::string* error) {
    if (!rgba || width == 0 || height == 0) {
        *error = std::string(path) + ": empty image";
        return false;
    }
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // The simplified writer stores no time stamp, so equal pixels give equal files.
    if (!png_image_write_to_file(&image, path, 0, rgba, 0, nullptr)) {
        *error = std::string(path) + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool HostPng_Read(const char* path, u32 maxSide, std::vector<u8>* rgba, u32* width, u32* height,
                  std::string* error) {
    rgba->clear();
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        *error = std::string(path) + ": " + image.message;
        return false;
    }
    // Only the header has been read so far, so an oversized picture costs no pixel buffer. A side
    // of exactly maxSide passes.
    if (image.width > maxSide || image.height > maxSide) {
        png_image_free(&image);
        *error = std::string(path) + ": larger than " + std::to_string(maxSide) + " by " + std::to_string(maxSide);
        return false;
    }
    // PNG_IMAGE_SIZE works from the format, so this comes before the buffer is sized: 3 by 2
    // pixels give 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    rgba->assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
        *error = std::string(path) + ": " + image.message;
        png_image_free(&image);
        rgba->clear();
        return false;
    }
    *width = image.width;
    *height = image.height;
    return true;
}
