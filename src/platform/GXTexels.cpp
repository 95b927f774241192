// Texel decoding, sampling and encoding for the software rasteriser.
//
// Images are decoded once, when a texture is built, into plain RGBA8 levels;
// sampling then only wraps coordinates, reads texels and blends them in fixed
// point. Every level of an image is laid out in tiles (8 by 8 for the 4-bit
// formats, 8 by 4 for the 8-bit ones, 4 by 4 for the 16- and 32-bit ones) of
// 32 bytes, RGBA8 and Z24X8 in 64-byte tiles whose first half holds the
// alpha/red pairs and second half the green/blue pairs; sides are padded to
// whole tiles and mip levels follow each other.
#include "platform/GXTexels.h"

#include <emmintrin.h>

#include <cstring>

#include "platform/ByteOrder.h"

namespace {

// ---- colour conversions ---------------------------------------------------------

inline u8 Expand3(u32 v) { return (u8)((v << 5) | (v << 2) | (v >> 1)); }
inline u8 Expand4(u32 v) { return (u8)(v * 0x11); }
inline u8 Expand5(u32 v) { return (u8)((v << 3) | (v >> 2)); }
inline u8 Expand6(u32 v) { return (u8)((v << 2) | (v >> 4)); }

inline void Put(u8* d, u8 r, u8 g, u8 b, u8 a) {
    d[0] = r;
    d[1] = g;
    d[2] = b;
    d[3] = a;
}

inline void PutRGB565(u16 v, u8* d) { Put(d, Expand5(v >> 11), Expand6((v >> 5) & 0x3F), Expand5(v & 0x1F), 0xFF); }

// Opaque texels (top bit set) are RGB555; the others A3 RGB444.
inline void PutRGB5A3(u16 v, u8* d) {
    if (v & 0x8000)
        Put(d, Expand5((v >> 10) & 0x1F), Expand5((v >> 5) & 0x1F), Expand5(v & 0x1F), 0xFF);
    else
        Put(d, Expand4((v >> 8) & 0xF), Expand4((v >> 4) & 0xF), Expand4(v & 0xF), Expand3((v >> 12) & 7));
}

// Alpha in the high byte, intensity in the low one.
inline void PutIA8(u16 v, u8* d) {
    u8 i = (u8)v;
    Put(d, i, i, i, (u8)(v >> 8));
}

inline void PutI(u8 i, u8* d) { Put(d, i, i, i, i); }

// The intensity of a colour, as the texture tool computes it.
inline u8 Luma(const u8* p) { return (u8)((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000); }

inline u16 EncodeRGB565(const u8* p) { return (u16)((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3)); }

// As the texture tool encodes: fully opaque pixels keep five bits a channel.
inline u16 EncodeRGB5A3(const u8* p) {
    if (p[3] == 0xFF) return (u16)(0x8000 | (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
    return (u16)((p[3] >> 5) << 12 | (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
}

// A lookup table's entries; indices past its end read as transparent black.
struct Lut {
    const u8* data;
    u32 format;
    u32 entries;

    void Put(u32 index, u8* d) const {
        if (!data || index >= entries) {
            ::Put(d, 0, 0, 0, 0);
            return;
        }
        u16 v = ReadBE16(data + 2 * index);
        if (format == GX_TL_IA8)
            PutIA8(v, d);
        else if (format == GX_TL_RGB565)
            PutRGB565(v, d);
        else
            PutRGB5A3(v, d);
    }
};

// One texel of a CMPR tile: four 4 by 4 blocks (top left, top right, bottom
// left, bottom right) of two RGB565 end colours and 2-bit indices, a byte a
// row, leftmost texel in the top bits.
void PutCMPR(const u8* tile, u32 k, u8* d) {
    u32 x = k & 7, y = k >> 3;
    const u8* b = tile + ((y >> 2) * 2 + (x >> 2)) * 8;
    u16 c0 = ReadBE16(b), c1 = ReadBE16(b + 2);
    u32 index = (b[4 + (y & 3)] >> (6 - 2 * (x & 3))) & 3;
    u8 e0[4], e1[4];
    PutRGB565(c0, e0);
    PutRGB565(c1, e1);
    switch (index) {
        case 0:
            memcpy(d, e0, 4);
            return;
        case 1:
            memcpy(d, e1, 4);
            return;
        case 2:
            if (c0 > c1)
                Put(d, (u8)((2 * e0[0] + e1[0]) / 3), (u8)((2 * e0[1] + e1[1]) / 3), (u8)((2 * e0[2] + e1[2]) / 3),
                    0xFF);
            else
                Put(d, (u8)((e0[0] + e1[0]) / 2), (u8)((e0[1] + e1[1]) / 2), (u8)((e0[2] + e1[2]) / 2), 0xFF);
            return;
        default:
            if (c0 > c1)
                Put(d, (u8)((e0[0] + 2 * e1[0]) / 3), (u8)((e0[1] + 2 * e1[1]) / 3), (u8)((e0[2] + 2 * e1[2]) / 3),
                    0xFF);
            else
                Put(d, 0, 0, 0, 0);
            return;
    }
}

// ---- tiles ----------------------------------------------------------------------------

// Calls texel(tile, k, i) for every texel inside the image: k its place in
// its tile (row by row), i its place in the image. Tiles of the padding are
// skipped over; texels of a tile that lie past the image's edge are not
// visited.
template <u32 TW, u32 TH, class P, class F>
void ForEachTexel(P* tiles, u32 tileBytes, u32 width, u32 height, F texel) {
    for (u32 ty = 0; ty < height; ty += TH)
        for (u32 tx = 0; tx < width; tx += TW) {
            u32 rows = height - ty < TH ? height - ty : TH;
            u32 cols = width - tx < TW ? width - tx : TW;
            for (u32 y = 0; y < rows; y++)
                for (u32 x = 0; x < cols; x++) texel(tiles, y * TW + x, (size_t)(ty + y) * width + tx + x);
            tiles += tileBytes;
        }
}

template <u32 TW, u32 TH, class F>
void DecodeTiles(const u8* image, u32 tileBytes, u32 width, u32 height, u8* out, F texel) {
    ForEachTexel<TW, TH>(image, tileBytes, width, height,
                         [&](const u8* tile, u32 k, size_t i) { texel(tile, k, out + i * 4); });
}

// RGBA8 tiles of whole 4 by 4 blocks, a row of four texels at a time: the
// alpha/red pairs of a row are 8 bytes of the tile's first half, its
// green/blue pairs 8 bytes of the second (the layout the texel loops above
// write and read one byte at a time). Words are RGBA8, red lowest.
inline __m128i SignExtend16(__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }

// `load(i)` gives the four RGBA8 words of pixels i .. i + 3 (the depth
// formats make theirs from depths).
template <class L>
void EncodeRGBA8Tiles(u32 width, u32 height, u8* dst, L load) {
    const __m128i low = _mm_set1_epi32(0xFF), pair = _mm_set1_epi32(0xFFFF);
    for (u32 ty = 0; ty < height; ty += 4)
        for (u32 tx = 0; tx < width; tx += 4, dst += 64)
            for (u32 y = 0; y < 4; y++) {
                const __m128i p = load((size_t)(ty + y) * width + tx);
                // (a | r << 8) and (g | b << 8) of each texel, packed to 16 bits.
                const __m128i ar = _mm_or_si128(_mm_srli_epi32(p, 24), _mm_slli_epi32(_mm_and_si128(p, low), 8));
                const __m128i gb = _mm_and_si128(_mm_srli_epi32(p, 8), pair);
                const __m128i both = _mm_packs_epi32(SignExtend16(ar), SignExtend16(gb));
                _mm_storel_epi64((__m128i*)(dst + 8 * y), both);
                _mm_storel_epi64((__m128i*)(dst + 32 + 8 * y), _mm_unpackhi_epi64(both, both));
            }
}

// 8-bit formats in tiles of whole 8 by 4 blocks: `load(i)` gives the texel
// bytes of pixels i .. i + 3 in the low byte of four 32-bit lanes.
template <class L>
void Encode8Tiles(u32 width, u32 height, u8* dst, L load) {
    for (u32 ty = 0; ty < height; ty += 4)
        for (u32 tx = 0; tx < width; tx += 8, dst += 32)
            for (u32 y = 0; y < 4; y++) {
                const size_t i = (size_t)(ty + y) * width + tx;
                const __m128i words = _mm_packs_epi32(load(i), load(i + 4));
                _mm_storel_epi64((__m128i*)(dst + 8 * y), _mm_packus_epi16(words, words));
            }
}

// A depth as the Z24X8 texel decodes: its bytes high to low in red, green
// and blue, alpha 255.
inline u32 DepthTexel(u32 z) { return 0xFF000000u | __builtin_bswap32(z << 8); }

// The same for four depths at a time.
inline __m128i DepthTexels(__m128i z) {
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i r = _mm_and_si128(_mm_srli_epi32(z, 16), byte), g = _mm_and_si128(_mm_srli_epi32(z, 8), byte);
    const __m128i b = _mm_slli_epi32(_mm_and_si128(z, byte), 16);
    return _mm_or_si128(_mm_or_si128(r, _mm_slli_epi32(g, 8)), _mm_or_si128(b, _mm_set1_epi32((int)0xFF000000u)));
}

void DecodeRGBA8Tiles(const u8* tiles, u32 width, u32 height, u8* rgba) {
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi32(0xFF);
    for (u32 ty = 0; ty < height; ty += 4)
        for (u32 tx = 0; tx < width; tx += 4, tiles += 64)
            for (u32 y = 0; y < 4; y++) {
                const __m128i ar = _mm_unpacklo_epi16(_mm_loadl_epi64((const __m128i*)(tiles + 8 * y)), zero);
                const __m128i gb = _mm_unpacklo_epi16(_mm_loadl_epi64((const __m128i*)(tiles + 32 + 8 * y)), zero);
                const __m128i p = _mm_or_si128(_mm_or_si128(_mm_srli_epi32(ar, 8), _mm_slli_epi32(gb, 8)),
                                               _mm_slli_epi32(_mm_and_si128(ar, low), 24));
                _mm_storeu_si128((__m128i*)(rgba + ((size_t)(ty + y) * width + tx) * 4), p);
            }
}

bool IsColourIndex(u32 format) { return format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2; }

// ---- sampling -----------------------------------------------------------------------------

// Blends two packed RGBA8 texels, two channels at a time: f is the weight of
// b out of 256.
inline u32 Lerp(u32 a, u32 b, u32 f) {
    u32 g = 256 - f;
    u32 rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    u32 ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u) & 0xFF00FF00u;
    return rb | ag;
}

// A texel index outside 0 .. size - 1 brought back in by the wrap mode.
inline int WrapOutside(int x, int size, u32 mode) {
    bool pow2 = (size & (size - 1)) == 0;
    if (mode == GX_REPEAT) {
        if (pow2) return x & (size - 1);
        x %= size;
        return x < 0 ? x + size : x;
    }
    if (mode == GX_MIRROR) {
        int period = 2 * size;
        if (pow2) {
            x &= period - 1;
        } else {
            x %= period;
            if (x < 0) x += period;
        }
        return x < size ? x : period - 1 - x;
    }
    return x < 0 ? 0 : size - 1;
}

inline int Wrap(int x, int size, u32 mode) { return (unsigned)x < (unsigned)size ? x : WrapOutside(x, size, mode); }

// The two neighbouring texels x0 and x0 + 1, wrapped.
inline void WrapPair(int x0, int size, u32 mode, int* a, int* b) {
    if ((unsigned)x0 < (unsigned)(size - 1)) {
        *a = x0;
        *b = x0 + 1;
    } else {
        *a = Wrap(x0, size, mode);
        *b = Wrap(x0 + 1, size, mode);
    }
}

inline u32 Load(const u8* p) {
    u32 c;
    memcpy(&c, p, 4);
    return c;
}

// A normalised coordinate in 1/256ths of a texel, less half a texel (so that
// texel centres fall on whole numbers): the texel index in the high bits and
// the blend fraction in the low 8. Worked in double precision, offset to stay
// positive so that truncation floors; far-out coordinates are pinned.
inline int Fixed(f32 coord, int size) {
    const f64 offset = 1073741824.0;  // 2^30
    f64 v = (f64)coord * (f64)(size * 256) - 128.0 + offset;
    v = v > 0.0 ? v : 0.0;  // NaN too
    v = v < 2.0 * offset - 1.0 ? v : 2.0 * offset - 1.0;
    return (int)((u32)v - (u32)offset);
}

// Inlined into each filter's path so that the filter choice folds away.
__attribute__((always_inline)) inline u32 SampleLevel(const GXTexels& tex, const GXTexelLevel& l, f32 s, f32 t,
                                                      bool linear) {
    const int w = l.width, h = l.height;
    const u8* base = l.rgba.data();
    if (!linear) {
        int x = Wrap((Fixed(s, w) + 128) >> 8, w, tex.wrapS);
        int y = Wrap((Fixed(t, h) + 128) >> 8, h, tex.wrapT);
        return Load(base + ((size_t)y * w + x) * 4);
    }
    int u = Fixed(s, w), v = Fixed(t, h);
    int xa, xb, ya, yb;
    WrapPair(u >> 8, w, tex.wrapS, &xa, &xb);
    WrapPair(v >> 8, h, tex.wrapT, &ya, &yb);
    const u32 fx = (u32)u & 0xFF, fy = (u32)v & 0xFF;
    const u8* row0 = base + (size_t)ya * w * 4;
    const u8* row1 = base + (size_t)yb * w * 4;
    u32 c00 = Load(row0 + xa * 4), c10 = Load(row0 + xb * 4);
    u32 c01 = Load(row1 + xa * 4), c11 = Load(row1 + xb * 4);
    // The four weights add up to 256, so each 16-bit lane holds its sum.
    u32 w11 = (fx * fy + 128) >> 8, w10 = fx - w11, w01 = fy - w11, w00 = 256 - fx - fy + w11;
    const u32 m = 0x00FF00FFu;
    u32 rb = ((c00 & m) * w00 + (c10 & m) * w10 + (c01 & m) * w01 + (c11 & m) * w11 + 0x00800080u) >> 8;
    u32 ag = ((c00 >> 8) & m) * w00 + ((c10 >> 8) & m) * w10 + ((c01 >> 8) & m) * w01 + ((c11 >> 8) & m) * w11 +
             0x00800080u;
    return (rb & m) | (ag & ~m);
}

}  // namespace

bool GXTexels_DecodeLevel(const u8* image, u32 format, u16 width, u16 height, const u8* tlut, u32 tlutFormat,
                          u32 tlutEntries, GXTexelLevel* out) {
    if (!image || !out || width == 0 || height == 0 || width > GXTEXELS_MAX_SIDE || height > GXTEXELS_MAX_SIDE)
        return false;
    if (IsColourIndex(format) && tlutFormat != GX_TL_IA8 && tlutFormat != GX_TL_RGB565 && tlutFormat != GX_TL_RGB5A3)
        return false;
    out->width = width;
    out->height = height;
    out->rgba.resize((size_t)width * height * 4);
    u8* d = out->rgba.data();
    const Lut lut = {tlut, tlutFormat, tlut ? tlutEntries : 0};
    switch (format) {
        case GX_TF_I4:
            DecodeTiles<8, 8>(image, 32, width, height, d, [](const u8* t, u32 k, u8* o) {
                u8 n = (t[k >> 1] >> ((k & 1) ? 0 : 4)) & 0xF;
                PutI(Expand4(n), o);
            });
            return true;
        case GX_TF_I8:
        case GX_TF_Z8:
        case GX_CTF_R8:
        case GX_CTF_A8:
        case GX_CTF_Z8M:
            DecodeTiles<8, 4>(image, 32, width, height, d, [](const u8* t, u32 k, u8* o) { PutI(t[k], o); });
            return true;
        case GX_TF_IA4:
            DecodeTiles<8, 4>(image, 32, width, height, d, [](const u8* t, u32 k, u8* o) {
                u8 i = Expand4(t[k] & 0xF);
                Put(o, i, i, i, Expand4(t[k] >> 4));
            });
            return true;
        case GX_TF_IA8:
            DecodeTiles<4, 4>(image, 32, width, height, d,
                              [](const u8* t, u32 k, u8* o) { PutIA8(ReadBE16(t + 2 * k), o); });
            return true;
        case GX_TF_RGB565:
            DecodeTiles<4, 4>(image, 32, width, height, d,
                              [](const u8* t, u32 k, u8* o) { PutRGB565(ReadBE16(t + 2 * k), o); });
            return true;
        case GX_TF_RGB5A3:
            DecodeTiles<4, 4>(image, 32, width, height, d,
                              [](const u8* t, u32 k, u8* o) { PutRGB5A3(ReadBE16(t + 2 * k), o); });
            return true;
        case GX_TF_Z16:
            DecodeTiles<4, 4>(image, 32, width, height, d, [](const u8* t, u32 k, u8* o) {
                Put(o, t[2 * k], t[2 * k + 1], 0, 0xFF);
            });
            return true;
        case GX_TF_RGBA8:
        case GX_TF_Z24X8:
            if (width % 4 == 0 && height % 4 == 0) {
                DecodeRGBA8Tiles(image, width, height, d);
                return true;
            }
            DecodeTiles<4, 4>(image, 64, width, height, d, [](const u8* t, u32 k, u8* o) {
                Put(o, t[2 * k + 1], t[32 + 2 * k], t[33 + 2 * k], t[2 * k]);
            });
            return true;
        case GX_TF_CMPR:
            DecodeTiles<8, 8>(image, 32, width, height, d, PutCMPR);
            return true;
        case GX_TF_C4:
            DecodeTiles<8, 8>(image, 32, width, height, d, [&lut](const u8* t, u32 k, u8* o) {
                lut.Put((t[k >> 1] >> ((k & 1) ? 0 : 4)) & 0xF, o);
            });
            return true;
        case GX_TF_C8:
            DecodeTiles<8, 4>(image, 32, width, height, d, [&lut](const u8* t, u32 k, u8* o) { lut.Put(t[k], o); });
            return true;
        case GX_TF_C14X2:
            DecodeTiles<4, 4>(image, 32, width, height, d,
                              [&lut](const u8* t, u32 k, u8* o) { lut.Put(ReadBE16(t + 2 * k) & 0x3FFF, o); });
            return true;
        default:
            out->width = out->height = 0;
            out->rgba.clear();
            return false;
    }
}

bool GXTexels_Build(const GXTexObj& obj, const GXTlutObj* tlut, GXTexels* out) {
    out->wrapS = obj.wrapS;
    out->wrapT = obj.wrapT;
    out->minFilter = obj.minFilter;
    out->magFilter = obj.magFilter;
    out->minLod = obj.minLod;
    out->maxLod = obj.maxLod;
    out->lodBias = obj.lodBias;
    const u8* image = (const u8*)obj.image;
    u32 w = obj.width, h = obj.height;
    if (!image || w == 0 || h == 0 || w > GXTEXELS_MAX_SIDE || h > GXTEXELS_MAX_SIDE) {
        out->levels.clear();
        return false;
    }
    // The image holds the levels up to the object's largest level of detail
    // (whole levels only: a fractional maximum never reads past them).
    u32 count = 1;
    if (obj.mipmap) count += obj.maxLod >= 1.0f ? (u32)(obj.maxLod < 16.0f ? obj.maxLod : 16.0f) : 0;
    const u8* lut = tlut ? (const u8*)tlut->lut : nullptr;
    u32 lutFormat = tlut ? tlut->format : (u32)GX_TL_RGB5A3;
    u32 lutEntries = tlut ? tlut->entries : 0;
    out->levels.resize(count);
    for (u32 i = 0; i < count; i++) {
        if (!GXTexels_DecodeLevel(image, obj.format, (u16)w, (u16)h, lut, lutFormat, lutEntries, &out->levels[i])) {
            out->levels.clear();
            return false;
        }
        image += GXGetTexBufferSize((u16)w, (u16)h, obj.format, 0, 0);
        if (w == 1 && h == 1) {
            out->levels.resize(i + 1);
            break;
        }
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return true;
}

int GXTexels_AxisTexel(f32 coord, int size, u32 wrap, bool linear) {
    const int u = Fixed(coord, size);
    if (!linear) return Wrap((u + 128) >> 8, size, wrap);
    return (u & 0xFF) ? -1 : Wrap(u >> 8, size, wrap);
}

void GXTexels_Sample(const GXTexels& tex, f32 s, f32 t, f32 lod, u8 out[4]) {
    const size_t n = tex.levels.size();
    if (n == 0) {
        Put(out, 0xFF, 0xFF, 0xFF, 0xFF);
        return;
    }
    f32 l = lod + tex.lodBias;
    if (!(l >= tex.minLod)) l = tex.minLod;
    if (l > tex.maxLod) l = tex.maxLod;
    u32 c;
    if (!(l > 0.0f)) {
        // Magnified: the base level, filtered by the magnification mode.
        c = SampleLevel(tex, tex.levels[0], s, t, tex.magFilter != GX_NEAR);
    } else {
        const f32 top = (f32)(n - 1);
        if (l > top) l = top;
        switch (tex.minFilter) {
            case GX_NEAR:
            case GX_LINEAR:
                c = SampleLevel(tex, tex.levels[0], s, t, tex.minFilter == GX_LINEAR);
                break;
            case GX_NEAR_MIP_NEAR:
            case GX_LIN_MIP_NEAR:
                c = SampleLevel(tex, tex.levels[(int)(l + 0.5f)], s, t, tex.minFilter == GX_LIN_MIP_NEAR);
                break;
            default: {
                bool linear = tex.minFilter != GX_NEAR_MIP_LIN;
                int i = (int)l;
                u32 f = (u32)((l - (f32)i) * 256.0f + 0.5f);
                c = SampleLevel(tex, tex.levels[i], s, t, linear);
                if (f > 0 && (size_t)i + 1 < n) c = Lerp(c, SampleLevel(tex, tex.levels[i + 1], s, t, linear), f);
                break;
            }
        }
    }
    memcpy(out, &c, 4);
}

u32 GXTexels_Encode(const u8* rgba, const u32* depth, u16 width, u16 height, u32 format, u8* dst) {
    if (!dst || width == 0 || height == 0) return 0;
    bool depthFormat = format == GX_TF_Z8 || format == GX_TF_Z16 || format == GX_TF_Z24X8 || format == GX_CTF_Z8M;
    if (depthFormat ? !depth : !rgba) return 0;
    if (!depthFormat && format != GX_TF_RGBA8 && format != GX_TF_RGB565 && format != GX_TF_RGB5A3 &&
        format != GX_TF_IA8 && format != GX_TF_I8 && format != GX_CTF_R8 && format != GX_CTF_A8 &&
        format != GX_TF_IA4 && format != GX_TF_I4)
        return 0;
    const u32 bytes = GXGetTexBufferSize(width, height, format, 0, 0);
    const u32 w = width, h = height;
    // Images of whole tiles in the formats with a path of their own are
    // written whole, 16 bytes at a time.
    const bool eightBit = format == GX_CTF_R8 || format == GX_CTF_A8 || format == GX_TF_Z8 || format == GX_CTF_Z8M;
    if ((format == GX_TF_RGBA8 || format == GX_TF_Z24X8) && w % 4 == 0 && h % 4 == 0) {
        if (format == GX_TF_RGBA8)
            EncodeRGBA8Tiles(w, h, dst, [rgba](size_t i) { return _mm_loadu_si128((const __m128i*)(rgba + i * 4)); });
        else
            EncodeRGBA8Tiles(w, h, dst,
                             [depth](size_t i) { return DepthTexels(_mm_loadu_si128((const __m128i*)(depth + i))); });
        return bytes;
    }
    if (eightBit && w % 8 == 0 && h % 4 == 0) {
        const __m128i byte = _mm_set1_epi32(0xFF);
        if (format == GX_CTF_R8)
            Encode8Tiles(w, h, dst, [&](size_t i) {
                return _mm_and_si128(_mm_loadu_si128((const __m128i*)(rgba + i * 4)), byte);
            });
        else if (format == GX_CTF_A8)
            Encode8Tiles(w, h, dst,
                         [&](size_t i) { return _mm_srli_epi32(_mm_loadu_si128((const __m128i*)(rgba + i * 4)), 24); });
        else
            Encode8Tiles(w, h, dst, [&](size_t i) {
                const __m128i z = _mm_loadu_si128((const __m128i*)(depth + i));
                return _mm_and_si128(_mm_srli_epi32(z, format == GX_TF_Z8 ? 16 : 8), byte);
            });
        return bytes;
    }
    // Texels of the padding stay zero.
    memset(dst, 0, bytes);
    auto pixel = [rgba](size_t i) { return rgba + i * 4; };
    auto z = [depth](size_t i) { return depth[i] & 0xFFFFFF; };
    switch (format) {
        case GX_TF_RGBA8:
            ForEachTexel<4, 4>(dst, 64, w, h, [&](u8* t, u32 k, size_t i) {
                const u8* p = pixel(i);
                t[2 * k] = p[3];
                t[2 * k + 1] = p[0];
                t[32 + 2 * k] = p[1];
                t[33 + 2 * k] = p[2];
            });
            return bytes;
        case GX_TF_RGB565:
            ForEachTexel<4, 4>(dst, 32, w, h,
                               [&](u8* t, u32 k, size_t i) { WriteBE16(t + 2 * k, EncodeRGB565(pixel(i))); });
            return bytes;
        case GX_TF_RGB5A3:
            ForEachTexel<4, 4>(dst, 32, w, h,
                               [&](u8* t, u32 k, size_t i) { WriteBE16(t + 2 * k, EncodeRGB5A3(pixel(i))); });
            return bytes;
        case GX_TF_IA8:
            ForEachTexel<4, 4>(dst, 32, w, h, [&](u8* t, u32 k, size_t i) {
                t[2 * k] = pixel(i)[3];
                t[2 * k + 1] = Luma(pixel(i));
            });
            return bytes;
        case GX_TF_I8:
        case GX_CTF_R8:
        case GX_CTF_A8:
            ForEachTexel<8, 4>(dst, 32, w, h, [&](u8* t, u32 k, size_t i) {
                const u8* p = pixel(i);
                t[k] = format == GX_CTF_R8 ? p[0] : format == GX_CTF_A8 ? p[3] : Luma(p);
            });
            return bytes;
        case GX_TF_IA4:
            ForEachTexel<8, 4>(dst, 32, w, h, [&](u8* t, u32 k, size_t i) {
                t[k] = (u8)((pixel(i)[3] & 0xF0) | (Luma(pixel(i)) >> 4));
            });
            return bytes;
        case GX_TF_I4:
            ForEachTexel<8, 8>(dst, 32, w, h, [&](u8* t, u32 k, size_t i) {
                u8 n = Luma(pixel(i)) >> 4;
                t[k >> 1] |= (k & 1) ? n : (u8)(n << 4);
            });
            return bytes;
        case GX_TF_Z8:
        case GX_CTF_Z8M:
            ForEachTexel<8, 4>(dst, 32, w, h,
                               [&](u8* t, u32 k, size_t i) { t[k] = (u8)(z(i) >> (format == GX_TF_Z8 ? 16 : 8)); });
            return bytes;
        case GX_TF_Z16:
            ForEachTexel<4, 4>(dst, 32, w, h, [&](u8* t, u32 k, size_t i) { WriteBE16(t + 2 * k, (u16)(z(i) >> 8)); });
            return bytes;
        case GX_TF_Z24X8:
            ForEachTexel<4, 4>(dst, 64, w, h, [&](u8* t, u32 k, size_t i) {
                u32 v = z(i);
                t[2 * k] = 0xFF;
                t[2 * k + 1] = (u8)(v >> 16);
                t[32 + 2 * k] = (u8)(v >> 8);
                t[33 + 2 * k] = (u8)v;
            });
            return bytes;
        default:
            return 0;
    }
}

void GXTexels_BoxHalve(const u8* rgba, u16 width, u16 height, u8* out) {
    if (!rgba || !out || width == 0 || height == 0) return;
    u32 hw = width > 1 ? width / 2u : 1, hh = height > 1 ? height / 2u : 1;
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    for (u32 y = 0; y < hh; y++) {
        u32 y0 = 2 * y < height ? 2 * y : height - 1u, y1 = 2 * y + 1 < height ? 2 * y + 1 : height - 1u;
        u32 x = 0;
        // Four output pixels at a time from eight of each line, as 16-bit sums
        // (below a side of 2 the columns repeat, and go the plain way).
        for (; width > 1 && x + 4 <= hw; x += 4) {
            const __m128i* a = (const __m128i*)(rgba + ((size_t)y0 * width + 2 * x) * 4);
            const __m128i* b = (const __m128i*)(rgba + ((size_t)y1 * width + 2 * x) * 4);
            __m128i pairs[2];
            for (int h = 0; h < 2; h++) {
                const __m128i pa = _mm_loadu_si128(a + h), pb = _mm_loadu_si128(b + h);
                // Columns 2i and 2i + 1 of both lines: each 16-bit lane a channel.
                const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero));
                const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero));
                const __m128i sums = _mm_unpacklo_epi64(_mm_add_epi16(lo, _mm_srli_si128(lo, 8)),
                                                        _mm_add_epi16(hi, _mm_srli_si128(hi, 8)));
                pairs[h] = _mm_srli_epi16(_mm_add_epi16(sums, two), 2);
            }
            _mm_storeu_si128((__m128i*)(out + ((size_t)y * hw + x) * 4), _mm_packus_epi16(pairs[0], pairs[1]));
        }
        for (; x < hw; x++) {
            u32 x0 = 2 * x < width ? 2 * x : width - 1u, x1 = 2 * x + 1 < width ? 2 * x + 1 : width - 1u;
            const u32 a = Load(rgba + ((size_t)y0 * width + x0) * 4);
            const u32 b = Load(rgba + ((size_t)y0 * width + x1) * 4);
            const u32 c = Load(rgba + ((size_t)y1 * width + x0) * 4);
            const u32 d = Load(rgba + ((size_t)y1 * width + x1) * 4);
            // Two channels at a time in 16-bit fields: (sum + 2) / 4 of each.
            const u32 m = 0x00FF00FFu;
            const u32 rb = ((a & m) + (b & m) + (c & m) + (d & m) + 0x00020002u) >> 2 & m;
            const u32 ag = ((a >> 8 & m) + (b >> 8 & m) + (c >> 8 & m) + (d >> 8 & m) + 0x00020002u) << 6 & ~m;
            const u32 o = rb | ag;
            memcpy(out + ((size_t)y * hw + x) * 4, &o, 4);
        }
    }
}

bool GXTexels_CopyDecoded(const u8* rgba, const u32* depth, u16 width, u16 height, u32 copyFormat, u32 sampleFormat,
                          GXTexelLevel* out) {
    if (!out || width == 0 || height == 0 || width > GXTEXELS_MAX_SIDE || height > GXTEXELS_MAX_SIDE) return false;
    auto wide = [](u32 f) { return f == GX_TF_RGBA8 || f == GX_TF_Z24X8; };
    auto eight = [](u32 f) {
        return f == GX_TF_I8 || f == GX_CTF_R8 || f == GX_CTF_A8 || f == GX_TF_Z8 || f == GX_CTF_Z8M;
    };
    if (!(wide(copyFormat) && wide(sampleFormat)) && !(eight(copyFormat) && eight(sampleFormat))) return false;
    const bool depthFormat = copyFormat == GX_TF_Z24X8 || copyFormat == GX_TF_Z8 || copyFormat == GX_CTF_Z8M;
    if (depthFormat ? !depth : !rgba) return false;
    const size_t n = (size_t)width * height;
    out->width = width;
    out->height = height;
    out->rgba.resize(n * 4);
    u8* d = out->rgba.data();
    switch (copyFormat) {
        case GX_TF_RGBA8:
            memcpy(d, rgba, n * 4);
            return true;
        case GX_TF_Z24X8: {
            size_t i = 0;
            for (; i + 4 <= n; i += 4)
                _mm_storeu_si128((__m128i*)(d + i * 4), DepthTexels(_mm_loadu_si128((const __m128i*)(depth + i))));
            for (; i < n; i++) {
                const u32 t = DepthTexel(depth[i]);
                memcpy(d + i * 4, &t, 4);
            }
            return true;
        }
        default: {
            // An 8-bit texel reads back as intensity: the byte in every channel
            // (four texels at a time for the formats that take a byte as it stands).
            size_t i = 0;
            if (copyFormat != GX_TF_I8) {
                const __m128i byte = _mm_set1_epi32(0xFF);
                const int shift = copyFormat == GX_CTF_R8 ? 0 : copyFormat == GX_CTF_A8 ? 24 : copyFormat == GX_TF_Z8 ? 16 : 8;
                const __m128i count = _mm_cvtsi32_si128(shift);
                const bool fromDepth = copyFormat == GX_TF_Z8 || copyFormat == GX_CTF_Z8M;
                for (; i + 4 <= n; i += 4) {
                    const __m128i src = fromDepth ? _mm_loadu_si128((const __m128i*)(depth + i))
                                                  : _mm_loadu_si128((const __m128i*)(rgba + i * 4));
                    __m128i v = _mm_and_si128(_mm_srl_epi32(src, count), byte);
                    v = _mm_or_si128(v, _mm_slli_epi32(v, 8));
                    _mm_storeu_si128((__m128i*)(d + i * 4), _mm_or_si128(v, _mm_slli_epi32(v, 16)));
                }
            }
            for (; i < n; i++) {
                const u8* p = rgba ? rgba + i * 4 : nullptr;
                u8 v;
                switch (copyFormat) {
                    case GX_TF_I8:
                        v = Luma(p);
                        break;
                    case GX_CTF_R8:
                        v = p[0];
                        break;
                    case GX_CTF_A8:
                        v = p[3];
                        break;
                    case GX_TF_Z8:
                        v = (u8)(depth[i] >> 16);
                        break;
                    default:
                        v = (u8)(depth[i] >> 8);
                        break;
                }
                const u32 t = v * 0x01010101u;
                memcpy(d + i * 4, &t, 4);
            }
            return true;
        }
    }
}
