#pragma once
// The program's named colours (RGBA). White and black are not pure: the HUD
// and the effects draw with these softened values.
#include "qv/math/QVVector4.h"

extern const QVVector4 vColorWhite;
extern const QVVector4 vColorBlack;
extern const QVVector4 vColorRed;
extern const QVVector4 vColorGreen;
extern const QVVector4 vColorBlue;
extern const QVVector4 vColourPurple;
