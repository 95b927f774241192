// Draws whose pixels are a texture's texels as they lie (TexelRowsPlan): the
// game draws back a saved picture and its depth, or an intensity into the
// frame buffer's alpha, over a band or the whole screen each frame. Where
// each column of a triangle reads one column of texels and each row one row,
// the texels are copied a row at a time through the frame buffer's format,
// as the general path would write them one pixel at a time.
#include <emmintrin.h>

#include "platform/GXRasterInternal.h"

namespace raster {
namespace {

// Triangles covering fewer pixels than this take the lanes: the columns'
// and rows' texels cost about what the lanes would.
constexpr int kLeastPixels = 1024;

// The texel of each column and of each row a triangle's box reads from one
// map, false where a column's or row's texel does not stay one (the
// coordinate moves along the other axis, q is not flat, or a bilinear read
// falls between texels). Worked as GeneralPixels works each pixel's
// coordinate: the same float operations in the same order.
struct Axes {
    s32 column[GX_EFB_WIDTH];
    s32 row[GX_EFB_HEIGHT];
    bool consecutive;  // column[i] == column[0] + i across the box

    bool Find(const DrawSetup& d, int map, int slot, int x0, int x1, int y0, int y1, const f32* base,
              const f32* ddx, const f32* ddy) {
        const int sS = slot, sT = slot + 1, sQ = slot + 2;
        if (ddy[sS] != 0.0f || ddx[sT] != 0.0f || ddx[sQ] != 0.0f || ddy[sQ] != 0.0f) return false;
        const GXTexels& tex = *d.units[map].tex;
        const GXTexelLevel& l = tex.levels[0];
        const bool linear = tex.magFilter == GX_LINEAR;
        const f32 fx0 = (f32)x0 + 0.5f, fy0 = (f32)y0 + 0.5f;
        const f32 qw = base[sQ] + ddy[sQ] * fy0 + ddx[sQ] * fx0;
        const f32 q = qw != 0.0f ? 1.0f / qw : 0.0f;
        const f32 rowS = base[sS] + ddy[sS] * fy0;
        consecutive = true;
        for (int x = x0; x <= x1; x++) {
            const f32 fx = (f32)x + 0.5f;
            const int c = GXTexels_AxisTexel((rowS + ddx[sS] * fx) * q, l.width, tex.wrapS, linear);
            if (c < 0) return false;
            column[x - x0] = c;
            consecutive = consecutive && c == column[0] + (x - x0);
        }
        for (int y = y0; y <= y1; y++) {
            const f32 fy = (f32)y + 0.5f;
            const f32 t = (base[sT] + ddy[sT] * fy + ddx[sT] * fx0) * q;
            const int r = GXTexels_AxisTexel(t, l.height, tex.wrapT, linear);
            if (r < 0) return false;
            row[y - y0] = r;
        }
        return true;
    }
};

// The texel's bytes in the order the first stage's swap table puts them,
// for the channels the frame buffer takes (the others are kept).
struct Swap {
    bool moves;
    int count;
    __m128i from[4], to[4];  // each channel's source byte and place, in bits

    explicit Swap(const LaneSetup& ls) : moves(ls.replaceSwapped), count(0) {
        const u32 kept = ls.hasAlpha ? ls.keepStored : ls.keepStored | 0xFF000000u;
        for (int i = 0; i < 4; i++) {
            if ((kept >> 8 * i & 0xFF) == 0xFF) continue;
            from[count] = _mm_cvtsi32_si128(8 * ls.stage[0].texSwap[i]);
            to[count++] = _mm_cvtsi32_si128(8 * i);
        }
    }
    __attribute__((always_inline)) __m128i operator()(__m128i t) const {
        const __m128i byte = _mm_set1_epi32(0xFF);
        __m128i out = _mm_setzero_si128();
        for (int i = 0; i < count; i++)
            out = _mm_or_si128(out, _mm_sll_epi32(_mm_and_si128(_mm_srl_epi32(t, from[i]), byte), to[i]));
        return out;
    }
};

// A depth texel's depth (TexelDepth) plus the bias, four at a time.
struct DepthTexels {
    __m128i high, middle, low, bias;

    explicit DepthTexels(const GXHostState& s) {
        high = _mm_set1_epi32(0xFF);
        middle = _mm_set1_epi32(s.zTexFmt == GX_TF_Z8 ? 0 : 0xFF00);
        low = _mm_set1_epi32(s.zTexFmt == GX_TF_Z8 || s.zTexFmt == GX_TF_Z16 ? 0 : 0xFF);
        bias = _mm_set1_epi32((int)s.zTexBias);
    }
    __attribute__((always_inline)) __m128i operator()(__m128i t) const {
        __m128i z = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(t, high), 16), _mm_and_si128(t, middle));
        z = _mm_or_si128(z, _mm_and_si128(_mm_srli_epi32(t, 16), low));
        return _mm_and_si128(_mm_add_epi32(z, bias), _mm_set1_epi32(0xFFFFFF));
    }
};

// The words of one row's run xs..xe: each from its column's texel of `texRow`
// through `f` (f(texels, stored words), four at a time), into `out`.
template <typename F>
__attribute__((always_inline)) inline void RowOf(const Axes& a, const u32* texRow, int x0, int xs, int xe, u32* out,
                                                 F f) {
    int x = xs;
    if (a.consecutive) {
        const u32* from = texRow + a.column[0] - x0;
        for (; x + 3 <= xe; x += 4) {
            const __m128i t = _mm_loadu_si128((const __m128i*)(from + x));
            _mm_storeu_si128((__m128i*)(out + x), f(t, _mm_loadu_si128((const __m128i*)(out + x))));
        }
    }
    for (; x <= xe; x++) {
        const __m128i t = _mm_cvtsi32_si128((int)texRow[a.column[x - x0]]);
        out[x] = (u32)_mm_cvtsi128_si32(f(t, _mm_cvtsi32_si128((int)out[x])));
    }
}

bool UsableMap(const DrawSetup& d, int map, int* slot) {
    const GXHostState& s = *d.s;
    if (map < 0 || map >= GX_MAX_TEXMAP) return false;
    const TexUnit& u = d.units[map];
    // One level read one way, nearest or bilinear.
    if (!u.tex || u.needLod || (u.tex->magFilter != GX_NEAR && u.tex->magFilter != GX_LINEAR)) return false;
    const GXTexelLevel& l = u.tex->levels[0];
    if (l.rgba.size() != (size_t)l.width * l.height * 4) return false;
    // Every stage reading the map through one coordinate (the pixel keeps the last stage's read).
    int coord = -1;
    for (int st = 0; st < d.numStages; st++) {
        const GXHostTevStage& t = s.tev[st];
        if ((int)t.map != map || t.coord >= (u32)d.numTex) continue;
        if (coord >= 0 && (int)t.coord != coord) return false;
        coord = (int)t.coord;
    }
    if (coord < 0 || s.texGen[coord].scaleManually) return false;
    *slot = 2 + d.numColVary + 3 * coord;
    return true;
}

}  // namespace

void PlanTexelRows(DrawSetup* d) {
    TexelRowsPlan& p = d->rows;
    p = TexelRowsPlan{};
    const GXHostState& s = *d->s;
    const LaneSetup& ls = d->lanes;
    // Taken beside the lanes only: with none, the general path stays the reference.
    if (!d->laneFn || !ls.replace || ls.indirect || ls.fogOn || !ls.alphaAlways ||
        s.blendMode != GX_BM_NONE)
        return;
    // Depth passes everywhere, and is left alone or replaced by the depth map's texel.
    if (s.zCompare && s.zFunc != GX_ALWAYS) return;
    if (s.zCompare && s.zUpdate) {
        if (d->zTexMap < 0 || s.zTexOp != GX_ZT_REPLACE || !UsableMap(*d, d->zTexMap, &p.depthSlot)) return;
        p.depthMap = d->zTexMap;
    }
    if (!UsableMap(*d, ls.stage[0].map, &p.colourSlot)) return;
    p.colourMap = ls.stage[0].map;
    p.on = true;
}

bool TexelRowsTriangle(const DrawSetup& d, const Edge e[3], int x0, int x1, int y0, int y1, const f32* base,
                       const f32* ddx, const f32* ddy) {
    const TexelRowsPlan& p = d.rows;
    if ((x1 - x0 + 1) * (y1 - y0 + 1) < kLeastPixels) return false;
    Axes colour, depth;
    if (!colour.Find(d, p.colourMap, p.colourSlot, x0, x1, y0, y1, base, ddx, ddy)) return false;
    if (p.depthMap >= 0 && !depth.Find(d, p.depthMap, p.depthSlot, x0, x1, y0, y1, base, ddx, ddy)) return false;
    RasterModule& r = R();
    const FinishWords finish(d.lanes);
    const Swap swap(d.lanes);
    const DepthTexels depthOf(*d.s);
    const GXTexelLevel& cl = d.units[p.colourMap].tex->levels[0];
    const u32* colourTexels = (const u32*)(const void*)cl.rgba.data();
    const u32* depthTexels = nullptr;
    int depthWidth = 0;
    if (p.depthMap >= 0) {
        const GXTexelLevel& dl = d.units[p.depthMap].tex->levels[0];
        depthTexels = (const u32*)(const void*)dl.rgba.data();
        depthWidth = dl.width;
    }
    auto rows = [&](auto texel) {
        for (int y = y0; y <= y1; y++) {
            int xs, xe;
            RowRun(e, x0, x1, y, &xs, &xe);
            if (xs > xe) continue;
            const size_t at = (size_t)y * GX_EFB_WIDTH;
            RowOf(colour, colourTexels + (size_t)colour.row[y - y0] * cl.width, x0, xs, xe, r.colour.data() + at,
                  [&](__m128i t, __m128i stored) { return finish(texel(t), stored); });
            if (depthTexels)
                RowOf(depth, depthTexels + (size_t)depth.row[y - y0] * depthWidth, x0, xs, xe, r.depth.data() + at,
                      [&](__m128i t, __m128i) { return depthOf(t); });
        }
    };
    if (swap.moves) rows([&](__m128i t) { return swap(t); });
    else rows([](__m128i t) { return t; });
    return true;
}

}  // namespace raster
