#pragma once
// The whole 640 x 480 picture in pixels, no material, one colour channel
// passing the vertex colour (alpha included) straight through, position and
// colour vertices in format 7; depth, blending, culling and the alpha test
// are left to the caller.
#include "platform/GX.h"
#include "platform/MTX.h"
#include "qv/render/GP.h"
#include "qv/render/QVMaterial.h"
#include "support/GXSquareView.h"

inline void QVTest_ScreenState() {
    QVMaterial_SetMaterial(nullptr);
    GPSetViewport(0, 0, 640, 480, 0, 1);
    GPSetScissor(0, 0, 640, 480);
    Mtx44 p;
    C_MTXOrtho(p, 0, 480, 0, 640, 0, 1);
    GPSetProjection(p, GX_ORTHOGRAPHIC);
    Mtx id;
    MTXIdentity(id);
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXTest_VertexColourStage();
    QV_SetVDMode(QV_VD_POS_CLR);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
}
