// Checks of model images at load: the .mdl's tables and records, the .mdg's
// mesh chunks with their whole display lists, shadow records and cloth data.
#include "qv/render/MdlCheck.h"

#include <cstring>

#include "qv/render/MdlFormat.h"
#include "qv/render/QVModel.h"

// True when len bytes from off lie inside an image of size bytes. Testing off first keeps size -
// off from wrapping, and the 64-bit len lets callers multiply a count from the file by a record
// size without overflow. With size 100 and off 96, a len of 4 fits and 5 does not; off 100 fits
// only a len of 0.
bool Mdl_Fits(u32 off, u64 len, u32 size) { return off <= size && len <= (u64)(size - off); }

// letter must be lower case, since the capital is computed from it: 'b' - 'a' + 'A' is 'B'. A null
// name gives false, and an empty one fails on its first character, so name[1] is not read past its
// end.
bool Mdl_IsPrefixed(const char* name, char letter) {
    return name && (name[0] == letter || name[0] == (letter - 'a' + 'A')) && name[1] == '_';
}

namespace {

// A NUL-terminated string at off inside the image.
bool StringAt(const u8* img, u32 size, u32 off) { return off != 0 && off < size && memchr(img + off, 0, size - off); }

// Reads eight big-endian floats, 32 bytes, with no bounds check of its own; the caller must have
// checked the record that holds them.
BoundingVolume ReadVolume(const u8* p) {
    BoundingVolume v;
    v.v1 = QVVector3(ReadBEF32(p), ReadBEF32(p + 4), ReadBEF32(p + 8), ReadBEF32(p + 12));
    v.v2 = QVVector3(ReadBEF32(p + 16), ReadBEF32(p + 20), ReadBEF32(p + 24), ReadBEF32(p + 28));
    return v;
}

// Type 0 is the rigid layout; every other type uses the skinned position record.
int PositionStride(const SubObject& so) { return so.type ? MDG_SKIN_POSITION : MDG_RIGID_POSITION; }

// Checks one mesh chunk against the geometry image and the sub-object using it.
const char* CheckChunk(const u8* mdg, u32 mdgSize, u32 off, const SubObject& so) {
    // GX takes display lists only at 32-byte boundaries and in multiples of 32 bytes, which is why
    // both the chunk's offset and its list size are tested.
    if (off % 32 != 0) return "a mesh chunk is not on a 32-byte boundary";
    if (!Mdl_Fits(off, MDG_CHUNK_HEADER_SIZE, mdgSize)) return "a mesh chunk lies outside the geometry";
    const u8* c = mdg + off;
    u32 dl = ReadBE32(c + MDG_C_DLSIZE), col = ReadBE32(c + MDG_C_COLOURSIZE);
    u32 pos = ReadBE32(c + MDG_C_POSITIONSIZE), tex = ReadBE32(c + MDG_C_TEXSIZE);
    if (dl % 32 != 0) return "a display-list size is not a multiple of 32";
    // The cast on the first term makes the whole sum 64-bit, so four large sizes cannot wrap to a
    // small total that would pass the check below.
    u64 body = (u64)MDG_CHUNK_HEADER_SIZE + dl + col + pos + tex;
    if (!Mdl_Fits(off, body, mdgSize)) return "a mesh chunk's blocks run past the end of the geometry";
    int stride = PositionStride(so);
    // Types 4 and 5 with a blend-shape palette carry one more block after the four counted in
    // body, with one record for each position. The number of positions is not stored but follows
    // from pos / stride.
    if (so.type >= 4 && so.type <= 5 && so.blendshapePalette &&
        !Mdl_Fits(off, body + (u64)(pos / stride) * MDG_BLEND_RECORD, mdgSize))
        return "a blend-shape block runs past the end of the geometry";
    u16 strips = ReadBE16(c + MDG_C_STRIPS), flags = ReadBE16(c + MDG_C_FLAGS);
    const u8* dlp = c + MDG_CHUNK_HEADER_SIZE;
    u32 at = 0;
    int vsize = 0;
    for (int k = 0; k < strips; k++) {
        // A strip starts with three bytes, the command and a 16-bit vertex count. Once they are
        // known to fit, dl - at below cannot go under zero.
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
            // The position index leads the vertex and the colour and texture indices close it,
            // whatever lies between. In a vertex of 10 bytes they would start at 0, 6 and 8.
            u32 pi = ReadBE16(v), ci = ReadBE16(v + vs - 4), ti = ReadBE16(v + vs - 2);
            // Index pi needs the bytes up to (pi + 1) * stride. With a stride of 12 and 24 bytes
            // of positions, index 1 ends at 24 and passes, while index 2 would end at 36 and is
            // refused.
            if ((u64)(pi + 1) * stride > pos) return "a vertex names a missing position";
            if ((u64)(ci + 1) * MDG_COLOUR_SIZE > col) return "a vertex names a missing colour";
            if ((u64)(ti + 1) * MDG_TEXCOORD_SIZE > tex) return "a vertex names a missing texture coordinate";
        }
    }
    // Rigid chunks are drawn by sending the whole list: past its strips it
    // holds nothing but the zero padding.
    for (; at < dl; at++)
        if (dlp[at] != 0) return "a display list holds commands past its strips";
    return nullptr;
}

// Checks one cloth descriptor: its arrays lie inside the file and every
// index in them names something that exists.
const char* CheckCloth(const u8* img, u32 size, const u8* d, int nMat) {
    // count and ptr are places inside the descriptor and record is the size of one element, so one
    // loop can check the six arrays. It must run before the index checks below, which read those
    // arrays. The descriptor itself must already lie inside the file.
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
        // An empty array may have any offset, since none of its elements is read.
        if (n && (!off || !Mdl_Fits(off, (u64)n * a.record, size))) return "a cloth's arrays lie outside the file";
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
    // The vertex's node index is the word at byte 32 of its record.
    for (u32 k = 0; k < verts; k++)
        if (ReadBE32(v + k * MDL_CLOTH_VERTEX_SIZE + 32) >= nodes) return "a cloth vertex names a missing node";
    const u8* st = img + ReadBE32(d + MDL_CLOTH_P_STRIPS);
    for (u32 k = 0; k < strips; k++)
        if (ReadBE32(st + k * 4) >= verts) return "a cloth strip names a missing vertex";
    const u8* tr = img + ReadBE32(d + MDL_CLOTH_P_TRIANGLES);
    // The count is of single node indices, 4 bytes each, not of whole triangles.
    for (u32 k = 0; k < ReadBE32(d + MDL_CLOTH_TRIANGLES); k++)
        if (ReadBE32(tr + k * 4) >= nodes) return "a cloth triangle names a missing node";
    const u8* b = img + ReadBE32(d + MDL_CLOTH_P_BATCHES);
    for (u32 k = 0; k < ReadBE32(d + MDL_CLOTH_BATCHES); k++) {
        const u8* r = b + k * MDL_CLOTH_BATCH_SIZE;
        s16 count = (s16)ReadBE16(r + MDL_CLOTH_BATCH_COUNT);
        // The cast alone would let 0x80000000 through as a negative number below nMat; the second
        // test refuses it, and limits the index to what a signed 16-bit value can hold.
        if ((int)ReadBE32(r + MDL_CLOTH_BATCH_MATERIAL) >= nMat || ReadBE32(r + MDL_CLOTH_BATCH_MATERIAL) > 0x7FFF)
            return "a cloth batch names a missing material";
        // The sum is 64-bit, so a huge first index cannot wrap. With 10 strip indices, first 8 and
        // count 2 pass, and count 3 is refused.
        if (count < 0 || (u64)ReadBE32(r + MDL_CLOTH_BATCH_FIRST) + count > strips)
            return "a cloth batch runs past its strip indices";
    }
    return nullptr;
}

}  // namespace

// Checks the geometry of every mesh chunk and shadow record of a template.
const char* Mdg_CheckGeometry(const QVModelTemplate* t, const u8* mdg, u32 mdgSize) {
    // Runs after Mdl_ReadTemplate has accepted the .mdl, because it relies on the template's chunk
    // offsets, sub-objects and custom-data entries. Returns null when the geometry passes,
    // otherwise the reason for refusing it.
    if (mdgSize < MDG_HEADER_SIZE) return "the geometry is shorter than its header";
    for (int m = 0; m < t->nmbrOfMaterials; m++)
        for (int s = 0; s < t->nmbrOfSubObjects; s++) {
            // The table runs material by material, one entry per sub-object: with 3 sub-objects,
            // material 2 and sub-object 1 use entry 2 * 3 + 1 = 7. A zero entry means the pair has
            // no mesh.
            u32 off = t->pMeshChunkOffsets[m * t->nmbrOfSubObjects + s];
            if (off == 0) continue;
            if (const char* why = CheckChunk(mdg, mdgSize, off, t->pSubObjects[s])) return why;
        }
    if (const CustomDataEntry* e = t->FindCustomData(MDL_CDT_SHADOW)) {
        for (int i = 0; i < e->count; i++) {
            // The second word of a shadow reference is an offset into the geometry; the first, a
            // name in the .mdl, was checked by Mdl_ReadTemplate.
            u32 rec = ReadBE32(e->pCustomData + i * MDL_SHADOWREF_SIZE + 4);
            if (!Mdl_Fits(rec, MDG_SHADOW_RECORD_SIZE, mdgSize)) return "a shadow record lies outside the geometry";
            const u8* r = mdg + rec;
            u32 nv = ReadBE32(r), ne = ReadBE32(r + 4), vo = ReadBE32(r + 8), eo = ReadBE32(r + 12);
            if (!Mdl_Fits(vo, (u64)nv * MDG_SHADOW_VERTEX_SIZE, mdgSize) || !Mdl_Fits(eo, (u64)ne * MDG_SHADOW_EDGE_SIZE, mdgSize))
                return "a shadow record's arrays lie outside the geometry";
            // An edge is four vertex indices, and each must be below nv.
            for (u32 k = 0; k < ne * 4; k++)
                if (ReadBE32(mdg + eo + k * 4) >= nv) return "a shadow edge names a missing vertex";
        }
    }
    return nullptr;
}

// Reads the header and tables of a .mdl image into the template's side
// tables, checking every offset, count and size; the reason for a refusal.
const char* Mdl_ReadTemplate(QVModelTemplate* t, const u8* img, u32 size) {
    // The caller must have set the four counts, made the side tables large enough for them and
    // made sure the image holds a whole header. Names and custom data are kept as pointers into
    // img, so the image must stay in memory as long as the template is used. A refusal can leave
    // the tables partly filled.
    int nSub = t->nmbrOfSubObjects, nMat = t->nmbrOfMaterials, nRef = t->nmbrOfRefPoints,
        nCD = t->nmbrOfCustomDataEntries;
    u32 pSub = ReadBE32(img + MDL_H_P_SUBOBJECTS), pMat = ReadBE32(img + MDL_H_P_MATERIALS);
    u32 pRef = ReadBE32(img + MDL_H_P_REFPOINTS), pCD = ReadBE32(img + MDL_H_P_CUSTOMDATA);
    u32 pChunks = ReadBE32(img + MDL_H_P_MESHCHUNKS);
    // A table with entries needs a nonzero offset and room for every entry; the offset of an empty
    // table is ignored.
    if ((nSub && (!pSub || !Mdl_Fits(pSub, (u64)nSub * MDL_SUBOBJECT_SIZE, size))) ||
        (nMat && (!pMat || !Mdl_Fits(pMat, (u64)nMat * 4, size))) || (nRef && (!pRef || !Mdl_Fits(pRef, (u64)nRef * 4, size))) ||
        (nCD && (!pCD || !Mdl_Fits(pCD, (u64)nCD * MDL_CUSTOMDATA_SIZE, size))) ||
        (nSub && nMat && (!pChunks || !Mdl_Fits(pChunks, (u64)nSub * nMat * 4, size))))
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
        so.pName = name ? (const char*)img + name : nullptr;
        so.pOptions = opt ? (const char*)img + opt : nullptr;
        so.type = r[MDL_SO_TYPE];
        so.boneCount = r[MDL_SO_BONECOUNT];
        so.matrixIndex = (s16)ReadBE16(r + MDL_SO_MATRIXINDEX);
        so.content = ReadBE16(r + MDL_SO_CONTENT);
        so.blendshapePalette = ReadBE16(r + MDL_SO_BLENDPALETTE);
        // The stored 0xFFFF reads as -1, the one negative value accepted.
        if (so.matrixIndex < -1) return "a sub-object names a negative node";
    }
    // Unlike sub-objects, materials must have a name: StringAt refuses offset 0.
    for (int m = 0; m < nMat; m++)
        if (!StringAt(img, size, ReadBE32(img + pMat + m * 4))) return "a material name lies outside the file";
    for (int i = 0; i < nRef; i++) {
        u32 off = ReadBE32(img + pRef + i * 4);
        RefPoint& rp = t->pRefPoints[i];
        if (!off) {
            // No point at this entry: the table keeps null, and the record
            // that the index-based queries read is an unnamed point at the
            // origin carried by no node.
            t->ppRefPoints[i] = nullptr;
            rp.matrixIndex1 = rp.matrixIndex2 = -1;
            rp.orientation = Matrix::identity;
            continue;
        }
        if (!Mdl_Fits(off, MDL_REFPOINT_SIZE, size)) return "a reference point lies outside the file";
        const u8* r = img + off;
        t->ppRefPoints[i] = &rp;
        u32 name = ReadBE32(r + MDL_RP_NAME);
        if (name && !StringAt(img, size, name)) return "a reference-point name lies outside the file";
        rp.position = QVVector4(ReadBEF32(r), ReadBEF32(r + 4), ReadBEF32(r + 8), ReadBEF32(r + 12));
        rp.pName = name ? (const char*)img + name : nullptr;
        rp.matrixIndex1 = (s8)r[MDL_RP_MATRIX1];
        rp.matrixIndex2 = (s8)r[MDL_RP_MATRIX2];
        if (rp.matrixIndex1 < -1) return "a reference point names a negative node";
        rp.type = r[MDL_RP_TYPE];
        rp.customer = r[MDL_RP_CUSTOMER];
        rp.weight = ReadBEF32(r + MDL_RP_WEIGHT);
        rp.materialIndex = (s16)ReadBE16(r + MDL_RP_MATERIAL);
        rp.reserved = (s16)ReadBE16(r + MDL_RP_RESERVED);
        rp.orientation = Matrix::identity;
        // end is the length of the record so far. Optional parts follow the fixed one in a set
        // order, orientation, shape, then particle size, and each moves the next along, so the
        // blocks below cannot be reordered. Each part is checked against the file before it is
        // read.
        u32 end = MDL_REFPOINT_SIZE;
        if (rp.type) {
            if (!Mdl_Fits(off, end + MDL_RP_ORIENTATION_SIZE, size)) return "a reference point lies outside the file";
            float* f = &rp.orientation.row[0].x;
            for (int k = 0; k < 16; k++) f[k] = ReadBEF32(r + MDL_RP_ORIENTATION + k * 4);
            end += MDL_RP_ORIENTATION_SIZE;
        }
        rp.shape[0] = rp.shape[1] = 0.0f;
        if (Mdl_RefPointIsShaped(rp.type)) {
            if (!Mdl_Fits(off, end + MDL_RP_SHAPE_SIZE, size)) return "a reference point lies outside the file";
            rp.shape[0] = ReadBEF32(r + end);
            rp.shape[1] = ReadBEF32(r + end + 4);
            end += MDL_RP_SHAPE_SIZE;
        }
        rp.size = 0.0f;
        if (Mdl_IsPrefixed(rp.pName, 'b')) {
            if (!Mdl_Fits(off, end + MDL_RP_PARTICLE_SIZE, size)) return "a reference point lies outside the file";
            rp.size = ReadBEF32(r + end);
            // Only model particles have their material index checked here; other points may hold
            // any value.
            if (rp.materialIndex < 0 || rp.materialIndex >= nMat) return "a model particle names a missing material";
        }
    }
    // Model particles are drawn as one run of the table from the first:
    // every entry of that run must be one.
    int first = -1, last = -1, particles = 0;
    for (int i = 0; i < nRef; i++)
        if (t->ppRefPoints[i] && Mdl_IsPrefixed(t->ppRefPoints[i]->pName, 'b')) {
            if (first < 0) first = i;
            last = i;
            particles++;
        }
    // The run from first to last must hold nothing but particles. Particles at entries 2, 3 and 5
    // give 5 - 2 + 1 = 4 against a count of 3 and are refused; a null entry inside the run has the
    // same effect.
    if (particles && last - first + 1 != particles) return "the model particles are not listed together";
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
        // A type not listed gets record size 0, so for it only the offset, and not the length, is
        // checked against the file.
        u64 rec = e.type == MDL_CDT_CLOTH ? MDL_CLOTH_SIZE
                  : e.type == MDL_CDT_DYNAMICBONES ? MDL_DYNBONE_SIZE
                  : e.type == MDL_CDT_SHADOW ? MDL_SHADOWREF_SIZE
                  : e.type == MDL_CDT_CLOTHHULL ? MDL_CLOTHHULL_SIZE : 0;
        // Must come before the size test below, where a negative count would turn into a huge
        // unsigned number.
        if (e.count < 0) return "a custom-data count is negative";
        if (rec && e.count && (!e.offset || !Mdl_Fits(e.offset, rec * e.count, size)))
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
        if (e.type == MDL_CDT_CLOTHHULL)
            for (int k = 0; k < e.count; k++) {
                const u8* h = e.pCustomData + k * MDL_CLOTHHULL_SIZE;
                const s32 planes = (s32)ReadBE32(h + MDL_CLOTHHULL_PLANES);
                const u32 at = ReadBE32(h + MDL_CLOTHHULL_P_PLANES);
                if (planes < 0 || planes > CLOTH_HULL_MAX_PLANES) return "a cloth hull has more than 100 planes";
                if (planes && (!at || !Mdl_Fits(at, (u64)planes * MDL_CLOTHHULL_PLANE_SIZE, size)))
                    return "a cloth hull's planes lie outside the file";
            }
        // extra is the first reference point and count how many follow from there. With 10 points,
        // extra 8 and count 2 pass, and count 3 is refused.
        if (e.type == MDL_CDT_CLOTHCOLLISION && (e.extra < 0 || (s64)e.extra + e.count > nRef))
            return "cloth collision points lie outside the reference points";
    }
    // The offsets are only copied here, since checking them takes the geometry image;
    // Mdg_CheckGeometry does that.
    for (int k = 0; k < nSub * nMat; k++) t->pMeshChunkOffsets[k] = ReadBE32(img + pChunks + k * 4);
    return nullptr;
}
