#pragma once
// The graphics stand-in's host side. Every call of the console interface
// (GX.h) is kept as a typed command in a bounded log, the state the calls
// leave is tracked in one record that tests query, and the vertex data sent
// through GXBegin, the write-gather port or a display list is decoded into
// vertex records in the vertex descriptor and attribute formats in force.
// Each decoded draw, clear and copy is then carried out in software on the
// frame buffer (GXRaster.h).
//
// Host-only: tests, tools and the platform layer include this; the engine
// includes GX.h, and this header only where README.md lists it (checked by
// layout_tests).
#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/GX.h"

// The render mode of a TV format (VI_NTSC, VI_PAL, VI_MPAL, VI_EURGB60) and
// scan; PAL has no progressive mode. Host helper for tests and tools.
const GXRenderModeObj* GXHostRenderMode(u32 tvFormat, bool progressive);

// ---- host: the command log -----------------------------------------------------
enum GXHostCommandType {
    GXCMD_Init,            // a: FIFO size
    GXCMD_SetCopyFilter,   // a: anti-aliasing, b: vertical filter on; filter
    GXCMD_SetPixelFmt,     // a: pixel format, b: depth format
    GXCMD_SetDither,       // a: on
    GXCMD_SetDrawSync,     // a: token
    GXCMD_SetDrawDone,
    GXCMD_DrawDone,        // a wait for everything queued
    GXCMD_Flush,
    GXCMD_PixModeSync,
    GXCMD_InvalidateVtxCache,
    GXCMD_InvalidateTexAll,
    GXCMD_LoadPosMtx,      // a: slot; mtx
    GXCMD_LoadNrmMtx,      // a: slot; mtx (3 by 3 part)
    GXCMD_LoadTexMtx,      // a: slot, b: GX_MTX3x4 or GX_MTX2x4; mtx
    GXCMD_SetCurrentMtx,   // a: slot
    GXCMD_SetProjection,   // a: type; x[0..6]: the projection's seven parameters
    GXCMD_SetViewport,     // x[0..5]: left, top, width, height, near, far
    GXCMD_SetScissor,      // a, b, c, d: left, top, width, height
    GXCMD_SetLineWidth,    // a: width, b: texture offsets
    GXCMD_SetPointSize,    // a: size, b: texture offsets
    GXCMD_SetCullMode,     // a: mode
    GXCMD_SetClipMode,     // a: GX_CLIP_ENABLE or GX_CLIP_DISABLE
    GXCMD_SetBlendMode,    // a: mode, b: source, c: destination factor, d: logic op
    GXCMD_SetZMode,        // a: compare, b: function, c: update
    GXCMD_SetZCompLoc,     // a: before texturing
    GXCMD_SetAlphaCompare, // a: comp0, b: ref0, c: op, d: comp1, e: ref1
    GXCMD_SetFog,          // a: type, b: colour 0xRRGGBBAA; x[0..3]: start, end, near, far
    GXCMD_SetAlphaUpdate,  // a: on
    GXCMD_SetColorUpdate,  // a: on
    GXCMD_SetDstAlpha,     // a: on, b: alpha
    GXCMD_PokeZMode,       // a: compare, b: function, c: update
    GXCMD_PokeBlendMode,   // a: mode, b: source, c: destination factor, d: logic op
    GXCMD_PokeAlphaUpdate, // a: on
    GXCMD_PokeColorUpdate, // a: on
    GXCMD_PokeDstAlpha,    // a: on, b: alpha
    GXCMD_SetNumChans,     // a: count
    GXCMD_SetChanCtrl,     // a: channel, b: lighting, c: ambient source, d: material source, e: lights, f: diffuse
    GXCMD_SetChanAmbColor, // a: channel, b: 0xRRGGBBAA
    GXCMD_SetChanMatColor, // a: channel, b: 0xRRGGBBAA
    GXCMD_LoadLightObj,    // a: light bit; light
    GXCMD_SetNumTexGens,   // a: count
    GXCMD_SetTexCoordGen,  // a: coordinate, b: function, c: source, d: matrix, e: normalise, f: post matrix
    GXCMD_SetTexCoordScale,// a: coordinate, b: enable, c: s scale, d: t scale
    GXCMD_SetNumTevStages, // a: count
    GXCMD_SetTevOp,        // a: stage, b: mode
    GXCMD_SetTevOrder,     // a: stage, b: coordinate, c: map, d: colour channel
    GXCMD_SetTevColorIn,   // a: stage, b..e: inputs a..d
    GXCMD_SetTevAlphaIn,   // a: stage, b..e: inputs a..d
    GXCMD_SetTevColorOp,   // a: stage, b: op, c: bias, d: scale, e: clamp, f: register
    GXCMD_SetTevAlphaOp,   // a: stage, b: op, c: bias, d: scale, e: clamp, f: register
    GXCMD_SetTevColor,     // a: register, b: 0xRRGGBBAA
    GXCMD_SetTevColorS10,  // a: register; b..e: r, g, b, a as signed
    GXCMD_SetTevKColor,    // a: constant, b: 0xRRGGBBAA
    GXCMD_SetTevKColorSel, // a: stage, b: selection
    GXCMD_SetTevKAlphaSel, // a: stage, b: selection
    GXCMD_SetTevSwapMode,  // a: stage, b: raster table, c: texture table
    GXCMD_SetTevSwapModeTable,  // a: table, b..e: channels for red, green, blue, alpha
    GXCMD_SetNumIndStages, // a: count
    GXCMD_SetIndTexOrder,  // a: indirect stage, b: coordinate, c: map
    GXCMD_SetIndTexCoordScale,  // a: indirect stage, b: s scale, c: t scale
    GXCMD_SetIndTexMtx,    // a: matrix, b: scale exponent; mtx rows 0-1, columns 0-2
    GXCMD_SetTevDirect,    // a: stage
    GXCMD_SetTevIndirect,  // a: stage, b: indirect stage, c: matrix, d: wrap s, e: wrap t, f: add previous
    GXCMD_SetTevIndRepeat, // a: stage
    GXCMD_ClearVtxDesc,
    GXCMD_SetVtxDesc,      // a: attribute, b: type
    GXCMD_SetVtxAttrFmt,   // a: format, b: attribute, c: count, d: type, e: fraction bits
    GXCMD_SetArray,        // a: attribute, b: stride; ptr: base
    GXCMD_Draw,            // a: primitive, b: vertex format, c: vertices, d: the draw's number (GXHostDraws)
    GXCMD_CallDisplayList, // a: bytes; ptr: the list
    GXCMD_BadStream,       // a: the byte that could not be decoded, b: 1 inside a display list
    GXCMD_BadIndex,        // a: attribute, b: index, c: 1 inside a display list (the draw was dropped)
    GXCMD_LoadTexObj,      // a: map, b: format, c: width, d: height; ptr: image
    GXCMD_LoadTlut,        // a: name, b: format, c: entries; ptr: table
    GXCMD_SetCopyClear,    // a: 0xRRGGBBAA, b: depth
    GXCMD_SetCopyClamp,    // a: clamp
    GXCMD_SetDispCopySrc,  // a, b, c, d: left, top, width, height
    GXCMD_SetDispCopyDst,  // a, b: width, height
    GXCMD_SetDispCopyYScale,  // a: lines; x[0]: scale
    GXCMD_SetDispCopyGamma,// a: gamma
    GXCMD_CopyDisp,        // a: clear; ptr: destination
    GXCMD_SetTexCopySrc,   // a, b, c, d: left, top, width, height
    GXCMD_SetTexCopyDst,   // a, b: width, height, c: format, d: mip map (box filter)
    GXCMD_CopyTex,         // a: clear; ptr: destination
    GXCMD_SetZTexture,     // a: op, b: format, c: bias
};

struct GXHostCommand {
    GXHostCommandType type;
    u32 a, b;
    u8 filter[7];  // SetCopyFilter: the vertical filter taps
    u32 c, d, e, f;
    f32 mtx[3][4];  // LoadPosMtx, LoadNrmMtx, LoadTexMtx, SetIndTexMtx
    f32 x[7];       // SetProjection, SetViewport, SetFog, SetDispCopyYScale
    const void* ptr;
    GXLightObj light;  // LoadLightObj
};

// A fixed-size ring of records: the oldest ones are overwritten when it is
// full; readers see the records oldest first.
template <class T, size_t N>
class GXHostRing {
public:
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        const_iterator() = default;
        const_iterator(const GXHostRing* r, size_t i) : ring(r), index(i) {}
        reference operator*() const { return (*ring)[index]; }
        pointer operator->() const { return &(*ring)[index]; }
        const_iterator& operator++() {
            ++index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator t = *this;
            ++index;
            return t;
        }
        const_iterator& operator--() {
            --index;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator t = *this;
            --index;
            return t;
        }
        bool operator==(const const_iterator& o) const { return index == o.index; }
        bool operator!=(const const_iterator& o) const { return index != o.index; }

    private:
        const GXHostRing* ring = nullptr;
        size_t index = 0;
    };
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    static constexpr size_t capacity() { return N; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    // Records ever added, overwritten ones included.
    u64 total() const { return added; }
    const T& operator[](size_t i) const { return slots[(first + i) % N]; }
    const T& back() const { return (*this)[count - 1]; }
    const T& front() const { return (*this)[0]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, count); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    T& Add() {
        if (slots.size() < N) slots.resize(N);
        size_t at = (first + count) % N;
        if (count == N) first = (first + 1) % N;
        else count++;
        added++;
        return slots[at];
    }
    void clear() {
        first = count = 0;
    }
    // Counts a record that is not kept: the ring is emptied, so that what
    // it holds stays the latest records, one after another.
    void Skip() {
        clear();
        added++;
    }

private:
    std::vector<T> slots;
    size_t first = 0;
    size_t count = 0;
    u64 added = 0;
};

// One decoded vertex: the attributes of the descriptor, converted to floats
// (fixed-point values scaled by their fraction bits) and colours to bytes.
struct GXHostVertex {
    u8 pnMtxIdx;
    u8 texMtxIdx[8];
    f32 pos[3];
    f32 nrm[3];
    f32 binormal[3];
    f32 tangent[3];
    GXColor clr[2];
    f32 tex[8][2];
};

struct GXHostDraw {
    u32 primitive;
    u32 vtxFmt;
    bool fromDisplayList;
    std::vector<GXHostVertex> vertices;
};

#define GX_HOST_LOG_SIZE (1u << 15)
#define GX_HOST_DRAW_LOG_SIZE 4096u
typedef GXHostRing<GXHostCommand, GX_HOST_LOG_SIZE> GXHostCommandLog;
typedef GXHostRing<GXHostDraw, GX_HOST_DRAW_LOG_SIZE> GXHostDrawLog;

const GXHostCommandLog& GXHostLog();
// Whether the draws, their vertices, are kept for GXHostDraws and
// GXHostFindDraw (on from the start, for the tests that read them). The
// game executable turns it off: each draw is drawn and let go, its
// GXCMD_Draw record and the draws' count (GXHostDraws().total()) written
// all the same. GXHostReset leaves the setting as it is.
void GXHostKeepDraws(bool on);
const GXHostDrawLog& GXHostDraws();
void GXHostClearLog();
// The draw a GXCMD_Draw record names (its d), or null once overwritten (or
// when draws are not kept).
const GXHostDraw* GXHostFindDraw(u32 serial);
// The most recent command of a type, or null.
const GXHostCommand* GXHostFindLast(GXHostCommandType type);
// Commands of a type in the log.
size_t GXHostCount(GXHostCommandType type);

// ---- host: the state the calls leave ---------------------------------------------
struct GXHostTevStage {
    u32 coord, map, colorChan;
    u32 colorIn[4], alphaIn[4];
    u32 colorOp, colorBias, colorScale, colorOutReg;
    u32 alphaOp, alphaBias, alphaScale, alphaOutReg;
    u8 colorClamp, alphaClamp;
    u32 kColorSel, kAlphaSel;
    u32 rasSwap, texSwap;
    bool indirect;  // false after GXSetTevDirect
    u32 indStage, indMtx, indWrapS, indWrapT;
    u32 indBias;  // GX_ITB_*: which of s, t, u lose 128
    u8 indAddPrev;
};

struct GXHostChanCtrl {
    u8 lighting;
    u32 ambSrc, matSrc, lightMask, diffFn, attnFn;
};

struct GXHostTexGen {
    u32 func, src, mtx, postMtx;
    u8 normalise;
    u8 scaleManually;
    u16 scaleS, scaleT;
};

struct GXHostAttrFmt {
    u32 count, type;
    u8 frac;
};

struct GXHostArray {
    const void* base;
    u8 stride;
    bool sized;  // bytes was given (GXHostSetArraySize) since the last GXSetArray
    u32 bytes;
};

struct GXHostState {
    // Pixel pipeline.
    u32 blendMode, blendSrc, blendDst, blendLogic;
    u8 zCompare;
    u32 zFunc;
    u8 zUpdate;
    u8 zCompLocBefore;
    u32 zTexOp, zTexFmt, zTexBias;  // depth texturing (GXSetZTexture)
    u32 alphaComp0, alphaOp, alphaComp1;
    u8 alphaRef0, alphaRef1;
    u32 fogType;
    f32 fogStart, fogEnd, fogNear, fogFar;
    GXColor fogColor;
    u32 cullMode;
    u32 clipMode;
    u8 dstAlphaOn, dstAlpha;
    u8 alphaUpdate, colorUpdate;
    u8 dither;
    u32 pixelFmt, zFmt;
    u8 lineWidth, pointSize;
    // Direct-access (poke) state.
    u8 pokeZCompare;
    u32 pokeZFunc;
    u8 pokeZUpdate;
    u32 pokeBlendMode, pokeBlendSrc, pokeBlendDst, pokeBlendLogic;
    u8 pokeAlphaUpdate, pokeColorUpdate, pokeDstAlphaOn, pokeDstAlpha;
    // Lighting: channels 0 colour, 1 colour, 0 alpha, 1 alpha.
    u8 numChans;
    GXHostChanCtrl chan[4];
    GXColor chanAmb[2];
    GXColor chanMat[2];
    GXLightObj lights[GX_MAX_LIGHT];
    u8 lightLoaded;  // bit i: light i was loaded
    // Texture coordinates and environment.
    u8 numTexGens;
    GXHostTexGen texGen[GX_MAX_TEXCOORD];
    u8 numTevStages;
    GXHostTevStage tev[GX_MAX_TEVSTAGE];
    GXColorS10 tevReg[4];
    GXColor tevKColor[4];
    u32 swapTable[4][4];
    u8 numIndStages;
    u32 indCoord[4], indMap[4], indScaleS[4], indScaleT[4];
    f32 indMtx[3][2][3];
    s8 indMtxScale[3];
    // Textures and lookup tables.
    GXTexObj texMap[GX_MAX_TEXMAP];
    GXTlutObj tlut[GX_MAX_TLUT];
    // Transforms.
    f32 posMtx[GX_MAX_PNMTX][3][4];
    f32 nrmMtx[GX_MAX_PNMTX][3][3];
    f32 texMtx[GX_MAX_TEXMTX][3][4];
    f32 postTexMtx[GX_MAX_PTTEXMTX][3][4];  // the texture coordinates' second transforms
    u32 currentMtx;
    f32 projection[4][4];
    u32 projectionType;
    f32 viewport[6];  // left, top, width, height, near, far
    u32 scissor[4];
    // Vertices.
    u32 vtxDesc[GX_VA_MAX_ATTR];
    GXHostAttrFmt vtxAttrFmt[GX_MAX_VTXFMT][GX_VA_MAX_ATTR];
    GXHostArray arrays[GX_VA_MAX_ATTR];
    // Copies.
    GXColor copyClearColor;
    u32 copyClearZ;
    u8 copyAA, copyVFilterOn;
    u8 copyVFilter[7];
    u32 copyClamp;
    u16 dispCopySrc[4];
    u16 dispCopyDst[2];
    f32 dispCopyYScale;
    u32 dispCopyGamma;
    u16 texCopySrc[4];
    u16 texCopyDst[2];
    u32 texCopyFmt;
    u8 texCopyMipmap;
    // Synchronisation.
    u16 drawSyncToken;
    u32 drawDoneCount;
    // Counts the calls of the setters whose state a draw's set-up reads
    // (never reset): the set-up is kept for the next draw while the count
    // is the same. The setters of what only the vertex stage reads
    // (transforms, lights and channels, the viewport, culling, the vertex
    // descriptor, formats and arrays) are counted apart, in vertexChanges.
    u64 changes;
    // Calls of the setters of what only the vertex stage reads, never reset:
    // with `changes` and `lightChanges` the same, a vertex is transformed,
    // lit and put on the screen as it was before.
    u64 vertexChanges;
    // Light loads (and resets) so far, kept across resets like `changes`: the
    // rasteriser's copy of the lights is made again when this moves.
    u64 lightChanges;
};

const GXHostState* GXHostGetState();

// The bytes the array of an attribute holds (call after GXSetArray, which
// forgets it). The console's hardware reads whatever an index names; here
// every index is bounded: a draw with an index into an array of no given size
// or past its end is dropped, with a debug message and a GXCMD_BadIndex
// record, and nothing is read. The engine calls this where it sets arrays
// (one of the host calls README.md lists for it).
void GXHostSetArraySize(u32 attr, u32 bytes);

// ---- host: the processor's strips straight into the stream ---------------------
// One vertex of a strip the processor made (the engine's skinning, blend
// shapes and shock-wave lift): its position, its first `normals` (at most 9)
// normal components (normal, then binormal and tangent) and its colour-0 and
// texture-0 indices.
struct GXHostStripVertex {
    f32 pos[3];
    s8 nrm[9];
    u16 clr, tex;
};
// Draws a strip of such vertices: the same draw, log records and pixels as
// writing the command byte, the count and each vertex (position as three
// floats, the normal bytes, then both indices, big-endian) through the
// write-gather port, without turning the values into bytes and back. When
// the descriptor and format in force do not lay the vertex out that way, or
// a command written through the port is still incomplete, the bytes are
// written to the stream instead. The engine calls this where it skins (one
// of the host calls README.md lists for it).
void GXHostDrawStrip(u8 command, const GXHostStripVertex* vertices, u16 count, u32 normals);
// Tests: off sends each strip given to GXHostDrawStrip through the
// write-gather port byte by byte, as the console's processor writes it, so
// that the two paths can be compared. GXHostReset turns it back on.
void GXHostSetDirectStrips(bool on);
// Tests: back to the state after GXInit, the log, the draws and the stream
// emptied and the draw-sync callback removed.
void GXHostReset();

// ---- host: the rasteriser ------------------------------------------------------
// Tests that record thousands of draws and look at no pixel turn drawing off;
// copies still write the external frame buffer. GXHostReset turns it back on.
void GXHostSetRaster(bool on);
bool GXHostRasterOn();
// How many pixels the common cases draw at a time: 0 draws every pixel
// through the general path, 4, 8 and 16 take the four-, eight- and
// sixteen-lane paths (8 where the processor has AVX2, 16 where it also has
// AVX-512; otherwise the widest it has). All give the same pixels; tests
// compare them. GXHostReset goes back to the widest.
void GXHostSetRasterLanes(int lanes);
// One pixel of the embedded frame buffer as stored (RGBA8, alpha 255 in the
// formats without alpha) and its depth; false outside the buffer.
bool GXHostReadEfb(u32 x, u32 y, u8 rgba[4], u32* depth);
// A rectangle of colour, RGBA8 rows top first (pixels outside read as black).
std::vector<u8> GXHostReadEfbRect(u32 left, u32 top, u32 width, u32 height);

// The external frame buffer's YCbCr 4:2:2 words (Y0 Cb Y1 Cr) to RGBA8 and back.
void GXHostYuvToRgba(const u8* yuv, u32 width, u32 height, u32 strideBytes, u8* rgba);
void GXHostRgbaPairToYuv(const u8* p0, const u8* p1, u8 out[4]);
