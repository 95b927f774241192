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
#include "qv/render/MdlFormat.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVDynamicBones.h"
#include "qv/render/QVGrass.h"
#include "qv/render/QVMaterial.h"

namespace {

struct ModelModule {
    QVModelTemplate* pTemplatesList = nullptr;
    QVModel* pDeathRow = nullptr;
    char lastError[256] = "";
};
ModelModule sModel;

const QVVector4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

size_t AlignUp(size_t v, size_t a) { return (v + a - 1) & ~(a - 1); }

bool Fits(u32 off, u64 len, u32 size) { return off <= size && len <= (u64)(size - off); }

// A NUL-terminated string at off inside the image.
bool StringAt(const u8* img, u32 size, u32 off) { return off != 0 && off < size && memchr(img + off, 0, size - off); }

bool IsPrefixed(const char* name, char letter) {
    return name && (name[0] == letter || name[0] == (letter - 'a' + 'A')) && name[1] == '_';
}

BoundingVolume ReadVolume(const u8* p) {
    BoundingVolume v;
    v.v1 = QVVector3(ReadBEF32(p), ReadBEF32(p + 4), ReadBEF32(p + 8), ReadBEF32(p + 12));
    v.v2 = QVVector3(ReadBEF32(p + 16), ReadBEF32(p + 20), ReadBEF32(p + 24), ReadBEF32(p + 28));
    return v;
}

int PositionStride(const SubObject& so) { return so.type ? MDG_SKIN_POSITION : MDG_RIGID_POSITION; }

// Checks one mesh chunk against the geometry image and the sub-object using it.
const char* CheckChunk(const u8* mdg, u32 mdgSize, u32 off, const SubObject& so) {
    if (off % 32 != 0) return "a mesh chunk is not on a 32-byte boundary";
    if (!Fits(off, MDG_CHUNK_HEADER_SIZE, mdgSize)) return "a mesh chunk lies outside the geometry";
    const u8* c = mdg + off;
    u32 dl = ReadBE32(c + MDG_C_DLSIZE), col = ReadBE32(c + MDG_C_COLOURSIZE);
    u32 pos = ReadBE32(c + MDG_C_POSITIONSIZE), tex = ReadBE32(c + MDG_C_TEXSIZE);
    if (dl % 32 != 0) return "a display-list size is not a multiple of 32";
    u64 body = (u64)MDG_CHUNK_HEADER_SIZE + dl + col + pos + tex;
    if (!Fits(off, body, mdgSize)) return "a mesh chunk's blocks run past the end of the geometry";
    int stride = PositionStride(so);
    if (so.type >= 4 && so.type <= 5 && so.blendshapePalette &&
        !Fits(off, body + (u64)(pos / stride) * MDG_BLEND_RECORD, mdgSize))
        return "a blend-shape block runs past the end of the geometry";
    u16 strips = ReadBE16(c + MDG_C_STRIPS), flags = ReadBE16(c + MDG_C_FLAGS);
    const u8* dlp = c + MDG_CHUNK_HEADER_SIZE;
    u32 at = 0;
    int vsize = 0;
    for (int k = 0; k < strips; k++) {
        if (at + 3 > dl) return "a display list is shorter than its strips";
        u8 cmd = dlp[at];
        if (cmd != MDG_CMD_STRIP9 && cmd != MDG_CMD_STRIP15) return "a display list holds an unknown command";
        int vs = Mdg_VertexSize(cmd, flags);
        if (k == 0) vsize = vs;
        if (vs != vsize) return "a display list mixes vertex layouts";
        u32 n = ReadBE16(dlp + at + 1);
        at += 3;
        if ((u64)n * vs > dl - at) return "a display list is shorter than its strips";
        for (u32 i = 0; i < n; i++, at += vs) {
            const u8* v = dlp + at;
            u32 pi = ReadBE16(v), ci = ReadBE16(v + vs - 4), ti = ReadBE16(v + vs - 2);
            if ((u64)(pi + 1) * stride > pos) return "a vertex names a missing position";
            if ((u64)(ci + 1) * MDG_COLOUR_SIZE > col) return "a vertex names a missing colour";
            if ((u64)(ti + 1) * MDG_TEXCOORD_SIZE > tex) return "a vertex names a missing texture coordinate";
        }
    }
    return nullptr;
}

// Checks the geometry of every mesh chunk and shadow record of a template.
const char* CheckGeometry(const QVModelTemplate* t, const u8* mdg, u32 mdgSize) {
    if (mdgSize < MDG_HEADER_SIZE) return "the geometry is shorter than its header";
    for (int m = 0; m < t->nmbrOfMaterials; m++)
        for (int s = 0; s < t->nmbrOfSubObjects; s++) {
            u32 off = t->pMeshChunkOffsets[m * t->nmbrOfSubObjects + s];
            if (off == 0) continue;
            if (const char* why = CheckChunk(mdg, mdgSize, off, t->pSubObjects[s])) return why;
        }
    if (const CustomDataEntry* e = t->FindCustomData(MDL_CDT_SHADOW)) {
        for (int i = 0; i < e->count; i++) {
            u32 rec = ReadBE32(e->pCustomData + i * MDL_SHADOWREF_SIZE + 4);
            if (!Fits(rec, MDG_SHADOW_RECORD_SIZE, mdgSize)) return "a shadow record lies outside the geometry";
            const u8* r = mdg + rec;
            u32 nv = ReadBE32(r), ne = ReadBE32(r + 4), vo = ReadBE32(r + 8), eo = ReadBE32(r + 12);
            if (!Fits(vo, (u64)nv * MDG_SHADOW_VERTEX_SIZE, mdgSize) || !Fits(eo, (u64)ne * MDG_SHADOW_EDGE_SIZE, mdgSize))
                return "a shadow record's arrays lie outside the geometry";
            for (u32 k = 0; k < ne * 4; k++)
                if (ReadBE32(mdg + eo + k * 4) >= nv) return "a shadow edge names a missing vertex";
        }
    }
    return nullptr;
}

// Checks one cloth descriptor: its arrays lie inside the file and every
// index in them names something that exists.
const char* CheckCloth(const u8* img, u32 size, const u8* d, int nMat) {
    struct Array {
        int count, ptr, record;
    } arrays[] = {{MDL_CLOTH_NODES, MDL_CLOTH_P_NODES, MDL_CLOTH_NODE_SIZE},
                  {MDL_CLOTH_VERTICES, MDL_CLOTH_P_VERTICES, MDL_CLOTH_VERTEX_SIZE},
                  {MDL_CLOTH_CONSTRAINTS, MDL_CLOTH_P_CONSTRAINTS, MDL_CLOTH_CONSTRAINT_SIZE},
                  {MDL_CLOTH_BATCHES, MDL_CLOTH_P_BATCHES, MDL_CLOTH_BATCH_SIZE},
                  {MDL_CLOTH_STRIPS, MDL_CLOTH_P_STRIPS, 4},
                  {MDL_CLOTH_TRIANGLES, MDL_CLOTH_P_TRIANGLES, 4}};
    for (const Array& a : arrays) {
        u32 n = ReadBE32(d + a.count), off = ReadBE32(d + a.ptr);
        if (n && (!off || !Fits(off, (u64)n * a.record, size))) return "a cloth's arrays lie outside the file";
    }
    if (!memchr(d + MDL_CLOTH_NAME, 0, MDL_CLOTH_NAME_SIZE)) return "a cloth's name is not terminated";
    if (ReadBE32(d + MDL_CLOTH_P_EXTRA) > size) return "a cloth's arrays lie outside the file";
    const u32 nodes = ReadBE32(d + MDL_CLOTH_NODES), verts = ReadBE32(d + MDL_CLOTH_VERTICES);
    const u32 strips = ReadBE32(d + MDL_CLOTH_STRIPS);
    const u8* c = img + ReadBE32(d + MDL_CLOTH_P_CONSTRAINTS);
    for (u32 k = 0; k < ReadBE32(d + MDL_CLOTH_CONSTRAINTS); k++)
        if (ReadBE32(c + k * MDL_CLOTH_CONSTRAINT_SIZE) >= nodes || ReadBE32(c + k * MDL_CLOTH_CONSTRAINT_SIZE + 4) >= nodes)
            return "a cloth constraint names a missing node";
    const u8* v = img + ReadBE32(d + MDL_CLOTH_P_VERTICES);
    for (u32 k = 0; k < verts; k++)
        if (ReadBE32(v + k * MDL_CLOTH_VERTEX_SIZE + 32) >= nodes) return "a cloth vertex names a missing node";
    const u8* st = img + ReadBE32(d + MDL_CLOTH_P_STRIPS);
    for (u32 k = 0; k < strips; k++)
        if (ReadBE32(st + k * 4) >= verts) return "a cloth strip names a missing vertex";
    const u8* tr = img + ReadBE32(d + MDL_CLOTH_P_TRIANGLES);
    for (u32 k = 0; k < ReadBE32(d + MDL_CLOTH_TRIANGLES); k++)
        if (ReadBE32(tr + k * 4) >= nodes) return "a cloth triangle names a missing node";
    const u8* b = img + ReadBE32(d + MDL_CLOTH_P_BATCHES);
    for (u32 k = 0; k < ReadBE32(d + MDL_CLOTH_BATCHES); k++) {
        const u8* r = b + k * MDL_CLOTH_BATCH_SIZE;
        s16 count = (s16)ReadBE16(r + MDL_CLOTH_BATCH_COUNT);
        if ((int)ReadBE32(r + MDL_CLOTH_BATCH_MATERIAL) >= nMat || ReadBE32(r + MDL_CLOTH_BATCH_MATERIAL) > 0x7FFF)
            return "a cloth batch names a missing material";
        if (count < 0 || (u64)ReadBE32(r + MDL_CLOTH_BATCH_FIRST) + count > strips)
            return "a cloth batch runs past its strip indices";
    }
    return nullptr;
}

// Reads the header and tables of a .mdl image into the template's side
// tables, checking every offset, count and size; the reason for a refusal.
const char* ReadTemplate(QVModelTemplate* t, const u8* img, u32 size) {
    int nSub = t->nmbrOfSubObjects, nMat = t->nmbrOfMaterials, nRef = t->nmbrOfRefPoints,
        nCD = t->nmbrOfCustomDataEntries;
    u32 pSub = ReadBE32(img + MDL_H_P_SUBOBJECTS), pMat = ReadBE32(img + MDL_H_P_MATERIALS);
    u32 pRef = ReadBE32(img + MDL_H_P_REFPOINTS), pCD = ReadBE32(img + MDL_H_P_CUSTOMDATA);
    u32 pChunks = ReadBE32(img + MDL_H_P_MESHCHUNKS);
    if ((nSub && (!pSub || !Fits(pSub, (u64)nSub * MDL_SUBOBJECT_SIZE, size))) ||
        (nMat && (!pMat || !Fits(pMat, (u64)nMat * 4, size))) || (nRef && (!pRef || !Fits(pRef, (u64)nRef * 4, size))) ||
        (nCD && (!pCD || !Fits(pCD, (u64)nCD * MDL_CUSTOMDATA_SIZE, size))) ||
        (nSub && nMat && (!pChunks || !Fits(pChunks, (u64)nSub * nMat * 4, size))))
        return "a table lies outside the file";
    t->volume = ReadVolume(img + MDL_H_VOLUME);
    for (int s = 0; s < nSub; s++) {
        const u8* r = img + pSub + s * MDL_SUBOBJECT_SIZE;
        SubObject& so = t->pSubObjects[s];
        so.volume = ReadVolume(r + MDL_SO_VOLUME);
        so.origin = QVVector3(ReadBEF32(r + MDL_SO_ORIGIN), ReadBEF32(r + MDL_SO_ORIGIN + 4),
                              ReadBEF32(r + MDL_SO_ORIGIN + 8), ReadBEF32(r + MDL_SO_ORIGIN + 12));
        u32 name = ReadBE32(r + MDL_SO_NAME), opt = ReadBE32(r + MDL_SO_OPTIONS);
        if ((name && !StringAt(img, size, name)) || (opt && !StringAt(img, size, opt)))
            return "a sub-object name lies outside the file";
        so.pName = name ? (const char*)img + name : "";
        so.pOptions = opt ? (const char*)img + opt : nullptr;
        so.type = r[MDL_SO_TYPE];
        so.boneCount = r[MDL_SO_BONECOUNT];
        so.matrixIndex = (s16)ReadBE16(r + MDL_SO_MATRIXINDEX);
        so.content = ReadBE16(r + MDL_SO_CONTENT);
        so.blendshapePalette = ReadBE16(r + MDL_SO_BLENDPALETTE);
        if (so.matrixIndex < -1) return "a sub-object names a negative node";
    }
    for (int m = 0; m < nMat; m++)
        if (!StringAt(img, size, ReadBE32(img + pMat + m * 4))) return "a material name lies outside the file";
    for (int i = 0; i < nRef; i++) {
        u32 off = ReadBE32(img + pRef + i * 4);
        if (!off || !Fits(off, MDL_REFPOINT_SIZE, size)) return "a reference point lies outside the file";
        const u8* r = img + off;
        RefPoint& rp = t->pRefPoints[i];
        t->ppRefPoints[i] = &rp;
        u32 name = ReadBE32(r + MDL_RP_NAME);
        if (!StringAt(img, size, name)) return "a reference-point name lies outside the file";
        rp.position = QVVector4(ReadBEF32(r), ReadBEF32(r + 4), ReadBEF32(r + 8), ReadBEF32(r + 12));
        rp.pName = (const char*)img + name;
        rp.matrixIndex1 = (s8)r[MDL_RP_MATRIX1];
        rp.matrixIndex2 = (s8)r[MDL_RP_MATRIX2];
        rp.type = r[MDL_RP_TYPE];
        rp.customer = r[MDL_RP_CUSTOMER];
        rp.weight = ReadBEF32(r + MDL_RP_WEIGHT);
        rp.materialIndex = (s16)ReadBE16(r + MDL_RP_MATERIAL);
        rp.reserved = (s16)ReadBE16(r + MDL_RP_RESERVED);
        rp.orientation = Matrix::identity;
        u32 end = MDL_REFPOINT_SIZE;
        if (rp.type) {
            if (!Fits(off, end + MDL_RP_ORIENTATION_SIZE, size)) return "a reference point lies outside the file";
            float* f = &rp.orientation.row[0].x;
            for (int k = 0; k < 16; k++) f[k] = ReadBEF32(r + MDL_RP_ORIENTATION + k * 4);
            end += MDL_RP_ORIENTATION_SIZE;
        }
        rp.size = 0.0f;
        if (IsPrefixed(rp.pName, 'b')) {
            if (!Fits(off, end + MDL_RP_PARTICLE_SIZE, size)) return "a reference point lies outside the file";
            rp.size = ReadBEF32(r + end);
            if (rp.materialIndex < 0 || rp.materialIndex >= nMat) return "a model particle names a missing material";
        }
    }
    bool clothSeen = false;
    for (int i = 0; i < nCD; i++) {
        const u8* r = img + pCD + i * MDL_CUSTOMDATA_SIZE;
        CustomDataEntry& e = t->pCustomDataEntries[i];
        e.type = ReadBE16(r + MDL_CD_TYPE);
        e.offset = ReadBE32(r + MDL_CD_DATA);
        e.count = (s32)ReadBE32(r + MDL_CD_COUNT);
        e.extra = (s32)ReadBE32(r + MDL_CD_EXTRA);
        if (e.offset > size) return "custom data lies outside the file";
        e.pCustomData = e.offset ? img + e.offset : nullptr;
        u64 rec = e.type == MDL_CDT_CLOTH ? MDL_CLOTH_SIZE
                  : e.type == MDL_CDT_DYNAMICBONES ? MDL_DYNBONE_SIZE
                  : e.type == MDL_CDT_SHADOW ? MDL_SHADOWREF_SIZE
                  : e.type == MDL_CDT_CLOTHHULL ? MDL_CLOTHHULL_SIZE : 0;
        if (e.count < 0) return "a custom-data count is negative";
        if (rec && e.count && (!e.offset || !Fits(e.offset, rec * e.count, size)))
            return "custom data lies outside the file";
        if (e.type == MDL_CDT_SHADOW)
            for (int k = 0; k < e.count; k++) {
                u32 name = ReadBE32(e.pCustomData + k * MDL_SHADOWREF_SIZE);
                if (name && !StringAt(img, size, name)) return "a shadow sub-object name lies outside the file";
            }
        if (e.type == MDL_CDT_CLOTH && !clothSeen) {
            clothSeen = true;  // only the first entry of a type is used
            for (int k = 0; k < e.count; k++)
                if (const char* why = CheckCloth(img, size, e.pCustomData + k * MDL_CLOTH_SIZE, nMat)) return why;
        }
        if (e.type == MDL_CDT_CLOTHCOLLISION && (e.extra < 0 || (s64)e.extra + e.count > nRef))
            return "cloth collision points lie outside the reference points";
    }
    for (int k = 0; k < nSub * nMat; k++) t->pMeshChunkOffsets[k] = ReadBE32(img + pChunks + k * 4);
    return nullptr;
}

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
    auto refuse = [&](const char* file, const char* why) {
        QVString_CopySafe(sModel.lastError, Str_Printf("%s refused: %s", file, why), sizeof sModel.lastError);
        OSReport("Model: %s\n", sModel.lastError);
        QVArchive_FreeBuffer(img);
        return (QVModelTemplate*)nullptr;
    };
    if (size < MDL_HEADER_SIZE) return refuse(path, "shorter than its header");
    int nSub = (s16)ReadBE16(img + MDL_H_SUBOBJECTS), nMat = (s16)ReadBE16(img + MDL_H_MATERIALS);
    int nRef = (s16)ReadBE16(img + MDL_H_REFPOINTS), nCD = (s16)ReadBE16(img + MDL_H_CUSTOMDATA);
    if (nSub < 0 || nMat < 0 || nRef < 0 || nCD < 0) return refuse(path, "a negative count");
    // The records the counts promise (and the chunk table of every material
    // and sub-object) lie in the file: checked before the host tables they
    // size are made.
    if ((u64)nSub * MDL_SUBOBJECT_SIZE + (u64)nRef * MDL_REFPOINT_SIZE + (u64)nCD * MDL_CUSTOMDATA_SIZE +
            (u64)nSub * nMat * 4 > (u64)size)
        return refuse(path, "counts larger than the file");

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
    u8* mem = (u8*)QVHeap_AllocAndZero((unsigned)at);
    if (!mem) {
        QVArchive_FreeBuffer(img);
        return nullptr;
    }
    QVModelTemplate* t = new (mem) QVModelTemplate();
    t->pSubObjects = new (mem + oSub) SubObject[nSub];
    t->pRefPoints = new (mem + oRef) RefPoint[nRef];
    t->ppRefPoints = (RefPoint**)(mem + oRefPtr);
    t->ppMaterials = (QVMaterial**)(mem + oMat);
    t->pCustomDataEntries = (CustomDataEntry*)(mem + oCD);
    t->pMeshChunkOffsets = (u32*)(mem + oChunks);
    t->pTemplateData = img;
    t->mdlSize = size;
    t->templateDataSize = size;
    t->nmbrOfSubObjects = nSub;
    t->nmbrOfMaterials = nMat;
    t->nmbrOfRefPoints = nRef;
    t->nmbrOfCustomDataEntries = nCD;
    t->nmbrOfAnimNodes = (s16)ReadBE16(img + MDL_H_ANIMNODES);
    t->nmbrOfMeshChunks = (s16)ReadBE16(img + MDL_H_MESHCHUNKS);
    if (const char* why = ReadTemplate(t, img, (u32)size)) {
        t->pTemplateData = nullptr;
        QVHeap::FreeFromAnyHeap(t, __FILE__, __LINE__);
        return refuse(path, why);
    }

    // The geometry goes to MEM2 unless the model is animated.
    QVHeap* mem2 = animName ? nullptr : QVHeap::Mem2OfCurrentPair();
    if (mem2) mem2->Push();
    if (flags & 0x200) {
        QVModel_StripGrassNormals(t, name);
    } else {
        QVString_CopySafe(path, Str_Printf("%s.mdg", name), sizeof path);
        int gsize = 0;
        t->pGuts = (u8*)QVArchive_Load(path, &gsize, nullptr, -1);
        if (t->pGuts) t->templateDataSize = gsize;
    }
    if (mem2) QVHeap::Pop();
    if (t->pGuts) {
        if (const char* why = CheckGeometry(t, t->pGuts, (u32)t->templateDataSize)) {
            QVString_CopySafe(sModel.lastError, Str_Printf("%s.mdg refused: %s", name, why), sizeof sModel.lastError);
            OSReport("Model: %s\n", sModel.lastError);
            FreeTemplate(t);
            return nullptr;
        }
    }
    return t;
}

}  // namespace

CustomDataEntry* QVModelTemplate::FindCustomData(int type) const {
    for (int i = 0; i < nmbrOfCustomDataEntries; i++)
        if (pCustomDataEntries[i].type == type) return &pCustomDataEntries[i];
    return nullptr;
}

void QVModel_UnpackTemplatePlatformSpecific(QVModelTemplate*) {}
void QVModel_InitModule() { QVModel_InitModulePlatformSpecific(); }
void QVModel_DeinitModule() {
    for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
}
const char* QVModel_GetLastLoadError() { return sModel.lastError; }
QVModelTemplate* QVModel_GetTemplateList() { return sModel.pTemplatesList; }
QVModel* QVModel_GetDeathRow() { return sModel.pDeathRow; }

bool QVModel_IsAvailable(const char* name) {
    for (QVModelTemplate* t = sModel.pTemplatesList; t; t = t->pNext)
        if (Str_CompareIgnoreCase(t->name, name) == 0 && t->IsResourceAvailable()) return true;
    return false;
}

void QVModel_StripGrassNormals(QVModelTemplate* t, const char* name) {
    QVHeap::ActivateTempMemOverride();
    int size = 0;
    u8* old = (u8*)QVArchive_Load(Str_Printf("%s.mdg", name), &size, nullptr, -1);
    QVHeap::DeactivateTempMemOverride();
    if (!old) return;
    // The chunks of the old file, in file order, checked before they are read.
    const char* why = CheckGeometry(t, old, (u32)size);
    u32 oldAt = MDG_HEADER_SIZE, total = MDG_HEADER_SIZE;
    for (int c = 0; !why && c < t->nmbrOfMeshChunks; c++) {
        if (!Fits(oldAt, MDG_CHUNK_HEADER_SIZE, (u32)size)) {
            why = "a mesh chunk lies outside the geometry";
            break;
        }
        const u8* ch = old + oldAt;
        u32 dl = ReadBE32(ch + MDG_C_DLSIZE);
        u32 blocks = ReadBE32(ch + MDG_C_COLOURSIZE) + ReadBE32(ch + MDG_C_POSITIONSIZE) + ReadBE32(ch + MDG_C_TEXSIZE);
        if (dl % 32 || !Fits(oldAt, (u64)MDG_CHUNK_HEADER_SIZE + dl + blocks, (u32)size) ||
            (ch[MDG_CHUNK_HEADER_SIZE] == MDG_CMD_STRIP15 && ReadBE16(ch + MDG_C_STRIPS))) {
            why = "a grass chunk is damaged or has 15-byte vertices";
            break;
        }
        const u8* p = ch + MDG_CHUNK_HEADER_SIZE;
        u32 at = 0, stripBytes = 0;
        for (int k = 0; k < ReadBE16(ch + MDG_C_STRIPS); k++) {
            if (at + 3 > dl) {
                why = "a display list is shorter than its strips";
                break;
            }
            u32 n = ReadBE16(p + at + 1);
            if ((u64)n * MDG_VERTEX9 > dl - at - 3) {
                why = "a display list is shorter than its strips";
                break;
            }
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
    u8* out = (u8*)QVHeap_AllocAndZero(total);
    if (!out) {
        QVArchive_FreeBuffer(old);
        return;
    }
    memcpy(out, old, MDG_HEADER_SIZE);
    oldAt = MDG_HEADER_SIZE;
    u32 newAt = MDG_HEADER_SIZE;
    const int nSub = t->nmbrOfSubObjects;
    bool* moved = new bool[(size_t)nSub * t->nmbrOfMaterials + 1]();
    for (int c = 0; c < t->nmbrOfMeshChunks; c++) {
        const u8* ch = old + oldAt;
        u32 dl = ReadBE32(ch + MDG_C_DLSIZE);
        u32 col = ReadBE32(ch + MDG_C_COLOURSIZE), pos = ReadBE32(ch + MDG_C_POSITIONSIZE), tex = ReadBE32(ch + MDG_C_TEXSIZE);
        for (int s = 0; s < nSub; s++)
            for (int m = 0; m < t->nmbrOfMaterials; m++) {
                int k = m * nSub + s;
                if (!moved[k] && t->pMeshChunkOffsets[k] == oldAt) {
                    t->pMeshChunkOffsets[k] = newAt;
                    moved[k] = true;
                    break;
                }
            }
        u8* nc = out + newAt;
        memcpy(nc, ch, MDG_CHUNK_HEADER_SIZE);
        WriteBE16(nc + MDG_C_FLAGS, ReadBE16(ch + MDG_C_FLAGS) | MDG_FLAG_NORMALS_STRIPPED);
        const u8* src = ch + MDG_CHUNK_HEADER_SIZE;
        u8* dst = nc + MDG_CHUNK_HEADER_SIZE;
        for (int k = 0; k < ReadBE16(ch + MDG_C_STRIPS); k++) {
            u32 n = ReadBE16(src + 1);
            memcpy(dst, src, 3);
            src += 3;
            dst += 3;
            for (u32 i = 0; i < n; i++, src += MDG_VERTEX9, dst += 6) {
                memcpy(dst, src, 2);
                memcpy(dst + 2, src + 5, 2);
                memcpy(dst + 4, src + 7, 2);
            }
        }
        u32 newDl = (u32)AlignUp((size_t)(dst - (nc + MDG_CHUNK_HEADER_SIZE)), 32);
        WriteBE32(nc + MDG_C_DLSIZE, newDl);
        memcpy(nc + MDG_CHUNK_HEADER_SIZE + newDl, ch + MDG_CHUNK_HEADER_SIZE + dl, col + pos + tex);
        newAt = (u32)AlignUp(newAt + MDG_CHUNK_HEADER_SIZE + newDl + col + pos + tex, 32);
        oldAt = (u32)AlignUp(oldAt + MDG_CHUNK_HEADER_SIZE + dl + col + pos + tex, 32);
    }
    // Entries that named no chunk of the walk are dropped rather than left
    // pointing into the old layout.
    for (int k = 0; k < nSub * t->nmbrOfMaterials; k++)
        if (!moved[k]) t->pMeshChunkOffsets[k] = 0;
    delete[] moved;
    DCFlushRange(out, total);
    QVArchive_FreeBuffer(old);
    t->pGuts = out;
    t->templateDataSize = (int)total;
}

// ---- instances -----------------------------------------------------------------

namespace {

QVModelInstance* Inst(const QVModel* m) { return (QVModelInstance*)m; }
bool HasBlock(const QVModel* m) { return m && (m->Type() == 1 || m->Type() == 2); }

int ShadowCount(const QVModel* m) {
    const CustomDataEntry* e = m->pTemplate->pShadowEntry;
    return e ? e->count : 0;
}

// The cloth descriptors of a template (its first type-2 entry), or null.
const CustomDataEntry* ClothEntry(const QVModelTemplate* t) { return t->FindCustomData(MDL_CDT_CLOTH); }

// Batches of the cloth descriptors before descriptor `cloth`, and of all when
// cloth is the count.
int ClothBatchBase(const CustomDataEntry* e, int cloth) {
    int n = 0;
    for (int i = 0; i < cloth && i < e->count; i++) n += (int)ReadBE32(e->pCustomData + i * MDL_CLOTH_SIZE + MDL_CLOTH_BATCHES);
    return n;
}

// Every batch slot of every cloth gets the material its index names in `table`.
void ResolveClothBatches(QVModelTemplate* t, QVMaterial** table) {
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

void ReleaseTemplate(QVModelTemplate* t) {
    if (--t->referenceCount > 0) return;
    for (int m = 0; m < t->nmbrOfMaterials; m++) QVMaterial_Destroy(t->ppMaterials[m]);
    if (t->pPrev) t->pPrev->pNext = t->pNext;
    else sModel.pTemplatesList = t->pNext;
    if (t->pNext) t->pNext->pPrev = t->pPrev;
    if (t->pGrassModelData) QVGrass_DestroyGrassData(t);
    FreeTemplate(t);
}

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
        const char* mname = (const char*)t->pTemplateData + ReadBE32(t->pTemplateData +
                                                                     ReadBE32(t->pTemplateData + MDL_H_P_MATERIALS) + m * 4);
        t->ppMaterials[m] = QVMaterial_Create(mname);
        const char* sub = nullptr;
        if (!t->bHasGrassEffect && t->ppMaterials[m]) {
            const char* effect = QVMaterial_GetEffectType(t->ppMaterials[m], &sub);
            if (effect && Str_CompareIgnoreCase(effect, "grass") == 0 && QVGrass_GetGrassTypeId(sub) >= 0)
                t->bHasGrassEffect = true;
        }
    }
    if (const CustomDataEntry* e = ClothEntry(t)) {
        const int batches = ClothBatchBase(e, e->count);
        if (batches > 0) t->ppClothBatchMaterials = (QVMaterial**)QVHeap_AllocAndZero((unsigned)(batches * sizeof(QVMaterial*)));
    }
    QVModel_UnpackTemplatePlatformSpecific(t);
    t->referenceCount = 1;
    t->InitialiseResource();
    t->pNext = sModel.pTemplatesList;
    if (t->pNext) t->pNext->pPrev = t;
    sModel.pTemplatesList = t;
    for (int i = 0; i < t->nmbrOfRefPoints; i++) {
        if (IsPrefixed(t->pRefPoints[i].pName, 'b')) {
            if (!t->modelParticleCount) t->ppModelParticles = &t->ppRefPoints[i];
            t->modelParticleCount++;
        }
    }
    return t;
}

void FixUpBlendShapes(QVModelInstance* mi) {
    const QVModelTemplate* t = mi->pTemplate;
    AnimationTemplate* at = mi->pAnimation->GetTemplate();
    if (!at) return;
    for (int s = 0; s < t->nmbrOfSubObjects; s++) {
        if (!t->pSubObjects[s].blendshapePalette) continue;
        for (int b = 0; b < at->nmbrOfBlendShapes && b < 0xFF; b++)
            if (Str_CompareIgnoreCase(at->pBlendShapes[b].pName, t->pSubObjects[s].pName) == 0) {
                mi->pBlendShapeMap[s] = (u8)b;
                break;
            }
    }
}

}  // namespace

QVModel* QVModel_Create(const char* name, const char* animName, int flags, QVModelSLW* storage) {
    if (!name) return nullptr;
    QVModelTemplate* t = FindOrLoadTemplate(name, animName, flags);
    if (!t) return nullptr;
    const int type = flags & 7;
    if (type == 0 || type > 2) {
        QVModel* m = storage ? (QVModel*)storage : (QVModel*)QVHeap_AllocAndZero(sizeof(QVModel));
        memset((void*)m, 0, sizeof(QVModel));
        m->flags = QVMF_LocalToWorldIdentity | (storage ? 0 : QVMF_OwnInstance);
        m->pTemplate = t;
        if (t->bHasGrassEffect) QVGrass_AddModel(m);
        return m;
    }
    const int nSub = t->nmbrOfSubObjects, nMat = t->nmbrOfMaterials;
    t->pShadowEntry = t->FindCustomData(MDL_CDT_SHADOW);
    const int nShadow = t->pShadowEntry ? t->pShadowEntry->count : 0;
    size_t at = AlignUp(sizeof(QVModelInstance), 16);
    size_t oLocal = at;
    at += nSub * sizeof(Matrix*);
    size_t oMat = at;
    if (flags & 0x40) at += nMat * sizeof(QVMaterial*);
    size_t oFlags = at;
    at += nSub + nShadow + nSub;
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
    mi->flags |= QVMF_TrivialRejection | QVMF_LocalToWorldIdentity;
    if (flags & 0x40) {
        mi->ppMaterials = (QVMaterial**)(mem + oMat);
        memcpy(mi->ppMaterials, t->ppMaterials, nMat * sizeof(QVMaterial*));
    }
    if (animName) {
        mi->pAnimation = Animation::Create(animName, flags & 0x80);
        if (mi->pAnimation) {
            mi->flags |= QVMF_OwnsAnimation;
            FixUpBlendShapes(mi);
        }
    }
    mi->flags |= QVMF_AllSimple | QVMF_AllPrelit | QVMF_StdMatsUsed;
    bool simple = !mi->pAnimation;
    for (int s = 0; s < nSub; s++)
        if (t->pSubObjects[s].matrixIndex != -1) simple = false;
    if (!simple) mi->flags &= ~QVMF_AllSimple;
    if (!(flags & 0x100)) QVModel_SetupCloth(mi);
    if (mi->pCloth) gClothManager.AddModel(mi);
    gDynamicBones.AddModel(mi);
    if (t->bHasGrassEffect) QVGrass_AddModel(mi);
    mi->flags |= QVMF_OwnInstance;
    for (int s = 0; s < nSub; s++) {
        const char* n = t->pSubObjects[s].pName;
        if (IsPrefixed(n, 'c')) mi->pSubObjectFlags[s] = (u8)((mi->pSubObjectFlags[s] | 0x4F) & ~0x02);
    }
    QVModel_CalculateUnusedMaterialsMask(mi);
    return mi;
}

void QVModel_Destroy(QVModel* model) {
    if (!model) return;
    QV_ASSERT(model->ToBeDestroyed() == 0, "model %s destroyed twice", model->pTemplate->name);
    model->flags = (u16)((model->flags & ~QVMF_ToBeDestroyedMask) | (3 << QVMF_ToBeDestroyedShift));
    model->pDeathRowNext = sModel.pDeathRow;
    sModel.pDeathRow = model;
    if (HasBlock(model) && (model->flags & QVMF_OwnsAnimation)) {
        if (Inst(model)->pAnimation) Inst(model)->pAnimation->Destroy();
        Inst(model)->pAnimation = nullptr;
        model->flags &= ~QVMF_OwnsAnimation;
    }
    if (model->pTemplate->bHasGrassEffect) QVGrass_RemoveModel(model);
    gClothManager.RemoveModel(model);
    if (model->Type() >= 2 && HasBlock(model))
        if (ModelCloth* cloth = Inst(model)->pCloth)
            for (int i = 0; i < cloth->clothCount; i++) cloth->pCloths[i].Deinit();
    gDynamicBones.RemoveModel(model);
}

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
        ReleaseTemplate(m->pTemplate);
        if (m->flags & QVMF_OwnInstance) QVHeap::FreeFromAnyHeap(m, __FILE__, __LINE__);
    }
}

// ---- queries and setters ------------------------------------------------------------

const char* QVModel_GetName(const QVModel* model) { return model->pTemplate->name; }
Animation* QVModel_GetAnimation(const QVModel* model) { return HasBlock(model) ? Inst(model)->pAnimation : nullptr; }

BoundingVolume* QVModel_GetBoundingVolume(const QVModel* model, SubObjectType, int index) {
    if (!model) return nullptr;
    QVModelTemplate* t = model->pTemplate;
    if (index < 0) return &t->volume;
    return index < t->nmbrOfSubObjects ? &t->pSubObjects[index].volume : nullptr;
}

const Matrix* QVModel_GetWorldMatrix(const QVModel* model) {
    return HasBlock(model) ? &Inst(model)->world : &Matrix::identity;
}
Matrix* QVModel_GetWorldMatrix(QVModel* model) {
    return HasBlock(model) ? &Inst(model)->world : const_cast<Matrix*>(&Matrix::identity);
}
void QVModel_SetWorldMatrix(QVModel* model, const Matrix& matrix) {
    if (!HasBlock(model)) return;
    Inst(model)->world = matrix;
    model->flags &= ~QVMF_LocalToWorldIdentity;
}
const QVVector3* QVModel_GetPosition(const QVModel* model) { return &Inst(model)->world.row[3]; }
void QVModel_SetPosition(QVModel* model, const QVVector3& p) {
    if (!HasBlock(model)) return;
    Inst(model)->world.SetTranslation(p);
    model->flags &= ~QVMF_LocalToWorldIdentity;
}
void QVModel_SetRotation(QVModel* model, const QVVector3& angles) {
    if (!HasBlock(model)) return;
    Matrix m = Inst(model)->world;
    m.SetRotationPYR(angles);
    Inst(model)->world = m;
    model->flags &= ~QVMF_LocalToWorldIdentity;
}
bool QVModel_IsAtIdentity(const QVModel* model) { return (model->flags & QVMF_LocalToWorldIdentity) != 0; }
const QVVector4* QVModel_GetColor(const QVModel* model) { return HasBlock(model) ? &Inst(model)->colour : &kWhite; }
void QVModel_SetColor(QVModel* model, const QVVector4& c) {
    if (HasBlock(model)) Inst(model)->colour = c;
}
void QVModel_SetAlpha(QVModel* model, float a) {
    if (HasBlock(model)) Inst(model)->colour.w = a;
}
void QVModel_EnableScissoring(QVModel* model, bool on) {
    if (on) model->flags |= QVMF_Scissoring;
    else model->flags &= ~QVMF_Scissoring;
}
void QVModel_CalculateCentre(const QVModel* model, QVVector3* out) {
    const BoundingVolume& v = model->pTemplate->volume;
    QVVector3 c = v.v1 + v.v2 * 0.5f;
    if (HasBlock(model)) c += Inst(model)->world.row[3];
    out->x = c.x;
    out->y = c.y;
    out->z = c.z;
}

int QVModel_GetNmbrOfRefPoints(const QVModel* model) { return model ? model->pTemplate->nmbrOfRefPoints : 0; }
bool QVModel_RefPointExists(const QVModel* model, const char* name, int* index) {
    if (!name) return false;
    int i = QVModel_GetRefPointIndex(model, name);
    if (index) *index = i;
    return i >= 0;
}
int QVModel_GetRefPointIndex(const QVModel* model, const char* name) {
    if (!model || !name) return -1;
    const QVModelTemplate* t = model->pTemplate;
    for (int i = 0; i < t->nmbrOfRefPoints; i++)
        if (Str_CompareIgnoreCase(t->pRefPoints[i].pName, name) == 0) return i;
    return -1;
}
const char* QVModel_GetRefPointName(const QVModel* model, int i) { return model->pTemplate->pRefPoints[i].pName; }
float QVModel_GetRefPointRadius(const QVModel* model, int i) { return model->pTemplate->pRefPoints[i].position.w; }
int QVModel_GetRefPointType(const QVModel* model, int i) { return model->pTemplate->pRefPoints[i].type; }
const RefPoint* QVModel_GetRefPointData(const QVModel* model, int i) { return &model->pTemplate->pRefPoints[i]; }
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
    if (!HasBlock(model)) return nullptr;
    const int nSub = model->pTemplate->nmbrOfSubObjects;
    if (set == SOT_Mesh) return index >= 0 && index < nSub ? &Inst(model)->pSubObjectFlags[index] : nullptr;
    if (set == SOT_Shadow)
        return index >= 0 && index < ShadowCount(model) ? &Inst(model)->pSubObjectFlags[nSub + index] : nullptr;
    if (set == SOT_Cloth) {
        const ModelCloth* c = Inst(model)->pCloth;
        return c && index >= 0 && index < c->clothCount ? &c->pCloths[index].clothFlags : nullptr;
    }
    return nullptr;
}

int ClothCount(const QVModel* model) {
    const ModelCloth* c = HasBlock(model) ? Inst(model)->pCloth : nullptr;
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
        u32 off = ReadBE32(t->pShadowEntry->pCustomData + i * MDL_SHADOWREF_SIZE);
        return off ? (const char*)t->pTemplateData + off : "";
    }
    if (set == SOT_Cloth && i >= 0 && i < ClothCount(model)) return Inst(model)->pCloth->pCloths[i].GetName();
    return nullptr;
}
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
bool QVModel_IsSubObjectEnabled(const QVModel* model, SubObjectType set, int index) {
    const u8* f = FlagOf(model, set, index);
    return f && (*f & 0x0F) == 0;
}
void QVModel_EnableSubObject(QVModel* model, SubObjectType set, int index, bool enable, unsigned char mask) {
    u8* f = FlagOf(model, set, index);
    if (!f) return;
    *f = (u8)((*f & ~mask) | (enable ? 0 : mask));
    if (set == SOT_Mesh) QVModel_CalculateUnusedMaterialsMask(model);
}
void QVModel_EnableOnlySubObject(QVModel* model, SubObjectType set, int index, bool enable, unsigned char mask) {
    int n = QVModel_GetNmbrOfSubObjects(model, set);
    for (int i = 0; i < n; i++) {
        u8* f = FlagOf(model, set, i);
        if (!f) return;
        *f = (u8)((*f & ~mask) | (enable != (i == index) ? mask : 0));
    }
    if (set == SOT_Mesh) QVModel_CalculateUnusedMaterialsMask(model);
}
unsigned char QVModel_GetSubObjectFlag(const QVModel* model, SubObjectType, int index) {
    return model->Type() == 2 ? Inst(model)->pSubObjectFlags[index] : 0;
}
const QVVector3* QVModel_GetSubObjectOrigin(const QVModel* model, SubObjectType, int index) {
    return &model->pTemplate->pSubObjects[index].origin;
}
void QVModel_SetSubObjectLocalMatrix(QVModel* model, SubObjectType, int index, Matrix* m) {
    if (HasBlock(model)) Inst(model)->ppLocalMatrices[index] = m;
}

// ---- materials ---------------------------------------------------------------------------

int QVModel_GetNmbrOfMaterials(const QVModel* model) { return model->pTemplate->nmbrOfMaterials; }
QVMaterial* QVModel_GetMaterial(const QVModel* model, int i, bool templateOnly) {
    if (model->Type() == 2 && !templateOnly) return Inst(model)->ppMaterials[i];
    return model->pTemplate->ppMaterials[i];
}
void QVModel_SetMaterialOverride(QVModel* model, int i, QVMaterial* material) {
    if (!HasBlock(model) || i < 0 || i >= model->pTemplate->nmbrOfMaterials) return;
    Inst(model)->ppMaterials[i] = material ? material : model->pTemplate->ppMaterials[i];
    QVModel_UpdateClothMaterials(model);
}
QVMaterial* QVModel_SetMaterial(QVModel* model, int i, QVMaterial* material) {
    if (i < 0) return nullptr;
    QVMaterial* old = QVModel_GetMaterial(model, i, false);
    QVModel_SetMaterialOverride(model, i, material);
    return old;
}
int QVModel_GetNmbrOfSubObjectMaterials(const QVModel* model, SubObjectType, int s) {
    const QVModelTemplate* t = model->pTemplate;
    int n = 0;
    for (int m = 0; m < t->nmbrOfMaterials; m++)
        if (t->pMeshChunkOffsets[m * t->nmbrOfSubObjects + s]) n++;
    return n;
}
QVMaterial* QVModel_GetSubObjectMaterial(const QVModel* model, SubObjectType, int s, int k) {
    const QVModelTemplate* t = model->pTemplate;
    for (int m = 0; m < t->nmbrOfMaterials; m++)
        if (t->pMeshChunkOffsets[m * t->nmbrOfSubObjects + s] && k-- == 0) return QVModel_GetMaterial(model, m, false);
    return nullptr;
}
void QVModel_CalculateUnusedMaterialsMask(QVModel* model) {
    model->unusedMaterialsMask = 0;
    if (model->Type() != 2) return;
    const QVModelTemplate* t = model->pTemplate;
    for (int m = 0; m < t->nmbrOfMaterials && m < 16; m++) {
        bool used = false;
        for (int s = 0; s < t->nmbrOfSubObjects && !used; s++)
            used = (Inst(model)->pSubObjectFlags[s] & 0x0F) == 0 && t->pMeshChunkOffsets[m * t->nmbrOfSubObjects + s];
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

ModelCloth* QVModel_GetCloth(const QVModel* model) { return HasBlock(model) ? Inst(model)->pCloth : nullptr; }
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
void QVModel_UpdateClothMaterials(QVModel* model) {
    const CustomDataEntry* e = ClothEntry(model->pTemplate);
    if (!e || e->count <= 0 || QVCloth::clothCreateDisabled || !HasBlock(model)) return;
    ResolveClothBatches(model->pTemplate, Inst(model)->ppMaterials);
}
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
    const CustomDataEntry* e = ClothEntry(t);
    if (!mc || !e || e->count <= 0 || QVCloth::clothCreateDisabled) return;
    mc->lastDrawFrame = 0;
    mc->volume = t->volume;
    mc->reserved = 0;
    mc->updateEnabled = true;
    const CustomDataEntry* hulls = t->FindCustomData(MDL_CDT_CLOTHHULL);
    for (int i = 0; i < mc->clothCount; i++) {
        QVCloth& c = mc->pCloths[i];
        const u8* d = e->pCustomData + i * MDL_CLOTH_SIZE;
        c.pModel = model;
        c.pDescriptor = d;
        c.Init();
        const u32 nodes = ReadBE32(d + MDL_CLOTH_NODES), constraints = ReadBE32(d + MDL_CLOTH_CONSTRAINTS);
        c.pNodeList = nodes ? (ClothNode*)QVHeap_AllocAndZero((unsigned)(nodes * sizeof(ClothNode))) : nullptr;
        c.pConstraints =
            constraints ? (ClothConstraint*)QVHeap_AllocAndZero((unsigned)(constraints * sizeof(ClothConstraint))) : nullptr;
        const u8* src = t->pTemplateData + ReadBE32(d + MDL_CLOTH_P_CONSTRAINTS);
        for (u32 k = 0; c.pConstraints && k < constraints; k++, src += MDL_CLOTH_CONSTRAINT_SIZE)
            c.pConstraints[k] = ClothConstraint{ReadBE32(src), ReadBE32(src + 4), ReadBEF32(src + 8)};
        c.Create();
        if (hulls) {
            c.pHulls = (ClothCollisionHull*)hulls->pCustomData;
            c.hullCount = hulls->count;
        }
    }
    ResolveClothBatches(t, t->ppMaterials);
}
