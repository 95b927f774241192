#pragma once
// The sound database of a front end or level: the sound events that the
// gameplay layer plays, read from the compiled ini "<level>.sound", and the
// reverb presets of "audioeffects.ini". Events, their materials and their
// variations live in three arrays sized from the file's counts; the names in
// one string pool; events are found by name through a hash table.
//
// The ".sound" file has no sections; its lines are taken by position and
// their field names are not read ("value" is a line's first value):
//   line 1..3   number of events, of materials (all events), of variations
//   line 4..    one line per event, its value the event's name, with a nested
//               block: volume, minDist, zeroDist, dopplerScale, maxPlayCount,
//               reverb, and a materials line whose nested block has one line
//               per material (value: the material bit mask) whose own block
//               holds the two pitches and then pairs of lines, a variation's
//               bank sound name and its chance.
// "audioeffects.ini" holds one [Reverb] section per preset.
#include "gameplay/TZStringHashTable.h"
#include "platform/Types.h"
#include "qv/sound/Sound.h"

#define TZSOUND_HASH_SIZE 2048
#define TZSOUND_DEFAULT_POOL 22528

// One variation: a bank sound and its chance.
struct TZSoundData {
    char* pName;
    s32 soundID;  // bank sound id, 0 until resolved or when no bank holds it
    f32 chance;
};

// The variations of an event for surfaces whose material shares a bit with matID.
struct TZSoundMaterial {
    TZSoundData* pVariations;
    u32 matID;
    f32 pitchMin;
    f32 pitchMax;
    f32 volume;
    u8 numVariations;
};

struct TZSoundEvent {
    char* pName;
    TZSoundMaterial* pMaterials;
    f32 zeroDist;      // silent and culled from this distance
    f32 minDist;       // full volume up to this distance
    f32 dopplerScale;
    s8 maxPlayCount;   // -1 unlimited
    s8 playCount;      // voices now playing (lowered from the voice end path)
    u8 numMaterials;
    bool reverb;
    u32 uniqueID;      // the event id

    // Resolves the variations' names to bank sound ids.
    void Reset();
    // The first material sharing a bit with the mask, else the first; null without materials.
    TZSoundMaterial* ChooseMaterial(u32 mask);
    // Plays the event (2D without a position); the voice handle or -1.
    s32 Play(QVVector3* position, u32 mask, f32 volume, f32 pan);
    // Plays the event on a remote's speaker; the voice handle or -1.
    s32 WiimotePlay(s32 channel, u32 mask, f32 volume);
};

struct TZReverbPreset {
    char* pName;
    f32 outGain;
    Wii_ReverbParams params;
};

// Used while loading only: a name as read and its offset in the pool.
struct SoundTableData {
    const char* pName;
    s32 offset;
};

class TZSoundGlobalData {
public:
    TZStringHashTable<TZSoundEvent> soundTable;
    TZSoundEvent* pSoundEvents;
    s32 numSoundEvents;
    TZSoundMaterial* pSoundMaterials;
    s32 numSoundMaterials;
    TZSoundData* pSoundDatas;
    s32 numSoundDatas;
    TZReverbPreset* pReverbPresets;
    s32 numReverbPresets;
    char* pStringTable;  // the QVStringCache of the names
    TZSoundEvent** ppSoundEventTable;
    s32 soundEventTableSize;
    f32 fFrameFraction;  // budget of the asynchronous resolution, 0 when idle
    s32 iNextSoundID;

    // Loads "<fileName>" and "audioeffects.ini"; a missing or damaged file
    // leaves the database empty (with a message naming it). 1 when loaded.
    int Init(const char* fileName, int poolSize);
    void Deinit();
    void ResolveSoundIDs();
    void ResolveSoundIDsAsync(f32 fraction);
    void Update();
    TZSoundEvent* GetSoundEvent(s32 id) const;
    TZSoundEvent* FindSound(const char* name) const;
    TZReverbPreset* GetReverbPreset(s32 index) const;
};

extern TZSoundGlobalData gsData;
