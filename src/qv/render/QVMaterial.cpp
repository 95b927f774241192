// The console-independent core of materials: records and their ".min" files,
// the shared-by-name list, parameters, per-frame updaters, the type registry,
// the white material and the material-ID table.
#include "qv/render/QVMaterial.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/ByteOrder.h"
#include "platform/OS.h"
#include "qv/core/Debug.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/file/QV3Resource.h"
#include "qv/file/QVArchive.h"
#include "qv/math/Matrix.h"
#include "qv/render/MatIdFormat.h"
#include "qv/render/MinFormat.h"
#include "qv/render/Texture.h"

// Builds materials on request and shares them by name. QVMaterial_Create searches a hash bucket
// and, when the name is absent, fills a MatInfo with defaults, merges the file record over them
// and passes it to the INIT of the type the record names. The result is filed in its bucket with
// one reference, and QVMaterial_Destroy undoes this when the count runs out. Types must be
// registered before the first creation and outlive the materials, whose destruction calls back
// into them. Updaters hang on a separate list and go with their material, while the material-ID
// table has its own load and free pair.
QVMaterial* materialList[QVMATERIAL_BUCKETS];
// Kept in registration order; the lookups return the first match, so an earlier type wins over a
// later one with the same name or id.
QVMaterialTypeContainer* gpQVMaterialTypeInfoList = nullptr;
QVMaterialUpdater* pMaterialUpdaters = nullptr;
QVMaterial* gpQVWhiteMaterial = nullptr;

namespace {

struct MaterialCore {
    Texture* whiteTexture = nullptr;
    // Pixel memory behind whiteTexture, released only after that texture is destroyed.
    void* whiteImage = nullptr;
    // The loaded file buffer itself: its records are searched in place, and it stays owned here
    // until QVMaterial_DeinitMaterialIDs.
    u8* pMatIDTable = nullptr;
    int materialIdCount = 0;
    // Names whose creation is under way: an overlay naming one of them would
    // recurse without end.
    const char* creating[8] = {};
    // Entries of creating in use, raised and lowered around the type's INIT call.
    int creatingDepth = 0;
};
MaterialCore sCore;

// Cuts the text to MIN_STRING_SIZE - 1 characters and fills the rest with zeros, so the result is
// terminated and no old bytes remain. dest must have room for MIN_STRING_SIZE bytes.
void CopyString32(char* dest, const char* src) {
    size_t n = strnlen(src, MIN_STRING_SIZE - 1);
    memcpy(dest, src, n);
    memset(dest + n, 0, MIN_STRING_SIZE - n);
}

QVMaterialTypeInfo* FindType(const char* name) {
    for (QVMaterialTypeContainer* c = gpQVMaterialTypeInfoList; c; c = c->pNext)
        if (strcasecmp(c->pInfo->typeName, name) == 0) return c->pInfo;
    return nullptr;
}

QVMaterialTypeInfo* FindTypeById(int id) {
    for (QVMaterialTypeContainer* c = gpQVMaterialTypeInfoList; c; c = c->pNext)
        if (c->pInfo->typeID == id) return c->pInfo;
    return nullptr;
}

// Loads "<name>.min" and merges this console's record into `info`. A missing
// file leaves the defaults; a damaged one is reported and leaves them too.
void MergeFile(MatInfo* info, const char* name) {
    const char* fileName = Str_Printf("%s.min", name);
    if (!QVArchive_Exists(fileName, nullptr)) return;
    // The override spans only the load, because the file buffer is short-lived: it is freed below,
    // before the merge.
    QVHeap::ActivateTempMemOverride();
    int size = 0;
    u8* file = (u8*)QVArchive_Load(fileName, &size, nullptr, -1);
    QVHeap::DeactivateTempMemOverride();
    if (!file) {
        OSReport("Material: \"%s\" could not be loaded\n", fileName);
        return;
    }
    const char* why = nullptr;
    MatInfo record;
    // The size is checked before the record is read, since Min_ReadRecord is given no length and
    // relies on its caller for the bounds.
    if (size < (int)MIN_MIN_FILE_SIZE) {
        why = "too short for this console's record";
    } else if (Min_ReadRecord(file + MIN_RECORD_OFFSET(MIN_PLATFORM_RECORD), &record, &why)) {
        // Bit 16 marks the overlay name as set by the file. Only direct self-reference is caught
        // here, and it refuses the whole record; longer chains are caught in QVMaterial_Create.
        if ((record.parameterFlags & (1ull << 16)) && strcasecmp(record.overlay, name) == 0)
            why = "the material is its own overlay";
    }
    // The buffer can go now: record holds copies, and the reason text does not point into the
    // file.
    QVArchive_FreeBuffer(file);
    if (why) {
        OSReport("Material: \"%s\" refused: %s; the defaults stand\n", fileName, why);
        return;
    }
    QVMatInfo_Merge(info, &record);
}

bool BeingCreated(const char* name) {
    for (int i = 0; i < sCore.creatingDepth; i++)
        if (strcasecmp(sCore.creating[i], name) == 0) return true;
    return false;
}

// Unlinks the updater and frees it with its data. A missing prev means it was the head, so the
// list start has to move on instead.
void FreeUpdater(QVMaterialUpdater* u) {
    if (u->prev) u->prev->next = u->next;
    else pMaterialUpdaters = u->next;
    if (u->next) u->next->prev = u->prev;
    if (u->data) QVHeap_FreeAny(u->data);
    QVHeap_FreeAny(u);
}

}  // namespace

// ---- the file record ---------------------------------------------------------
bool Min_ReadRecord(const u8* record, MatInfo* out, const char** why) {
    memset(out, 0, sizeof *out);
    for (const MinField& f : kMinFields) {
        const u8* src = record + f.offset;
        u8* dst = (u8*)out + f.member;
        for (unsigned i = 0; i < f.count; i++) {
            switch (f.kind) {
            case MINF_STRING:
                // The terminator must lie inside the field, otherwise later string calls would run
                // on into the neighbouring members.
                if (!memchr(src, 0, f.count)) {
                    if (why) *why = Str_Printf("the field \"%s\" is not terminated", f.key);
                    return false;
                }
                memcpy(dst, src, f.count);
                // The string was copied whole, so the index jumps to the end and the loop stops
                // after one pass.
                i = f.count;
                break;
            case MINF_S8: dst[i] = src[i]; break;
            case MINF_S16: {
                u16 v = ReadLE16(src + 2 * i);
                memcpy(dst + 2 * i, &v, 2);
                break;
            }
            // Floats travel as raw 32-bit patterns, so no conversion can alter them; memcpy also
            // avoids any alignment demand on the destination.
            case MINF_F32: case MINF_S32: case MINF_U32: {
                u32 v = ReadLE32(src + 4 * i);
                memcpy(dst + 4 * i, &v, 4);
                break;
            }
            case MINF_U64: {
                // Two 32-bit halves, low half first. The bytes 00 00 01 00 00 00 00 00 give a low
                // half of 0x00010000, which is bit 16. The index is not used, so such a field is
                // taken to hold one value.
                unsigned long long v = ReadLE32(src) | ((unsigned long long)ReadLE32(src + 4) << 32);
                memcpy(dst, &v, 8);
                break;
            }
            }
        }
    }
    return true;
}

// The inverse of Min_ReadRecord, driven by the same field table. Bytes that belong to no field are
// written as zero, so equal materials give equal records.
void Min_WriteRecord(const MatInfo& info, u8* record) {
    memset(record, 0, MIN_RECORD_SIZE);
    for (const MinField& f : kMinFields) {
        u8* dst = record + f.offset;
        const u8* src = (const u8*)&info + f.member;
        for (unsigned i = 0; i < f.count; i++) {
            switch (f.kind) {
            case MINF_STRING:
                memcpy(dst, src, f.count);
                // Forces an end on the string, so that a name filling its whole field loses its
                // last character and the record still passes the check in Min_ReadRecord.
                dst[f.count - 1] = 0;
                i = f.count;
                break;
            case MINF_S8: dst[i] = src[i]; break;
            case MINF_S16: {
                u16 v;
                memcpy(&v, src + 2 * i, 2);
                WriteLE16(dst + 2 * i, v);
                break;
            }
            case MINF_F32: case MINF_S32: case MINF_U32: {
                u32 v;
                memcpy(&v, src + 4 * i, 4);
                WriteLE32(dst + 4 * i, v);
                break;
            }
            case MINF_U64: {
                unsigned long long v;
                memcpy(&v, src, 8);
                WriteLE32(dst, (u32)v);
                WriteLE32(dst + 4, (u32)(v >> 32));
                break;
            }
            }
        }
    }
}

void QVMatInfo_Endian(MatInfo* out, const u8* record) {
    if (!Min_ReadRecord(record, out, nullptr)) {
        // Keep the strings bounded even for a record nobody checked.
        for (const MinField& f : kMinFields)
            if (f.kind == MINF_STRING) ((char*)out + f.member)[f.count - 1] = 0;
    }
}

// ---- records -------------------------------------------------------------------
unsigned QVMaterial_HashName(const char* name) {
    u32 h = 0;
    for (const signed char* p = (const signed char*)name; *p; p++) h = h * 17u + (u32)(s32)(*p | 0x20);
    return h & (QVMATERIAL_BUCKETS - 1);
}

// Sets the values that stand wherever the file sets nothing. It leaves bumpMapOverride and
// bumpSpecularOp untouched, so the memory should arrive zeroed, as QVMaterial_Create provides it.
void QVMatInfo_Init(MatInfo* info, const char* name) {
    CopyString32(info->name, name);
    // Without a file record, the base texture is the one bearing the material's own name.
    CopyString32(info->alias, name);
    CopyString32(info->parentName, "QV2_Standard");
    info->materialID[0] = 0;
    // These three share storage with the bump, environment and mask names, so emptying them
    // empties both sets.
    info->effectType[0] = 0;
    info->subEffectType[0] = 0;
    info->water[0] = 0;
    info->overlay[0] = 0;
    memset(info->diffuseEnvMapName, 0, sizeof info->diffuseEnvMapName);
    for (int i = 0; i < 4; i++) info->color[i] = 1.0f;
    memcpy(info->textureMatrix, &Matrix::identity, sizeof info->textureMatrix);
    info->blendMode = 0;
    info->materialType = 3;
    info->alpharef = 0.0f;
    info->specular = 0.0f;
    info->cullMode = (s8)gQVDefaults.effects.backFaceCulling;
    info->mipMapBias = gQVDefaults.tex.mipMapBias;
    memset(info->animate, 0, sizeof info->animate);
    memset(info->rotate, 0, sizeof info->rotate);
    memset(info->scroll, 0, sizeof info->scroll);
    memset(info->sinRotate, 0, sizeof info->sinRotate);
    memset(info->sinScroll, 0, sizeof info->sinScroll);
    memset(info->colorPulse, 0, sizeof info->colorPulse);
    info->zwrite = 1;
    info->zread = 1;
    info->mixModelColor = 1;
    info->invisible = info->clampUV[0] = info->clampUV[1] = info->masked = info->toonOutline = 0;
    info->noCollide = info->pointSampling = info->noDither = info->noMipMapping = 0;
    info->glowMaterial = info->glowPassThrough = info->zgreater = 0;
    info->parameterFlags = 0;
    info->materialIdFlags = 0;
}

// Copies into dest only the field groups whose bit is set in the source's flags; the others keep
// their defaults. Bump materials and zgreater follow rules of their own below.
void QVMatInfo_Merge(MatInfo* dest, MatInfo* source) {
    const unsigned long long flags = source->parameterFlags;
    for (int bit = 0; bit < 64; bit++) {
        if (!(flags & (1ull << bit))) continue;
        // The type can be overridden: a record with materialType 3 and bumpMapOverride 7 yields
        // type 7, while any other override value leaves 3.
        if (bit == 2) {
            dest->materialType = source->bumpMapOverride == 7 ? 7 : source->materialType;
            continue;
        }
        // The search goes through the whole table without stopping at a match, so one bit can
        // govern several fields.
        for (const MinField& f : kMinFields) {
            if (f.flagBit != bit) continue;
            if (f.kind == MINF_STRING)
                CopyString32((char*)dest + f.member, (const char*)source + f.member);
            else
                memcpy((u8*)dest + f.member, (const u8*)source + f.member, f.count * MinField_Size(f.kind));
        }
    }
    // Bump materials take their map names whether or not the flag bits are set. This must follow
    // the loop, which settles materialType and may have written effect or water names into the
    // same storage.
    if (dest->materialType == 7) {
        memcpy(dest->bumpMapName, source->bumpMapName, 32);
        memcpy(dest->environmentMapName, source->environmentMapName, 32);
        memcpy(dest->spacularMaskName, source->spacularMaskName, 32);
        dest->bumpSpecularOp = source->bumpSpecularOp;
        if (source->diffuseEnvMapName[0]) memcpy(dest->diffuseEnvMapName, source->diffuseEnvMapName, 32);
        else memset(dest->diffuseEnvMapName, 0, 32);
    }
    // A file cannot switch this on; it starts at zero and is changed through
    // QVMaterial_SetParameter.
    dest->zgreater = 0;
    dest->parameterFlags = source->parameterFlags;
}

// ---- the list ----------------------------------------------------------------------
QVMaterial* QVMaterial_Create(const char* name) {
    // Nothing can be built before the module has registered its types.
    if (!name || !gpQVMaterialTypeInfoList) return nullptr;
    // The record keeps the name cut to its field: file and look it up by that,
    // or a long name is filed where QVMaterial_Destroy never finds it.
    char kept[QVRESOURCE_NAME_LENGTH];
    strncpy(kept, name, sizeof kept - 1);
    kept[sizeof kept - 1] = 0;
    const unsigned bucket = QVMaterial_HashName(kept);
    QVMaterial* last = nullptr;
    for (QVMaterial* m = materialList[bucket]; m; m = m->pNext) {
        last = m;
        // A name match alone is not enough: a material whose resource is unavailable is passed
        // over, and a second one of that name may be created.
        if (strcasecmp(m->name, kept) == 0 && m->IsResourceAvailable()) {
            m->referenceCount++;
            return m;
        }
    }
    // A material is filed only after its INIT returns, so the search above cannot see one still
    // being built. If A overlays B and B overlays A, the inner request for A finds it in creating
    // and gets null. Nesting deeper than the array is refused the same way.
    if (sCore.creatingDepth >= (int)(sizeof sCore.creating / sizeof sCore.creating[0]) || BeingCreated(name)) {
        OSReport("Material: \"%s\" is its own overlay through a chain; the overlay is dropped\n", name);
        return nullptr;
    }
    MatInfo* info = (MatInfo*)QVHeap_AllocAndZero(sizeof(MatInfo));
    QVMatInfo_Init(info, name);
    MergeFile(info, name);
    QVMaterialTypeInfo* type = FindType(info->parentName);
    // An unknown type, or one that cannot build, falls back to the standard type, and the record
    // is renamed to match.
    if (!type || !type->INIT) {
        OSReport("Material: \"%s\" names the unknown type \"%s\"; it is made a QV2_Standard material\n", name,
                 info->parentName);
        CopyString32(info->parentName, "QV2_Standard");
        type = FindType("QV2_Standard");
    }
    if (!type) {
        // The record has no owner yet, so it is freed here when not even the standard type is
        // registered.
        QVHeap_FreeAny(info);
        return nullptr;
    }
    // Only the pointer is stored, which suffices because the caller's string outlives this call.
    sCore.creating[sCore.creatingDepth++] = name;
    // INIT must store the record in pParams, since nothing here does and QVMaterial_Destroy frees
    // it from there. It may call QVMaterial_Create again for an overlay.
    QVMaterial* m = type->INIT(info);
    sCore.creatingDepth--;
    // The same cut as kept, so hashing m->name later leads back to this bucket.
    strncpy(m->name, name, QVRESOURCE_NAME_LENGTH - 1);
    m->name[QVRESOURCE_NAME_LENGTH - 1] = 0;
    m->typeID = type->typeID;
    m->pTypeInfo = FindTypeById(type->typeID);
    m->pNext = nullptr;
    // The type's creation may have added materials (overlays) to this bucket.
    last = nullptr;
    for (QVMaterial* t = materialList[bucket]; t; t = t->pNext) last = t;
    if (last) last->pNext = m;
    else materialList[bucket] = m;
    m->referenceCount = 1;
    m->InitialiseResource();
    return m;
}

// Drops one reference and takes the material apart when none is left. The bucket is found from the
// name, so a filed material must not be renamed; one not found in its bucket is not freed.
void QVMaterial_Destroy(QVMaterial* m) {
    if (!m) return;
    if (--m->referenceCount > 0) return;
    QVMaterial** link = &materialList[QVMaterial_HashName(m->name)];
    while (*link && *link != m) link = &(*link)->pNext;
    if (!*link) return;
    *link = m->pNext;
    // Updaters go before the material, or the next update would call them with a dangling pointer.
    // The next link is read first because FreeUpdater releases the node.
    for (QVMaterialUpdater* u = pMaterialUpdaters; u;) {
        QVMaterialUpdater* next = u->next;
        if (u->material == m) FreeUpdater(u);
        u = next;
    }
    // Read now because m is gone after DESTROY; the record itself is freed last, so the type can
    // still use it while cleaning up.
    MatInfo* info = m->pParams;
    // The drawing state must not keep pointing at a freed material.
    if (gpCurrentMaterial == m) gpCurrentMaterial = nullptr;
    if (gpPreviousMaterial == m) gpPreviousMaterial = nullptr;
    if (m->pTypeInfo && m->pTypeInfo->DESTROY) m->pTypeInfo->DESTROY(m);
    else QVHeap_FreeAny(m);
    if (info) QVHeap_FreeAny(info);
}

// The pointer is cleared even if other holders keep the material alive. The argument itself must
// not be null.
void QVMaterial_Destroy(QVMaterial** m) {
    if (*m) QVMaterial_Destroy(*m);
    *m = nullptr;
}

// Matches names as QVMaterial_Create does but takes no reference, so the result lasts only as long
// as someone else holds the material.
QVMaterial* QVMaterialInternal_Find(const char* name) {
    if (!name) return nullptr;
    char kept[QVRESOURCE_NAME_LENGTH];
    strncpy(kept, name, sizeof kept - 1);
    kept[sizeof kept - 1] = 0;
    for (QVMaterial* m = materialList[QVMaterial_HashName(kept)]; m; m = m->pNext)
        if (strcasecmp(m->name, kept) == 0 && m->IsResourceAvailable()) return m;
    return nullptr;
}

const char* QVMaterial_GetName(QVMaterial* m) { return m ? m->name : nullptr; }
unsigned int QVMaterial_GetMaterialID(QVMaterial* m) { return m ? m->pParams->materialIdFlags : 0; }
MatInfo* QVMaterial_GetMatInfo(QVMaterial* m) { return m ? m->pParams : nullptr; }
int QVMaterial_GetTypeID(QVMaterial* m) { return m ? m->typeID : -1; }
QVVector4 QVMaterial_GetColor(QVMaterial* m) {
    if (!m) return QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    const float* c = m->pParams->color;
    return QVVector4(c[0], c[1], c[2], c[3]);
}

// Unlike the getters above, this needs a non-null material. For bump materials the two strings are
// the bump and environment map names, which share the storage.
const char* QVMaterial_GetEffectType(QVMaterial* m, const char** subType) {
    if (subType) *subType = m->pParams->subEffectType;
    return m->pParams->effectType;
}

// Writes to the shared record, so the colour changes for everyone holding this material. The
// material must not be null.
void QVMaterial_SetColor(QVMaterial* m, const QVVector4& c) {
    m->pParams->color[0] = c.x;
    m->pParams->color[1] = c.y;
    m->pParams->color[2] = c.z;
    m->pParams->color[3] = c.w;
}

void QVMaterial_SetTextureMatrix(QVMaterial* m, const Matrix* t) {
    memcpy(m->pParams->textureMatrix, t->m, sizeof m->pParams->textureMatrix);
}

namespace {
// Maps an id to its one-byte field. Blend mode gives null because it is a 32-bit field, which both
// callers handle first.
s8* ByteParameter(MatInfo* p, QVMaterialParameter id) {
    switch (id) {
    case QVMP_CullMode: return &p->cullMode;
    case QVMP_ClampU: return &p->clampUV[0];
    case QVMP_ClampV: return &p->clampUV[1];
    case QVMP_ZRead: return &p->zread;
    case QVMP_ZWrite: return &p->zwrite;
    case QVMP_Invisible: return &p->invisible;
    case QVMP_ZGreater: return &p->zgreater;
    default: return nullptr;
    }
}
}  // namespace

// Unknown ids are ignored. Byte fields keep only the low eight bits: 200 is stored as -56 and
// reads back as -56.
void QVMaterial_SetParameter(QVMaterial* m, QVMaterialParameter id, int value) {
    if (!m) return;
    if (id == QVMP_BlendMode) m->pParams->blendMode = value;
    else if (s8* b = ByteParameter(m->pParams, id)) *b = (s8)value;
}

// A result of -1 is ambiguous, since a byte field may itself hold -1.
int QVMaterial_GetParameter(QVMaterial* m, QVMaterialParameter id) {
    if (!m) return -1;
    if (id == QVMP_BlendMode) return m->pParams->blendMode;
    if (s8* b = ByteParameter(m->pParams, id)) return *b;
    return -1;
}

// ---- updaters --------------------------------------------------------------------
void QVMaterialInternal_AddUpdater(QVMaterial* m, void (*function)(QVMaterial*, void*), void* data) {
    QVMaterialUpdater* u = (QVMaterialUpdater*)QVHeap_AllocAndZero(sizeof(QVMaterialUpdater));
    u->material = m;
    u->function = function;
    u->data = data;
    QVMaterialUpdater* tail = pMaterialUpdaters;
    while (tail && tail->next) tail = tail->next;
    u->prev = tail;
    if (tail) tail->next = u;
    else pMaterialUpdaters = u;
}

void QVMaterialInternal_Update() {
    // The next link is read after the call, so a function must not free its own updater, for
    // instance by destroying its material.
    for (QVMaterialUpdater* u = pMaterialUpdaters; u; u = u->next) u->function(u->material, u->data);
}

// ---- types -------------------------------------------------------------------------
void QVMaterialInternal_AddTypeToList(QVMaterialTypeInfo* info) {
    QVMaterialTypeContainer* c = (QVMaterialTypeContainer*)QVHeap_AllocAndZero(sizeof *c);
    c->pInfo = info;
    QVMaterialTypeContainer** link = &gpQVMaterialTypeInfoList;
    while (*link) link = &(*link)->pNext;
    *link = c;
}

void QVMaterialInternal_ClearContainerList() {
    // Frees the containers but not the type records they point to. The head moves on before each
    // free, so the list is never left pointing at freed memory.
    while (QVMaterialTypeContainer* c = gpQVMaterialTypeInfoList) {
        gpQVMaterialTypeInfoList = c->pNext;
        QVHeap_FreeAny(c);
    }
}

// ---- module --------------------------------------------------------------------------
void QVMaterial_InitModule() {
    memset(materialList, 0, sizeof materialList);
    pMaterialUpdaters = nullptr;
    QVMaterial_LinkMaterial_QV2_Standard(true);
    QVMaterial_LinkMaterial_QV2_FFTWater();
    QVMaterial_InitModule_PlatformSpecific();
    // 16 by 16 texels at 4 bytes each make 1024 bytes, all set to 0xFF.
    sCore.whiteImage = QVHeap_AllocAndZero(1024);
    memset(sCore.whiteImage, 0xFF, 1024);
    // Made before the material of the same name, whose default base texture is "pWhite".
    sCore.whiteTexture = Texture::CreateFromRawData("pWhite", sCore.whiteImage, 0, 16, 16, 0);
    gpQVWhiteMaterial = QVMaterial_Create("pWhite");
    if (gpQVWhiteMaterial) {
        // Set after creation, so these hold even if a "pWhite.min" says otherwise: no culling and
        // alpha blending.
        gpQVWhiteMaterial->pParams->materialType = 3;
        gpQVWhiteMaterial->pParams->cullMode = 0;
        gpQVWhiteMaterial->pParams->blendMode = 3;
    }
}

// Runs in dependency order: materials first, then the white texture they may use, then its pixels,
// and the type list last because destroying a material calls its type.
void QVMaterial_DeinitModule() {
    if (gpCurrentMaterial == gpQVWhiteMaterial) gpCurrentMaterial = nullptr;
    QVMaterial_Destroy(&gpQVWhiteMaterial);
    // Materials their owners never destroyed would keep textures alive past
    // the texture heaps: they go now, with a note naming them.
    for (int b = 0; b < QVMATERIAL_BUCKETS; b++) {
        // The bucket head is read afresh each round, because destroying one material may remove
        // others, such as its overlay.
        while (QVMaterial* m = materialList[b]) {
            OSReport("Material: \"%s\" was still alive at shut-down\n", m->name);
            // Outstanding references no longer count; at one, a single destroy frees the material.
            m->referenceCount = 1;
            QVMaterial_Destroy(m);
        }
    }
    if (sCore.whiteTexture) sCore.whiteTexture->Destroy();
    sCore.whiteTexture = nullptr;
    if (sCore.whiteImage) QVHeap_FreeAny(sCore.whiteImage);
    sCore.whiteImage = nullptr;
    QVMaterial_DeinitModule_PlatformSpecific();
    QVMaterialInternal_ClearContainerList();
}

// ---- material-ID table -----------------------------------------------------------------
bool MatId_CheckTable(const uint8_t* data, size_t size, const char** why) {
    const char* fault = nullptr;
    if (size == 0) {
        fault = "it holds no records";
    } else if (size % MATID_RECORD_SIZE != 0) {
        const unsigned over = (unsigned)(size % MATID_RECORD_SIZE);
        fault = Str_Printf("%u bytes are not whole %d-byte records: it ends in a partial record of %u byte%s",
                           (unsigned)size, MATID_RECORD_SIZE, over, over == 1 ? "" : "s");
    } else {
        for (size_t i = 0; i < size / MATID_RECORD_SIZE && !fault; i++) {
            const uint8_t* r = data + i * MATID_RECORD_SIZE;
            const unsigned n = (unsigned)i + 1;
            if (!memchr(r, 0, MATID_NAME_SIZE))
                fault = Str_Printf("record %u: its name has no end inside %d bytes", n, MATID_NAME_SIZE);
            else if (r[0] == 0)
                fault = Str_Printf("record %u has no name", n);
        }
    }
    if (fault && why) *why = fault;
    return !fault;
}

// Returns null when the bit fits, else a message. The table must have passed MatId_CheckTable,
// because the name is printed as a string.
const char* MatId_CheckBit(const uint8_t* data, size_t index) {
    const uint8_t* r = data + index * MATID_RECORD_SIZE;
    if (r[MATID_BIT_OFFSET] < MATID_MASK_BITS) return nullptr;
    return Str_Printf("record %u (\"%s\"): bit %u is past %d", (unsigned)index + 1, (const char*)r,
                      r[MATID_BIT_OFFSET], MATID_MASK_BITS - 1);
}

// A damaged table is refused whole: the game then runs as with no table, every
// name giving the mask 0. A record whose bit does not fit the mask is named
// and gives no mask; the table is kept for the others.
void QVMaterial_InitMaterialIDs() {
    // Drops an earlier table first, so loading again neither leaks it nor leaves it in use after a
    // failure.
    QVMaterial_DeinitMaterialIDs();
    int size = 0;
    if (!QVArchive_Exists(MATID_FILE_NAME, &size)) return;
    u8* table = (u8*)QVArchive_Load(MATID_FILE_NAME, &size, nullptr, -1);
    if (!table) {
        OSReport("Material IDs: \"%s\" could not be loaded; no material IDs\n", MATID_FILE_NAME);
        return;
    }
    const char* why = nullptr;
    if (!MatId_CheckTable(table, (size_t)size, &why)) {
        OSReport("Material IDs: \"%s\" refused: %s; no material IDs\n", MATID_FILE_NAME, why);
        QVArchive_FreeBuffer(table);
        return;
    }
    // The buffer is kept rather than copied, so it is not freed on this path.
    sCore.pMatIDTable = table;
    sCore.materialIdCount = size / MATID_RECORD_SIZE;
    for (int i = 0; i < sCore.materialIdCount; i++)
        if (const char* note = MatId_CheckBit(table, (size_t)i))
            OSReport("Material IDs: \"%s\": %s; it gives no mask\n", MATID_FILE_NAME, note);
}

void QVMaterial_DeinitMaterialIDs() {
    if (sCore.pMatIDTable) QVArchive_FreeBuffer(sCore.pMatIDTable);
    sCore.pMatIDTable = nullptr;
    // With the count at zero, QVMaterial_GetMaterialIDMask never touches the null table and
    // answers 0.
    sCore.materialIdCount = 0;
}

// The loaded table was checked: every name ends inside its record. A bit past
// the mask gives no mask.
unsigned int QVMaterial_GetMaterialIDMask(const char* name) {
    // "NONE" gives 0 before the search, even if the table holds a record of that name.
    if (!name || strcasecmp(name, "NONE") == 0) return 0;
    for (int i = 0; i < sCore.materialIdCount; i++) {
        const u8* r = sCore.pMatIDTable + (size_t)i * MATID_RECORD_SIZE;
        if (strcasecmp((const char*)r, name) != 0) continue;
        // The first record with the name decides, so later duplicates have no effect. A bit value
        // of 3 gives 1 << 3 = 8; the range test also keeps the shift from exceeding the mask.
        return r[MATID_BIT_OFFSET] < MATID_MASK_BITS ? 1u << r[MATID_BIT_OFFSET] : 0u;
    }
    return 0;
}
