// Off-screen drawing in the strip at the bottom of the 640 by 528 embedded
// frame buffer (the visible lines it overlaps are saved and drawn back), the
// quad helpers, and the glow: a bloom over glow surfaces added to the frame.
#include <algorithm>
#include <cstring>

#include "platform/GX.h"
#include "platform/MTX.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/GP.h"
#include "qv/render/QVMat_QV2_Standard.h"
#include "qv/render/QVTexelBounds.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"

bool QV_HDR_IgnoreGlowMaterial = false;

struct BackedUpFrameBufferInfo {
    int width, height, savedLines, x, y;
    bool leftDepth, valid;
    // The saved lines were copied out (else nothing is drawn in the strip
    // and they are never drawn back).
    bool copied;
};
BackedUpFrameBufferInfo gBackedUpFrameBufferInfo = {};
Texture* pCurrentRenderTexture480p = nullptr;
Texture* pCurrentpZBufferTexture480p = nullptr;

namespace {

#define EFB_HEIGHT 528
#define VISIBLE_BELOW 48  // lines of the strip below the visible picture

const int filterTextureSizes[3][2] = {{160, 100}, {128, 128}, {64, 64}};
const QVVector3 kBlurH[4] = {{1, 0, 1.0f / 3}, {3, 0, 1.0f / 6}, {-1, 0, 1.0f / 3}, {-3, 0, 1.0f / 6}};
const QVVector3 kBlurV[4] = {{0, 1, 1.0f / 3}, {0, 3, 1.0f / 6}, {0, -1, 1.0f / 3}, {0, -3, 1.0f / 6}};

void DisplayCopyFilter() {
    if (GXRenderModeObj* rm = GPGetRenderModeObj()) GXSetCopyFilter(rm->aa, rm->sample_pattern, 1, gVerticalFilter);
}

void Ortho(float w, float h) {
    Mtx44 p;
    C_MTXOrtho(p, 0.0f, h, 0.0f, w, 0.0f, 1.0f);
    GPSetProjection(p, GX_ORTHOGRAPHIC);
    Mtx id;
    MTXIdentity(id);
    GXLoadPosMtxImm(id, GX_PNMTX1);
    GXSetCurrentMtx(GX_PNMTX1);
}

// Alpha of the one stage: zero, the texture's, or the vertex colour's.
enum StageAlpha { SA_Zero, SA_Texture, SA_Vertex };

void OneTextureStage(u32 colourScale, StageAlpha alpha) {
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    GXSetNumIndStages(0);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, colourScale, 1, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO,
                    alpha == SA_Zero ? GX_CA_ZERO : alpha == SA_Texture ? GX_CA_TEXA : GX_CA_RASA);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
}

void CopyTo(void* dest, int x, int y, int w, int h, int dw, int dh, bool box) {
    GXSetTexCopySrc((u16)x, (u16)y, (u16)w, (u16)h);
    GXSetTexCopyDst((u16)dw, (u16)dh, GX_TF_RGBA8, box ? 1 : 0);
    GXCopyTex(dest, 0);
    GXPixModeSync();
    GXInvalidateTexAll();
}

}  // namespace

void DrawQuad(const QVVector3& mn, const QVVector3& mx, const QVVector3& uvMin, const QVVector3& uvMax,
              unsigned colour) {
    const QV_VertexDescriptorMode old = QV_SetVDMode(QV_VD_POS_CLR_TEX);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT4, 4);
    const float xs[4] = {mn.x, mx.x, mn.x, mx.x}, ys[4] = {mn.y, mn.y, mx.y, mx.y};
    const float us[4] = {uvMin.x, uvMax.x, uvMin.x, uvMax.x}, vs[4] = {uvMin.y, uvMin.y, uvMax.y, uvMax.y};
    for (int i = 0; i < 4; i++) {
        GXPosition3f32(xs[i], ys[i], 0.0f);
        GXColor1u32(colour);
        GXTexCoord2f32(us[i], vs[i]);
    }
    GXEnd();
    QV_SetVDMode(old);
}

void DrawFilteredQuad(GXTexObj* texture, const QVVector3 kernel[4], const QVVector3& corner) {
    GXSetCullMode(GX_CULL_NONE);
    GXSetZMode(0, GX_ALWAYS, 0);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    OneTextureStage(GX_CS_SCALE_1, SA_Zero);
    GXLoadTexObj(texture, GX_TEXMAP0);
    const float w = GXGetTexObjWidth(texture), h = GXGetTexObjHeight(texture);
    // Each tap reads its texels' centres. The texture unit reads positions in
    // 1/256 of a texel, rounding down: the coordinates are moved on by half
    // of that step, so that the interpolation's rounding cannot leave a pixel
    // just short of its centre and blend in 1/256 of the texel beside it.
    const float halfStepU = 1.0f / (512.0f * w), halfStepV = 1.0f / (512.0f * h);
    for (int i = 0; i < 4; i++) {
        if (i == 0) GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        else GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
        const u8 c = (u8)(255.0f * kernel[i].z);
        const float du = kernel[i].x / w + halfStepU, dv = kernel[i].y / h + halfStepV;
        DrawQuad(corner, QVVector3(corner.x + w, corner.y + h, 0.0f), QVVector3(du, dv, 0.0f),
                 QVVector3(1.0f + du, 1.0f + dv, 0.0f), ((u32)c << 24) | ((u32)c << 16) | ((u32)c << 8) | c);
    }
}

void QVMat_QV2_GetRenderBufferOffset(int* x, int* y) {
    if (x) *x = gBackedUpFrameBufferInfo.x;
    if (y) *y = gBackedUpFrameBufferInfo.y;
}

namespace {

// QVMat_QV2_BackupFrameBuffer; with copyLines false, for a strip nothing will
// be drawn in, every step but the copies themselves (the state as after them).
void BackupStrip(int width, int height, int* outX, int* outY, bool saveAll, bool clear, bool leaveDepth,
                 bool copyLines) {
    const int h = (height + 1) & ~1, w = (width + 1) & ~1;
    const int y = EFB_HEIGHT - h;
    int lines = saveAll ? h : (h > VISIBLE_BELOW ? h - VISIBLE_BELOW : 0);
    if (lines > 0) {
        QVMaterial_SetMaterial(nullptr);
        GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
        GXSetCopyFilter(0, nullptr, 0, nullptr);
        GXSetAlphaUpdate(1);
        GXSetZMode(leaveDepth ? 0 : 1, GX_ALWAYS, leaveDepth ? 0 : 1);
        GXSetTexCopySrc(0, (u16)y, (u16)w, (u16)lines);
        GXSetTexCopyDst((u16)w, (u16)lines, GX_TF_Z24X8, 0);
        if (copyLines) GXCopyTex(QVMat_QV2_Standard_RestoreZTextureData, 0);
        GXSetTexCopyDst((u16)w, (u16)lines, GX_TF_RGBA8, 0);
        if (copyLines) GXCopyTex(QVMat_QV2_Standard_RestoreTextureData, clear ? 1 : 0);
        GXPixModeSync();
        GXInvalidateTexAll();
        GXSetZMode(1, GX_LEQUAL, 1);
        GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
        DisplayCopyFilter();
        QVMaterial_SetMaterial(nullptr);
    }
    gBackedUpFrameBufferInfo = {w, h, lines, 0, y, leaveDepth, true, copyLines};
    if (outX) *outX = 0;
    if (outY) *outY = y;
}

}  // namespace

void QVMat_QV2_BackupFrameBuffer(int width, int height, int* outX, int* outY, bool saveAll, bool clear,
                                 bool leaveDepth) {
    BackupStrip(width, height, outX, outY, saveAll, clear, leaveDepth, true);
}

void QVMat_QV2_RestoreFrameBuffer() {
    BackedUpFrameBufferInfo& b = gBackedUpFrameBufferInfo;
    if (!b.valid || b.savedLines <= 0) return;
    const GPLoadedView saved = GPGetLoadedView();
    QVMaterial_SetMaterial(nullptr);
    GXSetDither(0);
    GPSetViewport(0.0f, (f32)b.y, (f32)b.width, (f32)b.savedLines, 0.0f, 1.0f);
    GPSetScissor(0, (u32)b.y, (u32)b.width, (u32)b.savedLines);
    Ortho((float)b.width, (float)b.savedLines);
    GXSetCullMode(GX_CULL_NONE);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetDstAlpha(0, 0);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    GXSetZMode(1, GX_ALWAYS, 1);
    SetZCompLoc(0);
    GXSetFog(GX_FOG_NONE, 0.0f, 1.0f, 0.0f, 1.0f, GXColor{0, 0, 0, 0});
    GXTexObj colour, depth;
    GXInitTexObj(&colour, QVMat_QV2_Standard_RestoreTextureData, (u16)b.width, (u16)b.savedLines, GX_TF_RGBA8,
                 GX_CLAMP, GX_CLAMP, 0);
    GXInitTexObjFilter(&colour, GX_NEAR, GX_NEAR);
    GXInitTexObj(&depth, QVMat_QV2_Standard_RestoreZTextureData, (u16)b.width, (u16)b.savedLines, GX_TF_Z24X8,
                 GX_CLAMP, GX_CLAMP, 0);
    GXInitTexObjFilter(&depth, GX_NEAR, GX_NEAR);
    GXLoadTexObj(&colour, GX_TEXMAP0);
    GXLoadTexObj(&depth, GX_TEXMAP1);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(2);
    GXSetNumIndStages(0);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE1, GX_PASSCLR);
    // The last stage's texel is the pixel's depth: the saved lines get
    // their depth back, not the quad's.
    GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z24X8, 0);
    // Lines that were not copied out were not drawn over either: the quad
    // then covers nothing (its vertex format is still set).
    const float right = b.copied ? (float)b.width : 0.0f, bottom = b.copied ? (float)b.savedLines : 0.0f;
    DrawQuad(QVVector3(0, 0, 0), QVVector3(right, bottom, 0), QVVector3(0, 0, 0), QVVector3(1, 1, 0), 0xFFFFFFFFu);
    GXSetDither(gDisplay.bDither);
    const f32* vp = saved.viewport;
    GPSetViewport(vp[0], vp[1], vp[2], vp[3], vp[4], vp[5]);
    GPSetScissor(saved.scissor[0], saved.scissor[1], saved.scissor[2], saved.scissor[3]);
    GPSetProjection(saved.projection, saved.projectionType);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetDstAlpha(0, 0);
    GXSetZMode(1, GX_LEQUAL, 1);
    GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z24X8, 0);
    GXSetFog(GX_FOG_NONE, 0.0f, 1.0f, 0.0f, 1.0f, GXColor{0, 0, 0, 0});
    QVMaterial_SetMaterial(nullptr);
}

void QVMat_QV2_SetRenderTarget_480p(Texture* colour, Texture* depth) {
    if (colour == pCurrentRenderTexture480p) return;
    // Before the material module is up there is no strip to draw in: the
    // targets are only recorded.
    if (!gpQVMaterialTypeInfoList) {
        pCurrentRenderTexture480p = colour;
        pCurrentpZBufferTexture480p = depth;
        return;
    }
    if (Texture* cur = pCurrentRenderTexture480p) {
        QVMaterial_SetMaterial(nullptr);
        GXSetZMode(1, GX_ALWAYS, 1);
        GXSetCopyFilter(0, nullptr, 0, nullptr);
        GXSetTexCopySrc((u16)gBackedUpFrameBufferInfo.x, (u16)gBackedUpFrameBufferInfo.y, (u16)cur->width,
                        (u16)cur->height);
        GXSetTexCopyDst((u16)cur->width, (u16)cur->height, GX_TF_RGBA8, 0);
        GXCopyTex(GXGetTexObjData(&cur->textureObject), 1);
        GXPixModeSync();
        DisplayCopyFilter();
        QVMaterial_SetMaterial(nullptr);
        QVMat_QV2_RestoreFrameBuffer();
    }
    if (colour) QVMat_QV2_BackupFrameBuffer(colour->width, colour->height, nullptr, nullptr, true, true, false);
    pCurrentRenderTexture480p = colour;
    pCurrentpZBufferTexture480p = depth;
}

void QVMat_QV2_ApplyGlow(float g, QVMat_Glow_Viewport viewport) {
    if (viewport < QVGV_Whole || viewport > QVGV_Bottom) return;
    u8* image = QVMat_QV2_EffectData;
    u8* blur = image ? image + 320 * 240 * 4 : nullptr;
    // The picture at half size, alpha included. Where nothing passes the
    // bright pass the glow is black and adds nothing: its passes are left out
    // (their state is still set, so that what follows finds it as it would).
    // Without a glow surface on screen (no alpha of 4) nothing can pass, and
    // nothing is drawn in the strip: its lines are not saved and drawn back.
    GXSetCopyFilter(0, nullptr, 0, nullptr);
    CopyTo(image, 0, 0, 640, 480, 320, 240, true);
    bool glows = image && (QV_HDR_IgnoreGlowMaterial || QVTexelBounds_HasAlpha(image, 320, 240, 4));
    int sx = 0, sy = 0;
    BackupStrip(640, 128, &sx, &sy, false, false, false, glows);
    QVView_Push();
    QVMaterial_SetMaterial(nullptr);
    GXSetDither(0);
    GXSetCopyFilter(0, nullptr, 0, nullptr);
    GPSetViewport((f32)sx, (f32)sy, 640.0f, 128.0f, 0.0f, 1.0f);
    GPSetScissor((u32)sx, (u32)sy, 640, 128);
    Ortho(640.0f, 128.0f);
    GXSetChanCtrl(GX_COLOR0A0, 0, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumChans(1);
    // The copy's source and destination as that copy left them.
    GXSetTexCopySrc(0, 0, 640, 480);
    GXSetTexCopyDst(320, 240, GX_TF_RGBA8, 1);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);

    // Bright pass into the strip.
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ZERO, GX_LO_NOOP);
    GXSetZMode(0, GX_ALWAYS, 0);
    // Every pixel of the strip is written: where the alpha is 0 (no glow
    // there) it becomes black. The alpha test the null material leaves
    // (greater than 0) would keep the old picture there instead, and bloom it.
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXTexObj src;
    GXInitTexObj(&src, image, 320, 240, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
    GXLoadTexObj(&src, GX_TEXMAP0);
    const float range = 1.0f - g;
    const bool scale2 = range >= 0.5f;
    const u8 regAlpha = QVMaterial_ClampByte(255.0f * (scale2 ? 0.5f : 0.25f) / (range > 0.0f ? range : 1e-6f));
    const u8 t = QVMaterial_ClampByte(255.0f * g);
    GXSetTevColor(GX_TEVREG0, GXColor{t, t, t, regAlpha});
    GXSetTevKColor(GX_KCOLOR0, GXColor{255, 255, 255, 255});
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(2);
    GXSetNumIndStages(0);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    // max(image − g, 0): the threshold in colour register 0, subtracted and clamped.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_C0, GX_CC_ONE, GX_CC_TEXC);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_1);
    if (QV_HDR_IgnoreGlowMaterial) {
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    } else {
        // Constant alpha where the image alpha equals 4 (held in register 1's
        // alpha), else 0. In an alpha stage the last comparison code compares
        // the alphas themselves; the packed ones would read the colour inputs.
        GXSetTevColor(GX_TEVREG1, GXColor{0, 0, 0, 4});
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_TEXA, GX_CA_A1, GX_CA_KONST, GX_CA_ZERO);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_COMP_RGB8_EQ, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    }
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_CPREV, GX_CC_A0, GX_CC_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, scale2 ? GX_CS_SCALE_2 : GX_CS_SCALE_4, 1, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    if (glows) {
        DrawQuad(QVVector3(0, 0, 0), QVVector3(320, 104, 0), QVVector3(0, 0, 0), QVVector3(1, 0.52f, 0),
                 0xFFFFFFFFu);
        DrawQuad(QVVector3(320, 0, 0), QVVector3(640, 96, 0), QVVector3(0, 0.52f, 0), QVVector3(1, 1, 0),
                 0xFFFFFFFFu);
        // The two pieces into one 160 by 100 image.
        CopyTo(blur, sx, sy, 320, 104, 160, 52, true);
        CopyTo(blur + 160 * 52 * 4, sx + 320, sy, 320, 96, 160, 48, true);
        int box[4];
        glows = QVTexelBounds_Colour(blur, 160, 100, box);
    }

    // The half-size picture is not read again: the 128 and 64 levels take
    // its place, so that every level stays inside the effect buffer.
    GXTexObj level[3];
    u8* levelData[3] = {blur, image, image ? image + 128 * 128 * 4 : nullptr};
    for (int i = 0; i < 3; i++)
        GXInitTexObj(&level[i], levelData[i], (u16)filterTextureSizes[i][0], (u16)filterTextureSizes[i][1],
                     GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
    const QVVector3 corner(0, 0, 0);
    auto blurLevel = [&](int i) {
        const int w = filterTextureSizes[i][0], h = filterTextureSizes[i][1];
        DrawFilteredQuad(&level[i], kBlurH, corner);
        CopyTo(levelData[i], sx, sy, w, h, w, h, false);
        DrawFilteredQuad(&level[i], kBlurV, corner);
        CopyTo(levelData[i], sx, sy, w, h, w, h, false);
    };
    if (glows) {
        blurLevel(0);
        // 128 level from the 160 by 100 result.
        OneTextureStage(GX_CS_SCALE_1, SA_Texture);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        GXLoadTexObj(&level[0], GX_TEXMAP0);
        DrawQuad(corner, QVVector3(128, 128, 0), QVVector3(0, 0, 0), QVVector3(1, 1, 0), 0xFFFFFFFFu);
        CopyTo(levelData[1], sx, sy, 128, 128, 128, 128, false);
        blurLevel(1);
        // 64 level by a box-filtered copy of the 128 one.
        CopyTo(levelData[2], sx, sy, 128, 128, 64, 64, true);
        blurLevel(2);
        // Combine: weight64 · level64 + weight128 · level128. The source alpha
        // that weighs the 128 level is the vertex alpha: the levels' own alpha
        // is whole, as they were copied from an RGB8 frame buffer.
        OneTextureStage(GX_CS_SCALE_1, SA_Vertex);
        GXLoadTexObj(&level[1], GX_TEXMAP0);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        DrawQuad(corner, QVVector3(128, 128, 0), QVVector3(0, 0, 0), QVVector3(1, 1, 0), 0xFFFFFFFFu);
        GXLoadTexObj(&level[2], GX_TEXMAP0);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_SRCALPHA, GX_LO_NOOP);
        const u8 w64 = QVMaterial_ClampByte(255.0f * weight64), w128 = QVMaterial_ClampByte(255.0f * weight128);
        DrawQuad(corner, QVVector3(128, 128, 0), QVVector3(0, 0, 0), QVVector3(1, 1, 0),
                 ((u32)w64 << 24) | ((u32)w64 << 16) | ((u32)w64 << 8) | w128);
        CopyTo(levelData[1], sx, sy, 128, 128, 128, 128, false);
    }

    GXSetPixelFmt((u32)gDisplay.eGXPixelFmt, GX_ZC_LINEAR);
    GXSetDither(gDisplay.bDither);
    DisplayCopyFilter();
    QVMat_QV2_RestoreFrameBuffer();

    // Composite over the picture.
    GPSetViewport(0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f);
    GPSetScissor(0, 0, 640, 480);
    Ortho(640.0f, 480.0f);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
    GXSetZMode(0, GX_ALWAYS, 0);
    // The stage's alpha is 0: the alpha test must pass everything, or the
    // composite is thrown away whole (the restore above ends with the null
    // material, whose test is "greater than 0").
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    OneTextureStage(GX_CS_SCALE_2, SA_Zero);
    GXLoadTexObj(&level[1], GX_TEXMAP0);
    // The glow image's rows drawn over the screen's (the whole, or a half).
    const int top = viewport == QVGV_Bottom ? 240 : 0, bottom = viewport == QVGV_Top ? 240 : 480;
    const int firstRow = viewport == QVGV_Bottom ? 64 : 0, lastRow = viewport == QVGV_Top ? 64 : 128;
    int glowBox[4];
    if (glows && QVTexelBounds_Colour(levelData[1], 128, 128, glowBox)) {
        // Black texels add nothing: only the screen a non-black texel reaches
        // is drawn, its texels' own pixels and, read bilinear, one texel's
        // more each way.
        const int rows = lastRow - firstRow;
        const int x0 = std::max(0, (glowBox[0] - 1) * 5), x1 = std::min(640, (glowBox[0] + glowBox[2] + 1) * 5);
        auto screenRow = [&](int texel) {
            return top + (std::min(std::max(texel, firstRow), lastRow) - firstRow) * (bottom - top) / rows;
        };
        const int y0 = screenRow(glowBox[1] - 1), y1 = std::min(bottom, screenRow(glowBox[1] + glowBox[3] + 1) + 1);
        if (y1 > y0) GPSetScissor((u32)x0, (u32)y0, (u32)(x1 - x0), (u32)(y1 - y0));
        const float v0 = (float)firstRow / 128.0f, v1 = (float)lastRow / 128.0f;
        if (y1 > y0)
            DrawQuad(QVVector3(0, (float)top, 0), QVVector3(640, (float)bottom, 0), QVVector3(0, v0, 0),
                     QVVector3(1, v1, 0), 0xFFFFFFFFu);
    }
    const QVRect* v = QVView_GetViewport();
    GPSetViewport(v->x, v->y, v->width, v->height, 0.0f, 1.0f);
    GPSetScissor((u32)(int)v->x, (u32)(int)v->y, (u32)(int)v->width, (u32)(int)v->height);
    GXSetCurrentMtx(GX_PNMTX0);
    QVMaterial_SetMaterial(nullptr);
    QVView_Pop();
}
