#pragma once
// The translation table (.loc, one per language), as the translation module
// reads it and `qvtool loc compile` writes it.
//
// Byte order: big-endian (LocGet32 / LocPut32).
//
//   0   4  number of items
//   4   .  the items, LOC_ITEM_SIZE (12) bytes each:
//            0  4  offset of the key from the file's start
//            4  4  link: zero in the file; the next item of the hash bucket at run time
//            8  4  offset of the value from the file's start
//   ...    the NUL-terminated keys and values, after the items (the compiler
//          writes each key followed by its value and pads the file to a
//          multiple of 4 bytes)
//
// Of two items with the same key (compared ignoring case) the later one is
// found; the compiler refuses such duplicates.
#include "platform/ByteOrder.h"

constexpr int LOC_HEADER_SIZE = 4;
constexpr int LOC_HEADER_COUNT = 0;

constexpr int LOC_ITEM_SIZE = 12;
constexpr int LOC_ITEM_KEY = 0;
constexpr int LOC_ITEM_LINK = 4;
constexpr int LOC_ITEM_VALUE = 8;

inline u32 LocGet32(const void* record, int field) { return ReadBE32((const u8*)record + field); }
inline void LocPut32(void* record, int field, u32 v) { WriteBE32((u8*)record + field, v); }
