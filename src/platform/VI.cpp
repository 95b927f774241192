/*
 * Models the video output around one shared record, sVI. VIConfigure sets the mode and builds a
 * black frame buffer, and VIWaitForRetrace is the frame step that lets time pass. Each step takes
 * the screenshot hook first, then moves the clock, counts the retrace, and calls the post-retrace
 * callback and the idle function. The length of a step follows the configured tvMode, not the
 * tvFormat that VIGetTvFormat reports.
 */
#include "platform/VI.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/GX.h"
#include "platform/Host.h"
#include "platform/HostScreenshot.h"

namespace {

// The module's own state.
struct VIModuleState {
    VIHostState state = {false, VI_GM_1_0, 0, 0, {0, 0, 0, 0}};
    u32 tvFormat = VI_NTSC;
    u32 dtvStatus = 0;
    u32 tvMode = VI_TVMODE(VI_NTSC, VI_INTERLACE);
    VIRetraceCallback postRetrace = nullptr;
    void (*settle)() = nullptr;
    std::vector<u8> frameBuffer;
    u32 fbWidth = 0;
    u32 fbHeight = 0;
    // Points into frameBuffer after VIConfigure, or at whatever the caller last passed to
    // VISetNextFrameBuffer; never freed here.
    void* nextFrameBuffer = nullptr;
    std::chrono::steady_clock::time_point lastRetrace;
    bool haveLastRetrace = false;
};
VIModuleState sVI;

}  // namespace

void VIInit() {}

void VIConfigure(const GXRenderModeObj* rm) {
    if (!rm) return;
    sVI.tvMode = rm->viTVmode;
    // Rounds the width up to a multiple of 16: 640 stays 640, 650 becomes 656.
    sVI.fbWidth = ((u32)rm->fbWidth + 15u) & ~15u;
    sVI.fbHeight = rm->xfbHeight;
    sVI.frameBuffer.assign((size_t)sVI.fbWidth * sVI.fbHeight * 2, 0);
    // Black is Y 16, Cb/Cr 128.
    for (size_t i = 0; i + 3 < sVI.frameBuffer.size(); i += 4) {
        sVI.frameBuffer[i] = 16;
        sVI.frameBuffer[i + 1] = 128;
        sVI.frameBuffer[i + 2] = 16;
        sVI.frameBuffer[i + 3] = 128;
    }
    // Set after the assign, which may move the storage and leave earlier pointers into it stale.
    sVI.nextFrameBuffer = sVI.frameBuffer.data();
}

OSTime VIHostRetracePeriod() {
    // Dropping the two low bits of the mode leaves the format. PAL gives 1215000 ticks, the rest
    // 1012500.
    u32 format = sVI.tvMode >> 2;
    return format == VI_PAL ? OS_TIMER_CLOCK / 50 : OS_TIMER_CLOCK / 60;
}

void VIWaitForRetrace() {
    // What the display shows during this retrace.
    Screenshot_OnRetrace();
    if (OSHostIsRealtime()) {
        // Ticks to nanoseconds, multiplying first to keep precision: 1012500 * 8000 / 486 is
        // 16666666.
        auto period = std::chrono::nanoseconds((long long)(VIHostRetracePeriod() * 8000 / (OS_TIMER_CLOCK / 125000)));
        auto now = std::chrono::steady_clock::now();
        if (!sVI.haveLastRetrace) sVI.lastRetrace = now;
        // Each deadline counts from the previous deadline, not from the wake-up, so late wake-ups
        // do not add up. A deadline already past restarts the rhythm at now instead of rushing
        // through missed frames.
        auto next = sVI.lastRetrace + period;
        if (next > now) std::this_thread::sleep_until(next);
        else next = now;
        sVI.lastRetrace = next;
        sVI.haveLastRetrace = true;
        OSHostPumpAlarms();
    } else {
        // Runs before the clock moves, so ahead of the alarms this step makes due.
        if (sVI.settle) sVI.settle();
        OSHostAdvanceTime(VIHostRetracePeriod());
    }
    // Counted before the callback, which therefore sees the same number as VIGetRetraceCount.
    u32 count = ++sVI.state.retraces;
    if (sVI.postRetrace) sVI.postRetrace(count);
    // A retrace waited for by the idle function itself is a frame shown while
    // the game stands still.
    if (OSHostInIdle()) Host_CountFrame();
    OSHostRunIdle();
}

void VIHostSetSettleHook(void (*hook)()) { sVI.settle = hook; }

void VISetBlack(BOOL black) { sVI.state.black = black != FALSE; }
void VISetGamma(int gamma) { sVI.state.gamma = gamma; }
void VIFlush() { sVI.state.flushes++; }

void VIConfigurePan(u16 x, u16 y, u16 width, u16 height) {
    sVI.state.pan[0] = x;
    sVI.state.pan[1] = y;
    sVI.state.pan[2] = width;
    sVI.state.pan[3] = height;
}
u32 VIGetTvFormat() { return sVI.tvFormat; }
u32 VIGetDTVStatus() { return sVI.dtvStatus; }
u32 VIGetRetraceCount() { return sVI.state.retraces; }

VIRetraceCallback VISetPostRetraceCallback(VIRetraceCallback callback) {
    VIRetraceCallback old = sVI.postRetrace;
    sVI.postRetrace = callback;
    return old;
}

void VISetNextFrameBuffer(void* fb) { sVI.nextFrameBuffer = fb; }
// Stays null until VIConfigure has made a buffer, even if a next buffer was set.
void* VIGetCurrentFrameBuffer() { return sVI.frameBuffer.empty() ? nullptr : sVI.nextFrameBuffer; }

const VIHostState* VIHostGetState() { return &sVI.state; }
void VIHostSetTvFormat(u32 format) { sVI.tvFormat = format; }
void VIHostSetDTVStatus(u32 status) { sVI.dtvStatus = status; }
u32 VIHostFrameBufferWidth() { return sVI.fbWidth; }
u32 VIHostFrameBufferHeight() { return sVI.fbHeight; }
u32 VIHostFrameBufferSize() { return (u32)sVI.frameBuffer.size(); }

u8 VIHostFrameBufferLuma(u32 x, u32 y) {
    if (x >= sVI.fbWidth || y >= sVI.fbHeight) return 0;
    // Words are Y0 Cb Y1 Cr over two pixels.
    const u8* fb = (const u8*)VIGetCurrentFrameBuffer();
    // Two pixels share four bytes: x 5 on row 0 belongs to the pair at 4, so word is 8 and its
    // luma is byte 10.
    size_t word = ((size_t)y * sVI.fbWidth + (x & ~1u)) * 2;
    return fb[word + ((x & 1u) ? 2 : 0)];
}

void VIHostReset() {
    sVI.state = {false, VI_GM_1_0, 0, 0, {0, 0, 0, 0}};
    sVI.tvFormat = VI_NTSC;
    sVI.dtvStatus = 0;
    sVI.tvMode = VI_TVMODE(VI_NTSC, VI_INTERLACE);
    sVI.postRetrace = nullptr;
    sVI.frameBuffer.clear();
    sVI.fbWidth = sVI.fbHeight = 0;
    sVI.nextFrameBuffer = nullptr;
    // Makes the next realtime wait last one full period from its own start.
    sVI.haveLastRetrace = false;
}
