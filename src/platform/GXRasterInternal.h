#pragma once
// What the rasteriser's stages share (GXRaster*.cpp): the module's state, the
// vertex records that pass from one stage to the next, the per-draw set-up
// and the small pixel helpers. The stages:
//   GXRaster.cpp          the module, a draw's set-up and its vertices
//                         through the stages, host controls
//   GXRasterVertex.cpp    transform, lighting, texture coordinates,
//                         clipping, the viewport
//   GXRasterTriangle.cpp  culling, lines and points as quads, triangle
//                         set-up (edges and the values' planes)
//   GXRasterPixels.cpp    the general path's pixels: texturing, the
//                         texture environment, alpha test, depth, fog and
//                         blending
//   GXRasterSpan*.cpp     the fast spans (GXRasterSpan.h), and the general
//                         path's pixels in lanes (GXRasterStages.inc)
//   GXRasterTexelRows.cpp draws whose pixels are a texture's texels as they
//                         lie, row by row (a saved picture drawn back)
//   GXRasterFlatPass.cpp  draws of one colour over the frame buffer (a
//                         shadow, a fade, a mask into alpha)
//   GXRasterCopy.cpp      copies, clears and the display's YCbCr
#include <map>
#include <tuple>
#include <vector>

#include "platform/GXRasterSpan.h"
#include "platform/GXTexels.h"

namespace raster {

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

// How many distinct transformed vertices are kept from draw to draw at most.
constexpr size_t kKeptVertices = 1u << 14;

// How many invalidations a decoded texture outlives unused.
constexpr u64 kTexturesKeptFor = 64;

struct CachedTex {
    GXTexels texels;
    bool ok = false;
    // The image and lookup-table bytes the texels were decoded from, and the
    // invalidation they were last found unchanged after: an invalidated
    // texture is decoded again only when its bytes differ.
    std::vector<u8> image, lut;
    u64 checked = 0;
    u64 used = 0;  // the invalidation it was last drawn after
    bool dirty = false;  // its bytes are known to have changed (a copy, a table load)
    // The base level with its first column again after its last, made when
    // a draw first samples it bilinear with repeat along its rows
    // (RepeatRows): a texel and its right-hand neighbour are then one 8-byte
    // read.
    std::vector<u32> repeatRows;
    // Which texels of the base level are not zero, one bit a texel, rows of
    // maskWords words: first by their colour (red, green or blue), then by
    // their alpha; then which are not opaque black (0xFF000000, as a mask's
    // background decodes). Made when a draw first asks (TexelMasks).
    std::vector<u64> masks;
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

// The eight lights' fields side by side, four lights to a group of lanes, so
// that a vertex is lit by four lights at once.
struct LightLanes {
    enum { kPosX, kPosY, kPosZ, kDirX, kDirY, kDirZ, kA0, kA1, kA2, kK0, kK1, kK2, kFields };
    alignas(16) f32 f[kFields][GX_MAX_LIGHT];
    const GXHostState* state = nullptr;  // made from this state's lights
    u64 lightChanges = 0;                // at this count of its light loads
};

struct RasterModule {
    bool on = true;
    int lanes = 16;  // widest fast path allowed: 0, 4, 8 or 16
    std::vector<u32> colour;  // RGBA8, r in the low byte
    std::vector<u32> depth;   // 24-bit
    std::map<TexKey, CachedTex> textures;
    u64 texInvalidations = 0;  // GXRaster_InvalidateTextures calls so far
    u64 texForgets = 0;        // textures forgotten or let go otherwise (GXRaster_ForgetTextures, _Reset)
    // The distinct vertices transformed since what the vertex stage reads
    // last changed (the state's three change counts): draws one after
    // another with nothing set between them, such as the strips of one
    // mesh, transform a vertex they share once. Each one's bytes, its hash,
    // itself transformed, on the screen, and the clip planes it is outside
    // of; a hash table of them (GXRaster_Draw). Begun again
    // when the state moves or they would pass kKeptVertices.
    std::vector<GXHostVertex> keptIn;
    std::vector<u32> keptHash;
    std::vector<RVert> verts;
    std::vector<ScreenVert> screen;
    std::vector<u8> outcode;
    std::vector<u64> firstSeen;
    const GXHostState* keptFor = nullptr;  // none yet
    u64 keptChanges = 0, keptVertexChanges = 0, keptLightChanges = 0;
    // The current draw's vertices' slots among the kept ones.
    std::vector<u32> slot;
    LightLanes lights;
    // A texture copy's pixels before encoding (and their half-size box
    // filtering): kept between copies, which come several a frame.
    std::vector<u8> copyRgba, copyHalfRgba;
    std::vector<u32> copyDepth, copyHalfDepth;
};

// The module's state; the frame buffer is made on first use.
RasterModule& R();

// A texture copy has written `dest` (GXTexels_Encode of these pixels in
// `copyFormat`, width by height): the decoded textures read from there that
// take it as one level of that size get the copy's texels straight from the
// pixels (GXTexels_CopyDecoded) and the image as now written, checked again
// after the next invalidation as any other; every other one read from there
// is decoded again when next used (GXRaster_ForgetTextures).
void CopiedTexture(const void* dest, const u8* rgba, const u32* depth, u16 width, u16 height, u32 copyFormat);
// The level a texture copy of width by height in copyFormat into `dest` would
// give its texels as they are: that of the first decoded texture read from
// there as RGBA8 or Z24X8 that takes the copy whole (CopiedTexture), for an
// RGBA8 copy; sized for them, so that the copy can make its pixels there
// (CopiedTexture then finds them in place). Null when there is none.
u8* CopyLevelFor(const void* dest, u16 width, u16 height, u32 copyFormat);

// Adds the host time of one draw or copy, from its start to its end, to the
// rasteriser's total (GXRaster_Seconds), once that clock has started.
class RasterTimer {
public:
    RasterTimer();
    ~RasterTimer();
    RasterTimer(const RasterTimer&) = delete;
    RasterTimer& operator=(const RasterTimer&) = delete;

private:
    u64 start;
};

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
// The depth a depth-format texel holds: decoded depth textures keep their
// bytes high to low in red, green and blue (GXTexels.h).
inline u32 TexelDepth(u32 format, const u8 t[4]) {
    switch (format) {
        case GX_TF_Z8:
            return (u32)t[0] << 16;
        case GX_TF_Z16:
            return (u32)t[0] << 16 | (u32)t[1] << 8;
        default:
            return (u32)t[0] << 16 | (u32)t[1] << 8 | t[2];
    }
}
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

// Whether the processor has the eight- and sixteen-lane spans' instructions.
bool HaveAvx2();
bool HaveAvx512();

// ---- vertices (GXRasterVertex.cpp) -----------------------------------------------

// Made again only when the state's lights have changed.
void PrepareLights(const GXHostState& s, LightLanes* out);

void TransformVertex(const GXHostState& s, const LightLanes& lights, const GXHostVertex& v, RVert* out);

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

// The planes a clip-space point is outside of, one bit each; a distance of
// NaN counts as inside, as ClipPolygon takes it.
inline u32 Outcode(const f32 c[4]) {
    u32 code = 0;
    for (int plane = 0; plane < 7; plane++)
        if (PlaneDistance(plane, c) < 0.0f) code |= 1u << plane;
    return code;
}

// Clips a polygon in place; returns its new vertex count (at most 16).
int ClipPolygon(RVert* poly, int n, bool clipDepth);

// ---- a draw's set-up (GXRaster.cpp) ----------------------------------------------------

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

// A draw whose every pixel is one texture's texel as it is (its first stage's
// texel, its bytes in the stage's swap order, passed on unchanged; no fog,
// blending or alpha test), its depth left
// alone or replaced by another map's texel (a saved picture and its depth
// drawn back, an intensity copied into alpha), or the one-stage routine's
// texel times the vertex colour, written or added (LaneSetup::oneStage; no
// fog or alpha test, depth not written; a blur's shifted copies), where that
// colour is one value over the triangle: its triangles whose columns
// each read one column of texels and whose rows each read one row (nearest,
// or bilinear on the texels' centres) copy the texels row by row
// (TexelRowsTriangle) instead of working out each pixel.
struct TexelRowsPlan {
    bool on = false;
    bool modulate = false;  // the one-stage routine's texel times a colour
    int colourMap = -1, colourSlot = 0;  // the map and its coordinate's s among the planes' values
    int depthMap = -1, depthSlot = 0;    // the same for the depth texels; -1 when depth is not written
};

// A draw of one colour over what is there, depth left alone: no texture,
// the colour one value over each triangle (FlatPassColour), or left out by
// the blend (zero times the source, a destination factor that does not read
// it), then blended (none, subtracted, a logic op, or such a blend) and
// written four words at a time (FlatPassTriangle) instead of in lanes.
struct FlatPassPlan {
    bool on = false;
    bool readsColour = false;  // the pixel's colour or alpha is read (blend or alpha test)
};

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
    // Depth texturing: the map the last stage reads (-1 when off or when it
    // has no texture); its mode, format and bias are in the state (*s).
    int zTexMap;
    // The draw moves its stages' coordinates by indirect texels
    // (GXRaster.h); the indirect stages' maps are among the units.
    bool indirect;
    int numIndStages;
    // The common one-stage set-ups (vertex colour, or texture times vertex
    // colour, written as they are) take a path of their own.
    enum { kGeneric, kPassColour, kModulate } fast;
    const GXTexels* fastTex;  // kModulate: a texture of one level
    CachedTex* fastCache;
    FastSpanSetup span;
    FastTriangleFn spanFn[2];  // for varying and for flat w
    // Every other draw with lanes allowed: the general path in lanes.
    LaneTriangleFn laneFn;
    LaneSetup lanes;
    // Draws of texels as they lie, and of one colour, among those of the lanes.
    TexelRowsPlan rows;
    FlatPassPlan flat;
};

// Turns a clip-space vertex into a screen vertex.
void ToScreen(const DrawSetup& d, const RVert& v, ScreenVert* o);

// What the frame buffer keeps of a written word, four words at a time:
// destination alpha, the update masks and the format's quantisation, as the
// lanes' FinishLanes (and WritePixel) keep it.
struct FinishWords {
    __m128i dstAlphaKeep, dstAlphaBits, keep, keep0, keep5, keep6, orBits, storedAlpha;

    explicit FinishWords(const LaneSetup& ls) {
        auto all = [](u32 v) { return _mm_set1_epi32((int)v); };
        dstAlphaKeep = all(ls.dstAlphaOn ? 0x00FFFFFFu : 0xFFFFFFFFu);
        dstAlphaBits = all(ls.dstAlphaOn ? ls.dstAlpha << 24 : 0u);
        keep = all(ls.hasAlpha ? ls.keepStored : ls.keepStored & 0x00FFFFFFu);
        keep0 = all(ls.keep0);
        keep5 = all(ls.keep5);
        keep6 = all(ls.keep6);
        orBits = all(ls.orBits);
        // Without an alpha channel the stored alpha stays.
        storedAlpha = all(ls.hasAlpha ? 0u : 0xFF000000u);
    }
    __attribute__((always_inline)) __m128i operator()(__m128i out, __m128i stored) const {
        out = _mm_or_si128(_mm_and_si128(out, dstAlphaKeep), dstAlphaBits);
        out = _mm_or_si128(_mm_andnot_si128(keep, out), _mm_and_si128(stored, keep));
        __m128i q = _mm_or_si128(_mm_and_si128(out, keep0), _mm_and_si128(_mm_srli_epi32(out, 5), keep5));
        q = _mm_or_si128(q, _mm_or_si128(_mm_and_si128(_mm_srli_epi32(out, 6), keep6), orBits));
        return _mm_or_si128(_mm_andnot_si128(storedAlpha, q), _mm_and_si128(stored, storedAlpha));
    }
};

// ---- texels as they lie (GXRasterTexelRows.cpp) -------------------------------------

// Whether the draw takes its texels row by row (DrawSetup::rows), after PlanLanes.
void PlanTexelRows(DrawSetup* d);
// One triangle of such a draw (planes as GeneralPixels takes them): false,
// drawing nothing, where its columns and rows do not each read one column
// and one row of texels, or where it is too small to gain.
bool TexelRowsTriangle(const DrawSetup& d, const Edge e[3], int x0, int x1, int y0, int y1, const f32* base,
                       const f32* ddx, const f32* ddy);

// ---- one colour over the frame buffer (GXRasterFlatPass.cpp) ---------------------------

// Whether the draw is such a pass (DrawSetup::flat), after PlanLanes.
void PlanFlatPass(DrawSetup* d);
// One triangle of it (planes as GeneralPixels takes them): false, drawing
// nothing, where its colour is not one value or it is too small to gain.
bool FlatPassTriangle(const DrawSetup& d, const Edge e[3], int x0, int x1, int y0, int y1, const f32* base,
                      const f32* ddx, const f32* ddy);

// ---- triangles (GXRasterTriangle.cpp) ----------------------------------------------

// A draw's vertices: each distinct one transformed once (into v, and onto
// the screen into sv), and for each vertex of the draw its slot.
struct DrawVerts {
    const RVert* v;
    const ScreenVert* sv;
    const u32* slot;
    const u8* outcode;  // of each distinct vertex
};

// Culls, clips and rasterises one triangle of clip-space vertices.
void Triangle(const DrawSetup& d, const DrawVerts& dv, size_t ia, size_t ib, size_t ic);
// Lines and points become screen-aligned quads of their width (sixths of a pixel).
void Line(const DrawSetup& d, const RVert& a, const RVert& b);
void Point(const DrawSetup& d, const RVert& a);

// ---- pixels (GXRasterPixels.cpp) -----------------------------------------------------

// What each texture-environment stage reads, worked out once per draw.
void PlanStages(const GXHostState& s, DrawSetup* d);
// The general path's pixels of one triangle, rows y0..y1 within columns
// x0..x1: the interpolated values' planes (value = base + dx x + dy y at
// pixel centres; depth, 1/w, then d.numVary values) through texturing, the
// texture environment and the pixel tests into the frame buffer.
void GeneralPixels(const DrawSetup& d, const Edge e[3], int x0, int x1, int y0, int y1, const f32* base,
                   const f32* ddx, const f32* ddy);
// The general path's per-draw choices for the lanes (after PlanStages).
void PlanLanes(DrawSetup* d);
// The blend as the one-stage routine and the fast spans take it (kOneBlend*):
// none (no blending, a copy, or one and zero), one and one, or another.
int BlendKind(const GXHostState& s);
// Whether the draw runs indirect texturing (GXRaster.h): a stage is set
// indirect, there are indirect stages, and no stage uses a dynamic matrix.
bool DrawUsesIndirect(const GXHostState& s, int numStages);
// The colour the texture environment gives every pixel of a triangle whose
// colour channels and 1/w are flat, of a draw that samples no texture, as
// GeneralPixels works it out (before fog): -1 where they are not flat, else
// whether it passes the alpha test.
int FlatPassColour(const DrawSetup& d, const f32* base, const f32* ddx, const f32* ddy, int c[4]);
// Whether a draw cannot change the frame buffer: its last stage makes alpha
// zero whatever it reads (every alpha input zero, no bias), the alpha test
// fails zero, and no depth is written before that test.
bool DrawLeavesNoPixel(const DrawSetup& d);

}  // namespace raster
