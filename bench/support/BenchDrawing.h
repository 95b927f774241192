#pragma once
// What the menu and HUD benchmarks share: the thread's CPU clock (the
// machine is shared, so wall time would count other work too) and the
// drawing modules started once for a 640 by 480 display. Header-only.
#include <time.h>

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
    gDisplay.displayWidth = 640;
    gDisplay.displayHeight = 480;
    GPInit(nullptr);
    QVView_InitModule();
    Texture::InitModule();
    started = true;
}
