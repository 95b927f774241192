// Sound banks and voices.
#include <cmath>
#include <cstring>

#include "platform/AI.h"
#include "platform/AX.h"
#include "platform/AXFX.h"
#include "platform/MIX.h"
#include "platform/OS.h"
#include "platform/SC.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/sound/SoundFile.h"
#include "qv/sound/WsbFormat.h"
#include "qv/sound/SoundInternal.h"

// The sound table's capacity: the engine setting maxSounds as compiled in,
// read once before any settings file.
s32 gMaxSounds = 512;
// These three stay within 0 to 1: Sound_InitModule sets them to 1 and Sound_SetMasterVolume clamps
// what it is given.
f32 soundMasterVolumeMultiplier = 1.0f;
f32 dialogueMasterVolumeMultiplier = 1.0f;
f32 musicMasterVolumeMultiplier = 1.0f;
// Also the highest sound id in use, since ReserveArea hands out ids upwards from 1 without gaps.
s32 numSoundsLoaded = 0;
// Indexed directly by sound id. Id 0 means no sound, so the table is allocated with one record
// more than gMaxSounds.
SoundInfo* soundList = nullptr;
// A record is free when its voice is null. Its index is the low byte of the handle given to the
// game.
VoiceInfo voiceList[SOUND_MAX_VOICES];
s32 s_OutputMode = 0;
s32 s_ReverbMode = 0;
// Serial number of the next voice handle.
u32 uniqueId = 0;

namespace {

const u32 kEntrySize = WSB_ENTRY_SIZE;
const u32 kHeaderSize = WSB_HEADER_SIZE;
const u32 kReadBufferSize = 65536;
// Whole entries only, so that none straddles two reads: 682 entries of 96 bytes take 65,472 of the
// 65,536 bytes.
const u32 kEntriesPerRead = kReadBufferSize / kEntrySize;  // 682
const s32 kDialoguePriority = 31;
const s32 kNormalPriority = 1;

// The asynchronous bank load.
struct AsyncLoad {
    // -1 when no file is open.
    s32 file;
    u32 fileSize;
    // The area to load into, or -1 to have one reserved once the entries have passed their checks.
    s32 bankId;
    SoundBankHeader header;
    u32 entriesRead;
    u32 entriesPending;
    u32 areaAddress;
    u32 blockLength;
    u32 byteCounter;
    u32 copyAt;
    // Bytes requested into each read buffer and not yet copied to sound memory; 0 when the buffer
    // holds nothing of use.
    u32 fill[2];
    // The buffer that the latest sample read went to.
    s32 current;
};

// The module's own state.
struct SoundState {
    // Sound memory, as byte offsets in the audio memory window.
    u32 soundMemoryBaseAddress = 0;
    // Where the next area will start. ReserveArea moves it up and Sound_UnloadBank moves it back.
    u32 soundMemoryCurrentAddress = 0;
    u32 soundMemoryEndAddress = 0;
    // The areas in the order they were reserved. They lie end to end in sound memory, which is how
    // FindArea derives an address without storing one.
    SoundBankArea* reservedBankIDs = nullptr;
    s32 numReservedAreas = 0;
    s32 s_LastVoiceId = 0;
    Matrix listenMatrix;
    QVVector3 listenVelocity;
    // Record indices of the voices that Sound_SysPauseVoices has stopped; 0xFF marks a free entry.
    u8 sysVoicePauseList[SOUND_MAX_VOICES];
    // 0 when idle, 1 and 2 for the header, 3 and 4 for the entries, 5 for finding the area, 6 and
    // 7 for copying the samples.
    s32 soundBankLoadingState = 0;
    s32 soundLastBankId = -1;
    AsyncLoad load;  // the asynchronous bank load
    u8* readBuffer[2] = {nullptr, nullptr};
    // Entries are checked and kept here first, so that a damaged bank does not leave soundList
    // half changed.
    SoundInfo* tempRecords = nullptr;
    bool initialised = false;
};
SoundState sSound;

f32 Clamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }

u8* Mem(u32 address) { return AXHostMemory() + address; }

u32 RoundUp32(u32 v) { return (v + 31u) & ~31u; }

void ReadAdpcm(const u8* p, SoundAdpcm* a) {
    for (int i = 0; i < ADPCM_STATE_COEF_COUNT; i++) a->coef[i] = (s16)WsbGet16(p, AdpcmCoef(i));
    a->gain = WsbGet16(p, ADPCM_STATE_GAIN);
    a->predScale = WsbGet16(p, ADPCM_STATE_PRED_SCALE);
    a->yn1 = (s16)WsbGet16(p, ADPCM_STATE_YN1);
    a->yn2 = (s16)WsbGet16(p, ADPCM_STATE_YN2);
    a->loopPredScale = WsbGet16(p, ADPCM_STATE_LOOP_PRED_SCALE);
    a->loopYn1 = (s16)WsbGet16(p, ADPCM_STATE_LOOP_YN1);
    a->loopYn2 = (s16)WsbGet16(p, ADPCM_STATE_LOOP_YN2);
}

SoundBankHeader ReadHeader(const u8* p) {
    return SoundBankHeader{WsbGet32(p, WSB_HEADER_MAGIC), WsbGet32(p, WSB_HEADER_COUNT), WsbGet32(p, WSB_HEADER_SIZE_FIELD),
                           WsbGet32(p, WSB_HEADER_RESERVED)};
}

// Checks a bank header against the file's length; message on failure.
bool HeaderOk(const SoundBankHeader& h, u32 length, const char* what) {
    if (h.magic != SOUND_BANK_MAGIC) {
        OSReport("Sound: %s is not a sound bank\n", what);
        return false;
    }
    // The count is tested first, which keeps the product after it small: 511 entries at most, or
    // 49,056 bytes. Later checks rely on h.size being no more than the file's real length.
    if (h.count >= (u32)gMaxSounds || h.size < kHeaderSize + kEntrySize * h.count || h.size > length) {
        OSReport("Sound: %s is damaged or truncated (%u sounds, %u bytes, file of %u bytes)\n", what, h.count, h.size,
                 length);
        return false;
    }
    return true;
}

// Turns one 96-byte entry into a record whose sampleAddress is the offset
// into the sample block; false (with a message) when the entry points
// outside the file or is malformed.
bool ReadEntry(const u8* e, const SoundBankHeader& h, SoundInfo* out, const char* what) {
    // Where the sample data begins, right after the last entry. No sound may start before it.
    u32 block = kHeaderSize + kEntrySize * h.count;
    u32 offset = WsbGet32(e, WSB_ENTRY_DATA_OFFSET), length = WsbGet32(e, WSB_ENTRY_DATA_LENGTH);
    u32 samples = WsbGet32(e, WSB_ENTRY_SAMPLE_COUNT);
    u16 rate = WsbGet16(e, WSB_ENTRY_SAMPLE_RATE);
    size_t nameLength = strnlen((const char*)e + WSB_ENTRY_NAME, WSB_ENTRY_NAME_SIZE);
    // The offset is compared with h.size before it is subtracted, because the unsigned difference
    // would wrap otherwise. The sample count is rounded up to whole ADPCM frames, so with 14
    // samples to a frame 15 samples need the bytes of two. The 64-bit sum keeps a huge count from
    // wrapping to a small one.
    bool ok = nameLength >= 1 && nameLength < SOUND_NAME_SIZE && offset >= block && offset <= h.size &&
              length <= h.size - offset && (offset - block) % WSB_SAMPLE_ALIGN == 0 && samples >= 1 &&
              ((u64)samples + ADPCM_FRAME_SAMPLES - 1) / ADPCM_FRAME_SAMPLES * ADPCM_FRAME_BYTES <= length && rate > 0;
    if (!ok) {
        OSReport("Sound: %s is damaged (entry \"%.31s\" lies outside the file or is malformed)\n", what,
                 nameLength ? (const char*)e : "");
        return false;
    }
    // Clearing the record first also puts the terminating zero behind the copied name, which is
    // shorter than SOUND_NAME_SIZE.
    memset(out, 0, sizeof *out);
    memcpy(out->name, e + WSB_ENTRY_NAME, nameLength);
    out->dataSize = length;
    out->sampleAddress = offset - block;
    out->sampleCount = samples;
    out->sampleRate = rate;
    out->loop = e[WSB_ENTRY_LOOP];
    out->playCount = 0;
    ReadAdpcm(e + WSB_ENTRY_ADPCM, &out->adpcm);
    return true;
}

// Takes the next ids and the next stretch of sound memory for a bank and returns its first id,
// which serves as the bank id. On -1 nothing has been changed.
s32 ReserveArea(s32 count, u32 size) {
    u32 rounded = RoundUp32(size);
    // Reaching a limit counts as full: with gMaxSounds at 512, at most 511 sounds are loaded at
    // once.
    if (numSoundsLoaded + count >= gMaxSounds || sSound.numReservedAreas >= SOUND_MAX_AREAS ||
        (u64)sSound.soundMemoryCurrentAddress + rounded >= sSound.soundMemoryEndAddress)
        return -1;
    SoundBankArea& a = sSound.reservedBankIDs[sSound.numReservedAreas++];
    a.firstSoundId = numSoundsLoaded + 1;
    a.soundCount = count;
    a.size = (s32)rounded;
    // The header stays cleared until a bank is loaded into the area. Sound_GetID passes over areas
    // whose header lacks the bank magic.
    memset(&a.header, 0, sizeof a.header);
    numSoundsLoaded += count;
    sSound.soundMemoryCurrentAddress += rounded;
    return a.firstSoundId;
}

// The area with this first id and its memory address; null when none.
SoundBankArea* FindArea(s32 bankId, u32* address) {
    // The address is the base plus the sizes of the areas before: behind areas of 64 and 96 bytes
    // the third starts at base + 160.
    u32 at = sSound.soundMemoryBaseAddress;
    for (s32 i = 0; i < sSound.numReservedAreas; i++) {
        if (sSound.reservedBankIDs[i].firstSoundId == bankId) {
            if (address) *address = at;
            return &sSound.reservedBankIDs[i];
        }
        at += (u32)sSound.reservedBankIDs[i].size;
    }
    return nullptr;
}

// The low byte finds the record, and the full comparison rejects a handle whose record has since
// been given to another sound. -1 is refused outright because free records hold it.
bool ValidHandle(s32 handle) {
    s32 index = handle & 0xFF;
    return handle != -1 && index < SOUND_MAX_VOICES && voiceList[index].handle == handle;
}

// Frees a record; the end callback is returned to be called by the caller.
void FreeRecord(VoiceInfo& v, SoundEndCallback* cb, void** data) {
    // A record that plays no bank sound has an id outside this range and no play count to lower.
    if (v.soundId >= 1 && v.soundId <= gMaxSounds && soundList[v.soundId].playCount > 0)
        soundList[v.soundId].playCount--;
    *cb = v.endCallback;
    *data = v.callbackData;
    v.soundId = 0;
    v.handle = -1;
    v.voice = nullptr;
    v.pauseCount = 0;
    v.endCallback = nullptr;
    v.callbackData = nullptr;
    v.remote = -1;
    v.flags = 0;
}

void StopRecord(s32 index) {
    VoiceInfo& v = voiceList[index];
    SoundEndCallback cb = nullptr;
    void* data = nullptr;
    {
        // The test and the release happen under one lock, so that the record cannot be emptied by
        // an interrupt between them.
        OSInterruptScope lock;
        if (!v.voice) return;
        AXSetVoiceState(v.voice, AX_PB_STATE_STOP);
        MIXReleaseChannel(v.voice);
        AXFreeVoice(v.voice);
        if (v.remote >= 0) SoundSpeaker_VoiceLeftRemote(v.remote);
        FreeRecord(v, &cb, &data);
    }
    // Called with the lock released and the record already free, so the callback may start another
    // sound, even in this same record.
    if (cb) cb(data);
}

// Stops every voice playing a sound with an id in [first, first + count).
void StopVoicesOfSounds(s32 first, s32 count) {
    for (s32 i = 0; i < SOUND_MAX_VOICES; i++) {
        if (voiceList[i].voice && voiceList[i].soundId >= first && voiceList[i].soundId < first + count) StopRecord(i);
    }
}

// A paused voice is not running as far as AX is concerned, but must count as playing or
// Sound_Update would free it.
bool RecordPlaying(const VoiceInfo& v) {
    return v.voice && (AXIsVoiceRunning(v.voice) || v.pauseCount > 0);
}

f32 MasterOf(const VoiceInfo& v) {
    return (v.flags & VOICE_FLAG_DIALOGUE) ? dialogueMasterVolumeMultiplier : soundMasterVolumeMultiplier;
}

// Maps -1 to 0, 0 to 64 and 1 to 127, rounding to the nearest step.
s32 PanOf(f32 p) { return (s32)(63.5f * (1.0f + p) + 0.5f); }

struct Mix3D {
    s32 input, pan, span;
    f32 ratio;
};

// Works out level, pan and resampling ratio from the listener and the voice's stored values,
// without touching the hardware voice. Play3D uses it to start a sound and Refresh3DSoundPosition
// to follow it.
Mix3D Positional(const VoiceInfo& v) {
    const SoundInfo& s = soundList[v.soundId];
    const QVVector3& listener = sSound.listenMatrix.Translation3();
    QVVector3 d = listener - v.position;
    f32 d2 = d.Dot();
    f32 dist = 0.0f;
    QVVector3 n;
    // A voice practically at the listener has no direction, and dividing by its distance would
    // blow up.
    if (d2 >= 0.000001f) {
        dist = sqrtf(d2);
        n = d / dist;
    }
    // A range with no width is a hard edge at the minimum distance.
    f32 range = v.maxDistance - v.minDistance;
    // Volume falls in a straight line from the minimum to the maximum distance: with 10 and 50, a
    // sound at distance 20 plays at 1 - 10/40 = 0.75.
    f32 a = range > 0.0f ? 1.0f - Clamp((dist - v.minDistance) / range, 0.0f, 1.0f)
                         : (dist <= v.minDistance ? 1.0f : 0.0f);
    Mix3D m;
    m.input = Sound_Level(Clamp(a * v.volume * MasterOf(v), 0.0f, 1.0f));
    // d points from the voice to the listener, hence the minus sign: a voice straight along the
    // listener's X axis gives +1, which is pan 127.
    m.pan = PanOf(Clamp(-sSound.listenMatrix.XAxis3().Dot(n), -1.0f, 1.0f));
    // The front-to-back position is worked out for surround output only; otherwise it stays at
    // 127.
    m.span = s_OutputMode ? PanOf(Clamp(-sSound.listenMatrix.ZAxis3().Dot(n), -1.0f, 1.0f)) : 127;
    // Where the voice was, seen from where the listener was, a second ago.
    QVVector3 before = (v.position - v.velocity) - (listener - sSound.listenVelocity);
    f32 prevDist = sqrtf(before.Dot());
    // 340 stands for the speed of sound in distance units per second. A voice that recedes by 34
    // in a second, at scale 1, gets 306/340 = 0.9 of its pitch.
    f32 factor = (340.0f - v.dopplerScale * (dist - prevDist)) / 340.0f;
    // The ratio is relative to the 32,000 Hz output: a 16,000 Hz sound at pitch 1 without Doppler
    // shift gives 0.5.
    m.ratio = v.pitch * factor * (f32)s.sampleRate / 32000.0f;
    return m;
}

void Refresh3DSoundPosition(VoiceInfo& v) {
    Mix3D m = Positional(v);
    AXSetVoiceSrcRatio(v.voice, m.ratio);
    MIXSetInput(v.voice, m.input);
    MIXSetPan(v.voice, m.pan);
    MIXSetSPan(v.voice, m.span);
}

// Allocates a voice for a sound (SetupVoice): the record index or -1.
s32 SetupVoice(s32 soundId, s32 priority, SoundEndCallback callback, void* data) {
    // Ids above numSoundsLoaded belong to no bank and would read a record with no sample data.
    if (soundId < 1 || soundId > numSoundsLoaded) return -1;
    s32 index = Sound_AcquireVoiceRecord((u32)priority);
    if (index < 0) return -1;
    VoiceInfo& v = voiceList[index];
    // The channel starts silent; the caller sets the real levels before it lets the voice run.
    MIXInitChannel(v.voice, MIX_MODE_NORMAL, MIX_SILENCE, MIX_SILENCE, MIX_SILENCE, MIX_SILENCE, 64, 127, 0);
    AXPBRMTMIX rm = {};
    AXSetVoiceRmtMix(v.voice, &rm);
    v.soundId = soundId;
    v.remote = -1;
    // Counts as paused while being set up, because a record with a stopped voice and a count of 0
    // is one that Sound_Update frees. The caller sets it to 0 once the voice runs.
    v.pauseCount = 1;
    v.endCallback = callback;
    v.callbackData = data;
    OSInterruptScope lock;
    Sound_DescribeVoice(v.voice, soundList[soundId]);
    soundList[soundId].playCount++;
    // The handle is made last, after the record has its sound and callback; until then ValidHandle
    // refuses the record.
    v.handle = Sound_NextHandle(index);
    return index;
}

s32 Play3D(s32 soundId, s32 priority, f32 volume, f32 pitch, const QVVector3& position, const QVVector3* velocity,
           f32 minDistance, f32 maxDistance, SoundEndCallback callback, void* data, bool reverb, f32 doppler,
           u8 flags) {
    // A refused voice ends the call here, and the caller gets -1 without its end callback being
    // called.
    s32 i = SetupVoice(soundId, priority, callback, data);
    if (i < 0) return -1;
    VoiceInfo& v = voiceList[i];
    v.position = position;
    v.velocity = velocity ? *velocity : QVVector3::zero;
    v.volume = Clamp(volume, 0.0f, 1.0f);
    v.pitch = pitch;
    v.pan = 0.0f;
    v.dopplerScale = doppler;
    v.minDistance = minDistance;
    v.maxDistance = maxDistance;
    v.flags = flags;
    v.reverb = reverb ? 1 : 0;
    // The mix is worked out before the lock is taken, which keeps the time with interrupts off
    // short. The lock then makes levels, ratio and start take effect in the same audio frame.
    Mix3D m = Positional(v);
    OSInterruptScope lock;
    MIXSetInput(v.voice, m.input);
    // 0 sends the voice to the reverb at full level, whatever its own volume; MIX_SILENCE keeps it
    // out.
    MIXSetAuxA(v.voice, v.reverb ? 0 : MIX_SILENCE);
    MIXSetPan(v.voice, m.pan);
    MIXSetSPan(v.voice, m.span);
    AXSetVoiceRmtOn(v.voice, AX_PB_REMOTE_OFF);
    AXSetVoiceSrcRatio(v.voice, m.ratio);
    AXSetVoiceState(v.voice, AX_PB_STATE_RUN);
    v.pauseCount = 0;
    return v.handle;
}

// The bank in memory, `length` bytes of it readable.
s32 LoadBankImage(const u8* image, u32 length, s32 bankId, const char* what) {
    if (length < kHeaderSize) {
        OSReport("Sound: %s is truncated\n", what);
        return -1;
    }
    SoundBankHeader h = ReadHeader(image);
    if (!HeaderOk(h, length, what)) return -1;
    // Every entry must pass before an area is reserved or a playing voice stopped, so a damaged
    // bank leaves the loaded sounds as they were.
    for (u32 i = 0; i < h.count; i++) {
        if (!ReadEntry(image + kHeaderSize + kEntrySize * i, h, &sSound.tempRecords[i], what)) return -1;
    }
    if (bankId == -1) {
        bankId = ReserveArea((s32)h.count, h.size);
        if (bankId == -1) return -1;
    }
    u32 address = 0;
    SoundBankArea* area = FindArea(bankId, &address);
    // A given area may be reused by a bank that is smaller or equal in both sounds and bytes. A
    // larger one would run into the next area.
    if (!area || h.count > (u32)area->soundCount || h.size > (u32)area->size) return -1;
    // Nothing may go on playing samples that are about to be overwritten.
    StopVoicesOfSounds(area->firstSoundId, area->soundCount);
    area->header = h;
    for (u32 i = 0; i < h.count; i++) {
        SoundInfo& r = soundList[bankId + (s32)i];
        r = sSound.tempRecords[i];
        // Turns the offset within the sample block into an address in the audio memory window.
        r.sampleAddress += address;
    }
    u32 block = kHeaderSize + kEntrySize * h.count;
    // Just the samples are copied. The area was sized for the whole file, header and entries
    // included, so they fit.
    memcpy(Mem(address), image + block, h.size - block);
    return bankId;
}

// Every end of an asynchronous load comes through here, failed ones too. The id becomes what
// Sound_IsBankLoaded reports; it is -1 when a new area was wanted and none was reserved.
void FinishAsync(s32 id) {
    SoundFile_Close(sSound.load.file);
    sSound.load.file = -1;
    sSound.soundLastBankId = id;
    sSound.soundBankLoadingState = 0;
}

void AudioCallbackNormal() {
    // The frame callback already runs under the interrupt lock here; the
    // mixer takes the settings made since the last frame.
    MIXUpdateSettings();
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared with the music and speaker parts

s32 Sound_Level(f32 volume) {
    // Written as a negated test so that a NaN also ends up silent; log10f has no finite result for
    // 0 or less.
    if (!(volume > 0.0f)) return MIX_SILENCE;
    // The mixer counts in tenths of a decibel: 1.0 gives 0, 0.5 gives -60 and 0.1 gives -200.
    s32 level = (s32)(200.0f * log10f(volume));
    return level < MIX_SILENCE ? MIX_SILENCE : level;
}

s32 Sound_AcquireVoiceRecord(u32 priority) {
    // AX may later take the voice for one of higher priority; callbackVoiceDropped then clears the
    // record.
    AXVPB* vpb = AXAcquireVoice(priority, callbackVoiceDropped, 0);
    if (!vpb) return -1;
    s32 found = -1;
    // The search goes round from the record after the last one given out, so a record just freed
    // is not the first to be reused.
    for (s32 i = (sSound.s_LastVoiceId + 1) % SOUND_MAX_VOICES; i != sSound.s_LastVoiceId; i = (i + 1) % SOUND_MAX_VOICES) {
        if (!voiceList[i].voice) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        // Without a record nothing would ever free the hardware voice, so it goes back at once.
        AXFreeVoice(vpb);
        return -1;
    }
    sSound.s_LastVoiceId = found;
    voiceList[found].voice = vpb;
    return found;
}

void Sound_DescribeVoice(AXVPB* vpb, const SoundInfo& s) {
    AXSetVoiceType(vpb, AX_PB_TYPE_NORMAL);
    AXPBADDR a = {};
    a.loopFlag = s.loop ? AXPBADDR_LOOP_ON : AXPBADDR_LOOP_OFF;
    a.format = AX_PB_FORMAT_ADPCM;
    // ADPCM addresses count nibbles, two to a byte. The first two nibbles of a frame are its
    // header, hence the 2. A looping sound goes back to its first sample.
    a.loopAddress = a.currentAddress = 2 * s.sampleAddress + 2;
    u32 n = s.sampleCount - 1;
    // Address of the last sample itself: each frame holds 14 samples in 16 nibbles. For 30 samples
    // n is 29, which gives 2 * 16 + 1 + 2 = 35 nibbles from the start.
    a.endAddress = 2 * s.sampleAddress + (n / 14) * 16 + (n % 14) + 2;
    AXSetVoiceAddr(vpb, &a);
    AXPBADPCM ad = {};
    memcpy(ad.a, s.adpcm.coef, sizeof ad.a);
    ad.gain = s.adpcm.gain;
    ad.pred_scale = s.adpcm.predScale;
    ad.yn1 = s.adpcm.yn1;
    ad.yn2 = s.adpcm.yn2;
    AXSetVoiceAdpcm(vpb, &ad);
    AXPBADPCMLOOP lp = {s.adpcm.loopPredScale, s.adpcm.loopYn1, s.adpcm.loopYn2};
    AXSetVoiceAdpcmLoop(vpb, &lp);
    AXSetVoiceSrcType(vpb, AX_SRC_TYPE_LINEAR);
    // A 16.16 fixed-point ratio, split into its two halves below: 48,000 Hz gives 0x18000, so 1
    // and 0x8000.
    u32 ratio = (u32)(((u64)s.sampleRate << 16) / 32000u);
    AXPBSRC src = {(u16)(ratio >> 16), (u16)ratio, 0, {0, 0, 0, 0}};
    AXSetVoiceSrc(vpb, &src);
    MIXResetControls(vpb);
}

s32 Sound_NextHandle(s32 index) {
    // Record index in the low byte, serial number above it: index 5 with serial 3 gives 773.
    s32 handle = index | (s32)(uniqueId << 8);
    uniqueId++;
    // Serials stay below 0x800000, so that the shift by 8 never reaches the sign bit and no handle
    // is negative or equal to -1.
    if (uniqueId >= 0x800000u) uniqueId = 1;
    return handle;
}

// AX calls this when it has taken a voice away. The voice is already lost, so unlike StopRecord
// this does not stop or free it; it releases the mixer channel and the record, then tells the
// owner.
void callbackVoiceDropped(void* vpb) {
    for (VoiceInfo& v : voiceList) {
        if (v.voice != vpb) continue;
        MIXReleaseChannel(v.voice);
        // A dropped speaker voice no longer plays on its remote either.
        if (v.remote >= 0) SoundSpeaker_VoiceLeftRemote(v.remote);
        SoundEndCallback cb;
        void* data;
        FreeRecord(v, &cb, &data);
        if (cb) cb(data);
    }
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

void Sound_InitModule() {
    AIInit(nullptr);
    AXInitEx(1);
    MIXInit();
    SoundSpeaker_StartAlarm();
    QVHeap* mem2 = QVHeap::Main();
    if (!mem2) Debug_RetailAssert("QVHeap::Main()", "the sound module starts after the MEM2 heap", __FILE__, __LINE__);
    // Allocations up to the Pop come from this heap. The sample memory has to lie in it, because
    // the audio window set below spans exactly this heap.
    mem2->Push();
    SoundReverb_Init();
    SoundSpeaker_Reset();
    u8* memory = (u8*)QV_ALLOC(SOUND_MEMORY_SIZE);
    memset(memory, 0, SOUND_MEMORY_SIZE);
    QVHeap::Pop();
    // The window must be set before AXHostOffsetOf can turn a pointer into an offset within it.
    AXHostSetMemory((void*)mem2->startOfMem, (u32)(mem2->realEndOfMem - mem2->startOfMem));
    sSound.soundMemoryBaseAddress = AXHostOffsetOf(memory);
    sSound.soundMemoryCurrentAddress = sSound.soundMemoryBaseAddress;
    // ReserveArea refuses an area whose end reaches this address. As sizes are multiples of 32,
    // the areas together can hold 8,388,576 bytes.
    sSound.soundMemoryEndAddress = sSound.soundMemoryBaseAddress + 8388607u;
    AXRegisterCallback(AudioCallbackNormal);
    soundMasterVolumeMultiplier = dialogueMasterVolumeMultiplier = musicMasterVolumeMultiplier = 1.0f;
    s_OutputMode = s_ReverbMode = 0;
    switch (SCGetSoundMode()) {
    case SC_SOUND_MODE_MONO:
        // Mono still runs AX in stereo; the mixer is what makes both sides alike.
        AXSetMode(AX_MODE_STEREO);
        MIXSetSoundMode(MIX_SOUND_MODE_MONO);
        break;
    case SC_SOUND_MODE_SURROUND:
        AXSetMode(AX_MODE_DPL2);
        MIXSetSoundMode(MIX_SOUND_MODE_DPL2);
        // A nonzero output mode makes Positional compute the front-to-back position.
        s_OutputMode = s_ReverbMode = 1;
        break;
    default:
        AXSetMode(AX_MODE_STEREO);
        MIXSetSoundMode(MIX_SOUND_MODE_STEREO);
        break;
    }
    for (VoiceInfo& v : voiceList) {
        v = VoiceInfo{};
        v.handle = -1;
        v.remote = -1;
    }
    // 0xFF in every byte marks all entries free.
    memset(sSound.sysVoicePauseList, 0xFF, sizeof sSound.sysVoicePauseList);
    sSound.s_LastVoiceId = 0;
    uniqueId = 0;
    numSoundsLoaded = 0;
    sSound.numReservedAreas = 0;
    sSound.soundBankLoadingState = 0;
    sSound.soundLastBankId = -1;
    sSound.load = AsyncLoad{};
    sSound.load.file = -1;
    soundList = (SoundInfo*)QV_ALLOC(sizeof(SoundInfo) * (gMaxSounds + 1));
    memset(soundList, 0, sizeof(SoundInfo) * (gMaxSounds + 1));
    sSound.reservedBankIDs = (SoundBankArea*)QV_ALLOC(sizeof(SoundBankArea) * SOUND_MAX_AREAS);
    for (s32 i = 0; i < SOUND_MAX_AREAS; i++) {
        memset(&sSound.reservedBankIDs[i], 0, sizeof(SoundBankArea));
        sSound.reservedBankIDs[i].firstSoundId = -1;
    }
    sSound.readBuffer[0] = (u8*)QV_ALLOC(kReadBufferSize);
    sSound.readBuffer[1] = (u8*)QV_ALLOC(kReadBufferSize);
    sSound.tempRecords = (SoundInfo*)QV_ALLOC(sizeof(SoundInfo) * gMaxSounds);
    SoundMusic_Init();
    sSound.listenMatrix = Matrix::identity;
    sSound.listenVelocity = QVVector3::zero;
    // Sound_DeinitModule does nothing until this is set, and clears it again, so a second call has
    // no effect.
    sSound.initialised = true;
    SoundSpeaker_SwitchOn();
}

void Sound_DeinitModule() {
    if (!sSound.initialised) return;
    // The alarm goes first, before the voices and tables behind it are taken down.
    SoundSpeaker_CancelAlarm();
    if (sSound.load.file >= 0) SoundFile_Close(sSound.load.file);
    sSound.load.file = -1;
    sSound.soundBankLoadingState = 0;
    QVH_FREE(sSound.tempRecords, __FILE__, __LINE__);
    QVH_FREE(sSound.readBuffer[1], __FILE__, __LINE__);
    QVH_FREE(sSound.readBuffer[0], __FILE__, __LINE__);
    sSound.tempRecords = nullptr;
    sSound.readBuffer[0] = sSound.readBuffer[1] = nullptr;
    // Voices are stopped while soundList still exists, because FreeRecord lowers play counts in
    // it. End callbacks run here too.
    for (s32 i = 0; i < SOUND_MAX_VOICES; i++) StopRecord(i);
    // The bank areas and the sound list go with the module: a name looked up after this finds nothing.
    QVH_FREE(sSound.reservedBankIDs, __FILE__, __LINE__);
    QVH_FREE(soundList, __FILE__, __LINE__);
    sSound.reservedBankIDs = nullptr;
    soundList = nullptr;
    sSound.numReservedAreas = 0;
    numSoundsLoaded = 0;
    SoundMusic_Deinit();
    SoundReverb_Deinit();
    AXRegisterCallback(nullptr);
    MIXQuit();
    AXQuit();
    AXHostSetMemory(nullptr, 0);
    sSound.initialised = false;
}

// ---------------------------------------------------------------------------
// Banks

s32 Sound_LoadBankFromMemory(const SoundBankHeader* header, bool, s32 bankId) {
    if (!header) return -1;
    // The caller vouches for the length in the header.
    const u8* image = (const u8*)header;
    return LoadBankImage(image, WsbGet32(image, WSB_HEADER_SIZE_FIELD), bankId, "the bank in memory");
}

// A load that waits returns the bank id, 0 when the file cannot be loaded, or -1 when the bank is
// malformed or does not fit. An asynchronous one returns 0 in any case; its id comes later through
// Sound_IsBankLoaded.
s32 Sound_LoadBank(const char* name, bool async, s32 bankId) {
    if (!name) return 0;
    const char* path = Str_Printf("%s.wsb", name);
    if (!async) {
        u32 size = 0;
        void* data = SoundFile_Load(path, &size);
        if (!data) return 0;
        s32 id = LoadBankImage((const u8*)data, size, bankId, Str_Printf("\"%s.wsb\"", name));
        sSound.soundLastBankId = id;
        // Samples and records have been copied by now, so the file image is no longer needed.
        SoundFile_Unload(data);
        return id;
    }
    // There is a single load state and one pair of read buffers, so a second request is refused
    // rather than queued.
    if (sSound.soundBankLoadingState != 0) {
        OSReport("Sound: \"%s.wsb\" asked for while another bank is loading\n", name);
        return 0;
    }
    u32 size = 0;
    s32 file = SoundFile_Open(path, &size);
    if (file >= 0) {
        sSound.load = AsyncLoad{};
        sSound.load.file = file;
        sSound.load.fileSize = size;
        sSound.load.bankId = bankId;
        sSound.soundBankLoadingState = 1;
        // Starts the header read straight away instead of waiting for the next Sound_Update.
        Sound_LoadBankAsyncUpdate();
    }
    return 0;
}

// Goes through as many states as it can in one call and returns when a read is still busy, leaving
// the state as it is so that the next call tests again. Sound_Update calls it while a load is
// running.
void Sound_LoadBankAsyncUpdate() {
    const char* what = "the bank being loaded";
    for (;;) {
        switch (sSound.soundBankLoadingState) {
        case 0:
            return;
        case 1:
            SoundFile_Read(sSound.load.file, sSound.readBuffer[0], kHeaderSize);
            sSound.soundBankLoadingState = 2;
            break;
        case 2:
            if (SoundFile_IsBusy(sSound.load.file)) return;
            sSound.load.header = ReadHeader(sSound.readBuffer[0]);
            if (!HeaderOk(sSound.load.header, sSound.load.fileSize, what)) {
                FinishAsync(sSound.load.bankId);
                return;
            }
            sSound.load.entriesRead = 0;
            sSound.soundBankLoadingState = 3;
            break;
        case 3: {
            u32 left = sSound.load.header.count - sSound.load.entriesRead;
            // With gMaxSounds at 512 HeaderOk lets at most 511 entries through, which fit in one
            // read. A larger table would go round states 3 and 4, up to 682 entries at a time.
            u32 n = left * kEntrySize > kReadBufferSize ? kEntriesPerRead : left;
            SoundFile_Read(sSound.load.file, sSound.readBuffer[0], n * kEntrySize);
            sSound.load.entriesPending = n;
            sSound.soundBankLoadingState = 4;
            break;
        }
        case 4:
            if (SoundFile_IsBusy(sSound.load.file)) return;
            for (u32 i = 0; i < sSound.load.entriesPending; i++) {
                if (!ReadEntry(sSound.readBuffer[0] + kEntrySize * i, sSound.load.header, &sSound.tempRecords[sSound.load.entriesRead + i],
                               what)) {
                    // No voice has been stopped and no area changed yet, so giving up here costs
                    // nothing but the load.
                    FinishAsync(sSound.load.bankId);
                    return;
                }
            }
            sSound.load.entriesRead += sSound.load.entriesPending;
            if (sSound.load.entriesRead >= sSound.load.header.count) {
                sSound.soundBankLoadingState = 5;
                // Returning spreads the work: stopping voices and starting the sample reads wait
                // for the next call.
                return;
            }
            sSound.soundBankLoadingState = 3;
            break;
        case 5: {
            // If no area can be reserved the id stays -1. No reserved area has that as its first
            // id, so FindArea returns null and the load ends below.
            if (sSound.load.bankId == -1) sSound.load.bankId = ReserveArea((s32)sSound.load.header.count, sSound.load.header.size);
            SoundBankArea* area = FindArea(sSound.load.bankId, &sSound.load.areaAddress);
            if (area) StopVoicesOfSounds(area->firstSoundId, area->soundCount);
            if (!area || sSound.load.header.count > (u32)area->soundCount || sSound.load.header.size > (u32)area->size) {
                FinishAsync(sSound.load.bankId);
                return;
            }
            area->header = sSound.load.header;
            sSound.soundBankLoadingState = 6;
            break;
        }
        case 6:
            sSound.load.blockLength = sSound.load.header.size - (kHeaderSize + kEntrySize * sSound.load.header.count);
            sSound.load.byteCounter = 0;
            sSound.load.copyAt = sSound.load.areaAddress;
            // With both fills at 0 the first pass of state 7 copies nothing and merely starts the
            // first read.
            sSound.load.fill[0] = sSound.load.fill[1] = 0;
            sSound.load.current = 0;
            sSound.soundBankLoadingState = 7;
            break;
        case 7: {
            if (SoundFile_IsBusy(sSound.load.file)) return;
            s32 just = sSound.load.current, other = 1 - just;
            u32 got = sSound.load.fill[just];
            sSound.load.byteCounter += got;
            sSound.load.fill[other] = 0;
            bool reading = false;
            if (sSound.load.byteCounter < sSound.load.blockLength) {
                u32 n = sSound.load.blockLength - sSound.load.byteCounter;
                if (n > kReadBufferSize) n = kReadBufferSize;
                // The next read starts before the finished buffer is copied, so that the file
                // works while memcpy runs. A block of 150,000 bytes arrives as 65,536, 65,536 and
                // 18,928, alternating between the buffers.
                SoundFile_Read(sSound.load.file, sSound.readBuffer[other], n);
                sSound.load.fill[other] = n;
                reading = true;
            }
            if (got) {
                memcpy(Mem(sSound.load.copyAt), sSound.readBuffer[just], got);
                sSound.load.copyAt += got;
            }
            sSound.load.fill[just] = 0;
            sSound.load.current = other;
            // Done on the pass that neither started a read nor had bytes to copy. The records are
            // published now, when all their samples are in place.
            if (!reading && !got) {
                for (u32 i = 0; i < sSound.load.header.count; i++) {
                    SoundInfo& r = soundList[sSound.load.bankId + (s32)i];
                    r = sSound.tempRecords[i];
                    r.sampleAddress += sSound.load.areaAddress;
                }
                FinishAsync(sSound.load.bankId);
                return;
            }
            break;
        }
        default:
            sSound.soundBankLoadingState = 0;
            return;
        }
    }
}

// Areas come off like a stack: the id is only checked to be at least 1, and the area reserved last
// is the one released. Banks must therefore be unloaded in the reverse order of loading. A running
// load is cancelled first.
s32 Sound_UnloadBank(s32 bankId) {
    if (bankId < 1) return 0;
    if (sSound.soundBankLoadingState != 0) {
        SoundFile_Close(sSound.load.file);
        sSound.load.file = -1;
        // Below state 6 the load has not reserved or altered an area, so cancelling it is all
        // there is to undo.
        if (sSound.soundBankLoadingState < 6) {
            sSound.soundBankLoadingState = 0;
            return 0;
        }
    }
    if (sSound.numReservedAreas > 0) {
        SoundBankArea& a = sSound.reservedBankIDs[sSound.numReservedAreas - 1];
        sSound.numReservedAreas--;
        // The memory and the ids go back together, so the next bank gets the same address and the
        // same first id.
        sSound.soundMemoryCurrentAddress -= (u32)a.size;
        numSoundsLoaded -= a.soundCount;
        // Voices must stop before the records are cleared and the memory is handed to another
        // bank.
        StopVoicesOfSounds(a.firstSoundId, a.soundCount);
        memset(&soundList[a.firstSoundId], 0, sizeof(SoundInfo) * a.soundCount);
        memset(&a, 0, sizeof a);
        a.firstSoundId = -1;
    }
    sSound.soundBankLoadingState = 0;
    return 0;
}

bool Sound_IsBankLoading() { return sSound.soundBankLoadingState != 0; }

bool Sound_IsBankLoaded(s32* bankId) {
    if (sSound.soundBankLoadingState != 0) return false;
    if (bankId) *bankId = sSound.soundLastBankId;
    return true;
}

// Searches the areas in the order of reservation and returns the first match, or 0 when there is
// none. Names too long for a record are refused at once.
s32 Sound_GetID(const char* name) {
    if (!name || !*name || strnlen(name, SOUND_NAME_SIZE) >= SOUND_NAME_SIZE) return 0;
    for (s32 i = 0; i < sSound.numReservedAreas; i++) {
        const SoundBankArea& a = sSound.reservedBankIDs[i];
        if (a.header.magic != SOUND_BANK_MAGIC) continue;
        // Uses the loaded bank's own count, as a smaller bank may sit in a larger area. The
        // halving below finds names only if the bank's entries are sorted by name, ignoring case.
        s32 lo = a.firstSoundId, hi = a.firstSoundId + (s32)a.header.count - 1;
        while (lo <= hi) {
            s32 mid = (lo + hi) / 2;
            int c = Str_CompareIgnoreCase(name, soundList[mid].name);
            if (c < 0) hi = mid - 1;
            else if (c > 0) lo = mid + 1;
            else return mid;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Voices

s32 Sound_Play2D(s32 soundId, f32 volume, f32 pitch, f32 pan, SoundEndCallback callback, void* data, bool reverb) {
    s32 i = SetupVoice(soundId, kNormalPriority, callback, data);
    if (i < 0) return -1;
    VoiceInfo& v = voiceList[i];
    v.position = v.velocity = QVVector3::zero;
    v.minDistance = v.maxDistance = 0.0f;
    v.volume = Clamp(volume, 0.0f, 1.0f);
    v.pitch = pitch;
    v.pan = Clamp(pan, -1.0f, 1.0f);
    v.flags = 0;
    v.reverb = reverb ? 1 : 0;
    // The mixer and voice settings below reach the audio frame callback together, not half done.
    OSInterruptScope lock;
    MIXSetPan(v.voice, PanOf(v.pan));
    MIXSetSPan(v.voice, 127);
    MIXSetAuxA(v.voice, v.reverb ? 0 : MIX_SILENCE);
    MIXSetInput(v.voice, Sound_Level(v.volume * soundMasterVolumeMultiplier));
    AXSetVoiceRmtOn(v.voice, AX_PB_REMOTE_OFF);
    AXSetVoiceSrcRatio(v.voice, pitch * (f32)soundList[soundId].sampleRate / 32000.0f);
    AXSetVoiceState(v.voice, AX_PB_STATE_RUN);
    v.pauseCount = 0;
    return v.handle;
}

// Plays at centre and full volume. The resampling ratio is not set here because pitch is 1 and
// Sound_DescribeVoice has already set it from the sample rate.
s32 Sound_DialoguePlay2D(s32 soundId, SoundEndCallback callback, void* data, bool reverb) {
    s32 i = SetupVoice(soundId, kDialoguePriority, callback, data);
    if (i < 0) return -1;
    VoiceInfo& v = voiceList[i];
    v.position = v.velocity = QVVector3::zero;
    v.volume = 1.0f;
    v.pitch = 1.0f;
    v.pan = 0.0f;
    v.flags = VOICE_FLAG_DIALOGUE;
    v.reverb = reverb ? 1 : 0;
    OSInterruptScope lock;
    MIXSetInput(v.voice, Sound_Level(dialogueMasterVolumeMultiplier));
    MIXSetPan(v.voice, 64);
    MIXSetSPan(v.voice, 127);
    MIXSetAuxA(v.voice, v.reverb ? 0 : MIX_SILENCE);
    AXSetVoiceRmtOn(v.voice, AX_PB_REMOTE_OFF);
    AXSetVoiceState(v.voice, AX_PB_STATE_RUN);
    v.pauseCount = 0;
    return v.handle;
}

s32 Sound_Play3D(s32 soundId, f32 volume, f32 pitch, const QVVector3& position, const QVVector3* velocity,
                 f32 minDistance, f32 maxDistance, SoundEndCallback callback, void* data, bool reverb,
                 f32 dopplerScale) {
    return Play3D(soundId, kNormalPriority, volume, pitch, position, velocity, minDistance, maxDistance, callback,
                  data, reverb, dopplerScale, VOICE_FLAG_POSITIONAL);
}

// Takes no pitch, which is fixed at 1. The dialogue flag makes MasterOf choose the dialogue
// volume.
s32 Sound_DialoguePlay3D(s32 soundId, f32 volume, const QVVector3& position, const QVVector3* velocity,
                         f32 minDistance, f32 maxDistance, SoundEndCallback callback, void* data, bool reverb,
                         f32 dopplerScale) {
    return Play3D(soundId, kDialoguePriority, volume, 1.0f, position, velocity, minDistance, maxDistance, callback,
                  data, reverb, dopplerScale, VOICE_FLAG_POSITIONAL | VOICE_FLAG_DIALOGUE);
}

// A handle whose sound has already ended is ignored, so callers need not check first.
void Sound_Stop(s32 handle) {
    if (!ValidHandle(handle)) return;
    StopRecord(handle & 0xFF);
}

void Sound_StopAll(bool) {
    for (s32 i = 0; i < SOUND_MAX_VOICES; i++) StopRecord(i);
}

bool Sound_IsVoicePlaying(s32 handle) { return ValidHandle(handle) && RecordPlaying(voiceList[handle & 0xFF]); }

// For a positional voice the value is just stored and heard at the next Sound_Update, which
// combines it with distance. Other voices change at once.
void Sound_SetVolume(s32 handle, f32 volume) {
    if (!ValidHandle(handle)) return;
    VoiceInfo& v = voiceList[handle & 0xFF];
    if (!v.voice || volume == v.volume) return;
    v.volume = volume;
    if (!(v.flags & VOICE_FLAG_POSITIONAL)) MIXSetInput(v.voice, Sound_Level(Clamp(volume * MasterOf(v), 0.0f, 1.0f)));
}

void Sound_SetPitch(s32 handle, f32 pitch) {
    if (!ValidHandle(handle)) return;
    VoiceInfo& v = voiceList[handle & 0xFF];
    if (!v.voice) return;
    v.pitch = pitch;
    if (!(v.flags & VOICE_FLAG_POSITIONAL))
        AXSetVoiceSrcRatio(v.voice, pitch * (f32)soundList[v.soundId].sampleRate / 32000.0f);
}

// Stores the new place without touching the mixer; Sound_Update applies it. A null velocity keeps
// the previous one.
void Sound_Update3d(s32 handle, const QVVector3& position, const QVVector3* velocity) {
    if (!ValidHandle(handle)) return;
    VoiceInfo& v = voiceList[handle & 0xFF];
    v.position = position;
    if (velocity) v.velocity = *velocity;
}

// Affects positional voices from the next Sound_Update on. The velocity feeds the Doppler shift
// and is kept when null.
void Sound_SetListener(const Matrix& matrix, const QVVector3* velocity) {
    sSound.listenMatrix = matrix;
    if (velocity) sSound.listenVelocity = *velocity;
}

// A null pointer leaves that volume alone.
void Sound_SetMasterVolume(const f32* effects, const f32* dialogue, const f32* music) {
    if (effects) soundMasterVolumeMultiplier = Clamp(*effects, 0.0f, 1.0f);
    if (dialogue) dialogueMasterVolumeMultiplier = Clamp(*dialogue, 0.0f, 1.0f);
    if (music) musicMasterVolumeMultiplier = Clamp(*music, 0.0f, 1.0f);
    if (effects || dialogue) {
        for (VoiceInfo& v : voiceList) {
            // Positional voices pick up the new volume in their next refresh, and voices assigned
            // to a remote are left out.
            if (!v.voice || (v.flags & VOICE_FLAG_POSITIONAL) || v.remote != -1) continue;
            MIXSetInput(v.voice, Sound_Level(Clamp(v.volume * MasterOf(v), 0.0f, 1.0f)));
        }
    }
    if (music) SoundMusic_ApplyMasterVolume();
}

void Sound_GetMasterVolume(f32* effects, f32* dialogue, f32* music) {
    if (effects) *effects = soundMasterVolumeMultiplier;
    if (dialogue) *dialogue = dialogueMasterVolumeMultiplier;
    if (music) *music = musicMasterVolumeMultiplier;
}

// Pauses are counted per voice, so two pauses need two resumes before a voice runs again.
void Sound_PauseAll(bool pause) {
    for (VoiceInfo& v : voiceList) {
        if (!v.voice) continue;
        if (pause) {
            if (v.pauseCount++ == 0) AXSetVoiceState(v.voice, AX_PB_STATE_STOP);
        } else {
            if (v.pauseCount > 0) v.pauseCount--;
            if (v.pauseCount == 0) AXSetVoiceState(v.voice, AX_PB_STATE_RUN);
        }
    }
}

// Pauses on behalf of the system and notes which voices it touched, so that the resume lowers the
// count for those alone and not for sounds started since.
void Sound_SysPauseVoices() {
    for (s32 i = 0; i < SOUND_MAX_VOICES; i++) {
        VoiceInfo& v = voiceList[i];
        if (!v.voice) continue;
        bool listed = false;
        s32 freeSlot = -1;
        for (s32 k = 0; k < SOUND_MAX_VOICES; k++) {
            if (sSound.sysVoicePauseList[k] == i) listed = true;
            if (sSound.sysVoicePauseList[k] == 0xFF && freeSlot < 0) freeSlot = k;
        }
        // A voice already listed is not counted again, so repeated calls before a resume still
        // need just one resume.
        if (listed || freeSlot < 0) continue;
        sSound.sysVoicePauseList[freeSlot] = (u8)i;
        AXSetVoiceState(v.voice, AX_PB_STATE_STOP);
        v.pauseCount++;
    }
    SoundMusic_SysPause();
}

void Sound_SysResumeVoices() {
    OSInterruptScope lock;
    for (u8& entry : sSound.sysVoicePauseList) {
        if (entry == 0xFF) continue;
        VoiceInfo& v = voiceList[entry];
        // The voice may have been stopped in the meantime; the entry is cleared either way.
        if (v.voice) {
            if (v.pauseCount > 0) v.pauseCount--;
            // A voice that Sound_PauseAll has paused as well still has a count above 0 and stays
            // stopped.
            if (v.pauseCount == 0) AXSetVoiceState(v.voice, AX_PB_STATE_RUN);
        }
        entry = 0xFF;
    }
}

// Follows the louder of the music and effects volumes on a scale of 0 to 127: 0.5 gives 63.
s32 GetVideoVolume() {
    f32 m = musicMasterVolumeMultiplier > soundMasterVolumeMultiplier ? musicMasterVolumeMultiplier
                                                                      : soundMasterVolumeMultiplier;
    return (s32)(127.0f * m);
}

// Must be called regularly, normally once a frame: it feeds the streams, moves positional voices
// and drives the asynchronous bank load.
void Sound_Update() {
    StreamingMusic_Update();
    StreamingBuffer_Update(0);
    StreamingBuffer_Update(1);
    for (s32 i = 0; i < SOUND_MAX_VOICES; i++) {
        VoiceInfo& v = voiceList[i];
        if (!v.voice) continue;
        // A voice that has run to its end is noticed here, which frees its record and calls its
        // end callback.
        if (!RecordPlaying(v) && v.pauseCount == 0) StopRecord(i);
        else if (v.flags & VOICE_FLAG_POSITIONAL) Refresh3DSoundPosition(v);
    }
    if (sSound.soundBankLoadingState != 0) Sound_LoadBankAsyncUpdate();
}
