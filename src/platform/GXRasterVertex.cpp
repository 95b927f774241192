// The rasteriser's vertex stage: each vertex transformed and lit, its
// texture coordinates generated; clipping; the viewport.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/GXRasterInternal.h"

namespace raster {
namespace {

const f32* MatrixRows(const GXHostState& s, u32 id, f32 scratch[3][4]) {
    if (id < GX_TEXMTX0) return &s.posMtx[(id / 3) % GX_MAX_PNMTX][0][0];
    if (id < GX_IDENTITY) return &s.texMtx[((id - GX_TEXMTX0) / 3) % GX_MAX_TEXMTX][0][0];
    memset(scratch, 0, sizeof(f32) * 12);
    scratch[0][0] = scratch[1][1] = scratch[2][2] = 1.0f;
    return &scratch[0][0];
}

inline void Mul34(const f32* m, const f32 v[3], f32 w, f32 out[3]) {
    for (int r = 0; r < 3; r++) out[r] = m[r * 4] * v[0] + m[r * 4 + 1] * v[1] + m[r * 4 + 2] * v[2] + m[r * 4 + 3] * w;
}

inline f32 Dot3(const f32 a[3], const f32 b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// LightWeights for the spot and no attenuation, four lights at a time: each
// lane takes the operations, in the order, of the one-light loop below, so
// that the weights are the same to the bit (the lanes' square root, division,
// max and min round and treat NaN as the scalar ones do).
void LightWeightsLanes(const LightLanes& L, const GXHostChanCtrl& c, const f32 pos[3], const f32 nrm[3],
                       f32 weight[GX_MAX_LIGHT]) {
    const u32 mask = c.lightMask & ((1u << GX_MAX_LIGHT) - 1);
    const __m128 zero = _mm_setzero_ps();
    const __m128 px = _mm_set1_ps(pos[0]), py = _mm_set1_ps(pos[1]), pz = _mm_set1_ps(pos[2]);
    const __m128 nx = _mm_set1_ps(nrm[0]), ny = _mm_set1_ps(nrm[1]), nz = _mm_set1_ps(nrm[2]);
    static_assert(GX_MAX_LIGHT == 8, "two groups of four lights");
    for (int g = 0; g < 2; g++) {
        const u32 four = mask >> (4 * g) & 15;
        if (!four) {
            _mm_storeu_ps(weight + 4 * g, zero);
            continue;
        }
        auto field = [&](int k) { return _mm_load_ps(&L.f[k][4 * g]); };
        __m128 lx = _mm_sub_ps(field(LightLanes::kPosX), px);
        __m128 ly = _mm_sub_ps(field(LightLanes::kPosY), py);
        __m128 lz = _mm_sub_ps(field(LightLanes::kPosZ), pz);
        const __m128 dist2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(lx, lx), _mm_mul_ps(ly, ly)), _mm_mul_ps(lz, lz));
        const __m128 dist = _mm_sqrt_ps(dist2);
        // Normalised where the distance is above 0; the other lanes' quotients are dropped.
        const __m128 far = _mm_cmpgt_ps(dist, zero);
        auto unit = [&](__m128 v) { return _mm_or_ps(_mm_and_ps(far, _mm_div_ps(v, dist)), _mm_andnot_ps(far, v)); };
        lx = unit(lx);
        ly = unit(ly);
        lz = unit(lz);
        __m128 attn = _mm_set1_ps(1.0f);
        if (c.attnFn == GX_AF_SPOT) {
            const __m128 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(lx, field(LightLanes::kDirX)),
                                                   _mm_mul_ps(ly, field(LightLanes::kDirY))),
                                        _mm_mul_ps(lz, field(LightLanes::kDirZ)));
            // max(x, 0) in lanes is x where x > 0, else 0 (NaN too): std::max(0, x).
            const __m128 cosA = _mm_max_ps(d, zero);
            const __m128 ang = _mm_add_ps(_mm_add_ps(field(LightLanes::kA0), _mm_mul_ps(field(LightLanes::kA1), cosA)),
                                          _mm_mul_ps(_mm_mul_ps(field(LightLanes::kA2), cosA), cosA));
            const __m128 dis = _mm_add_ps(_mm_add_ps(field(LightLanes::kK0), _mm_mul_ps(field(LightLanes::kK1), dist)),
                                          _mm_mul_ps(field(LightLanes::kK2), dist2));
            const __m128 some = _mm_cmpneq_ps(dis, zero);
            attn = _mm_and_ps(some, _mm_div_ps(_mm_max_ps(ang, zero), dis));
        }
        __m128 diffuse = _mm_set1_ps(1.0f);
        if (c.diffFn == GX_DF_SIGN || c.diffFn == GX_DF_CLAMP) {
            diffuse = _mm_add_ps(_mm_add_ps(_mm_mul_ps(lx, nx), _mm_mul_ps(ly, ny)), _mm_mul_ps(lz, nz));
            if (c.diffFn == GX_DF_CLAMP) diffuse = _mm_max_ps(diffuse, zero);
        }
        // Lights outside the mask weigh 0.
        const __m128i bits = _mm_setr_epi32(1, 2, 4, 8);
        const __m128 in = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32((int)four), bits), bits));
        _mm_storeu_ps(weight + 4 * g, _mm_and_ps(in, _mm_mul_ps(diffuse, attn)));
    }
}

// Each light's weight (diffuse times attenuation) at one vertex for one
// channel's functions; lights outside its mask weigh 0.
void LightWeights(const GXHostState& s, const LightLanes& lanes, const GXHostChanCtrl& c, const f32 pos[3],
                  const f32 nrm[3], f32 weight[GX_MAX_LIGHT]) {
    if (c.attnFn != GX_AF_SPEC) return LightWeightsLanes(lanes, c, pos, nrm, weight);
    for (int l = 0; l < GX_MAX_LIGHT; l++) weight[l] = 0.0f;
    for (u32 mask = c.lightMask & ((1u << GX_MAX_LIGHT) - 1); mask; mask &= mask - 1) {
        const int l = __builtin_ctz(mask);
        const GXLightObj& light = s.lights[l];
        f32 ldir[3] = {light.pos[0] - pos[0], light.pos[1] - pos[1], light.pos[2] - pos[2]};
        f32 dist2 = Dot3(ldir, ldir);
        f32 dist = std::sqrt(dist2);
        if (dist > 0.0f)
            for (f32& v : ldir) v /= dist;
        f32 attn = 1.0f;
        if (c.attnFn == GX_AF_SPOT) {
            f32 cosA = std::max(0.0f, Dot3(ldir, light.dir));
            f32 ang = light.a[0] + light.a[1] * cosA + light.a[2] * cosA * cosA;
            f32 dis = light.k[0] + light.k[1] * dist + light.k[2] * dist2;
            attn = dis != 0.0f ? std::max(0.0f, ang) / dis : 0.0f;
        } else if (c.attnFn == GX_AF_SPEC) {
            f32 lp[3] = {light.pos[0], light.pos[1], light.pos[2]};
            f32 len = std::sqrt(Dot3(lp, lp));
            if (len > 0.0f)
                for (f32& v : lp) v /= len;
            f32 nh = Dot3(nrm, lp) >= 0.0f ? std::max(0.0f, Dot3(nrm, light.dir)) : 0.0f;
            f32 ang = light.a[0] + light.a[1] * nh + light.a[2] * nh * nh;
            f32 dis = light.k[0] + light.k[1] * nh + light.k[2] * nh * nh;
            attn = dis != 0.0f ? std::max(0.0f, ang) / dis : 0.0f;
        }
        f32 diffuse = 1.0f;
        if (c.diffFn == GX_DF_SIGN) diffuse = Dot3(ldir, nrm);
        else if (c.diffFn == GX_DF_CLAMP) diffuse = std::max(0.0f, Dot3(ldir, nrm));
        weight[l] = diffuse * attn;
    }
}

// Four colour bytes (r, g, b, a) as floats in four lanes.
inline __m128 Lanes(GXColor c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128((int)((u32)c.r | (u32)c.g << 8 | (u32)c.b << 16 | (u32)c.a << 24));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

// One lighting channel (colour or alpha part) of one vertex, 0..255, from the
// lights' weights for its functions. The four components are worked out
// side by side in lanes, each with the operations one alone would take:
// the ambient colour plus each light's colour times its weight, clamped to
// 0..255 (NaN reads as 0), times the material colour over 255.
// Components first..last-1 of the result go to out.
void LightChannel(const GXHostState& s, const GXHostChanCtrl& c, GXColor vtxColour, const f32 weight[GX_MAX_LIGHT],
                  int pair, f32 out[4], int first, int last) {
    const GXColor mat = c.matSrc == GX_SRC_VTX ? vtxColour : s.chanMat[pair];
    alignas(16) f32 r[4];
    if (!c.lighting) {
        const u8 matC[4] = {mat.r, mat.g, mat.b, mat.a};
        for (int i = first; i < last; i++) out[i] = matC[i];
        return;
    }
    __m128 sum = Lanes(c.ambSrc == GX_SRC_VTX ? vtxColour : s.chanAmb[pair]);
    for (u32 mask = c.lightMask & ((1u << GX_MAX_LIGHT) - 1); mask; mask &= mask - 1) {
        const int l = __builtin_ctz(mask);
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(weight[l]), Lanes(s.lights[l].color)));
    }
    const __m128 c255 = _mm_set1_ps(255.0f);
    // max(sum, 0) gives 0 for NaN, min(x, 255) 255 from 255 up: std::min and std::max's answers.
    const __m128 lit = _mm_min_ps(_mm_max_ps(sum, _mm_setzero_ps()), c255);
    _mm_store_ps(r, _mm_div_ps(_mm_mul_ps(Lanes(mat), lit), c255));
    for (int i = first; i < last; i++) out[i] = r[i];
}

RVert Lerp(const RVert& a, const RVert& b, f32 t) {
    RVert r;
    const f32* pa = &a.clip[0];
    const f32* pb = &b.clip[0];
    f32* pr = &r.clip[0];
    for (size_t i = 0; i < sizeof(RVert) / sizeof(f32); i++) pr[i] = pa[i] + (pb[i] - pa[i]) * t;
    return r;
}

}  // namespace

void PrepareLights(const GXHostState& s, LightLanes* out) {
    if (out->state == &s && out->lightChanges == s.lightChanges) return;
    out->state = &s;
    out->lightChanges = s.lightChanges;
    for (int l = 0; l < GX_MAX_LIGHT; l++) {
        const GXLightObj& light = s.lights[l];
        for (int i = 0; i < 3; i++) {
            out->f[LightLanes::kPosX + i][l] = light.pos[i];
            out->f[LightLanes::kDirX + i][l] = light.dir[i];
            out->f[LightLanes::kA0 + i][l] = light.a[i];
            out->f[LightLanes::kK0 + i][l] = light.k[i];
        }
    }
}

void TransformVertex(const GXHostState& s, const LightLanes& lights, const GXHostVertex& v, RVert* out) {
    f32 scratch[3][4];
    u32 pn = s.vtxDesc[GX_VA_PNMTXIDX] != GX_NONE ? v.pnMtxIdx : s.currentMtx;
    const f32* pm = &s.posMtx[(pn / 3) % GX_MAX_PNMTX][0][0];
    f32 eye[3];
    Mul34(pm, v.pos, 1.0f, eye);
    const f32(*p)[4] = s.projection;
    for (int r = 0; r < 4; r++) out->clip[r] = p[r][0] * eye[0] + p[r][1] * eye[1] + p[r][2] * eye[2] + p[r][3];
    if (s.projectionType == GX_ORTHOGRAPHIC) out->clip[3] = 1.0f;

    bool haveNormal = s.vtxDesc[GX_VA_NRM] != GX_NONE;
    const f32 defaultNormal[3] = {0.0f, 0.0f, 1.0f};
    f32 nrm[3] = {0, 0, 1};
    if (haveNormal) {
        const f32(*nm)[3] = s.nrmMtx[(pn / 3) % GX_MAX_PNMTX];
        for (int r = 0; r < 3; r++) nrm[r] = nm[r][0] * v.nrm[0] + nm[r][1] * v.nrm[1] + nm[r][2] * v.nrm[2];
    }
    for (int ch = 0; ch < 2; ch++) {
        f32* col = out->colour[ch];
        col[0] = col[1] = col[2] = col[3] = 0.0f;
        if (ch >= s.numChans) continue;
        // A colour the descriptor does not carry reads as white.
        GXColor vc = s.vtxDesc[GX_VA_CLR0 + ch] != GX_NONE ? v.clr[ch] : GXColor{255, 255, 255, 255};
        const GXHostChanCtrl& cc = s.chan[GX_COLOR0 + ch];
        const GXHostChanCtrl& ac = s.chan[GX_ALPHA0 + ch];
        f32 cw[GX_MAX_LIGHT], aw[GX_MAX_LIGHT];
        // Weights are read only for the lights in a channel's mask: with none
        // (ambient alone) they are not worked out.
        const u32 lights8 = (1u << GX_MAX_LIGHT) - 1;
        if (cc.lighting && (cc.lightMask & lights8)) LightWeights(s, lights, cc, eye, nrm, cw);
        // The alpha part shares the colour part's weights when its functions agree.
        const f32* alphaWeights = cw;
        if (ac.lighting && (ac.lightMask & lights8) &&
            (!cc.lighting || ac.lightMask != cc.lightMask || ac.diffFn != cc.diffFn || ac.attnFn != cc.attnFn)) {
            LightWeights(s, lights, ac, eye, nrm, aw);
            alphaWeights = aw;
        }
        // Colour and alpha parts set alike (the same sources, lights and
        // weights) are worked out together: the four components of one.
        const bool alike = cc.lighting == ac.lighting && cc.matSrc == ac.matSrc &&
                           (!cc.lighting || (cc.ambSrc == ac.ambSrc &&
                                             (cc.lightMask & lights8) == (ac.lightMask & lights8) &&
                                             (alphaWeights == cw || !(cc.lightMask & lights8))));
        if (alike) {
            LightChannel(s, cc, vc, cw, ch, col, 0, 4);
        } else {
            LightChannel(s, cc, vc, cw, ch, col, 0, 3);
            LightChannel(s, ac, vc, alphaWeights, ch, col, 3, 4);
        }
    }

    for (int i = 0; i < s.numTexGens && i < GX_MAX_TEXCOORD; i++) {
        const GXHostTexGen& g = s.texGen[i];
        f32 src[3] = {0, 0, 1};
        if (g.src == GX_TG_POS) {
            memcpy(src, v.pos, sizeof src);
        } else if (g.src == GX_TG_NRM) {
            memcpy(src, haveNormal ? v.nrm : defaultNormal, sizeof src);
        } else if (g.src == GX_TG_BINRM) {
            memcpy(src, v.binormal, sizeof src);
        } else if (g.src == GX_TG_TANGENT) {
            memcpy(src, v.tangent, sizeof src);
        } else if (g.src >= GX_TG_TEX0 && g.src <= GX_TG_TEX7) {
            src[0] = v.tex[g.src - GX_TG_TEX0][0];
            src[1] = v.tex[g.src - GX_TG_TEX0][1];
        } else if (g.src == GX_TG_COLOR0 || g.src == GX_TG_COLOR1) {
            src[0] = out->colour[g.src - GX_TG_COLOR0][0] / 255.0f;
            src[1] = out->colour[g.src - GX_TG_COLOR0][1] / 255.0f;
        }
        f32* t = out->tex[i];
        if (g.func == GX_TG_MTX3x4 || g.func == GX_TG_MTX2x4) {
            u32 id = g.mtx;
            if (s.vtxDesc[GX_VA_TEX0MTXIDX + i] != GX_NONE) id = v.texMtxIdx[i];
            const f32* m = MatrixRows(s, id, scratch);
            f32 r[3];
            // Two-component sources come in as (s, t, 1, 1).
            Mul34(m, src, 1.0f, r);
            t[0] = r[0];
            t[1] = r[1];
            t[2] = g.func == GX_TG_MTX3x4 ? r[2] : 1.0f;
            if (g.normalise) {
                f32 len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
                if (len > 0.0f)
                    for (int k = 0; k < 3; k++) t[k] /= len;
            }
            // The second transform, of (s, t, q, 1); a two-row first
            // transform keeps its coordinate flat (q stays 1).
            const u32 post = g.postMtx - GX_PTTEXMTX0;
            if (g.postMtx >= GX_PTTEXMTX0 && post < 3 * GX_MAX_PTTEXMTX && post % 3 == 0) {
                const f32* pm = &s.postTexMtx[post / 3][0][0];
                f32 in[3] = {t[0], t[1], t[2]};
                Mul34(pm, in, 1.0f, r);
                t[0] = r[0];
                t[1] = r[1];
                if (g.func == GX_TG_MTX3x4) t[2] = r[2];
            }
        } else if (g.func == GX_TG_SRTG) {
            t[0] = out->colour[0][0] / 255.0f;
            t[1] = out->colour[0][1] / 255.0f;
            t[2] = 1.0f;
        } else {
            // Bump-map generation: the source coordinate unchanged.
            t[0] = src[0];
            t[1] = src[1];
            t[2] = 1.0f;
        }
    }
}

// Clips a polygon in place; returns its new vertex count (at most 16).
int ClipPolygon(RVert* poly, int n, bool clipDepth) {
    RVert tmp[16];
    for (int plane = 0; plane < 7 && n > 0; plane++) {
        if (!clipDepth && plane < 2) continue;
        bool allIn = true;
        for (int i = 0; i < n; i++)
            if (PlaneDistance(plane, poly[i].clip) < 0.0f) allIn = false;
        if (allIn) continue;
        int m = 0;
        for (int i = 0; i < n; i++) {
            const RVert& a = poly[i];
            const RVert& b = poly[(i + 1) % n];
            f32 da = PlaneDistance(plane, a.clip), db = PlaneDistance(plane, b.clip);
            if (da >= 0.0f && m < 16) tmp[m++] = a;
            if ((da >= 0.0f) != (db >= 0.0f) && m < 16) tmp[m++] = Lerp(a, b, da / (da - db));
        }
        n = m;
        for (int i = 0; i < n; i++) poly[i] = tmp[i];
    }
    return n;
}

// Turns a clip-space vertex into a screen vertex.
void ToScreen(const DrawSetup& d, const RVert& v, ScreenVert* o) {
    const GXHostState& s = *d.s;
    f32 w = v.clip[3];
    f32 iw = w != 0.0f ? 1.0f / w : 0.0f;
    f32 nx = v.clip[0] * iw, ny = v.clip[1] * iw, nz = v.clip[2] * iw;
    const f32* vp = s.viewport;
    o->x = vp[0] + vp[2] * 0.5f * (1.0f + nx);
    o->y = vp[1] + vp[3] * 0.5f * (1.0f - ny);
    // Depth: -1 at the near plane, 0 at the far one, into the viewport's range.
    o->z = (nz * (vp[5] - vp[4]) + vp[5]) * 16777215.0f;
    o->invW = iw;
    int k = 0;
    for (int ch = 0; ch < d.numColVary / 4; ch++)
        for (int i = 0; i < 4; i++) o->vary[k++] = v.colour[ch][i] * iw;
    for (int t = 0; t < d.numTex; t++)
        for (int i = 0; i < 3; i++) o->vary[k++] = v.tex[t][i] * iw;
}

}  // namespace raster
