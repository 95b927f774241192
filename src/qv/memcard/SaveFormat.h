#pragma once
// The save data file in flash memory ("Data%d"), as the memory-card layer
// writes and reads it and `qvtool save build` / `save dump` handle it.
//
// Byte order: big-endian, the console's (SaveGet32 / SavePut32).
//
//   0   4  payload size in bytes (signed)
//   4   4  header length: offset of the payload, QVMC_HEADER_SIZE (12) when written
//   8   4  CRC-32 (Crc_Calculate) of the whole padded file with these four
//          bytes taken as zero
//   12  .  the payload
//   ...    zero bytes up to the padded length: payload size + 12 rounded up
//          to a multiple of QVMC_FILE_ALIGN (32); the file is exactly that long
//
// A blank file (the other slots of a fresh save area, a deleted slot) is the
// padded length of zero bytes: size, header length and CRC all 0.
#include <cstring>

#include "platform/ByteOrder.h"
#include "qv/core/Crc.h"

#define QVMC_HEADER_SIZE 12
constexpr int QVMC_HEADER_PAYLOAD_SIZE = 0;
constexpr int QVMC_HEADER_LENGTH = 4;
constexpr int QVMC_HEADER_CRC = 8;
constexpr int QVMC_FILE_ALIGN = 32;

inline u32 SaveGet32(const void* image, int field) { return ReadBE32((const u8*)image + field); }
inline void SavePut32(void* image, int field, u32 v) { WriteBE32((u8*)image + field, v); }

// Frames `size` bytes of `data` as a data file in `image`, which holds
// `padded` bytes (the padded length of `size`). Returns the CRC it stored.
inline u32 SaveFormat_Frame(u8* image, int padded, const void* data, int size) {
    memset(image, 0, (size_t)padded);
    SavePut32(image, QVMC_HEADER_PAYLOAD_SIZE, (u32)size);
    SavePut32(image, QVMC_HEADER_LENGTH, QVMC_HEADER_SIZE);
    if (size > 0) memcpy(image + QVMC_HEADER_SIZE, data, (size_t)size);
    const u32 crc = Crc_Calculate(image, padded);
    SavePut32(image, QVMC_HEADER_CRC, crc);
    return crc;
}
