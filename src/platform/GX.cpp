#include "platform/GX.h"

#include <cstring>

#include "platform/Host.h"
#include "platform/VI.h"

namespace {

// The graphics module's state.
struct GXState {
    GXHostCommandLog log;
    u16 drawSyncToken = 0;
};
GXState sGX;

void Record(const GXHostCommand& c) { sGX.log.Add(c); }

void Cmd(GXHostCommandType type, u32 a = 0, u32 b = 0, u32 c = 0, u32 d = 0, u32 e = 0, u32 f = 0) {
    GXHostCommand cmd = {};
    cmd.type = type;
    cmd.a = a;
    cmd.b = b;
    cmd.c = c;
    cmd.d = d;
    cmd.e = e;
    cmd.f = f;
    Record(cmd);
}

void MtxCmd(GXHostCommandType type, const GXMtx34 m, u32 id, int columns) {
    GXHostCommand cmd = {};
    cmd.type = type;
    cmd.a = id;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < columns; c++) cmd.mtx[r][c] = m[r][c];
    Record(cmd);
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
    GXHostCommand c = {};
    c.type = GXCMD_SetCopyFilter;
    c.a = aa;
    c.b = vf;
    if (vf && vfilter) memcpy(c.filter, vfilter, 7);
    Record(c);
}

void GXSetPixelFmt(u32 pixFmt, u32 zFmt) { Cmd(GXCMD_SetPixelFmt, pixFmt, zFmt); }
void GXSetDither(u8 dither) { Cmd(GXCMD_SetDither, dither); }

void GXSetDrawSync(u16 token) {
    Cmd(GXCMD_SetDrawSync, token);
    sGX.drawSyncToken = token;
    Host_CountFrame();
}

u16 GXReadDrawSync() { return sGX.drawSyncToken; }
void GXDrawDone() { Cmd(GXCMD_DrawDone); }


void GXLoadPosMtxImm(const GXMtx34 m, u32 id) { MtxCmd(GXCMD_LoadPosMtx, m, id, 4); }
void GXLoadNrmMtxImm(const GXMtx34 m, u32 id) { MtxCmd(GXCMD_LoadNrmMtx, m, id, 3); }
void GXSetCurrentMtx(u32 id) { Cmd(GXCMD_SetCurrentMtx, id); }
void GXSetLineWidth(u8 width, u32 texOffsets) { Cmd(GXCMD_SetLineWidth, width, texOffsets); }
void GXSetPointSize(u8 size, u32 texOffsets) { Cmd(GXCMD_SetPointSize, size, texOffsets); }
void GXSetCullMode(u32 mode) { Cmd(GXCMD_SetCullMode, mode); }
void GXSetAlphaUpdate(u8 on) { Cmd(GXCMD_SetAlphaUpdate, on); }
void GXSetDstAlpha(u8 on, u8 alpha) { Cmd(GXCMD_SetDstAlpha, on, alpha); }
void GXPokeZMode(u8 compare, u32 func, u8 update) { Cmd(GXCMD_PokeZMode, compare, func, update); }
void GXPokeBlendMode(u32 mode, u32 srcFactor, u32 dstFactor, u32 logicOp) {
    Cmd(GXCMD_PokeBlendMode, mode, srcFactor, dstFactor, logicOp);
}
void GXSetTexCoordGen2(u32 dst, u32 func, u32 src, u32 mtx, u8 normalise, u32 postMtx) {
    Cmd(GXCMD_SetTexCoordGen, dst, func, src, mtx, normalise, postMtx);
}
void GXSetNumChans(u8 count) { Cmd(GXCMD_SetNumChans, count); }
void GXSetChanCtrl(u32 chan, u8 lighting, u32 ambSrc, u32 matSrc, u32 lightMask, u32 diffFn, u32 attnFn) {
    Cmd(GXCMD_SetChanCtrl, chan, lighting, ambSrc, matSrc, lightMask, diffFn);
}
void GXSetChanAmbColor(u32 chan, GXColor colour) {
    Cmd(GXCMD_SetChanAmbColor, chan, (u32)colour.r << 24 | (u32)colour.g << 16 | (u32)colour.b << 8 | colour.a);
}
void GXSetNumTevStages(u8 count) { Cmd(GXCMD_SetNumTevStages, count); }
void GXSetTevOp(u32 stage, u32 mode) { Cmd(GXCMD_SetTevOp, stage, mode); }
void GXSetNumTexGens(u8 count) { Cmd(GXCMD_SetNumTexGens, count); }
void GXSetVtxAttrFmt(u32 format, u32 attr, u32 count, u32 type, u8 frac) {
    Cmd(GXCMD_SetVtxAttrFmt, format, attr, count, type, frac);
}

void GXHostCommandLog::Add(const GXHostCommand& c) {
    if (ring_.size() < GX_HOST_LOG_SIZE) {
        ring_.push_back(c);
        return;
    }
    ring_[oldest_] = c;
    oldest_ = (oldest_ + 1) % ring_.size();
}

void GXHostCommandLog::Clear() {
    ring_.clear();
    oldest_ = 0;
}

const GXHostCommandLog& GXHostLog() { return sGX.log; }
void GXHostClearLog() { sGX.log.Clear(); }
