#pragma once
// Screenshots (--screenshot=DIR): at each retrace, the frame the display shows
// is written as DIR/frameNNNNNN.png, numbered by the frame count of
// Host_FrameCount, once per frame and only every Nth frame with
// --screenshot-every=N. Headless runs give the same files every time.
#include <string>
#include <vector>

#include "platform/Types.h"

// Called by the video interface as a retrace begins, and as the last frame
// of a --frames=N run ends (before the power-off blacks the display out).
void Screenshot_OnRetrace();
// The picture the display shows now as RGBA8 (black while blacked out);
// false before the display is configured.
bool Screenshot_Capture(std::vector<u8>* rgba, u32* width, u32* height);
// Tests: forget the last frame written.
void Screenshot_HostReset();
