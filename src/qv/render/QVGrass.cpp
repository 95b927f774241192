// Grass types: "grass_types.ini", the per-chunk records and their random
// tables, the sway, and the list of grass-bearing model instances.
#include "qv/render/QVGrass.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/OS.h"
#include "qv/core/Debug.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVPtrList.h"
#include "qv/core/QVResource.h"
#include "qv/core/QVString.h"
#include "qv/file/QV3Resource.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVRand.h"
#include "qv/math/QVTrig.h"
#include "qv/file/QVArchive.h"
#include "qv/render/QVModel.h"

// "<name>.bni" through the archives (and whatever serves their loads); 1 when loaded.
int QVGrass_LoadIni(QVIni* ini, const char* name) {
    const char* file = Str_Printf("%s.bni", name);
    // For kFile the name is "grass_types.ini.bni". A file found in the archives goes through Init
    // by name; otherwise its image is loaded and parsed from memory, and a failed load gives 0.
    if (QVArchive_Exists(file, nullptr)) return ini->Init(name, 0, nullptr);
    int size = 0;
    void* img = QVArchive_Load(file, &size, nullptr, -1);
    return img ? ini->InitFromImage(name, img, size, 0, nullptr) : 0;
}

// Array of gnGrassTypes entries in section order, made by QVGrass_InitModule. A type id is an
// index into it and pOverlay points into it, so it must not move while the module is up.
QVGrassType* gpGrassTypes = nullptr;
int gnGrassTypes = 0;
bool QVGrass_bEnable = true;
QVVector4 QVGrass_pushAwaySpheres[4];
QVVector4 QVGrass_windDirection(0, 0, 1, 0);
QVVector3 QVGrass_cameraPos;

namespace {

const char* const kFile = "grass_types.ini";
const float kTwoPi = 6.2831853f;

// Holds the instances accepted by QVGrass_AddModel; each entry stands for one count in its
// template's useCount.
QVPtrList<QVModel> grassModelsList;

// Ignores case and returns the first match, so of two sections with the same name only the earlier
// can be found. A null or unknown name gives -1.
int TypeIndex(const char* name) {
    for (int i = 0; name && i < gnGrassTypes; i++)
        if (Str_CompareIgnoreCase(gpGrassTypes[i].name, name) == 0) return i;
    return -1;
}

// Loads the file with the temporary-memory override on; false when missing.
bool Load(QVIni* ini) {
    // A failed load still runs Deinit below, and any field the load did not set is then zero.
    memset((void*)ini, 0, sizeof *ini);
    QVHeap::ActivateTempMemOverride();
    const int ok = QVGrass_LoadIni(ini, kFile);
    QVHeap::DeactivateTempMemOverride();
    // After false the object is already released; after true the caller has to call Deinit.
    if (!ok) ini->Deinit();
    return ok != 0;
}

// The lines of a section, after its section line, until the next section.
template <class F>
void ForSection(QVIni* ini, const char* section, F&& f) {
    bool in = false;
    for (QVIniLine* l = ini->GetFirstLine(); l; l = ini->GetNextLine(l)) {
        if (const char* s = l->GetSectionName()) {
            // Stops at the next section line of any name, so only the first section with a
            // matching name is read.
            if (in) return;
            in = Str_CompareIgnoreCase(s, section) == 0;
            continue;
        }
        if (in) f(l);
    }
}

bool Prefix(const char* key, const char* p) { return key && strnicmp(key, p, (int)strlen(p)) == 0; }

void UnitXYZ(QVVector3* v) {
    // Normalize works on the whole vector object, so w is put aside and restored; for upVector it
    // is a separate value from the file.
    const float w = v->w;
    v->Normalize();
    v->w = w;
}

// r, g, b in 1/128 steps, 0x00BBGGRR.
u32 PackColour(float r, float g, float b) {
    // 1.0 becomes 128, and values are cut to 0..255, so the largest colour is just under 2. (1,
    // 0.5, 2) packs to 0x00FF4080. The top byte stays 0, which keeps a packed colour from ever
    // equalling the 0xFFFFFFFF "not set" mark.
    auto c = [](float v) {
        float x = v * 128.0f;
        x = x < 0 ? 0 : x > 255 ? 255 : x;
        return (u32)x;
    };
    return c(b) << 16 | c(g) << 8 | c(r);
}
QVVector3 UnpackColour(u32 w) {
    return QVVector3((float)(w & 0xFF) / 128.0f, (float)((w >> 8) & 0xFF) / 128.0f, (float)((w >> 16) & 0xFF) / 128.0f);
}

void SetDefaults(QVGrassType::Data* d) {
    // Expects a zeroed record. Movement and the slot colours are not set here: movement 0 means no
    // sway until the file gives one, and a colour w of 0 makes QVGrass_ProcessTypes draw that
    // colour at random.
    d->bActive = 1;
    d->density = d->clumpSize = 1;
    d->highDetailRadius = 5000.0f;
    d->maxVisibleRadius = 10000.0f;
    d->animSpeed = 1.0f;
    d->animSpeedRange = 0.0f;
    d->upVector = QVVector3(0, 1, 0, 0);
    d->pushAwayScale = d->visibilityScale = 1.0f;
    d->bNormalFacing = false;
    d->pModel = nullptr;
    d->minScale = 0.8f;
    d->maxScale = 1.2f;
    d->minRotation = 0;
    d->maxRotation = 360;
    d->minColor = d->maxColor = QVVector3(1, 1, 1, 1);
    for (int i = 0; i < GRASS_SLOTS; i++) {
        d->distribution[i] = 1;
        d->amplitude[i] = 1.0f;
    }
    for (int i = 0; i < GRASS_VARIANT_OVERRIDES; i++) {
        d->movementSub[i] = 1.0f;
        // 0xFFFFFFFF means the variant has no colour of its own and uses minColor and maxColor.
        d->minColorSub[i] = d->maxColorSub[i] = 0xFFFFFFFF;
    }
    d->bHasSubOverrides = false;
    d->bInitialised = true;
}

// -90 becomes 270. Values of 360 and more stay as they are, since the drawn angle is reduced
// modulo 360 later.
int Degrees(int v) {
    while (v < 0) v += 360;
    return v;
}

// One line of a type section into its head record.
void ReadLine(QVGrassType::Data* d, QVIniLine* l, char* model) {
    const char* key = l->GetFieldName();
    if (!key) return;
    const int n = l->dataCount;
    // Values missing from a line read as 0 instead of reaching past dataCount.
    auto f = [&](int i) { return i < n ? l->GetFloat(i) : 0.0f; };
    auto iv = [&](int i) { return i < n ? l->GetInt(i) : 0; };
    if (Str_CompareIgnoreCase(key, "model") == 0) {
        // Only the name is kept here; QVGrass_LevelInit creates the model after the whole section
        // is read, so the last model or Copy line wins.
        QVString_CopySafe(model, n > 0 && l->GetString(0) ? l->GetString(0) : "", GRASS_NAME_SIZE);
    } else if (Prefix(key, "Copy")) {
        // Copies from the head record of the named type. Types are filled in file order, so the
        // source should stand earlier in the file. The copy replaces values set by lines above it
        // in the section, while lines below it still override.
        const int t = n > 0 ? TypeIndex(l->GetString(0)) : -1;
        const QVGrassType::Data* src = t >= 0 ? gpGrassTypes[t].pData : nullptr;
        if (src && src != d) {
            CopyTypeData(d, src);
            QVString_CopySafe(model, src->pModel ? QVModel_GetName(src->pModel) : "", GRASS_NAME_SIZE);
        }
    } else if (Str_CompareIgnoreCase(key, "Distribution") == 0) {
        // Each weight keeps its low byte, so 256 becomes 0. Slots without a value keep the default
        // weight 1.
        for (int i = 0; i < n && i < GRASS_SLOTS; i++) d->distribution[i] = iv(i) & 0xFF;
    } else if (Str_CompareIgnoreCase(key, "minColorSub") == 0 || Str_CompareIgnoreCase(key, "maxColorSub") == 0) {
        // The fourth value selects the variant, 1 when absent. An index outside the table drops
        // the line.
        const int index = n > 3 ? (int)f(3) : 1;
        if (index < 0 || index >= GRASS_VARIANT_OVERRIDES) return;
        u32* table = Str_CompareIgnoreCase(key, "minColorSub") == 0 ? d->minColorSub : d->maxColorSub;
        table[index] = PackColour(f(0), f(1), f(2));
        d->bHasSubOverrides = true;
    } else if (Str_CompareIgnoreCase(key, "movementSub") == 0) {
        const int index = n > 1 ? (int)f(1) : 1;
        if (index < 0 || index >= GRASS_VARIANT_OVERRIDES) return;
        d->movementSub[index] = f(0);
        d->bHasSubOverrides = true;
    } else if (Str_CompareIgnoreCase(key, "highDetailRadius") == 0) {
        // File radii are scaled by 100: 50 in the file matches the default of 5000.
        d->highDetailRadius = f(0) * 100.0f;
    } else if (Str_CompareIgnoreCase(key, "maxVisibleRadius") == 0) {
        d->maxVisibleRadius = f(0) * 100.0f;
    } else if (Str_CompareIgnoreCase(key, "density") == 0) {
        d->density = iv(0);
    } else if (Str_CompareIgnoreCase(key, "clumpSize") == 0) {
        d->clumpSize = iv(0);
    } else if (Str_CompareIgnoreCase(key, "minScale") == 0) {
        d->minScale = f(0);
    } else if (Str_CompareIgnoreCase(key, "maxScale") == 0) {
        d->maxScale = f(0);
    } else if (Str_CompareIgnoreCase(key, "minRotation") == 0) {
        d->minRotation = Degrees(iv(0));
    } else if (Str_CompareIgnoreCase(key, "maxRotation") == 0) {
        d->maxRotation = Degrees(iv(0));
    } else if (Str_CompareIgnoreCase(key, "minColor") == 0) {
        d->minColor = QVVector3(f(0), f(1), f(2), 1.0f);
    } else if (Str_CompareIgnoreCase(key, "maxColor") == 0) {
        d->maxColor = QVVector3(f(0), f(1), f(2), 1.0f);
    } else if (Str_CompareIgnoreCase(key, "movement") == 0) {
        d->movement = f(0);
    } else if (Str_CompareIgnoreCase(key, "animSpeed") == 0) {
        d->animSpeed = f(0);
    } else if (Str_CompareIgnoreCase(key, "animSpeedRange") == 0) {
        d->animSpeedRange = f(0);
    } else if (Str_CompareIgnoreCase(key, "upVector") == 0) {
        // Four values give the whole vector, three leave w at 1, and fewer set only the Y part, so
        // a single positive number ends up pointing straight up after UnitXYZ.
        d->upVector = n >= 4 ? QVVector3(f(0), f(1), f(2), f(3)) : n >= 3 ? QVVector3(f(0), f(1), f(2), 1.0f)
                                                                          : QVVector3(0, f(0), 0, 1.0f);
        UnitXYZ(&d->upVector);
    } else if (Str_CompareIgnoreCase(key, "pushAwayScale") == 0) {
        d->pushAwayScale = f(0);
    } else if (Str_CompareIgnoreCase(key, "normalFacing") == 0) {
        d->bNormalFacing = n > 0 && l->GetBool(0);
    } else if (Str_CompareIgnoreCase(key, "visibilityScale") == 0) {
        d->visibilityScale = f(0);
    } else if (Prefix(key, "color")) {
        // The slot number follows the five letters: "color12" is slot 12, and "color" alone is
        // slot 0.
        const int slot = atoi(key + 5);
        if (slot < 0 || slot >= GRASS_SLOTS) {
            OSReport("QVGrass: %s: colour slot %d is outside 0..15\n", kFile, slot);
            return;
        }
        // A w of 1 marks the slot as fixed, and QVGrass_ProcessTypes leaves it alone.
        d->colors[slot] = QVVector4(f(0), f(1), f(2), 1.0f);
    }
}

void FreeRecord(QVGrassType::Data* d) {
    // The record owns its model. Callers unlink the record from the type's list first, because its
    // pNext is gone after this.
    if (d->pModel) QVModel_Destroy(d->pModel);
    QVHeap_FreeAny(d);
}

// The blades of one triangle go into one batch: a type that asks for more is
// cut to what fits, keeping its clump size where it can.
void FitBatch(QVGrassType::Data* d, const char* type) {
    // Multiplied as long long so that large values from the file cannot overflow int before the
    // comparison.
    const long long blades = (long long)d->density * d->clumpSize;
    if (blades <= GRASS_BATCH) return;
    if (d->clumpSize > GRASS_BATCH) d->clumpSize = GRASS_BATCH;
    // The division rounds down so the product stays within the batch. If GRASS_BATCH were 100,
    // density 30 with clumpSize 7 would become density 14, which makes 98 blades.
    d->density = GRASS_BATCH / d->clumpSize;
    OSReport("QVGrass: %s: type %s asks for %lld blades a triangle (density x clumpSize), more than the %d of a "
             "batch; it gets density %d, clumpSize %d\n",
             kFile, type, blades, (int)GRASS_BATCH, d->density, d->clumpSize);
}

}  // namespace

// Sets up only names, overlays and seeds. The per-chunk records come later: QVGrass_AddModel
// creates them empty and QVGrass_LevelInit fills them, so models have to be added before the level
// is initialised.
void QVGrass_InitModule() {
    QVGrass_bEnable = true;
    gnGrassTypes = 0;
    gpGrassTypes = nullptr;
    QVIni ini;
    if (!Load(&ini)) {
        QVGrass_bEnable = false;
    } else {
        for (QVIniLine* l = ini.GetFirstLine(); l; l = ini.GetNextLine(l))
            if (l->GetSectionName()) gnGrassTypes++;
        if (gnGrassTypes) gpGrassTypes = (QVGrassType*)QVHeap_AllocAndZero((unsigned)(gnGrassTypes * sizeof(QVGrassType)));
        int i = 0;
        for (QVIniLine* l = ini.GetFirstLine(); l; l = ini.GetNextLine(l))
            if (const char* s = l->GetSectionName()) QVString_CopySafe(gpGrassTypes[i++].name, s, GRASS_NAME_SIZE);
        // Needs a pass of its own after the names are stored, because an overlay may name a type
        // further down the file.
        for (int t = 0; t < gnGrassTypes; t++) {
            ForSection(&ini, gpGrassTypes[t].name, [&](QVIniLine* l) {
                if (l->IsField("overlay") && l->dataCount > 0) {
                    const int o = TypeIndex(l->GetString(0));
                    // A type cannot overlay itself. Longer loops are possible, and
                    // QVGrass_AddModel bounds its walk for them.
                    if (o >= 0 && o != t) {
                        gpGrassTypes[t].pOverlay = &gpGrassTypes[o];
                        gpGrassTypes[o].bIsOverlay = true;
                    }
                } else if (l->IsField("seed") && l->dataCount > 0) {
                    gpGrassTypes[t].seed = l->GetInt(0);
                }
            });
        }
        ini.Deinit();
    }
    int cap = gQVDefaults.effects.maxGrassModels;
    // Runs even when the file could not be loaded, so the Deinit in QVGrass_DeinitModule always
    // has a matching Init.
    grassModelsList.Init(cap < 0 ? 0 : cap);
}

void QVGrass_DeinitModule() {
    grassModelsList.Deinit();
    for (int t = 0; t < gnGrassTypes; t++)
        while (QVGrassType::Data* d = gpGrassTypes[t].pData) {
            // The next record becomes the head before this one is freed; the loop ends when the
            // list is empty.
            gpGrassTypes[t].pData = d->pNext;
            FreeRecord(d);
        }
    if (gpGrassTypes) QVHeap_FreeAny(gpGrassTypes);
    gpGrassTypes = nullptr;
    gnGrassTypes = 0;
}

void QVGrass_DrawStats() {}

int QVGrass_GetGrassTypeId(const char* name) { return TypeIndex(name); }

// Copies settings and prepared tables but not what ties a record to its place: name, chunkId,
// pNext, bInitialised and pModel. Each record destroys its own model, so sharing the pointer would
// destroy it twice; callers create a second model by name.
void CopyTypeData(QVGrassType::Data* dst, const QVGrassType::Data* src) {
    dst->bActive = src->bActive;
    dst->bDrawPrepared = src->bDrawPrepared;
    dst->bQueued = src->bQueued;
    dst->density = src->density;
    dst->clumpSize = src->clumpSize;
    dst->highDetailRadius = src->highDetailRadius;
    dst->maxVisibleRadius = src->maxVisibleRadius;
    dst->movement = src->movement;
    dst->animSpeed = src->animSpeed;
    dst->animSpeedRange = src->animSpeedRange;
    dst->upVector = src->upVector;
    dst->pushAwayScale = src->pushAwayScale;
    dst->visibilityScale = src->visibilityScale;
    dst->bNormalFacing = src->bNormalFacing;
    dst->minScale = src->minScale;
    dst->maxScale = src->maxScale;
    dst->minRotation = src->minRotation;
    dst->maxRotation = src->maxRotation;
    dst->minColor = src->minColor;
    dst->maxColor = src->maxColor;
    // The derived values go along, so a chunk copy of a prepared head needs no run of
    // QVGrass_ProcessTypes.
    dst->highDetailRadiusSq = src->highDetailRadiusSq;
    dst->invFadeRangeSq = src->invFadeRangeSq;
    memcpy(dst->bladeSpots, src->bladeSpots, sizeof dst->bladeSpots);
    memcpy(dst->slotRotations, src->slotRotations, sizeof dst->slotRotations);
    memcpy(dst->colors, src->colors, sizeof dst->colors);
    memcpy(dst->phase, src->phase, sizeof dst->phase);
    memcpy(dst->sway, src->sway, sizeof dst->sway);
    memcpy(dst->distribution, src->distribution, sizeof dst->distribution);
    // The sway amplitude goes with the tables: a record that becomes the head
    // when the first chunk unloads keeps swaying.
    memcpy(dst->amplitude, src->amplitude, sizeof dst->amplitude);
}

// Fills the records that QVGrass_AddModel left for the working chunk. The first record of a type
// is read from the file; later ones copy the head, so the type looks the same in all chunks.
void QVGrass_LevelInit() {
    // Can only switch grass off: a false left by QVGrass_InitModule or set since then stays.
    QVGrass_bEnable = gnGrassTypes > 0 && QVGrass_bEnable;
    for (QVVector4& s : QVGrass_pushAwaySpheres) s = QVVector4(0, 0, 0, 0);
    QVGrass_windDirection = QVVector4(0, 0, 1, 0);
    QVIni ini;
    if (!gnGrassTypes || !Load(&ini)) return;
    const int chunk = QVResource::sWorkingChunkID;
    for (int t = 0; t < gnGrassTypes; t++) {
        QVGrassType& type = gpGrassTypes[t];
        QVGrassType::Data* d = type.pData;
        while (d && (d->bInitialised || d->chunkId != chunk)) d = d->pNext;
        // The type is not used in this chunk, or its record is already filled.
        if (!d) continue;
        QVGrassType::Data* head = type.pData;
        if (d != head) {
            CopyTypeData(d, head);
            d->pModel = QVModel_Create(head->pModel ? QVModel_GetName(head->pModel) : "", nullptr, 0x200, nullptr);
            QVModel_BlobPreprocess(d->pModel);
            d->bInitialised = true;
            continue;
        }
        SetDefaults(d);
        char model[GRASS_NAME_SIZE] = "";
        ForSection(&ini, type.name, [&](QVIniLine* l) { ReadLine(d, l, model); });
        // Has to wait for the whole section, since density and clumpSize come from separate lines.
        FitBatch(d, type.name);
        d->pModel = QVModel_Create(model, nullptr, 0x200, nullptr);
        if (!d->pModel && model[0]) OSReport("QVGrass: %s: the model %s of type %s cannot be made\n", kFile, model, type.name);
        QVModel_BlobPreprocess(d->pModel);
    }
    // Handles the head records of this chunk; the copies made above already hold finished tables.
    QVGrass_ProcessTypes(nullptr);
    ini.Deinit();
}

// Builds the random tables of each head record: blade spots, slot rotations, colours and phases. A
// working chunk of -1 takes all types.
void QVGrass_ProcessTypes(void*) {
    const int chunk = QVResource::sWorkingChunkID;
    for (int t = 0; t < gnGrassTypes; t++) {
        QVGrassType::Data* d = gpGrassTypes[t].pData;
        if (!d || !d->bInitialised || (chunk != -1 && d->chunkId != chunk)) continue;
        // Draws from a local copy of the seed, so the type gets the same tables on each run.
        // Adding, removing or reordering a draw changes all that follow it.
        int s = gpGrassTypes[t].seed;
        UnitXYZ(&d->upVector);
        int n = d->pModel ? QVModel_GetNmbrOfSubObjects(d->pModel, SOT_Mesh) : 0;
        if (n > GRASS_SLOTS) {
            OSReport("QVGrass: the model of type %s has %d variants; the first %d are used\n", gpGrassTypes[t].name, n,
                     GRASS_SLOTS);
            n = GRASS_SLOTS;
        }
        int total = 0;
        for (int i = 0; i < n; i++) total += d->distribution[i];
        int chosen[GRASS_SLOTS] = {};
        for (int k = 0; k < GRASS_SPOTS; k++) {
            GrassBladeSpot& spot = d->bladeSpots[k];
            float a = QVRand_Float(&s, 0, 1), b = QVRand_Float(&s, 0, 1), c = QVRand_Float(&s, 0, 1);
            const float sum = a + b + c;
            // Scales the three weights to a sum of 1, as for a point inside a triangle: 0.9, 0.6
            // and 0.3 become 0.5, 0.33 and 0.17. A sum of 0 falls back to equal thirds.
            if (sum > 0.0f) a /= sum, b /= sum, c /= sum;
            else a = b = c = 1.0f / 3.0f;
            spot = GrassBladeSpot{a, b, c, 0};
            if (n <= 1) continue;
            int variant;
            if (total != 0) {
                // Picks a variant by weight, taking weights off r until it drops below 0. With
                // weights 3 and 1, r = 2 gives variant 0 and r = 3 gives variant 1. The test on i
                // also ends the walk when r equals total.
                int r = QVRand_Int(&s, 0, total), i = 0;
                while (i < n && r >= 0) r -= d->distribution[i++];
                variant = i - 1;
            } else {
                // With all weights 0 the variants take turns, and each run of n spots shares the
                // position of its first. For n = 3, spot 7 is variant 1 and stands where spot 6
                // does.
                variant = k % n;
                const GrassBladeSpot& first = d->bladeSpots[k - variant];
                spot.a = first.a, spot.b = first.b, spot.c = first.c;
            }
            if (k < GRASS_SLOTS) chosen[k] = variant;
            spot.variant = (u8)variant;
            // Colour and amplitude overrides are stored per slot, so later spots repeat the
            // variants of the first GRASS_SLOTS ones and keep matching them.
            if (d->bHasSubOverrides && k >= GRASS_SLOTS) spot.variant = d->bladeSpots[k % GRASS_SLOTS].variant;
        }
        for (int j = 0; j < GRASS_SLOTS; j++) {
            // Keeps the range from being empty: 90 to 90 becomes 90 to 91.
            if (d->minRotation >= d->maxRotation) d->maxRotation = d->minRotation + 1;
            const int angle = QVRand_Int(&s, d->minRotation, d->maxRotation) % 360;
            GrassSlotRotation& r = d->slotRotations[j];
            QVSinCos((float)angle * 0.017453292f, &r.sinAngle, &r.cosAngle);
            r.minusCosAngle = -r.cosAngle;
            r.scale = QVRand_Float(&s, d->minScale, d->maxScale);
            if (d->colors[j].w != 1.0f) {
                QVVector3 lo = d->minColor, hi = d->maxColor;
                const int v = chosen[j];
                if (d->bHasSubOverrides && v < GRASS_VARIANT_OVERRIDES) {
                    if (d->minColorSub[v] != 0xFFFFFFFF) lo = UnpackColour(d->minColorSub[v]);
                    if (d->maxColorSub[v] != 0xFFFFFFFF) hi = UnpackColour(d->maxColorSub[v]);
                }
                // Each channel is drawn separately. Equal bounds take no random number, so opening
                // up one channel also shifts the draws after it.
                d->colors[j].x = lo.x == hi.x ? lo.x : QVRand_Float(&s, lo.x, hi.x);
                d->colors[j].y = lo.y == hi.y ? lo.y : QVRand_Float(&s, lo.y, hi.y);
                d->colors[j].z = lo.z == hi.z ? lo.z : QVRand_Float(&s, lo.z, hi.z);
            }
            // The phase comes from the shared gViewSeed, so it differs between runs and leaves the
            // type's own sequence undisturbed.
            d->phase[j] = QVRand_Float(&gViewSeed, 0, kTwoPi);
            if (d->bHasSubOverrides && chosen[j] < GRASS_VARIANT_OVERRIDES) d->amplitude[j] = d->movementSub[chosen[j]];
            d->sway[j] = 0.0f;
        }
        d->highDetailRadiusSq = d->highDetailRadius * d->highDetailRadius;
        const float range = d->maxVisibleRadius - d->highDetailRadius;
        // Radii of 5000 and 10000 give 1 / 25,000,000. Equal radii give 0 instead of a division by
        // zero.
        d->invFadeRangeSq = range != 0.0f ? 1.0f / (range * range) : 0.0f;
    }
}

// Moves only the head record of each type; the other chunks' records keep the phase and sway they
// were copied with.
void QVGrass_Update() {
    const float dt = gUpdateTimeDelta;
    for (int t = 0; t < gnGrassTypes; t++) {
        QVGrassType::Data* d = gpGrassTypes[t].pData;
        if (!d || !d->bActive) continue;
        for (int i = 0; i < GRASS_SLOTS; i++) {
            // Slots run at slightly different speeds: with animSpeed 1 and animSpeedRange 0.8,
            // slot 8 advances at 1.4.
            d->phase[i] += dt * (d->animSpeed + d->animSpeedRange * 0.0625f * (float)i);
            // A NaN or infinite phase would never recover by adding to it, so it restarts at 0.
            if (!std::isfinite(d->phase[i])) d->phase[i] = 0.0f;
            d->phase[i] = d->phase[i] > kTwoPi ? std::fmod(d->phase[i], kTwoPi) : d->phase[i];
            d->sway[i] = d->amplitude[i] * d->movement * _table_sinf(d->phase[i]);
        }
    }
}

void QVGrass_AddModel(QVModel* model) {
    if (!gnGrassTypes || !model) return;
    QVModelTemplate* t = model->pTemplate;
    // Grass data belongs to the template and is built for the first instance that needs it; if
    // there is still none afterwards, the model has no grass.
    if (!t->pGrassModelData) QVGrass_ProcessGrassStripData(model);
    GrassModelData* g = (GrassModelData*)t->pGrassModelData;
    if (!g) return;
    // Checked before useCount goes up, so a refused model leaves no count behind.
    if (grassModelsList.IsFull()) {
        OSReport("QVGrass: more than %d grass models; %s draws no grass\n", gQVDefaults.effects.maxGrassModels,
                 QVModel_GetName(model));
        return;
    }
    g->useCount++;
    grassModelsList.Add(model);
    // Further instances of the template find the type records already requested.
    if (g->useCount != 1) return;
    const int chunk = QVResource::sWorkingChunkID;
    for (int u = 0; u < g->numUsedTypes; u++) {
        int guard = 0;
        // Overlay types need records too. The guard ends the walk after gnGrassTypes steps if
        // overlays form a loop.
        for (QVGrassType* type = &gpGrassTypes[g->usedTypes[u].typeIndex]; type && guard < gnGrassTypes;
             type = type->pOverlay, guard++) {
            QVGrassType::Data** link = &type->pData;
            bool found = false;
            // Goes through the whole list even after a match, so link ends at the empty last
            // pointer. Appending there keeps the current head, whose tables the other records are
            // copied from.
            for (; *link; link = &(*link)->pNext) found |= (*link)->chunkId == chunk;
            if (found) continue;
            // Zeroed memory leaves bInitialised false, which is how QVGrass_LevelInit recognises a
            // record it has to fill.
            QVGrassType::Data* d = (QVGrassType::Data*)QVHeap_AllocAndZero(sizeof(QVGrassType::Data));
            QVString_CopySafe(d->name, type->name, GRASS_NAME_SIZE);
            d->chunkId = chunk;
            *link = d;
        }
    }
}

// A model that is not in the list changes nothing, so useCount drops only for instances that were
// counted. The type records stay until QVGrass_LevelDeinit.
void QVGrass_RemoveModel(QVModel* model) {
    for (QVModel** p = grassModelsList.list; p && *p; p++)
        if (*p == model) {
            if (GrassModelData* g = (GrassModelData*)model->pTemplate->pGrassModelData) g->useCount--;
            grassModelsList.Remove(model);
            return;
        }
}

void QVGrass_LevelDeinit() {
    const int chunk = QVResource::sWorkingChunkID;
    for (QVModel** p = grassModelsList.list; p && *p;) {
        QVModel* m = *p;
        // Drops instances whose template belongs to the chunk being unloaded, along with those
        // that have lost their template.
        if (!m->pTemplate || m->pTemplate->sectionID == chunk) {
            if (m->pTemplate)
                if (GrassModelData* g = (GrassModelData*)m->pTemplate->pGrassModelData) g->useCount--;
            grassModelsList.Remove(m);
            p = grassModelsList.list;  // the front entry moved into this place
            continue;
        }
        p++;
    }
    for (int t = 0; t < gnGrassTypes; t++) {
        for (QVGrassType::Data** link = &gpGrassTypes[t].pData; *link; link = &(*link)->pNext) {
            if ((*link)->chunkId != chunk) continue;
            QVGrassType::Data* d = *link;
            *link = d->pNext;
            // Already unlinked; when it was the head, the next chunk's record takes over and
            // QVGrass_Update animates that one.
            FreeRecord(d);
            // QVGrass_AddModel keeps at most one record per type and chunk, so the search can stop
            // here.
            break;
        }
    }
}
