// The remote controllers' speakers: sounds played on a remote, and the alarm
// that encodes what the mixer gives each remote and streams it out.
#include <cstring>

#include "platform/AX.h"
#include "platform/MIX.h"
#include "platform/OS.h"
#include "platform/WENC.h"
#include "platform/WPAD.h"
#include "qv/sound/SoundInternal.h"

// Carries sounds from the mixer to the speakers in the remote controllers. Switching a speaker on
// is a chain of callbacks that ends by marking the remote ready. Sound_WiimotePlay then starts
// voices that are routed to one remote, and a periodic alarm takes the mixed samples, encodes them
// and sends them. The alarm shares the ready flags, play counts and pause level with the other
// functions, and sends only to a ready remote with a sound playing.
s32 g_soundsPlayingOnRemote[4] = {0, 0, 0, 0};
s32 g_speakerState = 3;

namespace {

const s32 kSpeakerSamples = 40;
// The encoder makes 4 bits of each sample: 40 samples fill 20 bytes.
const s32 kSpeakerPacket = 20;

struct SpeakerInfo {
    u8 ready;
    WENCInfo encoder;
    u32 firstPacket;
};

// The speakers' own state: read by the speaker alarm under the interrupt lock.
struct SpeakerState {
    SpeakerInfo info[4];
    s32 s_speakerPauseLevel = 0;
    s16 AudioBuffer[4][kSpeakerSamples];
    OSAlarm SpeakerAlarm;
};
SpeakerState sSpeakers;

void SpeakerCallback(s32 chan, s32 result);

// Second step of switching on: the speaker has power and is now told to play. State 1 lets
// Sound_WiimotePlay accept sounds.
void SpeakerOnCallback(s32 chan, s32 result) {
    if (result != WPAD_ERR_NONE) return;
    WPADControlSpeaker(chan, WPAD_SPEAKER_PLAY, SpeakerCallback);
    g_speakerState = 1;
}

void SpeakerCallback(s32 chan, s32 result) {
    if (result != WPAD_ERR_NONE || chan < 0 || chan > 3) return;
    sSpeakers.info[chan].ready = 1;
    // A fresh stream starts with a cleared encoder and the first-packet flag, so nothing carries
    // over from an earlier connection.
    sSpeakers.info[chan].firstPacket = 1;
    memset(&sSpeakers.info[chan].encoder, 0, sizeof sSpeakers.info[chan].encoder);
    OSReport("Chan[%d] is ready\n", chan);
    WPADControlSpeaker(chan, WPAD_SPEAKER_UNMUTE, nullptr);
}

void SwitchOn(s32 chan) { WPADControlSpeaker(chan, WPAD_SPEAKER_ON, SpeakerOnCallback); }

void UpdateSpeaker(OSAlarm*, OSContext*) {
    // While paused, samples are neither fetched nor sent.
    if (sSpeakers.s_speakerPauseLevel > 0) return;
    bool took = false;
    {
        OSInterruptScope lock;
        for (s32 c = 0; c < 4; c++) {
            if (AXRmtGetSamples(c, sSpeakers.AudioBuffer[c], kSpeakerSamples) != kSpeakerSamples) continue;
            took = true;
            // When a remote cannot take data now, its samples are dropped rather than kept,
            // because the read position still moves on below.
            if (sSpeakers.info[c].ready && g_soundsPlayingOnRemote[c] > 0 && WPADCanSendStreamData(c)) {
                u8 packet[kSpeakerPacket];
                SpeakerInfo& r = sSpeakers.info[c];
                WENCGetEncodeData(&r.encoder, r.firstPacket ? WENC_FLAG_FIRST : WENC_FLAG_CONT,
                                  sSpeakers.AudioBuffer[c], kSpeakerSamples, packet);
                sSpeakers.info[c].firstPacket = 0;
                WPADSendStreamData(c, packet, kSpeakerPacket);
            }
        }
    }
    // The read position is common to all four remotes, so it moves once after the loop; moving it
    // inside would make later remotes miss samples.
    if (took) AXRmtAdvancePtr(kSpeakerSamples);
}

}  // namespace

// Returns the handle, or 0 when the remote or sound number is out of range, no speaker is on or no
// voice is free. Sound numbers start at 1.
s32 Sound_WiimotePlay(s32 remote, s32 soundId, SoundEndCallback callback, void* data, f32 volume, f32 pitch) {
    if (remote < 0 || remote > 3 || soundId < 1 || soundId > numSoundsLoaded || g_speakerState != 1) return 0;
    s32 i = Sound_AcquireVoiceRecord(1);
    if (i < 0) return 0;
    VoiceInfo& v = voiceList[i];
    const SoundInfo& s = soundList[soundId];
    v.soundId = soundId;
    v.volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
    v.pitch = pitch;
    v.remote = remote;
    v.flags = 0;
    v.reverb = 0;
    v.pauseCount = 0;
    v.endCallback = callback;
    v.callbackData = data;
    OSInterruptScope lock;
    Sound_DescribeVoice(v.voice, s);
    MIXInitChannel(v.voice, MIX_MODE_NORMAL, 0, MIX_SILENCE, MIX_SILENCE, MIX_SILENCE, 0, 127, Sound_Level(v.volume));
    // Muted for the television, so the sound comes from the remote alone.
    MIXSetTvMute(v.voice, TRUE);
    // The mixer runs at 32,000 samples per second: a 16,000 Hz sound at pitch 1 gets the ratio
    // 0.5.
    AXSetVoiceSrcRatio(v.voice, pitch * (f32)s.sampleRate / 32000.0f);
    AXSetVoiceRmtOn(v.voice, AX_PB_REMOTE_ON);
    // Full volume gives 32,768, which fits only an unsigned 16-bit value; the clamp above keeps
    // the product in range.
    u16 level = (u16)(32768.0f * v.volume);
    AXPBRMTMIX rm = {};
    switch (remote) {
    case 0: rm.vMain0 = rm.vAux0 = level; break;
    case 1: rm.vMain1 = rm.vAux1 = level; break;
    case 2: rm.vMain2 = rm.vAux2 = level; break;
    default: rm.vMain3 = rm.vAux3 = level; break;
    }
    AXSetVoiceRmtMix(v.voice, &rm);
    g_soundsPlayingOnRemote[remote] = g_soundsPlayingOnRemote[remote] < 1 ? 1 : g_soundsPlayingOnRemote[remote] + 1;
    AXSetVoiceState(v.voice, AX_PB_STATE_RUN);
    soundList[soundId].playCount++;
    v.handle = Sound_NextHandle(i);
    return v.handle;
}

// Sounds on the remotes are stopped, not held, so they do not come back later. Pauses nest: two
// calls need two calls to Sound_UnpauseControllerSpeakers.
void Sound_PauseControllerSpeakers() {
    for (VoiceInfo& v : voiceList)
        if (v.voice && v.remote >= 0) Sound_Stop(v.handle);
    OSInterruptScope lock;
    sSpeakers.s_speakerPauseLevel++;
}

void Sound_UnpauseControllerSpeakers() {
    {
        OSInterruptScope lock;
        if (sSpeakers.s_speakerPauseLevel <= 0) return;
        if (--sSpeakers.s_speakerPauseLevel > 0) return;
    }
    // Only the last unpause gets here. New sounds are refused until a speaker reports that it is
    // on again.
    g_speakerState = 3;
    SoundSpeaker_SwitchOn();
}

void QVSound_ControllerConnectCallback(s32 channel, s32 reason) {
    if (channel < 0 || channel > 3) return;
    {
        // The speaker alarm reads `ready`.
        OSInterruptScope lock;
        // Cleared on connecting and disconnecting alike; the remote gets no data until the
        // switch-on chain has completed again.
        sSpeakers.info[channel].ready = 0;
    }
    if (reason == 0) SwitchOn(channel);
}

// ---------------------------------------------------------------------------
// Start-up and shut-down (from Sound_InitModule / Sound_DeinitModule)

void SoundSpeaker_StartAlarm() {
    OSCreateAlarm(&sSpeakers.SpeakerAlarm);
    // About 6.67 ms, the time 40 samples last at 6,000 per second, so each alarm has one packet to
    // send.
    OSTime period = OSNanosecondsToTicks(6666667);
    OSSetPeriodicAlarm(&sSpeakers.SpeakerAlarm, OSGetTime() + period, period, UpdateSpeaker);
}

void SoundSpeaker_CancelAlarm() { OSCancelAlarm(&sSpeakers.SpeakerAlarm); }

void SoundSpeaker_Reset() {
    memset(sSpeakers.info, 0, sizeof sSpeakers.info);
    memset(g_soundsPlayingOnRemote, 0, sizeof g_soundsPlayingOnRemote);
    sSpeakers.s_speakerPauseLevel = 0;
    g_speakerState = 3;
}

void SoundSpeaker_SwitchOn() {
    for (s32 c = 0; c < 4; c++) SwitchOn(c);
}

void SoundSpeaker_VoiceLeftRemote(s32 remote) {
    // Balances the count raised in Sound_WiimotePlay. A negative remote, meaning a voice on no
    // remote, is ignored, and the count stops at zero.
    if (remote >= 0 && remote < 4 && g_soundsPlayingOnRemote[remote] > 0) g_soundsPlayingOnRemote[remote]--;
}
