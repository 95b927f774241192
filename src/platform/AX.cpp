/*
 * Mixes sound in software, one 96-sample frame at a time, from a periodic alarm that AXInitEx
 * starts. A frame runs the user callback, then decodes and resamples the running voices and adds
 * them to the main, auxiliary and remote buses. The auxiliary callback reworks its buses before
 * they join the main mix, which is then clamped, kept, written to an open WAV file and given to
 * the output hook. The state is shared, so setters take the interrupt lock and cannot change a
 * voice in the middle of a frame. AXHostSetMemory must supply the audio memory before voices play,
 * or their first read ends them.
 */
#include "platform/AX.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/AXFX.h"
#include "platform/ByteOrder.h"
#include "platform/Host.h"
#include "platform/MIX.h"
#include "platform/OS.h"

namespace {

const int kRmtRing = 2048;  // samples kept per remote at 6 kHz

struct AXState {
    bool init = false;
    u32 mode = AX_MODE_STEREO;
    AXVPB voices[AX_MAX_VOICES];
    AXUserCallback userCallback = nullptr;
    AXAuxCallback auxA = nullptr;
    void* auxAContext = nullptr;
    u8* memBase = nullptr;
    u32 memSize = 0;
    OSAlarm frameAlarm;
    u64 framesMixed = 0;
    int voicesMixed = 0;
    s16 lastFrame[AX_SAMPLES_PER_FRAME * 2] = {};
    AXHostOutputHook hook = nullptr;
    void* hookContext = nullptr;
    s16 rmtRing[AX_MAX_REMOTES][kRmtRing] = {};
    // Running totals, not ring positions: a total modulo kRmtRing gives the index, and write minus
    // read is what waits.
    u64 rmtWrite = 0;
    u64 rmtRead = 0;
    bool wavHookSet = false;
};

// The --wav file: written straight to its descriptor, so that what was
// played is in the file whenever the process stops, and a stop by signal
// can finish the header (sizes) with two plain writes.
struct WavOutput {
    // -1 while no file is open. Whoever exchanges it for -1 takes on finishing the file.
    std::atomic<int> fd{-1};
    std::atomic<u32> dataBytes{0};  // counted after they are written
    bool signalsSet = false;
};
WavOutput sWav;

AXState& S() {
    static AXState s;
    return s;
}

// Zero is also AX_PRIORITY_FREE and AX_PB_STATE_STOP, so a reset frees and stops the voice. Only
// its index survives.
void ResetVoice(AXVPB* v) {
    u32 index = v->index;
    memset(v, 0, sizeof *v);
    v->index = index;
}

// ---- decoding ----------------------------------------------------------

bool ReadByte(u32 nibble, u8* out) {
    AXState& s = S();
    // Two samples share a byte: nibble address 34 reads byte 17.
    u32 byte = nibble >> 1;
    if (!s.memBase || byte >= s.memSize) return false;
    *out = s.memBase[byte];
    return true;
}

// Decodes the sample at the current address and moves on.
s16 NextSample(AXVPB* v) {
    if (v->ended) return 0;
    u32 a = v->addr.currentAddress;
    u8 b;
    if ((a & 15) < 2) {  // parked on a frame header
        // Loads the header and steps over its two nibbles: address 32 or 33 reads byte 16, and
        // decoding goes on at 34.
        if (!ReadByte(a & ~15u, &b)) {
            v->ended = true;
            return 0;
        }
        v->adpcm.pred_scale = b;
        a = (a & ~15u) + 2;
    }
    if (!ReadByte(a, &b)) {
        v->ended = true;
        return 0;
    }
    // An even address is the high half of the byte. The value is 4-bit two's complement, so 15
    // becomes -1 and 8 becomes -8.
    int nib = (a & 1) ? (b & 15) : (b >> 4);
    if (nib >= 8) nib -= 16;
    s16 out = AXHostAdpcmDecode(v->adpcm.a, (u8)v->adpcm.pred_scale, nib, &v->adpcm.yn1, &v->adpcm.yn2);
    // Tested after decoding, so the end sample itself is played. The test is for equality: the end
    // must lie ahead and on a sample nibble, not on a header.
    if (a == v->addr.endAddress) {
        if (v->addr.loopFlag) {
            a = v->addr.loopAddress;
            // A loop address inside a frame passes no header, so the scale and predictor must come
            // from the loop block.
            v->adpcm.pred_scale = v->adpcmLoop.loop_pred_scale;
            if (v->type == AX_PB_TYPE_NORMAL) {
                v->adpcm.yn1 = v->adpcmLoop.loop_yn1;
                v->adpcm.yn2 = v->adpcmLoop.loop_yn2;
            }
        } else {
            v->ended = true;
        }
    } else {
        a++;
        // Crossing into the next frame: 47 becomes 48, the header is read from byte 24 and the
        // address moves to 50. If that read fails, the next sample's read fails too and ends the
        // voice.
        if ((a & 15) == 0) {
            if (ReadByte(a, &b)) v->adpcm.pred_scale = b;
            a += 2;
        }
    }
    v->addr.currentAddress = a;
    return out;
}

// Renders one frame of the voice at its ratio; stops the voice when its data
// has run out.
void Render(AXVPB* v, s16* out) {
    // 0x10000 is 1.0 in 16.16 fixed point: without conversion the stored ratio is ignored.
    u32 ratio = v->srcType == AX_SRC_TYPE_NONE ? 0x10000u : v->ratio;
    int i = 0;
    // After a new address the pair is loaded afresh, since interpolation needs two samples before
    // the first output.
    if (!v->primed) {
        v->primed = true;
        v->frac = 0;
        v->s0 = NextSample(v);
        // Taken before decoding, because the call that returns the last real sample already sets
        // `ended`. Only a sample asked for after that lies past the end.
        bool was = v->ended;
        v->s1 = NextSample(v);
        v->srcPast = was ? 1 : 0;
    }
    for (; i < AX_SAMPLES_PER_FRAME; i++) {
        if (v->srcPast >= 2) break;
        s32 d = (s32)v->s1 - (s32)v->s0;
        // With s0 = 100, s1 = 200 and frac = 0x8000 this gives 150. The product can exceed 32
        // bits, hence s64.
        out[i] = (s16)(v->s0 + (s32)(((s64)d * (s64)v->frac) >> 16));
        v->frac += ratio;
        // Each whole step moves the pair on one source sample. At ratio 0x18000 the steps
        // alternate between one and two samples.
        while (v->frac >= 0x10000u) {
            v->frac -= 0x10000u;
            v->s0 = v->s1;
            bool was = v->ended;
            v->s1 = NextSample(v);
            // One sample past the end still lets the last real one fade to zero; at two the whole
            // pair is silence and the voice is done.
            if (was) v->srcPast++;
            if (v->srcPast >= 2) break;
        }
    }
    for (; i < AX_SAMPLES_PER_FRAME; i++) out[i] = 0;
    // The voice stops but keeps its priority, so it stays with its owner until freed.
    if (v->srcPast >= 2) v->state = AX_PB_STATE_STOP;
}

// Saturates, so that a loud sum does not wrap round to the opposite sign.
s16 Clamp16(s32 v) { return (s16)(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

const u32 kWavHeaderSize = 44;

// The header of a 16-bit stereo file with `dataBytes` of samples.
void WavHeader(u8* h, u32 dataBytes) {
    memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first eight bytes: 44 - 8 = 36, plus the samples.
    WriteLE32(h + 4, 36 + dataBytes);
    memcpy(h + 8, "WAVEfmt ", 8);
    WriteLE32(h + 16, 16);
    WriteLE16(h + 20, 1);
    WriteLE16(h + 22, 2);
    WriteLE32(h + 24, AX_SAMPLE_RATE);
    // Bytes per second: a stereo pair of 16-bit samples takes 4 bytes, so 128000.
    WriteLE32(h + 28, AX_SAMPLE_RATE * 4);
    WriteLE16(h + 32, 4);
    WriteLE16(h + 34, 16);
    memcpy(h + 36, "data", 4);
    WriteLE32(h + 40, dataBytes);
}

// Goes on after short writes and interrupted calls; false means that some bytes may be missing.
bool WriteAll(int fd, const u8* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= (size_t)w;
    }
    return true;
}

// Rewrites the header with the sizes written so far; safe in a signal
// handler (lseek and write only).
void FinishWavHeader(int fd, u32 dataBytes) {
    u8 h[kWavHeaderSize];
    WavHeader(h, dataBytes);
    // Leaves the file position just behind the header, so callers first take the descriptor out of
    // sWav to keep further samples from landing there.
    if (lseek(fd, 0, SEEK_SET) == 0) WriteAll(fd, h, sizeof h);
}

// Ctrl-C or a time-out's SIGTERM: finish the file's header, then stop as
// the signal would have stopped the process.
void StopOnSignal(int sig) {
    // The atomic exchange lets either this handler or AXHostCloseWav finish the file, not both.
    const int fd = sWav.fd.exchange(-1);
    if (fd >= 0) {
        FinishWavHeader(fd, sWav.dataBytes.load());
        static const char kLine[] = "AX: stopped by a signal; the WAV file is finished\n";
        (void)!write(2, kLine, sizeof kLine - 1);
    }
    // With the default action back, the raised signal ends the process; otherwise it would enter
    // this handler again. It is blocked here and takes effect on return.
    signal(sig, SIG_DFL);
    raise(sig);
}

void MixFrame() {
    AXState& s = S();
    const int N = AX_SAMPLES_PER_FRAME;
    // 32-bit sums leave headroom: 96 voices at full scale and gain 1.0 reach about 3.1 million.
    s32 mainL[N] = {}, mainR[N] = {};
    s32 auxL[N] = {}, auxR[N] = {}, auxS[N] = {}, auxRS[N] = {};
    s32 rmt[AX_MAX_REMOTES][N] = {};
    bool anyAux = false;
    s16 buf[N];
    int mixed = 0;
    for (AXVPB& v : s.voices) {
        if (v.priority == AX_PRIORITY_FREE || v.state != AX_PB_STATE_RUN) continue;
        // Rendered before the gains are looked at, so a muted voice still moves through its data
        // and ends on time.
        Render(&v, buf);
        mixed++;
        MIXHostGains g;
        MIXHostGetGains(&v, &g);
        if (g.active) {
            // 15-bit fixed-point gains keep the inner loop in integers (gains
            // above 1 are allowed, hence the wide products).
            s32 gl = (s32)(g.left * 32768.0f), gr = (s32)(g.right * 32768.0f);
            for (int i = 0; i < N; i++) {
                // A gain of 0.5 is 16384, so a sample of 1000 adds 500.
                mainL[i] += (s32)(((s64)buf[i] * gl) >> 15);
                mainR[i] += (s32)(((s64)buf[i] * gr) >> 15);
            }
            if (g.auxLeft > 0 || g.auxRight > 0 || g.auxSurround > 0) {
                anyAux = true;
                s32 al = (s32)(g.auxLeft * 32768.0f), ar = (s32)(g.auxRight * 32768.0f);
                s32 as = (s32)(g.auxSurround * 32768.0f);
                for (int i = 0; i < N; i++) {
                    auxL[i] += (s32)(((s64)buf[i] * al) >> 15);
                    auxR[i] += (s32)(((s64)buf[i] * ar) >> 15);
                    auxS[i] += (s32)(((s64)buf[i] * as) >> 15);
                }
            }
        }
        if (v.rmtOn) {
            const u16 lv[AX_MAX_REMOTES] = {v.rmtMix.vMain0, v.rmtMix.vMain1, v.rmtMix.vMain2, v.rmtMix.vMain3};
            for (int c = 0; c < AX_MAX_REMOTES; c++) {
                if (!lv[c]) continue;
                // Full scale times the largest level, 65535, still fits in 32 bits, so no wide
                // product is needed here.
                for (int i = 0; i < N; i++) rmt[c][i] += (buf[i] * (s32)lv[c]) >> 15;
            }
        }
    }
    s.voicesMixed = mixed;
    // Without a callback the auxiliary sends are dropped, not mixed in dry.
    if (s.auxA) {
        if (s.mode == AX_MODE_DPL2) {
            // Surround send split evenly over the two rear channels.
            for (int i = 0; i < N; i++) auxRS[i] = auxS[i] / 2, auxS[i] -= auxRS[i];
            AXFX_BUFFERUPDATE_DPL2 up = {auxL, auxR, auxS, auxRS};
            s.auxA(&up, s.auxAContext);
            for (int i = 0; i < N; i++) {
                mainL[i] += auxL[i] + auxS[i] / 2;
                mainR[i] += auxR[i] + auxRS[i] / 2;
            }
        } else {
            AXFX_BUFFERUPDATE up = {auxL, auxR, auxS};
            s.auxA(&up, s.auxAContext);
            for (int i = 0; i < N; i++) {
                // The single surround bus goes to both sides at half level.
                mainL[i] += auxL[i] + auxS[i] / 2;
                mainR[i] += auxR[i] + auxS[i] / 2;
            }
        }
    }
    (void)anyAux;
    for (int i = 0; i < N; i++) {
        s.lastFrame[2 * i] = Clamp16(mainL[i]);
        s.lastFrame[2 * i + 1] = Clamp16(mainR[i]);
    }
    // Remote mixes: 32 kHz down to 6 kHz by averaging (96 samples to 18).
    u64 w = s.rmtWrite;
    for (int k = 0; k < AX_RMT_SAMPLES_PER_FRAME; k++) {
        // Integer bounds give groups of 5 or 6 samples (0-5, 5-10, 10-16) that cover all 96
        // without gap or overlap.
        int from = k * N / AX_RMT_SAMPLES_PER_FRAME, to = (k + 1) * N / AX_RMT_SAMPLES_PER_FRAME;
        for (int c = 0; c < AX_MAX_REMOTES; c++) {
            s32 sum = 0;
            for (int i = from; i < to; i++) sum += rmt[c][i];
            s.rmtRing[c][(w + k) % kRmtRing] = Clamp16(sum / (to - from));
        }
    }
    s.rmtWrite = w + AX_RMT_SAMPLES_PER_FRAME;
    s.framesMixed++;
    const int wav = sWav.fd.load();
    if (wav >= 0) {
        u8 bytes[N * 4];
        for (int i = 0; i < N * 2; i++) WriteLE16(bytes + 2 * i, (u16)s.lastFrame[i]);
        // Counting after the write means that a signal between the two cannot leave a header
        // claiming samples that are not in the file.
        if (WriteAll(wav, bytes, sizeof bytes)) sWav.dataBytes.fetch_add(sizeof bytes);
    }
    // The hook gets the shared buffer itself, which the next frame overwrites; it must copy what
    // it wants to keep.
    if (s.hook) s.hook(s.lastFrame, N, s.hookContext);
}

void FrameAlarm(OSAlarm*, OSContext*) { AXHostRunFrame(); }

void CloseWavAtExit() { AXHostCloseWav(); }

}  // namespace

void AXInitEx(u32 mode) {
    AXState& s = S();
    OSInterruptScope lock;
    // A second call changes nothing, so voices in use survive it.
    if (s.init) return;
    for (u32 i = 0; i < AX_MAX_VOICES; i++) {
        s.voices[i].index = i;
        ResetVoice(&s.voices[i]);
    }
    s.mode = AX_MODE_STEREO;
    s.userCallback = nullptr;
    s.auxA = nullptr;
    s.auxAContext = nullptr;
    s.rmtWrite = s.rmtRead = 0;
    memset(s.rmtRing, 0, sizeof s.rmtRing);
    memset(s.lastFrame, 0, sizeof s.lastFrame);
    s.init = true;
    OSCreateAlarm(&s.frameAlarm);
    // 96 samples at 32000 Hz last 3 ms, or 3000000 ns.
    OSTime period = OSNanosecondsToTicks(3000000);
    OSSetPeriodicAlarm(&s.frameAlarm, OSGetTime() + period, period, FrameAlarm);
    if (!gHostOptions.wav.empty() && sWav.fd.load() < 0) AXHostOpenWav(gHostOptions.wav.c_str());
}

void AXInit() { AXInitEx(0); }

void AXQuit() {
    AXState& s = S();
    {
        OSInterruptScope lock;
        if (!s.init) return;
        OSCancelAlarm(&s.frameAlarm);
        // Owners are not told: their callbacks are wiped without being called, and their pointers
        // now refer to free voices.
        for (AXVPB& v : s.voices) ResetVoice(&v);
        s.userCallback = nullptr;
        s.auxA = nullptr;
        s.init = false;
    }
    AXHostCloseWav();
}

bool AXIsInit() { return S().init; }
void AXSetMode(u32 mode) {
    OSInterruptScope lock;
    S().mode = mode;
}
u32 AXGetMode() { return S().mode; }

AXUserCallback AXRegisterCallback(AXUserCallback callback) {
    OSInterruptScope lock;
    AXUserCallback old = S().userCallback;
    S().userCallback = callback;
    return old;
}

void AXRegisterAuxACallback(AXAuxCallback callback, void* context) {
    OSInterruptScope lock;
    S().auxA = callback;
    S().auxAContext = context;
}

void AXGetAuxACallback(AXAuxCallback* callback, void** context) {
    if (callback) *callback = S().auxA;
    if (context) *context = S().auxAContext;
}

AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext) {
    AXState& s = S();
    OSInterruptScope lock;
    if (!s.init || priority < AX_PRIORITY_MIN || priority > AX_PRIORITY_MAX) return nullptr;
    AXVPB* found = nullptr;
    for (AXVPB& v : s.voices) {
        if (v.priority == AX_PRIORITY_FREE) {
            found = &v;
            break;
        }
    }
    if (!found) {
        // Take back the lowest-priority voice below the request.
        for (AXVPB& v : s.voices) {
            // Strictly lower, so a voice of equal priority is not taken. A request at 5 facing
            // voices at 3 and 2 takes the one at 2.
            if (v.priority < priority && (!found || v.priority < found->priority)) found = &v;
        }
        if (!found) return nullptr;
        AXVoiceCallback dropped = found->callback;
        found->state = AX_PB_STATE_STOP;
        // Called before the reset, while the voice still holds its owner's userContext.
        if (dropped) dropped(found);
    }
    ResetVoice(found);
    found->priority = priority;
    found->callback = callback;
    found->userContext = userContext;
    found->srcType = AX_SRC_TYPE_NONE;
    // The reset left a ratio of 0, which would hold the voice on its first sample.
    found->ratio = 0x10000;
    return found;
}

void AXFreeVoice(AXVPB* vpb) {
    if (!vpb) return;
    OSInterruptScope lock;
    ResetVoice(vpb);
}

void AXSetVoicePriority(AXVPB* vpb, u32 priority) {
    OSInterruptScope lock;
    // Values out of range are ignored, AX_PRIORITY_FREE among them, so a voice is freed only
    // through AXFreeVoice.
    if (priority >= AX_PRIORITY_MIN && priority <= AX_PRIORITY_MAX) vpb->priority = priority;
}

void AXSetVoiceState(AXVPB* vpb, u16 state) {
    OSInterruptScope lock;
    // Stopping keeps the position, so running again resumes there. A voice that has run out stops
    // again until it gets a new address.
    vpb->state = state == AX_PB_STATE_RUN ? AX_PB_STATE_RUN : AX_PB_STATE_STOP;
}

bool AXIsVoiceRunning(const AXVPB* vpb) {
    OSInterruptScope lock;
    return vpb && vpb->state == AX_PB_STATE_RUN;
}

void AXSetVoiceType(AXVPB* vpb, u16 type) {
    OSInterruptScope lock;
    vpb->type = type;
}

void AXSetVoiceAddr(AXVPB* vpb, const AXPBADDR* addr) {
    OSInterruptScope lock;
    vpb->addr = *addr;
    // Makes Render reload its pair from the new address and lifts an earlier end. The decoder
    // history stays; AXSetVoiceAdpcm sets that.
    vpb->primed = false;
    vpb->ended = false;
    vpb->srcPast = 0;
}

void AXSetVoiceLoop(AXVPB* vpb, u16 loop) {
    OSInterruptScope lock;
    vpb->addr.loopFlag = loop;
}
void AXSetVoiceLoopAddr(AXVPB* vpb, u32 address) {
    OSInterruptScope lock;
    vpb->addr.loopAddress = address;
}
void AXSetVoiceEndAddr(AXVPB* vpb, u32 address) {
    OSInterruptScope lock;
    vpb->addr.endAddress = address;
}

void AXSetVoiceCurrentAddr(AXVPB* vpb, u32 address) {
    OSInterruptScope lock;
    vpb->addr.currentAddress = address;
    vpb->primed = false;
    vpb->ended = false;
    vpb->srcPast = 0;
}

u32 AXGetVoiceCurrentAddr(const AXVPB* vpb) {
    OSInterruptScope lock;
    // The next sample to decode, which is ahead of what is heard because the interpolation pair is
    // already loaded.
    return vpb->addr.currentAddress;
}

void AXSetVoiceAdpcm(AXVPB* vpb, const AXPBADPCM* adpcm) {
    OSInterruptScope lock;
    vpb->adpcm = *adpcm;
}
void AXSetVoiceAdpcmLoop(AXVPB* vpb, const AXPBADPCMLOOP* loop) {
    OSInterruptScope lock;
    vpb->adpcmLoop = *loop;
}
void AXSetVoiceSrcType(AXVPB* vpb, u16 type) {
    OSInterruptScope lock;
    vpb->srcType = type;
}

void AXSetVoiceSrc(AXVPB* vpb, const AXPBSRC* src) {
    OSInterruptScope lock;
    // Halves of 1 and 0x8000 join to 0x18000, a ratio of 1.5.
    vpb->ratio = ((u32)src->ratioHi << 16) | src->ratioLo;
    vpb->frac = src->currentAddressFrac;
}

void AXSetVoiceSrcRatio(AXVPB* vpb, f32 ratio) {
    // Written as a negation so that NaN also becomes 0.
    if (!(ratio > 0.0f)) ratio = 0.0f;
    if (ratio > 255.0f) ratio = 255.0f;
    OSInterruptScope lock;
    vpb->ratio = (u32)(ratio * 65536.0f);
}

void AXSetVoiceRmtOn(AXVPB* vpb, u16 on) {
    OSInterruptScope lock;
    vpb->rmtOn = on;
}
void AXSetVoiceRmtMix(AXVPB* vpb, const AXPBRMTMIX* mix) {
    OSInterruptScope lock;
    vpb->rmtMix = *mix;
}

s32 AXRmtGetSamples(s32 channel, s16* out, s32 count) {
    AXState& s = S();
    if (channel < 0 || channel >= AX_MAX_REMOTES || count <= 0) return 0;
    OSInterruptScope lock;
    // A reader more than 2048 samples behind has lost the oldest ones and skips to the earliest
    // still kept.
    if (s.rmtWrite - s.rmtRead > (u64)kRmtRing) s.rmtRead = s.rmtWrite - kRmtRing;
    s32 n = (s32)(s.rmtWrite - s.rmtRead);
    if (n > count) n = count;
    for (s32 i = 0; i < n; i++) out[i] = s.rmtRing[channel][(s.rmtRead + i) % kRmtRing];
    // The read position stays put, so each remote can be read over the same span before one
    // AXRmtAdvancePtr.
    return n;
}

s32 AXRmtAdvancePtr(s32 count) {
    AXState& s = S();
    OSInterruptScope lock;
    if (s.rmtWrite - s.rmtRead > (u64)kRmtRing) s.rmtRead = s.rmtWrite - kRmtRing;
    s32 n = (s32)(s.rmtWrite - s.rmtRead);
    // A negative count moves nothing, and a large one stops at the write position.
    if (count < n) n = count < 0 ? 0 : count;
    s.rmtRead += n;
    return n;
}

void AXHostSetMemory(void* base, u32 size) {
    OSInterruptScope lock;
    S().memBase = (u8*)base;
    // A null base gets size 0, so reads fail and voices end.
    S().memSize = base ? size : 0;
}

u8* AXHostMemory() { return S().memBase; }
u32 AXHostMemorySize() { return S().memSize; }
// In bytes, while sample addresses count nibbles: offset 100 is address 200. The pointer must lie
// inside the window.
u32 AXHostOffsetOf(const void* p) { return (u32)((const u8*)p - S().memBase); }

void AXHostRunFrame() {
    AXState& s = S();
    OSInterruptScope lock;
    if (!s.init) return;
    // Runs before the mix, so what it changes is heard in this same frame.
    if (s.userCallback) s.userCallback();
    MixFrame();
}

u64 AXHostFramesMixed() { return S().framesMixed; }
const s16* AXHostLastFrame() { return S().lastFrame; }
int AXHostVoicesMixed() { return S().voicesMixed; }

void AXHostSetOutputHook(AXHostOutputHook hook, void* context) {
    OSInterruptScope lock;
    S().hook = hook;
    S().hookContext = context;
}

bool AXHostOpenWav(const char* path) {
    AXState& s = S();
    AXHostCloseWav();
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    u8 h[kWavHeaderSize];
    // Reserves the 44 bytes with zero sizes; the real ones are filled in when the file is
    // finished.
    WavHeader(h, 0);
    if (fd < 0 || !WriteAll(fd, h, sizeof h)) {
        if (fd >= 0) close(fd);
        OSReport("AX: cannot write the WAV file \"%s\"\n", path);
        return false;
    }
    OSInterruptScope lock;
    // Zeroed before the descriptor is published, so the count starts with this file's first frame.
    sWav.dataBytes.store(0);
    sWav.fd.store(fd);
    if (!s.wavHookSet) {
        s.wavHookSet = true;
        OSHostAtExit(CloseWavAtExit);
    }
    if (!sWav.signalsSet) {
        // The handlers stay installed after the file is closed; with no descriptor they just pass
        // the signal on.
        sWav.signalsSet = true;
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = StopOnSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
    }
    return true;
}

void AXHostCloseWav() {
    int fd;
    {
        OSInterruptScope lock;
        // Under the lock no frame is halfway through a write, and later frames find -1 and skip
        // the file.
        fd = sWav.fd.exchange(-1);
    }
    if (fd < 0) return;
    FinishWavHeader(fd, sWav.dataBytes.load());
    close(fd);
}
