#include "platform/GXRaster.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <x86intrin.h>

#include "platform/GXRasterInternal.h"

namespace raster {

RasterModule& R() {
    static RasterModule r;
    if (r.colour.empty()) {
        // Room past the end for a whole group: the four-lane spans read and
        // write four words, the packed paths eight, from a run's first pixel.
        r.colour.assign((size_t)GX_EFB_WIDTH * GX_EFB_HEIGHT + 16, 0xFF000000u);
        r.depth.assign((size_t)GX_EFB_WIDTH * GX_EFB_HEIGHT + 16, 0xFFFFFFu);
    }
    return r;
}

namespace {

// The rasteriser's time in processor ticks: a tick count is read where a
// clock call would cost several times the work of a small draw, and turned
// into seconds only when asked for, by the ticks' rate over the time since
// the clock started. It starts at the first question (the benches that
// split a frame's time); until then no draw reads the ticks, which cost as
// much as a small draw's work on some hosts.
struct TickClock {
    u64 ticks = 0;      // inside draws and copies
    u64 firstTick = 0;  // when the clock started (0: not yet)
    std::chrono::steady_clock::time_point firstTime;
};
TickClock sClock;

}  // namespace

RasterTimer::RasterTimer() : start(sClock.firstTick ? __rdtsc() : 0) {}
RasterTimer::~RasterTimer() {
    if (start) sClock.ticks += __rdtsc() - start;
}

bool HaveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

bool HaveAvx512() {
    static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
    return have;
}

}  // namespace raster

using namespace raster;

namespace {

// The bytes a decoded texture was read from: its levels' image, and the
// entries of its lookup table the format can index.
struct TexSource {
    const u8* image;
    size_t imageBytes;
    const u8* lut;
    size_t lutBytes;
};

TexSource SourceOf(const GXTexObj& obj, const GXTlutObj* tlut, const GXTexels& texels) {
    TexSource src = {(const u8*)obj.image, 0, nullptr, 0};
    for (const GXTexelLevel& l : texels.levels) src.imageBytes += GXGetTexBufferSize(l.width, l.height, obj.format, 0, 0);
    if (tlut && tlut->lut) {
        const u32 reach = obj.format == GX_TF_C4 ? 16u : obj.format == GX_TF_C8 ? 256u : 16384u;
        src.lut = (const u8*)tlut->lut;
        src.lutBytes = 2 * (size_t)std::min<u32>(tlut->entries, reach);
    }
    return src;
}

void Decode(const GXTexObj& obj, const GXTlutObj* tlut, CachedTex* c) {
    c->ok = GXTexels_Build(obj, tlut, &c->texels) && !c->texels.levels.empty();
    c->repeatRows.clear();
    c->masks.clear();
    const TexSource src = SourceOf(obj, tlut, c->texels);
    c->image.assign(src.image, src.image + (c->ok ? src.imageBytes : 0));
    c->lut.assign(src.lut, src.lut + (c->ok ? src.lutBytes : 0));
    c->checked = R().texInvalidations;
    c->dirty = false;
}

CachedTex* TextureFor(const GXHostState& s, const GXTexObj& obj) {
    if (!obj.image) return nullptr;
    const GXTlutObj* tlut = nullptr;
    if (obj.format == GX_TF_C4 || obj.format == GX_TF_C8 || obj.format == GX_TF_C14X2)
        tlut = obj.tlut < GX_MAX_TLUT ? &s.tlut[obj.tlut] : nullptr;
    TexKey key = {obj.image, obj.format, obj.width, obj.height, obj.mipmap ? (u32)obj.maxLod + 1 : 1u,
                  tlut ? tlut->lut : nullptr, tlut ? tlut->format : 0u, tlut ? tlut->entries : 0u};
    if (tlut && !tlut->lut) tlut = nullptr;
    RasterModule& r = R();
    auto it = r.textures.find(key);
    if (it == r.textures.end()) {
        it = r.textures.emplace(key, CachedTex{}).first;
        Decode(obj, tlut, &it->second);
    } else if (it->second.dirty) {
        Decode(obj, tlut, &it->second);
    } else if (it->second.checked != r.texInvalidations) {
        // Invalidated since it was decoded: decoded again only if its bytes changed.
        CachedTex& c = it->second;
        const TexSource src = SourceOf(obj, tlut, c.texels);
        const bool same = !c.ok || (src.imageBytes == c.image.size() && src.lutBytes == c.lut.size() &&
                          !memcmp(src.image, c.image.data(), src.imageBytes) &&
                          (!src.lutBytes || !memcmp(src.lut, c.lut.data(), src.lutBytes)));
        if (same) c.checked = r.texInvalidations;
        else Decode(obj, tlut, &c);
    }
    CachedTex& c = it->second;
    c.used = r.texInvalidations;
    if (!c.ok) return nullptr;
    // Wrap and filtering come from the object loaded now.
    c.texels.wrapS = obj.wrapS;
    c.texels.wrapT = obj.wrapT;
    c.texels.minFilter = obj.minFilter;
    c.texels.magFilter = obj.magFilter;
    c.texels.minLod = obj.minLod;
    c.texels.maxLod = obj.maxLod;
    c.texels.lodBias = obj.lodBias;
    return &c;
}

void SetupTexturesForDraw(const GXHostState& s, DrawSetup* d) {
    for (TexUnit& u : d->units) u = TexUnit{};
    // The colour stages' maps, then the indirect stages' (coordinate, map) pairs.
    u32 pairs[GX_MAX_TEVSTAGE + 4][2];
    int n = 0;
    for (int st = 0; st < d->numStages; st++) pairs[n][0] = s.tev[st].coord, pairs[n++][1] = s.tev[st].map;
    for (int i = 0; i < d->numIndStages; i++) pairs[n][0] = s.indCoord[i], pairs[n++][1] = s.indMap[i];
    for (int k = 0; k < n; k++) {
        const u32 coord = pairs[k][0], map = pairs[k][1];
        if (map >= GX_MAX_TEXMAP || coord >= (u32)d->numTex) continue;
        TexUnit& u = d->units[map];
        if (u.tex) continue;
        CachedTex* c = TextureFor(s, s.texMap[map]);
        if (!c) continue;
        u.tex = &c->texels;
        u.cache = c;
        u.width = c->texels.levels[0].width;
        u.height = c->texels.levels[0].height;
        u.needLod = c->texels.levels.size() > 1 || c->texels.minFilter != c->texels.magFilter;
    }
}

bool IdentitySwap(const GXHostState& s, u32 table) {
    const u32* t = s.swapTable[table & 3];
    return t[0] == 0 && t[1] == 1 && t[2] == 2 && t[3] == 3;
}

void ChooseFastPath(const GXHostState& s, DrawSetup* d) {
    d->fast = DrawSetup::kGeneric;
    d->fastTex = nullptr;
    d->fastCache = nullptr;
    // Depth texturing is only on the general path.
    if (R().lanes == 0 || s.zTexOp != GX_ZT_DISABLE || d->indirect) return;
    const GXHostTevStage& t = s.tev[0];
    if (d->numStages != 1 || t.colorChan != GX_COLOR0A0 || s.numChans < 1) return;
    if (t.colorOp != GX_TEV_ADD || t.alphaOp != GX_TEV_ADD || t.colorBias || t.alphaBias || t.colorScale ||
        t.alphaScale || !t.colorClamp || !t.alphaClamp || (t.colorOutReg != t.alphaOutReg))
        return;
    if (!IdentitySwap(s, t.rasSwap) || !IdentitySwap(s, t.texSwap)) return;
    if (!(s.alphaComp0 == GX_ALWAYS && s.alphaComp1 == GX_ALWAYS && s.alphaOp == GX_AOP_AND)) return;
    // Blending: none, one and one, or another blend of two channels to a lane
    // (which only the repeating bilinear kind takes, see SetupFastSpan).
    const int blend = BlendKind(s);
    if (blend == kOneBlendOther && !(s.blendMode == GX_BM_BLEND && BlendFitsHalves(s.blendSrc, s.blendDst))) return;
    if (d->fogOn || !s.colorUpdate || !s.alphaUpdate) return;
    const u32 pass[4] = {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC};
    const u32 passA[4] = {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA};
    const u32 mod[4] = {GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO};
    const u32 modA[4] = {GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO};
    if (!memcmp(t.colorIn, pass, sizeof pass) && !memcmp(t.alphaIn, passA, sizeof passA)) {
        d->fast = DrawSetup::kPassColour;
        return;
    }
    if (memcmp(t.colorIn, mod, sizeof mod) || memcmp(t.alphaIn, modA, sizeof modA)) return;
    if (t.map >= GX_MAX_TEXMAP || t.coord >= (u32)d->numTex) return;
    const TexUnit& u = d->units[t.map];
    const GXHostTexGen& g = s.texGen[t.coord];
    if (!u.tex || u.tex->levels.size() != 1 || g.func != GX_TG_MTX2x4 || g.normalise || g.scaleManually) return;
    const GXTexels& tx = *u.tex;
    if (tx.minFilter != tx.magFilter) return;
    d->fast = DrawSetup::kModulate;
    d->fastTex = &tx;
    d->fastCache = u.cache;
}

// Fills the per-draw masks and picks the triangle routines for varying and
// flat w; false for a blending draw of a kind that does not blend.
bool SetupFastSpan(const DrawSetup& d, FastSpanSetup* f, FastTriangleFn fn[2]) {
    const GXHostState& s = *d.s;
    f->blend = BlendKind(s);
    f->blendSrc = s.blendSrc;
    f->blendDst = s.blendDst;
    f->hasAlpha = HasAlpha(d.pixelFmt);
    const bool zTest = s.zCompare != 0;
    const u32 func = zTest ? (u32)s.zFunc : (u32)GX_ALWAYS;
    auto all = [](bool on) { return _mm_set1_epi32(on ? -1 : 0); };
    f->zLess = all(func & 1);
    f->zEqual = all(func & 2);
    f->zGreater = all(func & 4);
    f->zWrite = all(zTest && s.zUpdate);
    u32 keep0 = 0xFFFFFFFFu, keep5 = 0, keep6 = 0, orBits = 0xFF000000u;
    if (d.pixelFmt == GX_PF_RGBA6_Z24) {
        keep0 = 0xFCFCFCFCu;
        keep6 = 0x03030303u;
        orBits = 0;
    } else if (d.pixelFmt == GX_PF_RGB565_Z16) {
        keep0 = 0x00F8FCF8u;
        keep5 = 0x00070007u;
        keep6 = 0x00000300u;
    }
    f->keep0 = _mm_set1_epi32((int)keep0);
    f->keep5 = _mm_set1_epi32((int)keep5);
    f->keep6 = _mm_set1_epi32((int)keep6);
    f->orBits = _mm_set1_epi32((int)orBits);
    f->storeMask = _mm_set1_epi32(HasAlpha(d.pixelFmt) ? -1 : 0x00FFFFFF);
    f->alphaByte = _mm_set1_epi32(s.dstAlphaOn ? (int)0xFF000000u : 0);
    f->alphaBits = _mm_set1_epi32(s.dstAlphaOn ? (int)((u32)s.dstAlpha << 24) : 0);
    f->tex = d.fastTex;
    f->texels = nullptr;
    int kind = kFastColour;
    if (d.fast == DrawSetup::kModulate) {
        const GXTexels& tx = *d.fastTex;
        const GXTexelLevel& l = tx.levels[0];
        kind = kFastSampled;
        auto axis = [](FastAxis* a, int size, u32 wrap) {
            bool pow2 = (size & (size - 1)) == 0;
            a->size = size;
            a->scale = _mm_set1_pd((f64)(size * 256));
            a->maxIndex = _mm_set1_epi32(size - 1);
            a->mirrorBit = a->mirrorFlip = _mm_setzero_si128();
            a->andMask = _mm_set1_epi32(-1);
            if (wrap == GX_REPEAT) {
                a->andMask = _mm_set1_epi32(size - 1);
            } else if (wrap == GX_MIRROR) {
                a->andMask = _mm_set1_epi32(2 * size - 1);
                a->mirrorBit = _mm_set1_epi32(size);
                a->mirrorFlip = _mm_set1_epi32(2 * size - 1);
            }
            return pow2 || (wrap != GX_REPEAT && wrap != GX_MIRROR);
        };
        const bool maskS = axis(&f->s, l.width, tx.wrapS), maskT = axis(&f->t, l.height, tx.wrapT);
        const bool masks = maskS && maskT;
        // One level sampled the same way near and far: the level of detail
        // does not matter, and the magnification filter says which.
        if (masks && l.rgba.size() == (size_t)l.width * l.height * 4 && (tx.magFilter == GX_NEAR || tx.magFilter == GX_LINEAR)) {
            kind = tx.magFilter == GX_NEAR ? kFastNearest : kFastBilinear;
            f->texels = l.rgba.data();
            const int w = l.width, h = l.height;
            if (kind == kFastBilinear && tx.wrapS == GX_REPEAT && tx.wrapT == GX_REPEAT && !(w & (w - 1)) &&
                !(h & (h - 1))) {
                kind = kFastBilinearRepeat;
                f->repeatRows = (const u8*)RepeatRows(d.fastCache);
                int lw = 0;
                while ((1 << lw) < w) lw++;
                f->logWidth = _mm_cvtsi32_si128(lw);
            }
        }
    }
    if (f->blend != kOneBlendNone && kind != kFastBilinearRepeat) return false;
    fn[0] = FastSpan4(kind, false);
    fn[1] = FastSpan4(kind, true);
    if (kind == kFastBilinearRepeat && HaveAvx2() && R().lanes >= 8) {
        fn[0] = fn[1] = FastTrianglePacked;
        f->groups = HaveAvx512() && R().lanes >= 16 ? PackedGroups16 : PackedGroups8;
    }
    return true;
}

// Whether two vertices hold the same bytes, 16 at a time without a branch
// (the last 16 overlapping the ones before).
inline bool SameVertex(const GXHostVertex& a, const GXHostVertex& b) {
    static_assert(sizeof(GXHostVertex) >= 16, "vertex smaller than one compare");
    const u8* p = (const u8*)&a;
    const u8* q = (const u8*)&b;
    const size_t n = sizeof(GXHostVertex);
    auto eq = [&](size_t i) {
        return _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(p + i)), _mm_loadu_si128((const __m128i*)(q + i)));
    };
    __m128i all = eq(n - 16);
    for (size_t i = 0; i + 16 <= n; i += 16) all = _mm_and_si128(all, eq(i));
    return _mm_movemask_epi8(all) == 0xFFFF;
}

// A hash of the parts of a vertex that tell most vertices apart: position,
// normal, colours and first texture coordinate.
inline size_t HashVertex(const GXHostVertex& v) {
    u64 w[5];
    memcpy(&w[0], &v.pos[0], 8);
    memcpy(&w[1], &v.pos[2], 8);
    memcpy(&w[2], &v.nrm[1], 8);
    memcpy(&w[3], &v.clr[0], 8);
    memcpy(&w[4], &v.tex[0][0], 8);
    // Each word by its own odd constant (the products do not wait on each
    // other), then the high bits folded down.
    u64 h = w[0] * 0x9E3779B97F4A7C15ull ^ w[1] * 0xBF58476D1CE4E5B9ull ^ w[2] * 0x94D049BB133111EBull ^
            w[3] * 0xD6E8FEB86659FD93ull ^ w[4] * 0xA0761D6478BD642Full;
    h ^= h >> 32;
    h *= 0xE7037ED1A0B428DBull;
    return (size_t)(h ^ (h >> 29));
}

// Works out a draw's set-up from the state; false when the draw cannot
// leave a pixel (an empty scissor, or an alpha that fails every test).
bool SetUp(const GXHostState& s, DrawSetup& d) {
    RasterModule& r = R();
    d = DrawSetup{};
    d.s = &s;
    d.numTex = std::min<int>(s.numTexGens, GX_MAX_TEXCOORD);
    d.numColVary = s.numChans >= 2 ? 8 : 4;
    d.numVary = d.numColVary + 3 * d.numTex;
    d.numStages = std::max(1, std::min<int>(s.numTevStages, GX_MAX_TEVSTAGE));
    d.pixelFmt = s.pixelFmt;
    d.fogOn = s.fogType != GX_FOG_NONE;
    d.earlyZ = s.zCompLocBefore != 0;
    u32 sx = s.scissor[0], sy = s.scissor[1];
    d.scissor[0] = (int)std::min<u32>(sx, GX_EFB_WIDTH);
    d.scissor[1] = (int)std::min<u32>(sy, GX_EFB_HEIGHT);
    d.scissor[2] = (int)std::min<u64>((u64)sx + s.scissor[2], GX_EFB_WIDTH);
    d.scissor[3] = (int)std::min<u64>((u64)sy + s.scissor[3], GX_EFB_HEIGHT);
    if (d.scissor[0] >= d.scissor[2] || d.scissor[1] >= d.scissor[3]) return false;
    // A draw whose every pixel fails the alpha test is left out, but for the
    // general path (no lanes), which tests compare against.
    if (r.lanes != 0 && DrawLeavesNoPixel(d)) return false;
    d.indirect = DrawUsesIndirect(s, d.numStages);
    d.numIndStages = d.indirect ? std::min<int>(s.numIndStages, 4) : 0;
    SetupTexturesForDraw(s, &d);
    d.zTexMap = -1;
    if (s.zTexOp == GX_ZT_ADD || s.zTexOp == GX_ZT_REPLACE) {
        // The texture comes after the depth it changes: the test waits for it.
        d.earlyZ = false;
        const u32 map = s.tev[d.numStages - 1].map;
        if (map < GX_MAX_TEXMAP && d.units[map].tex) d.zTexMap = (int)map;
    }
    ChooseFastPath(s, &d);
    if (d.fast != DrawSetup::kGeneric && !SetupFastSpan(d, &d.span, d.spanFn)) d.fast = DrawSetup::kGeneric;
    PlanStages(s, &d);
    d.laneFn = nullptr;
    if (d.fast == DrawSetup::kGeneric && r.lanes != 0) {
        PlanLanes(&d);
        d.laneFn = r.lanes >= 16 && HaveAvx512() ? LaneTriangle16
                   : r.lanes >= 8 && HaveAvx2()  ? LaneTriangle8
                                                 : LaneTriangle4;
    }
    PlanTexelRows(&d);
    PlanFlatPass(&d);
    return true;
}

// The last draw's set-up, kept for the next draw while nothing it was made
// from has changed: the state (its setters' count), the lanes allowed and
// the decoded textures it points into. A mesh sends many strips a frame
// with one state.
struct KeptSetup {
    const GXHostState* state = nullptr;
    u64 changes = 0, texInvalidations = 0, texForgets = 0;
    int lanes = -1;
    bool draws = false;  // SetUp's answer
    DrawSetup d;
};

const DrawSetup* SetupFor(const GXHostState& s) {
    static KeptSetup kept;
    const RasterModule& r = R();
    if (kept.state != &s || kept.changes != s.changes || kept.texInvalidations != r.texInvalidations ||
        kept.texForgets != r.texForgets || kept.lanes != r.lanes) {
        kept.state = &s;
        kept.changes = s.changes;
        kept.texInvalidations = r.texInvalidations;
        kept.texForgets = r.texForgets;
        kept.lanes = r.lanes;
        kept.draws = SetUp(s, kept.d);
    }
    return kept.draws ? &kept.d : nullptr;
}

}  // namespace

void GXRaster_Draw(const GXHostState& s, const GXHostDraw& draw) {
    RasterTimer timer;
    RasterModule& r = R();
    if (!r.on) return;
    const std::vector<GXHostVertex>& in = draw.vertices;
    size_t n = in.size();
    if (n == 0) return;
    const DrawSetup* setup = SetupFor(s);
    if (!setup) return;
    const DrawSetup& d = *setup;

    // Meshes sent as lists repeat their vertices, and the strips of a mesh
    // share theirs: each vertex bytewise equal to one transformed earlier
    // with the same state, in this draw or one before it, shares its
    // transform (a hash table of the first occurrences).
    const bool same = r.keptFor == &s && r.keptChanges == s.changes && r.keptVertexChanges == s.vertexChanges &&
                      r.keptLightChanges == s.lightChanges;
    size_t unique = same ? r.keptIn.size() : 0;
    if (unique + n > kKeptVertices) unique = 0;
    const size_t need = unique + n;
    if (r.verts.size() < need) {
        r.verts.resize(need);
        r.screen.resize(need);
        r.outcode.resize(need);
        r.keptHash.resize(need);
    }
    r.keptIn.resize(unique);
    if (r.slot.size() < n) r.slot.resize(n);
    // Each entry of the table holds a vertex's index in its low half and
    // its hash's low half above it (UINT64_MAX: none), so that a probe
    // compares the vertex bytes only when the hashes agree.
    size_t cap = r.firstSeen.size();
    auto put = [&](u64* table, u32 hash, u32 k) {
        size_t h = hash & (cap - 1);
        while (table[h] != UINT64_MAX) h = (h + 1) & (cap - 1);
        table[h] = (u64)hash << 32 | k;
    };
    if (unique == 0) {
        r.keptFor = &s;
        r.keptChanges = s.changes;
        r.keptVertexChanges = s.vertexChanges;
        r.keptLightChanges = s.lightChanges;
        cap = 16;
        while (cap < 2 * n) cap <<= 1;
        r.firstSeen.assign(cap, UINT64_MAX);
    } else if (cap < 2 * need) {
        // Grown: the kept vertices hashed into the larger table again.
        while (cap < 2 * need) cap <<= 1;
        r.firstSeen.assign(cap, UINT64_MAX);
        for (size_t k = 0; k < unique; k++) put(r.firstSeen.data(), r.keptHash[k], (u32)k);
    }
    u64* table = r.firstSeen.data();
    RVert* v = r.verts.data();
    u32* slot = r.slot.data();
    LightLanes& lights = r.lights;
    PrepareLights(s, &lights);
    for (size_t i = 0; i < n; i++) {
        const u32 hash = (u32)HashVertex(in[i]);
        size_t h = hash & (cap - 1);
        for (; table[h] != UINT64_MAX; h = (h + 1) & (cap - 1))
            if ((u32)(table[h] >> 32) == hash && SameVertex(in[i], r.keptIn[(u32)table[h]])) break;
        if (table[h] != UINT64_MAX) {
            slot[i] = (u32)table[h];
            continue;
        }
        table[h] = (u64)hash << 32 | unique;
        r.keptIn.push_back(in[i]);
        r.keptHash[unique] = hash;
        TransformVertex(s, lights, in[i], &v[unique]);
        ToScreen(d, v[unique], &r.screen[unique]);
        r.outcode[unique] = (u8)Outcode(v[unique].clip);
        slot[i] = (u32)unique++;
    }
    const DrawVerts dv = {v, r.screen.data(), slot, r.outcode.data()};
    auto V = [&](size_t i) -> const RVert& { return v[slot[i]]; };
    switch (draw.primitive) {
        case GX_QUADS:
            for (size_t i = 0; i + 3 < n; i += 4) {
                Triangle(d, dv, i, i + 1, i + 2);
                Triangle(d, dv, i, i + 2, i + 3);
            }
            break;
        case GX_TRIANGLES:
            for (size_t i = 0; i + 2 < n; i += 3) Triangle(d, dv, i, i + 1, i + 2);
            break;
        case GX_TRIANGLESTRIP:
            for (size_t i = 0; i + 2 < n; i++) {
                if (i & 1) Triangle(d, dv, i + 1, i, i + 2);
                else Triangle(d, dv, i, i + 1, i + 2);
            }
            break;
        case GX_TRIANGLEFAN:
            for (size_t i = 1; i + 1 < n; i++) Triangle(d, dv, 0, i, i + 1);
            break;
        case GX_LINES:
            for (size_t i = 0; i + 1 < n; i += 2) Line(d, V(i), V(i + 1));
            break;
        case GX_LINESTRIP:
            for (size_t i = 0; i + 1 < n; i++) Line(d, V(i), V(i + 1));
            break;
        case GX_POINTS:
            for (size_t i = 0; i < n; i++) Point(d, V(i));
            break;
        default:
            break;
    }
}

void GXRaster_InvalidateTextures() {
    RasterModule& r = R();
    r.texInvalidations++;
    // Textures not drawn for a while (some frames' worth of invalidations)
    // are let go, so images freed and replaced do not pile up.
    for (auto it = r.textures.begin(); it != r.textures.end();)
        it = r.texInvalidations - it->second.used > kTexturesKeptFor ? r.textures.erase(it) : std::next(it);
}

void GXRaster_ForgetTextures(const void* data) {
    if (!data) return;
    R().texForgets++;
    // Decoded again in place when next used, keeping their buffers.
    for (auto& [key, c] : R().textures)
        if (key.image == data || key.tlut == data) c.dirty = true;
}

namespace raster {

const u32* RepeatRows(CachedTex* c) {
    std::vector<u32>& rows = c->repeatRows;
    if (!rows.empty()) return rows.data();
    const GXTexelLevel& l = c->texels.levels[0];
    const int w = (int)l.width, h = (int)l.height;
    rows.resize((size_t)(w + 1) * h);
    for (int y = 0; y < h; y++) {
        u32* row = &rows[(size_t)y * (w + 1)];
        memcpy(row, &l.rgba[(size_t)y * w * 4], (size_t)w * 4);
        row[w] = row[0];
    }
    return rows.data();
}

const u64* TexelMasks(CachedTex* c) {
    if (!c->masks.empty()) return c->masks.data();
    const GXTexelLevel& l = c->texels.levels[0];
    const size_t words = MaskWords(l.width);
    c->masks.assign(3 * words * l.height, 0);
    u64* colour = c->masks.data();
    u64* alpha = colour + words * l.height;
    u64* black = alpha + words * l.height;
    const u32* texels = (const u32*)(const void*)l.rgba.data();
    const RasterModule& r = R();
    if (r.lanes >= 16 && HaveAvx512()) {
        TexelMasks16(texels, l.width, l.height, words, colour, alpha, black);
        return c->masks.data();
    }
    if (r.lanes >= 8 && HaveAvx2()) {
        TexelMasks8(texels, l.width, l.height, words, colour, alpha, black);
        return c->masks.data();
    }
    const u8* row = l.rgba.data();
    const __m128i zero = _mm_setzero_si128(), rgb = _mm_set1_epi32(0x00FFFFFF), a = _mm_set1_epi32((int)0xFF000000u);
    const __m128i opaqueBlack = _mm_set1_epi32((int)0xFF000000u);
    for (u32 y = 0; y < l.height; y++, colour += words, alpha += words, black += words, row += (size_t)l.width * 4) {
        u32 x = 0;
        // Four texels at a time: a bit for each that is zero (or opaque black), then inverted.
        for (; x + 4 <= l.width; x += 4) {
            const __m128i t = _mm_loadu_si128((const __m128i*)(const void*)(row + 4 * x));
            const u64 c4 = (u64)(~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(t, rgb), zero))) & 15);
            const u64 a4 = (u64)(~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(t, a), zero))) & 15);
            const u64 b4 = (u64)(~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(t, opaqueBlack))) & 15);
            colour[x >> 6] |= c4 << (x & 63);
            alpha[x >> 6] |= a4 << (x & 63);
            black[x >> 6] |= b4 << (x & 63);
        }
        for (; x < l.width; x++) {
            u32 t;
            memcpy(&t, row + 4 * x, 4);
            colour[x >> 6] |= (u64)((t & 0x00FFFFFFu) != 0) << (x & 63);
            alpha[x >> 6] |= (u64)((t >> 24) != 0) << (x & 63);
            black[x >> 6] |= (u64)(t != 0xFF000000u) << (x & 63);
        }
    }
    return c->masks.data();
}

namespace {

// The decoded textures read from `image`, in the order of their keys (the
// image comes first in a key).
template <typename F>
void ForTexturesAt(const void* image, F f) {
    RasterModule& r = R();
    const TexKey least = {image, 0, 0, 0, 0, nullptr, 0, 0};
    for (auto it = r.textures.lower_bound(least); it != r.textures.end() && it->first.image == image; ++it)
        f(it->first, it->second);
}

// Whether a decoded texture of this key takes a copy of width by height
// into its image as one level of that size, with no lookup table.
bool TakesCopy(const TexKey& key, u16 width, u16 height) {
    return key.width == width && key.height == height && key.levels == 1 && !key.tlut;
}

}  // namespace

u8* CopyLevelFor(const void* dest, u16 width, u16 height, u32 copyFormat) {
    if (!dest || copyFormat != GX_TF_RGBA8 || width > GXTEXELS_MAX_SIDE || height > GXTEXELS_MAX_SIDE) return nullptr;
    u8* level = nullptr;
    ForTexturesAt(dest, [&](const TexKey& key, CachedTex& c) {
        if (level || !TakesCopy(key, width, height) || (key.format != GX_TF_RGBA8 && key.format != GX_TF_Z24X8))
            return;
        c.texels.levels.resize(1);
        GXTexelLevel& l = c.texels.levels[0];
        l.rgba.resize((size_t)width * height * 4);
        level = l.rgba.data();
    });
    return level;
}

void CopiedTexture(const void* dest, const u8* rgba, const u32* depth, u16 width, u16 height, u32 copyFormat) {
    if (!dest) return;
    RasterModule& r = R();
    r.texForgets++;
    ForTexturesAt(dest, [&](const TexKey& key, CachedTex& c) {
        if (!TakesCopy(key, width, height)) {
            c.dirty = true;
            return;
        }
        c.texels.levels.resize(1);
        GXTexelLevel& l = c.texels.levels[0];
        // The copy made its pixels in this level already (CopyLevelFor).
        const bool made = copyFormat == GX_TF_RGBA8 && rgba == l.rgba.data();
        if (made) {
            l.width = width;
            l.height = height;
        } else if (!GXTexels_CopyDecoded(rgba, depth, width, height, copyFormat, key.format, &l)) {
            c.dirty = true;
            return;
        }
        c.ok = true;
        c.dirty = false;
        c.repeatRows.clear();
        c.masks.clear();
        const u8* image = (const u8*)dest;
        c.image.assign(image, image + GXGetTexBufferSize(width, height, key.format, 0, 0));
        c.lut.clear();
        c.checked = r.texInvalidations;
    });
}

}  // namespace raster

double GXRaster_Seconds() {
    if (!sClock.firstTick) {
        sClock.firstTick = __rdtsc();
        sClock.firstTime = std::chrono::steady_clock::now();
        return 0.0;
    }
    const u64 ticks = __rdtsc() - sClock.firstTick;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sClock.firstTime).count();
    return ticks ? (double)sClock.ticks * (seconds / (double)ticks) : 0.0;
}

void GXRaster_Reset() {
    RasterModule& r = R();
    r.on = true;
    r.lanes = 16;
    std::fill(r.colour.begin(), r.colour.end(), 0xFF000000u);
    std::fill(r.depth.begin(), r.depth.end(), 0xFFFFFFu);
    r.textures.clear();
    r.texForgets++;
    r.keptFor = nullptr;
}

void GXHostSetRaster(bool on) { R().on = on; }
void GXHostSetRasterLanes(int lanes) { R().lanes = lanes >= 16 ? 16 : lanes >= 8 ? 8 : lanes >= 4 ? 4 : 0; }
bool GXHostRasterOn() { return R().on; }

bool GXHostReadEfb(u32 x, u32 y, u8 rgba[4], u32* depth) {
    if (x >= GX_EFB_WIDTH || y >= GX_EFB_HEIGHT) return false;
    const RasterModule& r = R();
    size_t at = (size_t)y * GX_EFB_WIDTH + x;
    u32 c = r.colour[at];
    for (int i = 0; i < 4; i++) rgba[i] = (u8)(c >> (8 * i));
    if (depth) *depth = r.depth[at];
    return true;
}

std::vector<u8> GXHostReadEfbRect(u32 left, u32 top, u32 width, u32 height) {
    std::vector<u8> out((size_t)width * height * 4, 0);
    for (u32 y = 0; y < height; y++)
        for (u32 x = 0; x < width; x++) {
            u8 c[4];
            if (GXHostReadEfb(left + x, top + y, c, nullptr)) memcpy(&out[((size_t)y * width + x) * 4], c, 4);
        }
    return out;
}
