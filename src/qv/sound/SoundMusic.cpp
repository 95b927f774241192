// Streamed music: two stereo streams, each read block by block into a ring
// per channel that two looping stream voices play.
#include <cstring>
#include <numeric>

#include "platform/AX.h"
#include "platform/MIX.h"
#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/sound/MusFormat.h"
#include "qv/sound/SoundFile.h"
#include "qv/sound/SoundInternal.h"

namespace {

// Turns play requests into running voices through two update steps that share one ring of memory
// per stream. Sound_MusicPlay only records a request; StreamingMusic_Update opens the file, checks
// its header and hands the file to the ring, and from then on StreamingBuffer_Update does the
// reading. The two meet in halfState: the reader marks a half filled, and the player marks it
// empty again once the voices have moved out of it. Both updates must be called regularly, because
// the voices start only after the reader has filled both halves.
const u32 kHeaderBytes = MUS_HEADER_SIZE;
const u32 kHalf = MUS_HALF_SIZE;
const u32 kBlock = MUS_BLOCK_SIZE;
const u32 kBufferBytes = 131072;

// Player side of a stream. file is -1 while the stream is free, which is what Sound_MusicPlay
// looks for when it picks one.
struct StreamingMusic {
    alignas(32) u8 header[kHeaderBytes];
    s32 file;
    s32 readPosition;
    AXVPB* voices[2];
    // 0 idle or waiting to open, 1 header being read, 2 waiting for the ring to fill, 3 playing, 4
    // paused, 5 waiting for the reader to let go of the file.
    s32 state;
    u8 paused, openPending, resumeAfterSystemPause, loop;
    char name[128];
    f32 volume;
    s32 resumePosition;
    // Set when the voices enter the second half: the loop context for their next wrap must still
    // be taken from the refilled first half.
    s32 loopContextPending;
    u32 fileSize;
};

// Reader side of a stream. It keeps its own copy of the file, position and loop data, so a new
// request written to StreamingMusic does not disturb reads still under way.
struct StreamingBuffer {
    u8* memory;     // as taken from the heap
    u8* half[4];    // left 0, left 1, right 0, right 1 (32-byte aligned)
    u32 address[4];  // the same, as audio memory offsets
    s32 file, readPosition, loopStart, loopLength;
    s32 halfState[2];  // 0 empty, 1 being read, 2 filled
    u8 closing, endReached, loop;
};

StreamingMusic gStreamingMusic[SOUND_MUSIC_STREAMS];
StreamingBuffer gStreamingBuffer[SOUND_MUSIC_STREAMS];
// The half the voices were in at the last update; a difference from the current half means that
// half has been played.
s32 lastReadBuffer[SOUND_MUSIC_STREAMS];

bool ValidStream(s32 s) { return s >= 0 && s < SOUND_MUSIC_STREAMS; }

s32 StreamLevel(const StreamingMusic& m) { return Sound_Level(musicMasterVolumeMultiplier * m.volume); }

void StartVoices(StreamingMusic& m) {
    for (AXVPB* v : m.voices) {
        MIXSetInput(v, StreamLevel(m));
        AXSetVoiceState(v, AX_PB_STATE_RUN);
    }
}

void SilenceVoices(StreamingMusic& m) {
    for (AXVPB* v : m.voices) {
        MIXSetInput(v, MIX_SILENCE);
        AXSetVoiceState(v, AX_PB_STATE_STOP);
    }
}

// Makes a stopped, silent voice that loops over one channel's two adjacent halves; null when no
// hardware voice can be had.
AXVPB* CreateStreamingVoice(u32 start, u32 size, bool isLeft) {
    AXVPB* v = AXAcquireVoice(31, callbackVoiceDropped, 0);
    if (!v) return nullptr;
    OSInterruptScope lock;
    AXSetVoiceType(v, AX_PB_TYPE_STREAM);
    AXPBADDR a = {};
    a.loopFlag = AXPBADDR_LOOP_ON;
    a.format = AX_PB_FORMAT_ADPCM;
    // ADPCM addresses count 4-bit nibbles, so a byte offset is doubled. The extra 2 skips the
    // frame's header byte, and the end address names the last nibble inside the range.
    a.loopAddress = a.currentAddress = 2 * start + 2;
    a.endAddress = 2 * (start + size) - 1;
    AXSetVoiceAddr(v, &a);
    MIXInitChannel(v, MIX_MODE_NORMAL, MIX_SILENCE, MIX_SILENCE, MIX_SILENCE, MIX_SILENCE, isLeft ? 0 : 127, 127, 0);
    // No rate conversion takes place, so the music plays at the mixer's own rate.
    AXSetVoiceSrcType(v, AX_SRC_TYPE_NONE);
    AXSetVoiceState(v, AX_PB_STATE_STOP);
    return v;
}

void ReadAdpcm(const u8* p, AXPBADPCM* a) {
    memset(a, 0, sizeof *a);
    // The 16 coefficients form eight pairs: number 5 goes to a[2][1].
    for (int i = 0; i < ADPCM_STATE_COEF_COUNT; i++) a->a[i / 2][i % 2] = (s16)WsbGet16(p, AdpcmCoef(i));
    a->gain = WsbGet16(p, ADPCM_STATE_GAIN);
    a->pred_scale = WsbGet16(p, ADPCM_STATE_PRED_SCALE);
    a->yn1 = (s16)WsbGet16(p, ADPCM_STATE_YN1);
    a->yn2 = (s16)WsbGet16(p, ADPCM_STATE_YN2);
}

// Reading goes in whole blocks of 65,536 bytes from offset 128 (or from a
// resume position on that grid); when the position reaches the end of the
// music data, a looping piece seeks back by the loop length. A loop that is
// not made of whole blocks still plays (with a seam), as long as every block
// read stays inside the file:
// - a looping piece needs a loop of at least one block, or the position
//   would run on past the end with every block read;
// - the block read last before the end starts at most at the largest
//   position below the end that the reads can reach: positions move by whole
//   blocks and loop lengths, so they stay on a grid of gcd(block, loop length)
//   from offset 128 (of whole blocks when the piece does not loop).
bool HeaderOk(const StreamingMusic& m, u32 loopStart, u32 loopLength) {
    const u64 end = (u64)loopStart + loopLength;
    bool ok = end <= m.fileSize && end > kHeaderBytes && (!m.loop || loopLength >= kBlock);
    if (ok) {
        const u64 grid = m.loop ? std::gcd((u64)kBlock, (u64)loopLength) : kBlock;
        // Example without a loop: start 128 and length 100,000 give end 100,128. The last block
        // then starts at 100,127 - 99,999 % 65,536 = 65,664, so the file must hold at least
        // 131,200 bytes.
        const u64 lastStart = end - 1 - (end - 1 - kHeaderBytes) % grid;
        ok = lastStart + kBlock <= m.fileSize;
    }
    if (!ok)
        OSReport("Sound: music \"%s.mus\" is damaged or truncated (loop %u+%u in a file of %u bytes)\n", m.name,
                 loopStart, loopLength, m.fileSize);
    return ok;
}

// Advances one stream by at most one state per call and never waits: a step whose file or ring is
// not ready is tried again at the next call.
void UpdateStream(s32 s) {
    StreamingMusic& m = gStreamingMusic[s];
    StreamingBuffer& b = gStreamingBuffer[s];
    // After a system pause the voices restart only with both halves filled. Until then the state
    // machine stands still, so no half is released meanwhile.
    if (m.resumeAfterSystemPause) {
        if (b.halfState[0] != 2 || b.halfState[1] != 2) return;
        StartVoices(m);
        m.resumeAfterSystemPause = 0;
    }
    switch (m.state) {
    case 0: {
        if (!m.openPending) break;
        m.openPending = 0;
        m.file = SoundFile_Open(Str_Printf("%s.mus", m.name), &m.fileSize);
        if (m.file < 0) {
            OSReport("Sound: music \"%s.mus\" cannot be opened\n", m.name);
            break;
        }
        SoundFile_Read(m.file, m.header, kHeaderBytes);
        m.readPosition = kHeaderBytes;
        m.state = 1;
        break;
    }
    case 1: {
        if (SoundFile_IsBusy(m.file)) break;
        u32 loopStart = WsbGet32(m.header, MUS_HEADER_LOOP_START), loopLength = WsbGet32(m.header, MUS_HEADER_LOOP_LENGTH);
        if (!HeaderOk(m, loopStart, loopLength)) {
            SoundFile_Close(m.file);
            m.file = -1;
            m.readPosition = 0;
            m.state = 0;
            break;
        }
        for (int c = 0; c < 2; c++) {
            AXVPB* v = m.voices[c];
            AXPBADPCM ad;
            ReadAdpcm(m.header + (c == 0 ? MUS_HEADER_LEFT_ADPCM : MUS_HEADER_RIGHT_ADPCM), &ad);
            AXSetVoiceAdpcm(v, &ad);
            AXSetVoiceCurrentAddr(v, 2 * b.address[2 * c] + 2);
            AXSetVoiceLoop(v, AXPBADDR_LOOP_ON);
            // Left uses halves 0 and 1, right 2 and 3, so the end lies in the second half of each
            // pair.
            AXSetVoiceEndAddr(v, 2 * (b.address[2 * c + 1] + kHalf) - 1);
        }
        u32 resume = (u32)(m.resumePosition > 0 ? m.resumePosition : 0);
        // A position at or past the end of the music starts the piece from the beginning.
        if (resume >= loopStart + loopLength - 1) resume = 0;
        // Reading goes in whole blocks; a position inside one starts at its
        // beginning, so that left and right never trade places.
        if (resume > kHeaderBytes) resume = kHeaderBytes + (resume - kHeaderBytes) / kBlock * kBlock;
        else resume = 0;
        if (resume > 0) {
            // The seek is relative, and the header read has already moved the file to offset 128.
            // A request for 200,000 is rounded to 128 + 3 * 65,536 = 196,736, which makes a seek
            // of 196,608.
            SoundFile_Seek(m.file, (s32)(resume - kHeaderBytes));
            m.readPosition = (s32)resume;
        }
        // From here the reader owns the file. Both halves are marked empty, so its next update
        // queues the first two blocks.
        b.file = m.file;
        b.readPosition = m.readPosition;
        b.loopStart = (s32)loopStart;
        b.loopLength = (s32)loopLength;
        b.loop = m.loop;
        b.halfState[0] = b.halfState[1] = 0;
        b.endReached = 0;
        b.closing = 0;
        m.state = 2;
        break;
    }
    case 2:
        if (b.halfState[0] != 2 || b.halfState[1] != 2) break;
        lastReadBuffer[s] = 0;
        if (m.paused) {
            // A piece paused before it began goes straight to the paused state without sounding.
            m.state = 4;
        } else {
            StartVoices(m);
            m.state = 3;
        }
        break;
    case 3: {
        if (m.paused) {
            SilenceVoices(m);
            m.state = 4;
        }
        u32 byte = AXGetVoiceCurrentAddr(m.voices[0]) / 2;
        // Only the left voice is asked, as both run in step. The subtraction is unsigned, so an
        // address below the ring would count as the second half.
        s32 h = byte - b.address[0] < kHalf ? 0 : 1;
        // The wrap to the first half needs the predictor and scale of its new first frame. That
        // byte is valid only after the refill, hence the wait for state 2.
        if (m.loopContextPending && b.halfState[0] == 2) {
            for (int c = 0; c < 2; c++) {
                AXPBADPCMLOOP lp = {b.half[2 * c][0], 0, 0};
                AXSetVoiceAdpcmLoop(m.voices[c], &lp);
            }
            m.loopContextPending = 0;
        }
        s32 left = lastReadBuffer[s];
        // The half just left is given back for refilling. Entering half 1 releases half 0, whose
        // new contents the voices reach at the next wrap.
        if (h != left && b.halfState[left] == 2) {
            b.halfState[left] = 0;
            if (h == 1) m.loopContextPending = 1;
        }
        lastReadBuffer[s] = h;
        break;
    }
    case 4:
        if (!m.paused) {
            StartVoices(m);
            m.state = 3;
        }
        break;
    case 5:
        // StreamingBuffer_Update sets this to -1 when the last queued read is done; only then can
        // the stream be opened again.
        if (b.file < 0) {
            m.file = -1;
            m.readPosition = 0;
            m.state = 0;
        }
        break;
    default:
        break;
    }
}

}  // namespace

AXVPB* SoundMusic_Voice(s32 stream, s32 channel) {
    return ValidStream(stream) && (channel == 0 || channel == 1) ? gStreamingMusic[stream].voices[channel] : nullptr;
}

void SoundMusic_Init() {
    QVHeap* mem2 = QVHeap::Main();
    for (s32 s = 0; s < SOUND_MUSIC_STREAMS; s++) {
        StreamingMusic& m = gStreamingMusic[s];
        StreamingBuffer& b = gStreamingBuffer[s];
        memset(&m, 0, sizeof m);
        memset(&b, 0, sizeof b);
        m.file = -1;
        m.volume = 1.0f;
        b.file = -1;
        // The 31 spare bytes leave room to round the start up to a multiple of 32. The unrounded
        // pointer is kept because the heap needs it for freeing.
        b.memory = (u8*)mem2->TAlloc((int)(kBufferBytes + 31), __FILE__, __LINE__, false);
        u8* aligned = (u8*)(((uintptr_t)b.memory + 31) & ~(uintptr_t)31);
        memset(aligned, 0, kBufferBytes);
        for (int i = 0; i < 4; i++) {
            b.half[i] = aligned + i * kHalf;
            b.address[i] = AXHostOffsetOf(b.half[i]);
        }
        m.voices[0] = CreateStreamingVoice(b.address[0], kBlock, true);
        m.voices[1] = CreateStreamingVoice(b.address[2], kBlock, false);
        for (AXVPB* v : m.voices) MIXSetInput(v, Sound_Level(musicMasterVolumeMultiplier));
        lastReadBuffer[s] = 0;
    }
}

void SoundMusic_Deinit() {
    QVHeap* mem2 = QVHeap::Main();
    for (s32 s = 0; s < SOUND_MUSIC_STREAMS; s++) {
        StreamingMusic& m = gStreamingMusic[s];
        StreamingBuffer& b = gStreamingBuffer[s];
        if (m.state >= 1 && m.state <= 4) Sound_MusicStop(s);
        m.openPending = 0;
        // Reads still queued for the ring must land before its memory goes.
        while (b.file >= 0 && SoundFile_IsBusy(b.file)) OSYieldThread();
        b.file = -1;
        for (AXVPB*& v : m.voices) {
            if (v) {
                MIXReleaseChannel(v);
                AXFreeVoice(v);
            }
            v = nullptr;
        }
        if (b.memory) mem2->TFree(b.memory, __FILE__, __LINE__);
        b.memory = nullptr;
    }
}

void SoundMusic_SysPause() {
    for (StreamingMusic& m : gStreamingMusic) {
        if (!m.voices[0]) continue;
        // Only streams that were sounding are marked, so one paused by the game stays paused
        // afterwards.
        if (AXIsVoiceRunning(m.voices[0]) || m.state == 3) m.resumeAfterSystemPause = 1;
        SilenceVoices(m);
    }
}

void SoundMusic_ApplyMasterVolume() {
    for (StreamingMusic& m : gStreamingMusic)
        for (AXVPB* v : m.voices)
            if (v) MIXSetInput(v, StreamLevel(m));
}

// Returns the stream number, or -1 without a name or file. Opening is left to the next update, so
// a later failure shows only in the log.
s32 Sound_MusicPlay(const char* name, bool loop, s32 resumePosition) {
    if (!name || !SoundFile_Exists(Str_Printf("%s.mus", name))) return -1;
    // The first free stream is taken; when both are in use, stream 0 is stopped and reused. Its
    // new request waits in openPending until the old file has been released.
    s32 s = gStreamingMusic[0].file == -1 ? 0 : gStreamingMusic[1].file == -1 ? 1 : 0;
    StreamingMusic& m = gStreamingMusic[s];
    if (m.state >= 1 && m.state <= 4) Sound_MusicStop(s);
    m.openPending = 1;
    QVString_CopySafe(m.name, name, sizeof m.name);
    m.name[sizeof m.name - 1] = 0;
    m.loop = loop ? 1 : 0;
    m.resumePosition = resumePosition;
    return s;
}

// Silences the voices at once, but the stream stays in state 5 until reads into the ring have
// ended. A request not yet opened is simply dropped.
void Sound_MusicStop(s32 stream) {
    if (!ValidStream(stream)) return;
    StreamingMusic& m = gStreamingMusic[stream];
    StreamingBuffer& b = gStreamingBuffer[stream];
    if (m.state >= 1 && m.state <= 4) {
        if (b.file >= 0) b.closing = 1;
        m.resumeAfterSystemPause = 0;
        m.paused = 0;
        SilenceVoices(m);
        SoundFile_Close(m.file);
        m.state = 5;
    } else {
        m.openPending = 0;
    }
}

bool Sound_MusicIsPlaying(s32 stream) {
    return ValidStream(stream) && (gStreamingMusic[stream].state == 3 || gStreamingMusic[stream].state == 4);
}

void Sound_MusicPause(s32 stream, bool pause) {
    if (ValidStream(stream)) gStreamingMusic[stream].paused = pause ? 1 : 0;
}

void Sound_MusicPauseAll(bool pause) {
    for (StreamingMusic& m : gStreamingMusic) m.paused = pause ? 1 : 0;
}

void Sound_MusicSetVolume(s32 stream, f32 volume) {
    if (!ValidStream(stream)) return;
    StreamingMusic& m = gStreamingMusic[stream];
    m.volume = volume;
    for (AXVPB* v : m.voices)
        if (v) MIXSetInput(v, StreamLevel(m));
}

s32 Sound_MusicGetResumePosition(s32 stream) {
    if (!ValidStream(stream)) return 0;
    // Goes back four blocks, twice what the ring holds, because reading runs ahead of what is
    // heard. A read position of 327,808 gives 65,664; early positions give 0. The value outlives a
    // stop, as only the next start overwrites it.
    s32 p = gStreamingBuffer[stream].readPosition - 262144;
    return p > 0 ? p : 0;
}

void StreamingMusic_Update() {
    for (s32 s = 0; s < SOUND_MUSIC_STREAMS; s++) UpdateStream(s);
}

// Finishes and queues reads for one stream; does nothing while the file is busy, so reads and
// seeks are queued only on an idle file.
void StreamingBuffer_Update(s32 buffer) {
    if (!ValidStream(buffer)) return;
    StreamingBuffer& b = gStreamingBuffer[buffer];
    if (b.file < 0) return;
    if (b.closing) {
        if (!SoundFile_IsBusy(b.file)) {
            b.file = -1;
            b.closing = 0;
        }
        return;
    }
    if (SoundFile_IsBusy(b.file)) return;
    // An idle file means that every queued read has landed. This comes before the endReached test
    // so that the last block still counts as filled.
    for (s32& h : b.halfState)
        if (h == 1) h = 2;
    if (b.endReached) return;
    for (s32 h = 0; h < 2; h++) {
        if (b.halfState[h] != 0) continue;
        if (b.readPosition >= b.loopStart + b.loopLength) {
            if (b.loop) {
                // The overshoot past the loop end is kept. With a loop of 98,304 bytes from 128,
                // reading stops at 131,200 and goes back to 32,896, which is 32,768 past the loop
                // start, just as 131,200 is past the end.
                SoundFile_Seek(b.file, -b.loopLength);
                b.readPosition -= b.loopLength;
            } else {
                b.endReached = 1;
                return;
            }
        }
        // A block in the file is a left half followed by a right half; both go to the same half of
        // the ring, which keeps the channels together.
        SoundFile_Read(b.file, b.half[h], kHalf);
        SoundFile_Read(b.file, b.half[2 + h], kHalf);
        b.readPosition += (s32)kBlock;
        b.halfState[h] = 1;
    }
}
