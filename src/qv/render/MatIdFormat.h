#pragma once
// The material-ID table "[_lastupdate_].tmp": a flat array of records with no
// header, the file holding whole records only. A record is the ID's name (1 to
// 63 characters, NUL-terminated inside its 64 bytes) and, in its last byte,
// the index of the ID's bit in a 32-bit material mask. Names are matched
// without regard to case; the first record of a name wins. A record whose bit
// index does not fit the mask gives no mask; the others keep theirs.
#include <cstddef>
#include <cstdint>

#define MATID_FILE_NAME "[_lastupdate_].tmp"
#define MATID_RECORD_SIZE 65
#define MATID_NAME_SIZE 64
#define MATID_BIT_OFFSET 64
// Bits a mask holds; a record's bit index is below this.
#define MATID_MASK_BITS 32

// Checks a whole table image of `size` bytes: at least one record, whole
// records only, every name non-empty and ended inside its 64 bytes. False
// with *why saying what is wrong (and which record) otherwise. The engine's
// loader and the tool's dump share it.
bool MatId_CheckTable(const uint8_t* data, size_t size, const char** why);
// For record `index` (from 0) of a checked table: what is wrong with its bit
// index when it does not fit the mask (the record then gives no mask), or
// null when it fits.
const char* MatId_CheckBit(const uint8_t* data, size_t index);
