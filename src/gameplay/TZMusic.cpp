/*
 * Plays one named piece of music at a time on two track records. TZMusic_Play puts the new piece
 * on the nTrack record, lets the old one fade out on cTrack and then swaps the two indices.
 * TZMusic_Update does the work over time: it steps the volume and duck ramps, stops a stream whose
 * fade-out has ended and sends volume times duck to the sound layer. TZMusic_Init must run first,
 * because the records are null until then.
 */
#include "gameplay/TZMusic.h"

#include <cstring>

#include "gameplay/TZSound.h"
#include "gameplay/TZSoundRamp.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/sound/Sound.h"

TZMusicState* pTzmState = nullptr;
s32 cTrack = 1;
s32 nTrack = 0;

namespace {

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

bool StreamPlays(const TZMusicState& t) { return t.stream != -1 && Sound_MusicIsPlaying(t.stream); }

// Stops the track's stream at once, silenced, and forgets it.
void Cut(TZMusicState& t) {
    if (t.stream == -1) return;
    Sound_MusicStop(t.stream);
    Sound_MusicSetVolume(t.stream, 0.0f);
    t.stream = -1;
}

// Starts a volume ramp from `from` to `to` over `time` seconds.
void FadeVolume(TZMusicState& t, f32 from, f32 to, f32 time) {
    t.volume = from;
    t.volumeTarget = to;
    // Divides by the time, so callers check that it is above 0 first. From 0 to 0.8 over 2 seconds
    // gives 0.4 per second.
    t.volumeRate = (to - from) / time;
    t.fadeTime = time;
}

void SetVolumeNow(TZMusicState& t, f32 v) {
    t.volume = t.volumeTarget = v;
    t.volumeRate = 0.0f;
}

// A duck ramp to `target` over `time`; a time of 0 or less reaches it at once.
void DuckTo(TZMusicState& t, f32 target, f32 time, s32 state) {
    t.duckTarget = target;
    if (time > 0.0f) {
        // The ramp starts from the present level, so a request in the middle of another one causes
        // no jump. From 1 to 0.4 over 0.5 seconds the rate is -1.2 per second.
        t.duckRate = (target - t.duck) / time;
    } else {
        t.duck = target;
        t.duckRate = 0.0f;
    }
    t.unDuckTime = time;
    t.duckState = state;
}

void InitTrack(TZMusicState& t) {
    memset(&t, 0, sizeof t);
    t.masterVolume = 0.75f;
    t.duck = t.duckTarget = 1.0f;
    t.volume = t.volumeTarget = 1.0f;
    // Zero would count as a real stream here, so the cleared record needs -1 to mean none.
    t.stream = -1;
}

}  // namespace

void TZMusic_Init() {
    pTzmState = (TZMusicState*)QV_ALLOC(2 * sizeof(TZMusicState));
    InitTrack(pTzmState[0]);
    InitTrack(pTzmState[1]);
    cTrack = 1;
    nTrack = 0;
}

void TZMusic_Update() {
    if (!pTzmState) return;
    for (int i = 0; i < 2; i++) {
        TZMusicState& t = pTzmState[i];
        // A paused track keeps its ramps and states as they are, so a fade goes on from the same
        // point after the pause.
        if (t.paused) continue;
        TZSoundRamp_Step(&t.volume, t.volumeTarget, &t.volumeRate, gUpdateTimeDelta);
        TZSoundRamp_Step(&t.duck, t.duckTarget, &t.duckRate, gUpdateTimeDelta);
        // A rate of 0 means the ramp has arrived; this also moves on a duck that was set at once
        // with a time of 0.
        if (t.duckRate == 0.0f) {
            if (t.duckState == TZMUSIC_DUCKING) t.duckState = TZMUSIC_DUCKED;
            else if (t.duckState == TZMUSIC_RETURNING) t.duckState = TZMUSIC_DUCK_NONE;
        }
        if (t.fadeState == TZMUSIC_FADE_OUT && t.volumeRate == 0.0f) {
            t.fadeState = TZMUSIC_FADE_IDLE;
            if (t.stream != -1) Sound_MusicStop(t.stream);
            t.stream = -1;
        } else if (t.fadeState == TZMUSIC_PLAYING && !StreamPlays(t)) {
            t.fadeState = TZMUSIC_FADE_IDLE;
        }
        // The two ramps stay independent and meet here: volume 0.8 with duck 0.5 plays at 0.4. The
        // master volume goes to the sound layer separately.
        if (t.stream != -1) Sound_MusicSetVolume(t.stream, t.volume * t.duck);
    }
}

void TZMusic_Play(const char* name, float volume, float fadeIn, float fadeOut, s32 resumePosition) {
    if (!pTzmState || !name) return;
    TZMusicState& cur = pTzmState[cTrack];
    // A piece that is already playing is not restarted. Setting it back to playing below also
    // cancels a fade-out that was under way.
    if (Str_CompareIgnoreCase(cur.name, name) == 0 && StreamPlays(cur)) {
        if (fadeIn > 0.0f) FadeVolume(cur, 0.0f, volume, fadeIn);
        else SetVolumeNow(cur, volume);
        cur.fadeState = TZMUSIC_PLAYING;
        return;
    }
    TZMusicState& next = pTzmState[nTrack];
    QVString_CopySafe(next.name, name, sizeof next.name);
    next.resumePosition = resumePosition;
    if (StreamPlays(cur)) {
        if (fadeOut > 0.0f) {
            FadeVolume(cur, cur.volume, 0.0f, fadeOut);
            cur.fadeState = TZMUSIC_FADE_OUT;
        } else {
            SetVolumeNow(cur, 0.0f);
            Cut(cur);
            cur.fadeState = TZMUSIC_FADE_IDLE;
        }
    }
    // An older piece still fading out on the track the new one takes.
    if (StreamPlays(next)) Cut(next);
    if (fadeIn > 0.0f) FadeVolume(next, 0.0f, volume, fadeIn);
    else SetVolumeNow(next, volume);
    next.stream = Sound_MusicPlay(name, true, resumePosition);
    next.fadeState = TZMUSIC_PLAYING;
    // The old piece is now on the nTrack record, where TZMusic_Update goes on fading it, since it
    // steps both records.
    cTrack = nTrack;
    nTrack = 1 - cTrack;
}

void TZMusic_Stop(float fadeOut) {
    if (!pTzmState) return;
    TZMusicState& cur = pTzmState[cTrack];
    // With a fade the stream stays alive, and TZMusic_Update stops it when the volume ramp ends.
    if (fadeOut > 0.0f && cur.stream != -1) {
        FadeVolume(cur, cur.volume, 0.0f, fadeOut);
        cur.fadeState = TZMUSIC_FADE_OUT;
        return;
    }
    SetVolumeNow(cur, 0.0f);
    cur.fadeState = TZMUSIC_FADE_IDLE;
    Cut(cur);
}

void TZMusic_SetPaused(bool pause, bool) {
    if (!pTzmState) return;
    // Both records are handled, because two streams can sound during a crossfade.
    for (int i = 0; i < 2; i++) {
        TZMusicState& t = pTzmState[i];
        if (t.stream == -1) continue;
        Sound_MusicPause(t.stream, pause);
        t.paused = pause ? 1 : 0;
    }
}

bool TZMusic_IsPaused() { return pTzmState && pTzmState[cTrack].paused; }
bool TZMusic_IsPlaying() { return pTzmState && StreamPlays(pTzmState[cTrack]); }

s32 TZMusic_GetResumePosition() {
    if (!pTzmState || pTzmState[cTrack].stream == -1) return 0;
    return Sound_MusicGetResumePosition(pTzmState[cTrack].stream);
}

void TZMusic_SetMasterVolume(float volume) {
    f32 v = Clamp01(volume);
    if (pTzmState) pTzmState[0].masterVolume = pTzmState[1].masterVolume = v;
    Sound_SetMasterVolume(nullptr, nullptr, &v);
}

float TZMusic_GetMasterVolume() { return pTzmState ? pTzmState[cTrack].masterVolume : 0.75f; }

void TZMusic_Duck(float amount, float time) {
    if (!pTzmState || TZSound_GetMasterDialogueVolume() == 0.0f) return;
    for (int i = 0; i < 2; i++) {
        TZMusicState& t = pTzmState[i];
        // A track already ducked or on its way there keeps its first target; one that is returning
        // is ducked again from its present level.
        if (t.duckState == TZMUSIC_DUCKING || t.duckState == TZMUSIC_DUCKED) continue;
        DuckTo(t, 1.0f - amount, time, TZMUSIC_DUCKING);
    }
}

void TZMusic_UnDuck(float time) {
    if (!pTzmState) return;
    // Tracks that were not ducked also pass through the returning state, until the next unpaused
    // update sets them back to none.
    for (int i = 0; i < 2; i++) DuckTo(pTzmState[i], 1.0f, time, TZMUSIC_RETURNING);
}

bool TZMusic_IsDucked() {
    return pTzmState && (pTzmState[0].duckState != TZMUSIC_DUCK_NONE || pTzmState[1].duckState != TZMUSIC_DUCK_NONE);
}

float TZMusic_GetDuckMultiplier() {
    return pTzmState && pTzmState[0].duckState != TZMUSIC_DUCK_NONE ? pTzmState[0].duck : 1.0f;
}
