#pragma once
// Screenshots (--screenshot=DIR): at each retrace, the frame the display shows
// is written as DIR/frameNNNNNN.png, numbered by the frame count of
// Host_FrameCount, once per frame and only every Nth frame with
// --screenshot-every=N, or only the listed frames with --screenshot-at=N,N,...
// Headless runs give the same files every time. With --draw-kept the
// rasteriser draws only the kept frames and the two before each (what those
// copy to textures or leave in the frame buffer is then as in a run that
// draws every frame): the run's game is the same, quicker, and its other
// frames show whatever was drawn last.
#include <string>
#include <vector>

#include "platform/Types.h"

// Called by the video interface as a retrace begins, and as the last frame
// of a --frames=N run ends (before the power-off blacks the display out).
void Screenshot_OnRetrace();
// The picture the display shows now as RGBA8 (black while blacked out);
// false before the display is configured.
bool Screenshot_Capture(std::vector<u8>* rgba, u32* width, u32* height);
// Whether frame `frame` (as Host_FrameCount numbers it) is written.
bool Screenshot_Kept(long frame);
// Whether the rasteriser draws the frame now being drawn (always, unless
// --draw-kept leaves it out).
bool Screenshot_Draws();
// Tests: forget the last frame written.
void Screenshot_HostReset();
