#pragma once
// The texture palette file (.tpl), as TPLBind reads it and `qvtool tpl build`
// writes it: a list of images.
//
// Byte order: big-endian (TplGet16/32, TplPut16/32).
//
// Header, TPL_HEADER_SIZE (8) bytes:
//   0   4  magic "QTPL"
//   4   4  image count (at most TPL_MAX_IMAGES)
// Descriptors, TPL_DESCRIPTOR_SIZE (16) bytes each, one per image:
//   0   2  width
//   2   2  height
//   4   4  format (TPL_FORMAT_RGB5A3)
//   8   4  offset of the image data from the file's start
//   12  4  size of the image data (TPLImageSize of format, width and height)
// Image data, each block starting on a TPL_DATA_ALIGN (32) byte boundary.
// RGB5A3: 16 bits per texel in tiles of 4 by 4 texels, tiles left to right
// and top to bottom, the console's layout.
#include "platform/ByteOrder.h"

#define TPL_FORMAT_RGB5A3 5
#define TPL_HEADER_SIZE 8
#define TPL_DESCRIPTOR_SIZE 16
#define TPL_MAX_IMAGES 1024

constexpr int TPL_HEADER_MAGIC = 0;
constexpr int TPL_HEADER_COUNT = 4;
constexpr int TPL_IMAGE_WIDTH = 0;
constexpr int TPL_IMAGE_HEIGHT = 2;
constexpr int TPL_IMAGE_FORMAT = 4;
constexpr int TPL_IMAGE_OFFSET = 8;
constexpr int TPL_IMAGE_SIZE = 12;
constexpr int TPL_DATA_ALIGN = 32;
constexpr int TPL_TILE_SIDE = 4;

constexpr u8 TPL_MAGIC[4] = {'Q', 'T', 'P', 'L'};

inline u16 TplGet16(const void* record, int field) { return ReadBE16((const u8*)record + field); }
inline u32 TplGet32(const void* record, int field) { return ReadBE32((const u8*)record + field); }
inline void TplPut16(void* record, int field, u16 v) { WriteBE16((u8*)record + field, v); }
inline void TplPut32(void* record, int field, u32 v) { WriteBE32((u8*)record + field, v); }
