// The remote speaker: state per remote and a count of the stream packets it
// received, so tests can see what was sent.
#include "platform/OS.h"
#include "platform/WPAD.h"

namespace {

// Keeps one record for each remote channel and counts stream packets only while that channel is
// connected, switched on and playing. WPADControlSpeaker sets the flags, and ON has to come before
// PLAY; WPADSendStreamData then adds to the counters without reading the payload. Switching off or
// disconnecting clears on and playing but keeps the counters, which only WPADHostSpeakerReset
// zeroes.
struct Speaker {
    bool on;
    bool playing;
    bool muted;
    int packets;
    int bytes;
};

Speaker sSpeakers[WPAD_MAX_CONTROLLERS];

bool Valid(s32 chan) { return chan >= 0 && chan < WPAD_MAX_CONTROLLERS; }

}  // namespace

s32 WPADControlSpeaker(s32 chan, u32 command, WPADCallback callback) {
    if (!Valid(chan)) return WPAD_ERR_NO_CONTROLLER;
    BOOL level = OSDisableInterrupts();
    Speaker& r = sSpeakers[chan];
    s32 result = WPAD_ERR_NONE;
    if (!WPADHostIsConnected(chan)) {
        result = WPAD_ERR_NO_CONTROLLER;
        r.on = r.playing = false;
    } else {
        switch (command) {
        case WPAD_SPEAKER_OFF:
            r.on = r.playing = false;
            break;
        case WPAD_SPEAKER_ON:
            r.on = true;
            // Switching on mutes as well, so an UNMUTE sent before ON is lost and has to follow
            // it.
            r.muted = true;
            break;
        case WPAD_SPEAKER_MUTE:
            r.muted = true;
            break;
        case WPAD_SPEAKER_UNMUTE:
            r.muted = false;
            break;
        case WPAD_SPEAKER_PLAY:
            if (r.on)
                r.playing = true;
            else
                result = WPAD_ERR_BUSY;
            break;
        default:
            result = WPAD_ERR_BUSY;
            break;
        }
    }
    // Runs before interrupts are restored and gets the same result as the caller. An invalid
    // channel has already returned, without a callback.
    if (callback) callback(chan, result);
    OSRestoreInterrupts(level);
    return result;
}

BOOL WPADCanSendStreamData(s32 chan) {
    return Valid(chan) && WPADHostIsConnected(chan) && sSpeakers[chan].on && sSpeakers[chan].playing ? TRUE : FALSE;
}

s32 WPADSendStreamData(s32 chan, void* p, u16 len) {
    if (!WPADCanSendStreamData(chan)) return WPAD_ERR_NO_CONTROLLER;
    // A packet carries 1 to 20 bytes; a refused one leaves both counters alone.
    if (!p || len == 0 || len > 20) return WPAD_ERR_BUSY;
    sSpeakers[chan].packets++;
    sSpeakers[chan].bytes += len;
    return WPAD_ERR_NONE;
}

bool WPADHostSpeakerOn(s32 chan) { return Valid(chan) && WPADHostIsConnected(chan) && sSpeakers[chan].on; }
bool WPADHostSpeakerPlaying(s32 chan) { return WPADHostSpeakerOn(chan) && sSpeakers[chan].playing; }
// Needs no connection, unlike the two queries above, so the flag stays readable after a
// disconnect.
bool WPADHostSpeakerMuted(s32 chan) { return Valid(chan) && sSpeakers[chan].muted; }
int WPADHostSpeakerPackets(s32 chan) { return Valid(chan) ? sSpeakers[chan].packets : 0; }
int WPADHostSpeakerBytes(s32 chan) { return Valid(chan) ? sSpeakers[chan].bytes : 0; }

void WPADHostSpeakerDisconnected(s32 chan) {
    if (Valid(chan)) sSpeakers[chan].on = sSpeakers[chan].playing = false;
}

void WPADHostSpeakerReset() {
    BOOL level = OSDisableInterrupts();
    for (Speaker& r : sSpeakers) r = Speaker{};
    OSRestoreInterrupts(level);
}
