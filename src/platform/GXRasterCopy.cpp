// The rasteriser's copies: the embedded frame buffer into textures and into
// the display's YCbCr 4:2:2 frame buffer, the clears that go with them.
#include <algorithm>
#include <cstring>

#include "platform/GXRasterInternal.h"
#include "platform/VI.h"

using namespace raster;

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

// n words of v from p, 32 bytes at a time where the processor has AVX2 and
// 16 otherwise (the compiler leaves the plain loop a word at a time).
void FillWords(u32* p, size_t n, u32 v) {
    if (HaveAvx2()) return FillWords8(p, n, v);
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

// At least n elements of a buffer kept between copies (grown, never shrunk:
// the pixels are all written before they are read).
template <typename T>
T* Scratch(std::vector<T>& v, size_t n) {
    if (v.size() < n) v.resize(n);
    return v.data();
}

inline u8 ClampByte(int v) { return (u8)(v < 0 ? 0 : v > 255 ? 255 : v); }

// One line of the display copy's vertical filter: each colour channel
// (a wAbove + m wMid + b wBelow + 32) >> 6 of the lines above, at and below,
// clamped to a byte; alpha 255. Four pixels at a time in 32-bit sums.
void FilterLine(const u32* a, const u32* m, const u32* b, u32 width, int wAbove, int wMid, int wBelow, u8* out) {
    const __m128i zero = _mm_setzero_si128();
    // (above, at) pairs of 16-bit weights, and (below, 0).
    const __m128i wAm = _mm_set1_epi32((int)((u32)wAbove | (u32)wMid << 16));
    const __m128i wB = _mm_set1_epi32(wBelow);
    const __m128i round = _mm_set1_epi32(32), alpha = _mm_set1_epi32((int)0xFF000000u);
    u32 x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i va = _mm_loadu_si128((const __m128i*)(a + x)), vm = _mm_loadu_si128((const __m128i*)(m + x));
        const __m128i vb = _mm_loadu_si128((const __m128i*)(b + x));
        __m128i half[2];
        for (int h = 0; h < 2; h++) {
            // Two pixels' channels as 16-bit values.
            const __m128i a16 = h ? _mm_unpackhi_epi8(va, zero) : _mm_unpacklo_epi8(va, zero);
            const __m128i m16 = h ? _mm_unpackhi_epi8(vm, zero) : _mm_unpacklo_epi8(vm, zero);
            const __m128i b16 = h ? _mm_unpackhi_epi8(vb, zero) : _mm_unpacklo_epi8(vb, zero);
            __m128i sums[2];
            for (int p = 0; p < 2; p++) {
                const __m128i am = p ? _mm_unpackhi_epi16(a16, m16) : _mm_unpacklo_epi16(a16, m16);
                const __m128i b0 = p ? _mm_unpackhi_epi16(b16, zero) : _mm_unpacklo_epi16(b16, zero);
                __m128i v = _mm_add_epi32(_mm_madd_epi16(am, wAm), _mm_madd_epi16(b0, wB));
                sums[p] = _mm_srai_epi32(_mm_add_epi32(v, round), 6);
            }
            half[h] = _mm_packs_epi32(sums[0], sums[1]);
        }
        const __m128i bytes = _mm_or_si128(_mm_packus_epi16(half[0], half[1]), alpha);
        _mm_storeu_si128((__m128i*)(out + (size_t)x * 4), bytes);
    }
    for (; x < width; x++) {
        for (int i = 0; i < 3; i++) {
            const int sh = 8 * i;
            const int v = (int)(a[x] >> sh & 255) * wAbove + (int)(m[x] >> sh & 255) * wMid +
                          (int)(b[x] >> sh & 255) * wBelow;
            out[x * 4 + i] = ClampByte((v + 32) >> 6);
        }
        out[x * 4 + 3] = 255;
    }
}

// Two pixels as the display keeps them: each one's luma, their mean's
// chroma (GXHostRgbaPairToYuv; inlined into the display copy's rows).
inline void PairToYuv(const u8* p0, const u8* p1, u8 out[4]) {
    auto luma = [](const u8* p) { return ClampByte((66 * p[0] + 129 * p[1] + 25 * p[2] + 128 + 4096) >> 8); };
    int r = (p0[0] + p1[0] + 1) / 2, g = (p0[1] + p1[1] + 1) / 2, b = (p0[2] + p1[2] + 1) / 2;
    out[0] = luma(p0);
    out[1] = ClampByte(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    out[2] = luma(p1);
    out[3] = ClampByte(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

// A line of RGBA8 pixels (an even number) as the display keeps them: each
// pair through PairToYuv, four pixels at a time in 16- and 32-bit lanes.
void LineToYuv(const u8* line, u32 width, u8* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lumaW = _mm_setr_epi16(66, 129, 25, 0, 66, 129, 25, 0);
    const __m128i chromaW = _mm_setr_epi16(-38, -74, 112, 0, 112, -94, -18, 0);
    const __m128i lumaAdd = _mm_set1_epi32(128 + 4096), chromaAdd = _mm_set1_epi32(128);
    const __m128i one = _mm_set1_epi16(1), evens = _mm_setr_epi32(-1, 0, -1, 0);
    // A pair's Y0, Cb, Y1, Cr in 32-bit lanes, from its two pixels' 16-bit channels.
    auto pair = [&](__m128i p) {
        // Each pixel's weighted sum: its two halves added into lanes 0 and 2.
        __m128i y = _mm_madd_epi16(p, lumaW);
        y = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(y, _mm_srli_epi64(y, 32)), lumaAdd), 8);
        // The pair's mean (rounded up), weighed for Cb in lane 0 and for Cr in lane 2.
        const __m128i mean = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(p, _mm_srli_si128(p, 8)), one), 1);
        __m128i c = _mm_madd_epi16(_mm_unpacklo_epi64(mean, mean), chromaW);
        c = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(c, _mm_srli_epi64(c, 32)), chromaAdd), 8);
        c = _mm_add_epi32(c, chromaAdd);
        return _mm_or_si128(_mm_and_si128(y, evens), _mm_slli_epi64(c, 32));
    };
    u32 x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128((const __m128i*)(line + (size_t)x * 4));
        const __m128i words = _mm_packs_epi32(pair(_mm_unpacklo_epi8(v, zero)), pair(_mm_unpackhi_epi8(v, zero)));
        _mm_storel_epi64((__m128i*)(out + (size_t)x * 2), _mm_packus_epi16(words, words));
    }
    for (; x < width; x += 2) PairToYuv(line + (size_t)x * 4, line + (size_t)x * 4 + 4, out + (size_t)x * 2);
}

}  // namespace

void GXHostRgbaPairToYuv(const u8* p0, const u8* p1, u8 out[4]) { PairToYuv(p0, p1, out); }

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
    RasterTimer timer;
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
        const bool eight = R().lanes >= 8 && HaveAvx2(), sixteen = R().lanes >= 16 && HaveAvx512();
        std::vector<u8> line((size_t)width * 4);
        for (u32 oy = 0; oy < lines; oy++) {
            size_t rowAt = (size_t)oy * dstWidth * 2;
            if (rowAt + (size_t)width * 2 > limit) break;
            u32 sy = r.y + (u32)(((u64)oy * r.h) / lines);
            u32 above = sy > r.y ? sy - 1 : sy, below = sy + 1 < r.y + r.h ? sy + 1 : sy;
            const u32* ra = efb + (size_t)above * GX_EFB_WIDTH + r.x;
            const u32* rm = efb + (size_t)sy * GX_EFB_WIDTH + r.x;
            const u32* rb = efb + (size_t)below * GX_EFB_WIDTH + r.x;
            // Sixteen and eight at a time where the processor can, the rest four at a time.
            u32 done = sixteen ? DisplayLine16(ra, rm, rb, width, wAbove, wMid, wBelow, out + rowAt) : 0;
            if (eight)
                done += DisplayLine8(ra + done, rm + done, rb + done, width - done, wAbove, wMid, wBelow,
                                     out + rowAt + (size_t)done * 2);
            FilterLine(ra + done, rm + done, rb + done, width - done, wAbove, wMid, wBelow, line.data());
            LineToYuv(line.data(), width - done, out + rowAt + (size_t)done * 2);
        }
    }
    if (clear) ClearRect(s, s.dispCopySrc);
}

void GXRaster_CopyTex(const GXHostState& s, void* dest, u8 clear) {
    RasterTimer timer;
    if (dest) {
        Rect r = ClipRect(s.texCopySrc);
        if (r.w && r.h) {
            RasterModule& m = R();
            // Only the depth formats read the depth.
            const u32 f = s.texCopyFmt;
            const bool depthFormat = f == GX_TF_Z8 || f == GX_TF_Z16 || f == GX_TF_Z24X8 || f == GX_CTF_Z8M;
            // The pixel words are RGBA8 bytes in memory (red lowest); formats
            // without alpha read alpha 255.
            const u32 alpha = HasAlpha(s.pixelFmt) ? 0u : 0xFF000000u;
            const size_t first = (size_t)r.y * GX_EFB_WIDTH + r.x;
            const bool eight = m.lanes >= 8 && HaveAvx2(), sixteen = m.lanes >= 16 && HaveAvx512();
            const bool mip = s.texCopyMipmap != 0;
            const u32 hw = mip ? std::max(1u, r.w / 2) : r.w, hh = mip ? std::max(1u, r.h / 2) : r.h;
            // A decoded texture there that takes the copy's texels as they
            // are gets them made in its level (CopyLevelFor).
            u8* level = depthFormat ? nullptr : CopyLevelFor(dest, (u16)hw, (u16)hh, f);
            u8* rgba = nullptr;
            u32* depth = nullptr;
            u32 w = r.w, h = r.h;
            if (!depthFormat && mip && w > 1 && eight) {
                // Halved straight from the frame buffer's lines (the frame
                // buffer is not changed until the copy's clear, after the
                // encoding).
                rgba = level ? level : Scratch(m.copyHalfRgba, (size_t)hw * hh * 4);
                (sixteen ? BoxHalve16 : BoxHalve8)(&m.colour[first], GX_EFB_WIDTH, (u16)w, (u16)h, alpha, rgba);
                w = hw;
                h = hh;
            } else {
                // Whole lines of the frame buffer are one image as they stand:
                // a copy reads them in place.
                const bool inPlace = r.w == GX_EFB_WIDTH;
                u8* const inPlaceColour = (u8*)(void*)&m.colour[first];
                if (!depthFormat)
                    rgba = inPlace && !alpha ? inPlaceColour
                           : !mip && level ? level
                                           : Scratch(m.copyRgba, (size_t)r.w * r.h * 4);
                else depth = inPlace ? &m.depth[first] : Scratch(m.copyDepth, (size_t)r.w * r.h);
                const bool copyColour = rgba && rgba != inPlaceColour, copyDepth = depth && !inPlace;
                for (u32 y = 0; y < r.h && (copyColour || copyDepth); y++) {
                    const size_t at = first + (size_t)y * GX_EFB_WIDTH;
                    if (copyColour) {
                        u32* row = (u32*)(void*)(rgba + (size_t)y * r.w * 4);
                        memcpy(row, &m.colour[at], (size_t)r.w * 4);
                        if (alpha)
                            for (u32 x = 0; x < r.w; x++) row[x] |= alpha;
                    }
                    if (copyDepth) memcpy(depth + (size_t)y * r.w, &m.depth[at], (size_t)r.w * 4);
                }
                if (mip) {
                    // The half-size box filter: colour by the texel module's, depth
                    // the same way (the rounded mean of each 2 by 2 block).
                    u8* halfRgba = rgba ? (level ? level : Scratch(m.copyHalfRgba, (size_t)hw * hh * 4)) : nullptr;
                    if (rgba) GXTexels_BoxHalve(rgba, (u16)w, (u16)h, halfRgba);
                    u32* halfDepth = depth ? Scratch(m.copyHalfDepth, (size_t)hw * hh) : nullptr;
                    for (u32 y = 0; depth && y < hh; y++)
                        for (u32 x = 0; x < hw; x++) {
                            u32 x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                            u32 y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                            u64 sum = (u64)depth[(size_t)y0 * w + x0] + depth[(size_t)y0 * w + x1] +
                                      depth[(size_t)y1 * w + x0] + depth[(size_t)y1 * w + x1];
                            halfDepth[(size_t)y * hw + x] = (u32)((sum + 2) / 4);
                        }
                    rgba = halfRgba;
                    depth = halfDepth;
                    w = hw;
                    h = hh;
                }
            }
            // The RGBA8 tiles a whole vector of pixels at a time where the processor can.
            const bool tiles = (f == GX_TF_RGBA8 || f == GX_TF_Z24X8) && w % 4 == 0 && h % 4 == 0 && eight &&
                               (f == GX_TF_RGBA8 ? rgba != nullptr : depth != nullptr);
            if (tiles) {
                const u32* words = f == GX_TF_RGBA8 ? (const u32*)(const void*)rgba : depth;
                (sixteen ? EncodeTiles16 : EncodeTiles8)(words, w, w, h, f == GX_TF_Z24X8, (u8*)dest);
            } else {
                GXTexels_Encode(rgba, depth, (u16)w, (u16)h, f, (u8*)dest);
            }
            // The decoded textures there take the new texels from the pixels.
            CopiedTexture(dest, rgba, depth, (u16)w, (u16)h, f);
        } else {
            // The image under any decoded texture there has changed.
            GXRaster_ForgetTextures(dest);
        }
    }
    if (clear) ClearRect(s, s.texCopySrc);
}
