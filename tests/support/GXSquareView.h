#pragma once
// The view the graphics stand-in's tests draw in: a square of `side` pixels
// from the frame buffer's corner, orthographic, identity position and normal
// matrices, no culling.
#include "platform/GX.h"
#include "platform/MTX.h"

inline void GXTest_SquareView(int side) {
    GXSetViewport(0, 0, (f32)side, (f32)side, 0, 1);
    GXSetScissor(0, 0, (u32)side, (u32)side);
    Mtx44 p;
    C_MTXOrtho(p, 0, (f32)side, 0, (f32)side, 0, 1);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    Mtx id;
    MTXIdentity(id);
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXLoadNrmMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetCullMode(GX_CULL_NONE);
}

// The vertex colour straight through: one colour channel from the vertex,
// no texture coordinates, one stage passing the colour on.
inline void GXTest_VertexColourStage() {
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, 0, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
}

// Vertices of format 0 given directly: a float position and an RGBA colour.
inline void GXTest_PosColourVertices() {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
}
