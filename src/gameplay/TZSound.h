#pragma once
// The gameplay layer's sounds: sound events played by id, with or without a
// position, and the fader that keeps a looping event going.
#include "qv/math/QVVector3.h"

class QVAnimScript;
class TZProp;

// Plays the sound event with that id at the position; the voice handle, or -1
// when the id names no sound event or the position is out of its range.
int TZSound_Play3D(int soundId, QVVector3* position, unsigned int flags, float volume, bool loop);
// Positional plays of the script's sound events of this frame; -1.
int TZSound_Play3D(QVAnimScript* script, QVVector3* position, unsigned int materialMask, bool force);
// The same for a prop's animation script, keeping windowed events in the
// prop's sound slots so that they are not restarted; -1.
int TZSound_Play3D(TZProp* prop, QVVector3* position, unsigned int materialMask, bool force);
// Plays the sound event without a position; the voice handle or -1.
int TZSound_Play(int soundId, unsigned int materialMask, float volume, float pan);
// Stops the voice when it still plays; negative handles are ignored.
void TZSound_Stop(int handle);
// The sound event id of that name, or -1.
int TZSound_ResolveSound(const char* name, int* unused);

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
