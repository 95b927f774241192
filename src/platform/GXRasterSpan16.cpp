// The fast spans sixteen pixels at a time, in AVX-512 lanes: the packed groups
// of GXRasterSpan8.cpp, sixteen pixels each. Compiled for AVX-512 (F, VL, BW,
// DQ; CMakeLists.txt) and called only where the processor has it.
#include <cmath>
#include <cstring>

#include "platform/GXRasterSpan.h"
#include "platform/GXTexels.h"
#include "platform/GXRasterLanes.inc"

namespace raster {
namespace {

struct Lanes16 {
    static constexpr int kLanes = 16;
    using I = __m512i;
    using F = __m512;
    using D = __m512d;
    // Comparisons give all-ones lanes, as the narrower types' do.
    static QV_AI I FromMask(__mmask16 k) { return _mm512_movm_epi32(k); }
    static QV_AI F FromMaskF(__mmask16 k) { return _mm512_castsi512_ps(_mm512_movm_epi32(k)); }
    static QV_AI I And(I a, I b) { return _mm512_and_si512(a, b); }
    static QV_AI I AndNot(I a, I b) { return _mm512_andnot_si512(a, b); }
    static QV_AI I Or(I a, I b) { return _mm512_or_si512(a, b); }
    static QV_AI I Xor(I a, I b) { return _mm512_xor_si512(a, b); }
    static QV_AI I Add(I a, I b) { return _mm512_add_epi32(a, b); }
    static QV_AI I Sub(I a, I b) { return _mm512_sub_epi32(a, b); }
    static QV_AI I Add16(I a, I b) { return _mm512_add_epi16(a, b); }
    static QV_AI I Mul16(I a, I b) { return _mm512_mullo_epi16(a, b); }
    static QV_AI I Min16(I a, I b) { return _mm512_min_epi16(a, b); }
    static QV_AI I Max16(I a, I b) { return _mm512_max_epi16(a, b); }
    static QV_AI I Sub16(I a, I b) { return _mm512_sub_epi16(a, b); }
    static QV_AI I Srai16(I a, int n) { return _mm512_srai_epi16(a, n); }
    static QV_AI I AddSatU8(I a, I b) { return _mm512_adds_epu8(a, b); }
    static QV_AI I CmpEq(I a, I b) { return FromMask(_mm512_cmpeq_epi32_mask(a, b)); }
    static QV_AI I CmpGt(I a, I b) { return FromMask(_mm512_cmpgt_epi32_mask(a, b)); }
    // All ones where a compare function (less, equal and greater its three bits) holds of a and b.
    static QV_AI I Compare(u32 func, I a, I b) {
        switch (func & 7) {
            case 0:
                return _mm512_setzero_si512();
            case 1:
                return FromMask(_mm512_cmplt_epi32_mask(a, b));
            case 2:
                return FromMask(_mm512_cmpeq_epi32_mask(a, b));
            case 3:
                return FromMask(_mm512_cmple_epi32_mask(a, b));
            case 4:
                return FromMask(_mm512_cmpgt_epi32_mask(a, b));
            case 5:
                return FromMask(_mm512_cmpneq_epi32_mask(a, b));
            case 6:
                return FromMask(_mm512_cmpge_epi32_mask(a, b));
            default:
                return _mm512_set1_epi32(-1);
        }
    }
    static QV_AI I Srli(I a, int n) { return _mm512_srli_epi32(a, n); }
    static QV_AI I Slli(I a, int n) { return _mm512_slli_epi32(a, n); }
    static QV_AI I Srai(I a, int n) { return _mm512_srai_epi32(a, n); }
    static QV_AI I Srli16(I a, int n) { return _mm512_srli_epi16(a, n); }
    static QV_AI F AddF(F a, F b) { return _mm512_add_ps(a, b); }
    static QV_AI F SubF(F a, F b) { return _mm512_sub_ps(a, b); }
    static QV_AI F MulF(F a, F b) { return _mm512_mul_ps(a, b); }
    static QV_AI F DivF(F a, F b) { return _mm512_div_ps(a, b); }
    static QV_AI F MinF(F a, F b) { return _mm512_min_ps(a, b); }
    static QV_AI F MaxF(F a, F b) { return _mm512_max_ps(a, b); }
    static QV_AI F AndF(F a, F b) { return _mm512_and_ps(a, b); }
    static QV_AI D AddD(D a, D b) { return _mm512_add_pd(a, b); }
    static QV_AI D SubD(D a, D b) { return _mm512_sub_pd(a, b); }
    static QV_AI D MulD(D a, D b) { return _mm512_mul_pd(a, b); }
    static QV_AI D MinD(D a, D b) { return _mm512_min_pd(a, b); }
    static QV_AI D MaxD(D a, D b) { return _mm512_max_pd(a, b); }
    static QV_AI I Set1(int v) { return _mm512_set1_epi32(v); }
    static QV_AI F Set1F(f32 v) { return _mm512_set1_ps(v); }
    static QV_AI D Set1D(f64 v) { return _mm512_set1_pd(v); }
    static QV_AI F ZeroF() { return _mm512_setzero_ps(); }
    static QV_AI I Sll(I a, __m128i n) { return _mm512_sll_epi32(a, n); }
    static QV_AI void Store(s32* out, I v) { _mm512_store_si512((void*)out, v); }
    static QV_AI I Load(const s32* in) { return _mm512_load_si512((const void*)in); }
    static QV_AI F CvtF(I v) { return _mm512_cvtepi32_ps(v); }
    static QV_AI F CastF(I v) { return _mm512_castsi512_ps(v); }
    static QV_AI I CastI(F v) { return _mm512_castps_si512(v); }
    static QV_AI I CvttF(F v) { return _mm512_cvttps_epi32(v); }
    // Of pairs (left, right) in a and b: the lefts, and the rights (within each quarter).
    static QV_AI F Lefts(F a, F b) { return _mm512_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)); }
    static QV_AI F Rights(F a, F b) { return _mm512_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)); }
    static QV_AI I MinI(I a, I b) { return _mm512_min_epi32(a, b); }
    static QV_AI I MaxI(I a, I b) { return _mm512_max_epi32(a, b); }
    static QV_AI I LoadU(const u32* p) { return _mm512_loadu_si512((const void*)p); }
    static QV_AI void StoreU(u32* p, I v) { _mm512_storeu_si512((void*)p, v); }
    static QV_AI I MulLo(I a, I b) { return _mm512_mullo_epi32(a, b); }
    static QV_AI I Gather(const u32* base, I index) { return _mm512_i32gather_epi32(index, (const void*)base, 4); }
    // The texels at `index` and the ones after them: eight-byte reads, split
    // into the lefts and the rights.
    static QV_AI void PairTexels(const u32* base, I index, I* left, I* right) {
        const __m512i lo = _mm512_i32gather_epi64(_mm512_castsi512_si256(index), (const void*)base, 4);
        const __m512i hi = _mm512_i32gather_epi64(_mm512_extracti64x4_epi64(index, 1), (const void*)base, 4);
        const I even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        *left = _mm512_permutex2var_epi32(lo, even, hi);
        *right = _mm512_permutex2var_epi32(lo, _mm512_add_epi32(even, _mm512_set1_epi32(1)), hi);
    }
    // The bilinear texels at columns xa and xb of the rows starting at ra and
    // rb, when every lane reads the same two rows within 32 texels (a
    // magnified or slightly shrunk texture along a row of pixels): each row's
    // stretch read once (masked: nothing past it is touched) and the texels
    // picked from it. Where the lanes' columns follow one another (a texture
    // drawn at its own size: a texel a pixel), each row's sixteen and the
    // sixteen after them are read whole, every one of them a column a lane
    // reads. False otherwise (the gathers then read them).
    static QV_AI bool RowTexels(const u32* texels, I ra, I rb, I xa, I xb, I c[4]) {
        if (Uniform(ra) && Uniform(rb) && Sequence(xa, First(xa)) && Sequence(xb, First(xa) + 1)) {
            const u32* a = texels + First(ra) + First(xa);
            const u32* b = texels + First(rb) + First(xa);
            c[0] = _mm512_loadu_si512((const void*)a);
            c[1] = _mm512_loadu_si512((const void*)(a + 1));
            c[2] = _mm512_loadu_si512((const void*)b);
            c[3] = _mm512_loadu_si512((const void*)(b + 1));
            return true;
        }
        int first, n;
        if (!RowStretch(ra, xa, xb, &first, &n) || !Uniform(rb)) return false;
        return StretchTexels(texels + First(ra), texels + First(rb), first, first + n - 1, xa, xb, c);
    }
    // The texels at columns xa and xb of rows a and b (the four of
    // TexelsAt: a's at xa and xb, then b's), every column within
    // first..last: each row's stretch read once, the texels picked from it.
    // False where the stretch is over 32 texels.
    static QV_AI bool StretchTexels(const u32* a, const u32* b, int first, int last, I xa, I xb, I c[4]) {
        const int n = last - first + 1;
        if (n > 32) return false;
        I ta[2], tb[2];
        LoadStretch(a + first, n, ta);
        LoadStretch(b + first, n, tb);
        const I ia = _mm512_sub_epi32(xa, _mm512_set1_epi32(first)), ib = _mm512_sub_epi32(xb, _mm512_set1_epi32(first));
        c[0] = _mm512_permutex2var_epi32(ta[0], ia, ta[1]);
        c[1] = _mm512_permutex2var_epi32(ta[0], ib, ta[1]);
        c[2] = _mm512_permutex2var_epi32(tb[0], ia, tb[1]);
        c[3] = _mm512_permutex2var_epi32(tb[0], ib, tb[1]);
        return true;
    }
    // The nearest texels at columns x of the row starting at r, the same way.
    static QV_AI bool RowTexel(const u32* texels, I r, I x, I* c) {
        if (Uniform(r) && Sequence(x, First(x))) {
            *c = _mm512_loadu_si512((const void*)(texels + First(r) + First(x)));
            return true;
        }
        int first, n;
        if (!RowStretch(r, x, x, &first, &n)) return false;
        I t[2];
        LoadStretch(texels + First(r) + first, n, t);
        *c = _mm512_permutex2var_epi32(t[0], _mm512_sub_epi32(x, _mm512_set1_epi32(first)), t[1]);
        return true;
    }
    // The texels at indices `at` (n of them) of a texture of at most 32
    // texels (a plain-coloured surface's small map), picked from the whole
    // texture held in two vectors. False for a larger one.
    static QV_AI bool SmallTexels(const u32* texels, int count, const I* at, I* c, int n) {
        if (count > 32) return false;
        I t[2];
        LoadStretch(texels, count, t);
        for (int k = 0; k < n; k++) c[k] = _mm512_permutex2var_epi32(t[0], at[k], t[1]);
        return true;
    }
    static QV_AI int First(I v) { return _mm_cvtsi128_si32(_mm512_castsi512_si128(v)); }
    // Whether every lane holds the first lane's value.
    static QV_AI bool Uniform(I v) { return !_mm512_cmpneq_epi32_mask(v, _mm512_set1_epi32(First(v))); }
    // Whether lane k holds start + k.
    static QV_AI bool Sequence(I x, int start) {
        return !_mm512_cmpneq_epi32_mask(x, _mm512_add_epi32(_mm512_set1_epi32(start), Iota()));
    }
    // Whether every lane reads row r, columns xa and xb within 32 texels
    // from `first`, n of them.
    static QV_AI bool RowStretch(I r, I xa, I xb, int* first, int* n) {
        if (!Uniform(r)) return false;
        *first = _mm512_reduce_min_epi32(_mm512_min_epi32(xa, xb));
        *n = _mm512_reduce_max_epi32(_mm512_max_epi32(xa, xb)) - *first + 1;
        return *n <= 32;
    }
    // n texels from p into two vectors (masked: nothing past them is read).
    static QV_AI void LoadStretch(const u32* p, int n, I out[2]) {
        const __mmask16 m0 = n >= 16 ? (__mmask16)0xFFFF : (__mmask16)((1u << n) - 1);
        const __mmask16 m1 = n > 16 ? (__mmask16)((1u << (n - 16)) - 1) : (__mmask16)0;
        out[0] = _mm512_maskz_loadu_epi32(m0, p);
        out[1] = _mm512_maskz_loadu_epi32(m1, p + 16);
    }
    static QV_AI I Iota() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
    static QV_AI bool None(I v) { return _mm512_test_epi32_mask(v, v) == 0; }
    // (The per-draw masks are the same in every lane.)
    static QV_AI I Wide(__m128i v) { return _mm512_set1_epi32(_mm_cvtsi128_si32(v)); }
    static QV_AI I Select(I mask, I a, I b) { return _mm512_mask_blend_epi32(_mm512_movepi32_mask(mask), b, a); }
    static QV_AI F CmpGeF(F a, F b) { return FromMaskF(_mm512_cmp_ps_mask(a, b, _CMP_GE_OQ)); }
    static QV_AI F CmpGtF(F a, F b) { return FromMaskF(_mm512_cmp_ps_mask(a, b, _CMP_GT_OQ)); }
    static QV_AI F CmpNeqF(F a, F b) { return FromMaskF(_mm512_cmp_ps_mask(a, b, _CMP_NEQ_UQ)); }
    static QV_AI D LowD(F v) { return _mm512_cvtps_pd(_mm512_castps512_ps256(v)); }
    static QV_AI D HighD(F v) { return _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1))); }
    static QV_AI I CvttD(D lo, D hi) {
        return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(lo)), _mm512_cvttpd_epi32(hi), 1);
    }
    // Lanes k, k + 1 in each quarter (k, k + 4, k + 8, k + 12).
    static QV_AI I Pairs(const u8* rows, const s32* i, int k) {
        return _mm512_inserti64x4(_mm512_castsi256_si512(Pairs8(rows, i, k)), Pairs8(rows, i, k + 8), 1);
    }
    // Lanes k, k + 1 in the low half of eight and k + 4, k + 5 in the high one.
    static QV_AI __m256i Pairs8(const u8* rows, const s32* i, int k) {
        return _mm256_set_m128i(Lanes4::Pairs(rows, i, k + 4), Lanes4::Pairs(rows, i, k));
    }
};

namespace lanes16 {
using L = Lanes16;
QV_FAST_LANE_HELPERS
#include "platform/GXRasterTexelLanes.inc"
#include "platform/GXRasterTevLanes.inc"
#include "platform/GXRasterBlendLanes.inc"
#include "platform/GXRasterStages.inc"
#include "platform/GXRasterPackedLanes.inc"
}  // namespace lanes16

}  // namespace

void LaneTriangle16(const LaneSetup& ls, const Edge e[3], int x0, int x1, int y0, int y1, const f32* base,
                    const f32* ddx, const f32* ddy, u32* colourBuf, u32* depthBuf) {
    lanes16::LaneTriangle(ls, e, x0, x1, y0, y1, base, ddx, ddy, colourBuf, depthBuf);
}

void PackedGroups16(const FastSpanSetup& f, const FastPlanes& pl, PixelList& list, int n) {
    lanes16::PackedGroups(f, pl, list, n);
}

}  // namespace raster
