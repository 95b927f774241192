#pragma once
// The compiled ini file (.bni), as QVIni reads it and `qvtool ini compile`
// writes it.
//
// Byte order: big-endian throughout (BniGet16/32, BniPut16/32).
//
// Header, QVINI_HEADER_SIZE (68) bytes; the table offsets count from byte 68:
//   0   8  identifier, "QVBNI" and three NULs as the compiler writes it; not read
//   8   4  format version (1); not read
//   12  4  size of the whole image; not read
//   16 20  zero
//   36  4  N: number of line records, terminator records included
//   40  4  size of the string block; not read
//   44  4  offset of the string block
//   48  4  offset of the value index array
//   52  4  offset of the section hash table
//   56  4  entries of the section hash table (0: no table)
//   60  4  offset of the sorted section index
//   64  4  entries of the sorted section index (the number of sections)
//
// Line records, QVINI_LINE_SIZE (16) bytes each, record i at 68 + 16 * i:
//   0   2  value count (signed); -1 (QVINI_TERMINATOR) ends a block
//   2   2  section name, string offset; QVINI_NONE when the line opens no section
//   4   2  field name, string offset; QVINI_NONE for none
//   6   2  index of the line's first value in the value index array
//   8   2  record index of the first line of the nested block; QVINI_NONE for none
//   10  2  mask text, string offset; QVINI_NONE for none
//   12  4  zero in the file; the loader puts the owning ini's handle there
//
// String offsets count QVINI_STRING_UNIT (4) byte units from the string
// block's start; each string is NUL-terminated. The value index array, the
// hash table and the sorted index are arrays of 16-bit entries: string
// offsets of the values; record indices of section lines (QVINI_NONE for an
// empty bucket); record indices of section lines sorted by name ignoring case.
#include "platform/ByteOrder.h"

constexpr int QVINI_HEADER_SIZE = 68;
constexpr int QVINI_HEADER_IDENT = 0;
constexpr int QVINI_HEADER_VERSION = 8;
constexpr int QVINI_HEADER_IMAGE_SIZE = 12;
constexpr int QVINI_HEADER_LINE_COUNT = 36;
constexpr int QVINI_HEADER_STRINGS_SIZE = 40;
constexpr int QVINI_HEADER_STRINGS = 44;
constexpr int QVINI_HEADER_VALUES = 48;
constexpr int QVINI_HEADER_HASH = 52;
constexpr int QVINI_HEADER_HASH_COUNT = 56;
constexpr int QVINI_HEADER_SORTED = 60;
constexpr int QVINI_HEADER_SORTED_COUNT = 64;

constexpr int QVINI_LINE_SIZE = 16;
constexpr int QVINI_LINE_DATA_COUNT = 0;
constexpr int QVINI_LINE_SECTION_NAME = 2;
constexpr int QVINI_LINE_FIELD_NAME = 4;
constexpr int QVINI_LINE_DATA_ENTRIES = 6;
constexpr int QVINI_LINE_SUB_LINE = 8;
constexpr int QVINI_LINE_MASK_NAME = 10;

// An absent string, nested block or hash bucket.
constexpr int QVINI_NONE = 0xFFFF;
// Value count of a terminator record.
constexpr int QVINI_TERMINATOR = -1;
constexpr int QVINI_STRING_UNIT = 4;
// Size of each entry of the value index, hash table and sorted index.
constexpr int QVINI_INDEX_ENTRY_SIZE = 2;

constexpr char QVINI_IDENT[8] = {'Q', 'V', 'B', 'N', 'I', 0, 0, 0};
constexpr unsigned QVINI_VERSION = 1;

inline u16 BniGet16(const void* p, int field) { return ReadBE16((const u8*)p + field); }
inline u32 BniGet32(const void* p, int field) { return ReadBE32((const u8*)p + field); }
inline void BniPut16(void* p, int field, u16 v) { WriteBE16((u8*)p + field, v); }
inline void BniPut32(void* p, int field, u32 v) { WriteBE32((u8*)p + field, v); }
