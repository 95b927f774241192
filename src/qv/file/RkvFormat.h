#pragma once
// The archive file (.rkv, also a package's .bpk), as the engine reads it and
// `qvtool rkv` writes it. An archive may begin anywhere inside another file
// (a nested archive); every offset below counts from the archive's start.
//
// Byte order: little-endian throughout (RkvGet32 / RkvPut32).
//
// Header, RKV_HEADER_SIZE (128) bytes:
//   0   4  identifier, "RKV2" as the packer writes it; not read
//   4   4  number of entries
//   8   4  size of the names block in bytes
//   12  8  two reserved words (zero)
//   20  4  offset of the table of contents (128: straight after the header)
//   24  4  size of the table of contents: the entries and the names block
//   28 16  eight reserved 16-bit words (zero)
//   44 84  not read (zero)
//
// Table of contents: the entries, RKV_ENTRY_SIZE (20) bytes each, sorted by
// name ignoring case (bytes compared unsigned after folding A-Z to a-z),
// then the names block of NUL-terminated names.
//   0   4  offset of the name in the names block (signed)
//   4   4  not read (zero)
//   8   4  size of the file in bytes (signed)
//   12  4  offset of the file's data (top bit set: the entry counts as absent)
//   16  4  content stamp: with the size, tells whether two entries hold the
//          same file (the packer stores the CRC-32 of the data)
//
// The files' data follows the table; the packer starts each on a 32-byte
// boundary.
#include "platform/ByteOrder.h"

constexpr int RKV_HEADER_SIZE = 128;
constexpr int RKV_HEADER_IDENT = 0;
constexpr int RKV_HEADER_COUNT = 4;
constexpr int RKV_HEADER_NAMES_SIZE = 8;
constexpr int RKV_HEADER_TOC_OFFSET = 20;
constexpr int RKV_HEADER_TOC_SIZE = 24;

constexpr int RKV_ENTRY_SIZE = 20;
constexpr int RKV_ENTRY_NAME_OFFSET = 0;
constexpr int RKV_ENTRY_FILE_SIZE = 8;
constexpr int RKV_ENTRY_DATA_OFFSET = 12;
constexpr int RKV_ENTRY_STAMP = 16;

// The identifier the packer writes.
constexpr char RKV_IDENT[4] = {'R', 'K', 'V', '2'};
// Data offsets the packer aligns to.
constexpr unsigned RKV_DATA_ALIGN = 32;

inline u32 RkvGet32(const void* record, int field) { return ReadLE32((const u8*)record + field); }
inline void RkvPut32(void* record, int field, u32 v) { WriteLE32((u8*)record + field, v); }
