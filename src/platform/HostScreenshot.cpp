/*
 * Turns the frame buffer on display into numbered PNG files. A retrace first checks that the frame
 * is new and kept, then copies the picture out as RGBA8 and passes it to HostPng_Write. The state
 * in sShots stops a frame from being handled twice and ends the attempts after a failed write. The
 * same test for kept frames also tells the rasteriser which frames need drawing.
 */
#include "platform/HostScreenshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/GXRaster.h"
#include "platform/Host.h"
#include "platform/HostPng.h"
#include "platform/VI.h"

namespace {

struct ScreenshotState {
    // Starts at -1 so that frame 0 counts as new.
    long lastFrame = -1;
    bool failed = false;  // reported once; no further frames are tried
};
ScreenshotState sShots;

}  // namespace

bool Screenshot_Capture(std::vector<u8>* rgba, u32* width, u32* height) {
    const u8* fb = (const u8*)VIGetCurrentFrameBuffer();
    u32 w = VIHostFrameBufferWidth(), h = VIHostFrameBufferHeight();
    if (!fb || w == 0 || h == 0) return false;
    // The cast makes the product size_t rather than 32 bits wide. The zero fill also provides the
    // black used below.
    rgba->assign((size_t)w * h * 4, 0);
    if (VIHostGetState()->black) {
        // Only alpha is still missing from opaque black: bytes 3, 7, 11 and so on.
        for (size_t i = 3; i < rgba->size(); i += 4) (*rgba)[i] = 255;
    } else {
        GXHostYuvToRgba(fb, w, h, w * 2, rgba->data());
    }
    *width = w;
    *height = h;
    return true;
}

bool Screenshot_Kept(long frame) {
    if (gHostOptions.screenshot.empty()) return false;
    // Asked for every draw: a plain walk of the (short) list.
    const std::vector<long>& at = gHostOptions.screenshotAt;
    const size_t n = at.size();
    // With an interval of 3, frames 0, 3 and 6 are kept; the interval must not be 0.
    if (n == 0) return frame % gHostOptions.screenshotEvery == 0;
    const long* p = at.data();
    for (size_t i = 0; i < n; i++)
        if (p[i] == frame) return true;
    return false;
}

bool Screenshot_Draws() {
    if (!gHostOptions.drawKept) return true;
    // The frame being drawn is counted as its drawing ends.
    const long frame = Host_FrameCount() + 1;
    // If only frame 10 is kept, frames 8, 9 and 10 pass.
    return Screenshot_Kept(frame) || Screenshot_Kept(frame + 1) || Screenshot_Kept(frame + 2);
}

void Screenshot_OnRetrace() {
    const std::string& dir = gHostOptions.screenshot;
    if (dir.empty() || sShots.failed) return;
    long frame = Host_FrameCount();
    if (frame == sShots.lastFrame) return;
    // Noted before the test for kept frames, so further retraces of a skipped frame return early
    // too.
    sShots.lastFrame = frame;
    if (!Screenshot_Kept(frame)) return;
    std::vector<u8> rgba;
    u32 w, h;
    if (!Screenshot_Capture(&rgba, &w, &h)) return;
    // A folder that already exists is fine; mkdir makes only the last part of the path.
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        fprintf(stderr, "screenshot: cannot make %s: %s\n", dir.c_str(), strerror(errno));
        sShots.failed = true;
        return;
    }
    char name[32];
    snprintf(name, sizeof name, "/frame%06ld.png", frame);
    std::string error;
    if (!HostPng_Write((dir + name).c_str(), rgba.data(), w, h, &error)) {
        fprintf(stderr, "screenshot: %s\n", error.c_str());
        sShots.failed = true;
    }
}

void Screenshot_HostReset() { sShots = ScreenshotState{}; }
