#pragma once
// The material-ID table "[_lastupdate_].tmp": a flat array of records with no
// header, as many as whole records fit in the file. A record is the ID's name
// (NUL-terminated unless it fills all 64 bytes) and the index of the ID's bit
// in a material mask. Names are matched without regard to case; the first
// record of a name wins.
#define MATID_FILE_NAME "[_lastupdate_].tmp"
#define MATID_RECORD_SIZE 65
#define MATID_NAME_SIZE 64
#define MATID_BIT_OFFSET 64
// Bits a mask holds; a record's index from here up gives no bit.
#define MATID_MASK_BITS 32
