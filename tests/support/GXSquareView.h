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
