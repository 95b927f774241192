// Reverb on auxiliary bus A and the remote-controller speakers.
#include <cstring>

#include "platform/AX.h"
#include "platform/AXFX.h"
#include "platform/MIX.h"
#include "platform/OS.h"
#include "platform/WENC.h"
#include "platform/WPAD.h"
#include "qv/core/QVHeap.h"
#include "qv/sound/SoundInternal.h"

s32 g_soundsPlayingOnRemote[4] = {0, 0, 0, 0};
s32 g_speakerState = 3;
QVMemoryPoolManager gReverbPool;

namespace {

const u32 kReverbPoolSize = 177920;
const s32 kSpeakerSamples = 40;
const s32 kSpeakerPacket = 20;

struct SpeakerInfo {
    u8 ready;
    WENCInfo encoder;
    u32 firstPacket;
};

SpeakerInfo info[4];
s32 s_speakerPauseLevel = 0;
s16 AudioBuffer[4][kSpeakerSamples];
OSAlarm SpeakerAlarm;
AXFX_REVERBSTD_EXP sReverbStd;
AXFX_REVERBSTD_EXP_DPL2 sReverbDpl2;
void* sPoolMemory = nullptr;

template <class R>
void SetDefaults(R* r) {
    memset(r, 0, sizeof *r);
    r->earlyMode = 5;
    r->preDelayTimeMax = 0.05f;
    r->preDelayTime = 0.03f;
    r->fusedMode = 0;
    r->fusedTime = 1.5f;
    r->coloration = 0.5f;
    r->damping = 0.5f;
    r->earlyGain = 0.0f;
    r->fusedGain = 0.5f;
    r->busIn = nullptr;
    r->busOut = nullptr;
    r->outGain = 1.0f;
    r->sendGain = 0.0f;
}

template <class R>
void SetPreset(R* r, const Wii_ReverbParams& p, f32 volume) {
    r->earlyMode = p.earlyMode;
    r->preDelayTimeMax = p.preDelayTimeMax;
    r->preDelayTime = p.preDelayTime;
    r->fusedMode = p.fusedMode;
    r->fusedTime = p.fusedTime;
    r->coloration = p.coloration;
    r->damping = p.damping;
    r->earlyGain = p.earlyGain;
    r->fusedGain = p.fusedGain;
    r->busIn = nullptr;
    r->busOut = nullptr;
    r->outGain = volume;
    r->sendGain = 0.0f;
}

void ShutdownReverb() {
    if (s_ReverbMode) AXFXReverbStdExpShutdownDpl2(&sReverbDpl2);
    else AXFXReverbStdExpShutdown(&sReverbStd);
    AXRegisterAuxACallback(nullptr, nullptr);
}

void SpeakerCallback(s32 chan, s32 result);

void SpeakerOnCallback(s32 chan, s32 result) {
    if (result != WPAD_ERR_NONE) return;
    WPADControlSpeaker(chan, WPAD_SPEAKER_PLAY, SpeakerCallback);
    g_speakerState = 1;
}

void SpeakerCallback(s32 chan, s32 result) {
    if (result != WPAD_ERR_NONE || chan < 0 || chan > 3) return;
    info[chan].ready = 1;
    info[chan].firstPacket = 1;
    memset(&info[chan].encoder, 0, sizeof info[chan].encoder);
    OSReport("Chan[%d] is ready\n", chan);
    WPADControlSpeaker(chan, WPAD_SPEAKER_UNMUTE, nullptr);
}

void SwitchOn(s32 chan) { WPADControlSpeaker(chan, WPAD_SPEAKER_ON, SpeakerOnCallback); }

void UpdateSpeaker(OSAlarm*, OSContext*) {
    if (s_speakerPauseLevel > 0) return;
    bool took = false;
    {
        OSInterruptScope lock;
        for (s32 c = 0; c < 4; c++) {
            if (AXRmtGetSamples(c, AudioBuffer[c], kSpeakerSamples) != kSpeakerSamples) continue;
            took = true;
            if (info[c].ready && g_soundsPlayingOnRemote[c] > 0 && WPADCanSendStreamData(c)) {
                u8 packet[kSpeakerPacket];
                WENCGetEncodeData(&info[c].encoder, info[c].firstPacket ? WENC_FLAG_FIRST : WENC_FLAG_CONT,
                                  AudioBuffer[c], kSpeakerSamples, packet);
                info[c].firstPacket = 0;
                WPADSendStreamData(c, packet, kSpeakerPacket);
            }
        }
    }
    if (took) AXRmtAdvancePtr(kSpeakerSamples);
}

}  // namespace

// ---------------------------------------------------------------------------
// The reverb pool

QVMemoryPoolManager::BlockHeader* QVMemoryPoolManager::At(u32 link) {
    return link == kHead ? &head : (BlockHeader*)((u8*)memory + link);
}

u32 QVMemoryPoolManager::LinkOf(const BlockHeader* h) const {
    return h == &head ? kHead : (u32)((const u8*)h - (const u8*)memory);
}

void QVMemoryPoolManager::Init(void* mem, u32 size, const char* poolName) {
    memory = mem;
    name = poolName;
    BlockHeader* first = (BlockHeader*)mem;
    first->prev = first->next = kHead;
    first->size = size - sizeof(BlockHeader);
    first->inUse = 0;
    head.prev = head.next = 0;
    head.size = 0;
    head.inUse = 1;
}

void QVMemoryPoolManager::Deinit() {
    memset(&head, 0, sizeof head);
    memory = nullptr;
}

void* QVMemoryPoolManager::MemAlloc(s32 size) {
    if (!memory || size < 0) return nullptr;
    u32 want = ((u32)size + 3u) & ~3u;
    for (u32 link = head.next; link != kHead; link = At(link)->next) {
        BlockHeader* b = At(link);
        if (b->inUse || b->size < want) continue;
        if (b->size > want + sizeof(BlockHeader)) {
            u32 split = link + (u32)sizeof(BlockHeader) + want;
            BlockHeader* n = At(split);
            n->prev = link;
            n->next = b->next;
            n->size = b->size - want - (u32)sizeof(BlockHeader);
            n->inUse = 0;
            At(b->next)->prev = split;
            b->next = split;
            b->size = want;
        }
        b->inUse = 1;
        return (u8*)b + sizeof(BlockHeader);
    }
    return nullptr;
}

void QVMemoryPoolManager::MemFree(void* p) {
    if (!p || !memory) return;
    BlockHeader* b = (BlockHeader*)((u8*)p - sizeof(BlockHeader));
    u32 link = LinkOf(b);
    b->inUse = 0;
    BlockHeader* next = At(b->next);
    if (!next->inUse) {
        b->size += next->size + (u32)sizeof(BlockHeader);
        b->next = next->next;
        At(next->next)->prev = link;
    }
    BlockHeader* prev = At(b->prev);
    if (!prev->inUse) {
        prev->size += b->size + (u32)sizeof(BlockHeader);
        prev->next = b->next;
        At(b->next)->prev = b->prev;
    }
}

void* SoundAlloc(u32 size) { return size > 0x7FFFFFFFu ? nullptr : gReverbPool.MemAlloc((s32)size); }
void SoundFree(void* p) { gReverbPool.MemFree(p); }

void Sound_ReverbCallbackStd(void* data, void* context) {
    AXFXReverbStdExpCallback((AXFX_BUFFERUPDATE*)data, (AXFX_REVERBSTD_EXP*)context);
}

void Sound_ReverbCallbackDpl2(void* data, void* context) {
    AXFXReverbStdExpCallbackDpl2((AXFX_BUFFERUPDATE_DPL2*)data, (AXFX_REVERBSTD_EXP_DPL2*)context);
}

s32 Sound_SetReverb(const Wii_ReverbParams* preset, f32 volume) {
    if (!preset) {
        ShutdownReverb();
        return 0;
    }
    SetPreset(&sReverbStd, *preset, volume);
    SetPreset(&sReverbDpl2, *preset, volume);
    if (s_ReverbMode) {
        AXFXReverbStdExpSettingsDpl2(&sReverbDpl2);
        AXRegisterAuxACallback(Sound_ReverbCallbackDpl2, &sReverbDpl2);
    } else {
        AXFXReverbStdExpSettings(&sReverbStd);
        AXRegisterAuxACallback(Sound_ReverbCallbackStd, &sReverbStd);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Remote speakers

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
    MIXSetTvMute(v.voice, TRUE);
    AXSetVoiceSrcRatio(v.voice, pitch * (f32)s.sampleRate / 32000.0f);
    AXSetVoiceRmtOn(v.voice, AX_PB_REMOTE_ON);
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

void Sound_PauseControllerSpeakers() {
    for (VoiceInfo& v : voiceList)
        if (v.voice && v.remote >= 0) Sound_Stop(v.handle);
    OSInterruptScope lock;
    s_speakerPauseLevel++;
}

void Sound_UnpauseControllerSpeakers() {
    {
        OSInterruptScope lock;
        if (s_speakerPauseLevel <= 0) return;
        if (--s_speakerPauseLevel > 0) return;
    }
    g_speakerState = 3;
    for (s32 c = 0; c < 4; c++) SwitchOn(c);
}

void QVSound_ControllerConnectCallback(s32 channel, s32 reason) {
    if (channel < 0 || channel > 3) return;
    {
        // The speaker alarm reads `ready`.
        OSInterruptScope lock;
        info[channel].ready = 0;
    }
    if (reason == 0) SwitchOn(channel);
}

// ---------------------------------------------------------------------------
// Start-up and shut-down (from Sound_InitModule / Sound_DeinitModule)

void SoundReverb_StartAlarm() {
    OSCreateAlarm(&SpeakerAlarm);
    OSTime period = OSNanosecondsToTicks(6666667);
    OSSetPeriodicAlarm(&SpeakerAlarm, OSGetTime() + period, period, UpdateSpeaker);
}

void SoundReverb_CancelAlarm() { OSCancelAlarm(&SpeakerAlarm); }

void SoundReverb_Init() {
    sPoolMemory = QVHeap::Current()->TAlloc((int)kReverbPoolSize, __FILE__, __LINE__, false);
    gReverbPool.Init(sPoolMemory, kReverbPoolSize, "Reverb");
    AXFXSetHooks(SoundAlloc, SoundFree);
    AXRegisterAuxACallback(nullptr, nullptr);
    SetDefaults(&sReverbStd);
    SetDefaults(&sReverbDpl2);
    memset(info, 0, sizeof info);
    memset(g_soundsPlayingOnRemote, 0, sizeof g_soundsPlayingOnRemote);
    s_speakerPauseLevel = 0;
    g_speakerState = 3;
}

void SoundReverb_Deinit() {
    ShutdownReverb();
    if (sPoolMemory) QVHeap::Main()->TFree(sPoolMemory, __FILE__, __LINE__);
    sPoolMemory = nullptr;
    gReverbPool.Deinit();
    AXFXSetHooks(nullptr, nullptr);
}

void SoundReverb_SwitchOnSpeakers() {
    for (s32 c = 0; c < 4; c++) SwitchOn(c);
}

void SoundReverb_VoiceLeftRemote(s32 remote) {
    if (remote >= 0 && remote < 4 && g_soundsPlayingOnRemote[remote] > 0) g_soundsPlayingOnRemote[remote]--;
}
