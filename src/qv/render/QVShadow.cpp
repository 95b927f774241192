// Edge shadows (see QVShadow.h). Silhouette detection, extrusion, projection
// and guard-band clipping run on the processor so that only the silhouette's
// geometry reaches the graphics processor.
#include "qv/render/QVShadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/GX.h"
#include "platform/MTX.h"
#include "platform/OSCache.h"
#include "qv/core/Debug.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVHeap.h"
#include "qv/file/QV3Resource.h"
#include "qv/render/Animation.h"
#include "qv/render/GP.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVTexelBounds.h"
#include "qv/render/QVView.h"

bool QVShadowWii_BackupAlphaChannel = true;

namespace {

// A point in the clip space of the hardware projection.
struct ClipPoint {
    float x, y, z, w;
};

struct ShadowModule {
    float* pShadowVertexBuffer = nullptr;      // the locked cache: x, y, z, node per vertex
    float* pShadowEdgeResultBuffer = nullptr;  // d1, d2 per edge
    int maxEdges = 0;
    int shadowsRendered = 0;
    Matrix worldProjection;
    ClipPoint capWPoint, capWPointDivW;
    int capFlags = 0;
    ClipPoint vpWPoint, vpWPointDivW;
    int vpFlags = 0;
    // The caster being drawn.
    QVVector3 L;
    QVVector3 lightPos;
    float distance = 0.0f;
    bool fromLight = false;
    // The viewport the volumes are drawn through, and the screen rectangle
    // their vertices reached since the scene began (min x, min y, max x,
    // max y; empty while min > max): only there can a count have changed.
    f32 viewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float reach[4] = {0.0f, 0.0f, -1.0f, -1.0f};
};
ShadowModule sShadow;

const int kScreenWidth = 640, kScreenHeight = 480;

ClipPoint Project(const QVVector3& p) {
    const Matrix& M = sShadow.worldProjection;
    ClipPoint c;
    c.x = p.x * M.m[0][0] + p.y * M.m[1][0] + p.z * M.m[2][0] + M.m[3][0];
    c.y = p.x * M.m[0][1] + p.y * M.m[1][1] + p.z * M.m[2][1] + M.m[3][1];
    c.z = p.x * M.m[0][2] + p.y * M.m[1][2] + p.z * M.m[2][2] + M.m[3][2];
    c.w = p.x * M.m[0][3] + p.y * M.m[1][3] + p.z * M.m[2][3] + M.m[3][3];
    return c;
}

int TestPointWithGaurdBandWii(const ClipPoint& c) {
    int f = 0;
    if (c.z < -c.w) f |= QVSHADOW_OUT_NEAR;
    if (c.z > 0.0f) f |= QVSHADOW_OUT_FAR;
    if (c.x < -2.0f * c.w) f |= QVSHADOW_OUT_LEFT;
    if (c.x > 2.0f * c.w) f |= QVSHADOW_OUT_RIGHT;
    if (c.y < -2.0f * c.w) f |= QVSHADOW_OUT_BOTTOM;
    if (c.y > 2.0f * c.w) f |= QVSHADOW_OUT_TOP;
    return f;
}

// Signed distance to clip plane k (non-negative inside), in outcode bit order.
float PlaneDistance(const ClipPoint& c, int k) {
    switch (k) {
    case 0: return c.z + c.w;
    case 1: return -c.z;
    case 2: return c.x + 2.0f * c.w;
    case 3: return 2.0f * c.w - c.x;
    case 4: return c.y + 2.0f * c.w;
    default: return 2.0f * c.w - c.y;
    }
}

ClipPoint DivideByW(const ClipPoint& c) {
    const float r = c.w != 0.0f ? 1.0f / c.w : 0.0f;
    return ClipPoint{c.x * r, c.y * r, c.z * r, 1.0f};
}

// Widens the volumes' reach by a vertex sent (already divided by w); a
// vertex off any sensible screen (a damaged matrix) widens it to everything.
void Reach(const ClipPoint& d) {
    const f32* vp = sShadow.viewport;
    const float x = vp[0] + vp[2] * 0.5f * (1.0f + d.x), y = vp[1] + vp[3] * 0.5f * (1.0f - d.y);
    float* r = sShadow.reach;
    if (!(x > -1e6f && x < 1e6f && y > -1e6f && y < 1e6f)) {
        r[0] = r[1] = -1e6f;
        r[2] = r[3] = 1e6f;
        return;
    }
    if (r[0] > r[2]) {
        r[0] = r[2] = x;
        r[1] = r[3] = y;
        return;
    }
    r[0] = std::min(r[0], x);
    r[1] = std::min(r[1], y);
    r[2] = std::max(r[2], x);
    r[3] = std::max(r[3], y);
}

void SendVertex(const ClipPoint& d) {
    Reach(d);
    GXPosition3f32(d.x, d.y, d.z);
    GXColor1u32(0);  // the stage does not read it
}

void SendDivided(u32 primitive, const ClipPoint* pts, int n) {
    GXBegin(primitive, GX_VTXFMT4, (u16)n);
    for (int i = 0; i < n; i++) SendVertex(DivideByW(pts[i]));
    GXEnd();
}

// Sends one triangle of a volume piece, clipped against the guard band.
void DrawClippedTriangleWii(const ClipPoint& a, int fa, const ClipPoint& b, int fb, const ClipPoint& c, int fc) {
    if (fa & fb & fc) return;
    ClipPoint poly[9] = {a, b, c};
    if ((fa | fb | fc) == 0) {
        SendDivided(GX_TRIANGLESTRIP, poly, 3);
        return;
    }
    int flags[9] = {fa, fb, fc};
    int n = 3;
    for (int k = 0; k < 6 && n > 0; k++) {
        const int bit = 1 << k;
        bool any = false;
        for (int i = 0; i < n; i++) any |= (flags[i] & bit) != 0;
        if (!any) continue;
        ClipPoint out[9];
        int outFlags[9];
        int m = 0;
        for (int i = 0; i < n; i++) {
            const ClipPoint& p = poly[i];
            const ClipPoint& q = poly[(i + 1) % n];
            const bool pin = !(flags[i] & bit), qin = !(flags[(i + 1) % n] & bit);
            if (pin && m < 9) {
                out[m] = p;
                outFlags[m++] = flags[i];
            }
            if (pin != qin && m < 9) {
                const ClipPoint& vi = pin ? p : q;
                const ClipPoint& vo = pin ? q : p;
                const float di = PlaneDistance(vi, k), dout = PlaneDistance(vo, k);
                const float t = di / (di - dout);
                ClipPoint x{vi.x + t * (vo.x - vi.x), vi.y + t * (vo.y - vi.y), vi.z + t * (vo.z - vi.z),
                            vi.w + t * (vo.w - vi.w)};
                // The crossing lies on this plane: only the later planes may still cut it.
                out[m] = x;
                outFlags[m++] = TestPointWithGaurdBandWii(x) & ~((bit << 1) - 1);
            }
        }
        n = m;
        memcpy(poly, out, sizeof(ClipPoint) * n);
        memcpy(flags, outFlags, sizeof(int) * n);
    }
    if (n >= 3) SendDivided(GX_TRIANGLEFAN, poly, n);
}

// Streams a shadow sub-object's vertices into the locked cache, moves each by
// its node matrix and stores for every edge which way its two faces turn
// from the light. False when the sub-object is beyond the buffers' limits.
bool DetectEdges(const QVModelTemplate* t, const u8* rec, const Matrix* nodes, int nodeCount, const Matrix& world) {
    const u8* guts = t->pGuts;
    const u32 nv = ReadBE32(rec), ne = ReadBE32(rec + 4);
    if (nv > QVSHADOW_MAX_VERTICES || (int)ne > sShadow.maxEdges || !sShadow.pShadowVertexBuffer) return false;
    float* v = sShadow.pShadowVertexBuffer;
    LCLoadData(v, guts + ReadBE32(rec + 8), nv * MDG_SHADOW_VERTEX_SIZE);
    LCQueueWait(0);
    for (u32 i = 0; i < nv; i++) {
        float* p = v + i * 4;
        const u8* raw = (const u8*)p;
        const QVVector3 pos(ReadBEF32(raw), ReadBEF32(raw + 4), ReadBEF32(raw + 8));
        const int node = (s8)raw[MDG_SHADOW_VERTEX_NODE];
        // A node the model does not have moves its vertex with the model.
        const Matrix& M = node >= 0 && node < nodeCount ? nodes[node] : world;
        p[0] = pos.x * M.m[0][0] + pos.y * M.m[1][0] + pos.z * M.m[2][0] + M.m[3][0];
        p[1] = pos.x * M.m[0][1] + pos.y * M.m[1][1] + pos.z * M.m[2][1] + M.m[3][1];
        p[2] = pos.x * M.m[0][2] + pos.y * M.m[1][2] + pos.z * M.m[2][2] + M.m[3][2];
    }
    const u8* edges = guts + ReadBE32(rec + 12);
    const QVVector3& L = sShadow.L;
    for (u32 e = 0; e < ne; e++) {
        const u8* r = edges + e * MDG_SHADOW_EDGE_SIZE;
        auto at = [&](int k) {
            const float* p = v + ReadBE32(r + k * 4) * 4;
            return QVVector3(p[0], p[1], p[2]);
        };
        const QVVector3 A = at(0), B = at(1), C = at(2), D = at(3);
        sShadow.pShadowEdgeResultBuffer[e * 2] = (C - A).Cross(B - A).Dot(L);
        sShadow.pShadowEdgeResultBuffer[e * 2 + 1] = (A - D).Cross(B - D).Dot(L);
    }
    return true;
}

// Sends the volume pieces of the silhouette edges found by DetectEdges.
void RenderEdges(const QVModelTemplate* t, const u8* rec) {
    Mtx id;
    MTXIdentity(id);
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXLoadNrmMtxImm(id, GX_PNMTX0);
    Mtx44 ortho;
    MTX44Identity(ortho);
    GPSetProjection(ortho, GX_ORTHOGRAPHIC);
    const u32 ne = ReadBE32(rec + 4);
    const u8* edges = t->pGuts + ReadBE32(rec + 12);
    const float* v = sShadow.pShadowVertexBuffer;
    const QVVector3& L = sShadow.L;
    const QVVector3 farFromLight = sShadow.lightPos + L * sShadow.distance;
    for (u32 e = 0; e < ne; e++) {
        const float d1 = sShadow.pShadowEdgeResultBuffer[e * 2], d2 = sShadow.pShadowEdgeResultBuffer[e * 2 + 1];
        int a, b;
        if (d1 <= 0.0f && d2 > 0.0f) {
            a = 0;
            b = 1;
        } else if (d2 <= 0.0f && d1 > 0.0f) {
            a = 1;
            b = 0;
        } else {
            continue;
        }
        const float* pf = v + ReadBE32(edges + e * MDG_SHADOW_EDGE_SIZE + a * 4) * 4;
        const float* ps = v + ReadBE32(edges + e * MDG_SHADOW_EDGE_SIZE + b * 4) * 4;
        const QVVector3 first(pf[0], pf[1], pf[2]), second(ps[0], ps[1], ps[2]);
        const QVVector3 first2 = sShadow.fromLight ? farFromLight : first + L * sShadow.distance;
        const QVVector3 second2 = sShadow.fromLight ? farFromLight : second + L * sShadow.distance;
        const ClipPoint cf = Project(first), cs = Project(second), cf2 = Project(first2), cs2 = Project(second2);
        const int ff = TestPointWithGaurdBandWii(cf), fs = TestPointWithGaurdBandWii(cs);
        const int ff2 = TestPointWithGaurdBandWii(cf2), fs2 = TestPointWithGaurdBandWii(cs2);
        const ClipPoint& cap = sShadow.capWPoint;
        const ClipPoint& vp = sShadow.vpWPoint;
        const int fc = sShadow.capFlags, fv = sShadow.vpFlags;
        // (cap, second, first), (second, second', first), (second', first', first), (second', far, first').
        if ((fc & fs & ff) && (fs & fs2 & ff) && (fs2 & ff2 & ff) && (fs2 & fv & ff2)) continue;
        if ((fc | fs | ff | fs2 | ff2 | fv) == 0) {
            const ClipPoint strip[6] = {cap, cs, cf, cs2, cf2, vp};
            SendDivided(GX_TRIANGLESTRIP, strip, 6);
            continue;
        }
        DrawClippedTriangleWii(cap, fc, cs, fs, cf, ff);
        DrawClippedTriangleWii(cs, fs, cs2, fs2, cf, ff);
        DrawClippedTriangleWii(cs2, fs2, cf2, ff2, cf, ff);
        DrawClippedTriangleWii(cs2, fs2, vp, fv, cf2, ff2);
    }
}

QVVector3 Normalised(const QVVector3& v) {
    const float s = v.x * v.x + v.y * v.y + v.z * v.z;
    if (s < 1e-12f) return QVVector3(0.0f, 0.0f, 0.0f);
    const float r = 1.0f / std::sqrt(s);
    return QVVector3(v.x * r, v.y * r, v.z * r);
}

// Lighting off with the colour from the vertices.
void VertexColourChannel() {
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, 0, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
}

void SetImmediateFormat() {
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

// The part of the screen the end of a scene can change (x, y, width,
// height): where the volumes reached, and wherever the alpha saved at the
// beginning already holds the bit that the masking keeps (such a pixel is
// darkened with no volume over it). Everywhere else masking leaves 0,
// darkening by one minus 0 keeps the colour and the restore puts back the
// alpha: nothing changes there. Without the saved alpha, the whole screen.
void EndBox(int box[4]) {
    box[0] = box[1] = 0;
    box[2] = kScreenWidth;
    box[3] = kScreenHeight;
    if (!QVShadowWii_BackupAlphaChannel) return;
    int x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;  // inclusive
    const float* r = sShadow.reach;
    if (r[0] <= r[2]) {
        // A pixel whose centre a triangle covers lies within a pixel of its vertices.
        const float lo[2] = {std::floor(r[0]) - 1.0f, std::floor(r[1]) - 1.0f};
        const float hi[2] = {std::ceil(r[2]) + 1.0f, std::ceil(r[3]) + 1.0f};
        if (hi[0] >= 0.0f && hi[1] >= 0.0f && lo[0] < kScreenWidth && lo[1] < kScreenHeight) {
            x0 = std::max(0, (int)lo[0]);
            y0 = std::max(0, (int)lo[1]);
            x1 = std::min(kScreenWidth - 1, (int)hi[0]);
            y1 = std::min(kScreenHeight - 1, (int)hi[1]);
        }
    }
    int marked[4];
    if (QVTexelBounds_Bits8(QVMat_QV2_EffectData, kScreenWidth, kScreenHeight, 0x40, marked)) {
        x0 = std::min(x0, marked[0]);
        y0 = std::min(y0, marked[1]);
        x1 = std::max(x1, marked[0] + marked[2] - 1);
        y1 = std::max(y1, marked[1] + marked[3] - 1);
    }
    // Nothing can change: one pixel stands for the empty rectangle.
    if (x1 < x0) x0 = y0 = x1 = y1 = 0;
    box[0] = x0;
    box[1] = y0;
    box[2] = x1 - x0 + 1;
    box[3] = y1 - y0 + 1;
}

}  // namespace

void QVShadow_InitModule() {
    sShadow.pShadowVertexBuffer = (float*)LCGetBase();
    // A start-up after a restart finds the old buffer gone with its heap.
    sShadow.pShadowEdgeResultBuffer = nullptr;
    sShadow.maxEdges = gQVDefaults.mdl.maxShadowEdges > 0 ? gQVDefaults.mdl.maxShadowEdges : 0;
    if (sShadow.maxEdges)
        sShadow.pShadowEdgeResultBuffer = (float*)QVHeap_AllocAndZero((unsigned)((sShadow.maxEdges * 8 + 31) & ~31));
    if (!sShadow.pShadowEdgeResultBuffer) sShadow.maxEdges = 0;
    sShadow.shadowsRendered = 0;
}

int QVShadow_GetShadowsRendered() { return sShadow.shadowsRendered; }

void QVShadow_BeginScene() {
    sShadow.shadowsRendered = 0;
    sShadow.reach[0] = sShadow.reach[1] = 0.0f;
    sShadow.reach[2] = sShadow.reach[3] = -1.0f;
    QVMaterial_SetMaterial(nullptr);
    QVMaterial_SetLocalToWorld(nullptr, 1.0f);
    if (!QVShadowWii_BackupAlphaChannel) return;
    GXSetAlphaUpdate(1);
    GXSetCopyFilter(0, nullptr, 0, nullptr);
    GXSetTexCopySrc(0, 0, kScreenWidth, kScreenHeight);
    GXSetTexCopyDst(kScreenWidth, kScreenHeight, GX_CTF_A8, 0);
    GXCopyTex(QVMat_QV2_EffectData, 0);
}

void QVShadow_Render(QVModel* model, const QVVector3& lightPos, float distance, const QVVector3&,
                     const QVVector3* lightDir, bool fromLight) {
    QVView_Push();
    const QVModelTemplate* t = model ? model->pTemplate : nullptr;
    if (!t || !t->pShadowEntry || !t->pGuts) {
        QVView_Pop();
        return;
    }
    QVVector3 centre;
    QVModel_CalculateCentre(model, &centre);
    sShadow.L = lightDir ? Normalised(*lightDir) : Normalised(centre - lightPos);
    sShadow.lightPos = lightPos;
    sShadow.distance = distance;
    sShadow.fromLight = fromLight;
    memcpy(sShadow.viewport, GPGetLoadedView().viewport, sizeof sShadow.viewport);
    const QVVector3 farPoint =
        fromLight ? lightPos + sShadow.L * distance : centre + sShadow.L * (100.0f + distance);

    // World to the hardware's clip space: its view space looks down -z.
    Matrix worldToView = *QVView_GetWorldToViewMatrix();
    for (int r = 0; r < 4; r++) worldToView.m[r][2] = -worldToView.m[r][2];
    float fov = 0.0f, nearZ = 0.0f, farZ = 0.0f;
    QVView_GetProjection(&fov, &nearZ, &farZ);
    Mtx44 p;
    C_MTXPerspective(p, fov * 57.29578f, QVView_GetAspectRatio(), nearZ, farZ);
    Matrix pt;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) pt.m[r][c] = p[c][r];
    sShadow.worldProjection.Multiply4x4(&worldToView, &pt);

    sShadow.capWPoint = Project(centre);
    sShadow.capWPointDivW = DivideByW(sShadow.capWPoint);
    sShadow.capFlags = TestPointWithGaurdBandWii(sShadow.capWPoint);
    sShadow.vpWPoint = Project(farPoint);
    sShadow.vpWPointDivW = DivideByW(sShadow.vpWPoint);
    sShadow.vpFlags = TestPointWithGaurdBandWii(sShadow.vpWPoint);
    sShadow.shadowsRendered++;

    // Node matrices.
    const Matrix& world = *QVModel_GetWorldMatrix((const QVModel*)model);
    Animation* anim = QVModel_GetAnimation(model);
    const Matrix* nodes = &world;
    Matrix* temp = nullptr;
    int nodeCount = 1;
    if (anim) {
        nodes = anim->CalculateMatrices(nullptr, 0, nullptr, &world);
        nodeCount = anim->GetNmbrOfNodes();
    } else if (t->nmbrOfAnimNodes > 0) {
        temp = (Matrix*)QV_TALLOC(t->nmbrOfAnimNodes * sizeof(Matrix));
        for (int i = 0; i < t->nmbrOfAnimNodes; i++) temp[i] = world;
        nodes = temp;
        nodeCount = t->nmbrOfAnimNodes;
    }

    VertexColourChannel();
    QV_SetVDMode(QV_VD_POS_CLR);
    SetImmediateFormat();
    GXSetClipMode(GX_CLIP_DISABLE);
    GXSetNumTexGens(0);
    GXSetNumIndStages(0);
    GXSetNumTevStages(1);
    GXSetTevColor(GX_TEVREG0, GXColor{4, 4, 4, 4});
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);

    const CustomDataEntry* e = t->pShadowEntry;
    const u8* flags = model->Type() >= 2 ? ((QVModelInstance*)model)->pSubObjectFlags + t->nmbrOfSubObjects : nullptr;
    for (int i = 0; i < e->count; i++) {
        if (flags && (flags[i] & 0x0F)) continue;
        const u8* rec = t->pGuts + ReadBE32(e->pCustomData + i * MDL_SHADOWREF_SIZE + 4);
        if (!DetectEdges(t, rec, nodes, nodeCount, world)) continue;
        // Back faces behind the scene add, front faces behind it subtract.
        const u32 cull[2] = {GX_CULL_FRONT, GX_CULL_BACK};
        const u32 mode[2] = {GX_BM_BLEND, GX_BM_SUBTRACT};
        for (int pass = 0; pass < 2; pass++) {
            GXSetCullMode(cull[pass]);
            GXSetColorUpdate(0);
            GXSetAlphaUpdate(1);
            GXSetBlendMode(mode[pass], GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR);
            GXSetDstAlpha(0, 0);
            GXSetZMode(1, GX_GEQUAL, 0);
            RenderEdges(t, rec);
        }
    }

    if (temp) QVHeap_FreeAny(temp);
    QVView_Pop();
    GXSetClipMode(GX_CLIP_ENABLE);
    GXSetCullMode(GX_CULL_NONE);
    QVMaterial_SetMaterial(nullptr);
}

void QVShadow_ApplyAlphaTint(unsigned char alpha, float size) {
    const GPLoadedView saved = GPGetLoadedView();
    Mtx44 p;
    C_MTXOrtho(p, 0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 1.0f);
    GPSetProjection(p, GX_ORTHOGRAPHIC);
    Mtx id;
    MTXIdentity(id);
    GXLoadPosMtxImm(id, GX_PNMTX1);
    GXSetCurrentMtx(GX_PNMTX1);
    QV_SetVDMode(QV_VD_POS_CLR_TEX);
    SetImmediateFormat();
    const u32 colour = 0xFFFFFF00u | alpha;
    const float xs[4] = {0.0f, size, 0.0f, size}, ys[4] = {0.0f, 0.0f, size, size};
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT4, 4);
    for (int i = 0; i < 4; i++) {
        GXPosition3f32(xs[i], ys[i], 0.0f);
        GXColor1u32(colour);
        GXTexCoord2f32(xs[i] / 100.0f, ys[i] / 100.0f);
    }
    GXEnd();
    GPSetProjection(saved.projection, saved.projectionType);
    GXSetCurrentMtx(GX_PNMTX0);
}

void QVShadow_EndScene(bool, bool, QVVector4*, unsigned int*, int) {
    if (sShadow.shadowsRendered <= 0) return;
    QVView_Push();
    GPSetViewport(0.0f, 0.0f, (f32)kScreenWidth, (f32)kScreenHeight, 0.0f, 1.0f);
    int box[4];
    EndBox(box);
    GPSetScissor((u32)box[0], (u32)box[1], (u32)box[2], (u32)box[3]);
    VertexColourChannel();
    GXSetZMode(0, GX_ALWAYS, 0);
    GXSetClipMode(GX_CLIP_DISABLE);
    GXSetCullMode(GX_CULL_NONE);
    GXSetDstAlpha(0, 0);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);

    // Receivers hold 0x3F plus 4 per volume: AND 0x40 leaves 0x40 inside a
    // shadow and 0 outside.
    GXSetColorUpdate(0);
    GXSetAlphaUpdate(1);
    GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_AND);
    QVShadow_ApplyAlphaTint(0x40, 100.0f);
    // Colour × (1 - destination alpha): shadowed pixels keep about 75 %.
    GXSetColorUpdate(1);
    GXSetAlphaUpdate(0);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ZERO, GX_BL_INVDSTALPHA, GX_LO_CLEAR);
    QVShadow_ApplyAlphaTint(0xFF, 100.0f);

    if (QVShadowWii_BackupAlphaChannel) {
        // The saved alpha, read as intensity and swapped into alpha.
        GXTexObj tex;
        GXInitTexObj(&tex, QVMat_QV2_EffectData, kScreenWidth, kScreenHeight, GX_TF_I8, GX_CLAMP, GX_CLAMP, 0);
        GXInitTexObjLOD(&tex, GX_NEAR, GX_NEAR, 0.0f, 0.0f, 0.0f, 0, 0, GX_ANISO_1);
        GXLoadTexObj(&tex, GX_TEXMAP0);
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        GXSetNumTevStages(1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_RED, GX_CH_RED, GX_CH_RED, GX_CH_RED);
        GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP0, GX_TEV_SWAP1);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        GXSetColorUpdate(0);
        GXSetAlphaUpdate(1);
        GXSetZMode(1, GX_ALWAYS, 0);
        Mtx44 p;
        C_MTXOrtho(p, 0.0f, (f32)(kScreenHeight - 1), 0.0f, (f32)(kScreenWidth - 1), 0.0f, 1.0f);
        GPSetProjection(p, GX_ORTHOGRAPHIC);
        Mtx id;
        MTXIdentity(id);
        GXLoadPosMtxImm(id, GX_PNMTX0);
        GXSetCurrentMtx(GX_PNMTX0);
        QV_SetVDMode(QV_VD_POS_TEX);
        SetImmediateFormat();
        const float xs[4] = {0.0f, (f32)(kScreenWidth - 1), 0.0f, (f32)(kScreenWidth - 1)};
        const float ys[4] = {0.0f, 0.0f, (f32)(kScreenHeight - 1), (f32)(kScreenHeight - 1)};
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT4, 4);
        for (int i = 0; i < 4; i++) {
            GXPosition3f32(xs[i], ys[i], 0.0f);
            GXTexCoord2f32(i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f);
        }
        GXEnd();
        GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP0, GX_TEV_SWAP0);
    }
    GPSetScissor(0, 0, kScreenWidth, kScreenHeight);

    const GXRenderModeObj* rm = GPGetRenderModeObj();
    if (rm) GXSetCopyFilter(rm->aa, rm->sample_pattern, 1, gVerticalFilter);
    QVView_Pop();
    GXSetClipMode(GX_CLIP_ENABLE);
    GXSetCurrentMtx(GX_PNMTX0);
    QVMaterial_SetMaterial(nullptr);
}
