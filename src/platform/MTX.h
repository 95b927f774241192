#pragma once
// The console's matrix library: 3 by 4 matrices (Mtx) and 4 by 4 projections
// (Mtx44) that multiply column vectors (M × v), the translation in the fourth
// column. Cameras look down −z; projections map view depth −near .. −far to
// the graphics processor's clip depth.
#include "platform/GX.h"

struct Vec {
    f32 x, y, z;
};

void MTXIdentity(Mtx m);
void MTXCopy(const Mtx src, Mtx dst);
// ab = a × b (b applied first); ab may be a or b.
void MTXConcat(const Mtx a, const Mtx b, Mtx ab);
// Inverse of the affine matrix; 0 when it is singular (inv left alone), else 1.
u32 MTXInverse(const Mtx m, Mtx inv);
void MTXTranspose(const Mtx src, Mtx dst);
void MTXMultVec(const Mtx m, const Vec* src, Vec* dst);
void MTX44Identity(Mtx44 m);
void MTX44Copy(const Mtx44 src, Mtx44 dst);

// Perspective projection: fovY the full vertical angle in degrees.
void C_MTXPerspective(Mtx44 m, f32 fovY, f32 aspect, f32 nearZ, f32 farZ);
// Orthographic projection of the box top..bottom, left..right, near..far.
void C_MTXOrtho(Mtx44 m, f32 top, f32 bottom, f32 left, f32 right, f32 nearZ, f32 farZ);
// The same as the paired-single versions of the console.
#define MTXPerspective C_MTXPerspective
#define MTXOrtho C_MTXOrtho
