#pragma once
// Texels of the console's texture formats for the software rasteriser: levels
// of an image in its tiled layout decoded to RGBA8, sampled with the object's
// wrap and filter modes, and frame-buffer pixels encoded into the formats a
// texture copy writes.
#include <vector>

#include "platform/GX.h"

// The largest side the graphics processor samples; larger objects are refused
// rather than decoded into a buffer of gigabytes.
#define GXTEXELS_MAX_SIDE 1024

// One decoded level: width * height RGBA8 texels, row by row, top row first.
struct GXTexelLevel {
    u16 width = 0, height = 0;
    std::vector<u8> rgba;
};

// A texture ready to sample: every level the object holds, decoded, and how
// it is sampled (copied from the texture object).
struct GXTexels {
    std::vector<GXTexelLevel> levels;
    u8 wrapS = 0, wrapT = 0;
    u8 minFilter = 0, magFilter = 0;
    f32 minLod = 0, maxLod = 0, lodBias = 0;
};

// Decodes one level of `format` (GX_TF_* or GX_CTF_*; colour-index formats
// through `tlut`: its big-endian entries in `tlutFormat`, indices past
// `tlutEntries` read as transparent black; the depth formats Z16 and Z24X8
// give their depth bytes high to low in red, green and blue, the 8-bit copy
// formats read as intensity). False for a format it cannot read, a null image
// or a side of 0 or past GXTEXELS_MAX_SIDE.
bool GXTexels_DecodeLevel(const u8* image, u32 format, u16 width, u16 height, const u8* tlut, u32 tlutFormat,
                          u32 tlutEntries, GXTexelLevel* out);

// Decodes the object's image (its mip levels in the console's order when it
// has them) with the lookup table it names (null when none is loaded).
bool GXTexels_Build(const GXTexObj& obj, const GXTlutObj* tlut, GXTexels* out);

// Samples at normalised coordinates (s, t): `lod` is log2 of texels per pixel
// before the object's bias and clamps. Writes RGBA8 to out (opaque white for a
// texture with no levels). Allocates nothing.
void GXTexels_Sample(const GXTexels& tex, f32 s, f32 t, f32 lod, u8 out[4]);

// The texel of a level `size` texels wide (or high) that a normalised
// coordinate reads along that axis as GXTexels_Sample reads a level, nearest
// or bilinear, wrapped: -1 where a bilinear read there weighs the next texel
// too (its fraction is not zero).
int GXTexels_AxisTexel(f32 coord, int size, u32 wrap, bool linear);

// Encodes a rectangle of pixels into a texture-copy format (GX_TF_* or
// GX_CTF_*) in the tiled layout: `rgba` is width * height RGBA8 and `depth`
// width * height 24-bit depths (read by the depth formats: Z8 keeps the top
// 8 bits, Z8M the middle 8, Z16 the top 16). The intensity formats take the
// colour's luma (0.299 R + 0.587 G + 0.114 B, as the texture tool does); the
// padding of partial tiles is zeroed. Returns the bytes written, 0 for a
// format it cannot write or a missing input.
u32 GXTexels_Encode(const u8* rgba, const u32* depth, u16 width, u16 height, u32 format, u8* dst);

// The level GXTexels_DecodeLevel gives for `sampleFormat` over the image
// GXTexels_Encode writes in `copyFormat` from the same pixels, made straight
// from the pixels: a texture copy's texels without decoding them again. Made
// for the copy formats whose texels a texture reads back whole (RGBA8 and
// Z24X8 read as either, and the 8-bit formats read as any 8-bit one); false,
// with `out` untouched, for any other pair, a missing input or a side of 0 or
// past GXTEXELS_MAX_SIDE.
bool GXTexels_CopyDecoded(const u8* rgba, const u32* depth, u16 width, u16 height, u32 copyFormat, u32 sampleFormat,
                          GXTexelLevel* out);

// The half-size box filter of a mip-mapped texture copy: each output pixel the
// rounded mean of a 2 by 2 block of `rgba` (width * height RGBA8). `out` gets
// max(1, width / 2) * max(1, height / 2) pixels; a side of 1 repeats its
// edge.
void GXTexels_BoxHalve(const u8* rgba, u16 width, u16 height, u8* out);
