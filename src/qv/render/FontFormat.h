#pragma once
// The two font files, shared by the engine's font loader (QVFont) and the
// font tools (`qvtool fnb`, `qvtool fnt`). All numbers are big-endian; both
// files are kept byte for byte as loaded and read through the helpers below.
//
// Template font "%s.FNB" (one file, any number of pages):
//   0x00  4  typeface name offset (NUL-terminated)
//   0x04  4  line height in texels (signed)
//   0x08  4  baseline in texels (signed; not used by layout)
//   0x0C  4  u per texel column (float)
//   0x10  4  v per texel row (float)
//   0x14  4  flags (FNB_FLAG_CHANNELS: glyphs share pages by colour channel)
//   0x18  4  page table offset: numPages words, each the offset of a page
//            material name (NUL-terminated, under 32 bytes)
//   0x1C  4  numPages (signed)
//   0x20  4  glyph table offset: numChars records of 12 bytes
//   0x24  4  numChars (signed)
//   0x28  4  mapping table offset: numBlocks words, each the offset of a
//            block of 512 big-endian 16-bit glyph indices, or 0 where no code
//            point of the block has a glyph
//   0x2C  4  numBlocks (signed)
//   0x30  4  code points per block (readers use 512 whatever it holds)
//   0x34  4  maxChar: code points from here up have no glyph of their own
// An offset counts from the start of the file; one of 0 or less is null.
//
// Glyph record (12 bytes): 0 id (u16), 2 x (u16), 4 y (u16), 6 width (u8),
// 7 height (u8), 8 xoffset (s8), 9 yoffset (s8), 10 xadvance (u8),
// 11 page_channel (page in the high four bits, channel mask in the low four).
//
// Page font "%s%d.fnt" (one file a page, 256 single-byte characters):
//   0x00  4  number of characters (not used)
//   0x04  4  material name offset (not used: the page material is "%s%d")
//   0x08  4  extra advance after every glyph (float)
//   0x0C  4  advance of a space (float)
//   0x10  4  aspect (float, not used)
//   0x14 12  reserved
//   0x20  4  character map offset (not used)
//   0x24  4  line height (float)
//   0x28  4  character table offset: 256 records of 32 bytes
// Character record (32 bytes): 0 vu1, 4 vu2 (not used), 8 u1, 12 v1, 16 u2,
// 20 v2 (floats: texture corners), 24 xMod (float: width and advance),
// 28 usedInThisFont (non-zero when the page has the glyph).
#include <cstddef>
#include <cstdint>

#include "platform/ByteOrder.h"

#define FNB_OFF_TYPEFACE 0x00
#define FNB_OFF_HEIGHT 0x04
#define FNB_OFF_BASELINE 0x08
#define FNB_OFF_SCALEX 0x0C
#define FNB_OFF_SCALEY 0x10
#define FNB_OFF_FLAGS 0x14
#define FNB_OFF_PAGES 0x18
#define FNB_OFF_NUM_PAGES 0x1C
#define FNB_OFF_CHARS 0x20
#define FNB_OFF_NUM_CHARS 0x24
#define FNB_OFF_MAPPING 0x28
#define FNB_OFF_NUM_BLOCKS 0x2C
#define FNB_OFF_BLOCK_SIZE 0x30
#define FNB_OFF_MAX_CHAR 0x34
#define FNB_HEADER_SIZE 0x38

#define FNB_CHAR_SIZE 12
#define FNB_CHAR_ID 0
#define FNB_CHAR_X 2
#define FNB_CHAR_Y 4
#define FNB_CHAR_WIDTH 6
#define FNB_CHAR_HEIGHT 7
#define FNB_CHAR_XOFFSET 8
#define FNB_CHAR_YOFFSET 9
#define FNB_CHAR_XADVANCE 10
#define FNB_CHAR_PAGE_CHANNEL 11

#define FNB_BLOCK_CHARS 512
#define FNB_BLOCK_SHIFT 9
#define FNB_BLOCK_BYTES (FNB_BLOCK_CHARS * 2)
// Decoded text reaches 0xFFFF at most: 128 blocks cover every code point.
#define FNB_MAX_BLOCKS 128
// The page index has four bits.
#define FNB_MAX_PAGES 16
#define FNB_FLAG_CHANNELS 0x1
// Page material names, terminator included, fit a resource name.
#define FONT_MATERIAL_NAME_SIZE 32

#define FNT_OFF_NUM_CHARS 0x00
#define FNT_OFF_MATERIAL_NAME 0x04
#define FNT_OFF_CHAR_SPACE 0x08
#define FNT_OFF_SPACE_SIZE 0x0C
#define FNT_OFF_ASPECT 0x10
#define FNT_OFF_RESERVED 0x14
#define FNT_OFF_CHARACTER_MAP 0x20
#define FNT_OFF_FONT_HEIGHT 0x24
#define FNT_OFF_CHARS 0x28
#define FNT_HEADER_SIZE 0x2C

#define FNT_CHAR_SIZE 32
#define FNT_CHAR_VU1 0
#define FNT_CHAR_VU2 4
#define FNT_CHAR_U1 8
#define FNT_CHAR_V1 12
#define FNT_CHAR_U2 16
#define FNT_CHAR_V2 20
#define FNT_CHAR_XMOD 24
#define FNT_CHAR_USED 28
#define FNT_NUM_CHARS 256
#define FNT_TABLE_BYTES (FNT_NUM_CHARS * FNT_CHAR_SIZE)

// A glyph record of a template font, as read from its 12 bytes.
struct QVFontChar {
    uint16_t id;
    uint16_t x, y;
    uint8_t width, height;
    int8_t xoffset, yoffset;
    uint8_t xadvance;
    uint8_t page_channel;
};

// A character record of a page font, as read from its 32 bytes.
struct CharInfo {
    int32_t vu1, vu2;
    float u1, v1, u2, v2;
    float xMod;
    int32_t usedInThisFont;
};

// The header of a template font, as read.
struct FnbHeader {
    int32_t typeface;
    int32_t height;
    int32_t baseline;
    float scalex, scaley;
    uint32_t flags;
    int32_t pages;
    int32_t numPages;
    int32_t chars;
    int32_t numChars;
    int32_t mapping;
    int32_t numBlocks;
    uint32_t blockSize;
    uint32_t maxChar;
};

// The header of a page font, as read.
struct FntHeader {
    int32_t nmbrOfChars;
    int32_t materialNameOffset;
    float charSpace;
    float sizeOfASpace;
    float aspect;
    uint32_t reserved[3];
    int32_t characterMap;
    float fontHeight;
    int32_t chars;
};

inline QVFontChar FnbReadChar(const uint8_t* p) {
    QVFontChar c;
    c.id = ReadBE16(p + FNB_CHAR_ID);
    c.x = ReadBE16(p + FNB_CHAR_X);
    c.y = ReadBE16(p + FNB_CHAR_Y);
    c.width = p[FNB_CHAR_WIDTH];
    c.height = p[FNB_CHAR_HEIGHT];
    c.xoffset = (int8_t)p[FNB_CHAR_XOFFSET];
    c.yoffset = (int8_t)p[FNB_CHAR_YOFFSET];
    c.xadvance = p[FNB_CHAR_XADVANCE];
    c.page_channel = p[FNB_CHAR_PAGE_CHANNEL];
    return c;
}

inline void FnbWriteChar(uint8_t* p, const QVFontChar& c) {
    WriteBE16(p + FNB_CHAR_ID, c.id);
    WriteBE16(p + FNB_CHAR_X, c.x);
    WriteBE16(p + FNB_CHAR_Y, c.y);
    p[FNB_CHAR_WIDTH] = c.width;
    p[FNB_CHAR_HEIGHT] = c.height;
    p[FNB_CHAR_XOFFSET] = (uint8_t)c.xoffset;
    p[FNB_CHAR_YOFFSET] = (uint8_t)c.yoffset;
    p[FNB_CHAR_XADVANCE] = c.xadvance;
    p[FNB_CHAR_PAGE_CHANNEL] = c.page_channel;
}

inline void FnbReadHeader(const uint8_t* p, FnbHeader* h) {
    h->typeface = (int32_t)ReadBE32(p + FNB_OFF_TYPEFACE);
    h->height = (int32_t)ReadBE32(p + FNB_OFF_HEIGHT);
    h->baseline = (int32_t)ReadBE32(p + FNB_OFF_BASELINE);
    h->scalex = ReadBEF32(p + FNB_OFF_SCALEX);
    h->scaley = ReadBEF32(p + FNB_OFF_SCALEY);
    h->flags = ReadBE32(p + FNB_OFF_FLAGS);
    h->pages = (int32_t)ReadBE32(p + FNB_OFF_PAGES);
    h->numPages = (int32_t)ReadBE32(p + FNB_OFF_NUM_PAGES);
    h->chars = (int32_t)ReadBE32(p + FNB_OFF_CHARS);
    h->numChars = (int32_t)ReadBE32(p + FNB_OFF_NUM_CHARS);
    h->mapping = (int32_t)ReadBE32(p + FNB_OFF_MAPPING);
    h->numBlocks = (int32_t)ReadBE32(p + FNB_OFF_NUM_BLOCKS);
    h->blockSize = ReadBE32(p + FNB_OFF_BLOCK_SIZE);
    h->maxChar = ReadBE32(p + FNB_OFF_MAX_CHAR);
}

inline void FnbWriteHeader(uint8_t* p, const FnbHeader& h) {
    WriteBE32(p + FNB_OFF_TYPEFACE, (uint32_t)h.typeface);
    WriteBE32(p + FNB_OFF_HEIGHT, (uint32_t)h.height);
    WriteBE32(p + FNB_OFF_BASELINE, (uint32_t)h.baseline);
    WriteBEF32(p + FNB_OFF_SCALEX, h.scalex);
    WriteBEF32(p + FNB_OFF_SCALEY, h.scaley);
    WriteBE32(p + FNB_OFF_FLAGS, h.flags);
    WriteBE32(p + FNB_OFF_PAGES, (uint32_t)h.pages);
    WriteBE32(p + FNB_OFF_NUM_PAGES, (uint32_t)h.numPages);
    WriteBE32(p + FNB_OFF_CHARS, (uint32_t)h.chars);
    WriteBE32(p + FNB_OFF_NUM_CHARS, (uint32_t)h.numChars);
    WriteBE32(p + FNB_OFF_MAPPING, (uint32_t)h.mapping);
    WriteBE32(p + FNB_OFF_NUM_BLOCKS, (uint32_t)h.numBlocks);
    WriteBE32(p + FNB_OFF_BLOCK_SIZE, h.blockSize);
    WriteBE32(p + FNB_OFF_MAX_CHAR, h.maxChar);
}

inline CharInfo FntReadChar(const uint8_t* p) {
    CharInfo c;
    c.vu1 = (int32_t)ReadBE32(p + FNT_CHAR_VU1);
    c.vu2 = (int32_t)ReadBE32(p + FNT_CHAR_VU2);
    c.u1 = ReadBEF32(p + FNT_CHAR_U1);
    c.v1 = ReadBEF32(p + FNT_CHAR_V1);
    c.u2 = ReadBEF32(p + FNT_CHAR_U2);
    c.v2 = ReadBEF32(p + FNT_CHAR_V2);
    c.xMod = ReadBEF32(p + FNT_CHAR_XMOD);
    c.usedInThisFont = (int32_t)ReadBE32(p + FNT_CHAR_USED);
    return c;
}

inline void FntWriteChar(uint8_t* p, const CharInfo& c) {
    WriteBE32(p + FNT_CHAR_VU1, (uint32_t)c.vu1);
    WriteBE32(p + FNT_CHAR_VU2, (uint32_t)c.vu2);
    WriteBEF32(p + FNT_CHAR_U1, c.u1);
    WriteBEF32(p + FNT_CHAR_V1, c.v1);
    WriteBEF32(p + FNT_CHAR_U2, c.u2);
    WriteBEF32(p + FNT_CHAR_V2, c.v2);
    WriteBEF32(p + FNT_CHAR_XMOD, c.xMod);
    WriteBE32(p + FNT_CHAR_USED, (uint32_t)c.usedInThisFont);
}

inline void FntReadHeader(const uint8_t* p, FntHeader* h) {
    h->nmbrOfChars = (int32_t)ReadBE32(p + FNT_OFF_NUM_CHARS);
    h->materialNameOffset = (int32_t)ReadBE32(p + FNT_OFF_MATERIAL_NAME);
    h->charSpace = ReadBEF32(p + FNT_OFF_CHAR_SPACE);
    h->sizeOfASpace = ReadBEF32(p + FNT_OFF_SPACE_SIZE);
    h->aspect = ReadBEF32(p + FNT_OFF_ASPECT);
    for (int i = 0; i < 3; i++) h->reserved[i] = ReadBE32(p + FNT_OFF_RESERVED + 4 * i);
    h->characterMap = (int32_t)ReadBE32(p + FNT_OFF_CHARACTER_MAP);
    h->fontHeight = ReadBEF32(p + FNT_OFF_FONT_HEIGHT);
    h->chars = (int32_t)ReadBE32(p + FNT_OFF_CHARS);
}

inline void FntWriteHeader(uint8_t* p, const FntHeader& h) {
    WriteBE32(p + FNT_OFF_NUM_CHARS, (uint32_t)h.nmbrOfChars);
    WriteBE32(p + FNT_OFF_MATERIAL_NAME, (uint32_t)h.materialNameOffset);
    WriteBEF32(p + FNT_OFF_CHAR_SPACE, h.charSpace);
    WriteBEF32(p + FNT_OFF_SPACE_SIZE, h.sizeOfASpace);
    WriteBEF32(p + FNT_OFF_ASPECT, h.aspect);
    for (int i = 0; i < 3; i++) WriteBE32(p + FNT_OFF_RESERVED + 4 * i, h.reserved[i]);
    WriteBE32(p + FNT_OFF_CHARACTER_MAP, (uint32_t)h.characterMap);
    WriteBEF32(p + FNT_OFF_FONT_HEIGHT, h.fontHeight);
    WriteBE32(p + FNT_OFF_CHARS, (uint32_t)h.chars);
}

// Checks a whole template font image: every offset inside the file, every
// count in range, every name terminated, every glyph's page below numPages
// and every mapped glyph index below numChars. Null when it is sound, else
// what is wrong; the header is read into *h when the file holds one.
const char* FnbCheck(const uint8_t* data, size_t size, FnbHeader* h);
// The same for a page font image.
const char* FntCheck(const uint8_t* data, size_t size, FntHeader* h);
// The NUL-terminated string at a checked offset of a template font, or null
// for an offset of 0 or less.
inline const char* FnbString(const uint8_t* data, int32_t offset) {
    return offset > 0 ? (const char*)data + offset : nullptr;
}
