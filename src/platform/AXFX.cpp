/*
 * Runs a reverb over the auxiliary bus buffers in place, sample by sample. The settings calls
 * check the parameters and build a state with a set of delay lines for each channel; the callbacks
 * hand the bus to Run, which puts each sample through Process; shutdown detaches and frees the
 * state. The state pointer in the caller's struct links these calls: null means no effect is
 * running, so it must be null or a live state before the first settings call.
 */
#include "platform/AXFX.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/AX.h"
#include "platform/OS.h"

namespace {

void* DefaultAlloc(u32 size) { return malloc(size); }
void DefaultFree(void* p) { free(p); }

// The memory hooks the effects take their buffers from.
struct AXFXState {
    AXFXAllocFunc alloc = DefaultAlloc;
    AXFXFreeFunc free = DefaultFree;
};
AXFXState sAXFX;

const int kCombs = 4;
const int kAllpasses = 2;
const int kMaxChannels = 4;
const int kMaxBlocks = kMaxChannels * (1 + kCombs + kAllpasses);
// Delay lengths in samples at 32 kHz; channels after the first are spread a
// little so that left and right decorrelate.
const u32 kCombLen[kCombs] = {810, 862, 927, 984};
const u32 kAllpassLen[kAllpasses] = {403, 320};
const u32 kSpread = 17;

// Ring buffer: pos is the slot to be written next and stays below len.
struct Line {
    f32* buf;
    u32 len;
    u32 pos;
};

struct Params {
    u32 earlyMode;
    f32 preDelayTimeMax, preDelayTime;
    u32 fusedMode;
    f32 fusedTime, coloration, damping, earlyGain, fusedGain, outGain, sendGain;
};

}  // namespace

struct AXFXReverbState {
    int channels;
    u32 bytes;
    u32 preDelay;
    Line pre[kMaxChannels];
    Line comb[kMaxChannels][kCombs];
    f32 combLp[kMaxChannels][kCombs];
    Line ap[kMaxChannels][kAllpasses];
    f32 feedback[kCombs];
    f32 damp, apGain, early, fused, out;
    // Every block taken is listed here, at most 4 * (1 + 4 + 2) = 28, so that a half-built state
    // can be released like a whole one.
    void* blocks[kMaxBlocks];
    int nblocks;
};

namespace {

// A NaN in a checked float fails its comparison and is refused. fusedTime must be above zero
// because Build divides by it, and preDelayTime must not pass its maximum because that sizes the
// line it reaches back into.
bool Valid(const Params& p) {
    return p.earlyMode < AXFX_REVERB_EARLY_MODES && p.fusedMode < AXFX_REVERB_FUSED_MODES &&
           p.preDelayTimeMax > 0.0f && p.preDelayTimeMax <= 1.0f && p.preDelayTime >= 0.0f &&
           p.preDelayTime <= p.preDelayTimeMax && p.fusedTime > 0.0f && p.fusedTime <= 10.0f &&
           p.coloration >= 0.0f && p.coloration <= 1.0f && p.damping >= 0.0f && p.damping <= 1.0f &&
           p.earlyGain >= 0.0f && p.earlyGain <= 1.0f && p.fusedGain >= 0.0f && p.fusedGain <= 1.0f;
}

// Uses the free hook set at this moment, so the hooks must still match the ones the blocks were
// allocated with.
void Release(AXFXReverbState* st) {
    if (!st) return;
    for (int i = st->nblocks - 1; i >= 0; i--) sAXFX.free(st->blocks[i]);
    delete st;
}

bool Take(AXFXReverbState* st, Line* line, u32 len) {
    u32 bytes = len * (u32)sizeof(f32);
    f32* p = (f32*)sAXFX.alloc(bytes);
    if (!p) return false;
    // The lines are read before they have been filled once, so they have to start as silence.
    memset(p, 0, bytes);
    st->blocks[st->nblocks++] = p;
    st->bytes += bytes;
    *line = Line{p, len, 0};
    return true;
}

AXFXReverbState* Build(const Params& p, int channels) {
    if (!Valid(p)) return nullptr;
    // The effect's own bookkeeping is host memory; its delay lines come
    // through the hooks.
    AXFXReverbState* st = new AXFXReverbState();
    st->channels = channels;
    // One slot more than the longest delay, because Process writes the new sample before it reads
    // the delayed one; preDelay therefore stays below the length.
    u32 preMax = (u32)(p.preDelayTimeMax * AX_SAMPLE_RATE) + 1;
    st->preDelay = (u32)(p.preDelayTime * AX_SAMPLE_RATE);
    for (int c = 0; c < channels; c++) {
        bool ok = Take(st, &st->pre[c], preMax);
        // For example, the first comb of channel 2 is 810 + 17 * 2 = 844 samples long.
        for (int k = 0; ok && k < kCombs; k++) ok = Take(st, &st->comb[c][k], kCombLen[k] + kSpread * c);
        for (int k = 0; ok && k < kAllpasses; k++) ok = Take(st, &st->ap[c][k], kAllpassLen[k] + kSpread * c);
        if (!ok) {
            Release(st);
            return nullptr;
        }
    }
    // Each pass through a comb loses just enough that the sound falls to a thousandth (-60 dB)
    // after fusedTime seconds. At 32 kHz and 1 second, the 810-sample comb gets 10^(-3 * 810 /
    // 32000), about 0.84.
    for (int k = 0; k < kCombs; k++)
        st->feedback[k] = powf(10.0f, -3.0f * (f32)kCombLen[k] / (p.fusedTime * AX_SAMPLE_RATE));
    // Kept to 0.9 at most: at 1 the low-pass in the combs would take in nothing new and stay at
    // zero.
    st->damp = p.damping * 0.9f;
    st->apGain = 0.3f + 0.4f * p.coloration;
    st->early = p.earlyGain;
    st->fused = p.fusedGain / kCombs;
    st->out = p.outGain;
    return st;
}

f32 Process(AXFXReverbState* st, int c, f32 x) {
    Line& pre = st->pre[c];
    pre.buf[pre.pos] = x;
    // Adding the length first keeps the unsigned subtraction from going below zero. With preDelay
    // 0 this reads back the sample just written.
    f32 d = pre.buf[(pre.pos + pre.len - st->preDelay) % pre.len];
    pre.pos = (pre.pos + 1) % pre.len;
    f32 late = 0.0f;
    for (int k = 0; k < kCombs; k++) {
        Line& l = st->comb[c][k];
        f32 y = l.buf[l.pos];
        // The low-pass sits inside the feedback loop, so high frequencies fade faster with every
        // pass.
        st->combLp[c][k] = y * (1.0f - st->damp) + st->combLp[c][k] * st->damp;
        l.buf[l.pos] = d + st->combLp[c][k] * st->feedback[k];
        l.pos = (l.pos + 1) % l.len;
        late += y;
    }
    for (int k = 0; k < kAllpasses; k++) {
        Line& l = st->ap[c][k];
        f32 b = l.buf[l.pos];
        f32 y = -st->apGain * late + b;
        l.buf[l.pos] = late + st->apGain * b;
        l.pos = (l.pos + 1) % l.len;
        late = y;
    }
    return (d * st->early + late * st->fused) * st->out;
}

// Works in place. A null bus pointer is skipped, and that channel's lines then stand still.
void Run(AXFXReverbState* st, s32** bus, int channels) {
    if (!st) {
        // No effect running: nothing comes back from the bus.
        for (int c = 0; c < channels; c++)
            if (bus[c]) memset(bus[c], 0, sizeof(s32) * AX_SAMPLES_PER_FRAME);
        return;
    }
    for (int c = 0; c < channels && c < st->channels; c++) {
        if (!bus[c]) continue;
        for (int i = 0; i < AX_SAMPLES_PER_FRAME; i++) {
            f32 y = Process(st, c, (f32)bus[c][i]);
            // Limits the result to the signed 24-bit range, which also keeps the conversion to s32
            // defined.
            if (y > 8388607.0f) y = 8388607.0f;
            if (y < -8388608.0f) y = -8388608.0f;
            bus[c][i] = (s32)y;
        }
    }
}

template <class R>
Params ParamsOf(const R* r) {
    return Params{r->earlyMode, r->preDelayTimeMax, r->preDelayTime, r->fusedMode, r->fusedTime,
                  r->coloration, r->damping, r->earlyGain, r->fusedGain, r->outGain, r->sendGain};
}

// Detaches the old state under the interrupt lock before freeing it, so a callback that starts
// meanwhile finds null and outputs silence. The old memory is given back before the new is taken,
// so the two never have to fit together; if Build fails, the effect stays off.
template <class R>
BOOL Settings(R* r, int channels) {
    AXFXReverbState* old;
    {
        OSInterruptScope lock;
        old = r->state;
        r->state = nullptr;
    }
    Release(old);
    AXFXReverbState* st = Build(ParamsOf(r), channels);
    OSInterruptScope lock;
    r->state = st;
    return st ? TRUE : FALSE;
}

template <class R>
BOOL Shutdown(R* r) {
    AXFXReverbState* old;
    {
        OSInterruptScope lock;
        old = r->state;
        r->state = nullptr;
    }
    Release(old);
    return TRUE;
}

}  // namespace

void AXFXSetHooks(AXFXAllocFunc alloc, AXFXFreeFunc freeFunc) {
    sAXFX.alloc = alloc ? alloc : DefaultAlloc;
    sAXFX.free = freeFunc ? freeFunc : DefaultFree;
}

void AXFXGetHooks(AXFXAllocFunc* alloc, AXFXFreeFunc* freeFunc) {
    if (alloc) *alloc = sAXFX.alloc;
    if (freeFunc) *freeFunc = sAXFX.free;
}

// The channel count passed here must agree with the array the matching callback fills.
BOOL AXFXReverbStdExpSettings(AXFX_REVERBSTD_EXP* reverb) { return Settings(reverb, 3); }
BOOL AXFXReverbStdExpShutdown(AXFX_REVERBSTD_EXP* reverb) { return Shutdown(reverb); }
void AXFXReverbStdExpCallback(AXFX_BUFFERUPDATE* bus, AXFX_REVERBSTD_EXP* reverb) {
    s32* ch[3] = {bus->left, bus->right, bus->surround};
    Run(reverb->state, ch, 3);
}

BOOL AXFXReverbStdExpSettingsDpl2(AXFX_REVERBSTD_EXP_DPL2* reverb) { return Settings(reverb, 4); }
BOOL AXFXReverbStdExpShutdownDpl2(AXFX_REVERBSTD_EXP_DPL2* reverb) { return Shutdown(reverb); }
void AXFXReverbStdExpCallbackDpl2(AXFX_BUFFERUPDATE_DPL2* bus, AXFX_REVERBSTD_EXP_DPL2* reverb) {
    s32* ch[4] = {bus->left, bus->right, bus->leftSurround, bus->rightSurround};
    Run(reverb->state, ch, 4);
}

// Counts the delay lines only, not the state struct itself.
u32 AXFXHostReverbMemory(const AXFXReverbState* state) { return state ? state->bytes : 0; }
