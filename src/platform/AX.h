#pragma once
// Voice library: a software audio processor. Voices decode the console's
// 4-bit ADPCM from the audio memory window, resample it with linear
// interpolation and are mixed every audio frame (96 stereo samples at
// 32 kHz, 3 ms) into the output, the auxiliary bus A and the remote-speaker
// mixes. Sample addresses are in 4-bit units, counted from the start of the
// audio memory window (AXHostSetMemory), never host pointers.
//
// Audio advances with the system clock: AXInitEx registers a periodic alarm
// of one audio frame, so that headless runs hear exactly what the fake clock
// says has passed. Every callback runs under the interrupt lock.
#include "platform/Types.h"

#define AX_MAX_VOICES 96
#define AX_PRIORITY_FREE 0
#define AX_PRIORITY_MIN 1
#define AX_PRIORITY_MAX 31

#define AX_SAMPLE_RATE 32000
#define AX_SAMPLES_PER_FRAME 96
#define AX_RMT_SAMPLE_RATE 6000
#define AX_RMT_SAMPLES_PER_FRAME 18
#define AX_MAX_REMOTES 4

#define AX_PB_STATE_STOP 0
#define AX_PB_STATE_RUN 1

#define AX_PB_TYPE_NORMAL 0
#define AX_PB_TYPE_STREAM 1

#define AX_PB_FORMAT_ADPCM 0

#define AXPBADDR_LOOP_OFF 0
#define AXPBADDR_LOOP_ON 1

#define AX_SRC_TYPE_NONE 0
#define AX_SRC_TYPE_LINEAR 1

#define AX_PB_REMOTE_OFF 0
#define AX_PB_REMOTE_ON 1

#define AX_MODE_STEREO 0
#define AX_MODE_SURROUND 1
#define AX_MODE_DPL2 2

// Sample addressing, in 4-bit units. Every 8-byte ADPCM frame holds a header
// byte (predictor index in bits 4-6, scale exponent in bits 0-3) at nibbles
// 0-1 and fourteen samples at nibbles 2-15. The end address is the last
// sample played.
struct AXPBADDR {
    u16 loopFlag;
    u16 format;
    u32 loopAddress;
    u32 endAddress;
    u32 currentAddress;
};

// Decoder state: eight predictor coefficient pairs (11-bit fraction), gain,
// the current frame header and the last two samples.
struct AXPBADPCM {
    s16 a[8][2];
    u16 gain;
    u16 pred_scale;
    s16 yn1;
    s16 yn2;
};

// What the decoder takes on when it jumps to the loop address. A normal
// voice takes all three; a stream voice keeps its history.
struct AXPBADPCMLOOP {
    u16 loop_pred_scale;
    s16 loop_yn1;
    s16 loop_yn2;
};

// Sample-rate conversion: ratio in 16.16 fixed point.
struct AXPBSRC {
    u16 ratioHi;
    u16 ratioLo;
    u16 currentAddressFrac;
    s16 last_samples[4];
};

// Remote-speaker levels, 0x8000 = 1.0, per remote main and auxiliary send.
struct AXPBRMTMIX {
    u16 vMain0, vAux0, vMain1, vAux1, vMain2, vAux2, vMain3, vAux3;
};

struct AXVPB;
typedef void (*AXVoiceCallback)(void* vpb);
typedef void (*AXUserCallback)();
// Auxiliary bus callback: `data` points at the bus buffers of this frame
// (AXFX_BUFFERUPDATE, or AXFX_BUFFERUPDATE_DPL2 in Dolby Pro Logic II
// mode), each AX_SAMPLES_PER_FRAME s32; what the callback leaves in them is
// mixed into the output.
typedef void (*AXAuxCallback)(void* data, void* context);

struct AXVPB {
    u32 index;
    u32 priority;  // AX_PRIORITY_FREE while free
    AXVoiceCallback callback;
    u32 userContext;
    // Playback block.
    u16 state;
    u16 type;
    u16 srcType;
    u16 rmtOn;
    AXPBADDR addr;
    AXPBADPCM adpcm;
    AXPBADPCMLOOP adpcmLoop;
    u32 ratio;  // 16.16
    u32 frac;
    s16 s0, s1;  // interpolation pair
    bool primed;
    bool ended;
    u8 srcPast;  // samples of the pair that lie past the end
    AXPBRMTMIX rmtMix;
};

// Start-up and shut-down. AXQuit also finishes the --wav file.
void AXInitEx(u32 mode);
void AXInit();
void AXQuit();
bool AXIsInit();
void AXSetMode(u32 mode);
u32 AXGetMode();

AXUserCallback AXRegisterCallback(AXUserCallback callback);
void AXRegisterAuxACallback(AXAuxCallback callback, void* context);
void AXGetAuxACallback(AXAuxCallback* callback, void** context);

// Takes a free voice, or takes back the lowest-priority voice below
// `priority` (calling its owner's callback first); null when none.
AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext);
void AXFreeVoice(AXVPB* vpb);
void AXSetVoicePriority(AXVPB* vpb, u32 priority);

void AXSetVoiceState(AXVPB* vpb, u16 state);
bool AXIsVoiceRunning(const AXVPB* vpb);
void AXSetVoiceType(AXVPB* vpb, u16 type);
void AXSetVoiceAddr(AXVPB* vpb, const AXPBADDR* addr);
void AXSetVoiceLoop(AXVPB* vpb, u16 loop);
void AXSetVoiceLoopAddr(AXVPB* vpb, u32 address);
void AXSetVoiceEndAddr(AXVPB* vpb, u32 address);
void AXSetVoiceCurrentAddr(AXVPB* vpb, u32 address);
u32 AXGetVoiceCurrentAddr(const AXVPB* vpb);
void AXSetVoiceAdpcm(AXVPB* vpb, const AXPBADPCM* adpcm);
void AXSetVoiceAdpcmLoop(AXVPB* vpb, const AXPBADPCMLOOP* loop);
void AXSetVoiceSrcType(AXVPB* vpb, u16 type);
void AXSetVoiceSrc(AXVPB* vpb, const AXPBSRC* src);
void AXSetVoiceSrcRatio(AXVPB* vpb, f32 ratio);
void AXSetVoiceRmtOn(AXVPB* vpb, u16 on);
void AXSetVoiceRmtMix(AXVPB* vpb, const AXPBRMTMIX* mix);

// Remote-speaker output at 6 kHz: copies up to `count` samples of the
// remote's mix from the shared read position; returns how many there were.
s32 AXRmtGetSamples(s32 channel, s16* out, s32 count);
// Moves the shared read position on (for all remotes).
s32 AXRmtAdvancePtr(s32 count);

// ---- host --------------------------------------------------------------
// The audio memory window that sample addresses count from.
void AXHostSetMemory(void* base, u32 size);
u8* AXHostMemory();
u32 AXHostMemorySize();
// Byte offset of a host pointer inside the window.
u32 AXHostOffsetOf(const void* p);
// Runs one audio frame now: the frame callback, then the mix.
void AXHostRunFrame();
u64 AXHostFramesMixed();
// The stereo samples (interleaved left, right) of the last frame mixed.
const s16* AXHostLastFrame();
// Receives every frame mixed (interleaved stereo, AX_SAMPLES_PER_FRAME pairs).
typedef void (*AXHostOutputHook)(const s16* samples, int frames, void* context);
void AXHostSetOutputHook(AXHostOutputHook hook, void* context);
// WAV output (16-bit stereo, 32 kHz): opened by AXInitEx when --wav is given.
// Closing it, leaving the process or being stopped by SIGINT or SIGTERM
// finishes the file's header; a signal then stops the process as it would
// have without the file.
bool AXHostOpenWav(const char* path);
void AXHostCloseWav();
// Number of voices the last frame mixed.
int AXHostVoicesMixed();

// One ADPCM sample: decodes nibble `nib` (-8..7) with frame header `ps` and
// updates the history. The tools' encoder uses the same arithmetic.
inline s16 AXHostAdpcmDecode(const s16 (*coef)[2], u8 ps, int nib, s16* yn1, s16* yn2) {
    int scale = 1 << (ps & 0xF);
    int idx = (ps >> 4) & 7;
    s64 v = ((s64)nib * scale) * 2048 + (s64)coef[idx][0] * *yn1 + (s64)coef[idx][1] * *yn2 + 1024;
    v >>= 11;
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    *yn2 = *yn1;
    *yn1 = (s16)v;
    return (s16)v;
}
