#pragma once
// The music stream (.mus), as the music player reads it and `qvtool mus
// build` writes it.
//
// Byte order: big-endian, as the console reads it (WsbGet16/32, WsbPut16/32).
//
// Header, MUS_HEADER_SIZE (128) bytes:
//   0   4  identifier, "MUS1" as the tool writes it; not read
//   4   4  samples per channel before padding; not read
//   8   4  loop start: file offset at which the repeated part begins
//   12  4  loop length in bytes; loop start + loop length ends the music data
//   16 46  left channel decoder state, laid out as in a sound bank (WsbFormat.h)
//   62 46  right channel decoder state
//   108 20 not read (zero)
//
// Music data from MUS_HEADER_SIZE on, in blocks of MUS_BLOCK_SIZE (65,536)
// bytes: MUS_HALF_SIZE (32,768) bytes of left-channel ADPCM followed by as
// many of right-channel ADPCM. Played at 32,000 samples per second. A piece
// loops without a seam only when its data ends on a block boundary and its
// loop length is a whole number of blocks; the tool pads to whole blocks and
// loops the whole piece.
#include "qv/sound/WsbFormat.h"

constexpr int MUS_HEADER_SIZE = 128;
constexpr int MUS_HEADER_IDENT = 0;
constexpr int MUS_HEADER_SAMPLES = 4;
constexpr int MUS_HEADER_LOOP_START = 8;
constexpr int MUS_HEADER_LOOP_LENGTH = 12;
constexpr int MUS_HEADER_LEFT_ADPCM = 16;
constexpr int MUS_HEADER_RIGHT_ADPCM = MUS_HEADER_LEFT_ADPCM + ADPCM_STATE_SIZE;  // 62

constexpr int MUS_HALF_SIZE = 32768;
constexpr int MUS_BLOCK_SIZE = 2 * MUS_HALF_SIZE;

constexpr char MUS_IDENT[4] = {'M', 'U', 'S', '1'};
