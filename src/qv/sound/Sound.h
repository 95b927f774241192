#pragma once
// The engine's low-level sound module: sound memory and banks, voices (2D,
// 3D, dialogue and remote-speaker), master volumes and pauses, the two music
// streams, the reverb and the remote-speaker output.
//
// Volumes are linear in [0, 1]; the mixer takes levels in tenths of a
// decibel (see Sound_Level). A voice handle is the voice record index in its
// low 8 bits plus a serial number above it; -1 means no voice.
#include "platform/Types.h"
#include "qv/sound/WsbFormat.h"

class QVVector3;
class Matrix;

#define SOUND_MAX_AREAS 20
#define SOUND_MAX_VOICES 92
#define SOUND_NAME_SIZE 32
#define SOUND_MEMORY_SIZE 8388864
#define SOUND_MUSIC_STREAMS 2

typedef void (*SoundEndCallback)(void* data);

// The 16-byte header of a ".wsb" bank, in host byte order once loaded.
struct SoundBankHeader {
    u32 magic;
    u32 count;
    u32 size;
    u32 reserved;
};

// Effects-library reverb preset.
struct Wii_ReverbParams {
    u32 earlyMode;
    f32 preDelayTimeMax;
    f32 preDelayTime;
    u32 fusedMode;
    f32 fusedTime;
    f32 coloration;
    f32 damping;
    f32 earlyGain;
    f32 fusedGain;
};

void Sound_InitModule();
void Sound_DeinitModule();
void Sound_Update();

// Banks. Loaders return the bank id (the area's first sound id) or -1;
// a synchronous load of a missing file returns 0, an asynchronous load 0.
s32 Sound_LoadBank(const char* name, bool async, s32 bankId);
// `header` points at a whole bank file as stored (big-endian).
s32 Sound_LoadBankFromMemory(const SoundBankHeader* header, bool unused, s32 bankId);
s32 Sound_UnloadBank(s32 bankId);
bool Sound_IsBankLoading();
// One step of the asynchronous bank load (from Sound_LoadBank and Sound_Update).
void Sound_LoadBankAsyncUpdate();
bool Sound_IsBankLoaded(s32* bankId);
s32 Sound_GetID(const char* name);

// Voices.
s32 Sound_Play2D(s32 soundId, f32 volume, f32 pitch, f32 pan, SoundEndCallback callback, void* data, bool reverb);
s32 Sound_Play3D(s32 soundId, f32 volume, f32 pitch, const QVVector3& position, const QVVector3* velocity,
                 f32 minDistance, f32 maxDistance, SoundEndCallback callback, void* data, bool reverb,
                 f32 dopplerScale);
s32 Sound_DialoguePlay2D(s32 soundId, SoundEndCallback callback, void* data, bool reverb);
s32 Sound_DialoguePlay3D(s32 soundId, f32 volume, const QVVector3& position, const QVVector3* velocity,
                         f32 minDistance, f32 maxDistance, SoundEndCallback callback, void* data, bool reverb,
                         f32 dopplerScale);
s32 Sound_WiimotePlay(s32 remote, s32 soundId, SoundEndCallback callback, void* data, f32 volume, f32 pitch);
void Sound_Stop(s32 handle);
void Sound_StopAll(bool unused);
bool Sound_IsVoicePlaying(s32 handle);
void Sound_SetVolume(s32 handle, f32 volume);
void Sound_SetPitch(s32 handle, f32 pitch);
void Sound_Update3d(s32 handle, const QVVector3& position, const QVVector3* velocity);
void Sound_SetListener(const Matrix& matrix, const QVVector3* velocity);
void Sound_SetMasterVolume(const f32* effects, const f32* dialogue, const f32* music);
void Sound_GetMasterVolume(f32* effects, f32* dialogue, f32* music);
void Sound_PauseAll(bool pause);
void Sound_SysPauseVoices();
void Sound_SysResumeVoices();
s32 GetVideoVolume();

// Mixer level of a linear volume: truncation of 200 * log10(v), -960 for
// v <= 0.
s32 Sound_Level(f32 volume);

// Music streams.
s32 Sound_MusicPlay(const char* name, bool loop, s32 resumePosition);
void Sound_MusicStop(s32 stream);
bool Sound_MusicIsPlaying(s32 stream);
void Sound_MusicPause(s32 stream, bool pause);
void Sound_MusicPauseAll(bool pause);
void Sound_MusicSetVolume(s32 stream, f32 volume);
s32 Sound_MusicGetResumePosition(s32 stream);
// The streams' state machines and the refill of stream buffer 0 or 1; the
// first steps of Sound_Update.
void StreamingMusic_Update();
void StreamingBuffer_Update(s32 buffer);

// Reverb and remote speakers.
s32 Sound_SetReverb(const Wii_ReverbParams* preset, f32 volume);
void Sound_PauseControllerSpeakers();
void Sound_UnpauseControllerSpeakers();
void QVSound_ControllerConnectCallback(s32 channel, s32 reason);

// Voices playing on each remote's speaker (read by the controller layer).
extern s32 g_soundsPlayingOnRemote[4];
