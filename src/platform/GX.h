#pragma once
// Graphics processor: a recorder of the calls the engine makes. Each call is
// kept as a typed command in a log that tests read back; a later step draws
// the log in software.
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
};

struct GXHostCommand {
    GXHostCommandType type;
    u32 a, b;      // SetPixelFmt: pixel and depth formats; SetDither, SetDrawSync: the value;
                   // SetCopyFilter: anti-aliasing flag and vertical-filter flag
    u8 filter[7];  // SetCopyFilter: the vertical filter taps
};

const std::vector<GXHostCommand>& GXHostLog();
void GXHostClearLog();
