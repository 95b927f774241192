#pragma once
// Globals of the frame loop that modules below the system folder read: the
// power and reset flags, the frame time and counters, and the display record
// shared by the frame loop and the renderer. The frame loop and the display
// set-up in the system folder write them.
#include "platform/Types.h"

extern bool gSystemPowerOff;  // the power button was pressed
extern bool gSystemReset;     // the reset button was pressed
extern float gUpdateTimeDelta;  // seconds, the frame time of the current update
extern int gFrameCounter;       // completed updates
extern int gDrawCounter;        // completed draws

struct Display {
    int mode;
    int bufferMode;
    float refreshHz;
    float refreshPeriod;  // seconds, 1/refreshHz after a display-mode change
    int displayWidth;
    int displayHeight;
    int displayBufferHeight;
    int displayBufferSize;
    int displayWidthP2;
    int displayHeightP2;
    int drawWidth;
    int drawHeight;
    int drawBufferHeight;
    int drawBufferSize;
    int drawWidthP2;
    int drawHeightP2;
    int pixFmt;
    int bufferAddr[3];
    int zBufferAddr;
    int zBufferPixFmt;
    int zRequestAddr;
    int textureAddr;
    float horizOffset;
    float vertOffset;
    float orthoWidth;
    float orthoHeight;
    int eGXPixelFmt;  // 0 RGB8 without alpha, 1 RGBA6
    u8 bDither;
};

extern Display gDisplay;
