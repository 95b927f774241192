#pragma once
// Software rasteriser behind the graphics stand-in. The embedded frame buffer
// (colour and 24-bit depth, 640 by 528 like the console's) receives every draw
// the command decoder finishes, against the state in force: vertex transform,
// lighting channels, texture-coordinate generation (with its second
// transforms and coordinates scaled by hand), clipping, viewport,
// scissor and culling; the texture-environment stages; alpha compare, depth,
// fog, blending or logic ops, destination alpha and the update masks. Copies
// clear it and move its pixels into textures (GXCopyTex) and into the external
// frame buffer the display shows (GXCopyDisp, YCbCr 4:2:2).
//
// Indirect texturing is not drawn: stages set indirect sample their direct
// coordinate.
#include <vector>

#include "platform/GX.h"

#define GX_EFB_WIDTH 640u
#define GX_EFB_HEIGHT 528u

// Called by the graphics stand-in as the commands arrive.
void GXRaster_Draw(const GXHostState& s, const GXHostDraw& draw);
void GXRaster_CopyDisp(const GXHostState& s, void* dest, u8 clear);
void GXRaster_CopyTex(const GXHostState& s, void* dest, u8 clear);
// Texture images may have changed: decoded textures are decoded again.
void GXRaster_InvalidateTextures();
// Decoded textures whose image or lookup table is at `data` are decoded again.
void GXRaster_ForgetTextures(const void* data);
// The frame buffer back to black with far depth, no decoded textures, drawing on.
void GXRaster_Reset();

// ---- host controls -----------------------------------------------------------
// Tests that record thousands of draws and look at no pixel turn drawing off;
// copies still write the external frame buffer. GXHostReset turns it back on.
void GXHostSetRaster(bool on);
bool GXHostRasterOn();
// How many pixels the common cases draw at a time: 0 draws every pixel
// through the general path, 4, 8 and 16 take the four-, eight- and
// sixteen-lane paths (8 where the processor has AVX2, 16 where it also has
// AVX-512; otherwise the widest it has). All give the same pixels; tests
// compare them. GXHostReset goes back to the widest.
void GXHostSetRasterLanes(int lanes);
// One pixel of the embedded frame buffer as stored (RGBA8, alpha 255 in the
// formats without alpha) and its depth; false outside the buffer.
bool GXHostReadEfb(u32 x, u32 y, u8 rgba[4], u32* depth);
// A rectangle of colour, RGBA8 rows top first (pixels outside read as black).
std::vector<u8> GXHostReadEfbRect(u32 left, u32 top, u32 width, u32 height);

// The external frame buffer's YCbCr 4:2:2 words (Y0 Cb Y1 Cr) to RGBA8 and back.
void GXHostYuvToRgba(const u8* yuv, u32 width, u32 height, u32 strideBytes, u8* rgba);
void GXHostRgbaPairToYuv(const u8* p0, const u8* p1, u8 out[4]);
