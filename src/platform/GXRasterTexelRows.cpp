// Draws whose pixels are a texture's texels as they lie (TexelRowsPlan): the
// game draws back a saved picture and its depth, or an intensity into the
// frame buffer's alpha, over a band or the whole screen each frame, and
// blurs a small image by adding copies of it moved by whole texels, each
// scaled by one colour. Where each column of a triangle reads one column of
// texels and each row one row, the texels are copied a row at a time (or
// scaled by the triangle's one colour and added) through the frame buffer's
// format, as the general path would write them one pixel at a time.
#include <emmintrin.h>

#include <algorithm>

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
    // The longest run of columns, from runFirst to runLast past the box's
    // first, each reading the texel after its left neighbour's (a copy moved
    // along a clamped row repeats its edge texel beyond the run).
    int runFirst, runLast;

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
        runFirst = runLast = 0;
        int from = 0;
        for (int x = x0; x <= x1; x++) {
            const f32 fx = (f32)x + 0.5f;
            const int c = GXTexels_AxisTexel((rowS + ddx[sS] * fx) * q, l.width, tex.wrapS, linear);
            if (c < 0) return false;
            const int i = x - x0;
            column[i] = c;
            if (i > 0 && c != column[i - 1] + 1) from = i;
            if (i - from > runLast - runFirst) {
                runFirst = from;
                runLast = i;
            }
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

// The one-stage routine's colour (texture times a colour, scaled; alpha of
// its kind) for a triangle whose colour and w are one value, four texels at
// a time, two to a half: each channel's texel times its weight (c + c >> 7,
// TevLerp's), shifted down by 8, plus a constant (a vertex's alpha), then
// scaled and clamped as ScalePairs does. Blended by adding, saturating, or
// not at all.
struct Modulate {
    __m128i weight, plus, scale;
    bool add;

    // False where the triangle's colour or w is not one value.
    bool Find(const DrawSetup& d, const f32* base, const f32* ddx, const f32* ddy) {
        const LaneSetup& ls = d.lanes;
        const LaneStage& st = ls.stage[0];
        if (ddx[1] != 0.0f || ddy[1] != 0.0f) return false;
        int ras[4];
        for (int i = 0; i < 4; i++) {
            const int k = 4 * st.rasCh + i;
            ras[i] = 0;
            if (k >= ls.numColVary) continue;
            if (ddx[k + 2] != 0.0f || ddy[k + 2] != 0.0f) return false;
            // As the lanes' TriangleFacts: Clamp255f of the value times w, NaN read as 0.
            const f32 wf = base[1] != 0.0f ? 1.0f / base[1] : 0.0f;
            const f32 v = base[k + 2] * wf, low = v > 0.0f ? v : 0.0f;
            ras[i] = (int)((low < 255.0f ? low : 255.0f) + 0.5f);
        }
        auto w = [](int c) { return (s16)(c + (c >> 7)); };
        const int alphaKind = ls.oneStage / 3;
        // The alpha: zero, the texel's (times 256, shifted down: itself), the
        // vertex's, or their product.
        const s16 wa = alphaKind == kOneAlphaTexture ? 256 : alphaKind == kOneAlphaProduct ? w(ras[3]) : 0;
        const s16 pa = alphaKind == kOneAlphaVertex ? (s16)ras[3] : 0;
        weight = _mm_setr_epi16(w(ras[0]), w(ras[1]), w(ras[2]), wa, w(ras[0]), w(ras[1]), w(ras[2]), wa);
        plus = _mm_setr_epi16(0, 0, 0, pa, 0, 0, 0, pa);
        // Each scale as a factor of twice the value, halved after.
        auto twice = [](u32 scale) -> s16 {
            return scale == GX_CS_SCALE_2 ? 4 : scale == GX_CS_SCALE_4 ? 8 : scale == GX_CS_DIVIDE_2 ? 1 : 2;
        };
        const s16 sc = twice(st.colorScale), sa = alphaKind == kOneAlphaZero ? 2 : twice(st.alphaScale);
        scale = _mm_setr_epi16(sc, sc, sc, sa, sc, sc, sc, sa);
        // Scaled by one with nothing added: the products shifted down are the result.
        weightsOnly = pa == 0 && sc == 2 && sa == 2;
        add = ls.oneStage % 3 == kOneBlendAdd;
        return true;
    }
    bool weightsOnly;
    template <bool kWeightsOnly>
    __attribute__((always_inline)) __m128i Half(__m128i t) const {
        __m128i v = _mm_srli_epi16(_mm_mullo_epi16(t, weight), 8);
        if (kWeightsOnly) return v;
        v = _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(v, plus), scale), 1);
        return _mm_min_epi16(v, _mm_set1_epi16(255));
    }
    template <bool kWeightsOnly, bool kAdd>
    __attribute__((always_inline)) __m128i Word(__m128i t, __m128i stored) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i word = _mm_packus_epi16(Half<kWeightsOnly>(_mm_unpacklo_epi8(t, zero)),
                                              Half<kWeightsOnly>(_mm_unpackhi_epi8(t, zero)));
        return kAdd ? _mm_adds_epu8(word, stored) : word;
    }
};

// Whether FinishWords only keeps the stored alpha: a format without alpha
// and without quantisation, every colour channel written, no destination
// alpha (the blur's eight-bit strip).
bool KeepsOnlyAlpha(const LaneSetup& ls) {
    return !ls.hasAlpha && !ls.dstAlphaOn && ls.keep0 == 0xFFFFFFFFu && ls.keep5 == 0 && ls.keep6 == 0 &&
           (ls.keepStored & 0x00FFFFFFu) == 0;
}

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
    auto one = [&](int x) {
        const __m128i t = _mm_cvtsi32_si128((int)texRow[a.column[x - x0]]);
        out[x] = (u32)_mm_cvtsi128_si32(f(t, _mm_cvtsi32_si128((int)out[x])));
    };
    // Before the run, the run four at a time, what is left of it and after it.
    const int runFirst = std::max(xs, x0 + a.runFirst), runLast = std::min(xe, x0 + a.runLast);
    int x = xs;
    for (; x < runFirst && x <= xe; x++) one(x);
    if (x <= runLast) {
        const u32* from = texRow + a.column[x - x0] - x;
        for (; x + 3 <= runLast; x += 4) {
            const __m128i t = _mm_loadu_si128((const __m128i*)(from + x));
            _mm_storeu_si128((__m128i*)(out + x), f(t, _mm_loadu_si128((const __m128i*)(out + x))));
        }
    }
    for (; x <= xe; x++) one(x);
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
    if (!d->laneFn || ls.indirect || ls.fogOn || !ls.alphaAlways) return;
    // The texel as it is, not blended; or the one-stage routine's texture
    // times a colour, written or added, depth not written.
    p.modulate = ls.oneStage >= 0 && ls.oneStage % 3 != kOneBlendOther && !(s.zCompare && s.zUpdate);
    if (!p.modulate && (!ls.replace || s.blendMode != GX_BM_NONE)) return;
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
    Modulate modulate;
    if (p.modulate && !modulate.Find(d, base, ddx, ddy)) return false;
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
    // Each row's texels through `word` (four texels and the stored words to
    // the words written).
    auto rows = [&](auto word) {
        for (int y = y0; y <= y1; y++) {
            int xs, xe;
            RowRun(e, x0, x1, y, &xs, &xe);
            if (xs > xe) continue;
            const size_t at = (size_t)y * GX_EFB_WIDTH;
            RowOf(colour, colourTexels + (size_t)colour.row[y - y0] * cl.width, x0, xs, xe, r.colour.data() + at,
                  word);
            if (depthTexels)
                RowOf(depth, depthTexels + (size_t)depth.row[y - y0] * depthWidth, x0, xs, xe, r.depth.data() + at,
                      [&](__m128i t, __m128i) { return depthOf(t); });
        }
    };
    const __m128i alpha = _mm_set1_epi32((int)0xFF000000u);
    auto keepAlpha = [&](__m128i out, __m128i stored) {
        return _mm_or_si128(_mm_andnot_si128(alpha, out), _mm_and_si128(stored, alpha));
    };
    if (p.modulate && modulate.weightsOnly && KeepsOnlyAlpha(d.lanes)) {
        if (modulate.add)
            rows([&](__m128i t, __m128i stored) { return keepAlpha(modulate.Word<true, true>(t, stored), stored); });
        else
            rows([&](__m128i t, __m128i stored) { return keepAlpha(modulate.Word<true, false>(t, stored), stored); });
    } else if (p.modulate) {
        if (modulate.add)
            rows([&](__m128i t, __m128i stored) { return finish(modulate.Word<false, true>(t, stored), stored); });
        else
            rows([&](__m128i t, __m128i stored) { return finish(modulate.Word<false, false>(t, stored), stored); });
    } else if (swap.moves) {
        rows([&](__m128i t, __m128i stored) { return finish(swap(t), stored); });
    } else {
        rows([&](__m128i t, __m128i stored) { return finish(t, stored); });
    }
    return true;
}

}  // namespace raster
