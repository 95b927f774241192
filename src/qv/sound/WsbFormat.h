#pragma once
// The sound bank (.wsb), as the sound module reads it and `qvtool wsb build`
// writes it, and the ADPCM decoder state that banks and music streams share.
//
// Byte order: big-endian, as the console reads it (WsbGet16/32, WsbPut16/32).
//
// Header, WSB_HEADER_SIZE (16) bytes:
//   0   4  magic SOUND_BANK_MAGIC ("SB02", compared as one 32-bit number)
//   4   4  number of sound entries
//   8   4  length of the whole file
//   12  4  reserved (zero; copied, never read)
//
// Entries, WSB_ENTRY_SIZE (96) bytes each, sorted by name ignoring case
// (bytes compared unsigned after folding A-Z to a-z):
//   0  32  name, NUL-terminated, 1 to 31 characters
//   32  4  offset of the sample data from the file's start
//   36  4  length of the sample data in bytes
//   40  4  number of samples
//   44  2  sample rate in samples per second
//   46  1  loop flag (non-zero: the sound loops)
//   47  1  padding
//   48 46  decoder state (below)
//   94  2  padding
//
// The sample block follows the entries at WSB_HEADER_SIZE + WSB_ENTRY_SIZE *
// count and runs to the end of the file; each sound's data starts a multiple
// of WSB_SAMPLE_ALIGN bytes into it. Samples are the console's 4-bit ADPCM:
// frames of ADPCM_FRAME_BYTES (8) bytes, a header byte (predictor and scale)
// followed by ADPCM_FRAME_SAMPLES (14) 4-bit samples.
//
// Decoder state, ADPCM_STATE_SIZE (46) bytes, 16-bit fields:
//   0  32  16 predictor coefficients (signed; eight pairs, 11-bit fixed point)
//   32  2  gain
//   34  2  initial predictor and scale
//   36  2  initial history sample 1 (signed)
//   38  2  initial history sample 2 (signed)
//   40  2  loop predictor and scale
//   42  2  loop history sample 1 (signed)
//   44  2  loop history sample 2 (signed)
#include "platform/ByteOrder.h"

#define SOUND_BANK_MAGIC 0x53423032u  // "SB02"

constexpr int WSB_HEADER_SIZE = 16;
constexpr int WSB_HEADER_MAGIC = 0;
constexpr int WSB_HEADER_COUNT = 4;
constexpr int WSB_HEADER_SIZE_FIELD = 8;
constexpr int WSB_HEADER_RESERVED = 12;

constexpr int WSB_ENTRY_SIZE = 96;
constexpr int WSB_ENTRY_NAME = 0;
constexpr int WSB_ENTRY_NAME_SIZE = 32;
constexpr int WSB_ENTRY_DATA_OFFSET = 32;
constexpr int WSB_ENTRY_DATA_LENGTH = 36;
constexpr int WSB_ENTRY_SAMPLE_COUNT = 40;
constexpr int WSB_ENTRY_SAMPLE_RATE = 44;
constexpr int WSB_ENTRY_LOOP = 46;
constexpr int WSB_ENTRY_ADPCM = 48;

constexpr int WSB_SAMPLE_ALIGN = 8;

constexpr int ADPCM_STATE_SIZE = 46;
constexpr int ADPCM_STATE_COEFS = 0;
constexpr int ADPCM_STATE_COEF_COUNT = 16;
constexpr int ADPCM_STATE_GAIN = 32;
constexpr int ADPCM_STATE_PRED_SCALE = 34;
constexpr int ADPCM_STATE_YN1 = 36;
constexpr int ADPCM_STATE_YN2 = 38;
constexpr int ADPCM_STATE_LOOP_PRED_SCALE = 40;
constexpr int ADPCM_STATE_LOOP_YN1 = 42;
constexpr int ADPCM_STATE_LOOP_YN2 = 44;

constexpr int ADPCM_FRAME_BYTES = 8;
constexpr int ADPCM_FRAME_SAMPLES = 14;

inline u16 WsbGet16(const void* record, int field) { return ReadBE16((const u8*)record + field); }
inline u32 WsbGet32(const void* record, int field) { return ReadBE32((const u8*)record + field); }
inline void WsbPut16(void* record, int field, u16 v) { WriteBE16((u8*)record + field, v); }
inline void WsbPut32(void* record, int field, u32 v) { WriteBE32((u8*)record + field, v); }
// Coefficient i of a decoder state.
inline int AdpcmCoef(int i) { return ADPCM_STATE_COEFS + 2 * i; }
