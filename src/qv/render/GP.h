#pragma once
// The graphics back end: start-up of the graphics processor, video and
// frame buffers, the end of each frame, and the renderer's current state.
#include "platform/GX.h"

// The renderer's current-state record.
struct QVRenderState {
    s32 words[32];
};
extern QVRenderState gRenderState;

// Takes the render mode (null: the console's default for its TV format).
void GPInit(GXRenderModeObj* mode);
const GXRenderModeObj* GPGetRenderModeObj();
// Ends the frame's drawing, waits for it and for the retrace, and shows it.
void GPDoneRender();
