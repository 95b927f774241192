/*
 * Turns pairs of 16-bit samples into bytes of two 4-bit codes, and back. Encode chooses each code
 * and then runs the decoder's own Step on it, so both directions move the predictor and step index
 * identically. A call loads that state from the caller's info and stores it at the end, which lets
 * a stream be split over several calls.
 */
#include "platform/WENC.h"

#include <cstring>

// A 4-bit IMA-style ADPCM: predictor and step index carried in the info.
namespace {

const s16 kSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
                        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
                        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
                        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
                        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
                        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
                        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by a code without its sign bit: small differences move one step size down, large ones up
// to eight entries up.
const s8 kIndex[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct State {
    s32 predictor;
    s32 index;
};

State Load(const WENCInfo* info, u32 flag) {
    State s = {0, 0};
    if (flag & WENC_FLAG_CONT) memcpy(&s, info->data, sizeof s);
    // Keeps the kSteps lookup in range whatever bytes the info held.
    if (s.index < 0 || s.index > 88) s.index = 0;
    return s;
}

void Store(WENCInfo* info, const State& s) {
    memset(info->data, 0, sizeof info->data);
    memcpy(info->data, &s, sizeof s);
}

// Applies a code to the state; returns the new sample.
s32 Step(State& s, int code) {
    s32 step = kSteps[s.index];
    // The eighth of a step is added even for code 0. With step 7, code 7 gives 0 + 7 + 3 + 1 = 11.
    s32 diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    s.predictor += (code & 8) ? -diff : diff;
    if (s.predictor > 32767) s.predictor = 32767;
    if (s.predictor < -32768) s.predictor = -32768;
    s.index += kIndex[code & 7];
    if (s.index < 0) s.index = 0;
    if (s.index > 88) s.index = 88;
    return s.predictor;
}

// Compares the difference with a whole, a half and a quarter step. From the cleared state, x = 10
// gives code 6: 10 - 7 leaves 3, 3 - 3 leaves 0.
int Encode(State& s, s32 x) {
    s32 step = kSteps[s.index];
    s32 diff = x - s.predictor;
    int code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    if (diff >= step) code |= 4, diff -= step;
    if (diff >= step >> 1) code |= 2, diff -= step >> 1;
    if (diff >= step >> 2) code |= 1;
    // Follows the decoded value rather than x, so rounding errors do not build up between the two
    // sides.
    Step(s, code);
    return code;
}

}  // namespace

s32 WENCGetEncodeData(WENCInfo* info, u32 flag, const s16* pcmData, s32 samples, u8* adpcmData) {
    if (!info || !pcmData || !adpcmData || samples <= 0) return 0;
    State s = Load(info, flag);
    s32 bytes = 0;
    // An odd last sample is left out: 5 samples give 2 bytes.
    for (s32 i = 0; i + 1 < samples; i += 2) {
        int hi = Encode(s, pcmData[i]);
        int lo = Encode(s, pcmData[i + 1]);
        adpcmData[bytes++] = (u8)((hi << 4) | lo);
    }
    Store(info, s);
    return bytes;
}

s32 WENCHostDecode(WENCInfo* info, u32 flag, const u8* adpcmData, s32 samples, s16* pcmData) {
    if (!info || !pcmData || !adpcmData || samples <= 0) return 0;
    State s = Load(info, flag);
    s32 n = 0;
    for (s32 i = 0; i + 1 < samples; i += 2) {
        pcmData[n++] = (s16)Step(s, adpcmData[i / 2] >> 4);
        pcmData[n++] = (s16)Step(s, adpcmData[i / 2] & 15);
    }
    Store(info, s);
    return n;
}
