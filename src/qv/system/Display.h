#pragma once
// The display record shared by the frame loop and the renderer, the display
// mode, the vertical copy filter and the brightness built on it, the pixel
// format and the wide-screen and progressive-scan queries.
#include "platform/Types.h"
#include "qv/core/FrameGlobals.h"


enum CopyFilter {
    COPYFILTER_None = 0,        // progressive output
    COPYFILTER_Interlaced = 1,
    COPYFILTER_Custom = 2,      // three weights
};

extern u8 baseFilterArray[7];
extern u8 gVerticalFilter[7];
extern const u8 noneFilterArray[7];
extern const u8 interlacedFilterArray[7];

void System_SetDisplayMode(int mode, int width, int height, int, int);
void System_SetCopyFilter(CopyFilter type, float* custom);
void System_SetBrightness(float scale);
void System_SetDisplayRGB8(bool on);
bool System_IsProgressive();
bool System_GetWideScreenPreference();
bool System_IsWideScreenEnabled();
void System_EnableWideScreenMode(bool on);
// The graphics processor's default state and the vertex formats, set once at
// start-up.
void System_SetDefaultGraphicsState();

// The depth-read requests: a pool of gQVDefaults.effects.maxZRequests
// records, each with its own zero-filled 256-byte buffer. The world creates
// it when it starts and frees it when it ends.
#define QVZREQUEST_BUFFER_SIZE 256
struct QVZRequest {
    float position[3];
    float value;
    u8 flag;
    u8* pBuffer;
};
extern QVZRequest* pQVZRequest_RequestList;
void QVZRequest_InitModule();
void QVZRequest_DeinitModule();
