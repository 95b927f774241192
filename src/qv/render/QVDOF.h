#pragma once
// Depth-of-field captures: a quarter-size picture and depth capture and two
// further reduced levels, all in the fixed effect buffers of the graphics
// start-up. Started only when the engine settings enable it.
#include "platform/GX.h"

class Texture;

#define QVDOF_BLUR_OFFSET 307200u   // the 160 by 120 level in the effect buffer
#define QVDOF_BLEND_OFFSET 384000u  // the 80 by 60 level, right after it

struct QVDOFModule {
    bool bInitialised;
    Texture* pCaptureTexture;   // "dofCaputre": 320 by 240 RGBA8 over the effect buffer
    Texture* pZCaptureTexture;  // "dofZCaputre": 320 by 240 over the depth capture buffer
    void* blurTexData;
    GXTexObj blurTexObj;
    void* blendTexData;
    GXTexObj blendTexObj;
};
extern QVDOFModule gQVDOF;

void QVDOF_InitModule();
void QVDOF_DeinitModule();
