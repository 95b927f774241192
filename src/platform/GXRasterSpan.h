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

struct Edge {
    s64 a, b, c;  // E(x, y) = a x + b y + c at fixed-point pixel centres
};

// The run of pixel centres of row y inside all three edges, within x0..x1 (a
// triangle is convex: one run); xs > xe when there is none. Edge values step
// by 16 a per pixel.
static inline void RowRun(const Edge e[3], int x0, int x1, int y, int* xs, int* xe) {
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

// n words of v from p, eight at a time (AVX2; the clears of copies).
void FillWords8(u32* p, size_t n, u32 v);

}  // namespace raster
