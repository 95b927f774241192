/*
 * Keeps mixer settings per voice and turns them into linear gains. Each channel, found by the
 * voice's index, holds a pending and an active copy: the setters write the first,
 * MIXUpdateSettings copies it to the second, and MIXHostGetGains reads only the second. A group of
 * changes therefore reaches the mix together. Changes are made under OSInterruptScope because the
 * audio frame reads the same state.
 */
#include "platform/MIX.h"

#include <cmath>
#include <cstring>

#include "platform/OS.h"

namespace {

struct MixSettings {
    int input, auxA, auxB, auxC, pan, span, fader;
    bool tvMute;
};

struct MixChannel {
    bool used;
    u32 mode;
    MixSettings pending;
    MixSettings active;
};

struct MixState {
    u32 soundMode = MIX_SOUND_MODE_STEREO;
    MixChannel channels[AX_MAX_VOICES];
};

MixState& S() {
    static MixState s;
    return s;
}

// Null for a missing voice or an index outside the table; setters then do nothing and getters
// return defaults.
MixChannel* Ch(const AXVPB* vpb) { return vpb && vpb->index < AX_MAX_VOICES ? &S().channels[vpb->index] : nullptr; }

int ClampPan(int p) { return p < 0 ? 0 : p > 127 ? 127 : p; }

}  // namespace

void MIXInit() {
    OSInterruptScope lock;
    // Only the channels are cleared; the sound mode survives.
    memset(S().channels, 0, sizeof S().channels);
}

void MIXQuit() {
    OSInterruptScope lock;
    memset(S().channels, 0, sizeof S().channels);
}

void MIXSetSoundMode(u32 mode) {
    // The audio frame reads the mode while mixing.
    OSInterruptScope lock;
    S().soundMode = mode;
}
u32 MIXGetSoundMode() { return S().soundMode; }

void MIXInitChannel(AXVPB* vpb, u32 mode, int input, int auxA, int auxB, int auxC, int pan, int span, int fader) {
    MixChannel* c = Ch(vpb);
    if (!c) return;
    OSInterruptScope lock;
    c->used = true;
    c->mode = mode;
    c->pending = MixSettings{input, auxA, auxB, auxC, ClampPan(pan), ClampPan(span), fader, false};
    // Filling both copies lets a new voice sound at its own levels before the next update.
    c->active = c->pending;
}

void MIXReleaseChannel(AXVPB* vpb) {
    MixChannel* c = Ch(vpb);
    if (!c) return;
    OSInterruptScope lock;
    memset(c, 0, sizeof *c);
}

void MIXResetControls(AXVPB* vpb) {
    MixChannel* c = Ch(vpb);
    if (!c) return;
    OSInterruptScope lock;
    // Levels and pans stay, and the mute lifts at the next MIXUpdateSettings.
    c->pending.tvMute = false;
}

// Generates a setter that changes one pending field. expr is written in terms of the parameter v,
// which lets the pans clamp their value.
#define MIX_SETTER(name, field, expr)            \
    void name(AXVPB* vpb, int v) {               \
        MixChannel* c = Ch(vpb);                 \
        if (!c) return;                          \
        OSInterruptScope lock;                               \
        c->pending.field = (expr);               \
    }
MIX_SETTER(MIXSetInput, input, v)
MIX_SETTER(MIXSetAuxA, auxA, v)
MIX_SETTER(MIXSetPan, pan, ClampPan(v))
MIX_SETTER(MIXSetSPan, span, ClampPan(v))
MIX_SETTER(MIXSetFader, fader, v)
#undef MIX_SETTER

void MIXSetTvMute(AXVPB* vpb, BOOL mute) {
    MixChannel* c = Ch(vpb);
    if (!c) return;
    OSInterruptScope lock;
    c->pending.tvMute = mute != FALSE;
}

// The getters report the pending value, so a setting reads back before it is heard.
int MIXGetInput(const AXVPB* vpb) { return Ch(vpb) ? Ch(vpb)->pending.input : MIX_SILENCE; }
int MIXGetAuxA(const AXVPB* vpb) { return Ch(vpb) ? Ch(vpb)->pending.auxA : MIX_SILENCE; }
int MIXGetPan(const AXVPB* vpb) { return Ch(vpb) ? Ch(vpb)->pending.pan : 64; }
int MIXGetSPan(const AXVPB* vpb) { return Ch(vpb) ? Ch(vpb)->pending.span : 127; }
int MIXGetFader(const AXVPB* vpb) { return Ch(vpb) ? Ch(vpb)->pending.fader : MIX_SILENCE; }

void MIXUpdateSettings() {
    OSInterruptScope lock;
    for (MixChannel& c : S().channels)
        if (c.used) c.active = c.pending;
}

f32 MIXHostLevelToGain(int dB) {
    if (dB <= MIX_SILENCE) return 0.0f;
    if (dB > 60) dB = 60;
    // Dividing by 200 combines tenths of a decibel with the 20 of the amplitude formula: -200
    // gives 0.1, and the cap of 60 gives about 2.
    return powf(10.0f, (f32)dB / 200.0f);
}

void MIXHostGetGains(const AXVPB* vpb, MIXHostGains* out) {
    // Clearing first means the early returns below report an inactive channel with zero gains.
    memset(out, 0, sizeof *out);
    const MixChannel* c = Ch(vpb);
    if (!c || !c->used || c->active.tvMute) return;
    const MixSettings& m = c->active;
    f32 g = MIXHostLevelToGain(m.input) * MIXHostLevelToGain(m.fader);
    if (g <= 0.0f) return;
    // Pan 0 to 127 becomes an angle of 0 to a quarter turn, so the squares of l and r add up to 1
    // and loudness holds across the sweep. Pan 64 gives about 0.703 and 0.712.
    f32 a = (f32)m.pan / 127.0f * 1.5707964f;
    f32 l = cosf(a), r = sinf(a);
    // Mono ignores pan and gives both sides the same share, with the same total power.
    if (S().soundMode == MIX_SOUND_MODE_MONO) l = r = 0.70710677f;
    out->left = g * l;
    out->right = g * r;
    // The send is taken after input and fader, so fading the voice fades its auxiliary part too.
    f32 aux = g * MIXHostLevelToGain(m.auxA);
    out->auxLeft = aux * l;
    out->auxRight = aux * r;
    out->auxSurround = 0.0f;
    out->active = true;
}
