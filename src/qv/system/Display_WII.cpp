/*
 * Sets up the picture the console puts out and answers queries about its screen settings. The copy
 * filter works in two stages: System_SetCopyFilter fills baseFilterArray and copies it to
 * gVerticalFilter, System_SetBrightness scales the base weights into gVerticalFilter, and
 * SendFilter hands that array to GX. Display mode and pixel format are also recorded in gDisplay.
 * The depth-read pool stands apart: its init and deinit share one state record that remembers the
 * pool's size and its allocator.
 */
#include <cstdlib>
#include <cstring>

#include "platform/GX.h"
#include "platform/SC.h"
#include "platform/VI.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector4.h"
#include "qv/render/GP.h"
#include "qv/render/QVView.h"
#include "qv/system/Display.h"

u8 baseFilterArray[7];
const u8 noneFilterArray[7] = {0, 0, 21, 22, 21, 0, 0};
const u8 interlacedFilterArray[7] = {8, 8, 10, 12, 10, 8, 8};

namespace {

void SendFilter() {
    const GXRenderModeObj* rm = GPGetRenderModeObj();
    GXSetCopyFilter(rm ? rm->aa : 0, rm ? rm->sample_pattern : nullptr, 1, gVerticalFilter);
}

}  // namespace

void System_SetDisplayMode(int mode, int width, int height, int, int) {
    gDisplay.mode = mode;
    const GXRenderModeObj* rm = GPGetRenderModeObj();
    // Without a render mode object NTSC interlaced is assumed, which gives 60 Hz and keeps the
    // caller's mode; the PAL and EURGB60 cases below force mode 0.
    u32 tvMode = rm ? rm->viTVmode : VI_TVMODE(VI_NTSC, VI_INTERLACE);
    if (tvMode == VI_TVMODE(VI_PAL, VI_INTERLACE)) {
        gDisplay.refreshHz = 50.0f;
        gDisplay.mode = 0;
    } else if (tvMode == VI_TVMODE(VI_EURGB60, VI_INTERLACE) || tvMode == VI_TVMODE(VI_EURGB60, VI_PROGRESSIVE)) {
        gDisplay.refreshHz = 60.0f;
        gDisplay.mode = 0;
    } else {
        gDisplay.refreshHz = 60.0f;
    }
    gDisplay.displayWidth = width;
    gDisplay.displayHeight = height;
    gDisplay.drawWidth = 640;
    gDisplay.drawHeight = 512;
    gDisplay.refreshPeriod = 1.0f / gDisplay.refreshHz;
}

void System_SetCopyFilter(CopyFilter type, float* custom) {
    if (type == COPYFILTER_None) {
        memcpy(baseFilterArray, noneFilterArray, 7);
    } else if (type == COPYFILTER_Interlaced) {
        memcpy(baseFilterArray, interlacedFilterArray, 7);
    } else if (type == COPYFILTER_Custom && custom) {
        // Weights are cut to whole numbers and the centre tap takes what is left of 64. For {0.25,
        // 0.5, 0.25}, a = 8, b = 10 and c = 8, so m = 64 - (16 + 30 + 16) = 2 and the taps become
        // 8, 8, 10, 12, 10, 8, 8, the same as the interlaced table.
        u8 a = (u8)(int)(32.0f * custom[0]);
        u8 b = (u8)(int)(20.0f * custom[1]);
        u8 c = (u8)(int)(32.0f * custom[2]);
        int m = 64 - ((u8)(2 * a) + (u8)(3 * b) + (u8)(2 * c));
        if (m < 0) m = 0;
        if (m > 64) m = 64;
        u8 taps[7] = {a, a, b, (u8)(b + m), b, c, c};
        memcpy(baseFilterArray, taps, 7);
    }
    // A custom request without weights leaves the base array as it was, but this copy still drops
    // any earlier brightness scaling.
    memcpy(gVerticalFilter, baseFilterArray, 7);
    SendFilter();
}

void System_SetBrightness(float scale) {
    for (int i = 0; i < 7; i++) {
        // Scaling starts from the base weights, so repeated calls do not build up: 22 at 0.5 gives
        // 11 each time.
        gVerticalFilter[i] = (u8)(int)((float)baseFilterArray[i] * scale);
        SendFilter();
    }
}

void System_SetDisplayRGB8(bool on) {
    if (on) {
        GXSetPixelFmt(GX_PF_RGB8_Z24, 0);
        GXSetDither(0);
        gDisplay.eGXPixelFmt = 0;
        gDisplay.bDither = 0;
    } else {
        GXSetPixelFmt(GX_PF_RGBA6_Z24, 0);
        GXSetDither(1);
        gDisplay.eGXPixelFmt = 1;
        gDisplay.bDither = 1;
    }
    QVView_Clear(3, QVVector4::zero, 0.0f, 0);
}

void System_SetDefaultGraphicsState() {
    static const GXMtx34 identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(identity, GX_PNMTX1);
    GXLoadNrmMtxImm(identity, GX_PNMTX1);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetLineWidth(6, 0);
    GXSetPointSize(4, 0);
    GXSetCullMode(GX_CULL_NONE);
    GXSetAlphaUpdate(1);
    GXSetDstAlpha(1, 63);
    GXPokeZMode(0, GX_ALWAYS, 1);
    GXPokeBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, 0, GX_PTIDENTITY);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, 0, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetChanCtrl(GX_COLOR1A1, 0, GX_SRC_REG, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{0, 0, 0, 0});
    GXSetNumTevStages(1);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetNumTexGens(1);
    const u32 formats[] = {GX_VTXFMT0, GX_VTXFMT1, GX_VTXFMT2, GX_VTXFMT4, GX_VTXFMT5};
    for (u32 format : formats) GPSetVertexFormat(format);
}

// Both must hold: the console's setting asks for progressive output and the video interface
// reports a connection that carries it.
bool System_IsProgressive() { return SCGetProgressiveMode() == 1 && VIGetDTVStatus() == 1; }
bool System_GetWideScreenPreference() { return SCGetAspectRatio() == SC_ASPECT_RATIO_16x9; }
bool System_IsWideScreenEnabled() { return SCGetAspectRatio() == SC_ASPECT_RATIO_16x9; }
void System_EnableWideScreenMode(bool) {}

QVZRequest* pQVZRequest_RequestList = nullptr;

namespace {

// The depth-read pool's own state.
struct ZRequestState {
    int count = 0;
    bool fromHeap = false;  // the pool came from the current heap, else the C library
};
ZRequestState sZRequests;

void* ZAlloc(int bytes) {
    void* p = sZRequests.fromHeap ? QVH_ALLOC(bytes, __FILE__, __LINE__) : malloc((size_t)bytes);
    if (p) memset(p, 0, (size_t)bytes);
    return p;
}

// Must see the same fromHeap value as ZAlloc did, or the block goes back to the wrong allocator.
void ZFree(void* p) {
    if (!p) return;
    if (sZRequests.fromHeap) QVH_FREE(p, __FILE__, __LINE__);
    else free(p);
}

}  // namespace

void QVZRequest_InitModule() {
    // The old pool goes first, while fromHeap still says where it came from.
    if (pQVZRequest_RequestList) QVZRequest_DeinitModule();
    int count = gQVDefaults.effects.maxZRequests;
    if (count <= 0) return;
    sZRequests.fromHeap = QVHeap::Current() != nullptr;
    pQVZRequest_RequestList = (QVZRequest*)ZAlloc((int)sizeof(QVZRequest) * count);
    if (!pQVZRequest_RequestList) return;
    sZRequests.count = count;
    // A buffer that could not be allocated stays null in its record, and ZFree skips it later.
    for (int i = 0; i < count; i++) pQVZRequest_RequestList[i].pBuffer = (u8*)ZAlloc(QVZREQUEST_BUFFER_SIZE);
}

void QVZRequest_DeinitModule() {
    if (!pQVZRequest_RequestList) return;
    // Buffers go before the list, because the pointers to them are stored in it.
    for (int i = 0; i < sZRequests.count; i++) ZFree(pQVZRequest_RequestList[i].pBuffer);
    ZFree(pQVZRequest_RequestList);
    pQVZRequest_RequestList = nullptr;
    sZRequests.count = 0;
}
