#pragma once
// The rasteriser's fast spans: the common one-stage cases (vertex colour, or
// a texture times vertex colour, written as they are: no fog, no alpha test,
// no blending, every channel written) drawn four pixels at a time in SSE2
// lanes (GXRasterSpan4.cpp) and, where the processor has them, eight in AVX2
// lanes (GXRasterSpan8.cpp) and sixteen in AVX-512 ones (GXRasterSpan16.cpp).
// Each lane works out exactly what one pixel of the general path would: the
// same float and double operations in the same order, so the pixels are the
// same bit for bit. Per-draw state (depth function, pixel format, destination
// alpha, texture wrap) is folded into masks beforehand, so the pixel loops
// test none of it.
//
// Every other draw takes the general path's stages in lanes (LaneSetup,
// GXRasterStages.inc), at the same three widths.
//
// The wider sources are compiled for their processors (flags set per file in
// CMakeLists.txt) and called only where the processor has them. So this
// header and GXRasterLanes.inc define only types and functions of internal
// linkage (static, or always inlined): an out-of-line copy shared with the
// rest of the program could carry AVX instructions to a processor without
// them.
#include <cstddef>

// GCC 12's AVX-512 intrinsics fill unused operands with values it then calls
// uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "platform/GXRaster.h"

struct GXTexels;

namespace raster {

struct CachedTex;

// The words of one row of a texture's texel masks (CachedTex::masks).
static inline size_t MaskWords(int width) { return ((size_t)width + 63) / 64; }
// The texel masks of a decoded texture (CachedTex::masks), made now if they
// are not yet (GXRaster.cpp).
const u64* TexelMasks(CachedTex* c);
// The base level of a decoded texture in rows of width + 1 texels, each
// row's first texel again after its last (CachedTex::repeatRows), made now
// if it is not yet (GXRaster.cpp).
const u32* RepeatRows(CachedTex* c);

enum FastKind { kFastColour, kFastNearest, kFastBilinear, kFastBilinearRepeat, kFastSampled };

// One texture axis: wrap by masks (power-of-two repeat and mirror, clamp at
// any size), or through the texel module's own sampling otherwise.
struct FastAxis {
    __m128i andMask;     // repeat: size - 1, mirror: 2 size - 1, clamp: all ones
    __m128i mirrorBit;   // mirror: size (the odd periods run backwards), else 0
    __m128i mirrorFlip;  // mirror: 2 size - 1, else 0
    __m128i maxIndex;    // size - 1
    __m128d scale;       // size * 256, in double as the texel module works
    int size;
};

// The plane equations the fast path reads (value = base + dx x + dy y at
// pixel centres): depth, 1/w, the first channel's colour, the stage's s and t.
struct FastPlanes {
    f32 base[8], dx[8], dy[8];
};

// A band of a triangle's pixels, listed row by row: each pixel's column and
// row, the depth it holds (and, blending, the colour), and what a group
// works out for it (colour, depth and whether it passed), read and written
// one row run at a time.
struct PixelList {
    static const int kCapacity = 8 * 81 + 24;  // a band of up to 81 chunks of eight, and room to read past it
    alignas(64) s32 x[kCapacity], y[kCapacity];
    alignas(64) u32 stored[kCapacity], dest[kCapacity], colour[kCapacity], depth[kCapacity], pass[kCapacity];
};

struct FastSpanSetup {
    __m128i zLess, zEqual, zGreater;  // all ones where the depth function passes on that relation
    __m128i zWrite;                   // all ones when depth is written
    __m128i keep0, keep5, keep6, orBits;  // the pixel format's quantisation
    __m128i storeMask;                // bits the pixel takes; the rest (alpha without an alpha channel) kept
    __m128i alphaByte, alphaBits;  // destination alpha: 0xFF000000 and its value there (else 0)
    const u8* texels;                  // the one level, RGBA8
    const u8* repeatRows;              // kFastBilinearRepeat: its rows of width + 1 texels
    __m128i logWidth;
    FastAxis s, t;
    const GXTexels* tex;
    // kFastBilinearRepeat with eight or more lanes: draws a band of listed pixels.
    void (*groups)(const FastSpanSetup& f, const FastPlanes& pl, PixelList& list, int n);
    // Blending onto what is stored, as the one-stage routine blends
    // (kOneBlend*): none, one and one (each channel added, saturating), or
    // another BM_BLEND whose sums fit 16 bits (BlendFitsHalves) of these
    // factors; a frame buffer without alpha reads as alpha 255. Only
    // kFastBilinearRepeat blends.
    int blend;
    u32 blendSrc, blendDst;
    bool hasAlpha;
};

struct Edge {
    s64 a, b, c;  // E(x, y) = a x + b y + c at fixed-point pixel centres
};

// The run of pixel centres of row y inside all three edges, within x0..x1 (a
// triangle is convex: one run); xs > xe when there is none. Edge values step
// by 16 a per pixel: narrow boxes are walked, wide ones have each edge's
// bound on the row worked out by exact integer division.
static inline void RowRun(const Edge e[3], int x0, int x1, int y, int* xs, int* xe) {
    const s64 py = (s64)y * 16 + 8;
    const s64 px0 = (s64)x0 * 16 + 8;
    if (x1 - x0 < 48) {
        s64 w0 = e[0].a * px0 + e[0].b * py + e[0].c;
        s64 w1 = e[1].a * px0 + e[1].b * py + e[1].c;
        s64 w2 = e[2].a * px0 + e[2].b * py + e[2].c;
        const s64 st0 = e[0].a * 16, st1 = e[1].a * 16, st2 = e[2].a * 16;
        int x = x0;
        while (x <= x1 && (w0 | w1 | w2) < 0) {
            x++;
            w0 += st0;
            w1 += st1;
            w2 += st2;
        }
        *xs = x;
        x--;
        while (x < x1 && (w0 | w1 | w2) >= 0) {
            x++;
            w0 += st0;
            w1 += st1;
            w2 += st2;
        }
        *xe = x;
        return;
    }
    s64 lo = 0, hi = (s64)x1 - x0;  // columns past x0
    for (int k = 0; k < 3 && lo <= hi; k++) {
        const s64 w = e[k].a * px0 + e[k].b * py + e[k].c, step = e[k].a * 16;
        if (step > 0) {
            // w + step i >= 0 from i = ceil(-w / step) on.
            const s64 first = w >= 0 ? 0 : (-w + step - 1) / step;
            if (first > lo) lo = first;
        } else if (step < 0) {
            // Up to i = floor(w / -step).
            if (w < 0) {
                hi = -1;
            } else {
                const s64 last = w / -step;
                if (last < hi) hi = last;
            }
        } else if (w < 0) {
            hi = -1;
        }
    }
    if (lo > hi) {
        *xs = x1 + 1;
        *xe = x1;
        return;
    }
    *xs = x0 + (int)lo;
    *xe = x0 + (int)hi;
}

typedef void (*FastTriangleFn)(const FastSpanSetup&, const Edge[3], int, int, int, int, const FastPlanes&, u32*, u32*);

// Four at a time (GXRasterSpan4.cpp): the routine of a kind for varying or
// flat w (orthographic triangles have one w: no division per pixel).
FastTriangleFn FastSpan4(int kind, bool flatW);

// Eight and sixteen at a time (GXRasterSpan8.cpp, GXRasterSpan16.cpp), for
// kFastBilinearRepeat only: a triangle's pixels listed row after row and
// drawn in groups by f.groups (PackedGroups8 or PackedGroups16), so that the
// short rows of small triangles still fill the lanes. AVX2 and up.
void FastTrianglePacked(const FastSpanSetup& f, const Edge e[3], int x0, int x1, int y0, int y1,
                        const FastPlanes& pl, u32* colourBuf, u32* depthBuf);
void PackedGroups8(const FastSpanSetup& f, const FastPlanes& pl, PixelList& list, int n);  // AVX2
void PackedGroups16(const FastSpanSetup& f, const FastPlanes& pl, PixelList& list, int n);  // AVX-512

// ---- the general path in lanes (GXRasterStages.inc) ---------------------------------

// A texture map one of the draw's stages samples, as the last stage reading
// it samples it: its coordinate's values and how its texels are read.
enum LaneSampling {
    kLaneNearest,   // one level, one filter whatever the level of detail, wrap by masks
    kLaneBilinear,  // the same, bilinear
    kLaneSampled    // anything else: each lane through the texel module
};

struct LaneTexture {
    int map;
    int slot;  // its s among the planes' values (t and q follow)
    int sampling;
    bool needLod;  // kLaneSampled: the level of detail is worked out
    bool manual;   // a coordinate scaled by hand
    f32 texelsS, texelsT, width, height;
    const GXTexels* tex;
    CachedTex* cache;   // where tex is kept (its texel masks)
    const u32* texels;  // level 0, one word a texel
    int levelWidth;
    int texelCount;     // of level 0
    // kLaneBilinear repeating along s (a power of two wide): RepeatRows, in
    // which a texel and the one after it are neighbours; null otherwise.
    const u32* repeatRows;
    int logWidth;  // of level 0, where repeatRows is set
    f64 scaleS, scaleT;  // size * 256
    // Wrap by masks (see FastAxis): and, mirror bit, mirror flip, top index.
    s32 andS, mirrorBitS, mirrorFlipS, maxS;
    s32 andT, mirrorBitT, mirrorFlipT, maxT;
};

// Indirect texturing (GXRaster.h) as the lanes run it: each stage's own
// sampling, in the stages' order, its coordinate moved by an indirect
// stage's texel where it is set indirect.
struct LaneIndirectStage {
    bool sampled;  // the stage samples a texture (tex)
    bool moved;    // set indirect: its coordinate is wrapped, added to and moved
    u32 wrapS, wrapT;
    bool addPrev;
    int indStage;  // the indirect stage whose texel moves it through the matrix, -1 for none
    f32 bias[3];   // taken from the texel's s, t and u
    f32 mtx[2][3];
    f32 mtxScale;
    LaneTexture tex;
};

// One texture-environment stage as the lanes run it.
struct LaneStage {
    u8 colorIn[4], alphaIn[4];
    u8 colorOp, alphaOp, colorBias, alphaBias, colorScale, alphaScale, colorClamp, alphaClamp;
    u8 colorOut, alphaOut;
    u8 texSwap[4], rasSwap[4];
    s8 rasCh;  // -1 for none
    s8 map;    // -1 for none
    int konst[4];
};

// The lit three-stage set-up, with a routine of its own (LaneSetup::lit): the
// texture times colour 0 doubled into C0 (its alpha times colour 0's into
// PREV), C0 brightened by colour 1, then the texture times colour 1 added.
// Stages as LaneStage gives them, their konstants aside (unread).
static constexpr LaneStage kLitStages[3] = {
    {{GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO}, {GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO},
     GX_TEV_ADD, GX_TEV_ADD, GX_TB_ZERO, GX_TB_ZERO, GX_CS_SCALE_2, GX_CS_SCALE_1, 1, 1, GX_TEVREG0, GX_TEVPREV,
     {0, 1, 2, 3}, {0, 1, 2, 3}, 0, 0, {0, 0, 0, 0}},
    {{GX_CC_ZERO, GX_CC_C0, GX_CC_RASC, GX_CC_C0}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV},
     GX_TEV_ADD, GX_TEV_ADD, GX_TB_ZERO, GX_TB_ZERO, GX_CS_SCALE_1, GX_CS_SCALE_1, 1, 1, GX_TEVPREV, GX_TEVPREV,
     {0, 1, 2, 3}, {0, 1, 2, 3}, 1, -1, {0, 0, 0, 0}},
    {{GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_CPREV}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV},
     GX_TEV_ADD, GX_TEV_ADD, GX_TB_ZERO, GX_TB_ZERO, GX_CS_SCALE_1, GX_CS_SCALE_1, 1, 1, GX_TEVPREV, GX_TEVPREV,
     {0, 1, 2, 3}, {0, 1, 2, 3}, 1, 0, {0, 0, 0, 0}},
};

// The glow's bright pass, with a routine of its own (LaneSetup::bright): the
// texture less the threshold in C0 (clamped at zero), times A0 four times
// over; its alpha the konstant's (kBrightKonst) or, keyed (kBrightKeyed),
// the konstant's added where the texture's alpha equals A1's. Map 0, no
// colour channel; stages as LaneStage gives them, their konstants aside.
enum { kBrightKonst, kBrightKeyed };
static constexpr LaneStage kBrightStages[2][2] = {
    {{{GX_CC_ZERO, GX_CC_C0, GX_CC_ONE, GX_CC_TEXC}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST},
      GX_TEV_SUB, GX_TEV_ADD, GX_TB_ZERO, GX_TB_ZERO, GX_CS_SCALE_1, GX_CS_SCALE_1, 1, 1, GX_TEVPREV, GX_TEVPREV,
      {0, 1, 2, 3}, {0, 1, 2, 3}, -1, 0, {0, 0, 0, 0}},
     {{GX_CC_ZERO, GX_CC_CPREV, GX_CC_A0, GX_CC_ZERO}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV},
      GX_TEV_ADD, GX_TEV_ADD, GX_TB_ZERO, GX_TB_ZERO, GX_CS_SCALE_4, GX_CS_SCALE_1, 1, 1, GX_TEVPREV, GX_TEVPREV,
      {0, 1, 2, 3}, {0, 1, 2, 3}, -1, -1, {0, 0, 0, 0}}},
    {{{GX_CC_ZERO, GX_CC_C0, GX_CC_ONE, GX_CC_TEXC}, {GX_CA_TEXA, GX_CA_A1, GX_CA_KONST, GX_CA_ZERO},
      GX_TEV_SUB, GX_TEV_COMP_RGB8_EQ, GX_TB_ZERO, GX_TB_ZERO, GX_CS_SCALE_1, GX_CS_SCALE_1, 1, 1, GX_TEVPREV,
      GX_TEVPREV, {0, 1, 2, 3}, {0, 1, 2, 3}, -1, 0, {0, 0, 0, 0}},
     {{GX_CC_ZERO, GX_CC_CPREV, GX_CC_A0, GX_CC_ZERO}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV},
      GX_TEV_ADD, GX_TEV_ADD, GX_TB_ZERO, GX_TB_ZERO, GX_CS_SCALE_4, GX_CS_SCALE_1, 1, 1, GX_TEVPREV, GX_TEVPREV,
      {0, 1, 2, 3}, {0, 1, 2, 3}, -1, -1, {0, 0, 0, 0}}},
};

// The one-stage set-up with a routine of its own: the stage's colour is the
// texture times a vertex colour (scaled; no bias), its alpha one of these
// kinds, no depth texture; blending of one of these kinds.
enum { kOneAlphaZero, kOneAlphaTexture, kOneAlphaVertex, kOneAlphaProduct };
enum { kOneBlendNone, kOneBlendAdd, kOneBlendOther };

// Everything the general path reads per pixel, worked out once per draw.
struct LaneSetup {
    int oneStage;  // -1, or 3 alpha kind + blend kind
    bool lit;      // the stages are kLitStages (two channels to a lane, packedTev)
    int bright;    // -1, or which of kBrightStages the stages are (packedTev)
    // The first stage gives its map's texel (its channels as its swap picks
    // them; swapped when that moves any), the others pass it on.
    bool replace, replaceSwapped;
    int numVary;     // planes' values after depth and 1/w
    int numColVary;  // 4 or 8
    bool rasRead[2];  // whether a stage reads each colour channel
    int numStages;
    LaneStage stage[16];
    int regInit[4][4];
    // The stages two channels to a lane (TevPacked): each register's red
    // and blue, green and alpha in 16-bit halves.
    bool packedTev;
    u32 regPacked[4][2];
    int numTextures;
    LaneTexture texture[8];
    // The draw's stages move their coordinates by indirect texels: the
    // indirect stages' maps (each sampled at its coordinate scaled by
    // scaleS and scaleT, whole powers of two; ok false where it has no
    // texture), and every stage sampled as LaneIndirectStage says. The maps
    // above are then left unread.
    bool indirect;
    int numIndStages;
    LaneTexture indTex[4];
    bool indOk[4];
    f32 indScaleS[4], indScaleT[4];
    LaneIndirectStage indStage[16];
    bool zTest, zWrite, earlyZ;
    u32 zFunc;
    bool alphaAlways;
    u32 alphaComp0, alphaComp1, alphaOp, alphaRef0, alphaRef1;
    int zTexMap;  // -1 when off
    u32 zTexOp, zTexFmt, zTexBias;
    bool fogOn, fogFromDepth;
    u32 fogType;
    f32 fogStart, fogEnd, fogNear, fogRange, fogDepthRange;
    int fogColour[3];
    u32 blendMode, blendSrc, blendDst, blendLogic;
    // BM_BLEND other than one and one or one and zero, whose sums fit 16
    // bits (BlendFitsHalves): blended two channels to a lane (BlendPairs).
    bool blendPairs;
    bool hasAlpha;
    bool dstAlphaOn;
    u32 dstAlpha;
    u32 keepStored;  // bytes kept from the stored pixel (update masks)
    u32 keep0, keep5, keep6, orBits;  // the pixel format's quantisation
    // The one-stage routine with a texel of zero (colour, and alpha where
    // the alpha reads it): the blend leaves the stored word as it is (the
    // colour and alpha are zero, the destination's factor is one) and no
    // depth is written. Whether the frame buffer's format and destination
    // alpha then leave it as it is too (FinishLanes changes nothing).
    bool zeroKeeps;
    bool finishKeeps;
};

// Whether a blend's sum c sf + d df + 127 stays below 2^16 for every colour:
// one factor zero, or the two factors an alpha and its inverse. A factor of
// one is taken out first (255 c over 255 is c exactly), leaving one product.
inline bool BlendFitsHalves(u32 src, u32 dst) {
    if (src == GX_BL_ZERO || dst == GX_BL_ZERO || src == GX_BL_ONE || dst == GX_BL_ONE) return true;
    return (src == GX_BL_SRCALPHA && dst == GX_BL_INVSRCALPHA) || (src == GX_BL_INVSRCALPHA && dst == GX_BL_SRCALPHA) ||
           (src == GX_BL_DSTALPHA && dst == GX_BL_INVDSTALPHA) || (src == GX_BL_INVDSTALPHA && dst == GX_BL_DSTALPHA);
}

typedef void (*LaneTriangleFn)(const LaneSetup&, const Edge[3], int, int, int, int, const f32*, const f32*,
                               const f32*, u32*, u32*);
// The general path's pixels of one triangle (see GeneralPixels), four,
// eight or sixteen at a time: each lane works out what the general path
// works out for its pixel, bit for bit.
void LaneTriangle4(const LaneSetup&, const Edge[3], int, int, int, int, const f32*, const f32*, const f32*, u32*,
                   u32*);
void LaneTriangle8(const LaneSetup&, const Edge[3], int, int, int, int, const f32*, const f32*, const f32*, u32*,
                   u32*);  // AVX2
void LaneTriangle16(const LaneSetup&, const Edge[3], int, int, int, int, const f32*, const f32*, const f32*, u32*,
                    u32*);  // AVX-512

// n words of v from p, eight at a time (AVX2; the clears of copies).
void FillWords8(u32* p, size_t n, u32 v);

// The copies' work eight pixels at a time in AVX2 lanes (GXRasterCopy8.cpp)
// and sixteen in AVX-512 ones (GXRasterCopy16.cpp), the same bytes as the
// four-pixel paths of GXRasterCopy.cpp and GXTexels.cpp:
// - DisplayLine: the display copy's first pixels of a line: lines a (above),
//   m and b (below) filtered with the weights of 64 and converted to YCbCr
//   into out; returns how many pixels it did (a multiple of the width).
// - BoxHalve: GXTexels_BoxHalve for a width of at least 2, over lines
//   `stride` pixels apart, with orBits (0 or 0xFF000000: alpha 255) set in
//   every output pixel.
// - EncodeTiles: GXTexels_Encode's GX_TF_RGBA8 of RGBA8 words, or with
//   `depth` its GX_TF_Z24X8 of depths, for a width and height that are
//   multiples of 4, over lines `stride` words apart.
// - TexelMasks: the texel masks (CachedTex::masks) of `height` rows of
//   `width` texels into colour, alpha and black, rows `words` words apart,
//   all zero beforehand.
u32 DisplayLine8(const u32* a, const u32* m, const u32* b, u32 width, int wAbove, int wMid, int wBelow, u8* out);
u32 DisplayLine16(const u32* a, const u32* m, const u32* b, u32 width, int wAbove, int wMid, int wBelow, u8* out);
void BoxHalve8(const u32* pixels, size_t stride, u16 width, u16 height, u32 orBits, u8* out);
void BoxHalve16(const u32* pixels, size_t stride, u16 width, u16 height, u32 orBits, u8* out);
void EncodeTiles8(const u32* words, size_t stride, u32 width, u32 height, bool depth, u8* dst);
void EncodeTiles16(const u32* words, size_t stride, u32 width, u32 height, bool depth, u8* dst);
void TexelMasks8(const u32* texels, u32 width, u32 height, size_t words, u64* colour, u64* alpha,
                  u64* black);
void TexelMasks16(const u32* texels, u32 width, u32 height, size_t words, u64* colour, u64* alpha,
                  u64* black);

}  // namespace raster
