#pragma once
// Video interface: the display's retrace, black-out, gamma, TV format and the
// external frame buffer that the display shows.
//
// Headless runs have no screen: a retrace wait moves the fake clock on by one
// display period (which fires the alarms due in it) and runs the idle
// function, so that the disc-error watch gets its turn at a repeatable point.
// With --realtime the wait sleeps until the next period of the host clock.
#include "platform/OS.h"
#include "platform/Types.h"

// TV formats (VIGetTvFormat).
enum {
    VI_NTSC = 0,
    VI_PAL = 1,
    VI_MPAL = 2,
    VI_EURGB60 = 5,
};

// Scan modes; a render mode's TV mode is (format << 2) | scan mode.
enum {
    VI_INTERLACE = 0,
    VI_NON_INTERLACE = 1,
    VI_PROGRESSIVE = 2,
};
#define VI_TVMODE(format, scan) (((format) << 2) + (scan))

// Gamma settings; 10 is gamma 1.0.
enum {
    VI_GM_1_0 = 10,
};

struct GXRenderModeObj;

typedef void (*VIRetraceCallback)(u32 retraceCount);

void VIInit();
// Takes the render mode: TV mode and the external frame buffer's size.
void VIConfigure(const GXRenderModeObj* rm);
void VIWaitForRetrace();
void VISetBlack(BOOL black);
void VISetGamma(int gamma);
void VIFlush();
// The part of the frame buffer shown: origin and size in pixels.
void VIConfigurePan(u16 x, u16 y, u16 width, u16 height);
u32 VIGetTvFormat();
// 1 when a digital-TV (progressive) cable is attached.
u32 VIGetDTVStatus();
u32 VIGetRetraceCount();
VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback);

// The external frame buffer (YCbCr 4:2:2, two bytes a pixel, stored as
// Y0 Cb Y1 Cr words): the one VIConfigure sized, until the caller shows one of
// its own (at least as large) with VISetNextFrameBuffer; null before.
void VISetNextFrameBuffer(void* fb);
void* VIGetCurrentFrameBuffer();

// ---- host controls ------------------------------------------------------
struct VIHostState {
    bool black;
    int gamma;
    u32 flushes;
    u32 retraces;
    u16 pan[4];  // x, y, width, height
};
const VIHostState* VIHostGetState();
void VIHostSetTvFormat(u32 format);
void VIHostSetDTVStatus(u32 status);
// The frame buffer's width (pixels, rounded up to 16), height and size.
u32 VIHostFrameBufferWidth();
u32 VIHostFrameBufferHeight();
u32 VIHostFrameBufferSize();
// Luma of one pixel of the frame buffer shown (0 when out of range).
u8 VIHostFrameBufferLuma(u32 x, u32 y);
// One display period in ticks for the configured TV mode (1/50 s for PAL,
// 1/60 s otherwise).
OSTime VIHostRetracePeriod();
// Headless runs: called at each retrace before the clock moves on, to finish
// work that must be done by the next frame (the file module's queued reads).
void VIHostSetSettleHook(void (*hook)());
// Tests: back to the start-up state (NTSC, no cable, no frame buffer).
void VIHostReset();
