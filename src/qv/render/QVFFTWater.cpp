// FFT water surfaces: the water types of a chunk from "water.ini", the
// registry of names, the visible lists and the per-frame normal-map update.
#include "qv/render/QVFFTWater.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/OS.h"
#include "qv/core/QVResource.h"
#include "qv/core/QVString.h"
#include "qv/file/QV3Resource.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVGrass.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVOcean.h"
#include "qv/render/Texture.h"

// Each slot heads a chain, linked by pNext, of types with the same realTypeName. The pointers lead
// into the waterType arrays of the chunks, so a type must be unlinked before its array is freed.
QVFFTWaterType* pWaterTypes[FFT_WATER_NAMES];
// Registry indices, of which the first numTypesVisible are valid; ManagedDraw rebuilds them on
// each call.
int QVFFTWater::typesVisible[FFT_WATER_NAMES];
int QVFFTWater::numTypesVisible = 0;
bool bWaterEnabled = true;
bool bWaveDataChanged = false;
bool bWaterColorChanged = false;

namespace {

// Carries the sky map name from LoadLine to LoadDone of the section being read. It points at the
// ini line's string, so LoadDone has to run before the ini is released.
const char* pSkyMapName = nullptr;

// Cuts to size - 1 characters and always terminates; a null source gives an empty string. The
// unsigned cast keeps characters above 127 valid for tolower.
void Lower(char* dst, const char* src, size_t size) {
    size_t i = 0;
    for (; src && src[i] && i + 1 < size; i++) dst[i] = (char)tolower((unsigned char)src[i]);
    dst[i] = 0;
}

bool IsKey(QVIniLine* l, const char* k) { return l->IsField(k); }

// The result says whether the key matched, not whether a value was stored: a key without data is
// consumed and leaves the default in place.
bool Float(QVIniLine* l, const char* k, float* out) {
    if (!IsKey(l, k)) return false;
    if (l->dataCount > 0) *out = l->GetFloat(0);
    return true;
}
// Fewer than four values leave the remaining components alone, so a line with two numbers changes
// only x and y. x to w are written as consecutive floats.
bool Vector4(QVIniLine* l, const char* k, QVVector4* out) {
    if (!IsKey(l, k)) return false;
    float* f = &out->x;
    for (int i = 0; i < 4 && i < l->dataCount; i++) f[i] = l->GetFloat(i);
    return true;
}

// "FFT_<name><tail>" within the 31 characters a texture or material name
// holds: a long name is cut so that the tail (the kind of the resource, and
// the chunk for the base colour) stays and the names of one type stay apart.
const char* ResourceName(char (&out)[QVRESOURCE_NAME_LENGTH], const char* name, const char* tail) {
    // The 4 is the length of "FFT_". With the tail "_Fres", 31 - 4 - 5 leaves 22 characters for
    // the name. A negative precision would be ignored by snprintf and print the whole name, hence
    // the clamp to 0.
    const int room = QVRESOURCE_NAME_LENGTH - 1 - 4 - (int)strlen(tail);
    snprintf(out, sizeof out, "FFT_%.*s%s", room > 0 ? room : 0, name, tail);
    return out;
}

// Starts without pixel data. The 32 by 32 size has to agree with the array SetBaseColor uploads.
Texture* RawTexture(const char* name, const char* tail) {
    char n[QVRESOURCE_NAME_LENGTH];
    return Texture::CreateFromRawData(ResourceName(n, name, tail), nullptr, 0, 32, 32, 0);
}

QVMaterial* WaterMaterial(const char* name, const char* tail) {
    char n[QVRESOURCE_NAME_LENGTH];
    return QVMaterial_Create(ResourceName(n, name, tail));
}

// A section belongs to the mesh when its name occurs in at least one sub-object's name; a null
// mesh matches nothing. Sections "sea" and "seafoam" would both match a sub-object "seafoam01".
bool MatchesMesh(QVModel* mesh, const char* section) {
    const int n = mesh ? QVModel_GetNmbrOfSubObjects(mesh, SOT_Mesh) : 0;
    for (int i = 0; i < n; i++)
        if (QVFFTWater_NameContains(QVModel_GetSubObjectName(mesh, SOT_Mesh, i), section)) return true;
    return false;
}

// Compares realTypeName, which lacks the chunk number, so that the same water in different chunks
// finds one entry. Checking the head is enough because a chain holds a single name. Unlike the
// mesh match, case counts here.
int RegistryEntryOf(const QVFFTWaterType* t) {
    for (int i = 0; i < FFT_WATER_NAMES; i++)
        if (pWaterTypes[i] && strcmp(pWaterTypes[i]->realTypeName, t->realTypeName) == 0) return i;
    return -1;
}

}  // namespace

bool QVFFTWater_NameContains(const char* name, const char* part) {
    // A null on either side is no match; longer strings are compared by their first 127
    // characters.
    if (!name || !part) return false;
    char a[128], b[128];
    Lower(a, name, sizeof a);
    Lower(b, part, sizeof b);
    return strstr(a, b) != nullptr;
}

// ---- the shared base ------------------------------------------------------------------

void QVFFTBaseType::Init(QVModel* model, const char* name, QVFFTWater* caller) {
    pCaller = caller;
    // Keeps 28 characters of the name, so that typeName has room for a chunk number of up to 11
    // characters, sign included, and the terminator: 28 + 11 + 1 = 40.
    if (strlen(name) >= FFT_TYPE_NAME_SIZE - 11)
        OSReport("QVFFTWater: water.ini: the section name %s is cut to %d characters\n", name, FFT_TYPE_NAME_SIZE - 12);
    QVString_CopySafe(realTypeName, name, FFT_TYPE_NAME_SIZE - 11);
    QVString_CopySafe(typeName, Str_Printf("%s%d", realTypeName, QVResource::sWorkingChunkID), FFT_TYPE_NAME_SIZE);
    pModelRef = model;
    numSubObjects = model ? QVModel_GetNmbrOfSubObjects(model, SOT_Mesh) : 0;
    // Two extra entries hold the leading count and the closing 0xFFFF, even when every sub-object
    // is visible.
    currentVisible = (unsigned short*)QVHeap_AllocAndZero((unsigned)((numSubObjects + 2) * sizeof(unsigned short)));
    bUsed = (bool*)QVHeap_AllocAndZero((unsigned)(numSubObjects + 1));
    // Tests the uncut name, so shortening realTypeName does not change which sub-objects the type
    // takes.
    for (int i = 0; i < numSubObjects; i++)
        bUsed[i] = QVFFTWater_NameContains(QVModel_GetSubObjectName(model, SOT_Mesh, i), name);
    QVFFTNormalMap& m = normalMap;
    m.gravity = 9.8f;
    m.patchWidth = 4.0f;
    m.windAngle = 208.0f;
    m.windSpeed = 3.2311f;
    m.time = 0.0f;
    m.overallWaveHeight = 0.0015f;
    m.smoothness = 0.02f;
    m.directionality = 1.0f;
    m.waterDepth = 1.0f;
    // Without a "randomSeed" line the waves start from whatever state gRandomSeed has now, which
    // depends on the spectra built before.
    m.randomSeed = gRandomSeed;
    m.largestMag = 0.0f;
    pFresnelTexture = RawTexture(realTypeName, "_Fres");
    pFresnel = WaterMaterial(realTypeName, "_Fres");
    if (pFresnel) {
        QVMaterial_SetParameter(pFresnel, QVMP_ZWrite, 0);
        QVMaterial_SetParameter(pFresnel, QVMP_CullMode, 0);
        QVMaterial_SetParameter(pFresnel, QVMP_BlendMode, 3);
    }
    pSkyMapName = nullptr;
    pSkyMap = nullptr;
    pWhite = nullptr;
    pWhiteTexture = nullptr;
    baseColor = QVVector4(0.0f, 0.2f, 0.2f, 0.8f);
    bScreenSpaceSkyMap = false;
    bOceanWater = false;
    scrollSpeed = scrollX = 0.0f;
    reflectionVariance = 0.5f;
    reflectionAlpha = 1.0f;
}

// Returns true once a key is recognised, which ends the search. The chains of || rely on this: the
// first matching key stops the evaluation. Later lines overwrite earlier ones, so "waterRed" after
// "baseColor" replaces just the red.
bool QVFFTBaseType::LoadLine(QVIniLine* l) {
    QVFFTNormalMap& m = normalMap;
    if (Vector4(l, "baseColor", &baseColor)) return true;
    if (Float(l, "waterRed", &baseColor.x) || Float(l, "waterGreen", &baseColor.y) ||
        Float(l, "waterBlue", &baseColor.z) || Float(l, "waterAlpha", &baseColor.w))
        return true;
    // "reflectionBrightness" is stored in reflectionAlpha.
    if (Float(l, "reflectionVariance", &reflectionVariance) || Float(l, "reflectionBrightness", &reflectionAlpha))
        return true;
    if (IsKey(l, "useSkyMap")) {
        pSkyMapName = l->dataCount > 0 ? l->GetString(0) : nullptr;
        return true;
    }
    if (IsKey(l, "screenSpaceSkyMap")) {
        bScreenSpaceSkyMap = l->dataCount > 0 && l->GetBool(0);
        return true;
    }
    if (Float(l, "skymapScrollSpeed", &scrollSpeed)) return true;
    if (Float(l, "directionality", &m.directionality) || Float(l, "gravity", &m.gravity) ||
        Float(l, "overallWaveHeight", &m.overallWaveHeight) || Float(l, "patchWidth", &m.patchWidth) ||
        Float(l, "smoothness", &m.smoothness) || Float(l, "waterDepth", &m.waterDepth) ||
        Float(l, "windAngle", &m.windAngle) || Float(l, "windSpeed", &m.windSpeed))
        return true;
    if (IsKey(l, "randomSeed")) {
        if (l->dataCount > 0) m.randomSeed = l->GetInt(0);
        return true;
    }
    return false;
}

// Runs after the last line of the section, because BuildWave bakes the settings into the
// amplitudes. The seed is set immediately before it so that a given seed yields the same waves
// whatever was built earlier.
void QVFFTBaseType::LoadDone() {
    if (pSkyMapName) pSkyMap = QVMaterial_Create(pSkyMapName);
    pSkyMapName = nullptr;
    gRandomSeed = normalMap.randomSeed;
    normalMap.BuildWave();
}

void QVFFTBaseType::SetBaseColor(bool premultiply) {
    // The texture is created on first use. typeName begins with realTypeName, so the offset leaves
    // the chunk number: "sea" in chunk 3 gives the tail "3_White" and the name "FFT_sea3_White".
    // The colour may thus differ between chunks that share a type name.
    if (!pWhiteTexture) pWhiteTexture = RawTexture(realTypeName, Str_Printf("%s_White", typeName + strlen(realTypeName)));
    if (!pWhiteTexture) return;
    // One static buffer serves all types, so calls must not overlap.
    static TexturePixel image[32 * 32];
    auto byte = [](float v) {
        const float x = v * 255.0f;
        return (u8)(x < 0 ? 0 : x > 255 ? 255 : x);
    };
    // Values are clamped and then truncated. The default colour (0, 0.2, 0.2, 0.8) becomes (0, 51,
    // 51, 204); premultiplied it becomes (0, 40, 40, 255), with the alpha folded into the colour.
    TexturePixel p{byte(baseColor.x), byte(baseColor.y), byte(baseColor.z), byte(baseColor.w)};
    if (premultiply) p = TexturePixel{byte(baseColor.x * baseColor.w), byte(baseColor.y * baseColor.w),
                                      byte(baseColor.z * baseColor.w), 255};
    for (TexturePixel& x : image) x = p;
    pWhiteTexture->SetPixelBegin();
    pWhiteTexture->SetAllPixels(image);
    pWhiteTexture->SetPixelEnd();
}

// Replaces the previous list, and a null input yields an empty one. With sub-objects 1 and 2 of 4
// in use, the list {3, 0x8001, 0, 2} becomes {2, 0x8001, 2, 0xFFFF}.
void QVFFTBaseType::Distribute(const unsigned short* visible) {
    int n = 0;
    for (int k = 0; visible && k < visible[0]; k++) {
        // Bit 15 is masked off only for the lookup; the copied entry keeps it. The bound on n
        // protects the buffer should the input repeat a sub-object.
        const int s = visible[1 + k] & 0x7FFF;
        if (s < numSubObjects && bUsed[s] && n < numSubObjects) currentVisible[1 + n++] = visible[1 + k];
    }
    currentVisible[0] = (unsigned short)n;
    currentVisible[1 + n] = 0xFFFF;
}

// Each pointer is cleared after its release, so a second call does nothing. The specular and
// indirect resources of a water type are not covered here; QVFFTWater::Deinit releases them.
void QVFFTBaseType::Deinit() {
    if (currentVisible) QVHeap_FreeAny(currentVisible);
    currentVisible = nullptr;
    if (pFresnelTexture) pFresnelTexture->Destroy();
    pFresnelTexture = nullptr;
    if (pFresnel) QVMaterial_Destroy(pFresnel);
    pFresnel = nullptr;
    if (pWhiteTexture) pWhiteTexture->Destroy();
    pWhiteTexture = nullptr;
    if (pWhite) QVMaterial_Destroy(pWhite);
    pWhite = nullptr;
    if (pSkyMap) QVMaterial_Destroy(pSkyMap);
    pSkyMap = nullptr;
    if (bUsed) QVHeap_FreeAny(bUsed);
    bUsed = nullptr;
}

// ---- water types -------------------------------------------------------------------------

bool QVFFTWaterType::LoadLine(QVIniLine* l) {
    // The shared keys are tried first, so a key handled by the base never reaches the ones below.
    if (QVFFTBaseType::LoadLine(l)) return true;
    QVCaptureReflection& c = captureReflection;
    if (Vector4(l, "specularLight", &specularLight)) return true;
    if (Float(l, "specularRed", &specularLight.x) || Float(l, "specularGreen", &specularLight.y) ||
        Float(l, "specularBlue", &specularLight.z) || Float(l, "specularScale", &specularScale))
        return true;
    if (IsKey(l, "specularPower")) {
        if (l->dataCount > 0) specularPower = l->GetInt(0);
        return true;
    }
    if (Float(l, "specularVariance", &specularVariance)) return true;
    if (IsKey(l, "subTractiveBase")) {
        bSubtractiveBase = l->dataCount > 0 && l->GetBool(0);
        return true;
    }
    // These keys fill captureReflection; "reflectionOffset" goes to its member there, not to the
    // type's own field of that name.
    return Float(l, "reflectionWobbleUSpeed", &c.envMapUFrequency) ||
           Float(l, "reflectionWobbleVSpeed", &c.envMapVFrequency) || Float(l, "reflectionWobbleHoriz", &c.envMapUScale) ||
           Float(l, "reflectionWobbleVert", &c.envMapVScale) || Float(l, "reflectionWobbleSpeed", &c.envMapUVAnimSpeed) ||
           Float(l, "captureAlpha", &c.alpha1) || Float(l, "reflectionOffset", &c.reflectionOffset);
}

// Needs realTypeName, so it runs after the base Init. A new type is appended at the tail, which
// leaves the head, and with it the running wave animation, unchanged.
bool QVFFTWaterType::FixUpLinkedList() {
    pNext = nullptr;
    const int e = RegistryEntryOf(this);
    if (e >= 0) {
        QVFFTWaterType* t = pWaterTypes[e];
        while (t->pNext) t = t->pNext;
        t->pNext = this;
        return true;
    }
    for (QVFFTWaterType*& slot : pWaterTypes)
        if (!slot) {
            slot = this;
            return true;
        }
    // Without a slot the type is in no chain, so ManagedDraw neither animates nor draws it.
    OSReport("QVFFTWater: more than %d water names; %s does not animate\n", FFT_WATER_NAMES, realTypeName);
    return false;
}

namespace {

// Runs between the base Init, whose realTypeName names the resources, and the section's lines,
// which may override these values.
void WaterTypeDefaults(QVFFTWaterType* t) {
    QVCaptureReflection& c = t->captureReflection;
    c = QVCaptureReflection{};
    c.sourceWidth = c.sourceHeight = 256;
    c.gridX = c.gridY = 16;
    c.envMapUFrequency = 1.4132f;
    c.envMapVFrequency = 6.5f;
    c.envMapUScale = c.envMapVScale = 3.607f;
    c.envMapUVAnimSpeed = 1.91f;
    c.speed = 1.0f;
    c.alpha1 = 1.0f;
    c.flip = 1.0f;
    t->specularScale = 1.0f;
    t->specularLight = QVVector4(0, 0, 0, 0);
    t->specularPower = 16;
    t->specularVariance = 0.5f;
    t->bSubtractiveBase = true;
    t->pSpecularTexture = RawTexture(t->realTypeName, "_Spec");
    t->pIndirectMap = RawTexture(t->realTypeName, "_Ind");
    t->pSpecular = WaterMaterial(t->realTypeName, "_Spec");
    if (t->pSpecular) QVMaterial_SetParameter(t->pSpecular, QVMP_ZWrite, 0);
}

}  // namespace

// ---- the chunk's water ---------------------------------------------------------------------

void QVFFTWater::InitModule() {
    // Only the slots are cleared; the types themselves belong to the chunks' waterType arrays.
    for (QVFFTWaterType*& t : pWaterTypes) t = nullptr;
    numTypesVisible = 0;
    InitModuleInternal();
}
void QVFFTWater::DeinitModule() { DeinitModuleInternal(); }

void QVFFTWater::Init(const char* meshName) {
    pModel = QVModel_Create(meshName, nullptr, 2, nullptr);
    if (pModel) QVModel_EnableScissoring(pModel, true);
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    QVHeap::ActivateTempMemOverride();
    const int ok = QVGrass_LoadIni(&ini, "water.ini");
    QVHeap::DeactivateTempMemOverride();
    // Without the ini or the mesh there are no types and no ocean. A model that was created stays
    // until Deinit.
    if (!ok || !pModel) {
        if (ok) ini.Deinit();
        return;
    }
    bool ocean = false;
    // The first pass only counts, so that the array is allocated once at its final size: the
    // registry keeps addresses of its elements, which must not move. Ocean sections are left out
    // of numTypes.
    for (QVIniLine* l = ini.GetFirstLine(); l; l = ini.GetNextLine(l)) {
        const char* s = l->GetSectionName();
        if (!s || !MatchesMesh(pModel, s)) continue;
        if (QVFFTWater_NameContains(s, "ocean")) ocean = true;
        else numTypes++;
    }
    if (numTypes)
        waterType = (QVFFTWaterType*)QVHeap_AllocAndZero((unsigned)(numTypes * sizeof(QVFFTWaterType)));
    if (ocean) pOcean = (QVOcean*)QVHeap_AllocAndZero(sizeof(QVOcean));
    int next = 0;
    QVFFTWaterType* currentType = nullptr;
    bool currentOcean = false, skipping = false;
    // Completes the section read so far. It has to run before the next type's Init, which clears
    // pSkyMapName, and once more after the loop for the last section.
    auto finish = [&]() {
        if (currentOcean) pOcean->LoadDone();
        else if (currentType) currentType->LoadDone();
        currentOcean = false;
        currentType = nullptr;
    };
    for (QVIniLine* l = ini.GetFirstLine(); l; l = ini.GetNextLine(l)) {
        if (const char* s = l->GetSectionName()) {
            // A section that matches no sub-object has its lines skipped. The type before it stays
            // current and is completed at the next matching section or at the end.
            skipping = !MatchesMesh(pModel, s);
            if (skipping) continue;
            finish();
            if (pOcean && QVFFTWater_NameContains(s, "ocean")) {
                pOcean->Init(pModel, s, this);
                currentOcean = true;
            } else if (next < numTypes) {
                currentType = &waterType[next++];
                // The order matters: Init sets the name by which the registry links the type, then
                // the defaults are set, and the lines that follow override them.
                currentType->QVFFTBaseType::Init(pModel, s, this);
                currentType->FixUpLinkedList();
                WaterTypeDefaults(currentType);
            }
            continue;
        }
        if (skipping) continue;
        if (currentOcean) pOcean->LoadLine(l);
        else if (currentType) currentType->LoadLine(l);
    }
    finish();
    if (pOcean)
        OSReport("FFTWater: %s has the ocean \"%s\": waves of %g to %g m, %s\n", QVModel_GetName(pModel),
                 pOcean->realTypeName, pOcean->smallestWaveLength, pOcean->largestWaveLength,
                 pOcean->bOceanEnabled ? "enabled" : "disabled");
    ini.Deinit();
    InitInternal();
}

void QVFFTWater::Deinit() {
    DeinitInternal();
    for (int i = 0; i < numTypes; i++) {
        QVFFTWaterType* t = &waterType[i];
        // Unlinks the type before its memory goes, since the registry would otherwise keep a
        // pointer into the freed array.
        const int e = RegistryEntryOf(t);
        if (e >= 0) {
            if (pWaterTypes[e] == t) {
                // The next type becomes the head, and ManagedDraw animates its own normalMap from
                // then on. A null next frees the slot for another name.
                pWaterTypes[e] = t->pNext;
            } else {
                // Finds the predecessor and bypasses the type. For a type that is not in this
                // chain the walk ends without a change.
                for (QVFFTWaterType* p = pWaterTypes[e]; p; p = p->pNext)
                    if (p->pNext == t) {
                        p->pNext = t->pNext;
                        break;
                    }
            }
        }
        if (t->pSpecularTexture) t->pSpecularTexture->Destroy();
        if (t->pSpecular) QVMaterial_Destroy(t->pSpecular);
        if (t->pIndirectMap) t->pIndirectMap->Destroy();
        t->pSpecular = nullptr;
        t->QVFFTBaseType::Deinit();
    }
    if (pOcean) {
        pOcean->Deinit();
        QVHeap_FreeAny(pOcean);
        pOcean = nullptr;
    }
    if (waterType) QVHeap_FreeAny(waterType);
    waterType = nullptr;
    numTypes = 0;
    // The model goes last because the types and the ocean were set up with a pointer to it.
    if (pModel) QVModel_Destroy(pModel);
    pModel = nullptr;
}

// Draws nothing itself: it sorts the visible sub-objects into the types' lists, which ManagedDraw
// later consumes.
void QVFFTWater::Draw(const unsigned short* visible, int) {
    if (!bWaterEnabled) return;
    for (int i = 0; i < numTypes; i++) waterType[i].Distribute(visible);
}

// Has to follow the Draw calls of all chunks, whose lists it reads and then empties. typesVisible
// cannot overflow, as it has one place per registry slot.
void QVFFTWater::ManagedDraw() {
    numTypesVisible = 0;
    for (int i = 0; i < FFT_WATER_NAMES; i++) {
        bool any = false;
        // One visible type anywhere in the chain is enough, even if the head's own list is empty.
        for (QVFFTWaterType* t = pWaterTypes[i]; t && !any; t = t->pNext) any = t->currentVisible[0] != 0;
        if (any) typesVisible[numTypesVisible++] = i;
    }
    for (int k = 0; k < numTypesVisible; k++) {
        QVFFTWaterType* head = pWaterTypes[typesVisible[k]];
        // Only the head's map advances, once per name, however many chunks show it. A name that is
        // out of sight is not advanced here, so its waves resume where they stopped.
        head->normalMap.Update();
        head->Draw(head->currentVisible);
        // Empties the whole chain; otherwise a chunk that is not drawn next frame would show its
        // old list again.
        for (QVFFTWaterType* t = head; t; t = t->pNext) t->currentVisible[0] = 0;
    }
}

void QVFFTWater::PreDrawOcean(const unsigned short* visible) {
    if (pOcean) {
        pOcean->Distribute(visible);
        // The ocean is updated and drawn only while enabled and in view.
        if (pOcean->currentVisible[0] && pOcean->bOceanEnabled) {
            pOcean->Update();
            pOcean->Draw(pOcean->currentVisible);
        }
    }
    // Both flags are cleared even when this chunk has no ocean.
    bWaveDataChanged = bWaterColorChanged = false;
}

void QVFFTWater::PostDrawOcean(const unsigned short* visible) {
    if (!pOcean) return;
    // Filters the list handed to this call afresh and ends the drawing under the same condition as
    // PreDrawOcean, without a second Update.
    pOcean->Distribute(visible);
    if (pOcean->currentVisible[0] && pOcean->bOceanEnabled) pOcean->EndDraw(pOcean->currentVisible);
}
