#pragma once
// State shared by the sound module's source files (Sound.cpp, SoundMusic.cpp,
// SoundReverb.cpp, SoundSpeaker.cpp). Not for other modules.
#include "platform/AX.h"
#include "qv/math/QVVector3.h"
#include "qv/sound/QVMemoryPoolManager.h"
#include "qv/sound/Sound.h"

// Decoder state as stored in banks and music headers (46 bytes there).
struct SoundAdpcm {
    s16 coef[16];
    u16 gain;
    u16 predScale;
    s16 yn1, yn2;
    u16 loopPredScale;
    s16 loopYn1, loopYn2;
};

struct SoundInfo {
    SoundAdpcm adpcm;
    char name[SOUND_NAME_SIZE];
    u32 dataSize;
    s32 playCount;
    u32 sampleAddress;  // byte offset in the audio memory window
    u32 sampleCount;
    u16 sampleRate;
    u8 loop;
};

struct SoundBankArea {
    s32 firstSoundId;  // -1 while the slot holds no area
    s32 soundCount;
    s32 size;
    SoundBankHeader header;  // host byte order
};

#define VOICE_FLAG_POSITIONAL 0x80
#define VOICE_FLAG_DIALOGUE 0x40

struct VoiceInfo {
    QVVector3 position;
    QVVector3 velocity;
    AXVPB* voice;
    s32 soundId;
    s32 handle;
    s32 remote;
    s32 pauseCount;
    f32 volume, pan, pitch, dopplerScale, minDistance, maxDistance;
    SoundEndCallback endCallback;
    void* callbackData;
    u8 flags;
    u8 reverb;
};

extern s32 gMaxSounds;
extern f32 soundMasterVolumeMultiplier, dialogueMasterVolumeMultiplier, musicMasterVolumeMultiplier;
extern s32 numSoundsLoaded;
extern SoundInfo* soundList;
extern VoiceInfo voiceList[SOUND_MAX_VOICES];
extern s32 s_OutputMode, s_ReverbMode;
extern u32 uniqueId;

// Sound.cpp
void callbackVoiceDropped(void* vpb);
// Acquires a hardware voice and a free record by the round-robin search;
// the record index, or -1 (nothing taken).
s32 Sound_AcquireVoiceRecord(u32 priority);
// Describes the hardware voice from the sound record (addresses, decoder and
// loop state, resampling at the natural rate). Interrupts disabled by the caller.
void Sound_DescribeVoice(AXVPB* vpb, const SoundInfo& sound);
// Forms the next handle for a record.
s32 Sound_NextHandle(s32 index);

// SoundMusic.cpp
void SoundMusic_Init();
void SoundMusic_Deinit();
void SoundMusic_SysPause();
void SoundMusic_ApplyMasterVolume();
AXVPB* SoundMusic_Voice(s32 stream, s32 channel);

// SoundReverb.cpp
void SoundReverb_Init();  // pool (MEM2 heap current), hooks, defaults
void SoundReverb_Deinit();
extern QVMemoryPoolManager gReverbPool;
void* SoundAlloc(u32 size);
void SoundFree(void* p);

// Auxiliary-A callbacks handing the bus to the standard or surround reverb.
void Sound_ReverbCallbackStd(void* data, void* context);
void Sound_ReverbCallbackDpl2(void* data, void* context);

// SoundSpeaker.cpp
void SoundSpeaker_StartAlarm();
void SoundSpeaker_CancelAlarm();
void SoundSpeaker_Reset();  // no remote ready, nothing playing, not paused
void SoundSpeaker_SwitchOn();
void SoundSpeaker_VoiceLeftRemote(s32 remote);
extern s32 g_speakerState;
