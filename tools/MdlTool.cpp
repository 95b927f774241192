// qvtool mdl: models from OBJ meshes and a side file, and their listing.
#include "MdlTool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "MdlCloth.h"
#include "MeshImport.h"
#include "ToolCommands.h"
#include "ToolUtil.h"
#include "platform/OS.h"
#include "qv/file/QVArchive.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/QVModel.h"

namespace {

// The three indices are separate because one position can be used with different texture
// coordinates and normals. A missing t or n is written as zeros.
struct Corner {
    int v, t, n;  // 0-based, -1 none
};
struct Tri {
    Corner c[3];
};
// Holds each triangle twice: by material for the chunks, and in one list for the bounds and the
// shadow edges, which do not depend on the material.
struct Group {
    std::string name;
    std::map<std::string, std::vector<Tri>> byMaterial;
    std::vector<Tri> all;
};
// A type other than 0 makes the positions skinned. The node is stored as the sub-object's matrix
// index and also serves as the bone of skinned vertices without a weights line.
struct SubObjectOpt {
    int type = 0, node = -1;
    bool blend = false;
    bool nbt = false;  // 15-byte vertices: normal, binormal and tangent
};
// The default gives the full weight of 255 to bone 0.
struct Weights {
    uint8_t b[4] = {0, 0, 0, 0}, w[4] = {255, 0, 0, 0};
};
struct RefOpt {
    std::string name;
    float pos[3] = {0, 0, 0}, radius = 0, size = 0, shape[2] = {0, 0};
    float extent[3] = {0, 0, 0};  // a box's sizes, kept beside its orientation's rows
    int node = -1, node2 = -1, type = 0, material = 0;
};
struct DynBone {
    int node = 0, flags = 0;
    float length = 0, stiffness = 0, damping = 0;
    float gravity[3] = {0, 0, 0}, mn[3] = {0, 0, 0}, mx[3] = {0, 0, 0};
};

// A byte buffer that grows at its end while a file is laid out. Places in it are kept as offsets,
// because Put and String may move the bytes; a pointer or reference into b holds only until the
// next of these calls.
class Image {
public:
    std::vector<uint8_t> b;
    // Returns the start of n new zero bytes at the next multiple of align. With 50 bytes in the
    // buffer, Put(8, 16) returns 64 and leaves 72 bytes. Put(0, 1) adds nothing and just returns
    // the current end.
    size_t Put(size_t n, size_t align = 4) {
        size_t at = (b.size() + align - 1) / align * align;
        b.resize(at + n);
        return at;
    }
    // Strings are packed without alignment, including their terminating zero. A block that follows
    // must ask Put for the alignment it needs.
    size_t String(const std::string& s) {
        size_t at = Put(s.size() + 1, 1);
        memcpy(&b[at], s.c_str(), s.size() + 1);
        return at;
    }
    void U16(size_t at, uint32_t v) { WriteBE16(&b[at], (uint16_t)v); }
    void U32(size_t at, uint32_t v) { WriteBE32(&b[at], v); }
    void F32(size_t at, float v) { WriteBEF32(&b[at], v); }
};

// Writes the lower corner, then the radius at byte 12, then the box's size at byte 16. The radius
// is half the diagonal: sizes 2, 3 and 6 sum to 49 when squared, so the diagonal is 7 and the
// radius 3.5.
void Volume(Image& img, size_t at, const float mn[3], const float mx[3]) {
    float r = 0;
    for (int k = 0; k < 3; k++) {
        img.F32(at + k * 4, mn[k]);
        img.F32(at + 16 + k * 4, mx[k] - mn[k]);
        r += (mx[k] - mn[k]) * (mx[k] - mn[k]);
    }
    img.F32(at + 12, 0.5f * std::sqrt(r));
}

// A triangle's directions of growing u (the tangent) and v (the binormal) in
// model space, from its positions and texture coordinates; zero when the
// triangle has no texture coordinates or they are degenerate.
void TriangleTangents(const std::vector<float>& V, const std::vector<float>& T, const Tri& t, float du[3],
                      float dv[3]) {
    // Returning early leaves du and dv as they came in, so the caller must pass them as zeros.
    if (t.c[0].t < 0 || t.c[1].t < 0 || t.c[2].t < 0) return;
    float e1[3], e2[3];
    for (int a = 0; a < 3; a++) {
        e1[a] = V[t.c[1].v * 3 + a] - V[t.c[0].v * 3 + a];
        e2[a] = V[t.c[2].v * 3 + a] - V[t.c[0].v * 3 + a];
    }
    const float s1 = T[t.c[1].t * 2] - T[t.c[0].t * 2], t1 = T[t.c[1].t * 2 + 1] - T[t.c[0].t * 2 + 1];
    const float s2 = T[t.c[2].t * 2] - T[t.c[0].t * 2], t2 = T[t.c[2].t * 2 + 1] - T[t.c[0].t * 2 + 1];
    // Solves the two edges for the movement per unit of u and of v. With texture coordinates
    // (0,0), (2,0) and (0,1) the determinant is 2, du becomes half of e1 and dv becomes e2. A
    // determinant near 0 means the coordinates lie on a line, and dividing by it would give huge
    // or infinite values.
    const float det = s1 * t2 - s2 * t1;
    if (std::fabs(det) < 1e-12f) return;
    for (int a = 0; a < 3; a++) {
        du[a] = (t2 * e1[a] - t1 * e2[a]) / det;
        dv[a] = (s1 * e2[a] - s2 * e1[a]) / det;
    }
}

// A corner's binormal and tangent: the triangle's u direction made square to
// the corner's normal and of unit length, and the normal crossed with it,
// turned to lie along the triangle's v direction (a mirrored mapping keeps its
// hand). Without a u direction both are zero.
void CornerFrame(const float n[3], const float du[3], const float dv[3], float b[3], float tg[3]) {
    // Taking away the part of du along n leaves a vector square to n, provided n has unit length.
    // For a zero normal d is 0, the tangent is du itself at unit length, and the cross product
    // below gives a zero binormal.
    const float d = n[0] * du[0] + n[1] * du[1] + n[2] * du[2];
    for (int a = 0; a < 3; a++) tg[a] = du[a] - n[a] * d;
    const float len = std::sqrt(tg[0] * tg[0] + tg[1] * tg[1] + tg[2] * tg[2]);
    // Reached when du is zero or points along the normal; there is no direction left to scale to
    // unit length.
    if (len < 1e-6f) {
        for (int a = 0; a < 3; a++) b[a] = tg[a] = 0.0f;
        return;
    }
    for (int a = 0; a < 3; a++) tg[a] /= len;
    b[0] = n[1] * tg[2] - n[2] * tg[1];
    b[1] = n[2] * tg[0] - n[0] * tg[2];
    b[2] = n[0] * tg[1] - n[1] * tg[0];
    if (b[0] * dv[0] + b[1] * dv[1] + b[2] * dv[2] < 0.0f)
        for (int a = 0; a < 3; a++) b[a] = -b[a];
}

}  // namespace

// Reads the OBJ text with the default import options. The importer's notes are dropped here, while
// the build command prints them.
bool Mdl_Build(const std::string& obj, const std::string& side, std::vector<uint8_t>* mdlOut,
               std::vector<uint8_t>* mdgOut, std::string* error) {
    ImportMesh mesh;
    std::vector<std::string> notes;
    return MeshImport_ReadText("OBJ", obj, nullptr, MeshImportOptions(), &mesh, &notes, error) &&
           Mdl_BuildMesh(mesh, side, mdlOut, mdgOut, error);
}

// Works in this order: group the triangles, read the side file, check it against the mesh, lay out
// the geometry, then lay out the template. The geometry comes first because the template stores
// offsets into it. Both outputs are assigned at the very end, so a failure leaves them as they
// were.
bool Mdl_BuildMesh(const ImportMesh& mesh, const std::string& side, std::vector<uint8_t>* mdlOut,
                   std::vector<uint8_t>* mdgOut, std::string* error) {
    // Sub-objects are the mesh's groups (merged by name), each split by material.
    const std::vector<float>& V = mesh.positions;
    const std::vector<float>& T = mesh.texcoords;
    const std::vector<float>& N = mesh.normals;
    std::vector<Group> groups;
    const std::vector<std::string> materials = mesh.materials;
    for (const ImportMesh::Tri& it : mesh.tris) {
        // Triangles outside a named group are collected under "default", and the side file can
        // address them by that name.
        const std::string& gname = mesh.groups[it.group].empty() ? std::string("default") : mesh.groups[it.group];
        Group* g = nullptr;
        // Groups stay in the order in which the triangles first name them, and that order becomes
        // the order of the sub-objects. The pointer is used for this one triangle only, since
        // adding a group may move the others.
        for (Group& x : groups)
            if (x.name == gname) g = &x;
        if (!g) {
            groups.push_back(Group{gname, {}, {}});
            g = &groups.back();
        }
        Tri t;
        for (int k = 0; k < 3; k++) t.c[k] = {(int)it.c[k].v, it.c[k].t, it.c[k].n};
        g->byMaterial[materials[it.material]].push_back(t);
        g->all.push_back(t);
    }
    std::string line;
    int lineNo = 0;
    // The side file.
    std::map<std::string, SubObjectOpt> soOpt;
    std::map<int, Weights> weights;
    // Blend-shape target offsets by OBJ vertex (0-based): 16 targets of x y z.
    std::map<int, std::array<float, MDG_BLEND_TARGETS * 3>> blendTargets;
    std::vector<RefOpt> refs;
    std::vector<std::string> shadows;
    std::vector<DynBone> dynbones;
    MdlClothSide cloth;
    int nodes = 0;
    std::istringstream sin(side);
    lineNo = 0;
    while (std::getline(sin, line)) {
        lineNo++;
        // A comment may start anywhere in the line, so a name containing "//" would be cut there.
        size_t c = line.find("//");
        if (c != std::string::npos) line.resize(c);
        std::istringstream ls(line);
        std::string kw;
        if (!(ls >> kw)) continue;
        auto fail = [&](const std::string& why) {
            *error = "side file line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (kw == "nodes") {
            if (!(ls >> nodes) || nodes < 0 || nodes > 127) return fail("bad node count");
        } else if (kw == "subobject") {
            std::string name, opt;
            if (!(ls >> name)) return fail("a sub-object without a name");
            // A further line for the same name continues with the options already set, so they may
            // be spread over several lines.
            SubObjectOpt& o = soOpt[name];
            while (ls >> opt) {
                if (opt == "type") {
                    if (!(ls >> o.type) || o.type < 0 || o.type > 255) return fail("bad type");
                } else if (opt == "node") {
                    if (!(ls >> o.node) || o.node < -1 || o.node > 32767) return fail("bad node");
                } else if (opt == "blendshapes") {
                    o.blend = true;
                } else if (opt == "nbt") {
                    o.nbt = true;
                } else {
                    return fail("unknown option " + opt);
                }
            }
            // Blend shapes are drawn from 9-byte vertices only.
            if (o.blend && o.nbt) return fail("a sub-object with blend shapes cannot have nbt vertices");
        } else if (kw == "weights") {
            int v;
            if (!(ls >> v) || v < 1 || v > (int)V.size() / 3) return fail("weights for a missing vertex");
            Weights w;
            // Clears the default 255 of the first slot, so that the bones listed on the line are
            // the only ones with a weight. Up to four pairs are read and the weights are stored as
            // given, without scaling them to a common sum.
            w.w[0] = 0;
            for (int k = 0; k < 4; k++) {
                int b, wt;
                // The list may end before a bone, but a bone without its weight is an error.
                if (!(ls >> b)) break;
                if (!(ls >> wt) || b < 0 || b > 255 || wt < 0 || wt > 255) return fail("bad bone or weight");
                w.b[k] = (uint8_t)b;
                w.w[k] = (uint8_t)wt;
            }
            // The side file counts vertices from 1, the mesh from 0. A second line for a vertex
            // replaces the first.
            weights[v - 1] = w;
        } else if (kw == "blendtarget") {
            int v, t;
            float d[3];
            if (!(ls >> v) || v < 1 || v > (int)V.size() / 3) return fail("a blend target for a missing vertex");
            if (!(ls >> t) || t < 0 || t >= MDG_BLEND_TARGETS)
                return fail("a blend target's number runs from 0 to " + std::to_string(MDG_BLEND_TARGETS - 1));
            if (!(ls >> d[0] >> d[1] >> d[2])) return fail("a blend target needs its offset x y z");
            // Several lines can fill different targets of one vertex, and targets not named stay
            // at 0. Target 2 takes the values 6 to 8 of the array; naming it again overwrites
            // them.
            auto [it, fresh] = blendTargets.try_emplace(v - 1);
            if (fresh) it->second.fill(0.0f);
            for (int k = 0; k < 3; k++) it->second[t * 3 + k] = d[k];
        } else if (kw == "refpoint") {
            RefOpt r;
            if (!(ls >> r.name >> r.pos[0] >> r.pos[1] >> r.pos[2])) return fail("a reference point needs a name and x y z");
            std::string opt;
            while (ls >> opt) {
                // Each branch reads its values and checks their range in one expression, and an
                // unknown word ends in false. The nodes stop at 127 because they are stored in a
                // signed byte, where -1 means none.
                bool ok = opt == "radius" ? (bool)(ls >> r.radius)
                          : opt == "node" ? (bool)(ls >> r.node) && r.node >= -1 && r.node < 128
                          : opt == "node2" ? (bool)(ls >> r.node2) && r.node2 >= -1 && r.node2 < 128
                          : opt == "type" ? (bool)(ls >> r.type) && r.type >= 0 && r.type < 256
                          : opt == "material" ? (bool)(ls >> r.material) && r.material >= 0
                          : opt == "size" ? (bool)(ls >> r.size)
                          : opt == "shape" ? (bool)(ls >> r.shape[0] >> r.shape[1])
                          : opt == "extent" ? (bool)(ls >> r.extent[0] >> r.extent[1] >> r.extent[2]) : false;
                if (!ok) return fail("bad option " + opt);
            }
            refs.push_back(r);
        } else if (kw == "shadow") {
            std::string g;
            if (!(ls >> g)) return fail("a shadow without a group");
            shadows.push_back(g);
        } else if (kw == "dynbone") {
            DynBone d;
            if (!(ls >> d.node >> d.flags >> d.length >> d.stiffness >> d.damping)) return fail("bad dynamic bone");
            std::string opt;
            while (ls >> opt) {
                // The three vector options differ only in where their values go; an unknown word
                // gives a null target and is refused.
                float* dst = opt == "gravity" ? d.gravity : opt == "min" ? d.mn : opt == "max" ? d.mx : nullptr;
                if (!dst || !(ls >> dst[0] >> dst[1] >> dst[2])) return fail("bad option " + opt);
            }
            dynbones.push_back(d);
        } else if (std::string why; MdlCloth_ParseLine(kw, ls, &cloth, &why)) {
            // A cloth directive reports a bad line through why and still returns true, so the
            // message has to be tested here.
            if (!why.empty()) return fail(why);
        } else {
            return fail("unknown directive " + kw);
        }
    }
    // Checked after the whole side file is read. The shadow records further down look the group up
    // again and use it without a test for null.
    for (const std::string& s : shadows) {
        bool found = false;
        for (const Group& g : groups) found |= g.name == s;
        if (!found) {
            *error = "shadow group " + s + " is not in the OBJ";
            return false;
        }
    }
    // Mesh sub-objects: every group that is not a shadow.
    std::vector<const Group*> subs;
    // A shadow group is not drawn: it gets no sub-object and no chunks, just a shadow record.
    for (const Group& g : groups)
        if (std::find(shadows.begin(), shadows.end(), g.name) == shadows.end()) subs.push_back(&g);
    // A name starting with "b_" or "B_" marks a model particle, and its material number must then
    // exist. For other points the number is not compared with the mesh.
    for (const RefOpt& r : refs)
        if ((r.name.size() > 1 && (r.name[0] == 'b' || r.name[0] == 'B') && r.name[1] == '_') &&
            r.material >= (int)materials.size()) {
            *error = "model particle " + r.name + " names a missing material";
            return false;
        }
    // Only the shaped types get room for these two values in their record, so on another type they
    // would be lost without notice.
    for (const RefOpt& r : refs)
        if ((r.shape[0] || r.shape[1]) && !Mdl_RefPointIsShaped(r.type)) {
            *error = "reference point " + r.name + " has shape values but is not of type 1, 3 or 4";
            return false;
        }
    if (!MdlCloth_Check(cloth, materials, (int)refs.size(), error)) return false;
    // These counts go into 16-bit header fields, and the limit keeps them positive when read as
    // signed numbers.
    if (subs.size() > 32767 || materials.size() > 32767 || refs.size() > 32767) {
        *error = "too many sub-objects, materials or reference points";
        return false;
    }

    // The geometry.
    Image g;
    // Reserves the header so that no chunk can start at offset 0, which the chunk table uses for
    // "no chunk".
    g.Put(MDG_HEADER_SIZE);
    memcpy(&g.b[0], "MDG", 3);
    const size_t nSub = subs.size(), nMat = materials.size();
    // One slot for each pair of material and sub-object, with the material as the outer index.
    // With 3 sub-objects, material 2 and sub-object 1 use slot 2 * 3 + 1 = 7. A slot left at 0
    // means the sub-object has no triangles in that material.
    std::vector<uint32_t> chunkOffsets(nSub * nMat, 0);
    int chunks = 0;
    std::set<int> blendPlaced;  // vertices whose blend targets a chunk took
    for (size_t m = 0; m < nMat; m++)
        for (size_t s = 0; s < nSub; s++) {
            auto it = subs[s]->byMaterial.find(materials[m]);
            if (it == subs[s]->byMaterial.end()) continue;
            const std::vector<Tri>& tris = it->second;
            const SubObjectOpt o = soOpt.count(subs[s]->name) ? soOpt[subs[s]->name] : SubObjectOpt();
            // Both maps turn mesh indices into numbers local to the chunk, given out in order of
            // first use. Corners with positions 7, 9, 7 and 4 make 7 number 0, 9 number 1 and 4
            // number 2, since emplace leaves an existing entry alone. Corners without a texture
            // coordinate share the key -1 and so one slot.
            std::map<int, int> pos, tex;
            for (const Tri& t : tris)
                for (const Corner& c : t.c) {
                    pos.emplace(c.v, (int)pos.size());
                    tex.emplace(c.t, (int)tex.size());
                }
            // The vertices refer to positions and texture coordinates by 16-bit numbers.
            if (pos.size() > 65535 || tex.size() > 65535) {
                *error = "a chunk of " + subs[s]->name + " has more than 65535 positions";
                return false;
            }
            // Each triangle is a strip of its own, and a chunk counts its strips in 16 bits.
            if (tris.size() > 65535) {
                *error = "the chunk of " + subs[s]->name + " in material " + materials[m] + " has " +
                         std::to_string(tris.size()) + " triangles, more than the 65535 a chunk holds; split its group";
                return false;
            }
            // The parts of a chunk follow its header without gaps: drawing list, colours,
            // positions, texture coordinates and, where used, blend offsets. The header stores
            // sizes and no offsets, and Mdl_Dump finds the blend offsets by adding the sizes up,
            // so neither the order nor the alignment of 1 may change.
            size_t at = g.Put(MDG_CHUNK_HEADER_SIZE, 32);
            chunkOffsets[m * nSub + s] = (uint32_t)at;
            chunks++;
            g.U16(at + MDG_C_STRIPS, (uint32_t)tris.size());
            size_t dl = g.Put(0, 1);
            const int vs = o.nbt ? MDG_VERTEX15 : MDG_VERTEX9;
            // Stores a direction component in a signed byte with 64 as 1.0: -0.5 becomes -32.
            // Larger values are clamped to -128..127 so that they cannot wrap to the other sign.
            auto putS8 = [&](size_t at, float x) {
                g.b[at] = (uint8_t)(int8_t)std::max(-128.0f, std::min(127.0f, std::round(x * 64.0f)));
            };
            for (const Tri& t : tris) {
                // One command byte, a 16-bit vertex count and three vertices: 30 bytes with 9-byte
                // vertices, 48 with 15-byte ones. The alignment of 1 keeps the commands directly
                // behind one another.
                size_t p = g.Put(3 + 3 * vs, 1);
                g.b[p] = o.nbt ? MDG_CMD_STRIP15 : MDG_CMD_STRIP9;
                g.U16(p + 1, 3);
                // Must be zero for each triangle, because TriangleTangents leaves them alone when
                // it finds no direction.
                float du[3] = {0, 0, 0}, dv[3] = {0, 0, 0};
                if (o.nbt) TriangleTangents(V, T, t, du, dv);
                for (int k = 0; k < 3; k++) {
                    size_t v = p + 3 + k * vs;
                    g.U16(v, pos[t.c[k].v]);
                    float n[3];
                    for (int a = 0; a < 3; a++) n[a] = t.c[k].n >= 0 ? N[t.c[k].n * 3 + a] : 0.0f;
                    for (int a = 0; a < 3; a++) putS8(v + 2 + a, n[a]);
                    if (o.nbt) {
                        float b[3], tg[3];
                        // The frame is made for each corner from the triangle's directions and the
                        // corner's own normal, so corners with different normals get different
                        // frames.
                        CornerFrame(n, du, dv, b, tg);
                        for (int a = 0; a < 3; a++) {
                            putS8(v + 5 + a, b[a]);
                            putS8(v + 8 + a, tg[a]);
                        }
                    }
                    // Whatever the vertex size, the last four bytes are the colour number and the
                    // texture coordinate number. The colour is always 0, the one colour the chunk
                    // holds. In a 9-byte vertex they lie at bytes 5 and 7, in a 15-byte one at 11
                    // and 13.
                    g.U16(v + vs - 4, 0);
                    g.U16(v + vs - 2, tex[t.c[k].t]);
                }
            }
            // The list is padded with zeros to a multiple of 32 bytes, so 70 bytes of commands
            // become 96. The padded size goes into the header, because the colours start right
            // behind the padding.
            size_t dlSize = (g.b.size() - dl + 31) / 32 * 32;
            g.b.resize(dl + dlSize, 0);
            g.U32(at + MDG_C_DLSIZE, (uint32_t)dlSize);
            // A single entry of four bytes of 255, shared by the whole chunk.
            size_t col = g.Put(MDG_COLOUR_SIZE, 1);
            memset(&g.b[col], 255, 4);
            g.U32(at + MDG_C_COLOURSIZE, MDG_COLOUR_SIZE);
            const int stride = o.type ? MDG_SKIN_POSITION : MDG_RIGID_POSITION;
            size_t pb = g.Put(pos.size() * stride, 1);
            // The map runs in the order of mesh indices, but each position goes to the slot of its
            // local number, which is what the vertices refer to.
            for (auto& [v, i] : pos) {
                size_t r = pb + (size_t)i * stride;
                for (int a = 0; a < 3; a++) g.F32(r + a * 4, V[v * 3 + a]);
                if (o.type) {
                    // A weights line comes first. Without one, a sub-object with node 5 gives
                    // bones 5, 0, 0, 0 and weights 255, 0, 0, 0; without a node above 0 the full
                    // weight stays on bone 0.
                    Weights w = weights.count(v) ? weights[v] : Weights();
                    if (!weights.count(v) && o.node > 0) w.b[0] = (uint8_t)o.node;
                    const int bo[4] = {MDG_SK_BONE0, MDG_SK_BONE1, MDG_SK_BONE2, MDG_SK_BONE3};
                    const int wo[4] = {MDG_SK_WEIGHT0, MDG_SK_WEIGHT1, MDG_SK_WEIGHT2, MDG_SK_WEIGHT3};
                    for (int k = 0; k < 4; k++) {
                        g.b[r + bo[k]] = w.b[k];
                        g.b[r + wo[k]] = w.w[k];
                    }
                }
            }
            g.U32(at + MDG_C_POSITIONSIZE, (uint32_t)(pos.size() * stride));
            size_t tb = g.Put(tex.size() * MDG_TEXCOORD_SIZE, 1);
            for (auto& [t, i] : tex) {
                // Texture coordinates are signed 16-bit numbers with 4096 as 1.0, so 0.5 becomes
                // 2048. They reach from -8 to just below 8, and values beyond are clamped. The
                // slot for a missing coordinate holds 0, 0.
                float u = t >= 0 ? T[t * 2] : 0.0f, v = t >= 0 ? T[t * 2 + 1] : 0.0f;
                g.U16(tb + i * 4, (uint16_t)(int16_t)std::max(-32768.0f, std::min(32767.0f, std::round(u * 4096))));
                g.U16(tb + i * 4 + 2, (uint16_t)(int16_t)std::max(-32768.0f, std::min(32767.0f, std::round(v * 4096))));
            }
            g.U32(at + MDG_C_TEXSIZE, (uint32_t)(tex.size() * MDG_TEXCOORD_SIZE));
            // Written for skinned sub-objects only. There is one record for each position, in the
            // same order, and positions without targets keep a record of zeros so that the
            // numbering still matches.
            if (o.blend && o.type) {
                size_t ob = g.Put(pos.size() * MDG_BLEND_RECORD, 1);
                for (auto& [v, i] : pos) {
                    auto bt = blendTargets.find(v);
                    if (bt == blendTargets.end()) continue;
                    blendPlaced.insert(v);
                    // Each target takes 16 bytes, of which the offset fills the first 12 and the
                    // rest stays zero.
                    for (int t = 0; t < MDG_BLEND_TARGETS; t++)
                        for (int k = 0; k < 3; k++)
                            g.F32(ob + (size_t)i * MDG_BLEND_RECORD + t * 16 + k * 4, bt->second[t * 3 + k]);
                }
            }
        }
    // A vertex may lie in several chunks, so this can be decided only after the last one. The
    // message counts from 1 again, as the side file does.
    for (const auto& bt : blendTargets)
        if (!blendPlaced.count(bt.first)) {
            *error = "vertex " + std::to_string(bt.first + 1) +
                     " has blend targets but lies in no skinned sub-object with blend shapes";
            return false;
        }
    // Shadow records: the group's vertices and its edges with both faces.
    std::vector<uint32_t> shadowRecords;
    for (const std::string& sname : shadows) {
        const Group* sg = nullptr;
        for (const Group& gr : groups)
            if (gr.name == sname) sg = &gr;
        // The shadow has its own vertex numbers, given out by first use, independent of those in
        // the chunks.
        std::map<int, int> idx;
        for (const Tri& t : sg->all)
            for (const Corner& c : t.c) idx.emplace(c.v, (int)idx.size());
        std::map<std::pair<int, int>, int> opposite;  // directed edge -> third vertex
        // Stores each side of a triangle in its winding direction with the corner opposite to it.
        // The triangle 0 1 2 gives (0,1) with 2, (1,2) with 0 and (2,0) with 1.
        for (const Tri& t : sg->all)
            for (int k = 0; k < 3; k++)
                opposite[{idx[t.c[k].v], idx[t.c[(k + 1) % 3].v]}] = idx[t.c[(k + 2) % 3].v];
        std::vector<uint32_t> edges;
        // Neighbours that are wound alike run through their common edge in opposite directions, so
        // the second face is found under the reversed pair. Triangles 0 1 2 and 1 0 3 share (0,1)
        // and give the entry 0, 1, 2, 3. The reversed pair is skipped so that the edge appears
        // once, and an edge with a single face is left out.
        for (auto& [e, c] : opposite) {
            if (e.first > e.second) continue;
            auto other = opposite.find({e.second, e.first});
            if (other == opposite.end()) continue;
            edges.insert(edges.end(), {(uint32_t)e.first, (uint32_t)e.second, (uint32_t)c, (uint32_t)other->second});
        }
        size_t rec = g.Put(MDG_SHADOW_RECORD_SIZE, 16);
        size_t va = g.Put(idx.size() * MDG_SHADOW_VERTEX_SIZE, 16);
        for (auto& [v, i] : idx) {
            for (int a = 0; a < 3; a++) g.F32(va + i * 16 + a * 4, V[v * 3 + a]);
            // A shadow vertex follows one node only: the first bone of its weights line, or 0
            // without such a line.
            g.b[va + i * 16 + MDG_SHADOW_VERTEX_NODE] = weights.count(v) ? weights[v].b[0] : 0;
        }
        size_t ea = g.Put(edges.size() * 4, 16);
        for (size_t k = 0; k < edges.size(); k++) g.U32(ea + k * 4, edges[k]);
        // Vertex count, edge count and the offsets of both arrays. An edge has four numbers, so 12
        // stored numbers are 3 edges. The record is filled last because the offsets are known only
        // once the arrays have been placed.
        g.U32(rec, (uint32_t)idx.size());
        g.U32(rec + 4, (uint32_t)(edges.size() / 4));
        g.U32(rec + 8, (uint32_t)va);
        g.U32(rec + 12, (uint32_t)ea);
        // Kept in the order of the shadows list; the template below pairs name i with record i.
        shadowRecords.push_back((uint32_t)rec);
    }
    // Pads the end of the geometry to a multiple of 32 bytes.
    g.Put(0, 32);

    // The template.
    Image t;
    t.Put(MDL_HEADER_SIZE);
    t.U32(MDL_H_ID, 0x4D444C31);
    t.U16(MDL_H_SUBOBJECTS, (uint32_t)nSub);
    t.U16(MDL_H_MATERIALS, (uint32_t)nMat);
    t.U16(MDL_H_ANIMNODES, (uint32_t)nodes);
    t.U16(MDL_H_REFPOINTS, (uint32_t)refs.size());
    t.U16(MDL_H_MESHCHUNKS, (uint32_t)chunks);
    // The bounds start inverted, so the first vertex sets both. V holds x, y, z in turn, so i % 3
    // is the axis. The whole mesh counts here, shadow groups included.
    float mn[3] = {1e30f, 1e30f, 1e30f}, mx[3] = {-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < V.size(); i++) {
        mn[i % 3] = std::min(mn[i % 3], V[i]);
        mx[i % 3] = std::max(mx[i % 3], V[i]);
    }
    // Without vertices the inverted start values would otherwise reach the file.
    if (V.empty()) std::fill(mn, mn + 3, 0.0f), std::fill(mx, mx + 3, 0.0f);
    Volume(t, MDL_H_VOLUME, mn, mx);
    // The records form one block that is indexed by sub-object; their names are put behind it.
    size_t so = t.Put(nSub * MDL_SUBOBJECT_SIZE, 16);
    t.U32(MDL_H_P_SUBOBJECTS, nSub ? (uint32_t)so : 0);
    for (size_t s = 0; s < nSub; s++) {
        const SubObjectOpt o = soOpt.count(subs[s]->name) ? soOpt[subs[s]->name] : SubObjectOpt();
        // A group is created together with its first triangle, so these start values are always
        // replaced.
        float smn[3] = {1e30f, 1e30f, 1e30f}, smx[3] = {-1e30f, -1e30f, -1e30f};
        for (const Tri& tr : subs[s]->all)
            for (const Corner& c : tr.c)
                for (int a = 0; a < 3; a++) {
                    smn[a] = std::min(smn[a], V[c.v * 3 + a]);
                    smx[a] = std::max(smx[a], V[c.v * 3 + a]);
                }
        size_t r = so + s * MDL_SUBOBJECT_SIZE;
        Volume(t, r + MDL_SO_VOLUME, smn, smx);
        // The origin is the middle of the box: from -1 to 3 on an axis gives 1.
        for (int a = 0; a < 3; a++) t.F32(r + MDL_SO_ORIGIN + a * 4, 0.5f * (smn[a] + smx[a]));
        size_t name = t.String(subs[s]->name);
        r = so + s * MDL_SUBOBJECT_SIZE;
        t.U32(r + MDL_SO_NAME, (uint32_t)name);
        t.b[r + MDL_SO_TYPE] = (uint8_t)o.type;
        // Node -1 is stored as 0xFFFF.
        t.U16(r + MDL_SO_MATRIXINDEX, (uint32_t)(uint16_t)(int16_t)o.node);
        t.U16(r + MDL_SO_BLENDPALETTE, o.blend ? 1 : 0);
    }
    size_t mt = t.Put(nMat * 4);
    t.U32(MDL_H_P_MATERIALS, nMat ? (uint32_t)mt : 0);
    // The table holds offsets to the names, in the order of the chunk table's outer index.
    for (size_t m = 0; m < nMat; m++) {
        size_t name = t.String(materials[m]);
        t.U32(mt + m * 4, (uint32_t)name);
    }
    // The records differ in length, so they are reached through a table of offsets.
    size_t rt = t.Put(refs.size() * 4);
    t.U32(MDL_H_P_REFPOINTS, refs.empty() ? 0 : (uint32_t)rt);
    for (size_t i = 0; i < refs.size(); i++) {
        const RefOpt& r = refs[i];
        bool particle = r.name.size() > 1 && (r.name[0] == 'b' || r.name[0] == 'B') && r.name[1] == '_';
        const bool shaped = Mdl_RefPointIsShaped(r.type);
        // The record grows with the point's kind: an orientation for types other than 0, two shape
        // values for the shaped types, and a size at the very end for particles. The particle size
        // is therefore addressed from the end of the record, as its place depends on the blocks
        // before it.
        size_t len = MDL_REFPOINT_SIZE + (r.type ? MDL_RP_ORIENTATION_SIZE : 0) + (shaped ? MDL_RP_SHAPE_SIZE : 0) +
                     (particle ? MDL_RP_PARTICLE_SIZE : 0);
        size_t at = t.Put(len, 16);
        for (int a = 0; a < 3; a++) t.F32(at + a * 4, r.pos[a]);
        t.F32(at + 12, r.radius);
        t.b[at + MDL_RP_MATRIX1] = (uint8_t)(int8_t)r.node;
        t.b[at + MDL_RP_MATRIX2] = (uint8_t)(int8_t)r.node2;
        t.b[at + MDL_RP_TYPE] = (uint8_t)r.type;
        t.U16(at + MDL_RP_MATERIAL, (uint32_t)r.material);
        if (r.type) {
            // An identity rotation with the position in the last row. The fourth value of the
            // first three rows carries the box's sizes, which is where Mdl_Dump reads them.
            const float id[16] = {1, 0, 0, r.extent[0], 0, 1, 0, r.extent[1], 0, 0, 1, r.extent[2], r.pos[0], r.pos[1], r.pos[2], 1};
            for (int k = 0; k < 16; k++) t.F32(at + MDL_RP_ORIENTATION + k * 4, id[k]);
        }
        if (shaped) {
            t.F32(at + MDL_REFPOINT_SIZE + MDL_RP_ORIENTATION_SIZE, r.shape[0]);
            t.F32(at + MDL_REFPOINT_SIZE + MDL_RP_ORIENTATION_SIZE + 4, r.shape[1]);
        }
        if (particle) t.F32(at + len - 4, r.size);
        size_t name = t.String(r.name);
        t.U32(at + MDL_RP_NAME, (uint32_t)name);
        t.U32(rt + i * 4, (uint32_t)at);
    }
    const int nClothCD = (cloth.cloths.empty() ? 0 : 1) + (cloth.collisionCount ? 1 : 0) + (cloth.hulls.empty() ? 0 : 1);
    // The table is reserved here, before its entries are known, and then filled through e. The
    // count must match the blocks below exactly: one entry too many would overwrite the data
    // behind the table.
    int nCD = (shadows.empty() ? 0 : 1) + (dynbones.empty() ? 0 : 1) + nClothCD;
    size_t cd = t.Put(nCD * MDL_CUSTOMDATA_SIZE, 16);
    t.U16(MDL_H_CUSTOMDATA, (uint32_t)nCD);
    t.U32(MDL_H_P_CUSTOMDATA, nCD ? (uint32_t)cd : 0);
    int e = 0;
    // Each reference pairs an offset into the template, for the name, with an offset into the
    // geometry file, for the record.
    if (!shadows.empty()) {
        size_t recs = t.Put(shadows.size() * MDL_SHADOWREF_SIZE);
        for (size_t i = 0; i < shadows.size(); i++) {
            size_t name = t.String(shadows[i]);
            t.U32(recs + i * 8, (uint32_t)name);
            t.U32(recs + i * 8 + 4, shadowRecords[i]);
        }
        size_t ce = cd + e++ * MDL_CUSTOMDATA_SIZE;
        t.U16(ce + MDL_CD_TYPE, MDL_CDT_SHADOW);
        t.U32(ce + MDL_CD_DATA, (uint32_t)recs);
        t.U32(ce + MDL_CD_COUNT, (uint32_t)shadows.size());
    }
    if (!dynbones.empty()) {
        size_t at = t.Put(dynbones.size() * MDL_DYNBONE_SIZE, 16);
        for (size_t i = 0; i < dynbones.size(); i++) {
            const DynBone& d = dynbones[i];
            // A plain pointer will do here, because nothing in this loop makes the image grow.
            uint8_t* r = &t.b[at + i * MDL_DYNBONE_SIZE];
            // The fields of a dynamic bone are written little-endian, unlike the rest of the
            // template.
            auto f = [&](int off, float v) { WriteLEF32(r + off, v); };
            // Of 16 values the ones at 0, 5, 10 and 15 lie on the diagonal, so this writes an
            // identity matrix.
            for (int k = 0; k < 16; k++) f(MDL_DB_ATTACHMENT + k * 4, k % 5 == 0 ? 1.0f : 0.0f);
            for (int k = 0; k < 3; k++) {
                f(MDL_DB_GRAVITY + k * 4, d.gravity[k]);
                f(MDL_DB_MIN + k * 4, d.mn[k]);
                f(MDL_DB_MAX + k * 4, d.mx[k]);
            }
            WriteLE16(r + MDL_DB_NODE, (uint16_t)d.node);
            WriteLE16(r + MDL_DB_FLAGS, (uint16_t)d.flags);
            f(MDL_DB_LENGTH, d.length);
            f(MDL_DB_STIFFNESS, d.stiffness);
            f(MDL_DB_DAMPING, d.damping);
        }
        size_t ce = cd + e++ * MDL_CUSTOMDATA_SIZE;
        t.U16(ce + MDL_CD_TYPE, MDL_CDT_DYNAMICBONES);
        t.U32(ce + MDL_CD_DATA, (uint32_t)at);
        t.U32(ce + MDL_CD_COUNT, (uint32_t)dynbones.size());
    }
    std::vector<MdlCustomEntry> clothEntries;
    // The cloth data goes to the end of the same image, so its offsets are already template
    // offsets and are copied into the table unchanged.
    MdlCloth_Write(cloth, materials, &t.b, &clothEntries);
    for (const MdlCustomEntry& x : clothEntries) {
        size_t ce = cd + e++ * MDL_CUSTOMDATA_SIZE;
        t.U16(ce + MDL_CD_TYPE, x.type);
        t.U32(ce + MDL_CD_DATA, x.offset);
        t.U32(ce + MDL_CD_COUNT, x.count);
        t.U32(ce + MDL_CD_EXTRA, x.extra);
    }
    size_t ct = t.Put(nSub * nMat * 4);
    t.U32(MDL_H_P_MESHCHUNKS, nSub * nMat != 0 ? (uint32_t)ct : 0);
    // Copied slot by slot, so the table keeps the material as its outer index.
    for (size_t k = 0; k < chunkOffsets.size(); k++) t.U32(ct + k * 4, chunkOffsets[k]);
    *mdlOut = std::move(t.b);
    *mdgOut = std::move(g.b);
    return true;
}


namespace {

// The images the dump serves to the engine's loader, which checks them.
const std::vector<uint8_t>* sDumpMdl = nullptr;
const std::vector<uint8_t>* sDumpMdg = nullptr;

// Hands out a copy in a buffer from the archive's own allocator. The extra zero byte at the end is
// not counted in *size. An unknown name or an empty image gives null.
void* ServeDump(const char* name, int* size, void*, int, int*) {
    const std::vector<uint8_t>* f = strcmp(name, "qvtool_dump.mdl") == 0   ? sDumpMdl
                                    : strcmp(name, "qvtool_dump.mdg") == 0 ? sDumpMdg
                                                                            : nullptr;
    if (!f || f->empty()) return nullptr;
    uint8_t* copy = (uint8_t*)QVArchive_AllocBuffer((int)f->size() + 1, false);
    memcpy(copy, f->data(), f->size());
    copy[f->size()] = 0;
    if (size) *size = (int)f->size();
    return copy;
}

}  // namespace

// Lets the engine's loader read the two images under a made-up name, so a model the loader refuses
// fails here with the loader's message. The listing is appended to *text, which is not cleared
// first.
bool Mdl_Dump(const std::vector<uint8_t>& mdl, const std::vector<uint8_t>& mdg, std::string* text, std::string* error) {
    sDumpMdl = &mdl;
    sDumpMdg = &mdg;
    QVArchiveLoadIntercept old = QVArchive_SetLoadInterceptHandler(ServeDump);
    QVModel* model = QVModel_Create("qvtool_dump", nullptr, 2, nullptr);
    // The former handler is put back before the result is looked at, so that it is restored after
    // a failed load too.
    QVArchive_SetLoadInterceptHandler(old);
    if (!model) {
        *error = QVModel_GetLastLoadError();
        return false;
    }
    const QVModelTemplate* t = model->pTemplate;
    char buf[512];
    auto put = [&](const char* fmt, auto... args) {
        snprintf(buf, sizeof buf, fmt, args...);
        *text += buf;
    };
    put("sub-objects %d materials %d nodes %d refpoints %d custom %d chunks %d geometry %s\n", t->nmbrOfSubObjects,
        t->nmbrOfMaterials, t->nmbrOfAnimNodes, t->nmbrOfRefPoints, t->nmbrOfCustomDataEntries, t->nmbrOfMeshChunks,
        t->pGuts ? "yes" : "missing");
    put("volume %g %g %g size %g %g %g radius %g\n", t->volume.v1.x, t->volume.v1.y, t->volume.v1.z, t->volume.v2.x,
        t->volume.v2.y, t->volume.v2.z, t->volume.v1.w);
    for (int s = 0; s < t->nmbrOfSubObjects; s++) {
        const SubObject& so = t->pSubObjects[s];
        put("subobject %d \"%s\" type %d node %d blendshapes %d\n", s, so.pName ? so.pName : "", so.type,
            so.matrixIndex, so.blendshapePalette);
    }
    const u8* img = t->pTemplateData;
    // The name is reached in two steps: the header gives the table, and the table gives the name,
    // both as offsets from the start of the image.
    for (int m = 0; m < t->nmbrOfMaterials; m++)
        put("material %d \"%s\"\n", m, (const char*)img + ReadBE32(img + ReadBE32(img + MDL_H_P_MATERIALS) + m * 4));
    for (int i = 0; i < t->nmbrOfRefPoints; i++) {
        if (!t->ppRefPoints[i]) {
            put("refpoint %d none\n", i);
            continue;
        }
        const RefPoint& r = *t->ppRefPoints[i];
        put("refpoint %d \"%s\" %g %g %g radius %g node %d node2 %d type %d material %d size %g shape %g %g\n", i,
            r.pName ? r.pName : "", r.position.x, r.position.y, r.position.z, r.position.w, r.matrixIndex1,
            r.matrixIndex2, r.type, r.materialIndex, r.size, r.shape[0], r.shape[1]);
        // The type is tested first because a point of type 0 is written without an orientation.
        if (r.type && (r.orientation.row[0].w || r.orientation.row[1].w || r.orientation.row[2].w))
            put("refpoint %d extent %g %g %g\n", i, r.orientation.row[0].w, r.orientation.row[1].w, r.orientation.row[2].w);
    }
    for (int i = 0; i < t->nmbrOfCustomDataEntries; i++)
        put("custom %d type %d count %d extra %d\n", i, t->pCustomDataEntries[i].type, t->pCustomDataEntries[i].count,
            t->pCustomDataEntries[i].extra);
    for (int m = 0; m < t->nmbrOfMaterials; m++)
        for (int s = 0; s < t->nmbrOfSubObjects; s++) {
            const u8* c = t->MeshChunk(m, s);
            if (!c) continue;
            put("chunk material %d subobject %d at %u strips %u flags 0x%x list %u colours %u positions %u texcoords %u\n",
                m, s, (unsigned)(c - t->pGuts), ReadBE16(c + MDG_C_STRIPS), ReadBE16(c + MDG_C_FLAGS),
                ReadBE32(c + MDG_C_DLSIZE), ReadBE32(c + MDG_C_COLOURSIZE), ReadBE32(c + MDG_C_POSITIONSIZE),
                ReadBE32(c + MDG_C_TEXSIZE));
            // The non-zero offsets of a blend-shape chunk, by position and target.
            const SubObject& so = t->pSubObjects[s];
            // Blend offsets are written only for skinned sub-objects with blend shapes; in another
            // chunk the bytes behind the texture coordinates belong to something else.
            if (!so.blendshapePalette || !so.type) continue;
            // Skips the header and the four parts in front of the offsets, in the order
            // Mdl_BuildMesh wrote them.
            const u8* offsets = c + MDG_CHUNK_HEADER_SIZE + ReadBE32(c + MDG_C_DLSIZE) + ReadBE32(c + MDG_C_COLOURSIZE) +
                                ReadBE32(c + MDG_C_POSITIONSIZE) + ReadBE32(c + MDG_C_TEXSIZE);
            // The size is divided by the skinned stride, which holds because type 0 was skipped
            // above.
            const u32 positions = ReadBE32(c + MDG_C_POSITIONSIZE) / MDG_SKIN_POSITION;
            for (u32 p = 0; p < positions; p++)
                for (int b = 0; b < MDG_BLEND_TARGETS; b++) {
                    const u8* o = offsets + p * MDG_BLEND_RECORD + b * 16;
                    const float x = ReadBEF32(o), y = ReadBEF32(o + 4), z = ReadBEF32(o + 8);
                    if (x || y || z) put("blend position %u target %d offset %g %g %g\n", p, b, x, y, z);
                }
        }
    MdlCloth_Dump(t, text);
    // The template and its image are reached through the model, so the whole listing has to be
    // finished before this.
    QVModel_Destroy(model);
    for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
    return true;
}

namespace {

const char* const kMdlUsage = "build IN.obj IN.txt OUT.mdl [--smooth-angle DEG] | dump IN.mdl";

int MdlUsageError(const std::string& why) {
    fprintf(stderr, "qvtool mdl: %s\nusage: qvtool mdl %s\n", why.c_str(), kMdlUsage);
    return 2;
}

int MdlToolMain(int argc, char** argv) {
    std::string error;
    if (argc >= 1 && strcmp(argv[0], "build") == 0) {
        MeshImportOptions options;
        std::vector<const char*> files;
        // Options and file names may come in any order; the files are told apart by their position
        // among themselves.
        for (int i = 1; i < argc; i++) {
            if (strcmp(argv[i], "--smooth-angle") == 0) {
                if (i + 1 >= argc || !Tool_ParseFloat(argv[i + 1], 0.0, 180.0, &options.smoothAngle))
                    return MdlUsageError("--smooth-angle needs an angle in degrees, 0..180");
                i++;
            } else if (argv[i][0] == '-' && argv[i][1]) {
                return MdlUsageError(std::string("unknown option ") + argv[i]);
            } else {
                // A lone "-" also ends up here, since only a dash with something after it counts
                // as an option.
                files.push_back(argv[i]);
            }
        }
        if (files.size() != 3) return MdlUsageError("build takes IN.obj, IN.txt and OUT.mdl");
        ImportMesh mesh;
        std::string side;
        std::vector<uint8_t> mdl, mdg;
        std::vector<std::string> notes;
        // The model under the name given; its geometry beside it, ".mdl" turned to ".mdg".
        const std::string out = files[2];
        std::string geometry = out;
        // "a.mdl" gives "a.mdg", and a name without the ending, such as "a", gives "a.mdg" too.
        // The length test keeps a bare ".mdl" from being cut down to nothing.
        if (geometry.size() > 4 && geometry.compare(geometry.size() - 4, 4, ".mdl") == 0)
            geometry.resize(geometry.size() - 4);
        geometry += ".mdg";
        if (!MeshImport_ReadFile(files[0], options, &mesh, &notes, &error) ||
            !Tool_ReadTextFile(files[1], &side, &error)) {
            fprintf(stderr, "qvtool mdl: %s\n", error.c_str());
            return 1;
        }
        Tool_PrintNotes("mdl", notes);
        // Both images are complete in memory before the first file is written, so a bad mesh or
        // side file leaves existing output untouched.
        if (!Mdl_BuildMesh(mesh, side, &mdl, &mdg, &error)) {
            fprintf(stderr, "qvtool mdl: %s: %s\n", files[0], error.c_str());
            return 1;
        }
        if (!Tool_WriteFileAtomic(out, mdl, &error) || !Tool_WriteFileAtomic(geometry, mdg, &error)) {
            fprintf(stderr, "qvtool mdl: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 2 && strcmp(argv[0], "dump") == 0) {
        // The model as named (or NAME.mdl), its geometry beside it with ".mdg" for ".mdl".
        std::string path = argv[1];
        if (!std::filesystem::exists(path) && std::filesystem::exists(path + ".mdl")) path += ".mdl";
        std::string base = path;
        if (base.size() > 4 && base.compare(base.size() - 4, 4, ".mdl") == 0) base.resize(base.size() - 4);
        std::vector<uint8_t> mdl, mdg;
        std::string text;
        if (!Tool_ReadFile(path, &mdl, &error)) {
            fprintf(stderr, "qvtool mdl: %s\n", error.c_str());
            return 1;
        }
        std::string ignored;
        // Failing to read the geometry does not end the dump. The message is dropped, ServeDump
        // does not serve an empty image, and the listing shows "missing" when the loaded template
        // has no geometry.
        Tool_ReadFile(base + ".mdg", &mdg, &ignored);
        if (!Mdl_Dump(mdl, mdg, &text, &error)) {
            fprintf(stderr, "qvtool mdl: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    return MdlUsageError("expected build or dump");
}

QVToolCommand sMdlCommand("mdl", kMdlUsage, MdlToolMain,
                          "  IN.obj: a Wavefront OBJ mesh (v, vt, vn, f, g/o, usemtl, mtllib), read like cgr build's:\n"
                          "          groups become sub-objects, usemtl names materials; polygons (concave, warped or\n"
                          "          bridged round holes too, up to 4096 corners) are split into triangles; without vn,\n"
                          "          smooth normals are computed.\n"
                          "  IN.txt: the side file (nodes, subobject, weights, refpoint [shape A B] [extent X Y Z: a box's\n"
                          "          sizes, type 2], shadow, dynbone,\n"
                          "          cloth, clothnode, clothvertex, clothconstraint, clothtriangle, clothbatch,\n"
                          "          clothcollision and hull lines; see MdlTool.h and MdlCloth.h). A hull has at most\n"
                          "          100 planes; a cloth name at most 35 characters.\n"
                          "  OUT.mdl: the model; its geometry is written beside it (\".mdl\" turned to \".mdg\"). At most 65535\n"
                          "          positions and 65535 triangles per sub-object and material, 32767 sub-objects and\n"
                          "          materials.\n"
                          "  --smooth-angle DEG: faces meeting at a sharper angle keep their own normals (default 60).\n");

}  // namespace
