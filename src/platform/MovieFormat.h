#pragma once
// The movie container ("video/%s.bik" on the disc), as the codec stand-in
// (Bink.cpp) reads it and `qvtool movie build` writes it.
//
// Byte order: little-endian (MovieGet16/32, MoviePut16/32).
//
// Header, BINK_HEADER_SIZE (48) bytes:
//   0   4  magic "QMOV"
//   4   4  version (MOVIE_VERSION, 1)
//   8   2  width             10  2  height (1 to BINK_MAX_SIDE each)
//   12  4  frame count
//   16  4  frame rate numerator      20  4  denominator
//   24  4  flags (MOVIE_FLAG_ALPHA: an alpha plane follows each frame)
//   28  4  sound sample rate (0: no sound)
//   32  4  sound channels (1 or 2)
//   36  4  offset of the sound
//   40  4  sound bytes (16-bit little-endian samples, interleaved)
//   44  4  offset of the first frame
//
// Frames follow one another, each the planes Y (width x height), cR and cB
// ((width+1)/2 x (height+1)/2) and, when flagged, A (width x height): one
// byte per sample, rows without padding.
#include "platform/ByteOrder.h"

#define BINK_MAX_SIDE 1024
#define BINK_HEADER_SIZE 48

constexpr int MOVIE_HEADER_MAGIC = 0;
constexpr int MOVIE_HEADER_VERSION = 4;
constexpr int MOVIE_HEADER_WIDTH = 8;
constexpr int MOVIE_HEADER_HEIGHT = 10;
constexpr int MOVIE_HEADER_FRAMES = 12;
constexpr int MOVIE_HEADER_RATE = 16;
constexpr int MOVIE_HEADER_RATE_DIV = 20;
constexpr int MOVIE_HEADER_FLAGS = 24;
constexpr int MOVIE_HEADER_SOUND_RATE = 28;
constexpr int MOVIE_HEADER_SOUND_CHANNELS = 32;
constexpr int MOVIE_HEADER_SOUND_OFFSET = 36;
constexpr int MOVIE_HEADER_SOUND_BYTES = 40;
constexpr int MOVIE_HEADER_FIRST_FRAME = 44;

constexpr u8 MOVIE_MAGIC[4] = {'Q', 'M', 'O', 'V'};
constexpr u32 MOVIE_VERSION = 1;
constexpr u32 MOVIE_FLAG_ALPHA = 1;

inline u16 MovieGet16(const void* header, int field) { return ReadLE16((const u8*)header + field); }
inline u32 MovieGet32(const void* header, int field) { return ReadLE32((const u8*)header + field); }
inline void MoviePut16(void* header, int field, u16 v) { WriteLE16((u8*)header + field, v); }
inline void MoviePut32(void* header, int field, u32 v) { WriteLE32((u8*)header + field, v); }
