#pragma once
// A small bitmap font that draws straight into the external frame buffer,
// for the texts shown while the game's own renderer stands still.
#include "platform/Types.h"

struct XFColor {
    u8 y, cb, cr;
};

// White, yellow, cyan, green, magenta, red, blue, black.
extern const XFColor XFcolor[8];
// 72 glyphs of 10 rows: characters 32 to 95, then É à á é è ó ö ú. Bits 31,
// 27, ..., 3 of a row are its 8 pixels from left to right.
extern const u32 XFontBitmap[72][10];

void XFONTInit(unsigned long width, unsigned long size);
void XFONTSetFrameBuffer(void* fb);
void XFONTSetFgColor(unsigned long index);
void XFONTClearScreen(unsigned long index);
void XFONTPrintf(short column, short row, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Draws text from the cell (column, row): a column is 16 pixels, a row 16
// lines. Advances *column past the text.
void XFONTputString(short* column, short* row, const char* text, const u32 (*bitmap)[10]);
