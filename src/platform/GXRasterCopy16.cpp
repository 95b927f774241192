// The copies' work sixteen pixels at a time, in AVX-512 lanes
// (GXRasterCopyLanes.inc over 512-bit vectors). Compiled for AVX-512
// (CMakeLists.txt) and called only where the processor has it; like
// GXRasterCopy8.cpp it includes no header with inline code the other files
// share.
#include <cstring>

#include "platform/GXRasterSpan.h"

namespace raster {
namespace {

// Forced inline so that each one-line wrapper melts into the loops that use it; the macro is
// undefined again before the .inc is read.
#define QV_CI static inline __attribute__((always_inline))
// The lane type handed to the .inc's templates. Its member names must match Copy8's, since the
// same template text is compiled over both.
struct Copy16 {
    static constexpr int kPixels = 16;
    using V = __m512i;
    // Needs no alignment, but all 64 bytes at p must be readable.
    QV_CI V Load(const void* p) { return _mm512_loadu_si512(p); }
    QV_CI void Store(void* p, V v) { _mm512_storeu_si512(p, v); }
    // Writes the low 32 bytes only, eight 32-bit words; the upper half is dropped.
    QV_CI void StoreHalf(void* p, V v) { _mm256_storeu_si256((__m256i*)p, _mm512_castsi512_si256(v)); }
    QV_CI V Set32(int v) { return _mm512_set1_epi32(v); }
    QV_CI V Set64(long long v) { return _mm512_set1_epi64(v); }
    QV_CI V Quarters(__m128i q) { return _mm512_broadcast_i32x4(q); }
    QV_CI V And(V a, V b) { return _mm512_and_si512(a, b); }
    QV_CI V Or(V a, V b) { return _mm512_or_si512(a, b); }
    QV_CI V Add16(V a, V b) { return _mm512_add_epi16(a, b); }
    QV_CI V Add32(V a, V b) { return _mm512_add_epi32(a, b); }
    QV_CI V Madd16(V a, V b) { return _mm512_madd_epi16(a, b); }
    QV_CI V Srli16(V a, int n) { return _mm512_srli_epi16(a, n); }
    QV_CI V Srli32(V a, int n) { return _mm512_srli_epi32(a, n); }
    QV_CI V Srai32(V a, int n) { return _mm512_srai_epi32(a, n); }
    QV_CI V Srli64(V a, int n) { return _mm512_srli_epi64(a, n); }
    QV_CI V Slli64(V a, int n) { return _mm512_slli_epi64(a, n); }
    // Shifts within each 128-bit quarter: its upper eight bytes move down and zeros fill in, with
    // nothing crossing from the next quarter.
    QV_CI V Bsrli8(V a) { return _mm512_bsrli_epi128(a, 8); }
    QV_CI V UnpackLo8(V a, V b) { return _mm512_unpacklo_epi8(a, b); }
    QV_CI V UnpackHi8(V a, V b) { return _mm512_unpackhi_epi8(a, b); }
    QV_CI V UnpackLo16(V a, V b) { return _mm512_unpacklo_epi16(a, b); }
    QV_CI V UnpackHi16(V a, V b) { return _mm512_unpackhi_epi16(a, b); }
    QV_CI V UnpackLo64(V a, V b) { return _mm512_unpacklo_epi64(a, b); }
    QV_CI V UnpackHi64(V a, V b) { return _mm512_unpackhi_epi64(a, b); }
    // Packs quarter by quarter, so the 64-bit pieces come out as a0 b0 a1 b1 a2 b2 a3 b3;
    // EvensOdds puts such a result back in order.
    QV_CI V PackS32(V a, V b) { return _mm512_packs_epi32(a, b); }
    // Reads signed 16-bit values and clamps them to a byte: -3 gives 0, 300 gives 255.
    QV_CI V PackUS16(V a, V b) { return _mm512_packus_epi16(a, b); }
    QV_CI V Shuffle8(V a, V b) { return _mm512_shuffle_epi8(a, b); }
    // Takes 64-bit pieces 0, 2, 4, 6 and then 1, 3, 5, 7, turning a0 b0 a1 b1 a2 b2 a3 b3 into a0
    // to a3 followed by b0 to b3.
    QV_CI V EvensOdds(V a) { return _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), a); }
    // Bit i is set where 32-bit lane i has a bit in common with mask, lane 0 in bit 0.
    QV_CI u32 NonZero(V a, V mask) { return _mm512_test_epi32_mask(a, mask); }
    // Four tiles: each quarter of each argument holds two lines of one tile.
    QV_CI void StoreTiles(u8* dst, V a01, V a23, V g01, V g23) {
        // Quarters 0 and 1 of each pair go to a0 and g0 (tiles 0 and 1), quarters 2 and 3 to a1
        // and g1 (tiles 2 and 3).
        const V a0 = _mm512_shuffle_i64x2(a01, a23, _MM_SHUFFLE(1, 0, 1, 0));
        const V g0 = _mm512_shuffle_i64x2(g01, g23, _MM_SHUFFLE(1, 0, 1, 0));
        const V a1 = _mm512_shuffle_i64x2(a01, a23, _MM_SHUFFLE(3, 2, 3, 2));
        const V g1 = _mm512_shuffle_i64x2(g01, g23, _MM_SHUFFLE(3, 2, 3, 2));
        Store(dst, _mm512_shuffle_i64x2(a0, g0, _MM_SHUFFLE(2, 0, 2, 0)));
        Store(dst + 64, _mm512_shuffle_i64x2(a0, g0, _MM_SHUFFLE(3, 1, 3, 1)));
        Store(dst + 128, _mm512_shuffle_i64x2(a1, g1, _MM_SHUFFLE(2, 0, 2, 0)));
        Store(dst + 192, _mm512_shuffle_i64x2(a1, g1, _MM_SHUFFLE(3, 1, 3, 1)));
    }
};
#undef QV_CI

#include "platform/GXRasterCopyLanes.inc"

}  // namespace

u32 DisplayLine16(const u32* a, const u32* m, const u32* b, u32 width, int wAbove, int wMid, int wBelow, u8* out) {
    return DisplayLineOf<Copy16>(a, m, b, width, wAbove, wMid, wBelow, out);
}

void BoxHalve16(const u32* pixels, size_t stride, u16 width, u16 height, u32 orBits, u8* out) {
    BoxHalveOf<Copy16>(pixels, stride, width, height, orBits, out);
}

void EncodeTiles16(const u32* words, size_t stride, u32 width, u32 height, bool depth, u8* dst) {
    // The flag becomes a template argument here, so it is tested once a call.
    if (depth) EncodeTilesOf<Copy16, true>(words, stride, width, height, dst);
    else EncodeTilesOf<Copy16, false>(words, stride, width, height, dst);
}

void TexelMasks16(const u32* texels, u32 width, u32 height, size_t words, u64* colour, u64* alpha, u64* black) {
    TexelMasksOf<Copy16>(texels, width, height, words, colour, alpha, black);
}

}  // namespace raster
