#pragma once
// The engine's sine and cosine: a polynomial pair for QVSinCos and a
// half-period table for _table_sinf, so that per-frame rotation and wave code
// avoids the C library. Angles are radians.

// sin(k * pi / 1024) for k = 0 to 1024: one half period, both ends included.
extern const float _sinTable[1025];

// Sine into *s and cosine into *c; accurate to single precision for |a| below
// 65535 * pi / 4.
void QVSinCos(float a, float* s, float* c);

// Sine by linear interpolation in _sinTable.
float _table_sinf(float a);

// a wrapped into [0, 2 pi).
float NormaliseAngle(float a);
