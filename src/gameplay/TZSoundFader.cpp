/*
 * Keeps one sound event sounding by checking it on every Update and starting a new voice when the
 * old one has ended. With a position, Play only records what to play; Update starts, drops and
 * moves the voice by its distance to the listener. Volume ramps are set up by SetVolume, stepped
 * by Update and discarded by Stop. Init must run before Play or Deinit, since both stop whatever
 * voice the channel field names.
 */
#include "gameplay/TZSound.h"
#include "gameplay/TZSoundGlobalData.h"
#include "gameplay/TZSoundRamp.h"
#include "qv/core/FrameGlobals.h"

void TZSoundFader::Init() {
    position = nullptr;
    volume = volumeTarget = 1.0f;
    volumeFadeDelta = 0.0f;
    originalVolume = 1.0f;
    matId = 0;
    channel = -1;
    soundId = -1;
    stopping = paused = playing = false;
    velocity = QVVector3::zero;
}

void TZSoundFader::Deinit() { Stop(); }

// A positional event makes no sound here; the first Update in range starts it. The position is
// kept as a pointer, so the vector must stay valid while the fader plays.
void TZSoundFader::Play(int eventId, unsigned int mask, QVVector3* pos) {
    Stop();
    if (!pos) channel = TZSound_Play(eventId, mask, 1.0f, 0.0f);
    playing = true;
    soundId = eventId;
    position = pos;
    matId = mask;
    volume = volumeTarget = originalVolume = 1.0f;
    TZSoundEvent* e = gsData.GetSoundEvent(eventId);
    if (TZSoundMaterial* m = e ? e->ChooseMaterial(mask) : nullptr) originalVolume = m->volume;
}

void TZSoundFader::Stop() {
    if (TZSound_IsPlaying(channel)) TZSound_Stop(channel);
    channel = -1;
    velocity = QVVector3::zero;
    volume = volumeTarget;
    volumeFadeDelta = 0.0f;
    paused = stopping = playing = false;
}

void TZSoundFader::Update(QVVector3* pos, QVVector3* vel) {
    if (paused) return;
    if (pos) position = pos;
    velocity = vel ? *vel : QVVector3::zero;
    if (position && playing) {
        // Leaving the range ends the voice but keeps the playing flag, so a later Update starts
        // the event again once it is back in range.
        if (channel != -1 && !TZSound_IsInRange(soundId, position)) {
            TZSound_Stop(channel);
            channel = -1;
            return;
        }
        if (TZSound_IsInRange(soundId, position) && !TZSound_IsPlaying(channel)) {
            channel = TZSound_Play3D(soundId, position, matId, volume, false);
            TZSound_SetPosition(channel, position, &velocity);
        }
    }
    if (volumeFadeDelta != 0.0f) {
        TZSoundRamp_Step(&volume, volumeTarget, &volumeFadeDelta, gUpdateTimeDelta);
        if (volumeFadeDelta == 0.0f && stopping) {
            Stop();
            return;
        }
        // With a material volume of 0.5, a ramp now at 0.4 sets the voice to 0.2.
        if (TZSound_IsPlaying(channel)) TZSound_SetVolume(channel, volume * originalVolume);
    }
    if (pos && TZSound_IsPlaying(channel)) TZSound_SetPosition(channel, position, &velocity);
}

void TZSoundFader::SetVolume(float v, float time, bool stopAtEnd) {
    if (time <= 0.0f) {
        volume = volumeTarget = v;
        volumeFadeDelta = 0.0f;
        if (TZSound_IsPlaying(channel)) TZSound_SetVolume(channel, v * originalVolume);
        return;
    }
    volumeTarget = v;
    stopping = stopAtEnd;
    // Going from 1.0 to 0.0 over a time of 2 gives a step of -0.5 per unit of time.
    volumeFadeDelta = (v - volume) / time;
}
