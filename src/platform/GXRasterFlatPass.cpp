// Draws of one colour over the frame buffer (FlatPassPlan): the game darkens
// the picture by the shadow counts it keeps in destination alpha, and masks
// that alpha, with a quad over the whole screen each frame. Each pixel is
// then a function of the word stored there alone: worked out four words at
// a time along each row, as WritePixel works it out for one.
#include <emmintrin.h>

#include "platform/GXRasterInternal.h"

namespace raster {
namespace {

// Triangles covering fewer pixels than this take the lanes.
constexpr int kLeastPixels = 1024;

// A blend that reads nothing of the source: zero times it, plus the stored
// colour times a factor of the stored word alone.
bool LeavesSourceOut(const GXHostState& s) {
    return s.blendMode == GX_BM_BLEND && s.blendSrc == GX_BL_ZERO &&
           (s.blendDst == GX_BL_ZERO || s.blendDst == GX_BL_ONE || s.blendDst == GX_BL_DSTALPHA ||
            s.blendDst == GX_BL_INVDSTALPHA);
}

// LogicOp on whole words (each channel's byte alike).
inline __m128i LogicWords(u32 op, __m128i s, __m128i d) {
    const __m128i ones = _mm_set1_epi32(-1);
    auto inv = [&](__m128i v) { return _mm_xor_si128(v, ones); };
    switch (op) {
        case GX_LO_CLEAR:
            return _mm_setzero_si128();
        case GX_LO_AND:
            return _mm_and_si128(s, d);
        case GX_LO_REVAND:
            return _mm_andnot_si128(d, s);
        case GX_LO_COPY:
            return s;
        case GX_LO_INVAND:
            return _mm_andnot_si128(s, d);
        case GX_LO_NOOP:
            return d;
        case GX_LO_XOR:
            return _mm_xor_si128(s, d);
        case GX_LO_OR:
            return _mm_or_si128(s, d);
        case GX_LO_NOR:
            return inv(_mm_or_si128(s, d));
        case GX_LO_EQUIV:
            return inv(_mm_xor_si128(s, d));
        case GX_LO_INV:
            return inv(d);
        case GX_LO_REVOR:
            return _mm_or_si128(s, inv(d));
        case GX_LO_INVCOPY:
            return inv(s);
        case GX_LO_INVOR:
            return _mm_or_si128(inv(s), d);
        case GX_LO_NAND:
            return inv(_mm_and_si128(s, d));
        default:
            return ones;
    }
}

// The stored colour times its own alpha or that alpha's inverse,
// (dst * f + 127) / 255 in each channel, for two pixels in 16-bit lanes.
template <bool kInverse>
inline __m128i ScaleHalf(__m128i d16) {
    __m128i f = _mm_shufflehi_epi16(_mm_shufflelo_epi16(d16, 0xFF), 0xFF);
    if (kInverse) f = _mm_sub_epi16(_mm_set1_epi16(255), f);
    // x / 255 for x below 65280: (x + 1 + (x >> 8)) >> 8.
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(d16, f), _mm_set1_epi16(127));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// What a pass makes of the stored words (with an alpha of 255 read where the
// format has none): each bit kept, set, cleared or flipped ((dst & keep) ^
// flip: a fill, a logic op of the one source colour, zero or one times the
// stored colour), the source subtracted, or the stored colour scaled by its
// alpha or that alpha's inverse.
enum { kMaskFlip, kSubtract, kByAlpha, kByInverseAlpha };

struct PassWords {
    FinishWords finish;
    __m128i source, alphaRead, keep, flip;

    template <int kKind>
    __attribute__((always_inline)) __m128i Of(__m128i stored) const {
        const __m128i dst = _mm_or_si128(stored, alphaRead);
        __m128i out;
        if (kKind == kMaskFlip) {
            out = _mm_xor_si128(_mm_and_si128(dst, keep), flip);
        } else if (kKind == kSubtract) {
            out = _mm_subs_epu8(dst, source);
        } else {
            const __m128i zero = _mm_setzero_si128();
            out = _mm_packus_epi16(ScaleHalf<kKind == kByInverseAlpha>(_mm_unpacklo_epi8(dst, zero)),
                                   ScaleHalf<kKind == kByInverseAlpha>(_mm_unpackhi_epi8(dst, zero)));
        }
        return finish(out, stored);
    }
};

// A triangle's rows through PassWords::Of<kKind>, four words at a time.
template <int kKind>
void PassRows(const PassWords& w, const Edge e[3], int x0, int x1, int y0, int y1) {
    u32* colour = R().colour.data();
    for (int y = y0; y <= y1; y++) {
        int xs, xe;
        RowRun(e, x0, x1, y, &xs, &xe);
        u32* row = colour + (size_t)y * GX_EFB_WIDTH;
        int x = xs;
        for (; x + 3 <= xe; x += 4)
            _mm_storeu_si128((__m128i*)(row + x), w.Of<kKind>(_mm_loadu_si128((const __m128i*)(row + x))));
        for (; x <= xe; x++) row[x] = (u32)_mm_cvtsi128_si32(w.Of<kKind>(_mm_cvtsi32_si128((int)row[x])));
    }
}

}  // namespace

void PlanFlatPass(DrawSetup* d) {
    FlatPassPlan& p = d->flat;
    p = FlatPassPlan{};
    const GXHostState& s = *d->s;
    const LaneSetup& ls = d->lanes;
    // Beside the lanes only, so that the general path stays the reference.
    if (!d->laneFn || ls.numTextures > 0 || ls.indirect || ls.zTexMap >= 0) return;
    // Depth passes everywhere and is not written.
    if (s.zCompare && (s.zFunc != GX_ALWAYS || s.zUpdate)) return;
    const bool sourceOut = LeavesSourceOut(s);
    if (!sourceOut && s.blendMode != GX_BM_NONE && s.blendMode != GX_BM_SUBTRACT && s.blendMode != GX_BM_LOGIC) return;
    // Fog would move the colour with depth.
    if (!sourceOut && ls.fogOn) return;
    // Sixteen lanes scale the stored colour by its alpha faster than four
    // words at a time do.
    const bool byAlpha = sourceOut && (s.blendDst == GX_BL_DSTALPHA || s.blendDst == GX_BL_INVDSTALPHA);
    if (byAlpha && R().lanes >= 16 && HaveAvx512()) return;
    p.readsColour = !sourceOut || !ls.alphaAlways;
    p.on = true;
}

bool FlatPassTriangle(const DrawSetup& d, const Edge e[3], int x0, int x1, int y0, int y1, const f32* base,
                      const f32* ddx, const f32* ddy) {
    if ((x1 - x0 + 1) * (y1 - y0 + 1) < kLeastPixels) return false;
    const GXHostState& s = *d.s;
    int c[4] = {0, 0, 0, 0};
    if (d.flat.readsColour) {
        const int passes = FlatPassColour(d, base, ddx, ddy, c);
        if (passes < 0) return false;
        if (!passes) return true;  // every pixel fails the alpha test
    }
    PassWords w = {FinishWords(d.lanes), _mm_set1_epi32((int)Pack(c)),
                   // Without an alpha channel the blend reads a stored alpha of 255.
                   _mm_set1_epi32(HasAlpha(d.pixelFmt) ? 0 : (int)0xFF000000u), _mm_setzero_si128(),
                   _mm_setzero_si128()};
    int kind = kMaskFlip;
    if (LeavesSourceOut(s)) {
        if (s.blendDst == GX_BL_ONE) w.keep = _mm_set1_epi32(-1);
        else if (s.blendDst == GX_BL_DSTALPHA) kind = kByAlpha;
        else if (s.blendDst == GX_BL_INVDSTALPHA) kind = kByInverseAlpha;
    } else if (s.blendMode == GX_BM_SUBTRACT) {
        kind = kSubtract;
    } else if (s.blendMode == GX_BM_LOGIC) {
        // With one source, each bit of the result is the stored bit kept,
        // flipped, set or cleared: the op on all-clear and all-set words says which.
        w.flip = LogicWords(s.blendLogic, w.source, _mm_setzero_si128());
        w.keep = _mm_xor_si128(LogicWords(s.blendLogic, w.source, _mm_set1_epi32(-1)), w.flip);
    } else {
        w.flip = w.source;  // a fill
    }
    switch (kind) {
        case kSubtract:
            PassRows<kSubtract>(w, e, x0, x1, y0, y1);
            break;
        case kByAlpha:
            PassRows<kByAlpha>(w, e, x0, x1, y0, y1);
            break;
        case kByInverseAlpha:
            PassRows<kByInverseAlpha>(w, e, x0, x1, y0, y1);
            break;
        default:
            PassRows<kMaskFlip>(w, e, x0, x1, y0, y1);
            break;
    }
    return true;
}

}  // namespace raster
