#include <cstring>

#include "platform/GX.h"
#include "platform/SC.h"
#include "platform/VI.h"
#include "qv/math/QVVector4.h"
#include "qv/render/GP.h"
#include "qv/render/QVView.h"
#include "qv/system/Display.h"

Display gDisplay = {1, 0, 60.0f, 1.0f / 60.0f};

u8 baseFilterArray[7];
u8 gVerticalFilter[7];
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
        u8 a = (u8)(int)(32.0f * custom[0]);
        u8 b = (u8)(int)(20.0f * custom[1]);
        u8 c = (u8)(int)(32.0f * custom[2]);
        int m = 64 - ((u8)(2 * a) + (u8)(3 * b) + (u8)(2 * c));
        if (m < 0) m = 0;
        if (m > 64) m = 64;
        u8 taps[7] = {a, a, b, (u8)(b + m), b, c, c};
        memcpy(baseFilterArray, taps, 7);
    }
    memcpy(gVerticalFilter, baseFilterArray, 7);
    SendFilter();
}

void System_SetBrightness(float scale) {
    for (int i = 0; i < 7; i++) {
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

bool System_IsProgressive() { return SCGetProgressiveMode() == 1 && VIGetDTVStatus() == 1; }
bool System_GetWideScreenPreference() { return SCGetAspectRatio() == SC_ASPECT_RATIO_16x9; }
bool System_IsWideScreenEnabled() { return SCGetAspectRatio() == SC_ASPECT_RATIO_16x9; }
void System_EnableWideScreenMode(bool) {}
