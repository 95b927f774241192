#include "platform/GX.h"

#include <cstring>

#include "platform/Host.h"
#include "platform/VI.h"

namespace {

std::vector<GXHostCommand> sLog;
u16 sDrawSyncToken = 0;

// The log keeps the most recent commands only, so a long run stays small.
const size_t kMaxLog = 1u << 16;

void Record(const GXHostCommand& c) {
    if (sLog.size() >= kMaxLog) sLog.erase(sLog.begin(), sLog.begin() + kMaxLog / 2);
    sLog.push_back(c);
}

GXRenderModeObj MakeMode(u32 tvMode, u16 xfbHeight, bool progressive) {
    GXRenderModeObj m = {};
    m.viTVmode = tvMode;
    m.fbWidth = 640;
    m.efbHeight = 480;
    m.xfbHeight = xfbHeight;
    m.viWidth = 640;
    m.viHeight = xfbHeight;
    m.viXOrigin = 40;
    m.viYOrigin = 0;
    m.aa = 0;
    for (int i = 0; i < 12; i++) m.sample_pattern[i][0] = m.sample_pattern[i][1] = 6;
    static const u8 interlaced[7] = {8, 8, 10, 12, 10, 8, 8};
    static const u8 none[7] = {0, 0, 21, 22, 21, 0, 0};
    memcpy(m.vfilter, progressive ? none : interlaced, 7);
    return m;
}

}  // namespace

const GXRenderModeObj* GXHostRenderMode(u32 tvFormat, bool progressive) {
    static const GXRenderModeObj ntscInt = MakeMode(VI_TVMODE(VI_NTSC, VI_INTERLACE), 480, false);
    static const GXRenderModeObj ntscProg = MakeMode(VI_TVMODE(VI_NTSC, VI_PROGRESSIVE), 480, true);
    static const GXRenderModeObj palInt = MakeMode(VI_TVMODE(VI_PAL, VI_INTERLACE), 574, false);
    static const GXRenderModeObj eurgbInt = MakeMode(VI_TVMODE(VI_EURGB60, VI_INTERLACE), 480, false);
    static const GXRenderModeObj eurgbProg = MakeMode(VI_TVMODE(VI_EURGB60, VI_PROGRESSIVE), 480, true);
    switch (tvFormat) {
        case VI_PAL:
            return &palInt;
        case VI_EURGB60:
            return progressive ? &eurgbProg : &eurgbInt;
        default:
            return progressive ? &ntscProg : &ntscInt;
    }
}

void GXSetCopyFilter(u8 aa, const u8 samplePattern[12][2], u8 vf, const u8 vfilter[7]) {
    GXHostCommand c = {GXCMD_SetCopyFilter, aa, vf, {}};
    if (vf && vfilter) memcpy(c.filter, vfilter, 7);
    Record(c);
}

void GXSetPixelFmt(u32 pixFmt, u32 zFmt) { Record({GXCMD_SetPixelFmt, pixFmt, zFmt, {}}); }
void GXSetDither(u8 dither) { Record({GXCMD_SetDither, dither, 0, {}}); }

void GXSetDrawSync(u16 token) {
    Record({GXCMD_SetDrawSync, token, 0, {}});
    sDrawSyncToken = token;
    Host_CountFrame();
}

u16 GXReadDrawSync() { return sDrawSyncToken; }
void GXDrawDone() { Record({GXCMD_DrawDone, 0, 0, {}}); }

const std::vector<GXHostCommand>& GXHostLog() { return sLog; }
void GXHostClearLog() { sLog.clear(); }
