#include "platform/WPAD.h"

#include "platform/OS.h"

namespace {

struct Remote {
    bool connected;
    bool speakerOn;
    bool playing;
    bool muted;
    int packets;
    int bytes;
};

Remote sRemotes[WPAD_MAX_CONTROLLERS];

bool Valid(s32 chan) { return chan >= 0 && chan < WPAD_MAX_CONTROLLERS; }

}  // namespace

s32 WPADControlSpeaker(s32 chan, u32 command, WPADCallback callback) {
    if (!Valid(chan)) return WPAD_ERR_NO_CONTROLLER;
    BOOL level = OSDisableInterrupts();
    Remote& r = sRemotes[chan];
    s32 result = WPAD_ERR_NONE;
    if (!r.connected) {
        result = WPAD_ERR_NO_CONTROLLER;
    } else {
        switch (command) {
        case WPAD_SPEAKER_OFF:
            r.speakerOn = r.playing = false;
            break;
        case WPAD_SPEAKER_ON:
            r.speakerOn = true;
            r.muted = true;
            break;
        case WPAD_SPEAKER_MUTE:
            r.muted = true;
            break;
        case WPAD_SPEAKER_UNMUTE:
            r.muted = false;
            break;
        case WPAD_SPEAKER_PLAY:
            if (r.speakerOn) r.playing = true;
            else result = WPAD_ERR_BUSY;
            break;
        default:
            result = WPAD_ERR_BUSY;
            break;
        }
    }
    if (callback) callback(chan, result);
    OSRestoreInterrupts(level);
    return result;
}

BOOL WPADCanSendStreamData(s32 chan) {
    return Valid(chan) && sRemotes[chan].connected && sRemotes[chan].playing ? TRUE : FALSE;
}

s32 WPADSendStreamData(s32 chan, void* p, u16 len) {
    if (!WPADCanSendStreamData(chan)) return WPAD_ERR_NO_CONTROLLER;
    if (!p || len == 0 || len > 20) return WPAD_ERR_BUSY;
    sRemotes[chan].packets++;
    sRemotes[chan].bytes += len;
    return WPAD_ERR_NONE;
}

void WPADHostSetConnected(s32 chan, bool connected) {
    if (!Valid(chan)) return;
    BOOL level = OSDisableInterrupts();
    Remote& r = sRemotes[chan];
    r.connected = connected;
    if (!connected) r.speakerOn = r.playing = false;
    OSRestoreInterrupts(level);
}

bool WPADHostIsConnected(s32 chan) { return Valid(chan) && sRemotes[chan].connected; }
bool WPADHostSpeakerOn(s32 chan) { return Valid(chan) && sRemotes[chan].speakerOn; }
bool WPADHostSpeakerPlaying(s32 chan) { return Valid(chan) && sRemotes[chan].playing; }
bool WPADHostSpeakerMuted(s32 chan) { return Valid(chan) && sRemotes[chan].muted; }
int WPADHostSpeakerPackets(s32 chan) { return Valid(chan) ? sRemotes[chan].packets : 0; }
int WPADHostSpeakerBytes(s32 chan) { return Valid(chan) ? sRemotes[chan].bytes : 0; }

void WPADHostReset() {
    BOOL level = OSDisableInterrupts();
    for (Remote& r : sRemotes) r = Remote{};
    OSRestoreInterrupts(level);
}
