// Model templates (loading, checking, sharing, release) and model instances
// (creation, sub-object and material control, deferred destruction).
#include "qv/render/QVModel.h"

#include <cstring>
#include <new>
#include <strings.h>

#include "platform/OS.h"
#include "platform/OSCache.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/file/QV3Resource.h"
#include "qv/file/QVArchive.h"
#include "qv/render/Animation.h"
#include "qv/render/MdlCheck.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVDynamicBones.h"
#include "qv/render/QVGrass.h"
#include "qv/render/QVMaterial.h"

namespace {

// Module state. A template is on the list while instances hold references to it; a destroyed
// instance waits on the death row until its countdown ends.
struct ModelModule {
    // Doubly linked through pNext and pPrev, newest first.
    QVModelTemplate* pTemplatesList = nullptr;
    // Singly linked through pDeathRowNext, last destroyed first.
    QVModel* pDeathRow = nullptr;
    // Text of the last failed load. A successful load does not clear it.
    char lastError[256] = "";
};
ModelModule sModel;

const QVVector4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Rounds v up to a multiple of a, which must be a power of two: with a = 32, 33 becomes 64 and 32
// stays 32.
size_t AlignUp(size_t v, size_t a) { return (v + a - 1) & ~(a - 1); }


// Frees what the template owns outside its own block, then the block, which also holds the
// sub-objects, reference points and tables. It neither unlinks the template nor destroys its
// materials; ReleaseTemplate does both beforehand.
void FreeTemplate(QVModelTemplate* t) {
    if (t->pDynamicBones) QVHeap::FreeFromAnyHeap(t->pDynamicBones, __FILE__, __LINE__);
    if (t->ppClothBatchMaterials) QVHeap::FreeFromAnyHeap(t->ppClothBatchMaterials, __FILE__, __LINE__);
    if (t->pGuts) QVHeap::FreeFromAnyHeap(t->pGuts, __FILE__, __LINE__);
    if (t->pTemplateData) QVArchive_FreeBuffer(t->pTemplateData);
    QVHeap::FreeFromAnyHeap(t, __FILE__, __LINE__);
}

// Loads "<name>.mdl" (and its geometry) into a new template, unlinked.
QVModelTemplate* LoadTemplate(const char* name, const char* animName, int flags) {
    char path[256];
    QVString_CopySafe(path, Str_Printf("%s.mdl", name), sizeof path);
    int size = 0;
    u8* img = (u8*)QVArchive_Load(path, &size, nullptr, -1);
    if (!img) {
        QVString_CopySafe(sModel.lastError, Str_Printf("%s not found", path), sizeof sModel.lastError);
        OSReport("Model: %s\n", sModel.lastError);
        return nullptr;
    }
    // Records the reason, frees the file image and returns null for the caller to pass on. Whoever
    // calls it must have let go of the image first, so that it is freed once.
    auto refuse = [&](const char* file, const char* why) {
        QVString_CopySafe(sModel.lastError, Str_Printf("%s refused: %s", file, why), sizeof sModel.lastError);
        OSReport("Model: %s\n", sModel.lastError);
        QVArchive_FreeBuffer(img);
        return (QVModelTemplate*)nullptr;
    };
    // The counts are read from the header, so the file must be at least that long before the next
    // lines touch it.
    if (size < MDL_HEADER_SIZE) return refuse(path, "shorter than its header");
    // The cast to s16 keeps the sign, so 0xFFFF in the file reads as -1 and is refused below
    // instead of passing as 65535.
    int nSub = (s16)ReadBE16(img + MDL_H_SUBOBJECTS), nMat = (s16)ReadBE16(img + MDL_H_MATERIALS);
    int nRef = (s16)ReadBE16(img + MDL_H_REFPOINTS), nCD = (s16)ReadBE16(img + MDL_H_CUSTOMDATA);
    if (nSub < 0 || nMat < 0 || nRef < 0 || nCD < 0) return refuse(path, "a negative count");
    // The records the counts promise (and the chunk table of every material
    // and sub-object) lie in the file: checked before the host tables they
    // size are made.
    if ((u64)nSub * MDL_SUBOBJECT_SIZE + (u64)nRef * MDL_REFPOINT_SIZE + (u64)nCD * MDL_CUSTOMDATA_SIZE +
            (u64)nSub * nMat * 4 > (u64)size)
        return refuse(path, "counts larger than the file");

    // The template and its tables share one allocation, so the offsets are worked out first. The
    // last part is the chunk table with one 32-bit offset per material and sub-object: 3
    // sub-objects and 2 materials take 24 bytes.
    size_t at = AlignUp(sizeof(QVModelTemplate), 16);
    size_t oSub = at;
    at = AlignUp(at + nSub * sizeof(SubObject), 16);
    size_t oRef = at;
    at = AlignUp(at + nRef * sizeof(RefPoint), 16);
    size_t oRefPtr = at;
    at += nRef * sizeof(RefPoint*);
    size_t oMat = at;
    at += nMat * sizeof(QVMaterial*);
    size_t oCD = at;
    at = AlignUp(at + nCD * sizeof(CustomDataEntry), 8);
    size_t oChunks = at;
    at += (size_t)nSub * nMat * 4;
    // The zeroed block matters: material pointers start as null and chunk offsets as 0, which
    // stands for no chunk.
    u8* mem = (u8*)QVHeap_AllocAndZero((unsigned)at);
    if (!mem) {
        QVArchive_FreeBuffer(img);
        return nullptr;
    }
    // Objects are built in place inside the block. They are never deleted one by one; FreeTemplate
    // releases the memory as a whole.
    QVModelTemplate* t = new (mem) QVModelTemplate();
    t->pSubObjects = new (mem + oSub) SubObject[nSub];
    t->pRefPoints = new (mem + oRef) RefPoint[nRef];
    t->ppRefPoints = (RefPoint**)(mem + oRefPtr);
    t->ppMaterials = (QVMaterial**)(mem + oMat);
    t->pCustomDataEntries = (CustomDataEntry*)(mem + oCD);
    t->pMeshChunkOffsets = (u32*)(mem + oChunks);
    t->pTemplateData = img;
    t->mdlSize = size;
    // Holds the model file's size for now. Once geometry is loaded it becomes the geometry's size,
    // which the geometry check below relies on.
    t->templateDataSize = size;
    t->nmbrOfSubObjects = nSub;
    t->nmbrOfMaterials = nMat;
    t->nmbrOfRefPoints = nRef;
    t->nmbrOfCustomDataEntries = nCD;
    t->nmbrOfAnimNodes = (s16)ReadBE16(img + MDL_H_ANIMNODES);
    t->nmbrOfMeshChunks = (s16)ReadBE16(img + MDL_H_MESHCHUNKS);
    // The reader returns null for success or a text with the reason for refusal.
    if (const char* why = Mdl_ReadTemplate(t, img, (u32)size)) {
        // refuse() frees the image, so the template gives up its pointer and just its own block is
        // freed here.
        t->pTemplateData = nullptr;
        QVHeap::FreeFromAnyHeap(t, __FILE__, __LINE__);
        return refuse(path, why);
    }

    // The geometry goes to MEM2 unless the model is animated.
    QVHeap* mem2 = animName ? nullptr : QVHeap::Mem2OfCurrentPair();
    // The push is matched by the pop below under the same condition. No path may return in
    // between, or later allocations would keep going to this heap.
    if (mem2) mem2->Push();
    // Flag 0x200 asks for grass geometry without normals. That function sets pGuts and the size
    // itself, and leaves pGuts null if it fails.
    if (flags & 0x200) {
        QVModel_StripGrassNormals(t, name);
    } else {
        QVString_CopySafe(path, Str_Printf("%s.mdg", name), sizeof path);
        int gsize = 0;
        t->pGuts = (u8*)QVArchive_Load(path, &gsize, nullptr, -1);
        if (t->pGuts) t->templateDataSize = gsize;
    }
    if (mem2) QVHeap::Pop();
    // Missing geometry does not fail the load: the template is returned with pGuts null. Geometry
    // that is present must pass the check, and this includes the stripped grass copy.
    if (t->pGuts) {
        if (const char* why = Mdg_CheckGeometry(t, t->pGuts, (u32)t->templateDataSize)) {
            QVString_CopySafe(sModel.lastError, Str_Printf("%s.mdg refused: %s", name, why), sizeof sModel.lastError);
            OSReport("Model: %s\n", sModel.lastError);
            // The template is not on the list yet, and its materials have not been created, so
            // freeing it is all that is needed.
            FreeTemplate(t);
            return nullptr;
        }
    }
    return t;
}

}  // namespace

// Returns the first entry of the type, so later entries of the same type are not reached through
// here.
CustomDataEntry* QVModelTemplate::FindCustomData(int type) const {
    for (int i = 0; i < nmbrOfCustomDataEntries; i++)
        if (pCustomDataEntries[i].type == type) return &pCustomDataEntries[i];
    return nullptr;
}

void QVModel_UnpackTemplatePlatformSpecific(QVModelTemplate*) {}
void QVModel_InitModule() { QVModel_InitModulePlatformSpecific(); }
// QVModel_Destroy starts a countdown of 3 and each pass takes one off, so three passes empty the
// death row.
void QVModel_DeinitModule() {
    for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
}
const char* QVModel_GetLastLoadError() { return sModel.lastError; }
QVModelTemplate* QVModel_GetTemplateList() { return sModel.pTemplatesList; }
QVModel* QVModel_GetDeathRow() { return sModel.pDeathRow; }

// Answers for templates already in memory; it does not look for the file. Names compare without
// regard to case.
bool QVModel_IsAvailable(const char* name) {
    for (QVModelTemplate* t = sModel.pTemplatesList; t; t = t->pNext)
        if (Str_CompareIgnoreCase(t->name, name) == 0 && t->IsResourceAvailable()) return true;
    return false;
}

// Builds a copy of the geometry with 6-byte vertices in place of 9-byte ones. A first walk checks
// the old file and adds up the new size; a second walk writes the copy and moves the chunk
// offsets. On failure pGuts stays null and the chunk table is untouched.
void QVModel_StripGrassNormals(QVModelTemplate* t, const char* name) {
    // The old file is needed just for this function, so it is loaded under the temporary memory
    // override. The override ends before the lasting copy is allocated.
    QVHeap::ActivateTempMemOverride();
    int size = 0;
    u8* old = (u8*)QVArchive_Load(Str_Printf("%s.mdg", name), &size, nullptr, -1);
    QVHeap::DeactivateTempMemOverride();
    if (!old) return;
    // The chunks of the old file, in file order, checked before they are read.
    const char* why = Mdg_CheckGeometry(t, old, (u32)size);
    // oldAt walks the file as it is, while total grows by what each chunk will take in the copy.
    u32 oldAt = MDG_HEADER_SIZE, total = MDG_HEADER_SIZE;
    for (int c = 0; !why && c < t->nmbrOfMeshChunks; c++) {
        if (!Mdl_Fits(oldAt, MDG_CHUNK_HEADER_SIZE, (u32)size)) {
            why = "a mesh chunk lies outside the geometry";
            break;
        }
        const u8* ch = old + oldAt;
        u32 dl = ReadBE32(ch + MDG_C_DLSIZE);
        u32 blocks = ReadBE32(ch + MDG_C_COLOURSIZE) + ReadBE32(ch + MDG_C_POSITIONSIZE) + ReadBE32(ch + MDG_C_TEXSIZE);
        // The whole chunk must lie in the file and its list must be a multiple of 32 bytes. Lists
        // with 15-byte vertices are refused, since the copy loop knows the 9-byte layout alone.
        if (dl % 32 || !Mdl_Fits(oldAt, (u64)MDG_CHUNK_HEADER_SIZE + dl + blocks, (u32)size) ||
            (ch[MDG_CHUNK_HEADER_SIZE] == MDG_CMD_STRIP15 && ReadBE16(ch + MDG_C_STRIPS))) {
            why = "a grass chunk is damaged or has 15-byte vertices";
            break;
        }
        const u8* p = ch + MDG_CHUNK_HEADER_SIZE;
        u32 at = 0, stripBytes = 0;
        for (int k = 0; k < ReadBE16(ch + MDG_C_STRIPS); k++) {
            // A strip starts with a command byte and a 16-bit vertex count. This test also keeps
            // dl - at - 3 below from wrapping around.
            if (at + 3 > dl) {
                why = "a display list is shorter than its strips";
                break;
            }
            u32 n = ReadBE16(p + at + 1);
            if ((u64)n * MDG_VERTEX9 > dl - at - 3) {
                why = "a display list is shorter than its strips";
                break;
            }
            // A strip of 4 vertices shrinks from 3 + 36 = 39 bytes to 3 + 24 = 27, so its padded
            // list goes from 64 bytes to 32.
            stripBytes += 3 + 6 * n;
            at += 3 + MDG_VERTEX9 * n;
        }
        // The same layout the copy below writes: header, list padded to 32,
        // the blocks, the next chunk on a 32-byte boundary.
        total = (u32)AlignUp((u64)total + MDG_CHUNK_HEADER_SIZE + AlignUp(stripBytes, 32) + blocks, 32);
        oldAt = (u32)AlignUp(oldAt + MDG_CHUNK_HEADER_SIZE + dl + blocks, 32);
    }
    if (why) {
        OSReport("Model: %s.mdg refused: %s\n", name, why);
        QVArchive_FreeBuffer(old);
        return;
    }
    // Zeroed because the lists are padded to 32 bytes, and a zero byte is a no-operation command
    // to GX.
    u8* out = (u8*)QVHeap_AllocAndZero(total);
    if (!out) {
        QVArchive_FreeBuffer(old);
        return;
    }
    memcpy(out, old, MDG_HEADER_SIZE);
    oldAt = MDG_HEADER_SIZE;
    u32 newAt = MDG_HEADER_SIZE;
    const int nSub = t->nmbrOfSubObjects;
    // Marks the table entries already rewritten to the new layout; those left unmarked are cleared
    // at the end. The extra element keeps the array from having length 0.
    bool* moved = new bool[(size_t)nSub * t->nmbrOfMaterials + 1]();
    for (int c = 0; c < t->nmbrOfMeshChunks; c++) {
        const u8* ch = old + oldAt;
        u32 dl = ReadBE32(ch + MDG_C_DLSIZE);
        u32 col = ReadBE32(ch + MDG_C_COLOURSIZE), pos = ReadBE32(ch + MDG_C_POSITIONSIZE), tex = ReadBE32(ch + MDG_C_TEXSIZE);
        for (int s = 0; s < nSub; s++)
            for (int m = 0; m < t->nmbrOfMaterials; m++) {
                // The table runs by material, then by sub-object. With 3 sub-objects, material 1
                // and sub-object 2 are entry 1 * 3 + 2 = 5.
                int k = m * nSub + s;
                if (!moved[k] && t->pMeshChunkOffsets[k] == oldAt) {
                    t->pMeshChunkOffsets[k] = newAt;
                    moved[k] = true;
                    break;
                }
            }
        u8* nc = out + newAt;
        memcpy(nc, ch, MDG_CHUNK_HEADER_SIZE);
        // The strip commands are copied unchanged, so this flag is what tells a stripped chunk
        // from one with 9-byte vertices.
        WriteBE16(nc + MDG_C_FLAGS, ReadBE16(ch + MDG_C_FLAGS) | MDG_FLAG_NORMALS_STRIPPED);
        const u8* src = ch + MDG_CHUNK_HEADER_SIZE;
        u8* dst = nc + MDG_CHUNK_HEADER_SIZE;
        for (int k = 0; k < ReadBE16(ch + MDG_C_STRIPS); k++) {
            u32 n = ReadBE16(src + 1);
            memcpy(dst, src, 3);
            src += 3;
            dst += 3;
            // Of the 9 bytes, 0-1, 5-6 and 7-8 are kept, and bytes 2 to 4, the normal, are
            // dropped.
            for (u32 i = 0; i < n; i++, src += MDG_VERTEX9, dst += 6) {
                memcpy(dst, src, 2);
                memcpy(dst + 2, src + 5, 2);
                memcpy(dst + 4, src + 7, 2);
            }
        }
        // The list size must be rounded as in the first walk, or the copy could run past the total
        // that was allocated.
        u32 newDl = (u32)AlignUp((size_t)(dst - (nc + MDG_CHUNK_HEADER_SIZE)), 32);
        WriteBE32(nc + MDG_C_DLSIZE, newDl);
        // Colours, positions and texture coordinates follow the list without gaps, so one copy
        // moves all three.
        memcpy(nc + MDG_CHUNK_HEADER_SIZE + newDl, ch + MDG_CHUNK_HEADER_SIZE + dl, col + pos + tex);
        newAt = (u32)AlignUp(newAt + MDG_CHUNK_HEADER_SIZE + newDl + col + pos + tex, 32);
        oldAt = (u32)AlignUp(oldAt + MDG_CHUNK_HEADER_SIZE + dl + col + pos + tex, 32);
    }
    // Entries that named no chunk of the walk are dropped rather than left
    // pointing into the old layout.
    for (int k = 0; k < nSub * t->nmbrOfMaterials; k++)
        if (!moved[k]) t->pMeshChunkOffsets[k] = 0;
    delete[] moved;
    // The graphics processor reads main memory, not the processor's cache, so the copy is flushed
    // after the last write to it.
    DCFlushRange(out, total);
    QVArchive_FreeBuffer(old);
    t->pGuts = out;
    t->templateDataSize = (int)total;
}

// ---- instances -----------------------------------------------------------------

namespace {


// pShadowEntry is filled in by QVModel_Create when it makes a full instance, so before that the
// count is 0.
int ShadowCount(const QVModel* m) {
    const CustomDataEntry* e = m->pTemplate->pShadowEntry;
    return e ? e->count : 0;
}

// The cloth descriptors of a template (its first type-2 entry), or null.
const CustomDataEntry* ClothEntry(const QVModelTemplate* t) { return t->FindCustomData(MDL_CDT_CLOTH); }

// Batches of the cloth descriptors before descriptor `cloth`, and of all when
// cloth is the count.
int ClothBatchBase(const CustomDataEntry* e, int cloth) {
    // Batch slots of all cloths lie in one flat array. With batch counts 2, 3 and 1, cloth 2
    // starts at slot 5, and passing the count 3 gives the total of 6.
    int n = 0;
    for (int i = 0; i < cloth && i < e->count; i++) n += (int)ReadBE32(e->pCustomData + i * MDL_CLOTH_SIZE + MDL_CLOTH_BATCHES);
    return n;
}

// Every batch slot of every cloth gets the material its index names in `table`.
void ResolveClothBatches(QVModelTemplate* t, QVMaterial** table) {
    // Slots are filled in the order in which ClothBatchBase counts them, which lets
    // QVModel_GetClothBatchMaterial find them again. The table is indexed by the template's
    // material numbers.
    const CustomDataEntry* e = ClothEntry(t);
    if (!e || !t->ppClothBatchMaterials) return;
    int slot = 0;
    for (int i = 0; i < e->count; i++) {
        const u8* d = e->pCustomData + i * MDL_CLOTH_SIZE;
        const u8* b = t->pTemplateData + ReadBE32(d + MDL_CLOTH_P_BATCHES);
        for (u32 k = 0; k < ReadBE32(d + MDL_CLOTH_BATCHES); k++)
            t->ppClothBatchMaterials[slot++] = table[ReadBE32(b + k * MDL_CLOTH_BATCH_SIZE + MDL_CLOTH_BATCH_MATERIAL)];
    }
}

// Drops one reference. The last one destroys the materials, unlinks the template, releases its
// grass data and frees it, in that order, as the steps before the free still read the template.
void ReleaseTemplate(QVModelTemplate* t) {
    if (--t->referenceCount > 0) return;
    for (int m = 0; m < t->nmbrOfMaterials; m++) QVMaterial_Destroy(t->ppMaterials[m]);
    // No predecessor means the template is the list's head, so the head pointer moves on instead.
    if (t->pPrev) t->pPrev->pNext = t->pNext;
    else sModel.pTemplatesList = t->pNext;
    if (t->pNext) t->pNext->pPrev = t->pPrev;
    if (t->pGrassModelData) QVGrass_DestroyGrassData(t);
    FreeTemplate(t);
}

// Shares a loaded template by name and adds a reference. On a hit animName and flags have no
// effect: they shape the template just when it is first loaded. The caller owns one reference
// either way.
QVModelTemplate* FindOrLoadTemplate(const char* name, const char* animName, int flags) {
    for (QVModelTemplate* t = sModel.pTemplatesList; t; t = t->pNext) {
        if (Str_CompareIgnoreCase(t->name, name) == 0 && t->IsResourceAvailable()) {
            t->referenceCount++;
            return t;
        }
    }
    QVModelTemplate* t = LoadTemplate(name, animName, flags);
    if (!t) return nullptr;
    QVString_CopySafe(t->name, name, sizeof t->name);
    for (int m = 0; m < t->nmbrOfMaterials; m++) {
        // Two steps through the file image: the header gives the offset of the material list, and
        // entry m gives the offset of the name. Both count from the start of the file.
        const char* mname = (const char*)t->pTemplateData + ReadBE32(t->pTemplateData +
                                                                     ReadBE32(t->pTemplateData + MDL_H_P_MATERIALS) + m * 4);
        t->ppMaterials[m] = QVMaterial_Create(mname);
        const char* sub = nullptr;
        // One material with the grass effect and a known grass type is enough to mark the
        // template; after that no further effects are looked up.
        if (!t->bHasGrassEffect && t->ppMaterials[m]) {
            const char* effect = QVMaterial_GetEffectType(t->ppMaterials[m], &sub);
            if (effect && Str_CompareIgnoreCase(effect, "grass") == 0 && QVGrass_GetGrassTypeId(sub) >= 0)
                t->bHasGrassEffect = true;
        }
    }
    if (const CustomDataEntry* e = ClothEntry(t)) {
        const int batches = ClothBatchBase(e, e->count);
        // With no batches the table stays null, which ResolveClothBatches and
        // QVModel_GetClothBatchMaterial both test for.
        if (batches > 0) t->ppClothBatchMaterials = (QVMaterial**)QVHeap_AllocAndZero((unsigned)(batches * sizeof(QVMaterial*)));
    }
    QVModel_UnpackTemplatePlatformSpecific(t);
    t->referenceCount = 1;
    t->InitialiseResource();
    // Linked at the head once it is filled in, so a failed load never appears on the list.
    t->pNext = sModel.pTemplatesList;
    if (t->pNext) t->pNext->pPrev = t;
    sModel.pTemplatesList = t;
    for (int i = 0; i < t->nmbrOfRefPoints; i++) {
        // ppModelParticles points at the first reference point with the prefix 'b', inside the
        // shared pointer table, and the count covers all that match.
        if (t->ppRefPoints[i] && Mdl_IsPrefixed(t->ppRefPoints[i]->pName, 'b')) {
            if (!t->modelParticleCount) t->ppModelParticles = &t->ppRefPoints[i];
            t->modelParticleCount++;
        }
    }
    return t;
}

// Links sub-objects that have a blend-shape palette to the animation's blend shape of the same
// name. The map entry is a byte in which 0xFF means no shape, so the search stops before index
// 0xFF. The model must already have its animation.
void FixUpBlendShapes(QVModelInstance* mi) {
    const QVModelTemplate* t = mi->pTemplate;
    AnimationTemplate* at = mi->pAnimation->GetTemplate();
    if (!at) return;
    for (int s = 0; s < t->nmbrOfSubObjects; s++) {
        const char* name = t->pSubObjects[s].pName;
        if (!t->pSubObjects[s].blendshapePalette || !name) continue;
        for (int b = 0; b < at->nmbrOfBlendShapes && b < 0xFF; b++)
            if (Str_CompareIgnoreCase(at->pBlendShapes[b].pName, name) == 0) {
                mi->pBlendShapeMap[s] = (u8)b;
                break;
            }
    }
}

}  // namespace

// Creates an instance and takes one template reference, which QVModel_RemoveDestroyedModels gives
// back. Returns null without a name or when the template cannot be loaded.
QVModel* QVModel_Create(const char* name, const char* animName, int flags, QVModelSLW* storage) {
    if (!name) return nullptr;
    QVModelTemplate* t = FindOrLoadTemplate(name, animName, flags);
    if (!t) return nullptr;
    const int type = flags & 7;
    // The low three bits of flags give the type. Types 1 and 2 get the full instance block below;
    // the others get a bare QVModel, and it alone may live in the caller's storage. Flags 0x41
    // mean type 1 with its own material table.
    if (type == 0 || type > 2) {
        QVModel* m = storage ? (QVModel*)storage : (QVModel*)QVHeap_AllocAndZero(sizeof(QVModel));
        memset((void*)m, 0, sizeof(QVModel));
        // QVMF_OwnInstance is set for heap memory alone, so storage given by the caller is not
        // freed later.
        m->flags = QVMF_LocalToWorldIdentity | (storage ? 0 : QVMF_OwnInstance);
        m->pTemplate = t;
        if (t->bHasGrassEffect) QVGrass_AddModel(m);
        return m;
    }
    const int nSub = t->nmbrOfSubObjects, nMat = t->nmbrOfMaterials;
    t->pShadowEntry = t->FindCustomData(MDL_CDT_SHADOW);
    const int nShadow = t->pShadowEntry ? t->pShadowEntry->count : 0;
    // The instance and its tables share one block too, with offsets worked out before the
    // allocation.
    size_t at = AlignUp(sizeof(QVModelInstance), 16);
    size_t oLocal = at;
    at += nSub * sizeof(Matrix*);
    size_t oMat = at;
    // Flag 0x40 gives the instance its own material table. Without it ppMaterials is the
    // template's table, and a material override reaches the other instances that use that table.
    if (flags & 0x40) at += nMat * sizeof(QVMaterial*);
    size_t oFlags = at;
    // Three byte arrays in a row: mesh flags, shadow flags, blend-shape map. With 4 sub-objects
    // and 2 shadows, the shadows are bytes 4 and 5 and the map is bytes 6 to 9.
    at += nSub + nShadow + nSub;
    // Flag 0x100 leaves cloth out: no space is reserved here and the cloth set-up is skipped
    // further down.
    const CustomDataEntry* clothEntry = (flags & 0x100) ? nullptr : ClothEntry(t);
    size_t oCloth = 0, oCloths = 0;
    if (clothEntry) {
        oCloth = AlignUp(at, 16);
        oCloths = AlignUp(oCloth + sizeof(ModelCloth), alignof(QVCloth));
        at = oCloths + clothEntry->count * sizeof(QVCloth);
    }
    u8* mem = (u8*)QVHeap_AllocAndZero((unsigned)at);
    QV_ASSERT(mem, "no memory for a model instance of %s", name);
    QVModelInstance* mi = new (mem) QVModelInstance();
    mi->flags = (u16)(type << QVMF_TypeShift);
    mi->pSubObjectFlags = mem + oFlags;
    mi->pBlendShapeMap = mem + oFlags + nSub + nShadow;
    // The block starts as zeros, but 0 is a valid blend-shape index, so the map is filled with
    // 0xFF for none.
    memset(mi->pBlendShapeMap, 0xFF, nSub);
    if (clothEntry) {
        mi->pCloth = (ModelCloth*)(mem + oCloth);
        mi->pCloth->clothCount = clothEntry->count;
        mi->pCloth->pCloths = (QVCloth*)(mem + oCloths);
    }
    mi->ppLocalMatrices = (Matrix**)(mem + oLocal);
    mi->world = Matrix::identity;
    mi->colour = kWhite;
    mi->spare = kWhite;
    mi->pTemplate = t;
    mi->ppMaterials = t->ppMaterials;
    // The identity flag must agree with the world matrix set above; the transform setters clear
    // it.
    mi->flags |= QVMF_TrivialRejection | QVMF_LocalToWorldIdentity;
    if (flags & 0x40) {
        mi->ppMaterials = (QVMaterial**)(mem + oMat);
        memcpy(mi->ppMaterials, t->ppMaterials, nMat * sizeof(QVMaterial*));
    }
    if (animName) {
        // A failed animation load is not an error: the model is returned without one and does not
        // carry QVMF_OwnsAnimation.
        mi->pAnimation = Animation::Create(animName, flags & 0x80);
        if (mi->pAnimation) {
            mi->flags |= QVMF_OwnsAnimation;
            FixUpBlendShapes(mi);
        }
    }
    mi->flags |= QVMF_AllSimple | QVMF_AllPrelit | QVMF_StdMatsUsed;
    // QVMF_AllSimple stays set when there is no animation and no sub-object is tied to a matrix
    // (matrixIndex -1 throughout).
    bool simple = !mi->pAnimation;
    for (int s = 0; s < nSub; s++)
        if (t->pSubObjects[s].matrixIndex != -1) simple = false;
    if (!simple) mi->flags &= ~QVMF_AllSimple;
    // Cloths are set up before the manager learns of the model, so it does not receive one with
    // unfinished cloths.
    if (!(flags & 0x100)) QVModel_SetupCloth(mi);
    if (mi->pCloth) gClothManager.AddModel(mi);
    gDynamicBones.AddModel(mi);
    if (t->bHasGrassEffect) QVGrass_AddModel(mi);
    mi->flags |= QVMF_OwnInstance;
    for (int s = 0; s < nSub; s++) {
        const char* n = t->pSubObjects[s].pName;
        // Sub-objects with the prefix 'c' start disabled: a flag byte of 0 becomes 0x4D, whose low
        // four bits are not zero. This comes before the material mask is computed, since that
        // reads these flags.
        if (Mdl_IsPrefixed(n, 'c')) mi->pSubObjectFlags[s] = (u8)((mi->pSubObjectFlags[s] | 0x4F) & ~0x02);
    }
    QVModel_CalculateUnusedMaterialsMask(mi);
    return mi;
}

// Detaches the model from its animation, grass, cloth and bone systems at once, but leaves the
// memory in place. It is freed on the third QVModel_RemoveDestroyedModels after this, so pointers
// to it stay readable until then. Null is accepted; destroying twice asserts.
void QVModel_Destroy(QVModel* model) {
    if (!model) return;
    QV_ASSERT(model->ToBeDestroyed() == 0, "model %s destroyed twice", model->pTemplate->name);
    // Starts the countdown at 3. A value other than 0 also marks the model as destroyed for the
    // assertion above.
    model->flags = (u16)((model->flags & ~QVMF_ToBeDestroyedMask) | (3 << QVMF_ToBeDestroyedShift));
    model->pDeathRowNext = sModel.pDeathRow;
    sModel.pDeathRow = model;
    if (QVModel_HasBlock(model) && (model->flags & QVMF_OwnsAnimation)) {
        if (QVModel_Inst(model)->pAnimation) QVModel_Inst(model)->pAnimation->Destroy();
        // Cleared because the model can still be reached through the death row and must not show
        // an animation that is gone.
        QVModel_Inst(model)->pAnimation = nullptr;
        model->flags &= ~QVMF_OwnsAnimation;
    }
    if (model->pTemplate->bHasGrassEffect) QVGrass_RemoveModel(model);
    gClothManager.RemoveModel(model);
    QVCloth::ReleaseGlobalCollision(model);
    if (model->Type() >= 2 && QVModel_HasBlock(model))
        if (ModelCloth* cloth = QVModel_Inst(model)->pCloth)
            for (int i = 0; i < cloth->clothCount; i++) cloth->pCloths[i].Deinit();
    gDynamicBones.RemoveModel(model);
}

// Takes one off each waiting model's countdown, 3 to 2 to 1 to 0, and releases those that reach 0.
// Walking by the address of the link lets an entry be removed without tracking the one before it.
void QVModel_RemoveDestroyedModels() {
    QVModel** link = &sModel.pDeathRow;
    while (QVModel* m = *link) {
        int left = m->ToBeDestroyed() - 1;
        m->flags = (u16)((m->flags & ~QVMF_ToBeDestroyedMask) | (left << QVMF_ToBeDestroyedShift));
        if (left > 0) {
            link = &m->pDeathRowNext;
            continue;
        }
        *link = m->pDeathRowNext;
        // The template goes first because its pointer is read from the model. Storage supplied by
        // the caller is not freed, but it has to stay valid until this point since the list runs
        // through it.
        ReleaseTemplate(m->pTemplate);
        if (m->flags & QVMF_OwnInstance) QVHeap::FreeFromAnyHeap(m, __FILE__, __LINE__);
    }
}

// ---- queries and setters ------------------------------------------------------------

const char* QVModel_GetName(const QVModel* model) { return model->pTemplate->name; }
Animation* QVModel_GetAnimation(const QVModel* model) { return QVModel_HasBlock(model) ? QVModel_Inst(model)->pAnimation : nullptr; }

// A negative index asks for the volume of the whole model, and one past the last sub-object gives
// null. The volumes belong to the template and are shared by its instances.
BoundingVolume* QVModel_GetBoundingVolume(const QVModel* model, SubObjectType, int index) {
    if (!model) return nullptr;
    QVModelTemplate* t = model->pTemplate;
    if (index < 0) return &t->volume;
    return index < t->nmbrOfSubObjects ? &t->pSubObjects[index].volume : nullptr;
}

const Matrix* QVModel_GetWorldMatrix(const QVModel* model) {
    return QVModel_HasBlock(model) ? &QVModel_Inst(model)->world : &Matrix::identity;
}
// A model without an instance block yields the shared identity matrix, which must not be written
// to. Writing through the pointer does not clear QVMF_LocalToWorldIdentity either;
// QVModel_SetWorldMatrix does.
Matrix* QVModel_GetWorldMatrix(QVModel* model) {
    return QVModel_HasBlock(model) ? &QVModel_Inst(model)->world : const_cast<Matrix*>(&Matrix::identity);
}
// Clears the identity flag without comparing, so even setting an identity matrix makes
// QVModel_IsAtIdentity return false.
void QVModel_SetWorldMatrix(QVModel* model, const Matrix& matrix) {
    if (!QVModel_HasBlock(model)) return;
    QVModel_Inst(model)->world = matrix;
    model->flags &= ~QVMF_LocalToWorldIdentity;
}
// Row 3 of the world matrix is the translation. Unlike the getters around it, this one needs a
// model with an instance block.
const QVVector3* QVModel_GetPosition(const QVModel* model) { return &QVModel_Inst(model)->world.row[3]; }
void QVModel_SetPosition(QVModel* model, const QVVector3& p) {
    if (!QVModel_HasBlock(model)) return;
    QVModel_Inst(model)->world.SetTranslation(p);
    model->flags &= ~QVMF_LocalToWorldIdentity;
}
void QVModel_SetRotation(QVModel* model, const QVVector3& angles) {
    if (!QVModel_HasBlock(model)) return;
    Matrix m = QVModel_Inst(model)->world;
    m.SetRotationPYR(angles);
    QVModel_Inst(model)->world = m;
    model->flags &= ~QVMF_LocalToWorldIdentity;
}
bool QVModel_IsAtIdentity(const QVModel* model) { return (model->flags & QVMF_LocalToWorldIdentity) != 0; }
const QVVector4* QVModel_GetColor(const QVModel* model) { return QVModel_HasBlock(model) ? &QVModel_Inst(model)->colour : &kWhite; }
void QVModel_SetColor(QVModel* model, const QVVector4& c) {
    if (QVModel_HasBlock(model)) QVModel_Inst(model)->colour = c;
}
void QVModel_SetAlpha(QVModel* model, float a) {
    if (QVModel_HasBlock(model)) QVModel_Inst(model)->colour.w = a;
}
void QVModel_EnableScissoring(QVModel* model, bool on) {
    if (on) model->flags |= QVMF_Scissoring;
    else model->flags &= ~QVMF_Scissoring;
}
// Treats v2 as the full extent measured from the corner v1: v1 (-1, 0, -1) and v2 (2, 4, 2) give
// (0, 2, 0). Of the world matrix only the translation is added.
void QVModel_CalculateCentre(const QVModel* model, QVVector3* out) {
    const BoundingVolume& v = model->pTemplate->volume;
    QVVector3 c = v.v1 + v.v2 * 0.5f;
    if (QVModel_HasBlock(model)) c += QVModel_Inst(model)->world.row[3];
    out->x = c.x;
    out->y = c.y;
    out->z = c.z;
}

int QVModel_GetNmbrOfRefPoints(const QVModel* model) { return model ? model->pTemplate->nmbrOfRefPoints : 0; }
// When the name is not found, *index is set to -1, whereas QVModel_SubObjectExists leaves its
// index alone in that case.
bool QVModel_RefPointExists(const QVModel* model, const char* name, int* index) {
    if (!name) return false;
    int i = QVModel_GetRefPointIndex(model, name);
    if (index) *index = i;
    return i >= 0;
}
// Returns the first match without regard to case, or -1. Unnamed points are passed over.
int QVModel_GetRefPointIndex(const QVModel* model, const char* name) {
    if (!model || !name) return -1;
    const QVModelTemplate* t = model->pTemplate;
    for (int i = 0; i < t->nmbrOfRefPoints; i++)
        if (t->pRefPoints[i].pName && Str_CompareIgnoreCase(t->pRefPoints[i].pName, name) == 0) return i;
    return -1;
}
const char* QVModel_GetRefPointName(const QVModel* model, int i) { return model->pTemplate->pRefPoints[i].pName; }
// The radius is stored in the w component of the position.
float QVModel_GetRefPointRadius(const QVModel* model, int i) { return model->pTemplate->pRefPoints[i].position.w; }
int QVModel_GetRefPointType(const QVModel* model, int i) { return model->pTemplate->pRefPoints[i].type; }
const RefPoint* QVModel_GetRefPointData(const QVModel* model, int i) { return &model->pTemplate->pRefPoints[i]; }
// Copies the record, but pName still points at the template's text, so it is valid only as long as
// the template is.
void QVModel_GetRefPointData(const QVModel* model, int i, RefPoint* out) {
    const RefPoint& r = model->pTemplate->pRefPoints[i];
    out->position = r.position;
    out->pName = r.pName;
    out->matrixIndex1 = r.matrixIndex1;
    out->matrixIndex2 = r.matrixIndex2;
    out->type = r.type;
    out->customer = r.customer;
    out->weight = r.weight;
    out->materialIndex = r.materialIndex;
    out->reserved = r.reserved;
}

// ---- sub-objects ----------------------------------------------------------------------

namespace {

// The flag byte of a member of a set, or null when the model lacks the set.
u8* FlagOf(const QVModel* model, SubObjectType set, int index) {
    // The one place that knows where flags live: mesh flags first in the array, shadow flags right
    // after them, and cloth flags inside each cloth. With 4 sub-objects, shadow 1 is byte 5. An
    // index out of range gives null, which callers take as nothing to do.
    if (!QVModel_HasBlock(model)) return nullptr;
    const int nSub = model->pTemplate->nmbrOfSubObjects;
    if (set == SOT_Mesh) return index >= 0 && index < nSub ? &QVModel_Inst(model)->pSubObjectFlags[index] : nullptr;
    if (set == SOT_Shadow)
        return index >= 0 && index < ShadowCount(model) ? &QVModel_Inst(model)->pSubObjectFlags[nSub + index] : nullptr;
    if (set == SOT_Cloth) {
        const ModelCloth* c = QVModel_Inst(model)->pCloth;
        return c && index >= 0 && index < c->clothCount ? &c->pCloths[index].clothFlags : nullptr;
    }
    return nullptr;
}

int ClothCount(const QVModel* model) {
    const ModelCloth* c = QVModel_HasBlock(model) ? QVModel_Inst(model)->pCloth : nullptr;
    return c ? c->clothCount : 0;
}

}  // namespace

int QVModel_GetNmbrOfSubObjects(const QVModel* model, SubObjectType set) {
    if (!model) return 0;
    if (set == SOT_Mesh) return model->pTemplate->nmbrOfSubObjects;
    if (set == SOT_Shadow) return ShadowCount(model);
    if (set == SOT_Cloth) return ClothCount(model);
    return 0;
}
const char* QVModel_GetSubObjectName(const QVModel* model, SubObjectType set, int i) {
    const QVModelTemplate* t = model->pTemplate;
    if (set == SOT_Mesh) return i >= 0 && i < t->nmbrOfSubObjects ? t->pSubObjects[i].pName : nullptr;
    if (set == SOT_Shadow && i >= 0 && i < ShadowCount(model)) {
        // A shadow record begins with the file offset of its name; 0 means that it has none.
        u32 off = ReadBE32(t->pShadowEntry->pCustomData + i * MDL_SHADOWREF_SIZE);
        return off ? (const char*)t->pTemplateData + off : nullptr;
    }
    if (set == SOT_Cloth && i >= 0 && i < ClothCount(model)) return QVModel_Inst(model)->pCloth->pCloths[i].GetName();
    return nullptr;
}
// Finds the first member with the name, without regard to case. *index is written just when one is
// found.
bool QVModel_SubObjectExists(const QVModel* model, SubObjectType set, const char* name, int* index) {
    if (!model || !name) return false;
    int n = QVModel_GetNmbrOfSubObjects(model, set);
    for (int i = 0; i < n; i++) {
        const char* s = QVModel_GetSubObjectName(model, set, i);
        if (s && Str_CompareIgnoreCase(s, name) == 0) {
            if (index) *index = i;
            return true;
        }
    }
    return false;
}
int QVModel_GetSubObjectIndex(const QVModel* model, SubObjectType set, const char* name) {
    int i = -1;
    return QVModel_SubObjectExists(model, set, name, &i) ? i : -1;
}
// A member is enabled when the low four bits are all clear; the higher bits play no part. One that
// does not exist counts as disabled.
bool QVModel_IsSubObjectEnabled(const QVModel* model, SubObjectType set, int index) {
    const u8* f = FlagOf(model, set, index);
    return f && (*f & 0x0F) == 0;
}
// Set bits disable, so enabling clears the mask's bits. Separate bits act as separate reasons to
// hide: flag 0x03 enabled with mask 0x01 becomes 0x02, and the member stays disabled.
void QVModel_EnableSubObject(QVModel* model, SubObjectType set, int index, bool enable, unsigned char mask) {
    u8* f = FlagOf(model, set, index);
    if (!f) return;
    *f = (u8)((*f & ~mask) | (enable ? 0 : mask));
    // Mesh flags decide which materials are in use, so the mask must follow each change.
    if (set == SOT_Mesh) QVModel_CalculateUnusedMaterialsMask(model);
}
// With enable true, the chosen member has the mask's bits cleared and the others have them set.
// With enable false it is the reverse: the chosen one is hidden and the rest lose those bits.
void QVModel_EnableOnlySubObject(QVModel* model, SubObjectType set, int index, bool enable, unsigned char mask) {
    int n = QVModel_GetNmbrOfSubObjects(model, set);
    for (int i = 0; i < n; i++) {
        u8* f = FlagOf(model, set, i);
        if (!f) return;
        *f = (u8)((*f & ~mask) | (enable != (i == index) ? mask : 0));
    }
    if (set == SOT_Mesh) QVModel_CalculateUnusedMaterialsMask(model);
}
// Models of other types report 0. The index is not checked, so it must name an existing
// sub-object.
unsigned char QVModel_GetSubObjectFlag(const QVModel* model, SubObjectType, int index) {
    return model->Type() == 2 ? QVModel_Inst(model)->pSubObjectFlags[index] : 0;
}
const QVVector3* QVModel_GetSubObjectOrigin(const QVModel* model, SubObjectType, int index) {
    return &model->pTemplate->pSubObjects[index].origin;
}
// Stores the pointer, so the matrix must outlive its use by the model. The index must be in range.
void QVModel_SetSubObjectLocalMatrix(QVModel* model, SubObjectType, int index, Matrix* m) {
    if (QVModel_HasBlock(model)) QVModel_Inst(model)->ppLocalMatrices[index] = m;
}

// ---- materials ---------------------------------------------------------------------------

int QVModel_GetNmbrOfMaterials(const QVModel* model) { return model->pTemplate->nmbrOfMaterials; }
// Type 2 models answer from the instance's table, which may hold overrides; others answer from the
// template, as does a call with templateOnly.
QVMaterial* QVModel_GetMaterial(const QVModel* model, int i, bool templateOnly) {
    if (model->Type() == 2 && !templateOnly) return QVModel_Inst(model)->ppMaterials[i];
    return model->pTemplate->ppMaterials[i];
}
// A null material puts the template's entry back. The cloth batches hold resolved material
// pointers, so they are looked up again afterwards.
void QVModel_SetMaterialOverride(QVModel* model, int i, QVMaterial* material) {
    if (!QVModel_HasBlock(model) || i < 0 || i >= model->pTemplate->nmbrOfMaterials) return;
    QVModel_Inst(model)->ppMaterials[i] = material ? material : model->pTemplate->ppMaterials[i];
    QVModel_UpdateClothMaterials(model);
}
// Returns the material that was in use, so that the caller can put it back. It is read before the
// override checks its index, so i must be below the material count.
QVMaterial* QVModel_SetMaterial(QVModel* model, int i, QVMaterial* material) {
    if (i < 0) return nullptr;
    QVMaterial* old = QVModel_GetMaterial(model, i, false);
    QVModel_SetMaterialOverride(model, i, material);
    return old;
}
// Counts the materials that have a chunk for this sub-object, which is where the offset is not 0.
int QVModel_GetNmbrOfSubObjectMaterials(const QVModel* model, SubObjectType, int s) {
    const QVModelTemplate* t = model->pTemplate;
    int n = 0;
    for (int m = 0; m < t->nmbrOfMaterials; m++)
        if (t->pMeshChunkOffsets[m * t->nmbrOfSubObjects + s]) n++;
    return n;
}
// Finds the k-th material used by the sub-object. k goes down only at materials with a chunk: if
// those are 0 and 3, k = 1 becomes 0 at material 0 and matches at material 3.
QVMaterial* QVModel_GetSubObjectMaterial(const QVModel* model, SubObjectType, int s, int k) {
    const QVModelTemplate* t = model->pTemplate;
    for (int m = 0; m < t->nmbrOfMaterials; m++)
        if (t->pMeshChunkOffsets[m * t->nmbrOfSubObjects + s] && k-- == 0) return QVModel_GetMaterial(model, m, false);
    return nullptr;
}
// A set bit marks a material that no enabled sub-object uses. With 3 materials of which just
// number 1 is used, the mask is 0b101, or 5. It has 16 bits, so materials from 16 on are never
// marked.
void QVModel_CalculateUnusedMaterialsMask(QVModel* model) {
    model->unusedMaterialsMask = 0;
    // Models of other types keep mask 0, with no material marked as unused.
    if (model->Type() != 2) return;
    const QVModelTemplate* t = model->pTemplate;
    for (int m = 0; m < t->nmbrOfMaterials && m < 16; m++) {
        bool used = false;
        for (int s = 0; s < t->nmbrOfSubObjects && !used; s++)
            used = (QVModel_Inst(model)->pSubObjectFlags[s] & 0x0F) == 0 && t->pMeshChunkOffsets[m * t->nmbrOfSubObjects + s];
        if (!used) model->unusedMaterialsMask |= (u16)(1u << m);
    }
}
void QVModel_SetupUnusedMaterialsMask(QVModel* model, const unsigned short* list) {
    model->unusedMaterialsMask = 0;
    // The count 0xFFFF stands for every sub-object: it clears the mask
    // without reading entries that the list does not hold.
    if (!list || list[0] == 0xFFFF) return;
    const QVModelTemplate* t = model->pTemplate;
    for (int m = 0; m < t->nmbrOfMaterials && m < 16; m++) {
        bool found = false;
        for (int s = 0; s < t->nmbrOfSubObjects && !found; s++)
            for (int k = 0; k < list[0]; k++)
                if ((list[1 + k] & 0x7FFF) == s) {
                    found = true;
                    break;
                }
        if (!found) model->unusedMaterialsMask |= (u16)(1u << m);
    }
}

// ---- cloth ----------------------------------------------------------------------------
// The model side of cloth: the container in the instance block, the set-up of
// its records and the hooks the cloth system is driven through.

ModelCloth* QVModel_GetCloth(const QVModel* model) { return QVModel_HasBlock(model) ? QVModel_Inst(model)->pCloth : nullptr; }
QVCloth* QVModel_GetClothSubObject(const QVModel* model, int i) {
    ModelCloth* c = QVModel_GetCloth(model);
    return c && i >= 0 && i < c->clothCount ? &c->pCloths[i] : nullptr;
}
void QVModel_UpdateCloth(QVModel* model) {
    if (ModelCloth* c = QVModel_GetCloth(model)) c->Update();
}
void QVModel_EnableClothUpdate(QVModel* model, bool on) {
    if (ModelCloth* c = QVModel_GetCloth(model)) c->updateEnabled = on;
}
// Resolves the batches from this model's materials into the template's table, so other models of
// the same template see the result as well.
void QVModel_UpdateClothMaterials(QVModel* model) {
    const CustomDataEntry* e = ClothEntry(model->pTemplate);
    if (!e || e->count <= 0 || QVCloth::clothCreateDisabled || !QVModel_HasBlock(model)) return;
    ResolveClothBatches(model->pTemplate, QVModel_Inst(model)->ppMaterials);
}
// Finds the slot in the flat table: with cloths of 2 and 3 batches, batch 2 of cloth 1 is slot 2 +
// 2 = 4. Indices out of range give null.
QVMaterial* QVModel_GetClothBatchMaterial(const QVModel* model, int cloth, int batch) {
    const QVModelTemplate* t = model->pTemplate;
    const CustomDataEntry* e = ClothEntry(t);
    if (!e || !t->ppClothBatchMaterials || cloth < 0 || cloth >= e->count || batch < 0 ||
        batch >= (int)ReadBE32(e->pCustomData + cloth * MDL_CLOTH_SIZE + MDL_CLOTH_BATCHES))
        return nullptr;
    return t->ppClothBatchMaterials[ClothBatchBase(e, cloth) + batch];
}

void QVModel_SetupCloth(QVModel* model) {
    ModelCloth* mc = QVModel_GetCloth(model);
    QVModelTemplate* t = model->pTemplate;
    // Runs before the tests below, so a model without cloths of its own still registers its
    // collision. QVModel_Destroy releases it.
    if (QVModel_HasBlock(model)) QVCloth::RegisterGlobalCollision(model);
    const CustomDataEntry* e = ClothEntry(t);
    // A model made while cloth creation is off keeps its space, but its
    // cloths have no descriptor and are passed over by update and draw.
    if (!mc || !e || e->count <= 0 || QVCloth::clothCreateDisabled) return;
    mc->lastDrawFrame = 0;
    mc->volume = t->volume;
    mc->reserved = 0;
    mc->updateEnabled = true;
    // The first resolve uses the template's materials; later overrides run it again with the
    // instance's table.
    ResolveClothBatches(t, t->ppMaterials);
    for (int i = 0; i < mc->clothCount; i++) {
        QVCloth& c = mc->pCloths[i];
        const u8* d = e->pCustomData + i * MDL_CLOTH_SIZE;
        // The model and descriptor are set before Init, Create and SetupCollision are called on
        // the cloth.
        c.pModel = model;
        c.pDescriptor = d;
        c.Init();
        // A count of 0 leaves the pointer null instead of making an empty allocation.
        const u32 nodes = ReadBE32(d + MDL_CLOTH_NODES), constraints = ReadBE32(d + MDL_CLOTH_CONSTRAINTS);
        c.pNodeList = nodes ? (ClothNode*)QVHeap_AllocAndZero((unsigned)(nodes * sizeof(ClothNode))) : nullptr;
        c.pConstraints =
            constraints ? (ClothConstraint*)QVHeap_AllocAndZero((unsigned)(constraints * sizeof(ClothConstraint))) : nullptr;
        // The file stores constraints as big-endian records of two integers and a float, so they
        // are converted one at a time. The loop is skipped when there is no array to fill.
        const u8* src = t->pTemplateData + ReadBE32(d + MDL_CLOTH_P_CONSTRAINTS);
        for (u32 k = 0; c.pConstraints && k < constraints; k++, src += MDL_CLOTH_CONSTRAINT_SIZE)
            c.pConstraints[k] = ClothConstraint{ReadBE32(src), ReadBE32(src + 4), ReadBEF32(src + 8)};
        // Create comes after the constraints have been read in, and collision is set up on the
        // finished cloth.
        c.Create();
        c.SetupCollision();
    }
}
