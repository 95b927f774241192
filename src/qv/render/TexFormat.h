#pragma once
// The ".tex" texture file, shared by the engine's loader (Texture) and the
// texture tool. All numbers are big-endian.
//
//   0x00  4  engine format code (TEXFMT_*)
//   0x04  4  width
//   0x08  4  height
//   0x0C  4  image size in bytes
//   0x10  4  offset of the first palette from the start of the file
//   0x14  2  mip-map flag: non-zero when the image holds a mip chain
//   0x16  2  number of palettes
//   0x18  4  content flags (TEX_CONTENT_*)
//   0x1C  4  not read
//   0x20     the image in the console's tiled layout, mip levels one after another
//   then 32 bytes not read, then (content flag 0x10) an alpha map in CMPR
//   layout of the same size and mip chain; palettes (512 bytes each: 256
//   RGB5A3 entries) at the palette offset.
#include <cstddef>
#include <cstdint>

#include "platform/ByteOrder.h"
#include "platform/GX.h"

#define TEX_OFF_FORMAT 0x00
#define TEX_OFF_WIDTH 0x04
#define TEX_OFF_HEIGHT 0x08
#define TEX_OFF_IMAGE_SIZE 0x0C
#define TEX_OFF_PALETTE_OFFSET 0x10
#define TEX_OFF_MIPMAP 0x14
#define TEX_OFF_PALETTE_COUNT 0x16
#define TEX_OFF_CONTENT_FLAGS 0x18
#define TEX_HEADER_SIZE 0x20
#define TEX_IMAGE_OFFSET TEX_HEADER_SIZE
// The alpha map starts this far past the end of the image.
#define TEX_ALPHA_MAP_GAP 0x20
#define TEX_PALETTE_ENTRIES 256
#define TEX_PALETTE_BYTES 512
#define TEX_MAX_PALETTES 8
// Sides larger than the graphics processor's largest texture are refused.
#define TEX_MAX_SIDE 1024

// Content flags.
#define TEX_CONTENT_MATERIAL 0x01   // read by the material set-up
#define TEX_CONTENT_ALPHA_MAP 0x10  // a separate alpha map follows the image

// Engine format codes.
enum {
    TEXFMT_RGBA8 = 0x00,
    TEXFMT_RGB565 = 0x48,
    TEXFMT_RGB5A3 = 0x49,
    TEXFMT_IA8 = 0x4B,
    TEXFMT_CMPR = 0x4C,
    TEXFMT_C8 = 0x4D,
    TEXFMT_I8 = 0x01,  // any code not above is one byte a texel (intensity)
};

struct TexHeader {
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t imageSize;
    uint32_t paletteOffset;
    uint16_t mipmap;
    uint16_t paletteCount;
    uint32_t contentFlags;
};

inline void TexReadHeader(const uint8_t* p, TexHeader* h) {
    h->format = ReadBE32(p + TEX_OFF_FORMAT);
    h->width = ReadBE32(p + TEX_OFF_WIDTH);
    h->height = ReadBE32(p + TEX_OFF_HEIGHT);
    h->imageSize = ReadBE32(p + TEX_OFF_IMAGE_SIZE);
    h->paletteOffset = ReadBE32(p + TEX_OFF_PALETTE_OFFSET);
    h->mipmap = ReadBE16(p + TEX_OFF_MIPMAP);
    h->paletteCount = ReadBE16(p + TEX_OFF_PALETTE_COUNT);
    h->contentFlags = ReadBE32(p + TEX_OFF_CONTENT_FLAGS);
}

inline void TexWriteHeader(uint8_t* p, const TexHeader& h) {
    for (int i = 0; i < TEX_HEADER_SIZE; i++) p[i] = 0;
    WriteBE32(p + TEX_OFF_FORMAT, h.format);
    WriteBE32(p + TEX_OFF_WIDTH, h.width);
    WriteBE32(p + TEX_OFF_HEIGHT, h.height);
    WriteBE32(p + TEX_OFF_IMAGE_SIZE, h.imageSize);
    WriteBE32(p + TEX_OFF_PALETTE_OFFSET, h.paletteOffset);
    WriteBE16(p + TEX_OFF_MIPMAP, h.mipmap);
    WriteBE16(p + TEX_OFF_PALETTE_COUNT, h.paletteCount);
    WriteBE32(p + TEX_OFF_CONTENT_FLAGS, h.contentFlags);
}

// The graphics-processor format a file's code is sampled as, or -1 when the
// loader leaves the texture object empty.
inline int TexFileGXFormat(uint32_t code) {
    switch (code) {
        case TEXFMT_RGBA8:
            return GX_TF_RGBA8;
        case TEXFMT_RGB5A3:
            return GX_TF_RGB5A3;
        case TEXFMT_IA8:
            return GX_TF_IA8;
        case TEXFMT_CMPR:
            return GX_TF_CMPR;
        case TEXFMT_C8:
            return GX_TF_C8;
        default:
            return -1;
    }
}

// Only these codes carry mip chains; the flag is ignored on the others.
inline bool TexFormatHasMips(uint32_t code) {
    return code == TEXFMT_RGBA8 || code == TEXFMT_IA8 || code == TEXFMT_CMPR;
}

// The last mip level used: floor(log2(shorter side)) - 3, so the smallest
// level is 8 texels on its short side (0 for textures of fewer than 16).
inline int TexMaxLod(uint32_t width, uint32_t height) {
    uint32_t s = width < height ? width : height;
    int log2 = 0;
    while (s > 1) {
        s >>= 1;
        log2++;
    }
    return log2 > 3 ? log2 - 3 : 0;
}

// Bytes of the image a header describes, its mip chain included.
inline uint32_t TexImageBytes(uint32_t gxFormat, uint32_t width, uint32_t height, bool mipmap) {
    return GXGetTexBufferSize((uint16_t)width, (uint16_t)height, gxFormat, mipmap ? 1 : 0,
                              (uint8_t)(mipmap ? TexMaxLod(width, height) : 0));
}

// Checks a whole file image; null when it is sound, else what is wrong. The
// header is read into *h either way (when the file holds one).
inline const char* TexCheck(const uint8_t* data, size_t size, TexHeader* h) {
    *h = TexHeader{};
    if (!data || size < TEX_HEADER_SIZE) return "shorter than its header";
    TexReadHeader(data, h);
    if (h->width == 0 || h->height == 0 || h->width > TEX_MAX_SIDE || h->height > TEX_MAX_SIDE)
        return "bad width or height";
    if (h->imageSize > size - TEX_HEADER_SIZE) return "image runs past the end of the file";
    int gx = TexFileGXFormat(h->format);
    bool mips = h->mipmap != 0 && TexFormatHasMips(h->format);
    if (gx >= 0 && h->imageSize < TexImageBytes((uint32_t)gx, h->width, h->height, mips))
        return "image smaller than its size and format need";
    if (h->paletteCount > TEX_MAX_PALETTES) return "more than 8 palettes";
    if (h->format == TEXFMT_C8 && h->paletteCount == 0) return "colour-index image without a palette";
    if (h->paletteCount) {
        uint64_t end = (uint64_t)h->paletteOffset + (uint64_t)h->paletteCount * TEX_PALETTE_BYTES;
        if (h->paletteOffset < TEX_HEADER_SIZE || (h->paletteOffset & 1) || end > size)
            return "palettes outside the file";
    }
    if (h->contentFlags & TEX_CONTENT_ALPHA_MAP) {
        uint64_t start = (uint64_t)TEX_IMAGE_OFFSET + h->imageSize + TEX_ALPHA_MAP_GAP;
        if (start + TexImageBytes(GX_TF_CMPR, h->width, h->height, mips) > size) return "alpha map outside the file";
    }
    return nullptr;
}
