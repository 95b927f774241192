// The fast spans four pixels at a time, in SSE2 lanes (every x86-64 processor
// has them).
#include <cmath>
#include <cstring>

#include "platform/GXRasterSpan.h"
#include "platform/GXTexels.h"
#include "platform/GXRasterLanes.inc"

namespace raster {
namespace {

namespace lanes4 {
using L = Lanes4;
// The helpers and the shared lane code included after them take their vector type and operations
// through L, so the alias has to stand before them.
QV_FAST_LANE_HELPERS
#include "platform/GXRasterTexelLanes.inc"
#include "platform/GXRasterTevLanes.inc"
#include "platform/GXRasterBlendLanes.inc"
#include "platform/GXRasterStages.inc"
}  // namespace lanes4

inline __m128i Select(__m128i mask, __m128i a, __m128i b) { return Lanes4::Select(mask, a, b); }

// Texel indices brought into 0 .. size - 1 by the axis's wrap.
inline __m128i WrapAxis(const FastAxis& a, __m128i x) {
    // For a repeating axis the mask does the whole wrap, below zero too: with a mask of 7, column
    // 9 becomes 1 and -1 becomes 7.
    x = _mm_and_si128(x, a.andMask);
    // An index with the mirror bit set lies in a reversed copy of the texture, and the flip turns
    // it back. With a mask of 15, a bit of 8 and a flip of 15, index 9 becomes 6.
    __m128i odd = _mm_cmpeq_epi32(_mm_and_si128(x, a.mirrorBit), a.mirrorBit);
    // mirrorBit 0 compares equal everywhere but flips by 0.
    x = _mm_xor_si128(x, _mm_and_si128(odd, a.mirrorFlip));
    x = _mm_and_si128(x, _mm_cmpgt_epi32(x, _mm_set1_epi32(-1)));  // below 0 to 0
    // SSE2 has no signed 32-bit minimum, hence a compare and a select. This clamp comes last, so
    // whatever the steps above leave, the scalar texel reads that follow get an index from 0 to
    // maxIndex.
    return Select(_mm_cmpgt_epi32(x, a.maxIndex), a.maxIndex, x);
}

// Texel i of a level's RGBA8 bytes as one word (red in the low byte).
inline u32 Texel(const u8* rgba, size_t i) {
    // Copied rather than read through a cast pointer, since the bytes need not be aligned for a
    // word.
    u32 c;
    memcpy(&c, rgba + i * 4, 4);
    return c;
}


// One triangle's pixels, rows y0..y1 within columns x0..x1. The frame buffer
// has room for a group of four past its last pixel.
template <int kKind, bool kFlatW>
void FastTriangleT(const FastSpanSetup& f, const Edge e[3], int x0, int x1, int y0, int y1, const FastPlanes& pl,
                   u32* colourBuf, u32* depthBuf) {
    using namespace lanes4;
    const Masks m = MasksOf(f);
    // The planes are in a fixed order: 0 is depth, 1 the reciprocal of w, 2 to 5 the colour
    // channels, 6 and 7 the texture coordinates. The row values below follow the same order.
    const __m128 dz = _mm_set1_ps(pl.dx[0]), dw = _mm_set1_ps(pl.dx[1]);
    __m128 dc[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; i++) dc[i] = _mm_set1_ps(pl.dx[2 + i]);
    const __m128 ds = _mm_set1_ps(pl.dx[6]), dt = _mm_set1_ps(pl.dx[7]);
    for (int y = y0; y <= y1; y++) {
        int xs, xe;
        RowRun(e, x0, x1, y, &xs, &xe);
        if (xs > xe) continue;
        // Planes are evaluated at pixel centres, so row 3 is taken at 3.5; the columns get the
        // same half further down.
        const f32 fy = (f32)y + 0.5f;
        f32 row[8];
#pragma GCC unroll 8
        // Only the part that is constant along the row; each group adds its own step in x.
        for (int k = 0; k < 8; k++) row[k] = pl.base[k] + pl.dy[k] * fy;
        const __m128 rz = _mm_set1_ps(row[0]), rw = _mm_set1_ps(row[1]);
        __m128 rc[4];
#pragma GCC unroll 4
        for (int i = 0; i < 4; i++) rc[i] = _mm_set1_ps(row[2 + i]);
        const __m128 rs = _mm_set1_ps(row[6]), rt = _mm_set1_ps(row[7]);
        // Orthographic triangles have one w: no division per pixel.
        const __m128 flatW = _mm_set1_ps(row[1] != 0.0f ? 1.0f / row[1] : 0.0f);
        u32* colour = colourBuf + (size_t)y * GX_EFB_WIDTH;
        u32* depth = depthBuf + (size_t)y * GX_EFB_WIDTH;
        // Groups start at the run's first column, not at a multiple of four, which is why the
        // frame buffer is read and written with unaligned operations.
        __m128i xi = _mm_add_epi32(_mm_set1_epi32(xs), _mm_setr_epi32(0, 1, 2, 3));
        const __m128i last = _mm_set1_epi32(xe);
        for (int x = xs; x <= xe; x += 4, xi = _mm_add_epi32(xi, _mm_set1_epi32(4))) {
            // SSE2 compares only for greater, so the test is inverted. For a run of columns 5 to
            // 10 the second group holds 9, 10, 11 and 12, and just its first two lanes stay set.
            const __m128i inside = _mm_xor_si128(_mm_cmpgt_epi32(xi, last), _mm_set1_epi32(-1));
            const __m128 fx = _mm_add_ps(_mm_cvtepi32_ps(xi), _mm_set1_ps(0.5f));
            __m128i z = Depth(Along(rz, dz, fx));
            __m128i stored = _mm_loadu_si128((const __m128i*)(depth + x));
            __m128i pass = _mm_and_si128(DepthPass(m, z, stored), inside);
            // Depth is settled before any colour work, so a group with no pixel left costs no
            // texel reads.
            if (_mm_movemask_epi8(pass) == 0) continue;
            const __m128 w = kFlatW ? flatW : PerspectiveW(rw, dw, fx);
            __m128i c[4];
            Colours(c, rc, dc, fx, w);
            __m128i q;
            if (kKind != kFastColour) {
                __m128 s = _mm_mul_ps(Along(rs, ds, fx), w);
                __m128 t = _mm_mul_ps(Along(rt, dt, fx), w);
                __m128i texel;
                const size_t wd = (size_t)f.s.size;
                if (kKind == kFastNearest) {
                    // Fixed leaves eight fraction bits, so adding 128 before the shift rounds to
                    // the nearest texel: 600 gives 2 and 640 gives 3. The shift is arithmetic, so
                    // a negative coordinate rounds the same way and reaches WrapAxis still
                    // negative.
                    const __m128i h = _mm_set1_epi32(128);
                    __m128i u = WrapAxis(f.s, _mm_srai_epi32(_mm_add_epi32(Fixed(s, f.s.scale), h), 8));
                    __m128i v = WrapAxis(f.t, _mm_srai_epi32(_mm_add_epi32(Fixed(t, f.t.scale), h), 8));
                    // SSE2 has no gather: the indices go through memory and each texel is read on
                    // its own.
                    alignas(16) s32 iu[4], iv[4];
                    _mm_store_si128((__m128i*)iu, u);
                    _mm_store_si128((__m128i*)iv, v);
                    texel = _mm_setr_epi32((int)Texel(f.texels, (size_t)iv[0] * wd + iu[0]),
                                           (int)Texel(f.texels, (size_t)iv[1] * wd + iu[1]),
                                           (int)Texel(f.texels, (size_t)iv[2] * wd + iu[2]),
                                           (int)Texel(f.texels, (size_t)iv[3] * wd + iu[3]));
                } else if (kKind == kFastBilinearRepeat) {
                    // Both sides powers of two, both axes repeat: wrapping is a mask.
                    texel = RepeatTexel(f, s, t, f.s.scale, f.t.scale, f.s.andMask, f.t.andMask);
                    if (f.blend != kOneBlendNone) {
                        // (Only this kind blends.)
                        __m128i rb, ga;
                        ModulatePairs(c, texel, &rb, &ga);
                        const __m128i old = _mm_loadu_si128((const __m128i*)(colour + x));
                        const __m128i word = f.blend == kOneBlendAdd ? FastBlend<kOneBlendAdd>(f, rb, ga, old)
                                                                     : FastBlend<kOneBlendOther>(f, rb, ga, old);
                        // Lanes that failed get their old word back. Both buffers are written
                        // here, so the loop goes on without the packing and the stores at its end.
                        _mm_storeu_si128((__m128i*)(colour + x), Select(_mm_and_si128(pass, m.storeMask), Keep(m, word), old));
                        _mm_storeu_si128((__m128i*)(depth + x), Select(_mm_and_si128(pass, m.zWrite), z, stored));
                        continue;
                    }
                } else if (kKind == kFastBilinear) {
                    __m128i u = Fixed(s, f.s.scale), v = Fixed(t, f.t.scale);
                    // The high bits are the texel and the low eight the weight of its neighbour:
                    // 576 is column 2 with weight 64, a quarter of the way to column 3. Below zero
                    // the two still agree, as -64 gives column -1 with weight 192.
                    __m128i u0 = _mm_srai_epi32(u, 8), v0 = _mm_srai_epi32(v, 8);
                    const __m128i one = _mm_set1_epi32(1), byte = _mm_set1_epi32(255);
                    // The neighbour is wrapped on its own, after the one is added: past the last
                    // column it must come back to column 0 on a repeating axis, or stay at the
                    // edge on a clamped one.
                    __m128i xa = WrapAxis(f.s, u0), xb = WrapAxis(f.s, _mm_add_epi32(u0, one));
                    // Rows as offsets: sides are at most 1024, so y * width fits.
                    __m128i ya = WrapAxis(f.t, v0), yb = WrapAxis(f.t, _mm_add_epi32(v0, one));
                    alignas(16) s32 ia[4], ib[4], ja[4], jb[4];
                    _mm_store_si128((__m128i*)ia, xa);
                    _mm_store_si128((__m128i*)ib, xb);
                    _mm_store_si128((__m128i*)ja, ya);
                    _mm_store_si128((__m128i*)jb, yb);
                    auto at = [&](const s32* row, const s32* col, int k) {
                        return (int)Texel(f.texels, (size_t)row[k] * wd + (size_t)col[k]);
                    };
                    // In these names the first digit is the column step and the second the row
                    // step.
                    __m128i c00 = _mm_setr_epi32(at(ja, ia, 0), at(ja, ia, 1), at(ja, ia, 2), at(ja, ia, 3));
                    __m128i c10 = _mm_setr_epi32(at(ja, ib, 0), at(ja, ib, 1), at(ja, ib, 2), at(ja, ib, 3));
                    __m128i c01 = _mm_setr_epi32(at(jb, ia, 0), at(jb, ia, 1), at(jb, ia, 2), at(jb, ia, 3));
                    __m128i c11 = _mm_setr_epi32(at(jb, ib, 0), at(jb, ib, 1), at(jb, ib, 2), at(jb, ib, 3));
                    texel = Bilinear(c00, c10, c01, c11, _mm_and_si128(u, byte), _mm_and_si128(v, byte));
                } else {
                    alignas(16) f32 ss[4], tt[4];
                    _mm_store_ps(ss, s);
                    _mm_store_ps(tt, t);
                    alignas(16) u32 out[4];
                    // All four lanes are sampled, even those outside the run or behind the stored
                    // depth; the masks at the stores drop their results.
                    for (int k = 0; k < 4; k++) GXTexels_Sample(*f.tex, ss[k], tt[k], 0.0f, (u8*)&out[k]);
                    texel = _mm_load_si128((const __m128i*)out);
                }
                q = ModulatePack(m, c, texel);
            } else {
                q = Pack(m, c);
            }
            __m128i old = _mm_loadu_si128((const __m128i*)(colour + x));
            // Four whole words are written back, up to three of them past the run's end with the
            // value just read. Nothing else may change those words between the load and the store.
            _mm_storeu_si128((__m128i*)(colour + x), Select(_mm_and_si128(pass, m.storeMask), q, old));
            _mm_storeu_si128((__m128i*)(depth + x), Select(_mm_and_si128(pass, m.zWrite), z, stored));
        }
    }
}

}  // namespace

void LaneTriangle4(const LaneSetup& ls, const Edge e[3], int x0, int x1, int y0, int y1, const f32* base,
                   const f32* ddx, const f32* ddy, u32* colourBuf, u32* depthBuf) {
    lanes4::LaneTriangle(ls, e, x0, x1, y0, y1, base, ddx, ddy, colourBuf, depthBuf);
}

// The kind and the w case are template arguments, so they are chosen once here and not tested per
// pixel. Pass flatW only where w does not change along a row, since the flat versions take one w
// for each row.
FastTriangleFn FastSpan4(int kind, bool flatW) {
    switch (kind) {
        case kFastColour:
            return flatW ? FastTriangleT<kFastColour, true> : FastTriangleT<kFastColour, false>;
        case kFastNearest:
            return flatW ? FastTriangleT<kFastNearest, true> : FastTriangleT<kFastNearest, false>;
        case kFastBilinear:
            return flatW ? FastTriangleT<kFastBilinear, true> : FastTriangleT<kFastBilinear, false>;
        case kFastBilinearRepeat:
            return flatW ? FastTriangleT<kFastBilinearRepeat, true> : FastTriangleT<kFastBilinearRepeat, false>;
        // Any kind not listed above also lands here and samples pixel by pixel.
        default:
            return flatW ? FastTriangleT<kFastSampled, true> : FastTriangleT<kFastSampled, false>;
    }
}

}  // namespace raster
