// qvtool mdl: cloths, cloth collision points and hulls of a model.
#include "MdlCloth.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/ByteOrder.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/QVModel.h"

namespace {

// Reads n values in order and stops at the first that does not parse. The values before it are
// already stored then, so callers drop the whole object on false.
template <class T>
bool ReadAll(std::istringstream& ls, T* v, int n) {
    for (int i = 0; i < n; i++)
        if (!(ls >> v[i])) return false;
    return true;
}

// Grows the buffer by n zero bytes at the next multiple of align and returns their offset. With 37
// bytes in the buffer, n 8 and align 4, the block starts at 40 and the buffer ends at 48; the gap
// is zero too. It returns an offset and not a pointer because a later resize may move the bytes.
size_t Put(std::vector<uint8_t>* b, size_t n, size_t align = 4) {
    size_t at = (b->size() + align - 1) / align * align;
    b->resize(at + n, 0);
    return at;
}

// The match is exact, case included, and the first one wins. MdlCloth_Check refuses a batch that
// gets -1 here, so MdlCloth_Write can store the result unsigned.
int MaterialIndex(const std::vector<std::string>& materials, const std::string& name) {
    for (size_t i = 0; i < materials.size(); i++)
        if (materials[i] == name) return (int)i;
    return -1;
}

}  // namespace

// The return value says only whether kw belongs to the cloth directives. A bad line also returns
// true and is told apart by a non-empty *why, so the caller must pass *why empty and test it
// afterwards.
bool MdlCloth_ParseLine(const std::string& kw, std::istringstream& ls, MdlClothSide* side, std::string* why) {
    // The pointer leads into side->cloths and holds until the next cloth line adds an element, so
    // each directive fetches it anew.
    auto current = [&]() -> MdlClothDesc* {
        if (side->cloths.empty()) {
            *why = kw + " before any cloth line";
            return nullptr;
        }
        return &side->cloths.back();
    };
    if (kw == "cloth") {
        MdlClothDesc d;
        if (!(ls >> d.name) || d.name.size() >= MDL_CLOTH_NAME_SIZE) {
            *why = "a cloth needs a name of at most 35 characters";
            return true;
        }
        side->cloths.push_back(d);
    } else if (kw == "clothnode") {
        MdlClothDesc* d = current();
        if (!d) return true;
        MdlClothNode n;
        if (!ReadAll(ls, n.pos, 3)) {
            *why = "a cloth node needs x y z";
            return true;
        }
        std::string opt;
        while (ls >> opt) {
            // A weight must be 0 or more, while blend takes any number that parses. An unknown
            // word makes ok false, just like a missing value.
            bool ok = opt == "weight" ? (bool)(ls >> n.weight) && n.weight >= 0 : opt == "blend" ? (bool)(ls >> n.blend) : false;
            if (!ok) {
                *why = "bad option " + opt;
                return true;
            }
        }
        d->nodes.push_back(n);
    } else if (kw == "clothvertex") {
        MdlClothDesc* d = current();
        if (!d) return true;
        MdlClothVertex v;
        if (!(ls >> v.node) || !ReadAll(ls, v.uv, 2)) {
            *why = "a cloth vertex needs a node and u v";
            return true;
        }
        std::string opt;
        while (ls >> opt) {
            bool ok = false;
            if (opt == "bone") {
                ok = (bool)(ls >> v.bone[0] >> v.boneWeight[0]);
                // The second bone and weight are optional, so the position is kept before they are
                // tried. In "bone 3 0.5 colour 1 0 0 1" the word "colour" does not parse as a
                // bone; the stream is cleared and set back, and the option loop then reads
                // "colour" as the next option.
                std::streampos at = ls.tellg();
                int b;
                float w;
                if (ok && (ls >> b >> w)) {
                    v.bone[1] = b;
                    v.boneWeight[1] = w;
                } else {
                    ls.clear();
                    ls.seekg(at);
                }
                // -1 stands for no bone, and both bones are checked even when just one was given,
                // since the second defaults to -1.
                ok = ok && v.bone[0] >= -1 && v.bone[0] < 128 && v.bone[1] >= -1 && v.bone[1] < 128;
            } else if (opt == "colour") {
                ok = ReadAll(ls, v.colour, 4);
            }
            if (!ok) {
                *why = "bad option " + opt;
                return true;
            }
        }
        d->vertices.push_back(v);
    } else if (kw == "clothconstraint") {
        MdlClothDesc* d = current();
        if (!d) return true;
        MdlClothConstraint c;
        if (!(ls >> c.a >> c.b)) {
            *why = "a cloth constraint needs two nodes";
            return true;
        }
        float len;
        // Without a length the constraint keeps its negative default, which MdlCloth_Write later
        // replaces by the distance between the two nodes. A given length must therefore be above
        // 0, or it could be taken for the default.
        if (ls >> len) {
            if (!(len > 0)) {
                *why = "a cloth constraint's length must be above 0";
                return true;
            }
            c.length = len;
        }
        d->constraints.push_back(c);
    } else if (kw == "clothtriangle") {
        MdlClothDesc* d = current();
        if (!d) return true;
        int t[3];
        if (!ReadAll(ls, t, 3)) {
            *why = "a cloth triangle needs three nodes";
            return true;
        }
        // The list is flat, three node indices a triangle, so its size divided by 3 is the number
        // of triangles.
        d->triangles.insert(d->triangles.end(), t, t + 3);
    } else if (kw == "clothbatch") {
        MdlClothDesc* d = current();
        if (!d) return true;
        MdlClothBatch b;
        int v;
        if (!(ls >> b.material)) {
            *why = "a cloth batch needs a material";
            return true;
        }
        while (ls >> v) b.strip.push_back(v);
        // The count is stored in 16 bits and MdlCloth_Dump reads it as a signed value, hence the
        // upper limit of 32767.
        if (b.strip.size() < 3 || b.strip.size() > 32767) {
            *why = "a cloth batch needs 3 to 32767 vertices";
            return true;
        }
        d->batches.push_back(b);
    } else if (kw == "clothcollision") {
        // The end of the range cannot be checked yet, because refpoint lines may still follow;
        // MdlCloth_Check does it once the whole side file is read. A second clothcollision line
        // replaces the first.
        if (!(ls >> side->collisionFirst >> side->collisionCount) || side->collisionFirst < 0 ||
            side->collisionCount < 0)
            *why = "clothcollision needs the first reference point and a count";
    } else if (kw == "hull") {
        std::vector<float> planes;
        float f;
        while (ls >> f) planes.push_back(f);
        // Eight values make 2 planes; 6 values leave a remainder of 2 and are refused. The hull is
        // added in either case, which does no harm because the caller gives up once *why is set.
        if (planes.empty() || planes.size() % 4 || planes.size() / 4 > CLOTH_HULL_MAX_PLANES)
            *why = "a hull needs 1 to 100 planes of 4 values";
        side->hulls.push_back(planes);
    } else {
        return false;
    }
    return true;
}

// Runs after the whole side file is read, so a line may name nodes or vertices that are defined
// further down. MdlCloth_Write indexes nodes and looks up materials without checks of its own and
// needs this to have returned true.
bool MdlCloth_Check(const MdlClothSide& side, const std::vector<std::string>& materials, int refPoints,
                    std::string* error) {
    for (const MdlClothDesc& d : side.cloths) {
        const int nodes = (int)d.nodes.size(), verts = (int)d.vertices.size();
        auto fail = [&](const std::string& why) {
            *error = "cloth " + d.name + ": " + why;
            return false;
        };
        if (!nodes) return fail("has no nodes");
        for (const MdlClothVertex& v : d.vertices)
            if (v.node < 0 || v.node >= nodes) return fail("a vertex names a missing node");
        for (const MdlClothConstraint& c : d.constraints) {
            if (c.a < 0 || c.a >= nodes || c.b < 0 || c.b >= nodes) return fail("a constraint names a missing node");
            // Only a constraint without its own length is measured from its nodes, and two nodes
            // at the same coordinates would give it length 0. With a length given, such a pair is
            // accepted.
            if (c.length < 0) {
                const float* p = d.nodes[c.a].pos;
                const float* q = d.nodes[c.b].pos;
                if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2])
                    return fail("a constraint joins two nodes at one place");
            }
        }
        for (int t : d.triangles)
            if (t < 0 || t >= nodes) return fail("a triangle names a missing node");
        for (const MdlClothBatch& b : d.batches) {
            if (MaterialIndex(materials, b.material) < 0) return fail("a batch names material " + b.material + ", not in the OBJ");
            for (int v : b.strip)
                if (v < 0 || v >= verts) return fail("a batch names a missing vertex");
        }
    }
    // With first 2 and count 3 the range ends at 5, so 4 reference points are too few and 5 are
    // enough. A count of 0 means no collision range, and its first value is then not looked at.
    if (side.collisionCount && side.collisionFirst + side.collisionCount > refPoints) {
        *error = "clothcollision runs past the reference points";
        return false;
    }
    return true;
}

// Adds at most one entry each for cloths, collision points and hulls, in that order. Mdl_BuildMesh
// reserves its table from the same three conditions beforehand, so a new kind of entry must be
// counted there as well.
void MdlCloth_Write(const MdlClothSide& side, const std::vector<std::string>& materials, std::vector<uint8_t>* img,
                    std::vector<MdlCustomEntry>* entries) {
    // Both helpers index the image afresh for each write, because Put may have moved its bytes
    // since the last one.
    auto U32 = [&](size_t at, uint32_t v) { WriteBE32(&(*img)[at], v); };
    auto F32 = [&](size_t at, float v) { WriteBEF32(&(*img)[at], v); };
    if (!side.cloths.empty()) {
        // The descriptors of all cloths are reserved as one block, so that cloth i lies at desc +
        // i * MDL_CLOTH_SIZE. Their arrays follow behind the block, cloth by cloth.
        const size_t desc = Put(img, side.cloths.size() * MDL_CLOTH_SIZE, 16);
        for (size_t i = 0; i < side.cloths.size(); i++) {
            const MdlClothDesc& d = side.cloths[i];
            const size_t at = desc + i * MDL_CLOTH_SIZE;
            size_t n = Put(img, d.nodes.size() * MDL_CLOTH_NODE_SIZE);
            for (size_t k = 0; k < d.nodes.size(); k++) {
                const size_t r = n + k * MDL_CLOTH_NODE_SIZE;
                for (int a = 0; a < 3; a++) F32(r + a * 4, d.nodes[k].pos[a]);
                F32(r + MDL_CLOTHNODE_WEIGHT, d.nodes[k].weight);
                F32(r + MDL_CLOTHNODE_SKINBLEND, d.nodes[k].blend);
            }
            size_t v = Put(img, d.vertices.size() * MDL_CLOTH_VERTEX_SIZE);
            for (size_t k = 0; k < d.vertices.size(); k++) {
                const size_t r = v + k * MDL_CLOTH_VERTEX_SIZE;
                const MdlClothVertex& x = d.vertices[k];
                for (int a = 0; a < 4; a++) F32(r + a * 4, x.colour[a]);
                U32(r + MDL_CLOTHVERT_NODE, (uint32_t)x.node);
                F32(r + MDL_CLOTHVERT_UV, x.uv[0]);
                F32(r + MDL_CLOTHVERT_UV + 4, x.uv[1]);
                // A bone of -1 is stored as 0xFFFFFFFF.
                U32(r + MDL_CLOTHVERT_BONE1, (uint32_t)x.bone[0]);
                U32(r + MDL_CLOTHVERT_BONE2, (uint32_t)x.bone[1]);
                F32(r + MDL_CLOTHVERT_WEIGHT1, x.boneWeight[0]);
                F32(r + MDL_CLOTHVERT_WEIGHT2, x.boneWeight[1]);
            }
            size_t c = Put(img, d.constraints.size() * MDL_CLOTH_CONSTRAINT_SIZE);
            for (size_t k = 0; k < d.constraints.size(); k++) {
                const MdlClothConstraint& x = d.constraints[k];
                float len = x.length;
                // Nodes at (0, 0, 0) and (3, 4, 0) sum to 25 and give the length 5.
                if (len < 0) {
                    float s = 0;
                    for (int a = 0; a < 3; a++) s += std::pow(d.nodes[x.b].pos[a] - d.nodes[x.a].pos[a], 2.0f);
                    len = std::sqrt(s);
                }
                U32(c + k * 12, (uint32_t)x.a);
                U32(c + k * 12 + 4, (uint32_t)x.b);
                F32(c + k * 12 + 8, len);
            }
            // The batches of a cloth share one strip array, so its total size must be known before
            // it is reserved.
            size_t strips = 0;
            for (const MdlClothBatch& b : d.batches) strips += b.strip.size();
            size_t b = Put(img, d.batches.size() * MDL_CLOTH_BATCH_SIZE);
            size_t s = Put(img, strips * 4);
            // Counts strip entries across the batches and so gives each batch its start in the
            // shared array. Strips of 4, 5 and 3 vertices get first 0, 4 and 9.
            uint32_t first = 0;
            for (size_t k = 0; k < d.batches.size(); k++) {
                const size_t r = b + k * MDL_CLOTH_BATCH_SIZE;
                U32(r + MDL_CLOTH_BATCH_MATERIAL, (uint32_t)MaterialIndex(materials, d.batches[k].material));
                WriteBE16(&(*img)[r + MDL_CLOTH_BATCH_COUNT], (uint16_t)d.batches[k].strip.size());
                U32(r + MDL_CLOTH_BATCH_FIRST, first);
                for (int x : d.batches[k].strip) U32(s + 4 * first++, (uint32_t)x);
            }
            size_t t = Put(img, d.triangles.size() * 4);
            for (size_t k = 0; k < d.triangles.size(); k++) U32(t + k * 4, (uint32_t)d.triangles[k]);
            // Pairs each array's count field with its offset field. An empty array gets offset 0,
            // although Put returned a position for it.
            const struct {
                int count, offset;
                size_t n, at;
            } arrays[] = {{MDL_CLOTH_NODES, MDL_CLOTH_P_NODES, d.nodes.size(), n},
                          {MDL_CLOTH_VERTICES, MDL_CLOTH_P_VERTICES, d.vertices.size(), v},
                          {MDL_CLOTH_CONSTRAINTS, MDL_CLOTH_P_CONSTRAINTS, d.constraints.size(), c},
                          {MDL_CLOTH_BATCHES, MDL_CLOTH_P_BATCHES, d.batches.size(), b},
                          {MDL_CLOTH_STRIPS, MDL_CLOTH_P_STRIPS, strips, s},
                          {MDL_CLOTH_TRIANGLES, MDL_CLOTH_P_TRIANGLES, d.triangles.size(), t}};
            for (const auto& a : arrays) {
                U32(at + a.count, (uint32_t)a.n);
                U32(at + a.offset, a.n ? (uint32_t)a.at : 0);
            }
            // The parser keeps names shorter than MDL_CLOTH_NAME_SIZE, so the terminating zero
            // copied here still fits the field.
            memcpy(&(*img)[at + MDL_CLOTH_NAME], d.name.c_str(), d.name.size() + 1);
        }
        entries->push_back({MDL_CDT_CLOTH, (uint32_t)desc, (uint32_t)side.cloths.size(), 0});
    }
    // This entry has no data of its own: its offset stays 0, and extra carries the first reference
    // point.
    if (side.collisionCount)
        entries->push_back({MDL_CDT_CLOTHCOLLISION, 0, (uint32_t)side.collisionCount, (uint32_t)side.collisionFirst});
    if (!side.hulls.empty()) {
        // As with the cloths, the hull records form one block and the planes follow. A hull of 8
        // floats is recorded as 2 planes.
        const size_t recs = Put(img, side.hulls.size() * MDL_CLOTHHULL_SIZE, 16);
        for (size_t i = 0; i < side.hulls.size(); i++) {
            const std::vector<float>& h = side.hulls[i];
            const size_t p = Put(img, h.size() * 4);
            for (size_t k = 0; k < h.size(); k++) F32(p + k * 4, h[k]);
            U32(recs + i * MDL_CLOTHHULL_SIZE + MDL_CLOTHHULL_PLANES, (uint32_t)(h.size() / 4));
            U32(recs + i * MDL_CLOTHHULL_SIZE + MDL_CLOTHHULL_P_PLANES, (uint32_t)p);
        }
        entries->push_back({MDL_CDT_CLOTHHULL, (uint32_t)recs, (uint32_t)side.hulls.size(), 0});
    }
}

// The custom data entries already hold a pointer and native numbers, but the records they lead to
// are still big-endian, with offsets counted from the start of the template image. That is why the
// fields below go through ReadBE32 and img is added to each offset.
void MdlCloth_Dump(const QVModelTemplate* t, std::string* text) {
    char buf[512];
    auto put = [&](const char* fmt, auto... args) {
        snprintf(buf, sizeof buf, fmt, args...);
        *text += buf;
    };
    const u8* img = t->pTemplateData;
    if (const CustomDataEntry* e = t->FindCustomData(MDL_CDT_CLOTH)) {
        for (int i = 0; i < e->count; i++) {
            const u8* d = e->pCustomData + i * MDL_CLOTH_SIZE;
            const u32 nodes = ReadBE32(d + MDL_CLOTH_NODES), verts = ReadBE32(d + MDL_CLOTH_VERTICES);
            const u32 cons = ReadBE32(d + MDL_CLOTH_CONSTRAINTS), batches = ReadBE32(d + MDL_CLOTH_BATCHES);
            const u32 tris = ReadBE32(d + MDL_CLOTH_TRIANGLES);
            put("cloth %d \"%s\" nodes %u vertices %u constraints %u batches %u triangles %u\n", i,
                (const char*)d + MDL_CLOTH_NAME, nodes, verts, cons, batches, tris / 3);
            const u8* n = img + ReadBE32(d + MDL_CLOTH_P_NODES);
            int pinned = 0;
            // Of the nodes only those with weight 0 are listed; the others appear just in the
            // count above.
            for (u32 k = 0; k < nodes; k++)
                if (ReadBEF32(n + k * MDL_CLOTH_NODE_SIZE + MDL_CLOTHNODE_WEIGHT) == 0.0f) {
                    const u8* r = n + k * MDL_CLOTH_NODE_SIZE;
                    put("  pinned node %u %g %g %g\n", k, ReadBEF32(r), ReadBEF32(r + 4), ReadBEF32(r + 8));
                    pinned++;
                }
            const u8* c = img + ReadBE32(d + MDL_CLOTH_P_CONSTRAINTS);
            for (u32 k = 0; k < cons; k++)
                put("  constraint %u %u length %g\n", ReadBE32(c + k * 12), ReadBE32(c + k * 12 + 4),
                    ReadBEF32(c + k * 12 + 8));
            const u8* b = img + ReadBE32(d + MDL_CLOTH_P_BATCHES);
            for (u32 k = 0; k < batches; k++) {
                const u8* r = b + k * MDL_CLOTH_BATCH_SIZE;
                put("  batch %u material %u vertices %d first %u\n", k, ReadBE32(r + MDL_CLOTH_BATCH_MATERIAL),
                    (s16)ReadBE16(r + MDL_CLOTH_BATCH_COUNT), ReadBE32(r + MDL_CLOTH_BATCH_FIRST));
            }
        }
    }
    // Extra is the first reference point and count the number of them, so extra 2 and count 3 list
    // points 2, 3 and 4.
    if (const CustomDataEntry* e = t->FindCustomData(MDL_CDT_CLOTHCOLLISION))
        for (int i = e->extra; i < e->extra + e->count; i++) {
            const RefPoint& r = t->pRefPoints[i];
            put("cloth collision point %d \"%s\" type %d shape %g %g\n", i, r.pName ? r.pName : "", r.type, r.shape[0],
                r.shape[1]);
        }
    if (const CustomDataEntry* e = t->FindCustomData(MDL_CDT_CLOTHHULL))
        for (int i = 0; i < e->count; i++) {
            const u8* h = e->pCustomData + i * MDL_CLOTHHULL_SIZE;
            const int planes = (int)ReadBE32(h + MDL_CLOTHHULL_PLANES);
            put("hull %d planes %d\n", i, planes);
            const u8* p = img + ReadBE32(h + MDL_CLOTHHULL_P_PLANES);
            // A plane takes 16 bytes: the three values of its normal and then its distance.
            for (int k = 0; k < planes; k++)
                put("  plane %g %g %g %g\n", ReadBEF32(p + k * 16), ReadBEF32(p + k * 16 + 4), ReadBEF32(p + k * 16 + 8),
                    ReadBEF32(p + k * 16 + 12));
        }
}
