#pragma once
// The gameplay layer's sounds: sound events of the level's sound database
// played by id, with or without a position, and the fader that keeps a
// looping event going. Gameplay code plays sound events, never bank sound
// ids. Event ids are positions in the database (-1 for none); handles are
// the sound module's voice handles (-1 for none).
#include "platform/Types.h"
#include "qv/math/QVVector3.h"

class Matrix;
class QVAnimScript;
class TZProp;

#define TZSOUND_LEVEL_NAME_SIZE 11
#define TZSOUND_POOL_SIZE 32768

// The module's own state.
struct TZSoundState {
    char levelName[TZSOUND_LEVEL_NAME_SIZE];
    QVVector3 listenerPosition;
    f32 masterSFXVolume;
    f32 masterDialogueVolume;
    s32 levelBankId;   // "SFX_<level>", -1 when none
    s32 globalBankId;  // "sfx_global", -1 when none
    s32 reverbPreset;  // applied preset, -1 for none
    s32 speakerChannel;  // remote receiving speaker variants, -1 for none

    void Init();
};

extern TZSoundState kdsState;

// Start-up and shut-down of the module (the global bank lives in between).
void TZSound_InitModule(bool unused = false, int unused2 = 0);
void TZSound_DeinitModule();
// One front end or level: its database "<level>.sound" and bank "SFX_<level>".
void TZSound_Init(const char* levelName);
void TZSound_Deinit();
// One step of the asynchronous bank id resolution; once per frame.
void TZSound_Update();
void TZSound_ResolveSoundIDs();
void TZSound_ResolveSoundIDsAsync(float fraction);
// The sound event id of that name, or -1.
int TZSound_ResolveSound(const char* name, int* unused);

void TZSound_SetListener(Matrix* matrix, QVVector3* velocity);
QVVector3* TZSound_GetListenerPosition();

// Plays the sound event without a position; the voice handle or -1.
int TZSound_Play(int soundId, unsigned int materialMask, float volume, float pan);
// 2D plays of the script's sound events of this frame; -1.
int TZSound_Play(QVAnimScript* script, unsigned int materialMask);
// Plays the sound event with that id at the position; the voice handle, or -1
// when the id names no sound event or the position is out of its range.
int TZSound_Play3D(int soundId, QVVector3* position, unsigned int flags, float volume, bool loop);
// Positional plays of the script's sound events of this frame; -1.
int TZSound_Play3D(QVAnimScript* script, QVVector3* position, unsigned int materialMask, bool force);
// The same for a prop's animation script, keeping windowed events in the
// prop's sound slots so that they are not restarted; -1.
int TZSound_Play3D(TZProp* prop, QVVector3* position, unsigned int materialMask, bool force);
// Plays on the speaker of the remote set by TZSound_SetWiimote; handle or -1.
int TZSound_WiimotePlay(int soundId, unsigned int materialMask, float volume);
void TZSound_SetWiimote(int channel);

// Stops the voice when it still plays; negative handles are ignored.
void TZSound_Stop(int handle);
bool TZSound_IsPlaying(int handle);
void TZSound_SetVolume(int handle, float volume);
void TZSound_SetPitch(int handle, float pitch);
void TZSound_SetPosition(int handle, QVVector3* position, QVVector3* velocity);
// True when the position is nearer to the listener than the event's zeroDist.
bool TZSound_IsInRange(int soundId, QVVector3* position);
void TZSound_PauseAll(bool pause);
void TZSound_StopAll();

// Applies reverb preset `index` of the database (-1 removes the reverb);
// false for an index outside the table.
bool TZSound_SetReverb(int index);
int TZSound_GetReverb();

void TZSound_SetMasterSFXVolume(float volume);
void TZSound_SetMasterDialogueVolume(float volume);
float TZSound_GetMasterSFXVolume();
float TZSound_GetMasterDialogueVolume();

// The end-of-voice callback of event plays: lowers the event's play count.
void TZSoundEvent_VoiceOffCb(void* event);

// The game's table of remote-speaker variants (the game installs it; none
// by default): true, with the variant's event id and volume, for the events
// that have one.
typedef bool (*TZSoundWiimoteVariantFn)(int eventId, int& variantId, float& volume);
void TZSound_SetWiimoteVariantCallback(TZSoundWiimoteVariantFn fn);

// Keeps one looping sound event going, following a position and ramping its
// volume.
class TZSoundFader {
public:
    QVVector3* position;
    float volume;
    float volumeTarget;
    float volumeFadeDelta;
    float originalVolume;
    unsigned int matId;
    int channel;
    int soundId;
    bool stopping;
    bool paused;
    bool playing;
    QVVector3 velocity;

    void Init();
    void Deinit();
    void Play(int eventId, unsigned int materialMask, QVVector3* position);
    void Stop();
    void Update(QVVector3* position, QVVector3* velocity);
    void SetVolume(float volume, float time, bool stopAtEnd);
    bool IsPlaying() const { return playing; }
};
