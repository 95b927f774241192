#pragma once
// What the processor reads back of an RGBA8 image a frame-buffer copy made
// (the console's 4 by 4 tiles of 64 bytes: sixteen alpha-red pairs, then
// sixteen green-blue pairs), so that a pass whose texels are black, or that
// finds no texel of a mark, can be left out or narrowed.
#include "platform/Types.h"

// The rectangle of whole tiles holding every texel of the w by h image whose
// colour is not black: box = x, y, width, height in texels. False, with an
// empty box, when every texel is black.
bool QVTexelBounds_Colour(void* image, int w, int h, int box[4]);
// Whether a texel of the w by h image has the alpha `alpha`.
bool QVTexelBounds_HasAlpha(void* image, int w, int h, u8 alpha);
// The rectangle of whole tiles holding every texel of the w by h image of one
// byte a texel (the console's 8 by 4 tiles of 32 bytes, as an A8 or I8 copy
// makes it) that has any of `bits` set: box as above. False, with an empty
// box, when no texel has.
bool QVTexelBounds_Bits8(void* image, int w, int h, u8 bits, int box[4]);
