// Texture images as the software rasteriser reads them: a small header picks
// the texture object (format, size, mip chain, wrap and filters) and its
// lookup table, the rest is the table's entries and then the image. Inputs
// whose image is shorter than the object needs are passed over, as a loader
// refuses them; the others are built and sampled at levels of detail and
// coordinates taken from the input.
//
//   0  format (an index into the formats below)
//   1  width - 1, low byte     2  height - 1, low byte
//   3  bits 0-1: width - 1 high bits, bits 2-3: height - 1 high bits, bit 4: mip chain
//   4  wrap s (bits 0-1), wrap t (bits 2-3), lookup-table format (bits 4-5)
//   5  minification filter (low nibble), magnification filter (high nibble)
//   6  largest level of detail, in quarters;  7  lod bias, signed eighths
//   8  lookup-table entries, low byte;  9  high byte
//   10 the entries (2 bytes each), then the image
#include <cstddef>
#include <cstdint>

#include "platform/GXTexels.h"

namespace {

const u32 kFormats[] = {GX_TF_I4,   GX_TF_I8,  GX_TF_IA4,    GX_TF_IA8,   GX_TF_RGB565, GX_TF_RGB5A3,
                        GX_TF_RGBA8, GX_TF_C4, GX_TF_C8,     GX_TF_C14X2, GX_TF_CMPR,   GX_TF_Z8,
                        GX_TF_Z16,  GX_TF_Z24X8, GX_CTF_R8,  GX_CTF_A8,   GX_CTF_Z8M,   0x7};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    u32 format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
    u16 width = (u16)(1 + (data[1] | (data[3] & 3) << 8));
    u16 height = (u16)(1 + (data[2] | ((data[3] >> 2) & 3) << 8));
    u8 mipmap = (data[3] >> 4) & 1;
    f32 maxLod = data[6] / 4.0f;
    u32 entries = data[8] | (u32)data[9] << 8;
    size_t at = 10;
    if ((size - at) / 2 < entries) return 0;
    const u8* lut = data + at;
    at += (size_t)entries * 2;
    u32 need = GXGetTexBufferSize(width, height, format, mipmap, (u8)maxLod);
    if (size - at < need) return 0;

    GXTexObj obj;
    GXInitTexObj(&obj, (void*)(data + at), width, height, format, data[4] & 3, (data[4] >> 2) & 3, mipmap);
    GXInitTexObjLOD(&obj, data[5] & 0xF, data[5] >> 4, 0.0f, maxLod, (s8)data[7] / 8.0f, 0, 0, GX_ANISO_1);
    GXTlutObj tlut;
    GXInitTlutObj(&tlut, (void*)lut, (data[4] >> 4) & 3, (u16)entries);
    GXTexels texels;
    if (!GXTexels_Build(obj, &tlut, &texels)) return 0;
    u8 out[4];
    for (size_t i = 0; i + 3 <= size && i < 96; i += 3) {
        f32 s = ((s8)data[i] / 32.0f), t = ((s8)data[i + 1] / 32.0f), lod = (s8)data[i + 2] / 16.0f;
        GXTexels_Sample(texels, s, t, lod, out);
    }
    return 0;
}
