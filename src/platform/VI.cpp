#include "platform/VI.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/GX.h"
#include "platform/Host.h"

namespace {

VIHostState sState = {false, VI_GM_1_0, 0, 0, {0, 0, 0, 0}};
u32 sTvFormat = VI_NTSC;
u32 sDTVStatus = 0;
u32 sTvMode = VI_TVMODE(VI_NTSC, VI_INTERLACE);
VIRetraceCallback sPostRetrace = nullptr;
std::vector<u8> sFrameBuffer;
u32 sFbWidth = 0;
u32 sFbHeight = 0;
void* sNextFrameBuffer = nullptr;
std::chrono::steady_clock::time_point sLastRetrace;
bool sHaveLastRetrace = false;

}  // namespace

void VIInit() {}

void VIConfigure(const GXRenderModeObj* rm) {
    if (!rm) return;
    sTvMode = rm->viTVmode;
    sFbWidth = ((u32)rm->fbWidth + 15u) & ~15u;
    sFbHeight = rm->xfbHeight;
    sFrameBuffer.assign((size_t)sFbWidth * sFbHeight * 2, 0);
    // Black is Y 16, Cb/Cr 128.
    for (size_t i = 0; i + 3 < sFrameBuffer.size(); i += 4) {
        sFrameBuffer[i] = 16;
        sFrameBuffer[i + 1] = 128;
        sFrameBuffer[i + 2] = 16;
        sFrameBuffer[i + 3] = 128;
    }
    sNextFrameBuffer = sFrameBuffer.data();
}

OSTime VIHostRetracePeriod() {
    u32 format = sTvMode >> 2;
    return format == VI_PAL ? OS_TIMER_CLOCK / 50 : OS_TIMER_CLOCK / 60;
}

void VIWaitForRetrace() {
    if (OSHostIsRealtime()) {
        auto period = std::chrono::nanoseconds((long long)(VIHostRetracePeriod() * 8000 / (OS_TIMER_CLOCK / 125000)));
        auto now = std::chrono::steady_clock::now();
        if (!sHaveLastRetrace) sLastRetrace = now;
        auto next = sLastRetrace + period;
        if (next > now) std::this_thread::sleep_until(next);
        else next = now;
        sLastRetrace = next;
        sHaveLastRetrace = true;
        OSHostPumpAlarms();
    } else {
        OSHostAdvanceTime(VIHostRetracePeriod());
    }
    u32 count = ++sState.retraces;
    if (sPostRetrace) sPostRetrace(count);
    // A retrace waited for by the idle function itself is a frame shown while
    // the game stands still.
    if (OSHostInIdle()) Host_CountFrame();
    OSHostRunIdle();
}

void VISetBlack(BOOL black) { sState.black = black != FALSE; }
void VISetGamma(int gamma) { sState.gamma = gamma; }
void VIFlush() { sState.flushes++; }

void VIConfigurePan(u16 x, u16 y, u16 width, u16 height) {
    sState.pan[0] = x;
    sState.pan[1] = y;
    sState.pan[2] = width;
    sState.pan[3] = height;
}
u32 VIGetTvFormat() { return sTvFormat; }
u32 VIGetDTVStatus() { return sDTVStatus; }
u32 VIGetRetraceCount() { return sState.retraces; }

VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback) {
    VIRetraceCallback old = sPostRetrace;
    sPostRetrace = callback;
    return old;
}

void VISetNextFrameBuffer(void* fb) { sNextFrameBuffer = fb; }
void* VIGetCurrentFrameBuffer() { return sFrameBuffer.empty() ? nullptr : sNextFrameBuffer; }

const VIHostState* VIHostGetState() { return &sState; }
void VIHostSetTvFormat(u32 format) { sTvFormat = format; }
void VIHostSetDTVStatus(u32 status) { sDTVStatus = status; }
u32 VIHostFrameBufferWidth() { return sFbWidth; }
u32 VIHostFrameBufferHeight() { return sFbHeight; }
u32 VIHostFrameBufferSize() { return (u32)sFrameBuffer.size(); }

u8 VIHostFrameBufferLuma(u32 x, u32 y) {
    if (x >= sFbWidth || y >= sFbHeight) return 0;
    // Words are Y0 Cb Y1 Cr over two pixels.
    const u8* fb = (const u8*)VIGetCurrentFrameBuffer();
    size_t word = ((size_t)y * sFbWidth + (x & ~1u)) * 2;
    return fb[word + ((x & 1u) ? 2 : 0)];
}

void VIHostReset() {
    sState = {false, VI_GM_1_0, 0, 0, {0, 0, 0, 0}};
    sTvFormat = VI_NTSC;
    sDTVStatus = 0;
    sTvMode = VI_TVMODE(VI_NTSC, VI_INTERLACE);
    sPostRetrace = nullptr;
    sFrameBuffer.clear();
    sFbWidth = sFbHeight = 0;
    sNextFrameBuffer = nullptr;
    sHaveLastRetrace = false;
}
