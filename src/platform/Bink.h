#pragma once
// Movie codec stand-in. Plays movies of our own container ("video/%s.bik" on
// the disc, built by `qvtool movie build`), decoding each frame's planes into
// the frame buffers the caller registers. Time follows the system clock. The
// file is read through the disc drive: while the drive has no good disc, or
// when a read fails, a decode sets ReadError.
// The container's layout is in platform/MovieFormat.h.
#include "platform/MovieFormat.h"
#include "platform/Types.h"

#define BINKFRAMEBUFFERS_MAX 2

// Open flags the game passes; the stand-in reads the file the same way for all.
#define BINKSNDTRACK 0x00004000
#define BINKNOFRAMEBUFFERS 0x00000400
#define BINKFROMMEMORY 0x00200000

struct BINKPLANE {
    s32 Allocate;  // the plane exists
    void* Buffer;  // registered by the caller
    u32 BufferPitch;
};

struct BINKFRAMEPLANESET {
    BINKPLANE YPlane;
    BINKPLANE cRPlane;
    BINKPLANE cBPlane;
    BINKPLANE APlane;
};

struct BINKFRAMEBUFFERS {
    s32 TotalFrames;  // frame sets
    u32 YABufferWidth;
    u32 YABufferHeight;
    u32 cRcBBufferWidth;
    u32 cRcBBufferHeight;
    u32 FrameNum;  // the frame set holding the current frame
    BINKFRAMEPLANESET Frames[BINKFRAMEBUFFERS_MAX];
};

struct BINKHost;
struct BINK {
    u32 Width;
    u32 Height;
    u32 Frames;
    u32 FrameNum;  // current frame, from 1
    u32 FrameRate;
    u32 FrameRateDiv;
    s32 ReadError;  // not 0 after a failed read
    BINKHost* host;
};
typedef BINK* HBINK;

typedef void* (*BINKMEMALLOC)(u32 bytes);
typedef void (*BINKMEMFREE)(void* ptr);
typedef s32 (*BINKSNDSYSOPEN)(u32 param);

void BinkSetMemory(BINKMEMALLOC alloc, BINKMEMFREE free);
// The sound system the kit plays through (BinkOpenAX: the console's mixer).
s32 BinkOpenAX(u32 param);
s32 BinkSetSoundSystem(BINKSNDSYSOPEN open, u32 param);
void BinkSetSoundTrack(u32 count, u32* tracks);

// Opens a movie on the disc (the disc's own path); null when it is missing,
// damaged or the disc cannot be read.
HBINK BinkOpen(const char* path, u32 flags);
void BinkClose(HBINK bink);
void BinkGetFrameBuffersInfo(HBINK bink, BINKFRAMEBUFFERS* fb);
// Registers the planes to decode into; the description must stay valid while
// the movie is open: its FrameNum names the set holding the current frame.
void BinkRegisterFrameBuffers(HBINK bink, BINKFRAMEBUFFERS* fb);
// Decodes the current frame into the next registered frame set.
s32 BinkDoFrame(HBINK bink);
// Moves on to the next frame (stays on the last).
void BinkNextFrame(HBINK bink);
// Not 0 while it is too early for the current frame.
s32 BinkWait(HBINK bink);
// Not 0 when playback has fallen more than a frame behind.
s32 BinkShouldSkip(HBINK bink);
void BinkGoto(HBINK bink, u32 frame, s32 flags);
s32 BinkPause(HBINK bink, s32 pause);
// Track volume: 32768 is the normal level.
void BinkSetVolume(HBINK bink, u32 track, s32 volume);

// ---- host controls ------------------------------------------------------
// Opens attempted so far.
int BinkHostOpenCount();
// The volume last set on a movie's track.
s32 BinkHostGetVolume(HBINK bink);
// Whether the movie's sound plays through the voice library (it does when the
// movie has sound, the voice library runs and the kit's memory lies in audio
// memory), and how far it has played, in seconds.
bool BinkHostHasSound(HBINK bink);
double BinkHostSoundSeconds(HBINK bink);
bool BinkHostIsPaused(HBINK bink);
