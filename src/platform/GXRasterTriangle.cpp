// The rasteriser's triangle stage: culling and clipping, lines and points as
// quads, and each screen triangle's edges and the planes of its values, handed
// to a fast span or to the general path's pixels.
#include <algorithm>
#include <cmath>

#include "platform/GXRasterInternal.h"

namespace raster {
namespace {

// std::lround of a float below 2^21 in size, inline: adding a half is exact
// in double there, so truncation rounds halves away from zero.
inline s64 RoundHalfAway(f32 v) {
    f64 d = v;
    return d >= 0.0 ? (s64)(d + 0.5) : -(s64)(0.5 - d);
}

// Rasterises one screen-space triangle (vertices already divided by w).
void DrawTriangle(const DrawSetup& d, const ScreenVert* v0, const ScreenVert* v1, const ScreenVert* v2) {
    const GXHostState& s = *d.s;
    // Screen positions far outside the guard band (a degenerate viewport, NaN
    // from a bad matrix) draw nothing rather than overflow the edge functions.
    for (const ScreenVert* v : {v0, v1, v2})
        if (!(std::fabs(v->x) < 65536.0f) || !(std::fabs(v->y) < 65536.0f)) return;
    // Fixed point, 4 sub-pixel bits.
    s64 X[3] = {RoundHalfAway(v0->x * 16.0f), RoundHalfAway(v1->x * 16.0f), RoundHalfAway(v2->x * 16.0f)};
    s64 Y[3] = {RoundHalfAway(v0->y * 16.0f), RoundHalfAway(v1->y * 16.0f), RoundHalfAway(v2->y * 16.0f)};
    s64 area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    const ScreenVert* vs[3] = {v0, v1, v2};
    if (area < 0) {
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        std::swap(vs[1], vs[2]);
        area = -area;
    }
    // The reciprocal of the area in pixels (exactly area / 256), started early.
    const f64 invDet = 256.0 / (f64)area;
    s64 minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    s64 minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    int x0 = (int)std::max<s64>(d.scissor[0], (minX - 8 + 15) >> 4);
    int x1 = (int)std::min<s64>(d.scissor[2] - 1, (maxX - 8) >> 4);
    int y0 = (int)std::max<s64>(d.scissor[1], (minY - 8 + 15) >> 4);
    int y1 = (int)std::min<s64>(d.scissor[3] - 1, (maxY - 8) >> 4);
    if (x0 > x1 || y0 > y1) return;

    // Edge k runs from vertex k+1 to k+2; inside is E >= 0 (top-left edges
    // take their pixels, the others leave them).
    Edge e[3];
    for (int k = 0; k < 3; k++) {
        int i = (k + 1) % 3, j = (k + 2) % 3;
        e[k].a = Y[i] - Y[j];
        e[k].b = X[j] - X[i];
        e[k].c = X[i] * Y[j] - X[j] * Y[i];
        bool topLeft = (e[k].a > 0) || (e[k].a == 0 && e[k].b < 0);
        if (!topLeft) e[k].c -= 1;
    }

    // Plane equations of the screen-affine values: value = base + dx x + dy y
    // (pixel-centre coordinates).
    const int nv = d.numVary;
    f32 base[kMaxVary + 2], ddx[kMaxVary + 2], ddy[kMaxVary + 2];
    {
        f64 fx0 = X[0] / 16.0, fy0 = Y[0] / 16.0;
        f64 dx1 = X[1] / 16.0 - fx0, dy1 = Y[1] / 16.0 - fy0;
        f64 dx2 = X[2] / 16.0 - fx0, dy2 = Y[2] / 16.0 - fy0;
        // Two values at a time, at `at` in each vertex's floats from its
        // depth on (depth, 1/w, then the interpolated values), into `slot`.
        const __m128d vdx1 = _mm_set1_pd(dx1), vdy1 = _mm_set1_pd(dy1), vdx2 = _mm_set1_pd(dx2),
                      vdy2 = _mm_set1_pd(dy2), vinv = _mm_set1_pd(invDet), vfx0 = _mm_set1_pd(fx0),
                      vfy0 = _mm_set1_pd(fy0);
        auto planes2 = [&](int at, f32* b, f32* gxOut, f32* gyOut) {
            auto load = [&](const ScreenVert* v) {
                return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)(&v->z + at))));
            };
            __m128d a0 = load(vs[0]), a1 = load(vs[1]), a2 = load(vs[2]);
            __m128d da1 = _mm_sub_pd(a1, a0), da2 = _mm_sub_pd(a2, a0);
            __m128d gx = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(da1, vdy2), _mm_mul_pd(da2, vdy1)), vinv);
            __m128d gy = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(da2, vdx1), _mm_mul_pd(da1, vdx2)), vinv);
            __m128d b0 = _mm_sub_pd(_mm_sub_pd(a0, _mm_mul_pd(gx, vfx0)), _mm_mul_pd(gy, vfy0));
            _mm_storel_pi((__m64*)gxOut, _mm_cvtpd_ps(gx));
            _mm_storel_pi((__m64*)gyOut, _mm_cvtpd_ps(gy));
            _mm_storel_pi((__m64*)b, _mm_cvtpd_ps(b0));
        };
        if (d.fast != DrawSetup::kGeneric) {
            // The fast path reads depth, 1/w, channel 0 and the stage's s and t only.
            FastPlanes pl = {};
            for (int k = 0; k < 6; k += 2) planes2(k, pl.base + k, pl.dx + k, pl.dy + k);
            if (d.fast == DrawSetup::kModulate) {
                int t = d.numColVary + 3 * (int)s.tev[0].coord;
                planes2(t + 2, pl.base + 6, pl.dx + 6, pl.dy + 6);
            }
            RasterModule& r = R();
            d.spanFn[pl.dx[1] == 0.0f](d.span, e, x0, x1, y0, y1, pl, r.colour.data(), r.depth.data());
            return;
        }
        // (An odd count reads one float past the last value: vary has room.)
        for (int k = 0; k < nv + 2; k += 2) planes2(k, base + k, ddx + k, ddy + k);
    }
    if (d.rows.on && TexelRowsTriangle(d, e, x0, x1, y0, y1, base, ddx, ddy)) return;
    if (d.flat.on && FlatPassTriangle(d, e, x0, x1, y0, y1, base, ddx, ddy)) return;
    if (d.laneFn) {
        RasterModule& r = R();
        d.laneFn(d.lanes, e, x0, x1, y0, y1, base, ddx, ddy, r.colour.data(), r.depth.data());
        return;
    }

    GeneralPixels(d, e, x0, x1, y0, y1, base, ddx, ddy);
}

// Lines and points become screen-aligned quads of their width (sixths of a pixel).
void Quad(const DrawSetup& d, const RVert* corners[4], const f32 offsets[4][2]) {
    ScreenVert sv[4];
    for (int i = 0; i < 4; i++) {
        RVert v = *corners[i];
        if (v.clip[3] <= 0.0f) return;
        ToScreen(d, v, &sv[i]);
        sv[i].x += offsets[i][0];
        sv[i].y += offsets[i][1];
    }
    DrawTriangle(d, &sv[0], &sv[1], &sv[2]);
    DrawTriangle(d, &sv[0], &sv[2], &sv[3]);
}

}  // namespace

// Culls, clips and rasterises one triangle of clip-space vertices.
void Triangle(const DrawSetup& d, const DrawVerts& dv, size_t ia, size_t ib, size_t ic) {
    const GXHostState& s = *d.s;
    const u32 ka = dv.slot[ia], kb = dv.slot[ib], kc = dv.slot[ic];
    const RVert &a = dv.v[ka], &b = dv.v[kb], &c = dv.v[kc];
    bool clipDepth = s.clipMode == GX_CLIP_ENABLE;
    const u32 planes = clipDepth ? 0x7Fu : 0x7Cu;
    // All three outside one plane: clipping would leave nothing.
    if (dv.outcode[ka] & dv.outcode[kb] & dv.outcode[kc] & planes) return;
    bool inside = ((dv.outcode[ka] | dv.outcode[kb] | dv.outcode[kc]) & planes) == 0;
    ScreenVert clipped[16];
    const ScreenVert* sv[16];
    int n = 3;
    if (inside) {
        // Most triangles need no clipping: their vertices as already on the screen.
        sv[0] = &dv.sv[ka];
        sv[1] = &dv.sv[kb];
        sv[2] = &dv.sv[kc];
    } else {
        RVert poly[16];
        poly[0] = a;
        poly[1] = b;
        poly[2] = c;
        n = ClipPolygon(poly, n, clipDepth);
        if (n < 3) return;
        for (int i = 0; i < n; i++) {
            ToScreen(d, poly[i], &clipped[i]);
            sv[i] = &clipped[i];
        }
    }
    if (s.cullMode != GX_CULL_NONE) {
        if (s.cullMode == GX_CULL_ALL) return;
        // Front faces run clockwise on the screen (y down): positive area.
        f32 area = 0.0f;
        for (int i = 1; i + 1 < n; i++)
            area += (sv[i]->x - sv[0]->x) * (sv[i + 1]->y - sv[0]->y) - (sv[i + 1]->x - sv[0]->x) * (sv[i]->y - sv[0]->y);
        bool front = area > 0.0f;
        if ((s.cullMode == GX_CULL_FRONT && front) || (s.cullMode == GX_CULL_BACK && !front)) return;
    }
    for (int i = 1; i + 1 < n; i++) DrawTriangle(d, sv[0], sv[i], sv[i + 1]);
}

void Line(const DrawSetup& d, const RVert& a, const RVert& b) {
    RVert p[2] = {a, b};
    // Clip the segment against the planes as a degenerate polygon.
    RVert poly[16] = {a, b, b};
    int n = ClipPolygon(poly, 3, d.s->clipMode == GX_CLIP_ENABLE);
    if (n < 2) return;
    p[0] = poly[0];
    p[1] = poly[1];
    ScreenVert s0, s1;
    ToScreen(d, p[0], &s0);
    ToScreen(d, p[1], &s1);
    f32 half = d.s->lineWidth / 12.0f;
    bool wide = std::fabs(s1.x - s0.x) >= std::fabs(s1.y - s0.y);
    f32 ox = wide ? 0.0f : half, oy = wide ? half : 0.0f;
    const RVert* c[4] = {&p[0], &p[1], &p[1], &p[0]};
    const f32 off[4][2] = {{-ox, -oy}, {-ox, -oy}, {ox, oy}, {ox, oy}};
    Quad(d, c, off);
}

void Point(const DrawSetup& d, const RVert& a) {
    if (d.s->clipMode == GX_CLIP_ENABLE && (PlaneDistance(0, a.clip) < 0 || PlaneDistance(1, a.clip) < 0)) return;
    f32 half = d.s->pointSize / 12.0f;
    const RVert* c[4] = {&a, &a, &a, &a};
    const f32 off[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    Quad(d, c, off);
}

}  // namespace raster
