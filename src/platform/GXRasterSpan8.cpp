// The fast spans eight pixels at a time, in AVX2 lanes: the commonest textured
// case (bilinear, a repeating power-of-two texture) lists a triangle's pixels
// row after row and draws them in groups, so that the short rows of small
// triangles still fill the lanes. Compiled for AVX2 (CMakeLists.txt) and
// called only where the processor has it.
#include <cmath>
#include <cstring>

#include "platform/GXRasterSpan.h"
#include "platform/GXTexels.h"
#include "platform/GXRasterLanes.inc"

namespace raster {
namespace {

struct Lanes8 {
    QV_LANE_OPS(8, __m256i, __m256, __m256d, _mm256, si256)
    static QV_AI I Iota() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
    static QV_AI bool None(I v) { return _mm256_testz_si256(v, v); }
    static QV_AI I Wide(__m128i v) { return _mm256_broadcastsi128_si256(v); }
    static QV_AI I Select(I mask, I a, I b) { return _mm256_blendv_epi8(b, a, mask); }
    static QV_AI F CmpGeF(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    static QV_AI F CmpGtF(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static QV_AI F CmpNeqF(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
    static QV_AI D LowD(F v) { return _mm256_cvtps_pd(_mm256_castps256_ps128(v)); }
    static QV_AI D HighD(F v) { return _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)); }
    static QV_AI I CvttD(D lo, D hi) { return _mm256_set_m128i(_mm256_cvttpd_epi32(hi), _mm256_cvttpd_epi32(lo)); }
    static QV_AI I MinI(I a, I b) { return _mm256_min_epi32(a, b); }
    static QV_AI I MaxI(I a, I b) { return _mm256_max_epi32(a, b); }
    static QV_AI I LoadU(const u32* p) { return _mm256_loadu_si256((const I*)p); }
    static QV_AI void StoreU(u32* p, I v) { _mm256_storeu_si256((I*)p, v); }
    static QV_AI I MulLo(I a, I b) { return _mm256_mullo_epi32(a, b); }
    static QV_AI I Gather(const u32* base, I index) { return _mm256_i32gather_epi32((const int*)base, index, 4); }
    // The texels at `index` and the ones after them: eight-byte reads, split
    // into the lefts and the rights. Each lane's pair is read by a plain
    // load rather than a gather (slow on some processors with AVX2 alone),
    // lanes k, k + 1 and k + 4, k + 5 to a vector, so that the lefts and
    // the rights are each one shuffle.
    static QV_AI void PairTexels(const u32* base, I index, I* left, I* right) {
        alignas(32) s32 i[8];
        Store(i, index);
        const F a = CastF(Pairs((const u8*)base, i, 0)), b = CastF(Pairs((const u8*)base, i, 2));
        *left = CastI(Lefts(a, b));
        *right = CastI(Rights(a, b));
    }
    // The bilinear texels at columns xa and xb of the rows starting at ra
    // and rb, when every lane reads the same two rows within 16 texels (a
    // magnified or slightly shrunk texture along a row of pixels): each
    // row's stretch read once (masked: nothing past it is touched) and the
    // texels picked from it. Where the lanes' columns follow one another (a
    // texel a pixel), each row's eight and the eight after them are read
    // whole. False otherwise (the gathers then read them).
    static QV_AI bool RowTexels(const u32* texels, I ra, I rb, I xa, I xb, I c[4]) {
        if (Uniform(ra) && Uniform(rb) && Sequence(xa, First(xa)) && Sequence(xb, First(xa) + 1)) {
            const u32* a = texels + First(ra) + First(xa);
            const u32* b = texels + First(rb) + First(xa);
            c[0] = LoadU(a);
            c[1] = LoadU(a + 1);
            c[2] = LoadU(b);
            c[3] = LoadU(b + 1);
            return true;
        }
        int first, n;
        if (!RowStretch(ra, xa, xb, &first, &n) || !Uniform(rb)) return false;
        return StretchTexels(texels + First(ra), texels + First(rb), first, first + n - 1, xa, xb, c);
    }
    // The texels at columns xa and xb of rows a and b (the four of
    // TexelsAt: a's at xa and xb, then b's), every column within
    // first..last: each row's stretch read once, the texels picked from it.
    // False where the stretch is over 16 texels.
    static QV_AI bool StretchTexels(const u32* a, const u32* b, int first, int last, I xa, I xb, I c[4]) {
        const int n = last - first + 1;
        if (n > 16) return false;
        const I ia = _mm256_sub_epi32(xa, _mm256_set1_epi32(first)), ib = _mm256_sub_epi32(xb, _mm256_set1_epi32(first));
        if (n <= 8) {
            // (A stretch of one vector: each texel one permute.)
            const I m = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), Iota());
            const I ta = _mm256_maskload_epi32((const int*)(a + first), m);
            const I tb = _mm256_maskload_epi32((const int*)(b + first), m);
            c[0] = _mm256_permutevar8x32_epi32(ta, ia);
            c[1] = _mm256_permutevar8x32_epi32(ta, ib);
            c[2] = _mm256_permutevar8x32_epi32(tb, ia);
            c[3] = _mm256_permutevar8x32_epi32(tb, ib);
            return true;
        }
        I ta[2], tb[2];
        LoadStretch(a + first, n, ta);
        LoadStretch(b + first, n, tb);
        c[0] = Pick(ta, ia);
        c[1] = Pick(ta, ib);
        c[2] = Pick(tb, ia);
        c[3] = Pick(tb, ib);
        return true;
    }
    // The nearest texels at columns x of the row starting at r, the same way.
    static QV_AI bool RowTexel(const u32* texels, I r, I x, I* c) {
        if (Uniform(r) && Sequence(x, First(x))) {
            *c = LoadU(texels + First(r) + First(x));
            return true;
        }
        int first, n;
        if (!RowStretch(r, x, x, &first, &n)) return false;
        I t[2];
        LoadStretch(texels + First(r) + first, n, t);
        *c = Pick(t, _mm256_sub_epi32(x, _mm256_set1_epi32(first)));
        return true;
    }
    // The texels at indices `at` (n of them) of a texture of at most 16
    // texels (a plain-coloured surface's small map), picked from the whole
    // texture held in two vectors. False for a larger one.
    static QV_AI bool SmallTexels(const u32* texels, int count, const I* at, I* c, int n) {
        if (count > 16) return false;
        I t[2];
        LoadStretch(texels, count, t);
        for (int k = 0; k < n; k++) c[k] = Pick(t, at[k]);
        return true;
    }
    static QV_AI int First(I v) { return _mm_cvtsi128_si32(_mm256_castsi256_si128(v)); }
    // Whether every lane holds the first lane's value.
    static QV_AI bool Uniform(I v) { return None(_mm256_xor_si256(v, _mm256_broadcastd_epi32(_mm256_castsi256_si128(v)))); }
    // Whether lane k holds start + k.
    static QV_AI bool Sequence(I x, int start) {
        const I d = _mm256_xor_si256(x, _mm256_add_epi32(_mm256_set1_epi32(start), Iota()));
        return None(d);
    }
    // The least and the greatest of the lanes.
    static QV_AI int ReduceMin(I v) {
        __m128i m = _mm_min_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
        m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtsi128_si32(m);
    }
    static QV_AI int ReduceMax(I v) {
        __m128i m = _mm_max_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        m = _mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
        m = _mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtsi128_si32(m);
    }
    // Whether every lane reads row r, columns xa and xb within 16 texels
    // from `first`, n of them.
    static QV_AI bool RowStretch(I r, I xa, I xb, int* first, int* n) {
        if (!Uniform(r)) return false;
        *first = ReduceMin(_mm256_min_epi32(xa, xb));
        *n = ReduceMax(_mm256_max_epi32(xa, xb)) - *first + 1;
        return *n <= 16;
    }
    // n texels from p into two vectors (masked: nothing past them is read).
    static QV_AI void LoadStretch(const u32* p, int n, I out[2]) {
        const I m0 = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), Iota());
        const I m1 = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - 8), Iota());
        out[0] = _mm256_maskload_epi32((const int*)p, m0);
        out[1] = _mm256_maskload_epi32((const int*)p + 8, m1);
    }
    // The texels at indices 0..15 of the two vectors t.
    static QV_AI I Pick(const I t[2], I index) {
        const I lo = _mm256_permutevar8x32_epi32(t[0], index), hi = _mm256_permutevar8x32_epi32(t[1], index);
        return _mm256_blendv_epi8(lo, hi, _mm256_cmpgt_epi32(index, _mm256_set1_epi32(7)));
    }
    // Lanes k, k + 1 in the low half and k + 4, k + 5 in the high one.
    static QV_AI I Pairs(const u8* rows, const s32* i, int k) {
        return _mm256_set_m128i(Lanes4::Pairs(rows, i, k + 4), Lanes4::Pairs(rows, i, k));
    }
};

namespace lanes8 {
using L = Lanes8;
QV_FAST_LANE_HELPERS
#include "platform/GXRasterTexelLanes.inc"
#include "platform/GXRasterTevLanes.inc"
#include "platform/GXRasterBlendLanes.inc"
#include "platform/GXRasterStages.inc"
#include "platform/GXRasterPackedLanes.inc"
}  // namespace lanes8

// A run of up to eight pixels of one row: where it starts in the frame
// buffer, where in the list, and how many.
struct PixelRun {
    s32 at, offset, count;
};

}  // namespace

// One triangle's pixels, rows y0..y1 within columns x0..x1, eight at a time:
// each row's run inside the three edges is found eight columns at a time,
// and the runs are packed one after the other into groups of eight, so that
// the short rows of small triangles still fill the lanes. The frame buffer
// is read and written a run at a time, eight words from its start (it has
// room past its last pixel).
void FastTrianglePacked(const FastSpanSetup& f, const Edge e[3], int x0, int x1, int y0, int y1,
                        const FastPlanes& pl, u32* colourBuf, u32* depthBuf) {
    using namespace lanes8;
    // The edge values over the box, widened to whole chunks of eight
    // columns, in 32 bits: each is its value at the first corner plus at
    // most its steps across the box. Triangles reaching far into the guard
    // band take the four-lane path.
    const int chunks = (x1 - x0) / 8 + 1;
    const s64 px0 = (s64)x0 * 16 + 8, py0 = (s64)y0 * 16 + 8;
    const s64 spanX = (s64)(8 * chunks - 1) * 16, spanY = (s64)(y1 - y0) * 16;
    s64 first[3];
    for (int k = 0; k < 3; k++) {
        first[k] = e[k].a * px0 + e[k].b * py0 + e[k].c;
        const s64 a = e[k].a < 0 ? -e[k].a : e[k].a, b = e[k].b < 0 ? -e[k].b : e[k].b;
        if ((first[k] < 0 ? -first[k] : first[k]) + a * spanX + b * spanY >= (s64(1) << 30)) {
            FastSpan4(kFastBilinearRepeat, false)(f, e, x0, x1, y0, y1, pl, colourBuf, depthBuf);
            return;
        }
    }
    const Masks m = MasksOf(f);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i rowE[3], rowStep[3], chunkStep[3];
    for (int k = 0; k < 3; k++) {
        rowE[k] = _mm256_add_epi32(_mm256_set1_epi32((s32)first[k]),
                                   _mm256_mullo_epi32(lane, _mm256_set1_epi32((s32)(e[k].a * 16))));
        rowStep[k] = _mm256_set1_epi32((s32)(e[k].b * 16));
        chunkStep[k] = _mm256_set1_epi32((s32)(e[k].a * 128));
    }
    const unsigned lastColumns = 0xFFu >> (7 - (x1 - x0) % 8);
    // (Most triangles fit the list whole: no division for them.)
    const int rows = y1 - y0 + 1;
    const int bandRows = rows * 8 * chunks <= PixelList::kCapacity - 24 ? rows : (PixelList::kCapacity - 24) / (8 * chunks);
    PixelList list;
    PixelRun runs[PixelList::kCapacity / 8];
    const __m256i colourKeep = m.storeMask, depthKeep = m.zWrite;
    const bool blends = f.blend != kOneBlendNone, zWrites = !_mm256_testz_si256(depthKeep, depthKeep);
    for (int band = y0; band <= y1; band += bandRows) {
        // The band's runs, and the depth each pixel holds.
        const int last = y1 < band + bandRows - 1 ? y1 : band + bandRows - 1;
        int n = 0, nr = 0;
        for (int y = band; y <= last; y++) {
            __m256i w0 = rowE[0], w1 = rowE[1], w2 = rowE[2];
            const __m256i yv = _mm256_set1_epi32(y);
            // The row's words a few lines on to the right, where the next
            // triangles of a mesh drawn across the screen read theirs: rows
            // far apart are too many streams for the processor to foresee.
            _mm_prefetch((const char*)(depthBuf + y * (int)GX_EFB_WIDTH + x1 + 64), _MM_HINT_T0);
            if (blends) _mm_prefetch((const char*)(colourBuf + y * (int)GX_EFB_WIDTH + x1 + 64), _MM_HINT_T0);
            for (int c = 0, cx = x0; c < chunks; c++, cx += 8) {
                // A negative edge value (sign bit) is outside. A row's pixels
                // inside are one run (the triangle is convex).
                const __m256 any = _mm256_castsi256_ps(_mm256_or_si256(_mm256_or_si256(w0, w1), w2));
                unsigned in = ~(unsigned)_mm256_movemask_ps(any) & (c + 1 < chunks ? 0xFFu : lastColumns);
                w0 = _mm256_add_epi32(w0, chunkStep[0]);
                w1 = _mm256_add_epi32(w1, chunkStep[1]);
                w2 = _mm256_add_epi32(w2, chunkStep[2]);
                if (!in) continue;
                const int first = cx + __builtin_ctz(in);
                const int at = y * (int)GX_EFB_WIDTH + first;
                _mm256_storeu_si256((__m256i*)(list.x + n), _mm256_add_epi32(_mm256_set1_epi32(first), lane));
                _mm256_storeu_si256((__m256i*)(list.y + n), yv);
                _mm256_storeu_si256((__m256i*)(list.stored + n), _mm256_loadu_si256((const __m256i*)(depthBuf + at)));
                if (blends)
                    _mm256_storeu_si256((__m256i*)(list.dest + n), _mm256_loadu_si256((const __m256i*)(colourBuf + at)));
                runs[nr++] = {at, n, __builtin_popcount(in)};
                n += __builtin_popcount(in);
            }
            for (int k = 0; k < 3; k++) rowE[k] = _mm256_add_epi32(rowE[k], rowStep[k]);
        }
        // The groups (eight or sixteen pixels), the last one part full.
        f.groups(f, pl, list, n);
        // Each run's pixels that passed into the frame buffer; the rest of
        // its eight words written back as they are (depth only where it is
        // written).
        for (int r = 0; r < nr; r++) {
            const PixelRun& run = runs[r];
            const __m256i take = _mm256_and_si256(_mm256_loadu_si256((const __m256i*)(list.pass + run.offset)),
                                                  _mm256_cmpgt_epi32(_mm256_set1_epi32(run.count), lane));
            u32* cp = colourBuf + run.at;
            _mm256_storeu_si256((__m256i*)cp, _mm256_blendv_epi8(_mm256_loadu_si256((const __m256i*)cp),
                                                                 _mm256_loadu_si256((const __m256i*)(list.colour + run.offset)),
                                                                 _mm256_and_si256(take, colourKeep)));
            if (!zWrites) continue;
            u32* zp = depthBuf + run.at;
            _mm256_storeu_si256((__m256i*)zp, _mm256_blendv_epi8(_mm256_loadu_si256((const __m256i*)zp),
                                                                 _mm256_loadu_si256((const __m256i*)(list.depth + run.offset)),
                                                                 _mm256_and_si256(take, depthKeep)));
        }
    }
}

void PackedGroups8(const FastSpanSetup& f, const FastPlanes& pl, PixelList& list, int n) {
    lanes8::PackedGroups(f, pl, list, n);
}

void LaneTriangle8(const LaneSetup& ls, const Edge e[3], int x0, int x1, int y0, int y1, const f32* base,
                   const f32* ddx, const f32* ddy, u32* colourBuf, u32* depthBuf) {
    lanes8::LaneTriangle(ls, e, x0, x1, y0, y1, base, ddx, ddy, colourBuf, depthBuf);
}

void FillWords8(u32* p, size_t n, u32 v) {
    const __m256i w = _mm256_set1_epi32((int)v);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) _mm256_storeu_si256((__m256i*)(p + i), w);
    for (; i < n; i++) p[i] = v;
}

}  // namespace raster
