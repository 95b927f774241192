// The graphics stand-in's command stream: vertex descriptors, formats and
// arrays, the immediate vertex calls and the write-gather port, display lists,
// and the decoder that turns the stream's draws into vertex records for the
// rasteriser.
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/GXInternal.h"
#include "platform/GXRaster.h"
#include "platform/HostScreenshot.h"
#include "platform/OS.h"

using namespace gx;

namespace {

// ---- vertex decoding -----------------------------------------------------

u32 ComponentSize(u32 type) { return type == GX_F32 ? 4 : (type == GX_U16 || type == GX_S16) ? 2 : 1; }

u32 ColourSize(u32 type) {
    switch (type) {
        case GX_RGB565:
        case GX_RGBA4:
            return 2;
        case GX_RGB8:
        case GX_RGBA6:
            return 3;
        default:
            return 4;
    }
}

// The normal attribute is the one set either as GX_VA_NRM or GX_VA_NBT.
u32 AttrSlot(u32 attr) { return attr == GX_VA_NBT ? (u32)GX_VA_NRM : attr; }

u32 NormalComponents(const GXHostAttrFmt& f) { return f.count == GX_NRM_XYZ ? 3 : 9; }

// Bytes of one value of an attribute as stored directly or in an array.
u32 ValueSize(u32 attr, const GXHostAttrFmt& f) {
    if (attr == GX_VA_POS) return (f.count == GX_POS_XY ? 2 : 3) * ComponentSize(f.type);
    if (attr == GX_VA_NRM) return NormalComponents(f) * ComponentSize(f.type);
    if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) return ColourSize(f.type);
    return (f.count == GX_TEX_S ? 1 : 2) * ComponentSize(f.type);
}

f32 ReadComponent(const u8* p, u32 type, u32 frac) {
    f32 v;
    switch (type) {
        case GX_U8:
            v = (f32)p[0];
            break;
        case GX_S8:
            v = (f32)(s8)p[0];
            break;
        case GX_U16:
            v = (f32)ReadBE16(p);
            break;
        case GX_S16:
            v = (f32)(s16)ReadBE16(p);
            break;
        case GX_F32:
            return ReadBEF32(p);
        default:  // not a component type: one byte, as ComponentSize counts it
            v = (f32)p[0];
            break;
    }
    return v / (f32)(1u << (frac & 31));
}

u8 Expand(u32 v, int bits) { return (u8)((v << (8 - bits)) | (v >> (2 * bits - 8))); }

GXColor ReadColour(const u8* p, u32 type) {
    switch (type) {
        case GX_RGB565: {
            u32 v = ReadBE16(p);
            return {Expand(v >> 11 & 31, 5), Expand(v >> 5 & 63, 6), Expand(v & 31, 5), 255};
        }
        case GX_RGB8:
        case GX_RGBX8:
            return {p[0], p[1], p[2], 255};
        case GX_RGBA4: {
            u32 v = ReadBE16(p);
            return {Expand(v >> 12 & 15, 4), Expand(v >> 8 & 15, 4), Expand(v >> 4 & 15, 4), Expand(v & 15, 4)};
        }
        case GX_RGBA6: {
            u32 v = (u32)p[0] << 16 | (u32)p[1] << 8 | p[2];
            return {Expand(v >> 18 & 63, 6), Expand(v >> 12 & 63, 6), Expand(v >> 6 & 63, 6), Expand(v & 63, 6)};
        }
        default:
            return {p[0], p[1], p[2], p[3]};
    }
}

// One value of an attribute into the vertex record.
void ReadValue(u32 attr, const GXHostAttrFmt& f, const u8* p, GXHostVertex* v, int nbtPart) {
    u32 cs = ComponentSize(f.type);
    if (attr == GX_VA_POS) {
        u32 n = f.count == GX_POS_XY ? 2 : 3;
        for (u32 i = 0; i < n; i++) v->pos[i] = ReadComponent(p + i * cs, f.type, f.frac);
    } else if (attr == GX_VA_NRM) {
        // Normals have fixed fraction bits: 6 for bytes, 14 for shorts.
        u32 frac = f.type == GX_S8 ? 6 : f.type == GX_S16 ? 14 : f.frac;
        f32* parts[3] = {v->nrm, v->binormal, v->tangent};
        int first = nbtPart < 0 ? 0 : nbtPart;
        int n = nbtPart < 0 ? (int)NormalComponents(f) / 3 : 1;
        for (int k = 0; k < n; k++)
            for (int i = 0; i < 3; i++)
                parts[first + k][i] = ReadComponent(p + (u32)(k * 3 + i) * cs, f.type, frac);
    } else if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) {
        v->clr[attr - GX_VA_CLR0] = ReadColour(p, f.type);
    } else {
        u32 n = f.count == GX_TEX_S ? 1 : 2;
        for (u32 i = 0; i < n; i++) v->tex[attr - GX_VA_TEX0][i] = ReadComponent(p + i * cs, f.type, f.frac);
    }
}

// An index a vertex could not read: its attribute and value, and whether the
// array's size was given at all.
struct BadIndex {
    bool found = false;
    u32 attr = 0, index = 0;
    bool sized = false;
};

void PlanVertex(const GXHostState& s, u32 fmt, VertexPlan* plan) {
    *plan = VertexPlan{};
    for (u32 a = GX_VA_PNMTXIDX; a <= GX_VA_TEX7MTXIDX; a++)
        if (s.vtxDesc[a] != GX_NONE) plan->matrixAttr[plan->matrixIndices++] = (u8)a;
    plan->size = plan->matrixIndices;
    for (u32 a = GX_VA_POS; a <= GX_VA_TEX7; a++) {
        const u32 d = s.vtxDesc[a];
        if (d == GX_NONE) continue;
        const GXHostAttrFmt& f = s.vtxAttrFmt[fmt][a];
        const u32 indices = (a == GX_VA_NRM && f.count == GX_NRM_NBT3) ? 3 : 1;
        const u32 size = d == GX_DIRECT ? ValueSize(a, f) : indices * (d == GX_INDEX8 ? 1 : 2);
        const GXHostArray& arr = s.arrays[a];
        GXHostAttrFmt one = f;
        if (indices == 3) one.count = GX_NRM_XYZ;
        plan->step[plan->steps++] = {a, d, f, size, (const u8*)arr.base, arr.stride, arr.sized, arr.bytes,
                                     ValueSize(a, one)};
        plan->size += size;
    }
}

// The plan of a draw in format fmt, made again only when the descriptor,
// formats or arrays may have changed (any setter call) or the format differs
// (the plan holds the arrays' places and sizes).
const VertexPlan& PlanFor(u32 fmt) {
    GXModule& m = M();
    if (!m.planKept || m.planFmt != fmt || m.planChanges != m.state.changes ||
        m.planVertexChanges != m.state.vertexChanges) {
        PlanVertex(m.state, fmt, &m.plan);
        m.planFmt = fmt;
        m.planChanges = m.state.changes;
        m.planVertexChanges = m.state.vertexChanges;
        m.planKept = true;
    }
    return m.plan;
}

// A vertex record with every byte 0 (its padding too, which the rasteriser
// compares), copied over each record before it is filled.
const GXHostVertex kZeroVertex = {};

// The value an index names in its attribute's array: read only when it lies
// whole inside the array, otherwise noted in *bad. part is the normal,
// binormal or tangent of three indexed normals, -1 otherwise.
void ReadIndexed(const VertexPlan::Step& st, u32 index, int part, GXHostVertex* v, BadIndex* bad) {
    if (!st.base) return;
    const size_t offset = (size_t)index * st.stride;
    if (!st.sized || offset + st.valueSize > st.bytes) {
        if (!bad->found) *bad = {true, st.attr, index, st.sized};
        return;
    }
    if (part < 0) {
        ReadValue(st.attr, st.fmt, st.base + offset, v, part);
        return;
    }
    GXHostAttrFmt one = st.fmt;
    one.count = GX_NRM_XYZ;
    ReadValue(st.attr, one, st.base + offset, v, part);
}

// Decodes one vertex starting at p, laid out as the plan says. Indexed values
// come from the arrays, each index bounded by its array's size: an index
// whose value does not lie whole inside the array (or into an array of no
// given size) is not read but noted in *bad.
void ReadVertex(const VertexPlan& plan, const u8* p, GXHostVertex* v, BadIndex* bad) {
    memcpy((void*)v, &kZeroVertex, sizeof *v);
    for (u32 i = 0; i < plan.matrixIndices; i++, p++) {
        const u32 a = plan.matrixAttr[i];
        if (a == GX_VA_PNMTXIDX) v->pnMtxIdx = *p;
        else v->texMtxIdx[a - GX_VA_TEX0MTXIDX] = *p;
    }
    for (u32 i = 0; i < plan.steps; i++) {
        const VertexPlan::Step& st = plan.step[i];
        const u32 d = st.desc;
        if (d == GX_DIRECT) {
            ReadValue(st.attr, st.fmt, p, v, -1);
            p += st.size;
            continue;
        }
        const bool three = st.attr == GX_VA_NRM && st.fmt.count == GX_NRM_NBT3;
        for (int k = 0; k < (three ? 3 : 1); k++) {
            const u32 index = d == GX_INDEX8 ? *p : ReadBE16(p);
            p += d == GX_INDEX8 ? 1 : 2;
            ReadIndexed(st, index, three ? k : -1, v, bad);
        }
    }
}

// A draw whose vertices are in m.decoded: dropped whole (with a record and a
// message) when one of them named an index its array does not hold,
// otherwise logged and drawn.
void Submit(u8 cmd, u32 count, bool displayList, const BadIndex& bad) {
    GXModule& m = M();
    const u32 fmt = cmd & 7;
    if (bad.found) {
        Cmd(GXCMD_BadIndex, bad.attr, bad.index, displayList ? 1 : 0);
        if (bad.sized)
            OSReport("GX: index %u lies past the end of attribute %u's array; the draw is dropped\n", bad.index,
                     bad.attr);
        else
            OSReport("GX: index %u into attribute %u's array, whose size was not given; the draw is dropped\n",
                     bad.index, bad.attr);
        return;
    }
    // The game logs no draws: a log of thousands of vertex arrays is memory
    // the caches would have to go through again for each new draw.
    GXHostDraw& draw = m.keepDraws ? m.draws.Add() : m.unkept;
    if (!m.keepDraws) m.draws.Skip();
    draw.primitive = cmd & 0xF8;
    draw.vtxFmt = fmt;
    draw.fromDisplayList = displayList;
    draw.vertices.swap(m.decoded);
    Cmd(GXCMD_Draw, draw.primitive, fmt, count, (u32)(m.draws.total() - 1));
    if (Screenshot_Draws()) GXRaster_Draw(m.state, draw);
}

enum Decoded { kDone, kNeedMore, kBad };

// Decodes the command at p (n bytes available): a no-op, a vertex-cache
// invalidation or a draw. *used receives its length, or for kNeedMore the
// bytes the command needs before it can be decoded.
Decoded DecodeCommand(const u8* p, size_t n, bool displayList, size_t* used) {
    GXModule& m = M();
    *used = 1;
    if (n == 0) return kNeedMore;
    u8 cmd = p[0];
    if (cmd == 0x00 || cmd == 0x48) {  // no-op; vertex-cache invalidation
        *used = 1;
        return kDone;
    }
    if (!(cmd & 0x80)) return kBad;
    *used = 3;
    if (n < 3) return kNeedMore;
    u32 count = ReadBE16(p + 1);
    const VertexPlan& plan = PlanFor(cmd & 7);
    const u32 vsize = plan.size;
    if (vsize == 0) return kBad;
    size_t need = 3 + (size_t)count * vsize;
    *used = need;
    if (n < need) return kNeedMore;
    // The vertices first: a draw with an index its array does not hold is
    // dropped whole.
    m.decoded.resize(count);
    BadIndex bad;
    const u8* q = p + 3;
    for (u32 i = 0; i < count; i++, q += vsize) ReadVertex(plan, q, &m.decoded[i], &bad);
    Submit(cmd, count, displayList, bad);
    return kDone;
}

void BadStream(u8 byte, bool displayList) { Cmd(GXCMD_BadStream, byte, displayList ? 1 : 0); }

// Decodes whatever whole commands bytes[0, n) hold; returns the bytes taken.
// What is left is the start of a command still to come: m.need is set to
// the bytes it needs, so that nothing is tried again before they are there.
size_t Decode(const u8* bytes, size_t n) {
    GXModule& m = M();
    size_t pos = 0;
    m.need = 0;
    while (pos < n) {
        size_t used = 0;
        Decoded d = DecodeCommand(bytes + pos, n - pos, false, &used);
        if (d == kNeedMore) {
            m.need = used;
            break;
        }
        if (d == kBad) {
            BadStream(bytes[pos], false);
            return n;
        }
        pos += used;
    }
    return pos;
}

// Bytes into the stream. A stream with nothing pending is decoded straight
// from the caller's bytes; only the start of a command still to come is kept.
void Put(const u8* bytes, size_t n) {
    GXModule& m = M();
    if (m.pending.empty()) {
        const size_t taken = Decode(bytes, n);
        m.pending.insert(m.pending.end(), bytes + taken, bytes + n);
        return;
    }
    m.pending.insert(m.pending.end(), bytes, bytes + n);
    if (m.pending.size() < m.need) return;
    const size_t taken = Decode(m.pending.data(), m.pending.size());
    m.pending.erase(m.pending.begin(), m.pending.begin() + (std::ptrdiff_t)taken);
}
void Put8(u8 v) { Put(&v, 1); }
void Put16(u16 v) {
    u8 b[2];
    WriteBE16(b, v);
    Put(b, 2);
}
void Put32(u32 v) {
    u8 b[4];
    WriteBE32(b, v);
    Put(b, 4);
}
void PutF32(f32 v) {
    u8 b[4];
    WriteBEF32(b, v);
    Put(b, 4);
}

}  // namespace

// ---- vertices --------------------------------------------------------------------

void GXClearVtxDesc() {
    for (u32& d : ChangingVertices().vtxDesc) d = GX_NONE;
    M().need = 0;
    Cmd(GXCMD_ClearVtxDesc);
}

void GXSetVtxDesc(u32 attr, u32 type) {
    Cmd(GXCMD_SetVtxDesc, attr, type);
    M().need = 0;
    u32 slot = AttrSlot(attr);
    if (slot < GX_VA_MAX_ATTR) ChangingVertices().vtxDesc[slot] = type;
}

void GXSetVtxDescv(const GXVtxDescList* list) {
    for (; list && list->attr != GX_VA_NULL; list++) GXSetVtxDesc(list->attr, list->type);
}

void GXSetVtxAttrFmt(u32 format, u32 attr, u32 count, u32 type, u8 frac) {
    Cmd(GXCMD_SetVtxAttrFmt, format, attr, count, type, frac);
    M().need = 0;
    u32 slot = AttrSlot(attr);
    if (format >= GX_MAX_VTXFMT || slot >= GX_VA_MAX_ATTR) return;
    // Setting the normal as GX_VA_NBT means normal, binormal and tangent.
    if (attr == GX_VA_NBT && count == GX_NRM_XYZ) count = GX_NRM_NBT;
    ChangingVertices().vtxAttrFmt[format][slot] = {count, type, frac};
}

void GXSetArray(u32 attr, const void* base, u8 stride) {
    GXHostCommand& c = Record(GXCMD_SetArray);
    c.a = attr;
    c.b = stride;
    c.ptr = base;
    u32 slot = AttrSlot(attr);
    if (slot < GX_VA_MAX_ATTR) ChangingVertices().arrays[slot] = {base, stride, false, 0};
}

void GXHostSetArraySize(u32 attr, u32 bytes) {
    u32 slot = AttrSlot(attr);
    if (slot >= GX_VA_MAX_ATTR) return;
    GXHostArray& a = ChangingVertices().arrays[slot];
    a.sized = true;
    a.bytes = bytes;
}

void GXInvalidateVtxCache() { Cmd(GXCMD_InvalidateVtxCache); }

void GXBegin(u32 primitive, u32 format, u16 vertexCount) {
    u8 b[3] = {(u8)((primitive & 0xF8) | (format & 7)), 0, 0};
    WriteBE16(b + 1, vertexCount);
    Put(b, 3);
}

void GXEnd() {
    GXModule& m = M();
    if (m.pending.empty()) return;
    // Fewer attributes were written than the draw announced.
    BadStream(m.pending[0], false);
    m.pending.clear();
}

void GXPosition3f32(f32 x, f32 y, f32 z) {
    PutF32(x);
    PutF32(y);
    PutF32(z);
}
void GXPosition2f32(f32 x, f32 y) {
    PutF32(x);
    PutF32(y);
}
void GXPosition3s16(s16 x, s16 y, s16 z) {
    Put16((u16)x);
    Put16((u16)y);
    Put16((u16)z);
}
void GXPosition2s16(s16 x, s16 y) {
    Put16((u16)x);
    Put16((u16)y);
}
void GXPosition3u8(u8 x, u8 y, u8 z) {
    Put8(x);
    Put8(y);
    Put8(z);
}
void GXPosition1x16(u16 index) { Put16(index); }
void GXPosition1x8(u8 index) { Put8(index); }
void GXMatrixIndex1x8(u8 index) { Put8(index); }
void GXNormal3f32(f32 x, f32 y, f32 z) { GXPosition3f32(x, y, z); }
void GXNormal3s16(s16 x, s16 y, s16 z) { GXPosition3s16(x, y, z); }
void GXNormal3s8(s8 x, s8 y, s8 z) { GXPosition3u8((u8)x, (u8)y, (u8)z); }
void GXNormal1x16(u16 index) { Put16(index); }
void GXNormal1x8(u8 index) { Put8(index); }
void GXColor4u8(u8 r, u8 g, u8 b, u8 a) {
    u8 c[4] = {r, g, b, a};
    Put(c, 4);
}
void GXColor3u8(u8 r, u8 g, u8 b) {
    u8 c[3] = {r, g, b};
    Put(c, 3);
}
void GXColor1u32(u32 rgba) { Put32(rgba); }
void GXColor1x16(u16 index) { Put16(index); }
void GXColor1x8(u8 index) { Put8(index); }
void GXTexCoord2f32(f32 s, f32 t) { GXPosition2f32(s, t); }
void GXTexCoord2s16(s16 s, s16 t) { GXPosition2s16(s, t); }
void GXTexCoord2u16(u16 s, u16 t) {
    Put16(s);
    Put16(t);
}
void GXTexCoord1x16(u16 index) { Put16(index); }
void GXTexCoord1x8(u8 index) { Put8(index); }

GXWGPort GXWGFifo;
void GXWGPort::U8(u8 v) { Put8(v); }
void GXWGPort::U16(u16 v) { Put16(v); }
void GXWGPort::U32(u32 v) { Put32(v); }
void GXWGPort::F32(f32 v) { PutF32(v); }
void GXWGPort::Bytes(const void* bytes, u32 n) { Put((const u8*)bytes, n); }

namespace {

// Whether vertices in the plan are laid out as a processor strip with
// `normals` normal bytes: a direct three-float position, the normal as
// direct signed bytes (as many as given), 16-bit indices of colour 0 and
// texture 0, and nothing else.
bool StripLayout(const VertexPlan& plan, u32 normals) {
    if (plan.matrixIndices != 0 || plan.steps != (normals ? 4u : 3u)) return false;
    const VertexPlan::Step* st = plan.step;
    if (st->attr != GX_VA_POS || st->desc != GX_DIRECT || st->fmt.count != GX_POS_XYZ || st->fmt.type != GX_F32)
        return false;
    st++;
    if (normals) {
        if (st->attr != GX_VA_NRM || st->desc != GX_DIRECT || st->fmt.type != GX_S8 ||
            NormalComponents(st->fmt) != normals)
            return false;
        st++;
    }
    return st[0].attr == GX_VA_CLR0 && st[0].desc == GX_INDEX16 && st[1].attr == GX_VA_TEX0 &&
           st[1].desc == GX_INDEX16;
}

// The strip as the bytes the write-gather port would carry, into the stream
// at once, or byte by byte through the port.
void PutStrip(u8 command, const GXHostStripVertex* in, u16 count, u32 normals, bool byByte) {
    std::vector<u8>& b = M().stripBytes;
    b.resize(3 + (size_t)count * (12 + normals + 4));
    u8* p = b.data();
    *p++ = command;
    WriteBE16(p, count);
    p += 2;
    for (u32 i = 0; i < count; i++) {
        for (int k = 0; k < 3; k++, p += 4) WriteBEF32(p, in[i].pos[k]);
        for (u32 k = 0; k < normals; k++) *p++ = (u8)in[i].nrm[k];
        WriteBE16(p, in[i].clr);
        WriteBE16(p + 2, in[i].tex);
        p += 4;
    }
    if (!byByte) {
        Put(b.data(), b.size());
        return;
    }
    for (size_t i = 0; i < b.size(); i++) GXWGFifo.U8(b[i]);
}

}  // namespace

void GXHostSetDirectStrips(bool on) { M().directStrips = on; }

void GXHostDrawStrip(u8 command, const GXHostStripVertex* in, u16 count, u32 normals) {
    GXModule& m = M();
    if (normals > 9) normals = 9;  // all a vertex holds
    if (!m.directStrips) {
        PutStrip(command, in, count, normals, true);
        return;
    }
    if (!m.pending.empty() || !(command & 0x80) || !StripLayout(PlanFor(command & 7), normals)) {
        PutStrip(command, in, count, normals, false);
        return;
    }
    const VertexPlan& plan = m.plan;
    const VertexPlan::Step& clr = plan.step[normals ? 2 : 1];
    const VertexPlan::Step& tex = plan.step[normals ? 3 : 2];
    m.decoded.resize(count);
    BadIndex bad;
    // The models' own formats (RGBA8 colours, two S16 coordinates) are read
    // here without asking each value's format again; ReadValue's results.
    const bool rgba8 = clr.base && clr.sized && clr.fmt.type == GX_RGBA8 && clr.valueSize == 4;
    const bool st16 = tex.base && tex.sized && tex.fmt.count == GX_TEX_ST && tex.fmt.type == GX_S16 && tex.valueSize == 4;
    // A power of two: multiplying by its reciprocal is the division's result.
    const f32 texStep = 1.0f / (f32)(1u << (tex.fmt.frac & 31));
    for (u32 i = 0; i < count; i++) {
        GXHostVertex* v = &m.decoded[i];
        const GXHostStripVertex& s = in[i];
        memcpy((void*)v, &kZeroVertex, sizeof *v);
        memcpy(v->pos, s.pos, sizeof v->pos);
        // Signed-byte normals carry 6 fraction bits.
        f32* parts[3] = {v->nrm, v->binormal, v->tangent};
        for (u32 k = 0; k < normals; k++) parts[k / 3][k % 3] = (f32)s.nrm[k] / 64.0f;
        const size_t clrAt = (size_t)s.clr * clr.stride, texAt = (size_t)s.tex * tex.stride;
        if (rgba8 && clrAt + 4 <= clr.bytes) memcpy(&v->clr[0], clr.base + clrAt, 4);
        else ReadIndexed(clr, s.clr, -1, v, &bad);
        if (st16 && texAt + 4 <= tex.bytes) {
            const u8* t = tex.base + texAt;
            v->tex[0][0] = (f32)(s16)ReadBE16(t) * texStep;
            v->tex[0][1] = (f32)(s16)ReadBE16(t + 2) * texStep;
        } else {
            ReadIndexed(tex, s.tex, -1, v, &bad);
        }
    }
    Submit(command, count, false, bad);
}

void GXCallDisplayList(const void* list, u32 bytes) {
    GXHostCommand& c = Record(GXCMD_CallDisplayList);
    c.a = bytes;
    c.ptr = list;
    if (!list) return;
    const u8* p = (const u8*)list;
    size_t pos = 0;
    while (pos < bytes) {
        size_t used = 0;
        Decoded d = DecodeCommand(p + pos, bytes - pos, true, &used);
        if (d != kDone) {
            // An unknown command, or a draw cut short by the list's end.
            BadStream(p[pos], true);
            return;
        }
        pos += used;
    }
}
