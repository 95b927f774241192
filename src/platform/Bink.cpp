/*
 * Plays movies whose frames are stored as plain planes: BinkOpen checks the header and prepares
 * the sound, and BinkDoFrame reads the current frame and copies its planes into the registered
 * buffers. Pace comes from the system clock: each frame's due time is worked out from the movie's
 * start time, and pausing or seeking shifts that start. All reads of a movie share one window, so
 * the bytes of one read last only until the next. Sound plays on voices of its own once the first
 * frame is read, and the module state lets one movie at a time own it.
 */
#include "platform/Bink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <cmath>

#include "platform/AX.h"
#include "platform/DVD.h"
#include "platform/MIX.h"
#include "platform/OS.h"
#include "platform/ByteOrder.h"

struct BINKHost {
    DVDFileInfo file{};
    bool open = false;
    bool alpha = false;
    u32 chromaWidth = 0, chromaHeight = 0;
    u32 frameBytes = 0;
    u32 firstFrame = 0;
    u32 soundRate = 0, soundChannels = 0, soundBytes = 0;
    BINKFRAMEBUFFERS fb{};
    // The caller's own description, which must outlive its use here; only its FrameNum is written.
    BINKFRAMEBUFFERS* userFb = nullptr;  // told which set holds the current frame
    bool registered = false;
    u32 nextSet = 0;
    // Clock time at which frame 1 is due. It is moved on resume and on seeking, so the due times
    // of all frames move with it.
    OSTime start = 0;
    bool paused = false;
    OSTime pausedAt = 0;
    s32 volume = 32768;
    // Plain pointer with no destructor behind it: BinkOpen passes it from its probe to the movie's
    // host, and BinkClose frees it.
    u8* window = nullptr;  // 32-byte aligned read buffer
    u32 windowSize = 0;
    // Sound: each channel encoded once, at open, into audio memory and
    // played by a voice of its own.
    u32 soundSamples = 0;  // per channel
    u8* adpcm[2] = {nullptr, nullptr};
    AXVPB* voice[2] = {nullptr, nullptr};
    std::vector<s16> history[2];  // yn1, yn2 at the start of each 14-sample frame
    bool soundStarted = false;
};

namespace {

// The module's own state.
struct BinkState {
    BINKMEMALLOC alloc = nullptr;
    BINKMEMFREE free = nullptr;
    int openCount = 0;
    // The movie whose voices are in use; VoiceDropped finds the voices through it, and OpenSound
    // leaves other movies silent while it is set.
    BINKHost* soundOwner = nullptr;
};
BinkState sBink;

// Due time of a frame counted from 1. With rate 30000 and divisor 1001, frame 31 is due 30 * 1001
// / 30000 = 1.001 seconds after start.
OSTime FrameTime(const BINK* b, u32 frame) {
    if (frame < 1) frame = 1;
    return b->host->start + (OSTime)((double)(frame - 1) * b->FrameRateDiv * OS_TIMER_CLOCK / b->FrameRate);
}

OSTime Now(const BINK* b) { return b->host->paused ? b->host->pausedAt : OSGetTime(); }

// Reads [offset, offset + size) of the movie file through the drive, which
// moves aligned 32-byte units; returns where the bytes landed, or null.
const u8* ReadSpan(BINKHost* h, u64 offset, u32 size) {
    if (DVDGetDriveStatus() != DVD_STATE_END) return nullptr;
    // For offset 100 and size 40 the read runs from 96 to 160, 64 bytes, and the result points 4
    // bytes into the window.
    u64 start = offset & ~(u64)31;
    u64 end = (offset + size + 31) & ~(u64)31;
    u32 length = (u32)(end - start);
    if (length > h->windowSize) {
        // The old contents are not kept, so any pointer from an earlier call is dead from here on.
        free(h->window);
        h->window = (u8*)aligned_alloc(32, length);
        h->windowSize = h->window ? length : 0;
        if (!h->window) return nullptr;
    }
    // A short read is accepted as long as it covers the bytes asked for, since the rounded-up end
    // may lie past the end of the file.
    if (DVDReadPrio(&h->file, h->window, (s32)length, (s32)start, 2) < (s32)(offset + size - start)) return nullptr;
    return h->window + (offset - start);
}

// Copies one plane into a registered buffer.
void CopyPlane(const u8* src, u32 width, u32 height, const BINKPLANE& plane) {
    if (!plane.Allocate || !plane.Buffer) return;
    // Source rows are packed without gaps while target rows are BufferPitch apart; a pitch below
    // the width cuts the row instead of running into the next one.
    u32 n = plane.BufferPitch < width ? plane.BufferPitch : width;
    for (u32 y = 0; y < height; y++) memcpy((u8*)plane.Buffer + (size_t)y * plane.BufferPitch, src + (size_t)y * width, n);
}

// ---- sound --------------------------------------------------------------

const int kPredictors = 3;
// Weights of the last two decoded samples in units of 1/2048: no prediction, the previous sample
// repeated, and 1.875 and -0.875 for a smooth curve. EncodeAdpcm tries the first three pairs only,
// but the voices are given the whole table.
const s16 kCoefs[8][2] = {{0, 0}, {2048, 0}, {3840, -1792}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};

// Encodes `n` samples (every `stride`-th of `pcm`) as 8-byte frames of 14
// samples, choosing for each frame the predictor and scale with the least
// error; records the decoder history at each frame's start.
void EncodeAdpcm(const s16* pcm, u32 n, u32 stride, u8* out, std::vector<s16>* history) {
    s16 yn1 = 0, yn2 = 0;
    u32 frames = (n + 13) / 14;
    history->assign(frames * 2, 0);
    for (u32 f = 0; f < frames; f++) {
        (*history)[2 * f] = yn1;
        (*history)[2 * f + 1] = yn2;
        u8 bestPs = 0;
        u8 bestNibs[14] = {};
        s64 bestErr = -1;
        // Tries all 3 * 16 = 48 pairs of predictor and scale, each starting from the same history.
        for (int p = 0; p < kPredictors; p++) {
            for (int e = 0; e < 16; e++) {
                u8 ps = (u8)(p << 4 | e);
                s16 h1 = yn1, h2 = yn2;
                u8 nibs[14] = {};
                s64 err = 0;
                for (u32 i = 0; i < 14; i++) {
                    u32 k = f * 14 + i;
                    // The last frame is filled up with zeros when the samples run out.
                    s32 x = k < n ? pcm[(size_t)k * stride] : 0;
                    s32 pred = (s32)(((s64)kCoefs[p][0] * h1 + (s64)kCoefs[p][1] * h2 + 1024) >> 11);
                    s32 scale = 1 << e;
                    // Rounds to the nearest step, with halves going away from zero: a difference
                    // of 100 at scale 16 gives (100 + 8) / 16 = 6. The negative case is mirrored
                    // because integer division cuts towards zero.
                    s32 q = (x - pred) >= 0 ? ((x - pred) + scale / 2) / scale : -((pred - x) + scale / 2) / scale;
                    if (q > 7) q = 7;
                    if (q < -8) q = -8;
                    // The error is measured on the decoder's own output, and h1 and h2 follow that
                    // output rather than the input, so rounding errors carry forward here as they
                    // do in playback.
                    s16 y = AXHostAdpcmDecode(kCoefs, ps, q, &h1, &h2);
                    err += (s64)(x - y) * (x - y);
                    nibs[i] = (u8)(q & 15);
                }
                // The strict comparison keeps the first pair found on a tie, so the lower
                // predictor and scale win.
                if (bestErr < 0 || err < bestErr) {
                    bestErr = err;
                    bestPs = ps;
                    memcpy(bestNibs, nibs, sizeof nibs);
                }
            }
        }
        u8* o = out + (size_t)f * 8;
        o[0] = bestPs;
        o[1] = 0;
        for (int i = 0; i < 14; i += 2) o[2 + i / 2] = (u8)(bestNibs[i] << 4 | bestNibs[i + 1]);
        // Decodes the chosen frame once more to move yn1 and yn2 on, as the trials worked on
        // copies. Values of 8 and above are negative: 15 stands for -1.
        for (int i = 0; i < 14; i++) {
            int q = bestNibs[i] >= 8 ? bestNibs[i] - 16 : bestNibs[i];
            AXHostAdpcmDecode(kCoefs, bestPs, q, &yn1, &yn2);
        }
    }
}

// Called when the voice library takes a voice away. Clearing the pointer keeps later calls,
// FreeSound among them, from touching a voice the movie no longer has.
void VoiceDropped(void* vpb) {
    if (!sBink.soundOwner) return;
    for (AXVPB*& v : sBink.soundOwner->voice)
        if (v == vpb) {
            MIXReleaseChannel(v);
            v = nullptr;
        }
}

// Converts a linear volume to tenths of a decibel: 32768 gives 0 and 16384 gives -60, about half
// the amplitude. Zero and below are caught first because they have no logarithm.
int MixerLevel(s32 volume) {
    if (volume <= 0) return MIX_SILENCE;
    int level = (int)(200.0 * log10((double)volume / 32768.0));
    return level < MIX_SILENCE ? MIX_SILENCE : level;
}

// Voice addresses count 4-bit units, two to a byte, hence the doubling.
u32 VoiceBase(const BINKHost* h, int c) { return 2 * AXHostOffsetOf(h->adpcm[c]); }

// Also cleans up after a half-finished OpenSound, so each part is checked on its own. The voice is
// stopped and freed before the memory it plays from.
void FreeSound(BINKHost* h) {
    for (int c = 0; c < 2; c++) {
        if (h->voice[c]) {
            AXSetVoiceState(h->voice[c], AX_PB_STATE_STOP);
            MIXReleaseChannel(h->voice[c]);
            AXFreeVoice(h->voice[c]);
            h->voice[c] = nullptr;
        }
        if (h->adpcm[c]) {
            if (sBink.free) sBink.free(h->adpcm[c]);
            h->adpcm[c] = nullptr;
        }
    }
    if (sBink.soundOwner == h) sBink.soundOwner = nullptr;
}

// Encodes the movie's sound into audio memory and sets up its voices; the
// movie stays silent when the voice library is not running or has no room.
void OpenSound(BINK* b, u64 offset) {
    BINKHost* h = b->host;
    // Without a memory hook there is no sound, as the samples must lie in audio memory.
    if (!h->soundRate || !AXIsInit() || !AXHostMemory() || !sBink.alloc || sBink.soundOwner) return;
    u32 samples = h->soundBytes / (2 * h->soundChannels);
    if (samples == 0) return;
    const u8* raw = ReadSpan(h, offset, h->soundBytes);
    if (!raw) return;
    std::vector<s16> pcm((size_t)samples * h->soundChannels);
    // Samples are stored low byte first; with two channels they alternate, which is why the
    // encoder is given a stride.
    for (size_t i = 0; i < pcm.size(); i++) pcm[i] = (s16)(raw[2 * i] | raw[2 * i + 1] << 8);
    u32 frames = (samples + 13) / 14;
    // Set before any voice is acquired, so that VoiceDropped can find this movie from the first
    // one on.
    sBink.soundOwner = h;
    h->soundSamples = samples;
    for (u32 c = 0; c < h->soundChannels; c++) {
        h->adpcm[c] = (u8*)sBink.alloc(frames * 8);
        u8* base = AXHostMemory();
        // The hook may hand out memory the voices cannot reach. The pointer is already stored, so
        // FreeSound gives it back; a failure on the second channel also drops the first.
        if (!h->adpcm[c] || h->adpcm[c] < base || h->adpcm[c] + frames * 8 > base + AXHostMemorySize()) {
            FreeSound(h);
            return;
        }
        EncodeAdpcm(pcm.data() + c, samples, h->soundChannels, h->adpcm[c], &h->history[c]);
        AXVPB* v = AXAcquireVoice(AX_PRIORITY_MAX - 1, VoiceDropped, 0);
        if (!v) {
            FreeSound(h);
            return;
        }
        h->voice[c] = v;
        AXSetVoiceType(v, AX_PB_TYPE_NORMAL);
        AXPBADDR a = {};
        a.loopFlag = AXPBADDR_LOOP_OFF;
        a.format = AX_PB_FORMAT_ADPCM;
        a.loopAddress = a.currentAddress = VoiceBase(h, (int)c);
        u32 last = samples - 1;
        // The end address is that of the last sample itself. Frames are 16 units long and begin
        // with 2 header units: for 100 samples, the last is number 99, at 7 * 16 + 1 + 2 = 115
        // from the base.
        a.endAddress = VoiceBase(h, (int)c) + (last / 14) * 16 + (last % 14) + 2;
        AXSetVoiceAddr(v, &a);
        AXPBADPCM ad = {};
        memcpy(ad.a, kCoefs, sizeof ad.a);
        AXSetVoiceAdpcm(v, &ad);
        AXSetVoiceSrcType(v, AX_SRC_TYPE_LINEAR);
        AXSetVoiceSrcRatio(v, (f32)h->soundRate / AX_SAMPLE_RATE);
        int pan = h->soundChannels == 1 ? 64 : (c == 0 ? 0 : 127);
        MIXInitChannel(v, MIX_MODE_NORMAL, MixerLevel(h->volume), MIX_SILENCE, MIX_SILENCE, MIX_SILENCE, pan, 0, 0);
    }
}

void SetVoicesRunning(BINKHost* h, bool run) {
    for (AXVPB* v : h->voice)
        if (v) AXSetVoiceState(v, run ? AX_PB_STATE_RUN : AX_PB_STATE_STOP);
}

// Moves the sound to the time of `frame`.
void SeekSound(BINK* b, u32 frame) {
    BINKHost* h = b->host;
    if (!h->voice[0]) return;
    // Needs a frame of at least 1, which BinkGoto ensures, or the subtraction would wrap.
    u64 sample = (u64)((double)(frame - 1) * b->FrameRateDiv * h->soundRate / b->FrameRate);
    // Playback can resume only at the start of a 14-sample frame, so the sound lands up to 13
    // samples early: sample 32000 gives frame 2285, which begins at 31990.
    u32 f = (u32)(sample / 14);
    for (int c = 0; c < 2; c++) {
        AXVPB* v = h->voice[c];
        if (!v) continue;
        // The sound can be shorter than the picture; past its end there is no history to load.
        if (f >= (h->soundSamples + 13) / 14) {
            AXSetVoiceState(v, AX_PB_STATE_STOP);
            continue;
        }
        AXPBADPCM ad = {};
        memcpy(ad.a, kCoefs, sizeof ad.a);
        // Each sample is predicted from the two before it, so the decoder needs the values it
        // would have held had it played up to this point.
        ad.yn1 = h->history[c][2 * f];
        ad.yn2 = h->history[c][2 * f + 1];
        AXSetVoiceAdpcm(v, &ad);
        AXSetVoiceCurrentAddr(v, VoiceBase(h, c) + f * 16);
    }
}

}  // namespace

void BinkSetMemory(BINKMEMALLOC alloc, BINKMEMFREE free) {
    sBink.alloc = alloc;
    sBink.free = free;
}

s32 BinkOpenAX(u32) { return 1; }
s32 BinkSetSoundSystem(BINKSNDSYSOPEN open, u32 param) { return open ? open(param) : 0; }
void BinkSetSoundTrack(u32, u32*) {}

HBINK BinkOpen(const char* path, u32 flags) {
    // Counted before any check, so failed attempts are included.
    sBink.openCount++;
    BINKHost probe;
    if (!path || !DVDOpen(path, &probe.file)) return nullptr;
    u64 fileSize = probe.file.length;
    const u8* hd = fileSize >= BINK_HEADER_SIZE ? ReadSpan(&probe, 0, BINK_HEADER_SIZE) : nullptr;
    bool ok = hd && memcmp(hd + MOVIE_HEADER_MAGIC, MOVIE_MAGIC, sizeof MOVIE_MAGIC) == 0 &&
              MovieGet32(hd, MOVIE_HEADER_VERSION) == MOVIE_VERSION;
    u32 w = 0, hgt = 0, frames = 0, rate = 0, div = 0, fl = 0, sRate = 0, sCh = 0, sOff = 0, sBytes = 0, first = 0;
    if (ok) {
        w = MovieGet16(hd, MOVIE_HEADER_WIDTH), hgt = MovieGet16(hd, MOVIE_HEADER_HEIGHT);
        frames = MovieGet32(hd, MOVIE_HEADER_FRAMES), rate = MovieGet32(hd, MOVIE_HEADER_RATE);
        div = MovieGet32(hd, MOVIE_HEADER_RATE_DIV), fl = MovieGet32(hd, MOVIE_HEADER_FLAGS);
        sRate = MovieGet32(hd, MOVIE_HEADER_SOUND_RATE), sCh = MovieGet32(hd, MOVIE_HEADER_SOUND_CHANNELS);
        sOff = MovieGet32(hd, MOVIE_HEADER_SOUND_OFFSET), sBytes = MovieGet32(hd, MOVIE_HEADER_SOUND_BYTES);
        first = MovieGet32(hd, MOVIE_HEADER_FIRST_FRAME);
    }
    // Limits the rate to 1000 frames per second and keeps both rate values above zero, as the time
    // calculations divide by them or scale with them.
    ok = ok && w >= 1 && hgt >= 1 && w <= BINK_MAX_SIDE && hgt <= BINK_MAX_SIDE && frames >= 1 && rate >= 1 &&
         div >= 1 && (u64)rate <= (u64)div * 1000 && first >= BINK_HEADER_SIZE;
    // Chroma planes have half the size in each direction, rounded up, so a width of 5 gives 3. A
    // 640 by 480 frame takes 307200 + 2 * 76800 = 460800 bytes, and 768000 with alpha.
    u32 cw = (w + 1) / 2, ch = (hgt + 1) / 2;
    u32 frameBytes = w * hgt + 2 * cw * ch + ((fl & MOVIE_FLAG_ALPHA) ? w * hgt : 0);
    // Checked in 64 bits so that large counts cannot wrap around and pass.
    ok = ok && (u64)first + (u64)frames * frameBytes <= fileSize;
    if (ok && sRate) ok = sCh >= 1 && sCh <= 2 && (u64)sOff + sBytes <= fileSize;
    if (!ok) {
        // Reported only when the header could be read; an unreadable disc or a file shorter than a
        // header fails without a message.
        if (hd) OSReport("movie %s is damaged\n", path);
        DVDClose(&probe.file);
        free(probe.window);
        return nullptr;
    }
    void* mem = sBink.alloc ? sBink.alloc(sizeof(BINK)) : malloc(sizeof(BINK));
    if (!mem) {
        DVDClose(&probe.file);
        free(probe.window);
        return nullptr;
    }
    BINK* b = new (mem) BINK{};
    b->host = new BINKHost;
    b->Width = w;
    b->Height = hgt;
    b->Frames = frames;
    b->FrameNum = 1;
    b->FrameRate = rate;
    b->FrameRateDiv = div;
    BINKHost* h = b->host;
    // The open file and the window pass to the movie here, so the probe is not closed on this
    // path.
    h->file = probe.file;
    h->open = true;
    h->window = probe.window;
    h->windowSize = probe.windowSize;
    h->alpha = (fl & MOVIE_FLAG_ALPHA) != 0;
    h->chromaWidth = cw;
    h->chromaHeight = ch;
    h->frameBytes = frameBytes;
    h->firstFrame = first;
    h->soundRate = sRate;
    h->soundChannels = sCh;
    h->soundBytes = sRate ? sBytes : 0;
    OpenSound(b, sOff);
    // Taken last, so that the time spent reading and encoding the sound does not count as playing
    // time.
    h->start = OSGetTime();
    return b;
}

void BinkClose(HBINK b) {
    if (!b) return;
    FreeSound(b->host);
    if (b->host->open) DVDClose(&b->host->file);
    free(b->host->window);
    delete b->host;
    b->~BINK();
    // Follows the choice made in BinkOpen, so the hooks must not change while a movie is open.
    if (sBink.alloc && sBink.free)
        sBink.free(b);
    else if (!sBink.alloc)
        free(b);
}

// A null movie yields an all-zero description. The caller still has to fill in each plane's buffer
// and pitch before registering it.
void BinkGetFrameBuffersInfo(HBINK b, BINKFRAMEBUFFERS* fb) {
    memset(fb, 0, sizeof *fb);
    if (!b) return;
    fb->TotalFrames = BINKFRAMEBUFFERS_MAX;
    // Like the console's kit, the buffers are padded: rows to 32 bytes, and
    // to whole rows of the graphics processor's 8-by-4 texel tiles, so that
    // a plane can be read as a texture.
    auto pad = [](u32 v, u32 to) { return (v + to - 1) / to * to; };
    fb->YABufferWidth = pad(b->Width, 32);
    fb->YABufferHeight = pad(b->Height, 4);
    fb->cRcBBufferWidth = pad(b->host->chromaWidth, 32);
    fb->cRcBBufferHeight = pad(b->host->chromaHeight, 4);
    for (int i = 0; i < BINKFRAMEBUFFERS_MAX; i++) {
        fb->Frames[i].YPlane.Allocate = 1;
        fb->Frames[i].cRPlane.Allocate = 1;
        fb->Frames[i].cBPlane.Allocate = 1;
        fb->Frames[i].APlane.Allocate = b->host->alpha ? 1 : 0;
    }
}

void BinkRegisterFrameBuffers(HBINK b, BINKFRAMEBUFFERS* fb) {
    if (!b || !fb) return;
    // Works from a copy: buffers changed in the caller's struct later take effect only when
    // registered again. TotalFrames must not exceed the BINKFRAMEBUFFERS_MAX sets the array holds.
    b->host->fb = *fb;
    b->host->userFb = fb;
    b->host->registered = true;
    b->host->nextSet = 0;
}

s32 BinkDoFrame(HBINK b) {
    if (!b) return 0;
    BINKHost* h = b->host;
    const u8* frame = ReadSpan(h, h->firstFrame + (u64)(b->FrameNum - 1) * h->frameBytes, h->frameBytes);
    if (!frame) {
        b->ReadError = 1;
        return 0;
    }
    // Sound starts with the first frame read, not at open, so that picture and sound begin
    // together. If the movie is paused, a later call starts it.
    if (!h->soundStarted && !h->paused) {
        h->soundStarted = true;
        SetVoicesRunning(h, true);
    }
    if (!h->registered || h->fb.TotalFrames < 1) return 1;
    // Cycles through the sets, 0, 1, 0, 1 for two, so the picture decoded last stays whole while
    // the next one is written.
    u32 set = h->nextSet % (u32)h->fb.TotalFrames;
    const BINKFRAMEPLANESET& planes = h->fb.Frames[set];
    size_t ySize = (size_t)b->Width * b->Height, cSize = (size_t)h->chromaWidth * h->chromaHeight;
    CopyPlane(frame, b->Width, b->Height, planes.YPlane);
    CopyPlane(frame + ySize, h->chromaWidth, h->chromaHeight, planes.cRPlane);
    CopyPlane(frame + ySize + cSize, h->chromaWidth, h->chromaHeight, planes.cBPlane);
    if (h->alpha) CopyPlane(frame + ySize + 2 * cSize, b->Width, b->Height, planes.APlane);
    h->fb.FrameNum = set;
    if (h->userFb) h->userFb->FrameNum = set;
    h->nextSet = set + 1;
    return 1;
}

void BinkNextFrame(HBINK b) {
    if (b && b->FrameNum < b->Frames) b->FrameNum++;
}

s32 BinkWait(HBINK b) {
    if (!b) return 0;
    // While paused no frame becomes due, whatever the clock says.
    if (b->host->paused) return 1;
    return OSGetTime() < FrameTime(b, b->FrameNum) ? 1 : 0;
}

s32 BinkShouldSkip(HBINK b) {
    // The last frame is not skipped, since no later one would replace it.
    if (!b || b->host->paused || b->FrameNum >= b->Frames) return 0;
    return OSGetTime() >= FrameTime(b, b->FrameNum + 1) ? 1 : 0;
}

void BinkGoto(HBINK b, u32 frame, s32) {
    if (!b) return;
    if (frame < 1) frame = 1;
    if (frame > b->Frames) frame = b->Frames;
    b->FrameNum = frame;
    OSTime now = Now(b);
    // With start at zero, FrameTime gives the bare offset of the frame, and taking that from the
    // present makes the frame due at once. While paused, Now is the time of the pause, and
    // resuming adds the rest.
    b->host->start = 0;
    b->host->start = now - FrameTime(b, frame);
    SeekSound(b, frame);
}

s32 BinkPause(HBINK b, s32 pause) {
    if (!b) return 0;
    BINKHost* h = b->host;
    // Pausing twice keeps the first pausedAt; otherwise the time between the two calls would be
    // lost from the shift.
    if (pause && !h->paused) {
        h->paused = true;
        h->pausedAt = OSGetTime();
        SetVoicesRunning(h, false);
    } else if (!pause && h->paused) {
        h->paused = false;
        // Moves all due times on by the length of the pause: paused at 10 seconds and resumed at
        // 14, the movie continues 4 seconds later.
        h->start += OSGetTime() - h->pausedAt;
        if (h->soundStarted) SetVoicesRunning(h, true);
    }
    return h->paused ? 1 : 0;
}

void BinkSetVolume(HBINK b, u32, s32 volume) {
    if (!b) return;
    // The volume is stored even when there are no voices, so BinkHostGetVolume returns it for
    // silent movies too.
    if (volume != b->host->volume)
        for (AXVPB* v : b->host->voice)
            if (v) MIXSetInput(v, MixerLevel(volume));
    b->host->volume = volume;
}

int BinkHostOpenCount() { return sBink.openCount; }
s32 BinkHostGetVolume(HBINK b) { return b ? b->host->volume : 0; }
bool BinkHostIsPaused(HBINK b) { return b && b->host->paused; }

double BinkHostSoundSeconds(HBINK b) {
    if (!b || !b->host->voice[0]) return 0.0;
    BINKHost* h = b->host;
    u32 rel = AXGetVoiceCurrentAddr(h->voice[0]) - VoiceBase(h, 0);
    // Reverses the address layout used at open: 115 units from the base is 7 * 14 + (3 - 2) =
    // sample 99. A position on the 2 header units counts as the frame's first sample.
    u32 sample = rel / 16 * 14 + ((rel & 15) >= 2 ? (rel & 15) - 2 : 0);
    return (double)sample / h->soundRate;
}

bool BinkHostHasSound(HBINK b) { return b && b->host->voice[0] != nullptr; }
