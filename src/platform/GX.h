#pragma once
// Graphics processor: a recorder of the calls the engine makes. Each call is
// kept as a typed command in a log that tests read back; a later step draws
// the log in software.
#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/Types.h"

struct GXRenderModeObj {
    u32 viTVmode;    // VI_TVMODE(format, scan)
    u16 fbWidth;     // embedded frame-buffer width
    u16 efbHeight;   // embedded frame-buffer height
    u16 xfbHeight;   // external frame-buffer height
    u16 viXOrigin;
    u16 viYOrigin;
    u16 viWidth;
    u16 viHeight;
    u8 aa;           // anti-aliasing on
    u8 sample_pattern[12][2];
    u8 vfilter[7];
};

// The host's render modes: 640 by 480 NTSC or EURGB60 (interlaced or
// progressive) and 640 by 528/574 PAL.
const GXRenderModeObj* GXHostRenderMode(u32 tvFormat, bool progressive);

enum GXPixelFmt {
    GX_PF_RGB8_Z24 = 0,
    GX_PF_RGBA6_Z24 = 1,
};

typedef f32 GXMtx34[3][4];

// Compare functions, blend modes and factors, cull modes.
enum { GX_NEVER = 0, GX_LESS, GX_EQUAL, GX_LEQUAL, GX_GREATER, GX_NEQUAL, GX_GEQUAL, GX_ALWAYS };
enum { GX_BM_NONE = 0, GX_BM_BLEND = 1, GX_BM_LOGIC = 2, GX_BM_SUBTRACT = 3 };
enum { GX_BL_ZERO = 0, GX_BL_ONE = 1, GX_BL_SRCCLR = 2, GX_BL_INVSRCCLR = 3, GX_BL_SRCALPHA = 4,
       GX_BL_INVSRCALPHA = 5, GX_BL_DSTALPHA = 6, GX_BL_INVDSTALPHA = 7 };
enum { GX_LO_CLEAR = 0, GX_LO_COPY = 3 };
enum { GX_CULL_NONE = 0, GX_CULL_FRONT = 1, GX_CULL_BACK = 2, GX_CULL_ALL = 3 };
// Matrix slots: position/normal matrix n is at 3 n.
#define GX_PNMTX0 0
#define GX_PNMTX1 3
#define GX_TEXMTX0 30
#define GX_IDENTITY 60
#define GX_PTIDENTITY 125
// Texture coordinates and their generation.
enum { GX_TEXCOORD0 = 0 };
enum { GX_TG_MTX3x4 = 0, GX_TG_MTX2x4 = 1 };
enum { GX_TG_TEX0 = 4 };
// Colour channels.
enum { GX_COLOR0 = 0, GX_COLOR1 = 1, GX_ALPHA0 = 2, GX_ALPHA1 = 3, GX_COLOR0A0 = 4, GX_COLOR1A1 = 5 };
enum { GX_SRC_REG = 0, GX_SRC_VTX = 1 };
enum { GX_LIGHT_NULL = 0 };
enum { GX_DF_NONE = 0 };
enum { GX_AF_NONE = 2 };
// Colour stages.
enum { GX_TEVSTAGE0 = 0 };
enum { GX_MODULATE = 0, GX_DECAL = 1, GX_BLEND = 2, GX_REPLACE = 3, GX_PASSCLR = 4 };
// Vertex formats: attributes, component counts and types.
enum { GX_VTXFMT0 = 0, GX_VTXFMT1, GX_VTXFMT2, GX_VTXFMT3, GX_VTXFMT4, GX_VTXFMT5, GX_VTXFMT6, GX_VTXFMT7 };
enum { GX_VA_POS = 9, GX_VA_NRM = 10, GX_VA_CLR0 = 11, GX_VA_CLR1 = 12, GX_VA_TEX0 = 13, GX_VA_TEX1 = 14,
       GX_VA_TEX2 = 15, GX_VA_NBT = 25 };
enum { GX_POS_XY = 0, GX_POS_XYZ = 1, GX_NRM_XYZ = 0, GX_NRM_NBT = 1, GX_CLR_RGB = 0, GX_CLR_RGBA = 1,
       GX_TEX_S = 0, GX_TEX_ST = 1 };
enum { GX_U8 = 0, GX_S8 = 1, GX_U16 = 2, GX_S16 = 3, GX_F32 = 4 };
enum { GX_RGB565 = 0, GX_RGB8 = 1, GX_RGBX8 = 2, GX_RGBA4 = 3, GX_RGBA6 = 4, GX_RGBA8 = 5 };

void GXLoadPosMtxImm(const GXMtx34 m, u32 id);
void GXLoadNrmMtxImm(const GXMtx34 m, u32 id);
void GXSetCurrentMtx(u32 id);
void GXSetLineWidth(u8 width, u32 texOffsets);
void GXSetPointSize(u8 size, u32 texOffsets);
void GXSetCullMode(u32 mode);
void GXSetAlphaUpdate(u8 on);
void GXSetDstAlpha(u8 on, u8 alpha);
void GXPokeZMode(u8 compare, u32 func, u8 update);
void GXPokeBlendMode(u32 mode, u32 srcFactor, u32 dstFactor, u32 logicOp);
void GXSetTexCoordGen2(u32 dst, u32 func, u32 src, u32 mtx, u8 normalise, u32 postMtx);
void GXSetNumChans(u8 count);
void GXSetChanCtrl(u32 chan, u8 lighting, u32 ambSrc, u32 matSrc, u32 lightMask, u32 diffFn, u32 attnFn);
void GXSetChanAmbColor(u32 chan, GXColor colour);
void GXSetNumTevStages(u8 count);
void GXSetTevOp(u32 stage, u32 mode);
void GXSetNumTexGens(u8 count);
void GXSetVtxAttrFmt(u32 format, u32 attr, u32 count, u32 type, u8 frac);

void GXSetCopyFilter(u8 aa, const u8 samplePattern[12][2], u8 vf, const u8 vfilter[7]);
void GXSetPixelFmt(u32 pixFmt, u32 zFmt);
void GXSetDither(u8 dither);
// Marks the end of a frame's drawing; the token is read back by the
// draw-sync callback. The host counts frames here (see Host_FrameDone).
void GXSetDrawSync(u16 token);
u16 GXReadDrawSync();
// Waits until everything queued is drawn.
void GXDrawDone();

// ---- host controls ------------------------------------------------------
enum GXHostCommandType {
    GXCMD_SetCopyFilter,
    GXCMD_SetPixelFmt,
    GXCMD_SetDither,
    GXCMD_SetDrawSync,
    GXCMD_DrawDone,
    GXCMD_LoadPosMtx,     // a: slot; mtx
    GXCMD_LoadNrmMtx,     // a: slot; mtx (3 by 3 part)
    GXCMD_SetCurrentMtx,  // a: slot
    GXCMD_SetLineWidth,   // a: width, b: texture offsets
    GXCMD_SetPointSize,   // a: size, b: texture offsets
    GXCMD_SetCullMode,    // a: mode
    GXCMD_SetAlphaUpdate, // a: on
    GXCMD_SetDstAlpha,    // a: on, b: alpha
    GXCMD_PokeZMode,      // a: compare, b: function, c: update
    GXCMD_PokeBlendMode,  // a: mode, b: source, c: destination factor, d: logic op
    GXCMD_SetTexCoordGen, // a: coordinate, b: function, c: source, d: matrix, e: normalise, f: post matrix
    GXCMD_SetNumChans,    // a: count
    GXCMD_SetChanCtrl,    // a: channel, b: lighting, c: ambient source, d: material source, e: lights, f: diffuse
    GXCMD_SetChanAmbColor,// a: channel, b: RGBA as 0xRRGGBBAA
    GXCMD_SetNumTevStages,// a: count
    GXCMD_SetTevOp,       // a: stage, b: mode
    GXCMD_SetNumTexGens,  // a: count
    GXCMD_SetVtxAttrFmt,  // a: format, b: attribute, c: count, d: type, e: fraction bits
};

struct GXHostCommand {
    GXHostCommandType type;
    u32 a, b;      // SetPixelFmt: pixel and depth formats; SetDither, SetDrawSync: the value;
                   // SetCopyFilter: anti-aliasing flag and vertical-filter flag; others above
    u8 filter[7];  // SetCopyFilter: the vertical filter taps
    u32 c, d, e, f;
    f32 mtx[3][4];  // LoadPosMtx, LoadNrmMtx
};

// The most recent commands, oldest first. The log is a ring of
// GX_HOST_LOG_SIZE commands: once full, each new command takes the place of
// the oldest, so a long run stays small.
#define GX_HOST_LOG_SIZE 65536u
class GXHostCommandLog {
public:
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = GXHostCommand;
        using difference_type = std::ptrdiff_t;
        using pointer = const GXHostCommand*;
        using reference = const GXHostCommand&;
        const_iterator() = default;
        const_iterator(const GXHostCommandLog* log, size_t i) : log_(log), i_(i) {}
        reference operator*() const { return (*log_)[i_]; }
        pointer operator->() const { return &(*log_)[i_]; }
        const_iterator& operator++() { ++i_; return *this; }
        const_iterator operator++(int) { const_iterator t = *this; ++i_; return t; }
        const_iterator& operator--() { --i_; return *this; }
        const_iterator operator--(int) { const_iterator t = *this; --i_; return t; }
        bool operator==(const const_iterator& o) const { return i_ == o.i_ && log_ == o.log_; }
        bool operator!=(const const_iterator& o) const { return !(*this == o); }

    private:
        const GXHostCommandLog* log_ = nullptr;
        size_t i_ = 0;
    };
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    size_t size() const { return ring_.size(); }
    bool empty() const { return ring_.empty(); }
    // Command i, counted from the oldest kept.
    const GXHostCommand& operator[](size_t i) const { return ring_[(oldest_ + i) % ring_.size()]; }
    const GXHostCommand& front() const { return (*this)[0]; }
    const GXHostCommand& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    void Add(const GXHostCommand& c);
    void Clear();

private:
    std::vector<GXHostCommand> ring_;
    size_t oldest_ = 0;  // where the oldest command sits once the ring is full
};

const GXHostCommandLog& GXHostLog();
void GXHostClearLog();
