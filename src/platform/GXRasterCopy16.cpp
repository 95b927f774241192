// The copies' work sixteen pixels at a time, in AVX-512 lanes: the display
// copy's lines and the half-size box filter of a mip-mapped texture copy,
// each 128-bit quarter working as a 128-bit half of the eight-pixel routines
// in GXRasterCopy8.cpp does (and so as the four-pixel loops of
// GXRasterCopy.cpp do), so the bytes are the same. Compiled for AVX-512
// (CMakeLists.txt) and called only where the processor has it; like
// GXRasterCopy8.cpp it includes no header with inline code the other files
// share.
#include "platform/GXRasterSpan.h"

namespace raster {

u32 DisplayLine16(const u32* a, const u32* m, const u32* b, u32 width, int wAbove, int wMid, int wBelow, u8* out) {
    const __m512i zero = _mm512_setzero_si512();
    // The filter: (above, at) pairs of 16-bit weights, and (below, 0).
    const __m512i wAm = _mm512_set1_epi32((int)((u32)wAbove | (u32)wMid << 16));
    const __m512i wB = _mm512_set1_epi32(wBelow);
    const __m512i round = _mm512_set1_epi32(32), alpha = _mm512_set1_epi32((int)0xFF000000u);
    // The conversion's weights (the same in each quarter) and sums.
    const __m512i lumaW = _mm512_broadcast_i32x4(_mm_setr_epi16(66, 129, 25, 0, 66, 129, 25, 0));
    const __m512i chromaW = _mm512_broadcast_i32x4(_mm_setr_epi16(-38, -74, 112, 0, 112, -94, -18, 0));
    const __m512i lumaAdd = _mm512_set1_epi32(128 + 4096), chromaAdd = _mm512_set1_epi32(128);
    const __m512i one = _mm512_set1_epi16(1), evens = _mm512_set1_epi64(0xFFFFFFFFll);
    // The first eight bytes of each quarter, in order.
    const __m512i firsts = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    // A pair's Y0, Cb, Y1, Cr in 32-bit lanes, from its two pixels' 16-bit channels.
    auto pair = [&](__m512i p) {
        __m512i y = _mm512_madd_epi16(p, lumaW);
        y = _mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(y, _mm512_srli_epi64(y, 32)), lumaAdd), 8);
        const __m512i mean = _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(p, _mm512_bsrli_epi128(p, 8)), one), 1);
        __m512i c = _mm512_madd_epi16(_mm512_unpacklo_epi64(mean, mean), chromaW);
        c = _mm512_srai_epi32(_mm512_add_epi32(_mm512_add_epi32(c, _mm512_srli_epi64(c, 32)), chromaAdd), 8);
        c = _mm512_add_epi32(c, chromaAdd);
        return _mm512_or_si512(_mm512_and_si512(y, evens), _mm512_slli_epi64(c, 32));
    };
    u32 x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m512i va = _mm512_loadu_si512(a + x), vm = _mm512_loadu_si512(m + x);
        const __m512i vb = _mm512_loadu_si512(b + x);
        __m512i half[2];
        for (int h = 0; h < 2; h++) {
            const __m512i a16 = h ? _mm512_unpackhi_epi8(va, zero) : _mm512_unpacklo_epi8(va, zero);
            const __m512i m16 = h ? _mm512_unpackhi_epi8(vm, zero) : _mm512_unpacklo_epi8(vm, zero);
            const __m512i b16 = h ? _mm512_unpackhi_epi8(vb, zero) : _mm512_unpacklo_epi8(vb, zero);
            __m512i sums[2];
            for (int p = 0; p < 2; p++) {
                const __m512i am = p ? _mm512_unpackhi_epi16(a16, m16) : _mm512_unpacklo_epi16(a16, m16);
                const __m512i b0 = p ? _mm512_unpackhi_epi16(b16, zero) : _mm512_unpacklo_epi16(b16, zero);
                const __m512i v = _mm512_add_epi32(_mm512_madd_epi16(am, wAm), _mm512_madd_epi16(b0, wB));
                sums[p] = _mm512_srai_epi32(_mm512_add_epi32(v, round), 6);
            }
            half[h] = _mm512_packs_epi32(sums[0], sums[1]);
        }
        // Sixteen filtered pixels, four in each quarter, in order.
        const __m512i v = _mm512_or_si512(_mm512_packus_epi16(half[0], half[1]), alpha);
        const __m512i words = _mm512_packs_epi32(pair(_mm512_unpacklo_epi8(v, zero)), pair(_mm512_unpackhi_epi8(v, zero)));
        // Each quarter's eight bytes (its four pixels), brought together.
        const __m512i bytes = _mm512_permutexvar_epi64(firsts, _mm512_packus_epi16(words, words));
        _mm256_storeu_si256((__m256i*)(out + (size_t)x * 2), _mm512_castsi512_si256(bytes));
    }
    return x;
}

void BoxHalve16(const u8* rgba, u16 width, u16 height, u8* out) {
    const u32 hw = width / 2u, hh = height > 1 ? height / 2u : 1;
    const __m512i zero = _mm512_setzero_si512(), two = _mm512_set1_epi16(2);
    // Output pixels 2k and 2k + 1 are in quarter k of the first sums, 8 + 2k
    // and 9 + 2k in quarter k of the second: put in order.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    for (u32 y = 0; y < hh; y++) {
        const u32 y0 = 2 * y, y1 = 2 * y + 1 < height ? 2 * y + 1 : height - 1u;
        const u8* a = rgba + (size_t)y0 * width * 4;
        const u8* b = rgba + (size_t)y1 * width * 4;
        u8* o = out + (size_t)y * hw * 4;
        for (u32 x = 0; x + 16 <= hw; x += 16) {
            __m512i quads[2];
            for (int h = 0; h < 2; h++) {
                const __m512i pa = _mm512_loadu_si512(a + (size_t)(2 * x + 16 * h) * 4);
                const __m512i pb = _mm512_loadu_si512(b + (size_t)(2 * x + 16 * h) * 4);
                // In each quarter, columns 2i and 2i + 1 of both lines: each 16-bit lane a channel.
                const __m512i lo = _mm512_add_epi16(_mm512_unpacklo_epi8(pa, zero), _mm512_unpacklo_epi8(pb, zero));
                const __m512i hi = _mm512_add_epi16(_mm512_unpackhi_epi8(pa, zero), _mm512_unpackhi_epi8(pb, zero));
                const __m512i sums = _mm512_unpacklo_epi64(_mm512_add_epi16(lo, _mm512_bsrli_epi128(lo, 8)),
                                                           _mm512_add_epi16(hi, _mm512_bsrli_epi128(hi, 8)));
                quads[h] = _mm512_srli_epi16(_mm512_add_epi16(sums, two), 2);
            }
            const __m512i bytes = _mm512_packus_epi16(quads[0], quads[1]);
            _mm512_storeu_si512(o + (size_t)x * 4, _mm512_permutexvar_epi64(order, bytes));
        }
    }
}

}  // namespace raster
