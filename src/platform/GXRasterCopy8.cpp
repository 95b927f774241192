// The copies' work eight pixels at a time, in AVX2 lanes: the display copy's
// lines (the vertical filter and the conversion to YCbCr of GXRasterCopy.cpp,
// FilterLine then LineToYuv, each 128-bit half working four pixels exactly as
// the four-pixel loops there do, so the bytes are the same) and the half-size
// box filter of a mip-mapped texture copy (GXTexels_BoxHalve's sums, eight
// output pixels at a time). Compiled for AVX2 (CMakeLists.txt) and called only
// where the processor has it; this file includes no header with inline code
// the other files share, so none of it is compiled here for AVX2.
#include <cstring>

#include "platform/GXRasterSpan.h"

namespace raster {

u32 DisplayLine8(const u32* a, const u32* m, const u32* b, u32 width, int wAbove, int wMid, int wBelow, u8* out) {
    const __m256i zero = _mm256_setzero_si256();
    // The filter: (above, at) pairs of 16-bit weights, and (below, 0).
    const __m256i wAm = _mm256_set1_epi32((int)((u32)wAbove | (u32)wMid << 16));
    const __m256i wB = _mm256_set1_epi32(wBelow);
    const __m256i round = _mm256_set1_epi32(32), alpha = _mm256_set1_epi32((int)0xFF000000u);
    // The conversion's weights and sums.
    const __m256i lumaW = _mm256_setr_epi16(66, 129, 25, 0, 66, 129, 25, 0, 66, 129, 25, 0, 66, 129, 25, 0);
    const __m256i chromaW = _mm256_setr_epi16(-38, -74, 112, 0, 112, -94, -18, 0, -38, -74, 112, 0, 112, -94, -18, 0);
    const __m256i lumaAdd = _mm256_set1_epi32(128 + 4096), chromaAdd = _mm256_set1_epi32(128);
    const __m256i one = _mm256_set1_epi16(1), evens = _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0);
    // A pair's Y0, Cb, Y1, Cr in 32-bit lanes, from its two pixels' 16-bit channels.
    auto pair = [&](__m256i p) {
        __m256i y = _mm256_madd_epi16(p, lumaW);
        y = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(y, _mm256_srli_epi64(y, 32)), lumaAdd), 8);
        const __m256i mean = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(p, _mm256_srli_si256(p, 8)), one), 1);
        __m256i c = _mm256_madd_epi16(_mm256_unpacklo_epi64(mean, mean), chromaW);
        c = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(c, _mm256_srli_epi64(c, 32)), chromaAdd), 8);
        c = _mm256_add_epi32(c, chromaAdd);
        return _mm256_or_si256(_mm256_and_si256(y, evens), _mm256_slli_epi64(c, 32));
    };
    u32 x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i va = _mm256_loadu_si256((const __m256i*)(a + x)), vm = _mm256_loadu_si256((const __m256i*)(m + x));
        const __m256i vb = _mm256_loadu_si256((const __m256i*)(b + x));
        __m256i half[2];
        for (int h = 0; h < 2; h++) {
            const __m256i a16 = h ? _mm256_unpackhi_epi8(va, zero) : _mm256_unpacklo_epi8(va, zero);
            const __m256i m16 = h ? _mm256_unpackhi_epi8(vm, zero) : _mm256_unpacklo_epi8(vm, zero);
            const __m256i b16 = h ? _mm256_unpackhi_epi8(vb, zero) : _mm256_unpacklo_epi8(vb, zero);
            __m256i sums[2];
            for (int p = 0; p < 2; p++) {
                const __m256i am = p ? _mm256_unpackhi_epi16(a16, m16) : _mm256_unpacklo_epi16(a16, m16);
                const __m256i b0 = p ? _mm256_unpackhi_epi16(b16, zero) : _mm256_unpacklo_epi16(b16, zero);
                const __m256i v = _mm256_add_epi32(_mm256_madd_epi16(am, wAm), _mm256_madd_epi16(b0, wB));
                sums[p] = _mm256_srai_epi32(_mm256_add_epi32(v, round), 6);
            }
            half[h] = _mm256_packs_epi32(sums[0], sums[1]);
        }
        // Eight filtered pixels, four in each half, in order.
        const __m256i v = _mm256_or_si256(_mm256_packus_epi16(half[0], half[1]), alpha);
        const __m256i words = _mm256_packs_epi32(pair(_mm256_unpacklo_epi8(v, zero)), pair(_mm256_unpackhi_epi8(v, zero)));
        // Each half's eight bytes (its four pixels), brought together.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128((__m128i*)(out + (size_t)x * 2), _mm256_castsi256_si128(bytes));
    }
    return x;
}

void BoxHalve8(const u8* rgba, u16 width, u16 height, u8* out) {
    const u32 hw = width / 2u, hh = height > 1 ? height / 2u : 1;
    const __m256i zero = _mm256_setzero_si256(), two = _mm256_set1_epi16(2);
    for (u32 y = 0; y < hh; y++) {
        const u32 y0 = 2 * y, y1 = 2 * y + 1 < height ? 2 * y + 1 : height - 1u;
        const u8* a = rgba + (size_t)y0 * width * 4;
        const u8* b = rgba + (size_t)y1 * width * 4;
        u8* o = out + (size_t)y * hw * 4;
        u32 x = 0;
        for (; x + 8 <= hw; x += 8) {
            __m256i quads[2];
            for (int h = 0; h < 2; h++) {
                const __m256i pa = _mm256_loadu_si256((const __m256i*)(a + (size_t)(2 * x + 8 * h) * 4));
                const __m256i pb = _mm256_loadu_si256((const __m256i*)(b + (size_t)(2 * x + 8 * h) * 4));
                // In each half, columns 2i and 2i + 1 of both lines: each 16-bit lane a channel.
                const __m256i lo = _mm256_add_epi16(_mm256_unpacklo_epi8(pa, zero), _mm256_unpacklo_epi8(pb, zero));
                const __m256i hi = _mm256_add_epi16(_mm256_unpackhi_epi8(pa, zero), _mm256_unpackhi_epi8(pb, zero));
                const __m256i sums = _mm256_unpacklo_epi64(_mm256_add_epi16(lo, _mm256_srli_si256(lo, 8)),
                                                           _mm256_add_epi16(hi, _mm256_srli_si256(hi, 8)));
                quads[h] = _mm256_srli_epi16(_mm256_add_epi16(sums, two), 2);
            }
            // Output pixels 0-1 and 4-5 in the low half, 2-3 and 6-7 in the high: put in order.
            const __m256i bytes = _mm256_packus_epi16(quads[0], quads[1]);
            _mm256_storeu_si256((__m256i*)(o + (size_t)x * 4), _mm256_permute4x64_epi64(bytes, _MM_SHUFFLE(3, 1, 2, 0)));
        }
        for (; x < hw; x++) {
            u32 p[4];
            memcpy(&p[0], a + (size_t)2 * x * 4, 4);
            memcpy(&p[1], a + (size_t)2 * x * 4 + 4, 4);
            memcpy(&p[2], b + (size_t)2 * x * 4, 4);
            memcpy(&p[3], b + (size_t)2 * x * 4 + 4, 4);
            const u32 m = 0x00FF00FFu;
            const u32 rb = ((p[0] & m) + (p[1] & m) + (p[2] & m) + (p[3] & m) + 0x00020002u) >> 2 & m;
            const u32 ag = ((p[0] >> 8 & m) + (p[1] >> 8 & m) + (p[2] >> 8 & m) + (p[3] >> 8 & m) + 0x00020002u) << 6 & ~m;
            const u32 v = rb | ag;
            memcpy(o + (size_t)x * 4, &v, 4);
        }
    }
}

}  // namespace raster
