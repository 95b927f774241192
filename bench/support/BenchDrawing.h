#pragma once
// What the menu and HUD benchmarks share: the thread's CPU clock (the
// machine is shared, so wall time would count other work too) and the
// drawing modules started once for a 640 by 480 display, over the two
// memories the game takes at start-up (at the host's default factor of 2).
// Header-only.
#include <time.h>

#include "platform/MEM.h"
#include "qv/render/GP.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "qv/system/Display.h"

inline double BenchThreadCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

inline void BenchStartDrawing() {
    static bool started = false;
    if (started) return;
    MEMHostInitArenas(2);
    gDisplay.displayWidth = 640;
    gDisplay.displayHeight = 480;
    GPInit(nullptr);
    QVView_InitModule();
    Texture::InitModule();
    started = true;
}
