// The copies' work eight pixels at a time, in AVX2 lanes (GXRasterCopyLanes.inc
// over 256-bit vectors). Compiled for AVX2 (CMakeLists.txt) and called only
// where the processor has it; this file includes no header with inline code
// the other files share, so none of it is compiled here for AVX2.
#include <cstring>

#include "platform/GXRasterSpan.h"

namespace raster {
namespace {

#define QV_CI static inline __attribute__((always_inline))
// The AVX2 counterpart of Copy16, with the same member names. A "quarter" here is still 128 bits,
// of which this width has only two.
struct Copy8 {
    static constexpr int kPixels = 8;
    using V = __m256i;
    QV_CI V Load(const void* p) { return _mm256_loadu_si256((const __m256i*)p); }
    QV_CI void Store(void* p, V v) { _mm256_storeu_si256((__m256i*)p, v); }
    // Writes the low 16 bytes only, four 32-bit words.
    QV_CI void StoreHalf(void* p, V v) { _mm_storeu_si128((__m128i*)p, _mm256_castsi256_si128(v)); }
    QV_CI V Set32(int v) { return _mm256_set1_epi32(v); }
    QV_CI V Set64(long long v) { return _mm256_set1_epi64x(v); }
    // Repeats the 16 bytes in both 128-bit halves, as a Shuffle8 table needs, because that shuffle
    // looks up within each half separately.
    QV_CI V Quarters(__m128i q) { return _mm256_broadcastsi128_si256(q); }
    QV_CI V And(V a, V b) { return _mm256_and_si256(a, b); }
    QV_CI V Or(V a, V b) { return _mm256_or_si256(a, b); }
    QV_CI V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    QV_CI V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    // Multiplies signed 16-bit lanes and adds neighbouring products into one 32-bit lane: (2, 3)
    // with (10, 20) gives 80.
    QV_CI V Madd16(V a, V b) { return _mm256_madd_epi16(a, b); }
    QV_CI V Srli16(V a, int n) { return _mm256_srli_epi16(a, n); }
    QV_CI V Srli32(V a, int n) { return _mm256_srli_epi32(a, n); }
    QV_CI V Srai32(V a, int n) { return _mm256_srai_epi32(a, n); }
    QV_CI V Srli64(V a, int n) { return _mm256_srli_epi64(a, n); }
    QV_CI V Slli64(V a, int n) { return _mm256_slli_epi64(a, n); }
    // Despite the intrinsic's name this is no shift of the whole register: each 128-bit half moves
    // down eight bytes by itself.
    QV_CI V Bsrli8(V a) { return _mm256_srli_si256(a, 8); }
    QV_CI V UnpackLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    QV_CI V UnpackHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    QV_CI V UnpackLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    QV_CI V UnpackHi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    QV_CI V UnpackLo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
    QV_CI V UnpackHi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
    QV_CI V PackS32(V a, V b) { return _mm256_packs_epi32(a, b); }
    QV_CI V PackUS16(V a, V b) { return _mm256_packus_epi16(a, b); }
    // Each index byte in b picks from its own 128-bit half by its low four bits; one with its top
    // bit set gives zero.
    QV_CI V Shuffle8(V a, V b) { return _mm256_shuffle_epi8(a, b); }
    // Swaps the two middle 64-bit pieces, so a pack's a0 b0 a1 b1 becomes a0 a1 b0 b1.
    QV_CI V EvensOdds(V a) { return _mm256_permute4x64_epi64(a, _MM_SHUFFLE(3, 1, 2, 0)); }
    QV_CI u32 NonZero(V a, V mask) {
        // The comparison marks the lanes that are zero under the mask, the opposite of the answer
        // wanted, so the next line inverts it.
        const V none = _mm256_cmpeq_epi32(_mm256_and_si256(a, mask), _mm256_setzero_si256());
        // With only lanes 0 and 3 non-zero the sign bits read 0xF6, and inverting gives
        // 0xFFFFFF09; the final mask clears the 24 bits above the eight lanes, leaving 0x09.
        return ~(u32)_mm256_movemask_ps(_mm256_castsi256_ps(none)) & 0xFFu;
    }
    // Two tiles: each quarter of each argument holds two lines of one tile.
    QV_CI void StoreTiles(u8* dst, V a01, V a23, V g01, V g23) {
        Store(dst, _mm256_permute2x128_si256(a01, a23, 0x20));
        Store(dst + 32, _mm256_permute2x128_si256(g01, g23, 0x20));
        Store(dst + 64, _mm256_permute2x128_si256(a01, a23, 0x31));
        Store(dst + 96, _mm256_permute2x128_si256(g01, g23, 0x31));
    }
};
#undef QV_CI

#include "platform/GXRasterCopyLanes.inc"

}  // namespace

// The template has internal linkage, being included inside the unnamed namespace; this plain
// function is what other files can call.
u32 DisplayLine8(const u32* a, const u32* m, const u32* b, u32 width, int wAbove, int wMid, int wBelow, u8* out) {
    return DisplayLineOf<Copy8>(a, m, b, width, wAbove, wMid, wBelow, out);
}

void BoxHalve8(const u32* pixels, size_t stride, u16 width, u16 height, u32 orBits, u8* out) {
    BoxHalveOf<Copy8>(pixels, stride, width, height, orBits, out);
}

void EncodeTiles8(const u32* words, size_t stride, u32 width, u32 height, bool depth, u8* dst) {
    // Both settings of depth are instantiated, and the choice between them is made once a call.
    if (depth) EncodeTilesOf<Copy8, true>(words, stride, width, height, dst);
    else EncodeTilesOf<Copy8, false>(words, stride, width, height, dst);
}

void TexelMasks8(const u32* texels, u32 width, u32 height, size_t words, u64* colour, u64* alpha, u64* black) {
    TexelMasksOf<Copy8>(texels, width, height, words, colour, alpha, black);
}

}  // namespace raster
