#pragma once
// Texture palettes: a file holding a list of images, as built by
// `qvtool tpl build`; the layout is in platform/TplFormat.h.
#include "platform/TplFormat.h"
#include "platform/Types.h"


struct TPLImage {
    u16 width;
    u16 height;
    u32 format;
    u32 offset;
    u32 size;
};

// Checks a loaded palette file (table and every image inside the file) and
// converts its table to host order in place; binding twice is harmless, and a
// file that is already bound is checked the same way. False for a damaged file.
BOOL TPLBind(void* file, u32 fileSize);
// Image count of a bound palette.
u32 TPLGetImageCount(const void* file);
// Descriptor of image `index` of a bound palette; false when out of range.
BOOL TPLGetImage(const void* file, u32 index, TPLImage* out);
// Texel data of image `index` of a bound palette, or null.
const u8* TPLGetImageData(const void* file, u32 index);
// Bytes of an image of that format and size.
u32 TPLImageSize(u32 format, u32 width, u32 height);
static_assert(sizeof(TPLImage) == TPL_DESCRIPTOR_SIZE, "descriptor size");
