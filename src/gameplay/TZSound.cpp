/*
 * Plays sound events: an event is looked up in gsData, a material is picked by mask and a
 * variation by chance, and the result is started as a voice of the Sound layer. kdsState is shared
 * by the whole module and holds the listener position, bank ids, master volumes, reverb and
 * speaker channel. TZSound_InitModule must come first, since it resets that state; TZSound_Init
 * and TZSound_Deinit then bracket a level. Animation scripts use the same path: the resolve
 * callback turns their sound names into ids, and the script overloads start the events of the
 * current frame window.
 */
#include "gameplay/TZSound.h"

#include <cstring>

#include "gameplay/TZMusic.h"
#include "gameplay/TZProp.h"
#include "gameplay/TZSoundGlobalData.h"
#include "qv/core/QVString.h"
#include "qv/file/QVArchive.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/sound/Sound.h"

TZSoundState kdsState = {"", QVVector3(), 1.0f, 1.0f, -1, -1, -1, -1};

namespace {

// Optional: while it is null, Play3D adds no speaker sound.
TZSoundWiimoteVariantFn sWiimoteVariant = nullptr;

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// The variation to play of a material: r = 1 when the first chance is
// exactly 1 (no draw), else a draw in [0, 1); the first variation with a
// bank id whose running chance sum reaches r. Null when none does.
TZSoundData* ChooseVariation(TZSoundMaterial* m) {
    if (!m || m->numVariations == 0) return nullptr;
    f32 r = m->pVariations[0].chance == 1.0f ? 1.0f : QVRand_Float(&gViewSeed, 0.0f, 1.0f);
    f32 sum = 0.0f;
    // With chances 0.3 and 0.7 and a draw of 0.5, the sum is 0.3 and then 1.0, so the second
    // plays. A variation without a bank id still adds its chance, so a draw that lands on it falls
    // to the next one that has an id. Chances of 0.25 and 0.25 leave about half the draws silent.
    for (int i = 0; i < m->numVariations; i++) {
        TZSoundData& d = m->pVariations[i];
        sum += d.chance;
        if (d.soundID > 0 && r <= sum) return &d;
    }
    return nullptr;
}

// A negative maximum means no limit, while a maximum of 0 keeps the event from playing at all.
bool LimitReached(const TZSoundEvent* e) { return e->maxPlayCount >= 0 && e->playCount >= e->maxPlayCount; }

void PassMasterVolumes() {
    Sound_SetMasterVolume(&kdsState.masterSFXVolume, &kdsState.masterDialogueVolume, nullptr);
}

// Calls `play(event record, id)` for each sound event of the anim playing
// that is active in the script's window of this frame, stopping at the first
// whose id is 0; unknown ids (-1) are skipped.
template <class Fn>
void ForEachSoundEvent(QVAnimScript* script, Fn play) {
    QVAnim* anim = script ? script->currAnim.pQVAnim : nullptr;
    // Equal bounds are an empty window, so nothing is triggered.
    if (!anim || script->startEventFrame == script->endEventFrame) return;
    QVAnimScriptedEvent* list = anim->GetFirstEvent(QVAnimScriptedEvent::ET_Sound);
    for (int k = 0; k < anim->GetNumberOfEvents(QVAnimScriptedEvent::ET_Sound); k++) {
        if (!script->IsEventActive(&list[k])) continue;
        if (list[k].soundId == 0) return;
        if (list[k].soundId > 0) play(&list[k], list[k].soundId);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Events

TZSoundMaterial* TZSoundEvent::ChooseMaterial(u32 mask) {
    // The first material sharing a bit with the mask wins: for mask 0x4, ids 0x1 and 0x6 give the
    // second. With no match, or a mask of 0, the first material is the fallback.
    if (numMaterials == 0) return nullptr;
    for (int i = 0; i < numMaterials; i++)
        if (pMaterials[i].matID & mask) return &pMaterials[i];
    return &pMaterials[0];
}

// Gives back the count that Play took for a voice. The event itself is the callback data, so it
// must outlive its voices.
void TZSoundEvent_VoiceOffCb(void* data) {
    TZSoundEvent* e = (TZSoundEvent*)data;
    if (e && e->playCount > 0) e->playCount = (s8)(e->playCount - 1);
}

s32 TZSoundEvent::Play(QVVector3* position, u32 mask, f32 volume, f32 pan) {
    if (LimitReached(this)) return -1;
    TZSoundMaterial* m = ChooseMaterial(mask);
    TZSoundData* d = ChooseVariation(m);
    // ChooseVariation returns null for a null material, so this check also covers the uses of m
    // below.
    if (!d) return -1;
    f32 v = Clamp01(m->volume * volume);
    f32 pitch = QVRand_Float(&gViewSeed, m->pitchMin, m->pitchMax);
    s32 handle;
    if (!position)
        handle = Sound_Play2D(d->soundID, v, pitch, pan, TZSoundEvent_VoiceOffCb, this, reverb);
    else
        handle = Sound_Play3D(d->soundID, v, pitch, *position, nullptr, minDist, zeroDist, TZSoundEvent_VoiceOffCb,
                              this, reverb, dopplerScale);
    // A voice that failed to start must not be counted, or the event would lose one of its allowed
    // plays for good.
    if (handle == -1) return -1;
    playCount = (s8)(playCount + 1);
    return handle;
}

// Obeys the event's play limit but does not raise playCount here and hands over no voice-off
// callback.
s32 TZSoundEvent::WiimotePlay(s32 channel, u32 mask, f32 volume) {
    if (LimitReached(this)) return -1;
    TZSoundMaterial* m = ChooseMaterial(mask);
    TZSoundData* d = ChooseVariation(m);
    if (!d) return -1;
    f32 pitch = QVRand_Float(&gViewSeed, m->pitchMin, m->pitchMax);
    // The speaker path answers 0 when it plays nothing; handles are never 0.
    s32 handle = Sound_WiimotePlay(channel, d->soundID, nullptr, this, volume, pitch);
    return handle > 0 ? handle : -1;
}

// ---------------------------------------------------------------------------
// The module

void TZSoundState::Init() {
    memset(levelName, 0, sizeof levelName);
    listenerPosition = QVVector3::zero;
    masterSFXVolume = masterDialogueVolume = 1.0f;
    levelBankId = globalBankId = -1;
    reverbPreset = -1;
    speakerChannel = -1;
}

void TZSound_InitModule(bool, int) {
    // The reset comes before the bank is loaded because it sets globalBankId to -1. Ids of 0 or
    // less are stored as -1, so the later unload tests see one value for "no bank".
    kdsState.Init();
    s32 id = Sound_LoadBank("sfx_global", false, -1);
    kdsState.globalBankId = id > 0 ? id : -1;
    QVAnimScript::SetResolveSoundCallback(TZSound_ResolveSound);
}

void TZSound_DeinitModule() {
    // Voices are stopped and the level's data is released before the global bank is unloaded.
    TZSound_Deinit();
    if (kdsState.globalBankId > 0) Sound_UnloadBank(kdsState.globalBankId);
    kdsState.globalBankId = -1;
}

void TZSound_Init(const char* levelName) {
    QVString_CopySafe(kdsState.levelName, levelName ? levelName : "", sizeof kdsState.levelName);
    gsData.Init(Str_Printf("%s.sound", kdsState.levelName), TZSOUND_POOL_SIZE);
    // A level bank is optional. For a level named "cave" the data comes from cave.sound, and the
    // bank is loaded only if SFX_cave.wsb exists; otherwise levelBankId is left as it was.
    if (QVArchive_Exists(Str_Printf("SFX_%s%s", kdsState.levelName, ".wsb"), nullptr)) {
        s32 id = Sound_LoadBank(Str_Printf("SFX_%s", kdsState.levelName), false, -1);
        kdsState.levelBankId = id > 0 ? id : -1;
    }
    PassMasterVolumes();
    if (TZMusic_IsDucked()) TZMusic_UnDuck(0.00001f);
}

void TZSound_Deinit() {
    // Voices stop first because they point back to their events as callback data and play from the
    // bank that is unloaded below.
    Sound_StopAll(false);
    gsData.Deinit();
    if (kdsState.levelBankId > 0) Sound_UnloadBank(kdsState.levelBankId);
    kdsState.levelBankId = -1;
}

void TZSound_Update() { gsData.Update(); }
void TZSound_ResolveSoundIDs() { gsData.ResolveSoundIDs(); }
void TZSound_ResolveSoundIDsAsync(float fraction) { gsData.ResolveSoundIDsAsync(fraction); }

// Called by animation scripts to turn a sound name into an event id. The -1 for an unknown name is
// what ForEachSoundEvent later skips.
int TZSound_ResolveSound(const char* name, int*) {
    TZSoundEvent* e = gsData.FindSound(name);
    return e ? (int)e->uniqueID : -1;
}

// The position is kept as well, for the distance tests in Play3D and IsInRange. A null matrix puts
// the listener at the origin.
void TZSound_SetListener(Matrix* matrix, QVVector3* velocity) {
    if (matrix) {
        Sound_SetListener(*matrix, velocity);
        kdsState.listenerPosition = matrix->Translation3();
    } else {
        Sound_SetListener(Matrix::identity, velocity);
        kdsState.listenerPosition = QVVector3::zero;
    }
}

QVVector3* TZSound_GetListenerPosition() { return &kdsState.listenerPosition; }

int TZSound_Play(int soundId, unsigned int mask, float volume, float pan) {
    TZSoundEvent* e = gsData.GetSoundEvent(soundId);
    return e ? e->Play(nullptr, mask, volume, pan) : -1;
}

// Several events may start in one frame, so there is no single handle to return and the result is
// -1 even when sounds play.
int TZSound_Play(QVAnimScript* script, unsigned int mask) {
    ForEachSoundEvent(script, [&](QVAnimScriptedEvent*, int id) { TZSound_Play(id, mask, 1.0f, 0.0f); });
    return -1;
}

int TZSound_Play3D(int soundId, QVVector3* position, unsigned int mask, float volume, bool) {
    TZSoundEvent* e = gsData.GetSoundEvent(soundId);
    if (!e || !position) return -1;
    QVVector3 d = *position - kdsState.listenerPosition;
    // Compares squared lengths, which avoids a square root. With a zeroDist of 20, an offset of
    // (12, 16, 0) gives 144 + 256 = 400, which is not below 400, so nothing starts and no play is
    // counted.
    if (d.Dot() >= e->zeroDist * e->zeroDist) return -1;
    int variant;
    float variantVolume;
    // The variant and its volume are set by the callback, so they are read only when it returns
    // true. The speaker sound is an addition: its result is dropped, and the caller gets the
    // handle of the positioned voice.
    if (kdsState.speakerChannel >= 0 && sWiimoteVariant && sWiimoteVariant(soundId, variant, variantVolume)) {
        if (TZSoundEvent* v = gsData.GetSoundEvent(variant))
            v->WiimotePlay(kdsState.speakerChannel, mask, Clamp01(volume * variantVolume));
    }
    return e->Play(position, mask, volume, 0.0f);
}

int TZSound_Play3D(QVAnimScript* script, QVVector3* position, unsigned int mask, bool) {
    ForEachSoundEvent(script, [&](QVAnimScriptedEvent*, int id) { TZSound_Play3D(id, position, mask, 1.0f, false); });
    return -1;
}

int TZSound_Play3D(TZProp* prop, QVVector3* position, unsigned int mask, bool) {
    if (!prop) return -1;
    ForEachSoundEvent(prop->pAnimScr, [&](QVAnimScriptedEvent* ev, int id) {
        // A windowed event keeps its one voice until the prop lets it go.
        bool windowed = ev->From() != ev->to;
        if (windowed && prop->IsSoundPlaying(ev)) return;
        int handle = TZSound_Play3D(id, position, mask, 1.0f, false);
        if (windowed && handle != -1) prop->AddSoundHandle(ev, handle, id);
    });
    return -1;
}

// Plays on the speaker alone, so without a channel set there is nothing to do and the result is
// -1.
int TZSound_WiimotePlay(int soundId, unsigned int mask, float volume) {
    TZSoundEvent* e = gsData.GetSoundEvent(soundId);
    if (!e || kdsState.speakerChannel < 0) return -1;
    return e->WiimotePlay(kdsState.speakerChannel, mask, volume);
}

void TZSound_SetWiimote(int channel) { kdsState.speakerChannel = channel; }
void TZSound_SetWiimoteVariantCallback(TZSoundWiimoteVariantFn fn) { sWiimoteVariant = fn; }

// Takes the -1 of a failed play without harm, and leaves a voice that has already ended alone.
void TZSound_Stop(int handle) {
    if (handle >= 0 && Sound_IsVoicePlaying(handle)) Sound_Stop(handle);
}

bool TZSound_IsPlaying(int handle) { return handle >= 0 && Sound_IsVoicePlaying(handle); }

void TZSound_SetVolume(int handle, float volume) {
    if (handle > -1) Sound_SetVolume(handle, volume);
}

void TZSound_SetPitch(int handle, float pitch) {
    if (handle > -1) Sound_SetPitch(handle, pitch);
}

void TZSound_SetPosition(int handle, QVVector3* position, QVVector3* velocity) {
    if (handle > -1 && position) Sound_Update3d(handle, *position, velocity);
}

// The same limit as in TZSound_Play3D, so a caller can tell beforehand whether distance alone
// would keep the sound from starting.
bool TZSound_IsInRange(int soundId, QVVector3* position) {
    TZSoundEvent* e = gsData.GetSoundEvent(soundId);
    if (!e || !position) return false;
    QVVector3 d = *position - kdsState.listenerPosition;
    return d.Dot() < e->zeroDist * e->zeroDist;
}

void TZSound_PauseAll(bool pause) { Sound_PauseAll(pause); }
void TZSound_StopAll() { Sound_StopAll(false); }

// An index of -1 turns reverb off. An unknown index returns false and leaves the current reverb in
// place, so reverbPreset keeps naming the preset last applied.
bool TZSound_SetReverb(int index) {
    if (index == -1) {
        Sound_SetReverb(nullptr, 1.0f);
        kdsState.reverbPreset = -1;
        return true;
    }
    TZReverbPreset* p = gsData.GetReverbPreset(index);
    if (!p) return false;
    Sound_SetReverb(&p->params, p->outGain);
    kdsState.reverbPreset = index;
    return true;
}

int TZSound_GetReverb() { return kdsState.reverbPreset; }

// Values outside 0 to 1 are clamped, so 1.5 is stored as 1. Both master volumes are then passed on
// again, though only one has changed.
void TZSound_SetMasterSFXVolume(float volume) {
    kdsState.masterSFXVolume = Clamp01(volume);
    PassMasterVolumes();
}

void TZSound_SetMasterDialogueVolume(float volume) {
    kdsState.masterDialogueVolume = Clamp01(volume);
    PassMasterVolumes();
}

float TZSound_GetMasterSFXVolume() { return kdsState.masterSFXVolume; }
float TZSound_GetMasterDialogueVolume() { return kdsState.masterDialogueVolume; }
