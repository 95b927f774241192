#pragma once
// Software rasteriser behind the graphics stand-in (its host controls are in
// GXHost.h). The embedded frame buffer (colour and 24-bit depth, 640 by 528
// like the console's) receives every draw
// the command decoder finishes, against the state in force: vertex transform,
// lighting channels, texture-coordinate generation (with its second
// transforms and coordinates scaled by hand), clipping, viewport,
// scissor and culling; the texture-environment stages; alpha compare, depth,
// fog, blending or logic ops, destination alpha and the update masks. Copies
// clear it and move its pixels into textures (GXCopyTex) and into the external
// frame buffer the display shows (GXCopyDisp, YCbCr 4:2:2).
//
// Indirect texturing: each indirect stage samples its map, and each colour
// stage set indirect moves its coordinate by that texel (biased, through a
// loaded matrix and its scale), after wrapping it and adding the previous
// stage's. The dynamic matrices (scaled by the stage's own coordinate) are
// not drawn: a draw with a stage using one samples the direct coordinates.
// Draws with indirect stages take the lanes too, sampled stage by stage.
#include <vector>

#include "platform/GXHost.h"

#define GX_EFB_WIDTH 640u
#define GX_EFB_HEIGHT 528u

// Called by the graphics stand-in as the commands arrive.
void GXRaster_Draw(const GXHostState& s, const GXHostDraw& draw);
void GXRaster_CopyDisp(const GXHostState& s, void* dest, u8 clear);
void GXRaster_CopyTex(const GXHostState& s, void* dest, u8 clear);
// Texture images may have changed: each decoded texture is compared with its
// image and lookup table when next used, and decoded again if they differ.
void GXRaster_InvalidateTextures();
// Decoded textures whose image or lookup table is at `data` are decoded again.
void GXRaster_ForgetTextures(const void* data);
// The frame buffer back to black with far depth, no decoded textures, drawing on.
void GXRaster_Reset();
// Host time spent in draws and copies since the first call, in seconds (for
// the benches: the rasteriser's share of a frame); the first call starts the
// clock and answers 0, and until then draws are not timed.
double GXRaster_Seconds();
