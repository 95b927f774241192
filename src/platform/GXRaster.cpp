#include "platform/GXRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
// GCC 12's AVX-512 intrinsics fill unused operands with values it then calls
// uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop
#include <map>
#include <tuple>

#include "platform/GXTexels.h"
#include "platform/VI.h"

namespace {

// ---- module state ----------------------------------------------------------

struct TexKey {
    const void* image;
    u32 format, width, height, levels;
    const void* tlut;
    u32 tlutFormat, tlutEntries;
    bool operator<(const TexKey& o) const {
        return std::tie(image, format, width, height, levels, tlut, tlutFormat, tlutEntries) <
               std::tie(o.image, o.format, o.width, o.height, o.levels, o.tlut, o.tlutFormat, o.tlutEntries);
    }
};

struct CachedTex {
    GXTexels texels;
    bool ok = false;
    // The base level with its first column again after its last, made when
    // the fast path first samples it with repeat: a texel and its right-hand
    // neighbour are then one 8-byte read.
    std::vector<u32> repeatRows;
};

// A vertex after transform and lighting: clip-space position, the two colour
// channels (0..255) and the generated texture coordinates (s, t, q).
struct RVert {
    f32 clip[4];
    f32 colour[2][4];
    f32 tex[GX_MAX_TEXCOORD][3];
};

// Interpolated values, each divided by w (screen-affine): colours, texture
// coordinates; plus 1/w and depth.
enum { kMaxVary = 8 + 3 * GX_MAX_TEXCOORD };

// A vertex on the screen: position, depth, 1/w and the values above.
struct ScreenVert {
    f32 x, y, z, invW;
    f32 vary[kMaxVary];
};

struct RasterModule {
    bool on = true;
    int lanes = 16;  // widest fast path allowed: 0, 4, 8 or 16
    std::vector<u32> colour;  // RGBA8, r in the low byte
    std::vector<u32> depth;   // 24-bit
    std::map<TexKey, CachedTex> textures;
    // The current draw's distinct vertices transformed, and on the screen;
    // each of its vertices' slot among them.
    std::vector<RVert> verts;
    std::vector<ScreenVert> screen;
    std::vector<u32> slot;
    std::vector<u8> outcode;  // the clip planes each distinct vertex is outside of
    std::vector<u32> firstSeen;  // the draw's vertex hash table
};

RasterModule& R() {
    static RasterModule r;
    if (r.colour.empty()) {
        // Room past the end for a whole group: the four-lane spans read and
        // write four words, the packed paths eight, from a run's first pixel.
        r.colour.assign((size_t)GX_EFB_WIDTH * GX_EFB_HEIGHT + 16, 0xFF000000u);
        r.depth.assign((size_t)GX_EFB_WIDTH * GX_EFB_HEIGHT + 16, 0xFFFFFFu);
    }
    return r;
}

inline u32 Pack(const int c[4]) { return (u32)c[0] | (u32)c[1] << 8 | (u32)c[2] << 16 | (u32)c[3] << 24; }
inline void Unpack(u32 v, int c[4]) {
    c[0] = (int)(v & 255);
    c[1] = (int)(v >> 8 & 255);
    c[2] = (int)(v >> 16 & 255);
    c[3] = (int)(v >> 24);
}
inline int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// (NaN reads as 0.)
inline int Clamp255f(f32 v) { return (int)(std::min(255.0f, std::max(0.0f, v)) + 0.5f); }
inline u32 DepthFrom(f32 z) { return !(z > 0.0f) ? 0u : z >= 16777215.0f ? 0xFFFFFFu : (u32)z; }

// What the pixel format keeps of a colour: RGBA6 six bits a channel, RGB565
// five, six and five with no alpha, RGB8 no alpha.
inline u32 Quantise(u32 pixelFmt, const int c[4]) {
    u32 p = Pack(c);
    switch (pixelFmt) {
        case GX_PF_RGBA6_Z24:
            // Each byte's top six bits, widened again by repeating its top two.
            return (p & 0xFCFCFCFCu) | (p >> 6 & 0x03030303u);
        case GX_PF_RGB565_Z16: {
            u32 rb = (p & 0x00F800F8u) | (p >> 5 & 0x00070007u);
            u32 g = (p & 0x0000FC00u) | (p >> 6 & 0x00000300u);
            return rb | g | 0xFF000000u;
        }
        default:
            return p | 0xFF000000u;
    }
}

inline bool HasAlpha(u32 pixelFmt) { return pixelFmt == GX_PF_RGBA6_Z24; }

inline bool Compare(u32 func, u32 a, u32 b) {
    switch (func) {
        case GX_NEVER:
            return false;
        case GX_LESS:
            return a < b;
        case GX_EQUAL:
            return a == b;
        case GX_LEQUAL:
            return a <= b;
        case GX_GREATER:
            return a > b;
        case GX_NEQUAL:
            return a != b;
        case GX_GEQUAL:
            return a >= b;
        default:
            return true;
    }
}

// ---- vertices ----------------------------------------------------------------


const f32* MatrixRows(const GXHostState& s, u32 id, f32 scratch[3][4]) {
    if (id < GX_TEXMTX0) return &s.posMtx[(id / 3) % GX_MAX_PNMTX][0][0];
    if (id < GX_IDENTITY) return &s.texMtx[((id - GX_TEXMTX0) / 3) % GX_MAX_TEXMTX][0][0];
    memset(scratch, 0, sizeof(f32) * 12);
    scratch[0][0] = scratch[1][1] = scratch[2][2] = 1.0f;
    return &scratch[0][0];
}

inline void Mul34(const f32* m, const f32 v[3], f32 w, f32 out[3]) {
    for (int r = 0; r < 3; r++) out[r] = m[r * 4] * v[0] + m[r * 4 + 1] * v[1] + m[r * 4 + 2] * v[2] + m[r * 4 + 3] * w;
}

inline f32 Dot3(const f32 a[3], const f32 b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Each light's weight (diffuse times attenuation) at one vertex for one
// channel's functions; lights outside its mask weigh 0.
void LightWeights(const GXHostState& s, const GXHostChanCtrl& c, const f32 pos[3], const f32 nrm[3],
                  f32 weight[GX_MAX_LIGHT]) {
    for (int l = 0; l < GX_MAX_LIGHT; l++) weight[l] = 0.0f;
    for (u32 mask = c.lightMask & ((1u << GX_MAX_LIGHT) - 1); mask; mask &= mask - 1) {
        const int l = __builtin_ctz(mask);
        const GXLightObj& light = s.lights[l];
        f32 ldir[3] = {light.pos[0] - pos[0], light.pos[1] - pos[1], light.pos[2] - pos[2]};
        f32 dist2 = Dot3(ldir, ldir);
        f32 dist = std::sqrt(dist2);
        if (dist > 0.0f)
            for (f32& v : ldir) v /= dist;
        f32 attn = 1.0f;
        if (c.attnFn == GX_AF_SPOT) {
            f32 cosA = std::max(0.0f, Dot3(ldir, light.dir));
            f32 ang = light.a[0] + light.a[1] * cosA + light.a[2] * cosA * cosA;
            f32 dis = light.k[0] + light.k[1] * dist + light.k[2] * dist2;
            attn = dis != 0.0f ? std::max(0.0f, ang) / dis : 0.0f;
        } else if (c.attnFn == GX_AF_SPEC) {
            f32 lp[3] = {light.pos[0], light.pos[1], light.pos[2]};
            f32 len = std::sqrt(Dot3(lp, lp));
            if (len > 0.0f)
                for (f32& v : lp) v /= len;
            f32 nh = Dot3(nrm, lp) >= 0.0f ? std::max(0.0f, Dot3(nrm, light.dir)) : 0.0f;
            f32 ang = light.a[0] + light.a[1] * nh + light.a[2] * nh * nh;
            f32 dis = light.k[0] + light.k[1] * nh + light.k[2] * nh * nh;
            attn = dis != 0.0f ? std::max(0.0f, ang) / dis : 0.0f;
        }
        f32 diffuse = 1.0f;
        if (c.diffFn == GX_DF_SIGN) diffuse = Dot3(ldir, nrm);
        else if (c.diffFn == GX_DF_CLAMP) diffuse = std::max(0.0f, Dot3(ldir, nrm));
        weight[l] = diffuse * attn;
    }
}

// One lighting channel (colour or alpha part) of one vertex, 0..255, from the
// lights' weights for its functions.
void LightChannel(const GXHostState& s, const GXHostChanCtrl& c, GXColor vtxColour, const f32 weight[GX_MAX_LIGHT],
                  int pair, f32 out[4], bool alpha) {
    GXColor mat = c.matSrc == GX_SRC_VTX ? vtxColour : s.chanMat[pair];
    const u8 matC[4] = {mat.r, mat.g, mat.b, mat.a};
    int first = alpha ? 3 : 0, last = alpha ? 4 : 3;
    if (!c.lighting) {
        for (int i = first; i < last; i++) out[i] = matC[i];
        return;
    }
    GXColor amb = c.ambSrc == GX_SRC_VTX ? vtxColour : s.chanAmb[pair];
    const u8 ambC[4] = {amb.r, amb.g, amb.b, amb.a};
    f32 sum[4] = {0, 0, 0, 0};
    for (int i = first; i < last; i++) sum[i] = ambC[i];
    for (u32 mask = c.lightMask & ((1u << GX_MAX_LIGHT) - 1); mask; mask &= mask - 1) {
        const int l = __builtin_ctz(mask);
        const GXColor& lc = s.lights[l].color;
        const u8 lcc[4] = {lc.r, lc.g, lc.b, lc.a};
        for (int i = first; i < last; i++) sum[i] += weight[l] * lcc[i];
    }
    for (int i = first; i < last; i++) {
        f32 lit = std::min(255.0f, std::max(0.0f, sum[i]));
        out[i] = matC[i] * lit / 255.0f;
    }
}

void TransformVertex(const GXHostState& s, const GXHostVertex& v, RVert* out) {
    f32 scratch[3][4];
    u32 pn = s.vtxDesc[GX_VA_PNMTXIDX] != GX_NONE ? v.pnMtxIdx : s.currentMtx;
    const f32* pm = &s.posMtx[(pn / 3) % GX_MAX_PNMTX][0][0];
    f32 eye[3];
    Mul34(pm, v.pos, 1.0f, eye);
    const f32(*p)[4] = s.projection;
    for (int r = 0; r < 4; r++) out->clip[r] = p[r][0] * eye[0] + p[r][1] * eye[1] + p[r][2] * eye[2] + p[r][3];
    if (s.projectionType == GX_ORTHOGRAPHIC) out->clip[3] = 1.0f;

    bool haveNormal = s.vtxDesc[GX_VA_NRM] != GX_NONE;
    const f32 defaultNormal[3] = {0.0f, 0.0f, 1.0f};
    f32 nrm[3] = {0, 0, 1};
    if (haveNormal) {
        const f32(*nm)[3] = s.nrmMtx[(pn / 3) % GX_MAX_PNMTX];
        for (int r = 0; r < 3; r++) nrm[r] = nm[r][0] * v.nrm[0] + nm[r][1] * v.nrm[1] + nm[r][2] * v.nrm[2];
    }
    for (int ch = 0; ch < 2; ch++) {
        f32* col = out->colour[ch];
        col[0] = col[1] = col[2] = col[3] = 0.0f;
        if (ch >= s.numChans) continue;
        // A colour the descriptor does not carry reads as white.
        GXColor vc = s.vtxDesc[GX_VA_CLR0 + ch] != GX_NONE ? v.clr[ch] : GXColor{255, 255, 255, 255};
        const GXHostChanCtrl& cc = s.chan[GX_COLOR0 + ch];
        const GXHostChanCtrl& ac = s.chan[GX_ALPHA0 + ch];
        f32 cw[GX_MAX_LIGHT], aw[GX_MAX_LIGHT];
        if (cc.lighting) LightWeights(s, cc, eye, nrm, cw);
        // The alpha part shares the colour part's weights when its functions agree.
        const f32* alphaWeights = cw;
        if (ac.lighting && (!cc.lighting || ac.lightMask != cc.lightMask || ac.diffFn != cc.diffFn ||
                            ac.attnFn != cc.attnFn)) {
            LightWeights(s, ac, eye, nrm, aw);
            alphaWeights = aw;
        }
        LightChannel(s, cc, vc, cw, ch, col, false);
        LightChannel(s, ac, vc, alphaWeights, ch, col, true);
    }

    for (int i = 0; i < s.numTexGens && i < GX_MAX_TEXCOORD; i++) {
        const GXHostTexGen& g = s.texGen[i];
        f32 src[3] = {0, 0, 1};
        if (g.src == GX_TG_POS) {
            memcpy(src, v.pos, sizeof src);
        } else if (g.src == GX_TG_NRM) {
            memcpy(src, haveNormal ? v.nrm : defaultNormal, sizeof src);
        } else if (g.src == GX_TG_BINRM) {
            memcpy(src, v.binormal, sizeof src);
        } else if (g.src == GX_TG_TANGENT) {
            memcpy(src, v.tangent, sizeof src);
        } else if (g.src >= GX_TG_TEX0 && g.src <= GX_TG_TEX7) {
            src[0] = v.tex[g.src - GX_TG_TEX0][0];
            src[1] = v.tex[g.src - GX_TG_TEX0][1];
        } else if (g.src == GX_TG_COLOR0 || g.src == GX_TG_COLOR1) {
            src[0] = out->colour[g.src - GX_TG_COLOR0][0] / 255.0f;
            src[1] = out->colour[g.src - GX_TG_COLOR0][1] / 255.0f;
        }
        f32* t = out->tex[i];
        if (g.func == GX_TG_MTX3x4 || g.func == GX_TG_MTX2x4) {
            u32 id = g.mtx;
            if (s.vtxDesc[GX_VA_TEX0MTXIDX + i] != GX_NONE) id = v.texMtxIdx[i];
            const f32* m = MatrixRows(s, id, scratch);
            f32 r[3];
            // Two-component sources come in as (s, t, 1, 1).
            Mul34(m, src, 1.0f, r);
            t[0] = r[0];
            t[1] = r[1];
            t[2] = g.func == GX_TG_MTX3x4 ? r[2] : 1.0f;
            if (g.normalise) {
                f32 len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
                if (len > 0.0f)
                    for (int k = 0; k < 3; k++) t[k] /= len;
            }
            // The second transform, of (s, t, q, 1); a two-row first
            // transform keeps its coordinate flat (q stays 1).
            const u32 post = g.postMtx - GX_PTTEXMTX0;
            if (g.postMtx >= GX_PTTEXMTX0 && post < 3 * GX_MAX_PTTEXMTX && post % 3 == 0) {
                const f32* pm = &s.postTexMtx[post / 3][0][0];
                f32 in[3] = {t[0], t[1], t[2]};
                Mul34(pm, in, 1.0f, r);
                t[0] = r[0];
                t[1] = r[1];
                if (g.func == GX_TG_MTX3x4) t[2] = r[2];
            }
        } else if (g.func == GX_TG_SRTG) {
            t[0] = out->colour[0][0] / 255.0f;
            t[1] = out->colour[0][1] / 255.0f;
            t[2] = 1.0f;
        } else {
            // Bump-map generation: the source coordinate unchanged.
            t[0] = src[0];
            t[1] = src[1];
            t[2] = 1.0f;
        }
    }
}

// ---- clipping ------------------------------------------------------------------

// Signed distance of a clip-space point to one plane (inside when >= 0):
// near, far, then a guard band of four times the view in x and y that keeps
// the fixed-point edge functions in range.
inline f32 PlaneDistance(int plane, const f32 c[4]) {
    switch (plane) {
        case 0:
            return c[2] + c[3];
        case 1:
            return -c[2];
        case 2:
            return c[0] + 4.0f * c[3];
        case 3:
            return 4.0f * c[3] - c[0];
        case 4:
            return c[1] + 4.0f * c[3];
        case 5:
            return 4.0f * c[3] - c[1];
        default:
            return c[3] - 1e-6f;  // in front of the eye
    }
}

RVert Lerp(const RVert& a, const RVert& b, f32 t) {
    RVert r;
    const f32* pa = &a.clip[0];
    const f32* pb = &b.clip[0];
    f32* pr = &r.clip[0];
    for (size_t i = 0; i < sizeof(RVert) / sizeof(f32); i++) pr[i] = pa[i] + (pb[i] - pa[i]) * t;
    return r;
}

// The planes a clip-space point is outside of, one bit each.
inline u32 Outcode(const f32 c[4]) {
    u32 code = 0;
    for (int plane = 0; plane < 7; plane++)
        if (!(PlaneDistance(plane, c) >= 0.0f)) code |= 1u << plane;
    return code;
}

// Clips a polygon in place; returns its new vertex count (at most 16).
int ClipPolygon(RVert* poly, int n, bool clipDepth) {
    RVert tmp[16];
    for (int plane = 0; plane < 7 && n > 0; plane++) {
        if (!clipDepth && plane < 2) continue;
        bool allIn = true;
        for (int i = 0; i < n; i++)
            if (PlaneDistance(plane, poly[i].clip) < 0.0f) allIn = false;
        if (allIn) continue;
        int m = 0;
        for (int i = 0; i < n; i++) {
            const RVert& a = poly[i];
            const RVert& b = poly[(i + 1) % n];
            f32 da = PlaneDistance(plane, a.clip), db = PlaneDistance(plane, b.clip);
            if (da >= 0.0f && m < 16) tmp[m++] = a;
            if ((da >= 0.0f) != (db >= 0.0f) && m < 16) tmp[m++] = Lerp(a, b, da / (da - db));
        }
        n = m;
        for (int i = 0; i < n; i++) poly[i] = tmp[i];
    }
    return n;
}

// ---- triangle set-up and pixels ----------------------------------------------------

struct TexUnit {
    const GXTexels* tex = nullptr;
    CachedTex* cache = nullptr;
    bool needLod = false;
    f32 width = 1, height = 1;
};

// What one texture-environment stage reads, worked out once per draw.
struct StagePlan {
    int konst[4];
    u8 texSwap[4], rasSwap[4];
    int rasCh;  // colour channel, -1 for none
    int map;    // texture map, -1 for none
};

// ---- fast spans ----------------------------------------------------------------------
//
// The fast path's pixels (no fog, no alpha test, no blending, every channel
// written), four at a time in SSE2 lanes. Each lane works out exactly what
// one pixel of the generic path would: the same float and double operations
// in the same order, so the pixels are the same bit for bit. Per-draw state
// (depth function, pixel format, destination alpha, texture wrap) is folded
// into masks beforehand, so the pixel loop tests none of it.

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
// row, the depth it holds, and what a group works out for it (colour, depth
// and whether it passed), read and written one row run at a time.
struct PixelList {
    static const int kCapacity = 8 * 81 + 24;  // a band of up to 81 chunks of eight, and room to read past it
    alignas(64) s32 x[kCapacity], y[kCapacity];
    alignas(64) u32 stored[kCapacity], colour[kCapacity], depth[kCapacity], pass[kCapacity];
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
};

// (Not every width uses every helper.)
#define QV_AI inline __attribute__((always_inline, unused))

// A lane type's width N, its integer, float and double vectors, and the
// operations both lane types name alike, from the intrinsics' prefix P (_mm,
// _mm256) and integer vector name S (si128, si256).
#define QV_LANE_OP2(T, Name, fn) \
    static QV_AI T Name(T a, T b) { return fn(a, b); }
#define QV_LANE_SHIFT(Name, fn) \
    static QV_AI I Name(I a, int n) { return fn(a, n); }
#define QV_LANE_OPS(N, IV, FV, DV, P, S)                                                                         \
    static constexpr int kLanes = N;                                                                             \
    using I = IV;                                                                                                \
    using F = FV;                                                                                                \
    using D = DV;                                                                                                \
    QV_LANE_OP2(I, And, P##_and_##S) QV_LANE_OP2(I, AndNot, P##_andnot_##S)                                      \
    QV_LANE_OP2(I, Or, P##_or_##S) QV_LANE_OP2(I, Xor, P##_xor_##S)                                              \
    QV_LANE_OP2(I, Add, P##_add_epi32) QV_LANE_OP2(I, Sub, P##_sub_epi32)                                        \
    QV_LANE_OP2(I, Add16, P##_add_epi16) QV_LANE_OP2(I, Mul16, P##_mullo_epi16)                                  \
    QV_LANE_OP2(I, CmpEq, P##_cmpeq_epi32) QV_LANE_OP2(I, CmpGt, P##_cmpgt_epi32)                                \
    QV_LANE_SHIFT(Srli, P##_srli_epi32) QV_LANE_SHIFT(Slli, P##_slli_epi32)                                      \
    QV_LANE_SHIFT(Srai, P##_srai_epi32) QV_LANE_SHIFT(Srli16, P##_srli_epi16)                                    \
    QV_LANE_OP2(F, AddF, P##_add_ps) QV_LANE_OP2(F, MulF, P##_mul_ps) QV_LANE_OP2(F, DivF, P##_div_ps)           \
    QV_LANE_OP2(F, MinF, P##_min_ps) QV_LANE_OP2(F, MaxF, P##_max_ps) QV_LANE_OP2(F, AndF, P##_and_ps)           \
    QV_LANE_OP2(D, AddD, P##_add_pd) QV_LANE_OP2(D, SubD, P##_sub_pd) QV_LANE_OP2(D, MulD, P##_mul_pd)           \
    QV_LANE_OP2(D, MinD, P##_min_pd) QV_LANE_OP2(D, MaxD, P##_max_pd)                                            \
    static QV_AI I Set1(int v) { return P##_set1_epi32(v); }                                                     \
    static QV_AI F Set1F(f32 v) { return P##_set1_ps(v); }                                                       \
    static QV_AI D Set1D(f64 v) { return P##_set1_pd(v); }                                                       \
    static QV_AI F ZeroF() { return P##_setzero_ps(); }                                                          \
    static QV_AI I Sll(I a, __m128i n) { return P##_sll_epi32(a, n); }                                           \
    static QV_AI void Store(s32* out, I v) { P##_store_##S((I*)out, v); }                                        \
    static QV_AI I Load(const s32* in) { return P##_load_##S((const I*)in); }                                    \
    static QV_AI F CvtF(I v) { return P##_cvtepi32_ps(v); }                                                      \
    static QV_AI F CastF(I v) { return P##_cast##S##_ps(v); }                                                    \
    static QV_AI I CastI(F v) { return P##_castps_##S(v); }                                                      \
    static QV_AI I CvttF(F v) { return P##_cvttps_epi32(v); }                                                    \
    /* Of pairs (left, right) in a and b: the lefts, and the rights. */                                          \
    static QV_AI F Lefts(F a, F b) { return P##_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)); }                     \
    static QV_AI F Rights(F a, F b) { return P##_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)); }

// The lane types the fast path's pixel helpers are written over: four pixels
// in SSE2 registers and, in the AVX2 section below, eight in AVX2 ones. Each
// names its integer, float and double vectors and the operations the helpers
// use, so the same helper source serves both widths.
struct Lanes4 {
    QV_LANE_OPS(4, __m128i, __m128, __m128d, _mm, si128)
    static QV_AI I Iota() { return _mm_setr_epi32(0, 1, 2, 3); }
    static QV_AI bool None(I v) { return _mm_movemask_epi8(v) == 0; }
    static QV_AI I Wide(__m128i v) { return v; }
    static QV_AI I Select(I mask, I a, I b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
    static QV_AI F CmpGeF(F a, F b) { return _mm_cmpge_ps(a, b); }
    static QV_AI F CmpGtF(F a, F b) { return _mm_cmpgt_ps(a, b); }
    static QV_AI F CmpNeqF(F a, F b) { return _mm_cmpneq_ps(a, b); }
    static QV_AI D LowD(F v) { return _mm_cvtps_pd(v); }
    static QV_AI D HighD(F v) { return _mm_cvtps_pd(_mm_movehl_ps(v, v)); }
    static QV_AI I CvttD(D lo, D hi) { return _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi)); }
    // The (left, right) texel pairs at rows + 4 i[k] and i[k + 1].
    static QV_AI I Pairs(const u8* rows, const s32* i, int k) {
        return _mm_unpacklo_epi64(_mm_loadl_epi64((const __m128i*)(rows + (size_t)i[k] * 4)),
                                  _mm_loadl_epi64((const __m128i*)(rows + (size_t)i[k + 1] * 4)));
    }
};

// The pixel helpers of both widths, written once over the lane type `L`
// named where they are expanded (so that the AVX2 expansion is compiled for
// AVX2 and the SSE2 one is not). Each lane works out exactly what one pixel
// of the generic path would: the same float and double operations in the
// same order.
#define QV_FAST_LANE_HELPERS                                                                                     \
    using I = L::I;                                                                                              \
    using F = L::F;                                                                                              \
    using D = L::D;                                                                                              \
                                                                                                                 \
    /* The per-draw masks, as wide as the lanes. */                                                              \
    struct Masks {                                                                                               \
        I zLess, zEqual, zGreater, zWrite, storeMask, keep0, keep5, keep6, orBits, alphaByte, alphaBits;         \
    };                                                                                                           \
    QV_AI Masks MasksOf(const FastSpanSetup& f) {                                                                \
        return Masks{L::Wide(f.zLess),     L::Wide(f.zEqual), L::Wide(f.zGreater), L::Wide(f.zWrite),            \
                     L::Wide(f.storeMask), L::Wide(f.keep0),  L::Wide(f.keep5),    L::Wide(f.keep6),             \
                     L::Wide(f.orBits),    L::Wide(f.alphaByte), L::Wide(f.alphaBits)};                          \
    }                                                                                                            \
                                                                                                                 \
    /* A plane's value at the lanes' x: r + d x. */                                                              \
    QV_AI F Along(F r, F d, F fx) { return L::AddF(r, L::MulF(d, fx)); }                                         \
                                                                                                                 \
    /* Clamp255f of each lane: NaN and below 0 read as 0. */                                                     \
    QV_AI I Clamp255(F v) {                                                                                      \
        F c = L::MinF(L::MaxF(v, L::ZeroF()), L::Set1F(255.0f));                                                 \
        return L::CvttF(L::AddF(c, L::Set1F(0.5f)));                                                             \
    }                                                                                                            \
                                                                                                                 \
    /* The texel module's fixed-point coordinate of each lane (see Fixed there). */                              \
    QV_AI I Fixed(F coord, D scale) {                                                                            \
        const D offset = L::Set1D(1073741824.0), top = L::Set1D(2.0 * 1073741824.0 - 1.0);                       \
        const D zero = L::Set1D(0.0), half = L::Set1D(128.0);                                                    \
        D lo = L::LowD(coord), hi = L::HighD(coord);                                                             \
        lo = L::AddD(L::SubD(L::MulD(lo, scale), half), offset);                                                 \
        hi = L::AddD(L::SubD(L::MulD(hi, scale), half), offset);                                                 \
        lo = L::MinD(L::MaxD(lo, zero), top);                                                                    \
        hi = L::MinD(L::MaxD(hi, zero), top);                                                                    \
        return L::Sub(L::CvttD(lo, hi), L::Set1(1073741824));                                                    \
    }                                                                                                            \
                                                                                                                 \
    /* Four weighted texels summed in 16-bit lanes: the texel module's bilinear blend. */                        \
    QV_AI I Bilinear(I c00, I c10, I c01, I c11, I fx, I fy) {                                                   \
        I w11 = L::Srli(L::Add(L::Mul16(fx, fy), L::Set1(128)), 8);                                              \
        I w10 = L::Sub(fx, w11), w01 = L::Sub(fy, w11);                                                          \
        I w00 = L::Add(L::Sub(L::Sub(L::Set1(256), fx), fy), w11);                                               \
        /* Each weight in both 16-bit halves of its lane. */                                                     \
        w00 = L::Or(w00, L::Slli(w00, 16));                                                                      \
        w10 = L::Or(w10, L::Slli(w10, 16));                                                                      \
        w01 = L::Or(w01, L::Slli(w01, 16));                                                                      \
        w11 = L::Or(w11, L::Slli(w11, 16));                                                                      \
        const I m = L::Set1(0x00FF00FF), round = L::Set1(0x00800080);                                            \
        auto sum = [&](I a, I b, I c, I d) {                                                                     \
            I r = L::Add16(L::Mul16(a, w00), L::Mul16(b, w10));                                                  \
            r = L::Add16(r, L::Mul16(c, w01));                                                                   \
            r = L::Add16(r, L::Mul16(d, w11));                                                                   \
            return L::Add16(r, round);                                                                           \
        };                                                                                                       \
        auto lo = [&](I c) { return L::And(c, m); };                                                             \
        auto hi = [&](I c) { return L::And(L::Srli(c, 8), m); };                                                 \
        I rb = sum(lo(c00), lo(c10), lo(c01), lo(c11));                                                          \
        I ag = sum(hi(c00), hi(c10), hi(c01), hi(c11));                                                          \
        return L::Or(L::Srli16(rb, 8), L::AndNot(m, ag));                                                        \
    }                                                                                                            \
                                                                                                                 \
    /* DepthFrom of each lane. */                                                                                \
    QV_AI I Depth(F zf) {                                                                                        \
        I z = L::CvttF(zf);                                                                                      \
        z = L::Select(L::CastI(L::CmpGeF(zf, L::Set1F(16777215.0f))), L::Set1(0xFFFFFF), z);                     \
        return L::And(z, L::CastI(L::CmpGtF(zf, L::ZeroF())));                                                   \
    }                                                                                                            \
                                                                                                                 \
    /* All ones where the depth function passes against what is stored (both 24-bit: signed compares do). */     \
    QV_AI I DepthPass(const Masks& m, I z, I stored) {                                                           \
        return L::Or(L::And(L::CmpGt(stored, z), m.zLess),                                                       \
                     L::Or(L::And(L::CmpEq(z, stored), m.zEqual), L::And(L::CmpGt(z, stored), m.zGreater)));     \
    }                                                                                                            \
                                                                                                                 \
    /* 1 / w of each lane, 0 where 1/w is 0. */                                                                  \
    QV_AI F PerspectiveW(F rw, F dw, F fx) {                                                                     \
        F invW = Along(rw, dw, fx);                                                                              \
        return L::AndF(L::DivF(L::Set1F(1.0f), invW), L::CmpNeqF(invW, L::ZeroF()));                             \
    }                                                                                                            \
                                                                                                                 \
    /* The channel's four colour components of each lane. */                                                     \
    QV_AI void Colours(I c[4], const F rc[4], const F dc[4], F fx, F w) {                                        \
        _Pragma("GCC unroll 4") for (int i = 0; i < 4; i++) c[i] = Clamp255(L::MulF(Along(rc[i], dc[i], fx), w)); \
    }                                                                                                            \
                                                                                                                 \
    /* Bilinear texels of a repeating power-of-two texture, from its rows of width + 1 texels. */                \
    QV_AI I RepeatTexel(const FastSpanSetup& f, F s, F t, D scaleS, D scaleT, I maskS, I maskT) {                \
        I u = Fixed(s, scaleS), v = Fixed(t, scaleT);                                                            \
        I v0 = L::Srai(v, 8);                                                                                    \
        I xa = L::And(L::Srai(u, 8), maskS);                                                                     \
        I ya = L::And(v0, maskT);                                                                                \
        I yb = L::And(L::Add(v0, L::Set1(1)), maskT);                                                            \
        alignas(64) s32 i0[L::kLanes], i1[L::kLanes];                                                            \
        L::Store(i0, L::Add(L::Add(L::Sll(ya, f.logWidth), ya), xa));                                            \
        L::Store(i1, L::Add(L::Add(L::Sll(yb, f.logWidth), yb), xa));                                            \
        /* Pairs (left, right) of the lanes, split into lefts and rights. */                                     \
        F top01 = L::CastF(L::Pairs(f.repeatRows, i0, 0)), top23 = L::CastF(L::Pairs(f.repeatRows, i0, 2));      \
        F bot01 = L::CastF(L::Pairs(f.repeatRows, i1, 0)), bot23 = L::CastF(L::Pairs(f.repeatRows, i1, 2));      \
        I c00 = L::CastI(L::Lefts(top01, top23)), c10 = L::CastI(L::Rights(top01, top23));                       \
        I c01 = L::CastI(L::Lefts(bot01, bot23)), c11 = L::CastI(L::Rights(bot01, bot23));                       \
        const I byte = L::Set1(255);                                                                             \
        return Bilinear(c00, c10, c01, c11, L::And(u, byte), L::And(v, byte));                                   \
    }                                                                                                            \
                                                                                                                 \
    /* The pixel word as the frame buffer keeps it: destination alpha, then the format's quantisation. */        \
    QV_AI I Keep(const Masks& m, I p) {                                                                          \
        p = L::Or(L::AndNot(m.alphaByte, p), m.alphaBits);                                                       \
        I q = L::Or(L::And(p, m.keep0), L::And(L::Srli(p, 5), m.keep5));                                         \
        return L::Or(q, L::Or(L::And(L::Srli(p, 6), m.keep6), m.orBits));                                        \
    }                                                                                                            \
    QV_AI I Pack(const Masks& m, const I c[4]) {                                                                 \
        return Keep(m, L::Or(L::Or(c[0], L::Slli(c[1], 8)), L::Or(L::Slli(c[2], 16), L::Slli(c[3], 24))));       \
    }                                                                                                            \
                                                                                                                 \
    /* Pack of each channel scaled by the texel's (TevLerp(0, texel, colour)), two channels to a lane in         \
       16-bit halves: red and blue, green and alpha. */                                                          \
    QV_AI I ModulatePack(const Masks& m, const I c[4], I texel) {                                                \
        const I low = L::Set1(0x00FF00FF);                                                                       \
        I rb = L::Or(c[0], L::Slli(c[2], 16)), ag = L::Or(c[1], L::Slli(c[3], 16));                              \
        rb = L::Add16(rb, L::Srli16(rb, 7));                                                                     \
        ag = L::Add16(ag, L::Srli16(ag, 7));                                                                     \
        rb = L::Srli16(L::Mul16(L::And(texel, low), rb), 8);                                                     \
        ag = L::Srli16(L::Mul16(L::And(L::Srli(texel, 8), low), ag), 8);                                         \
        return Keep(m, L::Or(rb, L::Slli(ag, 8)));                                                               \
    }                                                                                                            \
                                                                                                                 \
    /* One group of pixels of the list from g (any rows: a group takes the triangle's rows in turn), of          \
       which the first `count` are the triangle's, textured by the repeating power-of-two texture. Each value    \
       is worked out as the general path does: its row's value first, then along the row. */                     \
    QV_AI void PackedGroup(const FastSpanSetup& f, const Masks& m, const FastPlanes& pl, PixelList& list, int g, \
                           int count) {                                                                          \
        const I inside = L::CmpGt(L::Set1(count), L::Iota());                                                    \
        const F half = L::Set1F(0.5f);                                                                           \
        const F fx = L::AddF(L::CvtF(L::Load(list.x + g)), half);                                                \
        const F fy = L::AddF(L::CvtF(L::Load(list.y + g)), half);                                                \
        auto value = [&](int k) {                                                                                \
            F row = L::AddF(L::Set1F(pl.base[k]), L::MulF(L::Set1F(pl.dy[k]), fy));                              \
            return L::AddF(row, L::MulF(L::Set1F(pl.dx[k]), fx));                                                \
        };                                                                                                       \
        const I z = Depth(value(0));                                                                             \
        const I pass = L::And(DepthPass(m, z, L::Load((const s32*)list.stored + g)), inside);                    \
        L::Store((s32*)list.pass + g, pass);                                                                     \
        if (L::None(pass)) return;                                                                               \
        const F invW = value(1);                                                                                 \
        const F w = L::AndF(L::DivF(L::Set1F(1.0f), invW), L::CmpNeqF(invW, L::ZeroF()));                        \
        I c[4];                                                                                                  \
        _Pragma("GCC unroll 4") for (int i = 0; i < 4; i++) c[i] = Clamp255(L::MulF(value(2 + i), w));           \
        const F s = L::MulF(value(6), w), t = L::MulF(value(7), w);                                              \
        const D scaleS = L::Set1D(_mm_cvtsd_f64(f.s.scale)), scaleT = L::Set1D(_mm_cvtsd_f64(f.t.scale));        \
        const I texel = RepeatTexel(f, s, t, scaleS, scaleT, L::Wide(f.s.andMask), L::Wide(f.t.andMask));        \
        L::Store((s32*)list.colour + g, ModulatePack(m, c, texel));                                              \
        L::Store((s32*)list.depth + g, z);                                                                       \
    }                                                                                                            \
                                                                                                                 \
    /* The first n pixels of the list, a group at a time. */                                                     \
    inline __attribute__((unused)) void PackedGroups(const FastSpanSetup& f, const FastPlanes& pl, PixelList& list, int n) { \
        const Masks m = MasksOf(f);                                                                              \
        int g = 0;                                                                                               \
        for (; g + L::kLanes <= n; g += L::kLanes) PackedGroup(f, m, pl, list, g, L::kLanes);                    \
        if (g < n) PackedGroup(f, m, pl, list, g, n - g);                                                        \
    }

namespace lanes4 {
using L = Lanes4;
QV_FAST_LANE_HELPERS
}  // namespace lanes4

inline __m128i Select(__m128i mask, __m128i a, __m128i b) { return Lanes4::Select(mask, a, b); }

// Texel indices brought into 0 .. size - 1 by the axis's wrap.
inline __m128i WrapAxis(const FastAxis& a, __m128i x) {
    x = _mm_and_si128(x, a.andMask);
    __m128i odd = _mm_cmpeq_epi32(_mm_and_si128(x, a.mirrorBit), a.mirrorBit);
    // mirrorBit 0 compares equal everywhere but flips by 0.
    x = _mm_xor_si128(x, _mm_and_si128(odd, a.mirrorFlip));
    x = _mm_and_si128(x, _mm_cmpgt_epi32(x, _mm_set1_epi32(-1)));  // below 0 to 0
    return Select(_mm_cmpgt_epi32(x, a.maxIndex), a.maxIndex, x);
}

// Texel i of a level's RGBA8 bytes as one word (red in the low byte).
inline u32 Texel(const u8* rgba, size_t i) {
    u32 c;
    memcpy(&c, rgba + i * 4, 4);
    return c;
}

enum FastKind { kFastColour, kFastNearest, kFastBilinear, kFastBilinearRepeat, kFastSampled };

struct Edge {
    s64 a, b, c;  // E(x, y) = a x + b y + c at fixed-point pixel centres
};

// The run of pixel centres of row y inside all three edges, within x0..x1 (a
// triangle is convex: one run); xs > xe when there is none. Edge values step
// by 16 a per pixel.
inline void RowRun(const Edge e[3], int x0, int x1, int y, int* xs, int* xe) {
    s64 py = (s64)y * 16 + 8;
    s64 px0 = (s64)x0 * 16 + 8;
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
}

// One triangle's pixels, rows y0..y1 within columns x0..x1. The frame buffer
// has room for a group of four past its last pixel.
template <int kKind, bool kFlatW>
void FastTriangleT(const FastSpanSetup& f, const Edge e[3], int x0, int x1, int y0, int y1, const FastPlanes& pl,
                   u32* colourBuf, u32* depthBuf) {
    using namespace lanes4;
    const Masks m = MasksOf(f);
    const __m128 dz = _mm_set1_ps(pl.dx[0]), dw = _mm_set1_ps(pl.dx[1]);
    __m128 dc[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; i++) dc[i] = _mm_set1_ps(pl.dx[2 + i]);
    const __m128 ds = _mm_set1_ps(pl.dx[6]), dt = _mm_set1_ps(pl.dx[7]);
    for (int y = y0; y <= y1; y++) {
        int xs, xe;
        RowRun(e, x0, x1, y, &xs, &xe);
        if (xs > xe) continue;
        const f32 fy = (f32)y + 0.5f;
        f32 row[8];
#pragma GCC unroll 8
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
        __m128i xi = _mm_add_epi32(_mm_set1_epi32(xs), _mm_setr_epi32(0, 1, 2, 3));
        const __m128i last = _mm_set1_epi32(xe);
        for (int x = xs; x <= xe; x += 4, xi = _mm_add_epi32(xi, _mm_set1_epi32(4))) {
            const __m128i inside = _mm_xor_si128(_mm_cmpgt_epi32(xi, last), _mm_set1_epi32(-1));
            const __m128 fx = _mm_add_ps(_mm_cvtepi32_ps(xi), _mm_set1_ps(0.5f));
            __m128i z = Depth(Along(rz, dz, fx));
            __m128i stored = _mm_loadu_si128((const __m128i*)(depth + x));
            __m128i pass = _mm_and_si128(DepthPass(m, z, stored), inside);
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
                    const __m128i h = _mm_set1_epi32(128);
                    __m128i u = WrapAxis(f.s, _mm_srai_epi32(_mm_add_epi32(Fixed(s, f.s.scale), h), 8));
                    __m128i v = WrapAxis(f.t, _mm_srai_epi32(_mm_add_epi32(Fixed(t, f.t.scale), h), 8));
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
                } else if (kKind == kFastBilinear) {
                    __m128i u = Fixed(s, f.s.scale), v = Fixed(t, f.t.scale);
                    __m128i u0 = _mm_srai_epi32(u, 8), v0 = _mm_srai_epi32(v, 8);
                    const __m128i one = _mm_set1_epi32(1), byte = _mm_set1_epi32(255);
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
                    for (int k = 0; k < 4; k++) GXTexels_Sample(*f.tex, ss[k], tt[k], 0.0f, (u8*)&out[k]);
                    texel = _mm_load_si128((const __m128i*)out);
                }
                q = ModulatePack(m, c, texel);
            } else {
                q = Pack(m, c);
            }
            __m128i old = _mm_loadu_si128((const __m128i*)(colour + x));
            _mm_storeu_si128((__m128i*)(colour + x), Select(_mm_and_si128(pass, m.storeMask), q, old));
            _mm_storeu_si128((__m128i*)(depth + x), Select(_mm_and_si128(pass, m.zWrite), z, stored));
        }
    }
}
typedef void (*FastTriangleFn)(const FastSpanSetup&, const Edge[3], int, int, int, int, const FastPlanes&, u32*, u32*);

template <int kKind>
void PickFast(FastTriangleFn fn[2]) {
    fn[0] = FastTriangleT<kKind, false>;
    fn[1] = FastTriangleT<kKind, true>;
}

// ---- eight pixels at a time --------------------------------------------------------
//
// Where the processor has AVX2, the commonest textured case (bilinear, a
// repeating power-of-two texture) lists a triangle's pixels row after row
// and draws them eight at a time (sixteen with AVX-512, below), so that the
// short rows of small triangles still fill the lanes. Each lane works out
// exactly what the general path does.

// (Clang takes the target for a region by its own pragma.)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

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
    // Lanes k, k + 1 in the low half and k + 4, k + 5 in the high one.
    static QV_AI I Pairs(const u8* rows, const s32* i, int k) {
        return _mm256_set_m128i(Lanes4::Pairs(rows, i, k + 4), Lanes4::Pairs(rows, i, k));
    }
};

namespace lanes8 {
using L = Lanes8;
QV_FAST_LANE_HELPERS
}  // namespace lanes8

// A run of up to eight pixels of one row: where it starts in the frame
// buffer, where in the list, and how many.
struct PixelRun {
    s32 at, offset, count;
};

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
            FastTriangleT<kFastBilinearRepeat, false>(f, e, x0, x1, y0, y1, pl, colourBuf, depthBuf);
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
    const int bandRows = (PixelList::kCapacity - 24) / (8 * chunks);
    PixelList list;
    PixelRun runs[PixelList::kCapacity / 8];
    const __m256i colourKeep = m.storeMask, depthKeep = m.zWrite;
    for (int band = y0; band <= y1; band += bandRows) {
        // The band's runs, and the depth each pixel holds.
        const int last = std::min(y1, band + bandRows - 1);
        int n = 0, nr = 0;
        for (int y = band; y <= last; y++) {
            __m256i w0 = rowE[0], w1 = rowE[1], w2 = rowE[2];
            const __m256i yv = _mm256_set1_epi32(y);
            for (int c = 0, cx = x0; c < chunks; c++, cx += 8) {
                // A negative edge value (sign bit) is outside. A row's pixels
                // inside are one run (the triangle is convex).
                const __m256 any = _mm256_castsi256_ps(_mm256_or_si256(_mm256_or_si256(w0, w1), w2));
                unsigned in = ~(unsigned)_mm256_movemask_ps(any) & (c + 1 < chunks ? 0xFFu : lastColumns);
                const int first = cx + __builtin_ctz(in | 0x100u);
                const int at = y * (int)GX_EFB_WIDTH + first;
                _mm256_storeu_si256((__m256i*)(list.x + n), _mm256_add_epi32(_mm256_set1_epi32(first), lane));
                _mm256_storeu_si256((__m256i*)(list.y + n), yv);
                _mm256_storeu_si256((__m256i*)(list.stored + n), _mm256_loadu_si256((const __m256i*)(depthBuf + at)));
                runs[nr++] = {at, n, __builtin_popcount(in)};
                n += __builtin_popcount(in);
                w0 = _mm256_add_epi32(w0, chunkStep[0]);
                w1 = _mm256_add_epi32(w1, chunkStep[1]);
                w2 = _mm256_add_epi32(w2, chunkStep[2]);
            }
            for (int k = 0; k < 3; k++) rowE[k] = _mm256_add_epi32(rowE[k], rowStep[k]);
        }
        // The groups (eight or sixteen pixels), the last one part full.
        f.groups(f, pl, list, n);
        // Each run's pixels that passed into the frame buffer; the rest of
        // its eight words written back as they are.
        for (int r = 0; r < nr; r++) {
            const PixelRun& run = runs[r];
            const __m256i take = _mm256_and_si256(_mm256_loadu_si256((const __m256i*)(list.pass + run.offset)),
                                                  _mm256_cmpgt_epi32(_mm256_set1_epi32(run.count), lane));
            u32* cp = colourBuf + run.at;
            u32* zp = depthBuf + run.at;
            _mm256_storeu_si256((__m256i*)cp, _mm256_blendv_epi8(_mm256_loadu_si256((const __m256i*)cp),
                                                                 _mm256_loadu_si256((const __m256i*)(list.colour + run.offset)),
                                                                 _mm256_and_si256(take, colourKeep)));
            _mm256_storeu_si256((__m256i*)zp, _mm256_blendv_epi8(_mm256_loadu_si256((const __m256i*)zp),
                                                                 _mm256_loadu_si256((const __m256i*)(list.depth + run.offset)),
                                                                 _mm256_and_si256(take, depthKeep)));
        }
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// ---- sixteen pixels at a time ------------------------------------------------------
//
// Where the processor has AVX-512, the packed groups take sixteen pixels.

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512vl,avx512bw,avx512dq")
#endif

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
    static QV_AI I CmpEq(I a, I b) { return FromMask(_mm512_cmpeq_epi32_mask(a, b)); }
    static QV_AI I CmpGt(I a, I b) { return FromMask(_mm512_cmpgt_epi32_mask(a, b)); }
    static QV_AI I Srli(I a, int n) { return _mm512_srli_epi32(a, n); }
    static QV_AI I Slli(I a, int n) { return _mm512_slli_epi32(a, n); }
    static QV_AI I Srai(I a, int n) { return _mm512_srai_epi32(a, n); }
    static QV_AI I Srli16(I a, int n) { return _mm512_srli_epi16(a, n); }
    static QV_AI F AddF(F a, F b) { return _mm512_add_ps(a, b); }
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
        return _mm512_inserti64x4(_mm512_castsi256_si512(Lanes8::Pairs(rows, i, k)), Lanes8::Pairs(rows, i, k + 8), 1);
    }
};

namespace lanes16 {
using L = Lanes16;
QV_FAST_LANE_HELPERS
}  // namespace lanes16

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#undef QV_FAST_LANE_HELPERS
#undef QV_LANE_OPS
#undef QV_LANE_SHIFT
#undef QV_LANE_OP2
#undef QV_AI

bool HaveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

bool HaveAvx512() {
    static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
    return have;
}

struct DrawSetup {
    const GXHostState* s;
    StagePlan plan[GX_MAX_TEVSTAGE];
    int regInit[4][4];
    int numVary;
    int numColVary;  // 4 per colour channel in use; texture coordinates follow
    int numStages;
    int numTex;
    TexUnit units[GX_MAX_TEXMAP];
    int scissor[4];  // x0, y0, x1, y1 (exclusive)
    bool fogOn;
    u32 pixelFmt;
    bool earlyZ;
    // The common one-stage set-ups (vertex colour, or texture times vertex
    // colour, written as they are) take a path of their own.
    enum { kGeneric, kPassColour, kModulate } fast;
    const GXTexels* fastTex;  // kModulate: a texture of one level
    CachedTex* fastCache;
    FastSpanSetup span;
    FastTriangleFn spanFn[2];  // for varying and for flat w
};

int KonstValue(u32 sel, const GXColor k[4], int channel, bool alpha) {
    static const int kFractions[8] = {255, 223, 191, 159, 128, 96, 64, 32};
    if (sel < 8) return kFractions[sel];
    if (!alpha && sel >= 0x0C && sel <= 0x0F) {
        const GXColor& c = k[sel - 0x0C];
        const int v[4] = {c.r, c.g, c.b, c.a};
        return v[channel];
    }
    if (sel >= 0x10 && sel <= 0x1F) {
        const GXColor& c = k[(sel - 0x10) & 3];
        const int v[4] = {c.r, c.g, c.b, c.a};
        return v[(sel - 0x10) >> 2];
    }
    return 255;
}

inline int TevLerp(int a, int b, int c) {
    a &= 255;
    b &= 255;
    c &= 255;
    int cc = c + (c >> 7);
    return (a * (256 - cc) + b * cc) >> 8;
}

inline int TevScale(int v, u32 bias, u32 scale) {
    if (bias == GX_TB_ADDHALF) v += 128;
    else if (bias == GX_TB_SUBHALF) v -= 128;
    switch (scale) {
        case GX_CS_SCALE_2:
            return v * 2;
        case GX_CS_SCALE_4:
            return v * 4;
        case GX_CS_DIVIDE_2:
            return v / 2;
        default:
            return v;
    }
}

inline int TevClamp(int v, u8 clamp) {
    if (clamp) return Clamp255(v);
    return v < -1024 ? -1024 : v > 1023 ? 1023 : v;
}

// Comparison ops add c where a compares with b (ignoring bias and scale).
bool TevCompare(u32 op, const int a[4], const int b[4], int channel, bool* perChannel) {
    *perChannel = false;
    auto v16 = [](const int x[4]) { return (x[1] & 255) << 8 | (x[0] & 255); };
    auto v24 = [](const int x[4]) { return (x[2] & 255) << 16 | (x[1] & 255) << 8 | (x[0] & 255); };
    switch (op) {
        case GX_TEV_COMP_R8_GT:
            return (a[0] & 255) > (b[0] & 255);
        case GX_TEV_COMP_R8_EQ:
            return (a[0] & 255) == (b[0] & 255);
        case GX_TEV_COMP_GR16_GT:
            return v16(a) > v16(b);
        case GX_TEV_COMP_GR16_EQ:
            return v16(a) == v16(b);
        case GX_TEV_COMP_BGR24_GT:
            return v24(a) > v24(b);
        case GX_TEV_COMP_BGR24_EQ:
            return v24(a) == v24(b);
        case GX_TEV_COMP_RGB8_GT:
            *perChannel = true;
            return (a[channel] & 255) > (b[channel] & 255);
        default:
            *perChannel = true;
            return (a[channel] & 255) == (b[channel] & 255);
    }
}

// The texture environment for one pixel: ras[2][4] the channel colours,
// tex[map] the sampled texels. Writes the final colour (0..255).
void RunTev(const DrawSetup& d, const int ras[2][4], const u8 tex[GX_MAX_TEXMAP][4], int out[4]) {
    const GXHostState& s = *d.s;
    int reg[4][4];
    memcpy(reg, d.regInit, sizeof reg);
    static const int kZero[4] = {0, 0, 0, 0};
    for (int st = 0; st < d.numStages; st++) {
        const GXHostTevStage& t = s.tev[st];
        const StagePlan& plan = d.plan[st];
        int texc[4] = {255, 255, 255, 255};
        if (plan.map >= 0)
            for (int i = 0; i < 4; i++) texc[i] = tex[plan.map][plan.texSwap[i]];
        int rasc[4] = {0, 0, 0, 0};
        if (plan.rasCh >= 0)
            for (int i = 0; i < 4; i++) rasc[i] = ras[plan.rasCh][plan.rasSwap[i]];
        const int* konst = plan.konst;

        // Colour inputs.
        int in[4][4];
        for (int k = 0; k < 4; k++) {
            u32 sel = t.colorIn[k];
            const int* src = kZero;
            int tmp[4];
            switch (sel) {
                case GX_CC_CPREV:
                case GX_CC_C0:
                case GX_CC_C1:
                case GX_CC_C2:
                    src = reg[sel / 2];
                    break;
                case GX_CC_APREV:
                case GX_CC_A0:
                case GX_CC_A1:
                case GX_CC_A2:
                    tmp[0] = tmp[1] = tmp[2] = reg[sel / 2][3];
                    src = tmp;
                    break;
                case GX_CC_TEXC:
                    src = texc;
                    break;
                case GX_CC_TEXA:
                    tmp[0] = tmp[1] = tmp[2] = texc[3];
                    src = tmp;
                    break;
                case GX_CC_RASC:
                    src = rasc;
                    break;
                case GX_CC_RASA:
                    tmp[0] = tmp[1] = tmp[2] = rasc[3];
                    src = tmp;
                    break;
                case GX_CC_ONE:
                    tmp[0] = tmp[1] = tmp[2] = 255;
                    src = tmp;
                    break;
                case GX_CC_HALF:
                    tmp[0] = tmp[1] = tmp[2] = 128;
                    src = tmp;
                    break;
                case GX_CC_KONST:
                    src = konst;
                    break;
                default:
                    break;
            }
            for (int i = 0; i < 3; i++) in[k][i] = src[i];
        }
        // Alpha inputs.
        for (int k = 0; k < 4; k++) {
            u32 sel = t.alphaIn[k];
            int v = 0;
            switch (sel) {
                case GX_CA_APREV:
                case GX_CA_A0:
                case GX_CA_A1:
                case GX_CA_A2:
                    v = reg[sel][3];
                    break;
                case GX_CA_TEXA:
                    v = texc[3];
                    break;
                case GX_CA_RASA:
                    v = rasc[3];
                    break;
                case GX_CA_KONST:
                    v = konst[3];
                    break;
                default:
                    break;
            }
            in[k][3] = v;
        }
        int result[4];
        for (int i = 0; i < 3; i++) {
            int v;
            if (t.colorOp <= GX_TEV_SUB) {
                int l = TevLerp(in[0][i], in[1][i], in[2][i]);
                v = in[3][i] + (t.colorOp == GX_TEV_SUB ? -l : l);
                v = TevScale(v, t.colorBias, t.colorScale);
            } else {
                bool perChannel;
                bool hit = TevCompare(t.colorOp, in[0], in[1], i, &perChannel);
                v = in[3][i] + (hit ? (in[2][i] & 255) : 0);
            }
            result[i] = TevClamp(v, t.colorClamp);
        }
        {
            int v;
            if (t.alphaOp <= GX_TEV_SUB) {
                int l = TevLerp(in[0][3], in[1][3], in[2][3]);
                v = in[3][3] + (t.alphaOp == GX_TEV_SUB ? -l : l);
                v = TevScale(v, t.alphaBias, t.alphaScale);
            } else {
                bool perChannel;
                // The packed comparisons read the colour inputs' channels.
                bool hit = TevCompare(t.alphaOp, in[0], in[1], 3, &perChannel);
                v = in[3][3] + (hit ? (in[2][3] & 255) : 0);
            }
            result[3] = TevClamp(v, t.alphaClamp);
        }
        u32 cr = t.colorOutReg & 3, ar = t.alphaOutReg & 3;
        for (int i = 0; i < 3; i++) reg[cr][i] = result[i];
        reg[ar][3] = result[3];
        if (st == d.numStages - 1) {
            for (int i = 0; i < 3; i++) out[i] = Clamp255(reg[cr][i]);
            out[3] = Clamp255(reg[ar][3]);
        }
    }
}

bool AlphaTest(const GXHostState& s, int a) {
    if (s.alphaComp0 == GX_ALWAYS && s.alphaComp1 == GX_ALWAYS && s.alphaOp == GX_AOP_AND) return true;
    bool r0 = Compare(s.alphaComp0, (u32)a, s.alphaRef0);
    bool r1 = Compare(s.alphaComp1, (u32)a, s.alphaRef1);
    switch (s.alphaOp) {
        case GX_AOP_AND:
            return r0 && r1;
        case GX_AOP_OR:
            return r0 || r1;
        case GX_AOP_XOR:
            return r0 != r1;
        default:
            return r0 == r1;
    }
}

inline int BlendFactor(u32 f, bool isSrc, const int src[4], const int dst[4], int channel) {
    switch (f) {
        case GX_BL_ZERO:
            return 0;
        case GX_BL_ONE:
            return 255;
        case 2:  // the other side's colour
            return isSrc ? dst[channel] : src[channel];
        case 3:
            return 255 - (isSrc ? dst[channel] : src[channel]);
        case GX_BL_SRCALPHA:
            return src[3];
        case GX_BL_INVSRCALPHA:
            return 255 - src[3];
        case GX_BL_DSTALPHA:
            return dst[3];
        default:
            return 255 - dst[3];
    }
}

inline u32 LogicOp(u32 op, u32 s, u32 d) {
    switch (op) {
        case GX_LO_CLEAR:
            return 0;
        case GX_LO_AND:
            return s & d;
        case GX_LO_REVAND:
            return s & ~d;
        case GX_LO_COPY:
            return s;
        case GX_LO_INVAND:
            return ~s & d;
        case GX_LO_NOOP:
            return d;
        case GX_LO_XOR:
            return s ^ d;
        case GX_LO_OR:
            return s | d;
        case GX_LO_NOR:
            return ~(s | d);
        case GX_LO_EQUIV:
            return ~(s ^ d);
        case GX_LO_INV:
            return ~d;
        case GX_LO_REVOR:
            return s | ~d;
        case GX_LO_INVCOPY:
            return ~s;
        case GX_LO_INVOR:
            return ~s | d;
        case GX_LO_NAND:
            return ~(s & d);
        default:
            return 0xFFFFFFFFu;
    }
}

f32 FogFactor(const GXHostState& s, f32 eyeZ) {
    f32 range = s.fogEnd - s.fogStart;
    f32 x = range != 0.0f ? (eyeZ - s.fogStart) / range : (eyeZ >= s.fogEnd ? 1.0f : 0.0f);
    x = std::min(1.0f, std::max(0.0f, x));
    switch (s.fogType & 7) {
        case 4:  // exponential
            return 1.0f - std::exp2(-8.0f * x);
        case 5:
            return 1.0f - std::exp2(-8.0f * x * x);
        case 6:  // reverse exponential
            return std::exp2(-8.0f * (1.0f - x));
        case 7:
            return std::exp2(-8.0f * (1.0f - x) * (1.0f - x));
        default:
            return x;
    }
}

// Blends, masks and writes one pixel whose colour passed every test.
inline void WritePixel(const DrawSetup& d, u32* pixel, int c[4]) {
    const GXHostState& s = *d.s;
    u32 stored = *pixel;
    int dst[4];
    Unpack(stored, dst);
    if (!HasAlpha(d.pixelFmt)) dst[3] = 255;
    int out[4] = {c[0], c[1], c[2], c[3]};
    switch (s.blendMode) {
        case GX_BM_BLEND:
            for (int i = 0; i < 4; i++) {
                int sf = BlendFactor(s.blendSrc, true, c, dst, i);
                int df = BlendFactor(s.blendDst, false, c, dst, i);
                out[i] = Clamp255((c[i] * sf + dst[i] * df + 127) / 255);
            }
            break;
        case GX_BM_SUBTRACT:
            for (int i = 0; i < 4; i++) out[i] = Clamp255(dst[i] - c[i]);
            break;
        case GX_BM_LOGIC:
            for (int i = 0; i < 4; i++) out[i] = (int)(LogicOp(s.blendLogic, (u32)c[i], (u32)dst[i]) & 255);
            break;
        default:
            break;
    }
    if (s.dstAlphaOn) out[3] = s.dstAlpha;
    int keep[4];
    Unpack(stored, keep);
    if (!s.colorUpdate)
        for (int i = 0; i < 3; i++) out[i] = keep[i];
    if (!s.alphaUpdate || !HasAlpha(d.pixelFmt)) out[3] = keep[3];
    u32 alphaKept = (u32)keep[3];
    u32 packed = Quantise(d.pixelFmt, out);
    if (!HasAlpha(d.pixelFmt)) packed = (packed & 0x00FFFFFFu) | alphaKept << 24;
    *pixel = packed;
}

// std::lround of a float below 2^21 in size, inline: adding a half is exact
// in double there, so truncation rounds halves away from zero.
inline s64 RoundHalfAway(f32 v) {
    f64 d = v;
    return d >= 0.0 ? (s64)(d + 0.5) : -(s64)(0.5 - d);
}

// Rasterises one screen-space triangle (vertices already divided by w).
void DrawTriangle(const DrawSetup& d, const ScreenVert* v0, const ScreenVert* v1, const ScreenVert* v2) {
    const GXHostState& s = *d.s;
    // Screen positions far outside the guard band (a degenerate viewport, NaN
    // from a bad matrix) draw nothing rather than overflow the edge functions.
    for (const ScreenVert* v : {v0, v1, v2})
        if (!(std::fabs(v->x) < 65536.0f) || !(std::fabs(v->y) < 65536.0f)) return;
    // Fixed point, 4 sub-pixel bits.
    s64 X[3] = {RoundHalfAway(v0->x * 16.0f), RoundHalfAway(v1->x * 16.0f), RoundHalfAway(v2->x * 16.0f)};
    s64 Y[3] = {RoundHalfAway(v0->y * 16.0f), RoundHalfAway(v1->y * 16.0f), RoundHalfAway(v2->y * 16.0f)};
    s64 area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    const ScreenVert* vs[3] = {v0, v1, v2};
    if (area < 0) {
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        std::swap(vs[1], vs[2]);
        area = -area;
    }
    // The reciprocal of the area in pixels (exactly area / 256), started early.
    const f64 invDet = 256.0 / (f64)area;
    s64 minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    s64 minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    int x0 = (int)std::max<s64>(d.scissor[0], (minX - 8 + 15) >> 4);
    int x1 = (int)std::min<s64>(d.scissor[2] - 1, (maxX - 8) >> 4);
    int y0 = (int)std::max<s64>(d.scissor[1], (minY - 8 + 15) >> 4);
    int y1 = (int)std::min<s64>(d.scissor[3] - 1, (maxY - 8) >> 4);
    if (x0 > x1 || y0 > y1) return;

    // Edge k runs from vertex k+1 to k+2; inside is E >= 0 (top-left edges
    // take their pixels, the others leave them).
    Edge e[3];
    for (int k = 0; k < 3; k++) {
        int i = (k + 1) % 3, j = (k + 2) % 3;
        e[k].a = Y[i] - Y[j];
        e[k].b = X[j] - X[i];
        e[k].c = X[i] * Y[j] - X[j] * Y[i];
        bool topLeft = (e[k].a > 0) || (e[k].a == 0 && e[k].b < 0);
        if (!topLeft) e[k].c -= 1;
    }

    // Plane equations of the screen-affine values: value = base + dx x + dy y
    // (pixel-centre coordinates).
    const int nv = d.numVary;
    f32 base[kMaxVary + 2], ddx[kMaxVary + 2], ddy[kMaxVary + 2];
    {
        f64 fx0 = X[0] / 16.0, fy0 = Y[0] / 16.0;
        f64 dx1 = X[1] / 16.0 - fx0, dy1 = Y[1] / 16.0 - fy0;
        f64 dx2 = X[2] / 16.0 - fx0, dy2 = Y[2] / 16.0 - fy0;
        // Two values at a time, at `at` in each vertex's floats from its
        // depth on (depth, 1/w, then the interpolated values), into `slot`.
        const __m128d vdx1 = _mm_set1_pd(dx1), vdy1 = _mm_set1_pd(dy1), vdx2 = _mm_set1_pd(dx2),
                      vdy2 = _mm_set1_pd(dy2), vinv = _mm_set1_pd(invDet), vfx0 = _mm_set1_pd(fx0),
                      vfy0 = _mm_set1_pd(fy0);
        auto planes2 = [&](int at, f32* b, f32* gxOut, f32* gyOut) {
            auto load = [&](const ScreenVert* v) {
                return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)(&v->z + at))));
            };
            __m128d a0 = load(vs[0]), a1 = load(vs[1]), a2 = load(vs[2]);
            __m128d da1 = _mm_sub_pd(a1, a0), da2 = _mm_sub_pd(a2, a0);
            __m128d gx = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(da1, vdy2), _mm_mul_pd(da2, vdy1)), vinv);
            __m128d gy = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(da2, vdx1), _mm_mul_pd(da1, vdx2)), vinv);
            __m128d b0 = _mm_sub_pd(_mm_sub_pd(a0, _mm_mul_pd(gx, vfx0)), _mm_mul_pd(gy, vfy0));
            _mm_storel_pi((__m64*)gxOut, _mm_cvtpd_ps(gx));
            _mm_storel_pi((__m64*)gyOut, _mm_cvtpd_ps(gy));
            _mm_storel_pi((__m64*)b, _mm_cvtpd_ps(b0));
        };
        if (d.fast != DrawSetup::kGeneric) {
            // The fast path reads depth, 1/w, channel 0 and the stage's s and t only.
            FastPlanes pl = {};
            for (int k = 0; k < 6; k += 2) planes2(k, pl.base + k, pl.dx + k, pl.dy + k);
            if (d.fast == DrawSetup::kModulate) {
                int t = d.numColVary + 3 * (int)s.tev[0].coord;
                planes2(t + 2, pl.base + 6, pl.dx + 6, pl.dy + 6);
            }
            RasterModule& r = R();
            d.spanFn[pl.dx[1] == 0.0f](d.span, e, x0, x1, y0, y1, pl, r.colour.data(), r.depth.data());
            return;
        }
        // (An odd count reads one float past the last value: vary has room.)
        for (int k = 0; k < nv + 2; k += 2) planes2(k, base + k, ddx + k, ddy + k);
    }

    RasterModule& r = R();
    u32* colourBuf = r.colour.data();
    u32* depthBuf = r.depth.data();
    const bool zTest = s.zCompare != 0;
    const bool zWrite = zTest && s.zUpdate;
    const int nCol = d.numColVary;
    u8 texels[GX_MAX_TEXMAP][4];
    memset(texels, 255, sizeof texels);

    for (int y = y0; y <= y1; y++) {
        int xs, xe;
        RowRun(e, x0, x1, y, &xs, &xe);
        if (xs > xe) continue;
        // Each value along the row: row + dx x (the fast paths work the same sums).
        const f32 fy = (f32)y + 0.5f;
        f32 row[kMaxVary + 2];
        for (int k = 0; k < nv + 2; k++) row[k] = base[k] + ddy[k] * fy;
        for (int x = xs; x <= xe; x++) {
            const f32 fx = (f32)x + 0.5f;
            size_t at = (size_t)y * GX_EFB_WIDTH + (size_t)x;
            f32 zf = row[0] + ddx[0] * fx;
            u32 z = DepthFrom(zf);
            if (d.earlyZ && zTest) {
                // Compared before texturing, depth is written whatever the
                // alpha test says later.
                if (!Compare(s.zFunc, z, depthBuf[at])) continue;
                if (zWrite) depthBuf[at] = z;
            }
            f32 invW = row[1] + ddx[1] * fx;
            f32 w = invW != 0.0f ? 1.0f / invW : 0.0f;
            int ras[2][4] = {};
            for (int k = 0; k < nCol; k++) {
                f32 v = (row[k + 2] + ddx[k + 2] * fx) * w;
                ras[k >> 2][k & 3] = Clamp255f(v);
            }
            // Texture samples for each stage's map and coordinate.
            for (int st = 0; st < d.numStages; st++) {
                const GXHostTevStage& t = s.tev[st];
                if (t.map >= GX_MAX_TEXMAP || t.coord >= (u32)d.numTex) continue;
                const TexUnit& u = d.units[t.map];
                if (!u.tex) continue;
                int slot = 2 + nCol + 3 * (int)t.coord;
                f32 sw = row[slot] + ddx[slot] * fx;
                f32 tw = row[slot + 1] + ddx[slot + 1] * fx;
                f32 qw = row[slot + 2] + ddx[slot + 2] * fx;
                f32 q = qw != 0.0f ? 1.0f / qw : 0.0f;
                f32 ss = sw * q, tt = tw * q;
                // A coordinate scaled by hand counts in the sizes it names
                // instead of the texture's.
                const GXHostTexGen& g = s.texGen[t.coord];
                const f32 texelsS = g.scaleManually ? (f32)g.scaleS : u.width;
                const f32 texelsT = g.scaleManually ? (f32)g.scaleT : u.height;
                f32 lod = 0.0f;
                if (u.needLod) {
                    // Derivatives of s/q and t/q along x and y, in texels.
                    f32 dsx = (ddx[slot] - ss * ddx[slot + 2]) * q * texelsS;
                    f32 dtx = (ddx[slot + 1] - tt * ddx[slot + 2]) * q * texelsT;
                    f32 dsy = (ddy[slot] - ss * ddy[slot + 2]) * q * texelsS;
                    f32 dty = (ddy[slot + 1] - tt * ddy[slot + 2]) * q * texelsT;
                    f32 rho = std::max(dsx * dsx + dtx * dtx, dsy * dsy + dty * dty);
                    lod = rho > 0.0f ? 0.5f * std::log2(rho) : -16.0f;
                }
                if (g.scaleManually) {
                    ss = ss * texelsS / u.width;
                    tt = tt * texelsT / u.height;
                }
                GXTexels_Sample(*u.tex, ss, tt, lod, texels[t.map]);
            }
            int c[4];
            RunTev(d, ras, texels, c);
            if (!AlphaTest(s, c[3])) continue;
            if (!d.earlyZ && zTest) {
                if (!Compare(s.zFunc, z, depthBuf[at])) continue;
            }
            if (!d.earlyZ && zWrite) depthBuf[at] = z;
            if (d.fogOn) {
                f32 eyeZ;
                if ((s.fogType & 8) || s.projectionType == GX_ORTHOGRAPHIC)
                    eyeZ = s.fogNear + (s.fogFar - s.fogNear) * ((f32)z / 16777215.0f);
                else
                    eyeZ = w;
                f32 f = FogFactor(s, eyeZ);
                const int fc[3] = {s.fogColor.r, s.fogColor.g, s.fogColor.b};
                for (int i = 0; i < 3; i++) c[i] = Clamp255f((f32)c[i] + ((f32)fc[i] - (f32)c[i]) * f);
            }
            WritePixel(d, &colourBuf[at], c);
        }
    }
}

CachedTex* TextureFor(const GXHostState& s, const GXTexObj& obj) {
    if (!obj.image) return nullptr;
    const GXTlutObj* tlut = nullptr;
    if (obj.format == GX_TF_C4 || obj.format == GX_TF_C8 || obj.format == GX_TF_C14X2)
        tlut = obj.tlut < GX_MAX_TLUT ? &s.tlut[obj.tlut] : nullptr;
    TexKey key = {obj.image, obj.format, obj.width, obj.height, obj.mipmap ? (u32)obj.maxLod + 1 : 1u,
                  tlut ? tlut->lut : nullptr, tlut ? tlut->format : 0u, tlut ? tlut->entries : 0u};
    RasterModule& r = R();
    auto it = r.textures.find(key);
    if (it == r.textures.end()) {
        CachedTex& c = r.textures[key];
        c.ok = GXTexels_Build(obj, tlut && tlut->lut ? tlut : nullptr, &c.texels) && !c.texels.levels.empty();
        it = r.textures.find(key);
    }
    CachedTex& c = it->second;
    if (!c.ok) return nullptr;
    // Wrap and filtering come from the object loaded now.
    c.texels.wrapS = obj.wrapS;
    c.texels.wrapT = obj.wrapT;
    c.texels.minFilter = obj.minFilter;
    c.texels.magFilter = obj.magFilter;
    c.texels.minLod = obj.minLod;
    c.texels.maxLod = obj.maxLod;
    c.texels.lodBias = obj.lodBias;
    return &c;
}

void SetupTexturesForDraw(const GXHostState& s, DrawSetup* d) {
    for (TexUnit& u : d->units) u = TexUnit{};
    for (int st = 0; st < d->numStages; st++) {
        const GXHostTevStage& t = s.tev[st];
        if (t.map >= GX_MAX_TEXMAP || t.coord >= (u32)d->numTex) continue;
        TexUnit& u = d->units[t.map];
        if (u.tex) continue;
        CachedTex* c = TextureFor(s, s.texMap[t.map]);
        if (!c) continue;
        u.tex = &c->texels;
        u.cache = c;
        u.width = c->texels.levels[0].width;
        u.height = c->texels.levels[0].height;
        u.needLod = c->texels.levels.size() > 1 || c->texels.minFilter != c->texels.magFilter;
    }
}

void PlanStages(const GXHostState& s, DrawSetup* d) {
    for (int r = 0; r < 4; r++) {
        d->regInit[r][0] = s.tevReg[r].r;
        d->regInit[r][1] = s.tevReg[r].g;
        d->regInit[r][2] = s.tevReg[r].b;
        d->regInit[r][3] = s.tevReg[r].a;
    }
    for (int st = 0; st < d->numStages; st++) {
        const GXHostTevStage& t = s.tev[st];
        StagePlan& p = d->plan[st];
        for (int i = 0; i < 3; i++) p.konst[i] = KonstValue(t.kColorSel, s.tevKColor, i, false);
        p.konst[3] = KonstValue(t.kAlphaSel, s.tevKColor, 3, true);
        for (int i = 0; i < 4; i++) {
            p.texSwap[i] = (u8)(s.swapTable[t.texSwap & 3][i] & 3);
            p.rasSwap[i] = (u8)(s.swapTable[t.rasSwap & 3][i] & 3);
        }
        p.map = (t.map < GX_MAX_TEXMAP && t.coord < GX_MAX_TEXCOORD) ? (int)t.map : -1;
        switch (t.colorChan) {
            case GX_COLOR0A0:
            case GX_COLOR0:
            case GX_ALPHA0:
                p.rasCh = 0;
                break;
            case GX_COLOR1A1:
            case GX_COLOR1:
            case GX_ALPHA1:
                p.rasCh = 1;
                break;
            default:
                p.rasCh = -1;
                break;
        }
    }
}

bool IdentitySwap(const GXHostState& s, u32 table) {
    const u32* t = s.swapTable[table & 3];
    return t[0] == 0 && t[1] == 1 && t[2] == 2 && t[3] == 3;
}

void ChooseFastPath(const GXHostState& s, DrawSetup* d) {
    d->fast = DrawSetup::kGeneric;
    d->fastTex = nullptr;
    d->fastCache = nullptr;
    if (R().lanes == 0) return;
    const GXHostTevStage& t = s.tev[0];
    if (d->numStages != 1 || t.colorChan != GX_COLOR0A0 || s.numChans < 1) return;
    if (t.colorOp != GX_TEV_ADD || t.alphaOp != GX_TEV_ADD || t.colorBias || t.alphaBias || t.colorScale ||
        t.alphaScale || !t.colorClamp || !t.alphaClamp || (t.colorOutReg != t.alphaOutReg))
        return;
    if (!IdentitySwap(s, t.rasSwap) || !IdentitySwap(s, t.texSwap)) return;
    if (!(s.alphaComp0 == GX_ALWAYS && s.alphaComp1 == GX_ALWAYS && s.alphaOp == GX_AOP_AND)) return;
    if (d->fogOn || s.blendMode != GX_BM_NONE || !s.colorUpdate || !s.alphaUpdate) return;
    const u32 pass[4] = {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC};
    const u32 passA[4] = {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA};
    const u32 mod[4] = {GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO};
    const u32 modA[4] = {GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO};
    if (!memcmp(t.colorIn, pass, sizeof pass) && !memcmp(t.alphaIn, passA, sizeof passA)) {
        d->fast = DrawSetup::kPassColour;
        return;
    }
    if (memcmp(t.colorIn, mod, sizeof mod) || memcmp(t.alphaIn, modA, sizeof modA)) return;
    if (t.map >= GX_MAX_TEXMAP || t.coord >= (u32)d->numTex) return;
    const TexUnit& u = d->units[t.map];
    const GXHostTexGen& g = s.texGen[t.coord];
    if (!u.tex || u.tex->levels.size() != 1 || g.func != GX_TG_MTX2x4 || g.normalise || g.scaleManually) return;
    const GXTexels& tx = *u.tex;
    if (tx.minFilter != tx.magFilter) return;
    d->fast = DrawSetup::kModulate;
    d->fastTex = &tx;
    d->fastCache = u.cache;
}

// Fills the per-draw masks and picks the triangle routines for varying and flat w.
void SetupFastSpan(const DrawSetup& d, FastSpanSetup* f, FastTriangleFn fn[2]) {
    const GXHostState& s = *d.s;
    const bool zTest = s.zCompare != 0;
    const u32 func = zTest ? (u32)s.zFunc : (u32)GX_ALWAYS;
    auto all = [](bool on) { return _mm_set1_epi32(on ? -1 : 0); };
    f->zLess = all(func & 1);
    f->zEqual = all(func & 2);
    f->zGreater = all(func & 4);
    f->zWrite = all(zTest && s.zUpdate);
    u32 keep0 = 0xFFFFFFFFu, keep5 = 0, keep6 = 0, orBits = 0xFF000000u;
    if (d.pixelFmt == GX_PF_RGBA6_Z24) {
        keep0 = 0xFCFCFCFCu;
        keep6 = 0x03030303u;
        orBits = 0;
    } else if (d.pixelFmt == GX_PF_RGB565_Z16) {
        keep0 = 0x00F8FCF8u;
        keep5 = 0x00070007u;
        keep6 = 0x00000300u;
    }
    f->keep0 = _mm_set1_epi32((int)keep0);
    f->keep5 = _mm_set1_epi32((int)keep5);
    f->keep6 = _mm_set1_epi32((int)keep6);
    f->orBits = _mm_set1_epi32((int)orBits);
    f->storeMask = _mm_set1_epi32(HasAlpha(d.pixelFmt) ? -1 : 0x00FFFFFF);
    f->alphaByte = _mm_set1_epi32(s.dstAlphaOn ? (int)0xFF000000u : 0);
    f->alphaBits = _mm_set1_epi32(s.dstAlphaOn ? (int)((u32)s.dstAlpha << 24) : 0);
    f->tex = d.fastTex;
    f->texels = nullptr;
    int kind = kFastColour;
    if (d.fast == DrawSetup::kModulate) {
        const GXTexels& tx = *d.fastTex;
        const GXTexelLevel& l = tx.levels[0];
        kind = kFastSampled;
        auto axis = [](FastAxis* a, int size, u32 wrap) {
            bool pow2 = (size & (size - 1)) == 0;
            a->size = size;
            a->scale = _mm_set1_pd((f64)(size * 256));
            a->maxIndex = _mm_set1_epi32(size - 1);
            a->mirrorBit = a->mirrorFlip = _mm_setzero_si128();
            a->andMask = _mm_set1_epi32(-1);
            if (wrap == GX_REPEAT) {
                a->andMask = _mm_set1_epi32(size - 1);
            } else if (wrap == GX_MIRROR) {
                a->andMask = _mm_set1_epi32(2 * size - 1);
                a->mirrorBit = _mm_set1_epi32(size);
                a->mirrorFlip = _mm_set1_epi32(2 * size - 1);
            }
            return pow2 || (wrap != GX_REPEAT && wrap != GX_MIRROR);
        };
        const bool maskS = axis(&f->s, l.width, tx.wrapS), maskT = axis(&f->t, l.height, tx.wrapT);
        const bool masks = maskS && maskT;
        // One level sampled the same way near and far: the level of detail
        // does not matter, and the magnification filter says which.
        if (masks && l.rgba.size() == (size_t)l.width * l.height * 4 && (tx.magFilter == GX_NEAR || tx.magFilter == GX_LINEAR)) {
            kind = tx.magFilter == GX_NEAR ? kFastNearest : kFastBilinear;
            f->texels = l.rgba.data();
            const int w = l.width, h = l.height;
            if (kind == kFastBilinear && tx.wrapS == GX_REPEAT && tx.wrapT == GX_REPEAT && !(w & (w - 1)) &&
                !(h & (h - 1))) {
                std::vector<u32>& rows = d.fastCache->repeatRows;
                if (rows.empty()) {
                    rows.resize((size_t)(w + 1) * h);
                    for (int y = 0; y < h; y++) {
                        u32* row = &rows[(size_t)y * (w + 1)];
                        memcpy(row, &l.rgba[(size_t)y * w * 4], (size_t)w * 4);
                        row[w] = row[0];
                    }
                }
                kind = kFastBilinearRepeat;
                f->repeatRows = (const u8*)rows.data();
                int lw = 0;
                while ((1 << lw) < w) lw++;
                f->logWidth = _mm_cvtsi32_si128(lw);
            }
        }
    }
    switch (kind) {
        case kFastColour:
            PickFast<kFastColour>(fn);
            break;
        case kFastNearest:
            PickFast<kFastNearest>(fn);
            break;
        case kFastBilinear:
            PickFast<kFastBilinear>(fn);
            break;
        case kFastBilinearRepeat:
            PickFast<kFastBilinearRepeat>(fn);
            if (HaveAvx2() && R().lanes >= 8) {
                fn[0] = fn[1] = FastTrianglePacked;
                f->groups = HaveAvx512() && R().lanes >= 16 ? lanes16::PackedGroups : lanes8::PackedGroups;
            }
            break;
        default:
            PickFast<kFastSampled>(fn);
            break;
    }
}

// Turns a clip-space vertex into a screen vertex.
void ToScreen(const DrawSetup& d, const RVert& v, ScreenVert* o) {
    const GXHostState& s = *d.s;
    f32 w = v.clip[3];
    f32 iw = w != 0.0f ? 1.0f / w : 0.0f;
    f32 nx = v.clip[0] * iw, ny = v.clip[1] * iw, nz = v.clip[2] * iw;
    const f32* vp = s.viewport;
    o->x = vp[0] + vp[2] * 0.5f * (1.0f + nx);
    o->y = vp[1] + vp[3] * 0.5f * (1.0f - ny);
    // Depth: -1 at the near plane, 0 at the far one, into the viewport's range.
    o->z = (nz * (vp[5] - vp[4]) + vp[5]) * 16777215.0f;
    o->invW = iw;
    int k = 0;
    for (int ch = 0; ch < d.numColVary / 4; ch++)
        for (int i = 0; i < 4; i++) o->vary[k++] = v.colour[ch][i] * iw;
    for (int t = 0; t < d.numTex; t++)
        for (int i = 0; i < 3; i++) o->vary[k++] = v.tex[t][i] * iw;
}

// Whether two vertices hold the same bytes, 16 at a time without a branch
// (the last 16 overlapping the ones before).
inline bool SameVertex(const GXHostVertex& a, const GXHostVertex& b) {
    static_assert(sizeof(GXHostVertex) >= 16, "vertex smaller than one compare");
    const u8* p = (const u8*)&a;
    const u8* q = (const u8*)&b;
    const size_t n = sizeof(GXHostVertex);
    auto eq = [&](size_t i) {
        return _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(p + i)), _mm_loadu_si128((const __m128i*)(q + i)));
    };
    __m128i all = eq(n - 16);
    for (size_t i = 0; i + 16 <= n; i += 16) all = _mm_and_si128(all, eq(i));
    return _mm_movemask_epi8(all) == 0xFFFF;
}

// A hash of the parts of a vertex that tell most vertices apart: position,
// normal, colours and first texture coordinate.
inline size_t HashVertex(const GXHostVertex& v) {
    u64 w[5];
    memcpy(&w[0], &v.pos[0], 8);
    memcpy(&w[1], &v.pos[2], 8);
    memcpy(&w[2], &v.nrm[1], 8);
    memcpy(&w[3], &v.clr[0], 8);
    memcpy(&w[4], &v.tex[0][0], 8);
    // Each word by its own odd constant (the products do not wait on each
    // other), then the high bits folded down.
    u64 h = w[0] * 0x9E3779B97F4A7C15ull ^ w[1] * 0xBF58476D1CE4E5B9ull ^ w[2] * 0x94D049BB133111EBull ^
            w[3] * 0xD6E8FEB86659FD93ull ^ w[4] * 0xA0761D6478BD642Full;
    h ^= h >> 32;
    h *= 0xE7037ED1A0B428DBull;
    return (size_t)(h ^ (h >> 29));
}

// A draw's vertices: each distinct one transformed once (into v, and onto
// the screen into sv), and for each vertex of the draw its slot.
struct DrawVerts {
    const RVert* v;
    const ScreenVert* sv;
    const u32* slot;
    const u8* outcode;  // of each distinct vertex
};

// Culls, clips and rasterises one triangle of clip-space vertices.
void Triangle(const DrawSetup& d, const DrawVerts& dv, size_t ia, size_t ib, size_t ic) {
    const GXHostState& s = *d.s;
    const u32 ka = dv.slot[ia], kb = dv.slot[ib], kc = dv.slot[ic];
    const RVert &a = dv.v[ka], &b = dv.v[kb], &c = dv.v[kc];
    bool clipDepth = s.clipMode == GX_CLIP_ENABLE;
    const u32 planes = clipDepth ? 0x7Fu : 0x7Cu;
    bool inside = ((dv.outcode[ka] | dv.outcode[kb] | dv.outcode[kc]) & planes) == 0;
    ScreenVert clipped[16];
    const ScreenVert* sv[16];
    int n = 3;
    if (inside) {
        // Most triangles need no clipping: their vertices as already on the screen.
        sv[0] = &dv.sv[ka];
        sv[1] = &dv.sv[kb];
        sv[2] = &dv.sv[kc];
    } else {
        RVert poly[16];
        poly[0] = a;
        poly[1] = b;
        poly[2] = c;
        n = ClipPolygon(poly, n, clipDepth);
        if (n < 3) return;
        for (int i = 0; i < n; i++) {
            ToScreen(d, poly[i], &clipped[i]);
            sv[i] = &clipped[i];
        }
    }
    if (s.cullMode != GX_CULL_NONE) {
        if (s.cullMode == GX_CULL_ALL) return;
        // Front faces run clockwise on the screen (y down): positive area.
        f32 area = 0.0f;
        for (int i = 1; i + 1 < n; i++)
            area += (sv[i]->x - sv[0]->x) * (sv[i + 1]->y - sv[0]->y) - (sv[i + 1]->x - sv[0]->x) * (sv[i]->y - sv[0]->y);
        bool front = area > 0.0f;
        if ((s.cullMode == GX_CULL_FRONT && front) || (s.cullMode == GX_CULL_BACK && !front)) return;
    }
    for (int i = 1; i + 1 < n; i++) DrawTriangle(d, sv[0], sv[i], sv[i + 1]);
}

// Lines and points become screen-aligned quads of their width (sixths of a pixel).
void Quad(const DrawSetup& d, const RVert* corners[4], const f32 offsets[4][2]) {
    ScreenVert sv[4];
    for (int i = 0; i < 4; i++) {
        RVert v = *corners[i];
        if (v.clip[3] <= 0.0f) return;
        ToScreen(d, v, &sv[i]);
        sv[i].x += offsets[i][0];
        sv[i].y += offsets[i][1];
    }
    DrawTriangle(d, &sv[0], &sv[1], &sv[2]);
    DrawTriangle(d, &sv[0], &sv[2], &sv[3]);
}

void Line(const DrawSetup& d, const RVert& a, const RVert& b) {
    RVert p[2] = {a, b};
    // Clip the segment against the planes as a degenerate polygon.
    RVert poly[16] = {a, b, b};
    int n = ClipPolygon(poly, 3, d.s->clipMode == GX_CLIP_ENABLE);
    if (n < 2) return;
    p[0] = poly[0];
    p[1] = poly[1];
    ScreenVert s0, s1;
    ToScreen(d, p[0], &s0);
    ToScreen(d, p[1], &s1);
    f32 half = d.s->lineWidth / 12.0f;
    bool wide = std::fabs(s1.x - s0.x) >= std::fabs(s1.y - s0.y);
    f32 ox = wide ? 0.0f : half, oy = wide ? half : 0.0f;
    const RVert* c[4] = {&p[0], &p[1], &p[1], &p[0]};
    const f32 off[4][2] = {{-ox, -oy}, {-ox, -oy}, {ox, oy}, {ox, oy}};
    Quad(d, c, off);
}

void Point(const DrawSetup& d, const RVert& a) {
    if (d.s->clipMode == GX_CLIP_ENABLE && (PlaneDistance(0, a.clip) < 0 || PlaneDistance(1, a.clip) < 0)) return;
    f32 half = d.s->pointSize / 12.0f;
    const RVert* c[4] = {&a, &a, &a, &a};
    const f32 off[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    Quad(d, c, off);
}

}  // namespace

void GXRaster_Draw(const GXHostState& s, const GXHostDraw& draw) {
    RasterModule& r = R();
    if (!r.on) return;
    const std::vector<GXHostVertex>& in = draw.vertices;
    size_t n = in.size();
    if (n == 0) return;
    DrawSetup d;
    d.s = &s;
    d.numTex = std::min<int>(s.numTexGens, GX_MAX_TEXCOORD);
    d.numColVary = s.numChans >= 2 ? 8 : 4;
    d.numVary = d.numColVary + 3 * d.numTex;
    d.numStages = std::max(1, std::min<int>(s.numTevStages, GX_MAX_TEVSTAGE));
    d.pixelFmt = s.pixelFmt;
    d.fogOn = s.fogType != GX_FOG_NONE;
    d.earlyZ = s.zCompLocBefore != 0;
    u32 sx = s.scissor[0], sy = s.scissor[1];
    d.scissor[0] = (int)std::min<u32>(sx, GX_EFB_WIDTH);
    d.scissor[1] = (int)std::min<u32>(sy, GX_EFB_HEIGHT);
    d.scissor[2] = (int)std::min<u64>((u64)sx + s.scissor[2], GX_EFB_WIDTH);
    d.scissor[3] = (int)std::min<u64>((u64)sy + s.scissor[3], GX_EFB_HEIGHT);
    if (d.scissor[0] >= d.scissor[2] || d.scissor[1] >= d.scissor[3]) return;
    SetupTexturesForDraw(s, &d);
    ChooseFastPath(s, &d);
    if (d.fast != DrawSetup::kGeneric) SetupFastSpan(d, &d.span, d.spanFn);
    PlanStages(s, &d);

    // Meshes sent as lists repeat their vertices: each vertex bytewise equal
    // to an earlier one of the draw shares its transform (a hash table of
    // the draw's first occurrences).
    if (r.verts.size() < n) {
        r.verts.resize(n);
        r.screen.resize(n);
        r.slot.resize(n);
        r.outcode.resize(n);
    }
    size_t cap = 16;
    while (cap < 2 * n) cap <<= 1;
    r.firstSeen.assign(cap, UINT32_MAX);
    u32* table = r.firstSeen.data();
    RVert* v = r.verts.data();
    u32* slot = r.slot.data();
    u32 unique = 0;
    for (size_t i = 0; i < n; i++) {
        size_t h = HashVertex(in[i]) & (cap - 1);
        for (; table[h] != UINT32_MAX; h = (h + 1) & (cap - 1))
            if (SameVertex(in[i], in[table[h]])) break;
        if (table[h] != UINT32_MAX) {
            slot[i] = slot[table[h]];
            continue;
        }
        table[h] = (u32)i;
        TransformVertex(s, in[i], &v[unique]);
        ToScreen(d, v[unique], &r.screen[unique]);
        r.outcode[unique] = (u8)Outcode(v[unique].clip);
        slot[i] = unique++;
    }
    const DrawVerts dv = {v, r.screen.data(), slot, r.outcode.data()};
    auto V = [&](size_t i) -> const RVert& { return v[slot[i]]; };
    switch (draw.primitive) {
        case GX_QUADS:
            for (size_t i = 0; i + 3 < n; i += 4) {
                Triangle(d, dv, i, i + 1, i + 2);
                Triangle(d, dv, i, i + 2, i + 3);
            }
            break;
        case GX_TRIANGLES:
            for (size_t i = 0; i + 2 < n; i += 3) Triangle(d, dv, i, i + 1, i + 2);
            break;
        case GX_TRIANGLESTRIP:
            for (size_t i = 0; i + 2 < n; i++) {
                if (i & 1) Triangle(d, dv, i + 1, i, i + 2);
                else Triangle(d, dv, i, i + 1, i + 2);
            }
            break;
        case GX_TRIANGLEFAN:
            for (size_t i = 1; i + 1 < n; i++) Triangle(d, dv, 0, i, i + 1);
            break;
        case GX_LINES:
            for (size_t i = 0; i + 1 < n; i += 2) Line(d, V(i), V(i + 1));
            break;
        case GX_LINESTRIP:
            for (size_t i = 0; i + 1 < n; i++) Line(d, V(i), V(i + 1));
            break;
        case GX_POINTS:
            for (size_t i = 0; i < n; i++) Point(d, V(i));
            break;
        default:
            break;
    }
}

// ---- copies ------------------------------------------------------------------------

namespace {

struct Rect {
    u32 x, y, w, h;
};

// The part of a copy rectangle inside the frame buffer.
Rect ClipRect(const u16 r[4]) {
    Rect o;
    o.x = std::min<u32>(r[0], GX_EFB_WIDTH);
    o.y = std::min<u32>(r[1], GX_EFB_HEIGHT);
    o.w = std::min<u32>(r[2], GX_EFB_WIDTH - o.x);
    o.h = std::min<u32>(r[3], GX_EFB_HEIGHT - o.y);
    return o;
}

// A pixel as a copy reads it: formats without alpha read alpha 255.
inline void ReadPixel(const GXHostState& s, u32 x, u32 y, int c[4]) {
    Unpack(R().colour[(size_t)y * GX_EFB_WIDTH + x], c);
    if (!HasAlpha(s.pixelFmt)) c[3] = 255;
}

// n words of v from p, 32 bytes at a time where the processor has AVX2 and
// 16 otherwise (the compiler leaves the plain loop a word at a time).
__attribute__((target("avx2"))) void FillWordsAvx2(u32* p, size_t n, u32 v) {
    const __m256i w = _mm256_set1_epi32((int)v);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) _mm256_storeu_si256((__m256i*)(p + i), w);
    for (; i < n; i++) p[i] = v;
}

void FillWords(u32* p, size_t n, u32 v) {
    if (HaveAvx2()) return FillWordsAvx2(p, n, v);
    const __m128i w = _mm_set1_epi32((int)v);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) _mm_storeu_si128((__m128i*)(p + i), w);
    for (; i < n; i++) p[i] = v;
}

// A copy's clear: colour, alpha and depth under the update masks.
void ClearRect(const GXHostState& s, const u16 rect[4]) {
    Rect r = ClipRect(rect);
    RasterModule& m = R();
    int cc[4] = {s.copyClearColor.r, s.copyClearColor.g, s.copyClearColor.b, s.copyClearColor.a};
    u32 clear = Quantise(s.pixelFmt, cc);
    u32 mask = 0;
    if (s.colorUpdate) mask |= 0x00FFFFFFu;
    if (s.alphaUpdate && HasAlpha(s.pixelFmt)) mask |= 0xFF000000u;
    bool depth = s.zUpdate != 0;
    u32 z = s.copyClearZ & 0xFFFFFFu;
    for (u32 y = r.y; y < r.y + r.h; y++) {
        u32* row = &m.colour[(size_t)y * GX_EFB_WIDTH + r.x];
        u32* zrow = &m.depth[(size_t)y * GX_EFB_WIDTH + r.x];
        if (mask == 0xFFFFFFFFu) FillWords(row, r.w, clear);
        else if (mask)
            for (u32 x = 0; x < r.w; x++) row[x] = (row[x] & ~mask) | (clear & mask);
        if (depth) FillWords(zrow, r.w, z);
    }
}

inline u8 ClampByte(int v) { return (u8)(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

void GXHostRgbaPairToYuv(const u8* p0, const u8* p1, u8 out[4]) {
    auto luma = [](const u8* p) { return ClampByte((66 * p[0] + 129 * p[1] + 25 * p[2] + 128 + 4096) >> 8); };
    int r = (p0[0] + p1[0] + 1) / 2, g = (p0[1] + p1[1] + 1) / 2, b = (p0[2] + p1[2] + 1) / 2;
    out[0] = luma(p0);
    out[1] = ClampByte(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    out[2] = luma(p1);
    out[3] = ClampByte(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

void GXHostYuvToRgba(const u8* yuv, u32 width, u32 height, u32 strideBytes, u8* rgba) {
    for (u32 y = 0; y < height; y++) {
        const u8* row = yuv + (size_t)y * strideBytes;
        for (u32 x = 0; x < width; x++) {
            const u8* word = row + (size_t)(x & ~1u) * 2;
            int Y = (int)word[(x & 1u) ? 2 : 0] - 16, cb = (int)word[1] - 128, cr = (int)word[3] - 128;
            u8* o = rgba + ((size_t)y * width + x) * 4;
            o[0] = ClampByte((298 * Y + 409 * cr + 128) >> 8);
            o[1] = ClampByte((298 * Y - 100 * cb - 208 * cr + 128) >> 8);
            o[2] = ClampByte((298 * Y + 516 * cb + 128) >> 8);
            o[3] = 255;
        }
    }
}

void GXRaster_CopyDisp(const GXHostState& s, void* dest, u8 clear) {
    if (dest) {
        Rect r = ClipRect(s.dispCopySrc);
        u32 dstWidth = s.dispCopyDst[0] ? s.dispCopyDst[0] : r.w;
        u32 lines = r.h ? GXGetNumXfbLines((u16)r.h, s.dispCopyYScale) : 0;
        // A copy into the display's own buffer stops at its end.
        u8* out = (u8*)dest;
        size_t limit = (size_t)-1;
        if (dest == VIGetCurrentFrameBuffer() && VIHostFrameBufferSize()) limit = VIHostFrameBufferSize();
        u32 width = std::min(r.w, dstWidth) & ~1u;
        // Vertical filter: taps 0-1 weigh the line above, 2-4 the line, 5-6 the
        // line below; 64 is unity. Off, the line is copied as it is.
        int wAbove = 0, wMid = 64, wBelow = 0;
        if (s.copyVFilterOn) {
            wAbove = s.copyVFilter[0] + s.copyVFilter[1];
            wMid = s.copyVFilter[2] + s.copyVFilter[3] + s.copyVFilter[4];
            wBelow = s.copyVFilter[5] + s.copyVFilter[6];
        }
        const u32* efb = R().colour.data();
        std::vector<u8> line((size_t)width * 4);
        for (u32 oy = 0; oy < lines; oy++) {
            size_t rowAt = (size_t)oy * dstWidth * 2;
            if (rowAt + (size_t)width * 2 > limit) break;
            u32 sy = r.y + (u32)(((u64)oy * r.h) / lines);
            u32 above = sy > r.y ? sy - 1 : sy, below = sy + 1 < r.y + r.h ? sy + 1 : sy;
            const u32* ra = efb + (size_t)above * GX_EFB_WIDTH + r.x;
            const u32* rm = efb + (size_t)sy * GX_EFB_WIDTH + r.x;
            const u32* rb = efb + (size_t)below * GX_EFB_WIDTH + r.x;
            for (u32 x = 0; x < width; x++) {
                u32 a = ra[x], m = rm[x], b = rb[x];
                for (int i = 0; i < 3; i++) {
                    int sh = 8 * i;
                    int v = (int)(a >> sh & 255) * wAbove + (int)(m >> sh & 255) * wMid + (int)(b >> sh & 255) * wBelow;
                    line[x * 4 + i] = ClampByte((v + 32) >> 6);
                }
                line[x * 4 + 3] = 255;
            }
            for (u32 x = 0; x < width; x += 2) GXHostRgbaPairToYuv(&line[x * 4], &line[x * 4 + 4], out + rowAt + x * 2);
        }
    }
    if (clear) ClearRect(s, s.dispCopySrc);
}

void GXRaster_CopyTex(const GXHostState& s, void* dest, u8 clear) {
    if (dest) {
        Rect r = ClipRect(s.texCopySrc);
        if (r.w && r.h) {
            std::vector<u8> rgba((size_t)r.w * r.h * 4);
            std::vector<u32> depth((size_t)r.w * r.h);
            const RasterModule& m = R();
            for (u32 y = 0; y < r.h; y++)
                for (u32 x = 0; x < r.w; x++) {
                    int c[4];
                    ReadPixel(s, r.x + x, r.y + y, c);
                    for (int i = 0; i < 4; i++) rgba[((size_t)y * r.w + x) * 4 + i] = (u8)c[i];
                    depth[(size_t)y * r.w + x] = m.depth[(size_t)(r.y + y) * GX_EFB_WIDTH + r.x + x];
                }
            u32 w = r.w, h = r.h;
            if (s.texCopyMipmap) {
                // The half-size box filter: colour by the texel module's, depth
                // the same way (the rounded mean of each 2 by 2 block).
                u32 hw = std::max(1u, w / 2), hh = std::max(1u, h / 2);
                std::vector<u8> halfRgba((size_t)hw * hh * 4);
                GXTexels_BoxHalve(rgba.data(), (u16)w, (u16)h, halfRgba.data());
                std::vector<u32> halfDepth((size_t)hw * hh);
                for (u32 y = 0; y < hh; y++)
                    for (u32 x = 0; x < hw; x++) {
                        u32 x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                        u32 y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                        u64 sum = (u64)depth[(size_t)y0 * w + x0] + depth[(size_t)y0 * w + x1] +
                                  depth[(size_t)y1 * w + x0] + depth[(size_t)y1 * w + x1];
                        halfDepth[(size_t)y * hw + x] = (u32)((sum + 2) / 4);
                    }
                rgba.swap(halfRgba);
                depth.swap(halfDepth);
                w = hw;
                h = hh;
            }
            GXTexels_Encode(rgba.data(), depth.data(), (u16)w, (u16)h, s.texCopyFmt, (u8*)dest);
        }
        // The image under any decoded texture there has changed.
        GXRaster_ForgetTextures(dest);
    }
    if (clear) ClearRect(s, s.texCopySrc);
}

void GXRaster_InvalidateTextures() { R().textures.clear(); }

void GXRaster_ForgetTextures(const void* data) {
    if (!data) return;
    RasterModule& m = R();
    for (auto it = m.textures.begin(); it != m.textures.end();)
        it = (it->first.image == data || it->first.tlut == data) ? m.textures.erase(it) : std::next(it);
}

void GXRaster_Reset() {
    RasterModule& r = R();
    r.on = true;
    r.lanes = 16;
    std::fill(r.colour.begin(), r.colour.end(), 0xFF000000u);
    std::fill(r.depth.begin(), r.depth.end(), 0xFFFFFFu);
    r.textures.clear();
}

void GXHostSetRaster(bool on) { R().on = on; }
void GXHostSetRasterLanes(int lanes) { R().lanes = lanes >= 16 ? 16 : lanes >= 8 ? 8 : lanes >= 4 ? 4 : 0; }
bool GXHostRasterOn() { return R().on; }

bool GXHostReadEfb(u32 x, u32 y, u8 rgba[4], u32* depth) {
    if (x >= GX_EFB_WIDTH || y >= GX_EFB_HEIGHT) return false;
    const RasterModule& r = R();
    size_t at = (size_t)y * GX_EFB_WIDTH + x;
    u32 c = r.colour[at];
    for (int i = 0; i < 4; i++) rgba[i] = (u8)(c >> (8 * i));
    if (depth) *depth = r.depth[at];
    return true;
}

std::vector<u8> GXHostReadEfbRect(u32 left, u32 top, u32 width, u32 height) {
    std::vector<u8> out((size_t)width * height * 4, 0);
    for (u32 y = 0; y < height; y++)
        for (u32 x = 0; x < width; x++) {
            u8 c[4];
            if (GXHostReadEfb(left + x, top + y, c, nullptr)) memcpy(&out[((size_t)y * width + x) * 4], c, 4);
        }
    return out;
}
