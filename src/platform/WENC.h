#pragma once
// Remote-speaker encoder: 16-bit samples to 4-bit ADPCM, two samples a byte.
#include "platform/Types.h"

#define WENC_FLAG_FIRST 0x00000000u
#define WENC_FLAG_CONT 0x00000001u

struct WENCInfo {
    u8 data[32];
};

// Encodes `samples` samples (even) into samples / 2 bytes; returns the
// number of bytes written. WENC_FLAG_FIRST starts a new stream from `info`
// cleared; WENC_FLAG_CONT continues from the state in `info`.
s32 WENCGetEncodeData(WENCInfo* info, u32 flag, const s16* pcmData, s32 samples, u8* adpcmData);

// Host: the matching decoder, for tests.
s32 WENCHostDecode(WENCInfo* info, u32 flag, const u8* adpcmData, s32 samples, s16* pcmData);
