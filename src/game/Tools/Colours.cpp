/*
 * Defines the shared opaque RGBA constants; the header's extern declarations give these const
 * objects the linkage other files need.
 */
#include "game/Tools/Colours.h"

const QVVector4 vColorWhite(0.917f, 0.917f, 0.917f, 1.0f);
const QVVector4 vColorBlack(0.0625f, 0.0625f, 0.0625f, 1.0f);
const QVVector4 vColorRed(1.0f, 0.0f, 0.0f, 1.0f);
const QVVector4 vColorGreen(0.0f, 1.0f, 0.0f, 1.0f);
const QVVector4 vColorBlue(0.0f, 0.0f, 1.0f, 1.0f);
const QVVector4 vColourPurple(1.0f, 0.0f, 1.0f, 1.0f);
