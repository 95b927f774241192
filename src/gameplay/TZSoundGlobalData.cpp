/*
 * Loads a sound database from two ini files into flat arrays and then turns its sound names into
 * bank ids. Init walks the event lines twice to check, count and collect names, then once more to
 * fill arrays whose sizes are by then known. Events point into the material array, materials into
 * the variation array, and their names into one string pool. Bank ids stay 0 until a resolve runs,
 * either all at once or in slices through Update, which keeps its progress in the database object
 * between calls.
 */
#include "gameplay/TZSoundGlobalData.h"

#include <cstring>

#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/core/QVStringCache.h"
#include "qv/ini/QVIni.h"

TZSoundGlobalData gsData;

// ---------------------------------------------------------------------------
// Loading

namespace {

// The names met while loading, each once, with their offsets in the pool.
struct NameTable {
    // Entries point at the name text of the open ini files, so the table can be used only until
    // those files are closed.
    TZStringHashTable<SoundTableData> table;
    SoundTableData* entries;
    int used;
    char** pool;

    // The pool offset of the name, adding it when new; -1 when the pool or
    // the table is full.
    int Add(const char* name, bool fast) {
        // The lookup comes before the limit, so a name already known is still found when the table
        // is full.
        if (SoundTableData* e = table.FindEntry(name)) return e->offset;
        if (used >= TZSOUND_HASH_SIZE) return -1;
        const char* s = fast ? QVStringCache::AddFast(*pool, name) : QVStringCache::Add(*pool, name);
        // The start of the pool as a result for a name that is not empty means the name was not
        // stored.
        if (s == *pool && *name) return -1;
        SoundTableData* e = &entries[used++];
        e->pName = name;
        // An offset stays right when the pool is moved or shrunk later; a pointer would not.
        e->offset = (int)(s - *pool);
        table.AddEntry(e);
        return e->offset;
    }
    char* Name(const char* name) const {
        // Reads the pool through the caller's pointer, so after Init replaces the pool the same
        // offsets give addresses in the new one.
        SoundTableData* e = table.FindEntry(name);
        return e ? *pool + e->offset : *pool;
    }
};

// A missing line or value becomes an empty string, so callers never have to handle null.
const char* Value(QVIniLine* l) {
    const char* s = l ? l->GetString(0) : nullptr;
    return s ? s : "";
}

// Where the lines of the database begin: after a leading "setup" section line.
QVIniLine* FirstLine(QVIni& ini) {
    QVIniLine* l = ini.GetFirstLine();
    if (l && l->IsSection("setup") && !l->GetFieldName()) l = ini.GetNextLine(l);
    return l;
}

// The counts of the file and the layout found by walking it; false (with the
// reason) for a file that does not describe itself.
struct SoundFileShape {
    int events, materials, variations;
    const char* why;
};

// Walks the event lines; `visit` receives each event line, material line and
// variation line pair. Returns false with `why` on a malformed block.
template <class EventFn, class MaterialFn, class VariationFn>
bool WalkEvents(QVIni& ini, QVIniLine* first, const char** why, EventFn onEvent, MaterialFn onMaterial,
                VariationFn onVariation) {
    for (QVIniLine* ev = first; ev; ev = ini.GetNextLine(ev)) {
        // The slots are, in order, volume, minDist, zeroDist, dopplerScale, maxPlayCount, reverb
        // and the materials line. Lines after the seventh are ignored.
        QVIniLine* block[7] = {};
        int n = 0;
        for (QVIniLine* l = ini.GetSubLine(ev); l && n < 7; l = ini.GetNextLine(l)) block[n++] = l;
        // An event without any nested block is accepted: its slots stay null and the fill pass
        // uses defaults. A block that is begun must have all seven lines.
        if (ini.GetSubLine(ev) && n < 7) {
            *why = "an event block has fewer than seven lines";
            return false;
        }
        int numMaterials = 0;
        if (block[6])
            for (QVIniLine* m = ini.GetSubLine(block[6]); m; m = ini.GetNextLine(m)) numMaterials++;
        // The count is stored in a u8, so 256 would wrap to 0.
        if (numMaterials > 255) {
            *why = "an event has more than 255 materials";
            return false;
        }
        // The event is reported before its materials, which lets the fill pass point it at the
        // next free material slot.
        if (!onEvent(ev, block, numMaterials)) return false;
        if (!block[6]) continue;
        for (QVIniLine* m = ini.GetSubLine(block[6]); m; m = ini.GetNextLine(m)) {
            QVIniLine* lo = ini.GetSubLine(m);
            QVIniLine* hi = lo ? ini.GetNextLine(lo) : nullptr;
            if (!hi) {
                *why = "a material lacks its two pitches";
                return false;
            }
            int numVariations = 0;
            // Lines after the two pitches are taken in pairs: four lines make two variations,
            // while a fifth fails because it has no chance line.
            for (QVIniLine* v = ini.GetNextLine(hi); v; v = ini.GetNextLine(v)) {
                QVIniLine* chance = ini.GetNextLine(v);
                if (!chance) {
                    *why = "a variation lacks its chance";
                    return false;
                }
                numVariations++;
                v = chance;
            }
            if (numVariations > 255) {
                *why = "a material has more than 255 variations";
                return false;
            }
            if (!onMaterial(m, lo, hi, numVariations)) return false;
            // Stepping two lines at a time needs no null check, because the counting loop has
            // already found a chance line for each name.
            for (QVIniLine* v = ini.GetNextLine(hi); v; v = ini.GetNextLine(ini.GetNextLine(v)))
                if (!onVariation(v, ini.GetNextLine(v))) return false;
        }
    }
    return true;
}

// Returns null for a count of zero, so an empty table takes no memory.
void* Zeroed(int count, int size) {
    if (count <= 0) return nullptr;
    void* p = QVH_ALLOC(count * size, __FILE__, __LINE__);
    if (p) memset(p, 0, (size_t)count * size);
    return p;
}

}  // namespace

// Returns 1 on success and 0 on failure. It clears the object without freeing anything, so a
// loaded database has to go through Deinit first.
int TZSoundGlobalData::Init(const char* fileName, int poolSize) {
    *this = TZSoundGlobalData();  // every field zero, the table empty
    if (poolSize <= 0) poolSize = TZSOUND_DEFAULT_POOL;

    QVIni sound, effects;
    // Both objects are cleared up front because the failure path calls Deinit on both, whichever
    // of them failed to load.
    memset((void*)&sound, 0, sizeof sound);
    memset((void*)&effects, 0, sizeof effects);
    // The temporary override is used only when a main heap exists, and covers just the two ini
    // loads; the pool and the arrays are allocated after it ends.
    bool override = QVHeap::Main() != nullptr;
    if (override) QVHeap::ActivateTempMemOverride();
    int soundOk = sound.Init(fileName, 0, nullptr);
    int effectsOk = effects.Init("audioeffects.ini", 0, nullptr);
    if (override) QVHeap::DeactivateTempMemOverride();
    if (!soundOk || !effectsOk) {
        OSReport("TZSound: \"%s\" %s; no sound events\n", soundOk ? "audioeffects.ini" : fileName,
                 "is missing or damaged");
        sound.Deinit();
        effects.Deinit();
        return 0;
    }

    char* pool = QVStringCache::Create(poolSize < 3 ? 3 : poolSize);
    // One block holds both parts: first the hash slots, then the entries they point to. A single
    // free releases the lot.
    int tableBytes = TZSOUND_HASH_SIZE * (int)(sizeof(SoundTableData*) + sizeof(SoundTableData));
    void* tableMem = QVHeap::Current() ? QVH_TALLOC(tableBytes, __FILE__, __LINE__, true) : nullptr;
    // Falls back to an ordinary allocation when there is no current heap or the temporary
    // allocation fails.
    if (!tableMem) tableMem = QVH_ALLOC(tableBytes, __FILE__, __LINE__);
    memset(tableMem, 0, tableBytes);
    NameTable names;
    names.table.hashTableSize = TZSOUND_HASH_SIZE;
    names.table.stringOffset = offsetof(SoundTableData, pName);
    names.table.pTable = (SoundTableData**)tableMem;
    names.entries = (SoundTableData*)((char*)tableMem + TZSOUND_HASH_SIZE * sizeof(SoundTableData*));
    names.used = 0;
    names.pool = &pool;

    // First pass: the counts, the names and the number of presets.
    const char* why = nullptr;
    QVIniLine* start = FirstLine(sound);
    QVIniLine* counts[3] = {start, nullptr, nullptr};
    // Stops at the first missing line, so a null third entry is enough to show that the counts are
    // incomplete.
    for (int i = 1; i < 3 && counts[i - 1]; i++) counts[i] = sound.GetNextLine(counts[i - 1]);
    int declared[3] = {};
    for (int i = 0; i < 3; i++) declared[i] = counts[i] ? counts[i]->GetInt(0) : 0;
    QVIniLine* firstEvent = counts[2] ? sound.GetNextLine(counts[2]) : nullptr;
    int found[3] = {};
    if (!counts[2]) why = "the three counts are missing";
    else if (declared[0] < 0 || declared[1] < 0 || declared[2] < 0) why = "a count is negative";
    bool ok = !why;
    if (ok)
        ok = WalkEvents(
            sound, firstEvent, &why,
            [&](QVIniLine* ev, QVIniLine**, int numMaterials) {
                found[0]++;
                found[1] += numMaterials;
                if (names.Add(Value(ev), true) < 0) why = "too many names for the string pool";
                // Returning false ends the walk at once, with the reason already set.
                return !why;
            },
            [&](QVIniLine*, QVIniLine*, QVIniLine*, int numVariations) {
                found[2] += numVariations;
                return true;
            },
            [&](QVIniLine*, QVIniLine*) { return true; });
    // The variation names after all event names, each once.
    if (ok)
        ok = WalkEvents(
            sound, firstEvent, &why, [](QVIniLine*, QVIniLine**, int) { return true; },
            [](QVIniLine*, QVIniLine*, QVIniLine*, int) { return true; },
            [&](QVIniLine* v, QVIniLine*) {
                if (names.Add(Value(v), true) < 0) why = "too many names for the string pool";
                return !why;
            });
    // Declared counts may be too large but not too small, since the material and variation arrays
    // are sized from them. With 10 materials declared, 8 found is accepted and 11 is refused.
    if (ok && (found[0] > declared[0] || found[1] > declared[1] || found[2] > declared[2])) {
        why = "the counts are smaller than what follows";
        ok = false;
    }
    int presets = 0;
    for (QVIniLine* l = effects.GetFirstLine(); ok && l; l = effects.GetNextLine(l)) {
        if (!l->IsSection("Reverb")) continue;
        presets++;
        // A preset's fields are the lines that follow its section line, up to the first line
        // without a field name.
        for (QVIniLine* k = effects.GetNextLine(l); k && k->GetFieldName(); k = effects.GetNextLine(k))
            if (Str_CompareIgnoreCase(k->GetFieldName(), "name") == 0 && names.Add(Value(k), true) < 0) {
                why = "too many names for the string pool";
                ok = false;
                break;
            }
    }
    if (!ok) {
        OSReport("TZSound: \"%s\" is damaged (%s); no sound events\n", fileName, why);
        // Nothing but the name table, the pool and the two ini files exists yet, so these are all
        // that a damaged file has to release.
        QVH_FREE(tableMem, __FILE__, __LINE__);
        QVStringCache::Destroy(pool);
        sound.Deinit();
        effects.Deinit();
        *this = TZSoundGlobalData();  // every field zero, the table empty
        return 0;
    }
    // All names are in the pool by now. Pointers into it are taken only after this line, because
    // the call may return a different address.
    pool = QVStringCache::Optimise(pool);
    pStringTable = pool;

    // The event count is the number found, not the number declared, so every id below it has a
    // filled event.
    numSoundEvents = found[0];
    soundEventTableSize = found[0];
    ppSoundEventTable = (TZSoundEvent**)Zeroed(found[0], sizeof(TZSoundEvent*));
    pSoundEvents = (TZSoundEvent*)Zeroed(found[0], sizeof(TZSoundEvent));
    soundTable.hashTableSize = TZSOUND_HASH_SIZE;
    soundTable.stringOffset = offsetof(TZSoundEvent, pName);
    soundTable.pTable = (TZSoundEvent**)Zeroed(TZSOUND_HASH_SIZE, sizeof(TZSoundEvent*));
    numSoundMaterials = declared[1];
    // Sized from the declared count; entries beyond those found stay zero and no event points to
    // them.
    pSoundMaterials = (TZSoundMaterial*)Zeroed(declared[1], sizeof(TZSoundMaterial));
    numSoundDatas = declared[2];
    pSoundDatas = (TZSoundData*)Zeroed(declared[2], sizeof(TZSoundData));
    numReverbPresets = presets;
    pReverbPresets = (TZReverbPreset*)Zeroed(presets, sizeof(TZReverbPreset));

    // Reverb presets, in file order.
    int p = 0;
    for (QVIniLine* l = effects.GetFirstLine(); l; l = effects.GetNextLine(l)) {
        if (!l->IsSection("Reverb")) continue;
        TZReverbPreset& r = pReverbPresets[p++];
        // Applies when the section has no outGain line; the other fields start at zero from the
        // allocation.
        r.outGain = 1.0f;
        for (QVIniLine* k = effects.GetNextLine(l); k && k->GetFieldName(); k = effects.GetNextLine(k)) {
            const char* key = k->GetFieldName();
            auto is = [&](const char* n) { return Str_CompareIgnoreCase(key, n) == 0; };
            // The first pass has already added this name to the pool.
            if (is("name")) r.pName = (char*)QVStringCache::Add(pStringTable, Value(k));
            else if (is("earlyMode")) r.params.earlyMode = (u32)k->GetInt(0);
            else if (is("preDelayTimeMax")) r.params.preDelayTimeMax = k->GetFloat(0);
            else if (is("preDelayTime")) r.params.preDelayTime = k->GetFloat(0);
            else if (is("fusedMode")) r.params.fusedMode = (u32)k->GetInt(0);
            else if (is("fusedTime")) r.params.fusedTime = k->GetFloat(0);
            else if (is("coloration")) r.params.coloration = k->GetFloat(0);
            else if (is("damping")) r.params.damping = k->GetFloat(0);
            else if (is("earlyGain")) r.params.earlyGain = k->GetFloat(0);
            else if (is("fusedGain")) r.params.fusedGain = k->GetFloat(0);
            else if (is("outGain")) r.outGain = k->GetFloat(0);
        }
    }

    // Events, their materials and variations, each block contiguous.
    int e = 0, m = 0, v = 0;
    TZSoundEvent* event = nullptr;
    TZSoundMaterial* material = nullptr;
    // The same walk has already succeeded twice on these lines, so its result is not checked. The
    // running indexes e, m and v make each block contiguous.
    WalkEvents(
        sound, firstEvent, &why,
        [&](QVIniLine* ev, QVIniLine** block, int numMaterials) {
            event = &pSoundEvents[e];
            event->pName = names.Name(Value(ev));
            event->minDist = block[1] ? block[1]->GetFloat(0) : 1.0f;
            event->zeroDist = block[2] ? block[2]->GetFloat(0) : 1000.0f;
            event->dopplerScale = block[3] ? block[3]->GetFloat(0) : 1.0f;
            event->maxPlayCount = (s8)(block[4] ? block[4]->GetInt(0) : -1);
            event->reverb = block[5] ? block[5]->GetBool(0) : true;
            event->numMaterials = (u8)numMaterials;
            // Points at the next free material slot; the material callback then fills exactly this
            // many entries, moving m forward. If m is 5 and the event has 3 materials, it owns
            // entries 5 to 7.
            event->pMaterials = numMaterials ? &pSoundMaterials[m] : nullptr;
            event->playCount = 0;
            // The id equals the event's position in the file and its index in the pointer table,
            // counted from 0.
            event->uniqueID = (u32)e;
            float volume = block[0] ? block[0]->GetFloat(0) : 1.0f;
            // The file gives one volume per event, but it is stored per material, so it is copied
            // to each of them.
            for (int i = 0; i < numMaterials; i++) pSoundMaterials[m + i].volume = volume;
            ppSoundEventTable[e] = event;
            soundTable.AddEntry(event);
            e++;
            return true;
        },
        [&](QVIniLine* ml, QVIniLine* lo, QVIniLine* hi, int numVariations) {
            material = &pSoundMaterials[m++];
            material->matID = (u32)ml->GetInt(0);
            float a = lo->GetFloat(0), b = hi->GetFloat(0);
            // The two pitches may come in either order: 1.2 followed by 0.9 is stored as a minimum
            // of 0.9 and a maximum of 1.2.
            material->pitchMin = a <= b ? a : b;
            material->pitchMax = a <= b ? b : a;
            material->numVariations = (u8)numVariations;
            material->pVariations = numVariations ? &pSoundDatas[v] : nullptr;
            return true;
        },
        [&](QVIniLine* name, QVIniLine* chance) {
            TZSoundData& d = pSoundDatas[v++];
            d.pName = names.Name(Value(name));
            d.soundID = 0;
            d.chance = chance->GetFloat(0);
            return true;
        });

    // The name table goes before the ini files whose text its entries point to. The events keep
    // only pool addresses, so they outlive both.
    QVH_FREE(tableMem, __FILE__, __LINE__);
    sound.Deinit();
    effects.Deinit();
    return 1;
}

// Clearing the object at the end leaves a count of 0, so later lookups return null and Update does
// nothing.
void TZSoundGlobalData::Deinit() {
    QVH_FREE(pReverbPresets, __FILE__, __LINE__);
    QVH_FREE(pSoundDatas, __FILE__, __LINE__);
    QVH_FREE(pSoundMaterials, __FILE__, __LINE__);
    QVH_FREE(soundTable.pTable, __FILE__, __LINE__);
    QVH_FREE(pSoundEvents, __FILE__, __LINE__);
    QVH_FREE(ppSoundEventTable, __FILE__, __LINE__);
    QVStringCache::Destroy(pStringTable);
    *this = TZSoundGlobalData();  // every field zero, the table empty
}

// ---------------------------------------------------------------------------
// Bank ids

void TZSoundEvent::Reset() {
    for (int i = 0; i < numMaterials; i++) {
        TZSoundMaterial& mat = pMaterials[i];
        const char* last = nullptr;
        s32 lastId = 0;
        for (int k = 0; k < mat.numVariations; k++) {
            TZSoundData& d = mat.pVariations[k];
            if (!d.pName || !*d.pName) continue;
            // Comparing addresses is enough, because equal names share one pool string. A run of
            // variations with the same name therefore costs one bank lookup; only neighbours
            // benefit.
            if (d.pName != last) {
                last = d.pName;
                lastId = Sound_GetID(d.pName);
            }
            d.soundID = lastId;
        }
    }
}

void TZSoundGlobalData::ResolveSoundIDs() {
    for (int i = 0; i < numSoundEvents; i++) pSoundEvents[i].Reset();
}

// Restarts from the first event even when an earlier resolution is still under way, and does the
// first slice before returning.
void TZSoundGlobalData::ResolveSoundIDsAsync(f32 fraction) {
    iNextSoundID = 0;
    fFrameFraction = fraction;
    Update();
}

void TZSoundGlobalData::Update() {
    if (numSoundEvents == 0 || !(fFrameFraction > 0.0f)) return;
    OSTick start = OSGetTick();
    // The fraction scales a fixed number of ticks: 0.5 allows 506250 ticks for each call.
    u32 budget = (u32)(1012500.0f * fFrameFraction);
    // At least one event is handled per call, so even a tiny budget reaches the end. The time is
    // checked between events only, so one call can overrun by the length of one event.
    do {
        pSoundEvents[iNextSoundID++].Reset();
    } while (iNextSoundID < numSoundEvents && (u32)(OSGetTick() - start) < budget);
    // A fraction of zero marks the work as done and turns later calls into an early return.
    if (iNextSoundID >= numSoundEvents) {
        iNextSoundID = 0;
        fFrameFraction = 0.0f;
    }
}

TZSoundEvent* TZSoundGlobalData::GetSoundEvent(s32 id) const {
    // Ids outside the table, including the -1 that stands for no event, give null.
    return id >= 0 && id < numSoundEvents ? ppSoundEventTable[id] : nullptr;
}

TZSoundEvent* TZSoundGlobalData::FindSound(const char* name) const {
    // An empty database has no hash table to search, so the lookup has to stop here.
    if (numSoundEvents == 0) return nullptr;
    return soundTable.FindEntry(name);
}

TZReverbPreset* TZSoundGlobalData::GetReverbPreset(s32 index) const {
    // The index follows the order of the Reverb sections in the file, from 0; -1 or an index past
    // the end gives null.
    return index >= 0 && index < numReverbPresets ? &pReverbPresets[index] : nullptr;
}
