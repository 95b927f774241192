#include "platform/MEM.h"
#include "platform/SC.h"
#include "platform/VI.h"
#include "qv/core/Debug.h"
#include "qv/render/GP.h"

QVRenderState gRenderState;

namespace {
const GXRenderModeObj* sMode = nullptr;
}

// Until the renderer lands: the render mode, video and the external frame
// buffer, so that the display and the disc-error text have somewhere to go.
void GPInit(GXRenderModeObj* mode) {
    PLACEHOLDER();
    VIInit();
    sMode = mode ? mode : GXHostRenderMode(VIGetTvFormat(), SCGetProgressiveMode() == 1 && VIGetDTVStatus() == 1);
    VIConfigure(sMode);
    VISetBlack(FALSE);
}

const GXRenderModeObj* GPGetRenderModeObj() {
    PLACEHOLDER();
    return sMode;
}

// Until the renderer lands: wait for drawing and the retrace, nothing drawn.
void GPDoneRender() {
    PLACEHOLDER();
    GXDrawDone();
    VIFlush();
    VIWaitForRetrace();
}
