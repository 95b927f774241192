#pragma once
// Graphics processor: the console library's interface, as the engine calls
// it. The host side of the stand-in (the command log, the decoded draws, the
// state the calls leave, host controls for tests and tools) is in
// platform/GXHost.h, which the engine does not include (layout_tests keeps
// that; README.md names the few host calls the engine makes).
//
// The command stream is the console's: a draw command byte (primitive |
// vertex format), a 16-bit vertex count and each vertex's attributes in
// descriptor order, all big-endian. Indexed attributes are big-endian indices
// into the arrays given with GXSetArray, whose values are big-endian too.
#include "platform/Types.h"

// ---- render modes ----------------------------------------------------------
enum GXXFBMode { GX_XFBMODE_SF = 0, GX_XFBMODE_DF = 1 };

struct GXRenderModeObj {
    u32 viTVmode;    // VI_TVMODE(format, scan)
    u16 fbWidth;     // embedded frame-buffer width
    u16 efbHeight;   // embedded frame-buffer height
    u16 xfbHeight;   // external frame-buffer height
    u16 viXOrigin;
    u16 viYOrigin;
    u16 viWidth;
    u16 viHeight;
    u32 xFBmode;         // GXXFBMode
    u8 field_rendering;  // one field drawn at a time
    u8 aa;               // anti-aliasing on
    u8 sample_pattern[12][2];
    u8 vfilter[7];
};

// The console's render modes, 640 wide. They are records, not constants: the
// graphics start-up adjusts the one it picks in place.
extern GXRenderModeObj GXNtsc480IntDf;
extern GXRenderModeObj GXNtsc480Prog;
extern GXRenderModeObj GXPal528IntDf;
extern GXRenderModeObj GXMpal480IntDf;
extern GXRenderModeObj GXMpal480Prog;
extern GXRenderModeObj GXEurgb60Hz480IntDf;
extern GXRenderModeObj GXEurgb60Hz480Prog;

// ---- enumerations ------------------------------------------------------------
typedef f32 Mtx[3][4];
typedef f32 Mtx44[4][4];
typedef f32 GXMtx34[3][4];

struct GXColorS10 {
    s16 r, g, b, a;
};

enum GXPixelFmt { GX_PF_RGB8_Z24 = 0, GX_PF_RGBA6_Z24 = 1, GX_PF_RGB565_Z16 = 2, GX_PF_Z24 = 3 };
enum GXZFmt16 { GX_ZC_LINEAR = 0, GX_ZC_NEAR = 1, GX_ZC_MID = 2, GX_ZC_FAR = 3 };

// Compare functions, blend modes, factors and logic ops, cull modes.
enum { GX_NEVER = 0, GX_LESS, GX_EQUAL, GX_LEQUAL, GX_GREATER, GX_NEQUAL, GX_GEQUAL, GX_ALWAYS };
enum { GX_BM_NONE = 0, GX_BM_BLEND = 1, GX_BM_LOGIC = 2, GX_BM_SUBTRACT = 3 };
enum { GX_BL_ZERO = 0, GX_BL_ONE = 1, GX_BL_SRCCLR = 2, GX_BL_INVSRCCLR = 3, GX_BL_SRCALPHA = 4,
       GX_BL_INVSRCALPHA = 5, GX_BL_DSTALPHA = 6, GX_BL_INVDSTALPHA = 7, GX_BL_DSTCLR = 2, GX_BL_INVDSTCLR = 3 };
enum { GX_LO_CLEAR = 0, GX_LO_AND, GX_LO_REVAND, GX_LO_COPY, GX_LO_INVAND, GX_LO_NOOP, GX_LO_XOR, GX_LO_OR,
       GX_LO_NOR, GX_LO_EQUIV, GX_LO_INV, GX_LO_REVOR, GX_LO_INVCOPY, GX_LO_INVOR, GX_LO_NAND, GX_LO_SET };
enum { GX_CULL_NONE = 0, GX_CULL_FRONT = 1, GX_CULL_BACK = 2, GX_CULL_ALL = 3 };
enum { GX_CLIP_ENABLE = 0, GX_CLIP_DISABLE = 1 };
enum { GX_AOP_AND = 0, GX_AOP_OR = 1, GX_AOP_XOR = 2, GX_AOP_XNOR = 3 };
enum { GX_FOG_NONE = 0, GX_FOG_PERSP_LIN = 2, GX_FOG_PERSP_EXP = 4, GX_FOG_PERSP_EXP2 = 5,
       GX_FOG_PERSP_REVEXP = 6, GX_FOG_PERSP_REVEXP2 = 7, GX_FOG_ORTHO_LIN = 10, GX_FOG_LIN = 2 };
enum { GX_PERSPECTIVE = 0, GX_ORTHOGRAPHIC = 1 };
enum { GX_CLAMP_NONE = 0, GX_CLAMP_TOP = 1, GX_CLAMP_BOTTOM = 2 };
// Depth textures: off, added to the pixel's depth, or replacing it.
enum { GX_ZT_DISABLE = 0, GX_ZT_ADD = 1, GX_ZT_REPLACE = 2 };

// Matrix slots: position/normal matrix n is at 3 n, texture matrix n at 30 + 3 n.
enum { GX_PNMTX0 = 0, GX_PNMTX1 = 3, GX_PNMTX2 = 6, GX_PNMTX3 = 9, GX_PNMTX4 = 12, GX_PNMTX5 = 15,
       GX_PNMTX6 = 18, GX_PNMTX7 = 21, GX_PNMTX8 = 24, GX_PNMTX9 = 27 };
enum { GX_TEXMTX0 = 30, GX_TEXMTX1 = 33, GX_TEXMTX2 = 36, GX_TEXMTX3 = 39, GX_TEXMTX4 = 42, GX_TEXMTX5 = 45,
       GX_TEXMTX6 = 48, GX_TEXMTX7 = 51, GX_TEXMTX8 = 54, GX_TEXMTX9 = 57, GX_IDENTITY = 60 };
enum { GX_PTTEXMTX0 = 64, GX_PTIDENTITY = 125 };
enum { GX_MTX3x4 = 0, GX_MTX2x4 = 1 };
#define GX_MAX_PNMTX 10
#define GX_MAX_TEXMTX 10
#define GX_MAX_PTTEXMTX 20

// Texture coordinates and their generation.
enum { GX_TEXCOORD0 = 0, GX_TEXCOORD1, GX_TEXCOORD2, GX_TEXCOORD3, GX_TEXCOORD4, GX_TEXCOORD5, GX_TEXCOORD6,
       GX_TEXCOORD7, GX_MAX_TEXCOORD = 8, GX_TEXCOORD_NULL = 0xFF };
enum { GX_TG_MTX3x4 = 0, GX_TG_MTX2x4 = 1, GX_TG_BUMP0 = 2, GX_TG_SRTG = 10 };
enum { GX_TG_POS = 0, GX_TG_NRM = 1, GX_TG_BINRM = 2, GX_TG_TANGENT = 3, GX_TG_TEX0 = 4, GX_TG_TEX1, GX_TG_TEX2,
       GX_TG_TEX3, GX_TG_TEX4, GX_TG_TEX5, GX_TG_TEX6, GX_TG_TEX7, GX_TG_COLOR0 = 19, GX_TG_COLOR1 = 20 };

// Colour channels and lights.
enum { GX_COLOR0 = 0, GX_COLOR1 = 1, GX_ALPHA0 = 2, GX_ALPHA1 = 3, GX_COLOR0A0 = 4, GX_COLOR1A1 = 5,
       GX_COLOR_ZERO = 6, GX_COLOR_NULL = 0xFF };
enum { GX_SRC_REG = 0, GX_SRC_VTX = 1 };
enum { GX_LIGHT_NULL = 0, GX_LIGHT0 = 0x01, GX_LIGHT1 = 0x02, GX_LIGHT2 = 0x04, GX_LIGHT3 = 0x08,
       GX_LIGHT4 = 0x10, GX_LIGHT5 = 0x20, GX_LIGHT6 = 0x40, GX_LIGHT7 = 0x80 };
#define GX_MAX_LIGHT 8
enum { GX_DF_NONE = 0, GX_DF_SIGN = 1, GX_DF_CLAMP = 2 };
enum { GX_AF_SPEC = 0, GX_AF_SPOT = 1, GX_AF_NONE = 2 };
enum { GX_SP_OFF = 0, GX_SP_FLAT, GX_SP_COS, GX_SP_COS2, GX_SP_SHARP, GX_SP_RING1, GX_SP_RING2 };
enum { GX_DA_OFF = 0, GX_DA_GENTLE, GX_DA_MEDIUM, GX_DA_STEEP };

// Texture environment.
#define GX_MAX_TEVSTAGE 16
enum { GX_TEVSTAGE0 = 0, GX_TEVSTAGE1, GX_TEVSTAGE2, GX_TEVSTAGE3, GX_TEVSTAGE4, GX_TEVSTAGE5, GX_TEVSTAGE6,
       GX_TEVSTAGE7, GX_TEVSTAGE8, GX_TEVSTAGE9, GX_TEVSTAGE10, GX_TEVSTAGE11, GX_TEVSTAGE12, GX_TEVSTAGE13,
       GX_TEVSTAGE14, GX_TEVSTAGE15 };
enum { GX_MODULATE = 0, GX_DECAL = 1, GX_BLEND = 2, GX_REPLACE = 3, GX_PASSCLR = 4 };
enum { GX_CC_CPREV = 0, GX_CC_APREV, GX_CC_C0, GX_CC_A0, GX_CC_C1, GX_CC_A1, GX_CC_C2, GX_CC_A2, GX_CC_TEXC,
       GX_CC_TEXA, GX_CC_RASC, GX_CC_RASA, GX_CC_ONE, GX_CC_HALF, GX_CC_KONST, GX_CC_ZERO };
enum { GX_CA_APREV = 0, GX_CA_A0, GX_CA_A1, GX_CA_A2, GX_CA_TEXA, GX_CA_RASA, GX_CA_KONST, GX_CA_ZERO };
enum { GX_TEV_ADD = 0, GX_TEV_SUB = 1, GX_TEV_COMP_R8_GT = 8, GX_TEV_COMP_R8_EQ, GX_TEV_COMP_GR16_GT,
       GX_TEV_COMP_GR16_EQ, GX_TEV_COMP_BGR24_GT, GX_TEV_COMP_BGR24_EQ, GX_TEV_COMP_RGB8_GT,
       GX_TEV_COMP_RGB8_EQ };
enum { GX_TB_ZERO = 0, GX_TB_ADDHALF = 1, GX_TB_SUBHALF = 2 };
enum { GX_CS_SCALE_1 = 0, GX_CS_SCALE_2 = 1, GX_CS_SCALE_4 = 2, GX_CS_DIVIDE_2 = 3 };
enum { GX_TEVPREV = 0, GX_TEVREG0 = 1, GX_TEVREG1 = 2, GX_TEVREG2 = 3 };
enum { GX_KCOLOR0 = 0, GX_KCOLOR1, GX_KCOLOR2, GX_KCOLOR3 };
enum { GX_TEV_KCSEL_1 = 0x00, GX_TEV_KCSEL_K0 = 0x0C, GX_TEV_KCSEL_K1, GX_TEV_KCSEL_K2, GX_TEV_KCSEL_K3,
       GX_TEV_KCSEL_K0_R = 0x10 };
enum { GX_TEV_KASEL_1 = 0x00, GX_TEV_KASEL_K0_R = 0x10, GX_TEV_KASEL_K0_A = 0x1C, GX_TEV_KASEL_K1_A,
       GX_TEV_KASEL_K2_A, GX_TEV_KASEL_K3_A };
enum { GX_TEV_SWAP0 = 0, GX_TEV_SWAP1, GX_TEV_SWAP2, GX_TEV_SWAP3 };
enum { GX_CH_RED = 0, GX_CH_GREEN, GX_CH_BLUE, GX_CH_ALPHA };
// Indirect stages.
enum { GX_INDTEXSTAGE0 = 0, GX_INDTEXSTAGE1, GX_INDTEXSTAGE2, GX_INDTEXSTAGE3 };
enum { GX_ITS_1 = 0, GX_ITS_2, GX_ITS_4, GX_ITS_8, GX_ITS_16, GX_ITS_32, GX_ITS_64, GX_ITS_128, GX_ITS_256 };
enum { GX_ITF_8 = 0 };
enum { GX_ITB_NONE = 0, GX_ITB_S = 1, GX_ITB_T = 2, GX_ITB_ST = 3, GX_ITB_U = 4, GX_ITB_SU = 5, GX_ITB_TU = 6,
       GX_ITB_STU = 7 };
// Matrices 1 to 3 are loaded (GXSetIndTexMtx); 5 to 7 and 9 to 11, the
// dynamic ones, scale by the stage's own coordinate.
enum { GX_ITM_OFF = 0, GX_ITM_0 = 1, GX_ITM_1 = 2, GX_ITM_2 = 3, GX_ITM_S0 = 5, GX_ITM_S1, GX_ITM_S2,
       GX_ITM_T0 = 9, GX_ITM_T1, GX_ITM_T2 };
enum { GX_ITW_OFF = 0, GX_ITW_256 = 1, GX_ITW_128, GX_ITW_64, GX_ITW_32, GX_ITW_16, GX_ITW_0 };

// Vertex formats: primitives, attributes, attribute types, component counts and types.
enum { GX_QUADS = 0x80, GX_TRIANGLES = 0x90, GX_TRIANGLESTRIP = 0x98, GX_TRIANGLEFAN = 0xA0, GX_LINES = 0xA8,
       GX_LINESTRIP = 0xB0, GX_POINTS = 0xB8 };
enum { GX_VTXFMT0 = 0, GX_VTXFMT1, GX_VTXFMT2, GX_VTXFMT3, GX_VTXFMT4, GX_VTXFMT5, GX_VTXFMT6, GX_VTXFMT7,
       GX_MAX_VTXFMT };
enum { GX_VA_PNMTXIDX = 0, GX_VA_TEX0MTXIDX, GX_VA_TEX1MTXIDX, GX_VA_TEX2MTXIDX, GX_VA_TEX3MTXIDX,
       GX_VA_TEX4MTXIDX, GX_VA_TEX5MTXIDX, GX_VA_TEX6MTXIDX, GX_VA_TEX7MTXIDX, GX_VA_POS = 9, GX_VA_NRM = 10,
       GX_VA_CLR0 = 11, GX_VA_CLR1 = 12, GX_VA_TEX0 = 13, GX_VA_TEX1, GX_VA_TEX2, GX_VA_TEX3, GX_VA_TEX4,
       GX_VA_TEX5, GX_VA_TEX6, GX_VA_TEX7, GX_VA_NBT = 25, GX_VA_MAX_ATTR = 26, GX_VA_NULL = 0xFF };
enum { GX_NONE = 0, GX_DIRECT = 1, GX_INDEX8 = 2, GX_INDEX16 = 3 };
enum { GX_POS_XY = 0, GX_POS_XYZ = 1, GX_NRM_XYZ = 0, GX_NRM_NBT = 1, GX_NRM_NBT3 = 2, GX_CLR_RGB = 0,
       GX_CLR_RGBA = 1, GX_TEX_S = 0, GX_TEX_ST = 1 };
enum { GX_U8 = 0, GX_S8 = 1, GX_U16 = 2, GX_S16 = 3, GX_F32 = 4 };
enum { GX_RGB565 = 0, GX_RGB8 = 1, GX_RGBX8 = 2, GX_RGBA4 = 3, GX_RGBA6 = 4, GX_RGBA8 = 5 };

struct GXVtxDescList {
    u32 attr;  // GX_VA_NULL ends a list
    u32 type;
};

// Textures and lookup tables.
enum { GX_TF_I4 = 0x0, GX_TF_I8 = 0x1, GX_TF_IA4 = 0x2, GX_TF_IA8 = 0x3, GX_TF_RGB565 = 0x4, GX_TF_RGB5A3 = 0x5,
       GX_TF_RGBA8 = 0x6, GX_TF_C4 = 0x8, GX_TF_C8 = 0x9, GX_TF_C14X2 = 0xA, GX_TF_CMPR = 0xE, GX_TF_Z8 = 0x11,
       GX_TF_Z16 = 0x13, GX_TF_Z24X8 = 0x16, GX_CTF_R8 = 0x28, GX_CTF_A8 = 0x27, GX_CTF_Z8M = 0x39 };
enum { GX_TL_IA8 = 0, GX_TL_RGB565 = 1, GX_TL_RGB5A3 = 2 };
enum { GX_CLAMP = 0, GX_REPEAT = 1, GX_MIRROR = 2 };
enum { GX_NEAR = 0, GX_LINEAR, GX_NEAR_MIP_NEAR, GX_LIN_MIP_NEAR, GX_NEAR_MIP_LIN, GX_LIN_MIP_LIN };
enum { GX_ANISO_1 = 0, GX_ANISO_2 = 1, GX_ANISO_4 = 2 };
enum { GX_TEXMAP0 = 0, GX_TEXMAP1, GX_TEXMAP2, GX_TEXMAP3, GX_TEXMAP4, GX_TEXMAP5, GX_TEXMAP6, GX_TEXMAP7,
       GX_MAX_TEXMAP = 8, GX_TEXMAP_NULL = 0xFF };
// Lookup-table names: 16 small tables and 4 large ones, 20 in all.
enum { GX_TLUT0 = 0, GX_TLUT15 = 15, GX_BIGTLUT0 = 16, GX_BIGTLUT3 = 19 };
#define GX_MAX_TLUT 20

// A texture object: the image and how it is sampled. Larger than the
// console's 32 bytes because it holds a host pointer.
struct GXTexObj {
    void* image;
    u16 width, height;
    u32 format;  // GX_TF_*
    u8 wrapS, wrapT;
    u8 mipmap;
    u8 minFilter, magFilter;
    u8 biasClamp, edgeLod, maxAniso;
    f32 minLod, maxLod, lodBias;
    u32 tlut;  // colour-index textures: the lookup-table name
    u8 ci;     // made by GXInitTexObjCI
    void* userData;
};
struct GXTlutObj {
    void* lut;
    u32 format;  // GX_TL_*
    u16 entries;
};
struct GXLightObj {
    GXColor color;
    f32 pos[3];
    f32 dir[3];
    f32 a[3];  // angular attenuation
    f32 k[3];  // distance attenuation
};

struct GXFifoObj {
    void* base;
    u32 size;
};

typedef void (*GXDrawSyncCallback)(u16 token);

// ---- the interface -------------------------------------------------------------
GXFifoObj* GXInit(void* base, u32 size);

// Vertex descriptor, formats and arrays.
void GXClearVtxDesc();
void GXSetVtxDesc(u32 attr, u32 type);
void GXSetVtxDescv(const GXVtxDescList* list);
void GXSetVtxAttrFmt(u32 format, u32 attr, u32 count, u32 type, u8 frac);
void GXSetArray(u32 attr, const void* base, u8 stride);
void GXInvalidateVtxCache();

// Immediate vertices: a draw command, then each vertex's attributes.
void GXBegin(u32 primitive, u32 format, u16 vertexCount);
void GXEnd();
void GXPosition3f32(f32 x, f32 y, f32 z);
void GXPosition2f32(f32 x, f32 y);
void GXPosition3s16(s16 x, s16 y, s16 z);
void GXPosition2s16(s16 x, s16 y);
void GXPosition3u8(u8 x, u8 y, u8 z);
void GXPosition1x16(u16 index);
void GXPosition1x8(u8 index);
void GXMatrixIndex1x8(u8 index);
void GXNormal3f32(f32 x, f32 y, f32 z);
void GXNormal3s16(s16 x, s16 y, s16 z);
void GXNormal3s8(s8 x, s8 y, s8 z);
void GXNormal1x16(u16 index);
void GXNormal1x8(u8 index);
void GXColor4u8(u8 r, u8 g, u8 b, u8 a);
void GXColor3u8(u8 r, u8 g, u8 b);
void GXColor1u32(u32 rgba);
void GXColor1x16(u16 index);
void GXColor1x8(u8 index);
void GXTexCoord2f32(f32 s, f32 t);
void GXTexCoord2s16(s16 s, s16 t);
void GXTexCoord2u16(u16 s, u16 t);
void GXTexCoord1x16(u16 index);
void GXTexCoord1x8(u8 index);

// The write-gather port: raw big-endian writes into the command stream.
struct GXWGPort {
    void U8(u8 v);
    void S8(s8 v) { U8((u8)v); }
    void U16(u16 v);
    void S16(s16 v) { U16((u16)v); }
    void U32(u32 v);
    void S32(s32 v) { U32((u32)v); }
    void F32(f32 v);
    // Bytes already in the stream's order, written at once: the same stream
    // as writing each with U8, taken whole by the host (a strip of vertices
    // built by the processor).
    void Bytes(const void* bytes, u32 n);
};
extern GXWGPort GXWGFifo;

// A display list in the command-stream format (draw commands and no-op
// padding), decoded against the arrays and formats in force.
void GXCallDisplayList(const void* list, u32 bytes);

// Transforms, viewport and scissor.
void GXSetProjection(const Mtx44 m, u32 type);
void GXLoadPosMtxImm(const Mtx m, u32 id);
void GXLoadNrmMtxImm(const Mtx m, u32 id);
void GXLoadTexMtxImm(const Mtx m, u32 id, u32 type);
void GXSetCurrentMtx(u32 id);
void GXSetViewport(f32 left, f32 top, f32 width, f32 height, f32 nearZ, f32 farZ);
void GXSetScissor(u32 left, u32 top, u32 width, u32 height);

// Rasterisation and pixel state.
void GXSetLineWidth(u8 width, u32 texOffsets);
void GXSetPointSize(u8 size, u32 texOffsets);
void GXSetCullMode(u32 mode);
// Hardware clipping of primitives against the view volume.
void GXSetClipMode(u32 mode);
void GXSetBlendMode(u32 mode, u32 srcFactor, u32 dstFactor, u32 logicOp);
void GXSetZMode(u8 compare, u32 func, u8 update);
void GXSetZCompLoc(u8 beforeTexture);
// Depth texturing: the texel the last colour stage reads (format GX_TF_Z8,
// GX_TF_Z16 or GX_TF_Z24X8) plus bias replaces the pixel's depth or is added
// to it. The depth test then comes after texturing whatever GXSetZCompLoc says.
void GXSetZTexture(u32 op, u32 format, u32 bias);
void GXSetAlphaCompare(u32 comp0, u8 ref0, u32 op, u32 comp1, u8 ref1);
void GXSetFog(u32 type, f32 startZ, f32 endZ, f32 nearZ, f32 farZ, GXColor colour);
void GXSetAlphaUpdate(u8 on);
void GXSetColorUpdate(u8 on);
void GXSetDstAlpha(u8 on, u8 alpha);
void GXSetPixelFmt(u32 pixFmt, u32 zFmt);
void GXSetDither(u8 dither);
// Direct frame-buffer access state (used around copies and clears).
void GXPokeZMode(u8 compare, u32 func, u8 update);
void GXPokeBlendMode(u32 mode, u32 srcFactor, u32 dstFactor, u32 logicOp);
void GXPokeAlphaUpdate(u8 on);
void GXPokeColorUpdate(u8 on);
void GXPokeDstAlpha(u8 on, u8 alpha);

// Colour channels and lights.
void GXSetNumChans(u8 count);
void GXSetChanCtrl(u32 chan, u8 lighting, u32 ambSrc, u32 matSrc, u32 lightMask, u32 diffFn, u32 attnFn);
void GXSetChanAmbColor(u32 chan, GXColor colour);
void GXSetChanMatColor(u32 chan, GXColor colour);
void GXInitLightPos(GXLightObj* light, f32 x, f32 y, f32 z);
void GXInitLightDir(GXLightObj* light, f32 nx, f32 ny, f32 nz);
void GXInitLightColor(GXLightObj* light, GXColor colour);
void GXInitLightAttn(GXLightObj* light, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2);
void GXInitLightAttnA(GXLightObj* light, f32 a0, f32 a1, f32 a2);
void GXInitLightAttnK(GXLightObj* light, f32 k0, f32 k1, f32 k2);
void GXInitLightSpot(GXLightObj* light, f32 cutoff, u32 fn);
void GXInitLightDistAttn(GXLightObj* light, f32 refDistance, f32 refBrightness, u32 fn);
// id is one light bit (GX_LIGHT0 ... GX_LIGHT7).
void GXLoadLightObjImm(const GXLightObj* light, u32 id);

// Texture coordinate generation.
void GXSetNumTexGens(u8 count);
void GXSetTexCoordGen(u32 dst, u32 func, u32 src, u32 mtx);
void GXSetTexCoordGen2(u32 dst, u32 func, u32 src, u32 mtx, u8 normalise, u32 postMtx);
void GXSetTexCoordScaleManually(u32 coord, u8 enable, u16 ss, u16 ts);

// Texture environment.
void GXSetNumTevStages(u8 count);
void GXSetTevOp(u32 stage, u32 mode);
void GXSetTevOrder(u32 stage, u32 coord, u32 map, u32 colour);
void GXSetTevColorIn(u32 stage, u32 a, u32 b, u32 c, u32 d);
void GXSetTevAlphaIn(u32 stage, u32 a, u32 b, u32 c, u32 d);
void GXSetTevColorOp(u32 stage, u32 op, u32 bias, u32 scale, u8 clamp, u32 outReg);
void GXSetTevAlphaOp(u32 stage, u32 op, u32 bias, u32 scale, u8 clamp, u32 outReg);
void GXSetTevColor(u32 reg, GXColor colour);
void GXSetTevColorS10(u32 reg, GXColorS10 colour);
void GXSetTevKColor(u32 id, GXColor colour);
void GXSetTevKColorSel(u32 stage, u32 sel);
void GXSetTevKAlphaSel(u32 stage, u32 sel);
void GXSetTevSwapMode(u32 stage, u32 rasSel, u32 texSel);
void GXSetTevSwapModeTable(u32 table, u32 red, u32 green, u32 blue, u32 alpha);
void GXSetNumIndStages(u8 count);
void GXSetIndTexOrder(u32 indStage, u32 coord, u32 map);
void GXSetIndTexCoordScale(u32 indStage, u32 scaleS, u32 scaleT);
void GXSetIndTexMtx(u32 mtxId, const f32 m[2][3], s8 scaleExp);
void GXSetTevDirect(u32 stage);
void GXSetTevIndirect(u32 stage, u32 indStage, u32 format, u32 biasSel, u32 mtxSel, u32 wrapS, u32 wrapT,
                      u8 addPrev, u8 utcLod, u32 alphaSel);
void GXSetTevIndRepeat(u32 stage);

// Texture objects and lookup tables.
void GXInitTexObj(GXTexObj* obj, void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT,
                  u8 mipmap);
void GXInitTexObjCI(GXTexObj* obj, void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT,
                    u8 mipmap, u32 tlut);
void GXInitTexObjLOD(GXTexObj* obj, u32 minFilter, u32 magFilter, f32 minLod, f32 maxLod, f32 lodBias,
                     u8 biasClamp, u8 edgeLod, u32 maxAniso);
void GXInitTexObjWrapMode(GXTexObj* obj, u32 wrapS, u32 wrapT);
void GXInitTexObjFilter(GXTexObj* obj, u32 minFilter, u32 magFilter);
void GXInitTexObjTlut(GXTexObj* obj, u32 tlut);
void GXInitTexObjData(GXTexObj* obj, void* image);
void GXInitTexObjUserData(GXTexObj* obj, void* data);
void* GXGetTexObjData(const GXTexObj* obj);
u16 GXGetTexObjWidth(const GXTexObj* obj);
u16 GXGetTexObjHeight(const GXTexObj* obj);
u32 GXGetTexObjFmt(const GXTexObj* obj);
u32 GXGetTexObjWrapS(const GXTexObj* obj);
u32 GXGetTexObjWrapT(const GXTexObj* obj);
u8 GXGetTexObjMipMap(const GXTexObj* obj);
void* GXGetTexObjUserData(const GXTexObj* obj);
void GXLoadTexObj(const GXTexObj* obj, u32 map);
void GXInitTlutObj(GXTlutObj* tlut, void* lut, u32 format, u16 entries);
void GXLoadTlut(const GXTlutObj* tlut, u32 name);
void GXInvalidateTexAll();
// Bytes of an image in the console's tiled layout, with its mip levels down to
// maxLod when mipmap is set.
u32 GXGetTexBufferSize(u16 width, u16 height, u32 format, u8 mipmap, u8 maxLod);

// Copies out of the embedded frame buffer (clearing it when asked).
void GXSetCopyClear(GXColor colour, u32 z);
void GXSetCopyFilter(u8 aa, const u8 samplePattern[12][2], u8 vf, const u8 vfilter[7]);
void GXSetCopyClamp(u32 clamp);
void GXSetDispCopySrc(u16 left, u16 top, u16 width, u16 height);
void GXSetDispCopyDst(u16 width, u16 height);
// Sets the vertical scale of display copies; returns the lines it gives.
u32 GXSetDispCopyYScale(f32 yScale);
void GXSetDispCopyGamma(u32 gamma);
void GXCopyDisp(void* dest, u8 clear);
void GXSetTexCopySrc(u16 left, u16 top, u16 width, u16 height);
void GXSetTexCopyDst(u16 width, u16 height, u32 format, u8 mipmap);
void GXCopyTex(void* dest, u8 clear);
f32 GXGetYScaleFactor(u16 efbHeight, u16 xfbHeight);
u16 GXGetNumXfbLines(u16 efbHeight, f32 yScale);
enum { GX_GM_1_0 = 0, GX_GM_1_7 = 1, GX_GM_2_2 = 2 };

// Synchronisation. On the host the processor is always idle: a draw-sync
// token is reached (and the callback run, under the interrupt lock) as it is
// set, and draw-done waits return at once.
void GXSetDrawDone();
void GXWaitDrawDone();
void GXDrawDone();
void GXSetDrawSync(u16 token);
u16 GXReadDrawSync();
GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback callback);
void GXFlush();
void GXPixModeSync();
