#include "qv/render/QVShadow.h"

#include <cmath>
#include <set>

#include "platform/OSCache.h"
#include "qv/core/QVDefaults.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/ModelFixture.h"
#include "qv/render/QVView.h"
#include "qv/render/ScreenState.h"

namespace {

// A visible triangle and a closed tetrahedron as the shadow mesh: its base
// (y = 0) faces down, its three sides lean up toward the apex.
const char* kCaster = R"(v 0 0 0
v 10 0 0
v 0 0 10
v 3 10 3
v 0 0 0
v 1 0 0
v 0 1 0
o shadowmesh
f 1 3 2
f 1 2 4
f 2 3 4
f 3 1 4
o body
f 5 6 7
)";

class ShadowTest : public ModelFixture {
protected:
    ModelSettings savedModels;
    const float cot = 1.0f / std::tan(0.5f);
    void SetUp() override {
        ModelFixture::SetUp();
        savedModels = gQVDefaults.mdl;
        gQVDefaults.mdl.maxShadowEdges = 64;
        LCEnable();
        QVShadow_InitModule();
        QVView_InitModule();
        Matrix cam = Matrix::identity;
        cam.SetTranslation(QVVector3(0, 0, -300));
        QVView_SetCameraMatrix(cam);
        QVView_SetProjection(1.0f, 1.0f, 10000.0f);
        QVView_SetAspectRatio(4.0f / 3.0f);
    }
    void TearDown() override {
        LCDisable();
        gQVDefaults.mdl = savedModels;
        ModelFixture::TearDown();
    }
    QVModel* Caster() {
        Add("caster", kCaster, "shadow shadowmesh\n");
        return QVModel_Create("caster", nullptr, 2, nullptr);
    }
    // A world point as the volume sends it: in the hardware's clip space,
    // divided by w (the camera sits at z = -300 looking along +z).
    QVVector3 Sent(const QVVector3& p) {
        const float z = p.z + 300.0f, n = 1.0f, f = 10000.0f;
        return QVVector3(p.x * cot / (4.0f / 3.0f) / z, p.y * cot / z, n * (z - f) / ((f - n) * z));
    }
    static bool Near(const f32* v, const QVVector3& p) {
        return std::fabs(v[0] - p.x) < 1e-4f && std::fabs(v[1] - p.y) < 1e-4f && std::fabs(v[2] - p.z) < 1e-5f;
    }
    std::vector<const GXHostDraw*> Draws() {
        std::vector<const GXHostDraw*> out;
        for (const GXHostDraw& d : GXHostDraws()) out.push_back(&d);
        return out;
    }
};

TEST_F(ShadowTest, OnlySilhouetteEdgesAreExtrudedIntoPieces) {
    QVModel* m = Caster();
    ASSERT_TRUE(m);
    const int depth = QVView_GetDepth();
    const QVVector3 down(0, -1, 0);
    QVShadow_BeginScene();
    GXHostClearLog();
    QVShadow_Render(m, QVVector3(0, 100, 0), 20.0f, QVVector3(), &down, false);
    EXPECT_EQ(QVView_GetDepth(), depth);
    EXPECT_EQ(QVShadow_GetShadowsRendered(), 1);
    // The three base edges are the silhouette (both faces of an edge up to
    // the apex face the light): one six-vertex strip each, in each of two passes.
    std::vector<const GXHostDraw*> draws = Draws();
    ASSERT_EQ(draws.size(), 6u);
    const QVVector3 base[3] = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
    QVVector3 centre;
    QVModel_CalculateCentre(m, &centre);
    std::set<std::pair<int, int>> edges;
    for (const GXHostDraw* d : draws) {
        ASSERT_EQ(d->primitive, (u32)GX_TRIANGLESTRIP);
        ASSERT_EQ(d->vertices.size(), 6u);
        EXPECT_TRUE(Near(d->vertices[0].pos, Sent(centre))) << "the cap point";
        EXPECT_TRUE(Near(d->vertices[5].pos, Sent(centre + down * 120.0f))) << "the far point";
        int second = -1, first = -1;
        for (int k = 0; k < 3; k++) {
            if (Near(d->vertices[1].pos, Sent(base[k]))) second = k;
            if (Near(d->vertices[2].pos, Sent(base[k]))) first = k;
        }
        ASSERT_TRUE(second >= 0 && first >= 0 && first != second);
        // The quad: the edge and the edge moved along the light.
        EXPECT_TRUE(Near(d->vertices[3].pos, Sent(base[second] + down * 20.0f)));
        EXPECT_TRUE(Near(d->vertices[4].pos, Sent(base[first] + down * 20.0f)));
        edges.insert({std::min(first, second), std::max(first, second)});
    }
    EXPECT_EQ(edges.size(), 3u);

    // Lit from below, the same three edges bound the volume.
    const QVVector3 up(0, 1, 0);
    GXHostClearLog();
    QVShadow_Render(m, QVVector3(), 20.0f, QVVector3(), &up, false);
    EXPECT_EQ(GXHostDraws().size(), 6u);
    EXPECT_EQ(QVShadow_GetShadowsRendered(), 2);

    // A hidden shadow sub-object sends nothing.
    QVModel_EnableSubObject(m, SOT_Shadow, 0, false, 0x01);
    GXHostClearLog();
    QVShadow_Render(m, QVVector3(), 20.0f, QVVector3(), &down, false);
    EXPECT_EQ(GXHostDraws().size(), 0u);
    Release(m);
}

TEST_F(ShadowTest, PiecesBeyondTheGuardBandAreDroppedAndCrossingOnesClipped) {
    QVModel* m = Caster();
    ASSERT_TRUE(m);
    const QVVector3 down(0, -1, 0);
    // Wholly beyond the right edge of the guard band: nothing is sent.
    QVModel_SetPosition(m, QVVector3(2000, 0, 0));
    GXHostClearLog();
    QVShadow_Render(m, QVVector3(), 20.0f, QVVector3(), &down, false);
    EXPECT_EQ(GXHostDraws().size(), 0u);
    // Straddling it (x = 2w at about 437 here): pieces are clipped into fans
    // that stay inside.
    QVModel_SetPosition(m, QVVector3(430, 0, 0));
    GXHostClearLog();
    QVShadow_Render(m, QVVector3(), 20.0f, QVVector3(), &down, false);
    int fans = 0;
    for (const GXHostDraw& d : GXHostDraws()) {
        if (d.primitive != GX_TRIANGLEFAN) continue;
        fans++;
        EXPECT_GE(d.vertices.size(), 3u);
        EXPECT_LE(d.vertices.size(), 9u);
        for (const GXHostVertex& v : d.vertices) EXPECT_LE(v.pos[0], 2.0f + 1e-4f);
    }
    EXPECT_GT(fans, 0);
    Release(m);
}

TEST_F(ShadowTest, CastersWithoutShadowDataAndEmptyScenesDrawNothing) {
    Add("plain", "v 0 0 0\nv 1 0 0\nv 0 1 0\no body\nf 1 2 3\n", "");
    QVModel* m = QVModel_Create("plain", nullptr, 2, nullptr);
    ASSERT_TRUE(m);
    const int depth = QVView_GetDepth();
    QVShadow_BeginScene();
    GXHostClearLog();
    QVShadow_Render(m, QVVector3(0, 100, 0), 20.0f, QVVector3(), nullptr, false);
    EXPECT_EQ(QVView_GetDepth(), depth);
    EXPECT_EQ(QVShadow_GetShadowsRendered(), 0);
    QVShadow_EndScene(false, false, nullptr, nullptr, 0);
    EXPECT_EQ(GXHostLog().size(), 0u) << "the frame is left untouched";
    Release(m);
}

TEST_F(ShadowTest, VolumesCountInAlphaAndTheEndDarkensAndRestores) {
    QVModel* m = Caster();
    ASSERT_TRUE(m);
    GXHostClearLog();
    QVShadow_BeginScene();
    // The alpha channel is saved as an 8-bit copy without clearing.
    const GXHostCommand* dst = GXHostFindLast(GXCMD_SetTexCopyDst);
    ASSERT_TRUE(dst);
    EXPECT_EQ(dst->c, (u32)GX_CTF_A8);
    const GXHostCommand* copy = GXHostFindLast(GXCMD_CopyTex);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->a, 0u);
    EXPECT_EQ(copy->ptr, QVMat_QV2_EffectData);
    EXPECT_EQ(GXHostFindLast(GXCMD_SetCopyFilter)->a, 0u);

    // Each pass's state as the volume is drawn: back faces add, front faces subtract.
    GXHostClearLog();
    QVShadow_Render(m, QVVector3(0, 100, 0), 20.0f, QVVector3(), nullptr, false);
    struct Pass {
        u32 cull, blend;
    };
    std::vector<Pass> passes;
    const GXHostState* st = GXHostGetState();
    u32 cull = 0, blend = 0, src = 0, dstf = 0, zf = 0, zu = 1, zc = 0, colour = 1, alpha = 0, clip = 0;
    for (const GXHostCommand& c : GXHostLog()) {
        switch (c.type) {
        case GXCMD_SetCullMode: cull = c.a; break;
        case GXCMD_SetBlendMode: blend = c.a, src = c.b, dstf = c.c; break;
        case GXCMD_SetZMode: zc = c.a, zf = c.b, zu = c.c; break;
        case GXCMD_SetColorUpdate: colour = c.a; break;
        case GXCMD_SetAlphaUpdate: alpha = c.a; break;
        case GXCMD_SetClipMode: clip = c.a; break;
        case GXCMD_Draw:
            if (passes.empty() || passes.back().cull != cull) passes.push_back({cull, blend});
            EXPECT_EQ(src, (u32)GX_BL_ONE);
            EXPECT_EQ(dstf, (u32)GX_BL_ONE);
            EXPECT_EQ(zc, 1u);
            EXPECT_EQ(zf, (u32)GX_GEQUAL);
            EXPECT_EQ(zu, 0u);
            EXPECT_EQ(colour, 0u);
            EXPECT_EQ(alpha, 1u);
            EXPECT_EQ(clip, (u32)GX_CLIP_DISABLE);
            break;
        default: break;
        }
    }
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].cull, (u32)GX_CULL_FRONT);
    EXPECT_EQ(passes[0].blend, (u32)GX_BM_BLEND);
    EXPECT_EQ(passes[1].cull, (u32)GX_CULL_BACK);
    EXPECT_EQ(passes[1].blend, (u32)GX_BM_SUBTRACT);
    const GXHostCommand* constant = GXHostFindLast(GXCMD_SetTevColor);
    ASSERT_TRUE(constant);
    EXPECT_EQ(constant->a, (u32)GX_TEVREG0);
    EXPECT_EQ(constant->b, 0x04040404u);
    EXPECT_EQ(st->clipMode, (u32)GX_CLIP_ENABLE) << "hardware clipping back on";
    EXPECT_EQ(st->cullMode, (u32)GX_CULL_NONE);

    // The end: AND 0x40 into alpha, colour × (1 - destination alpha), then the saved alpha back.
    GXHostClearLog();
    QVShadow_EndScene(false, false, nullptr, nullptr, 0);
    std::vector<std::pair<u32, u8>> tints;  // blend mode and the quad's alpha
    u32 mode = 0, logic = 0;
    for (const GXHostCommand& c : GXHostLog()) {
        if (c.type == GXCMD_SetBlendMode) mode = c.a, src = c.b, dstf = c.c, logic = c.d;
        if (c.type == GXCMD_SetColorUpdate) colour = c.a;
        if (c.type == GXCMD_SetAlphaUpdate) alpha = c.a;
        if (c.type == GXCMD_SetZMode) zc = c.a, zf = c.b, zu = c.c;
        if (c.type != GXCMD_Draw) continue;
        const GXHostDraw* d = GXHostFindDraw(c.d);
        ASSERT_TRUE(d);
        if (tints.size() == 0) {
            EXPECT_EQ(mode, (u32)GX_BM_LOGIC);
            EXPECT_EQ(logic, (u32)GX_LO_AND);
            EXPECT_EQ(colour, 0u);
            EXPECT_EQ(alpha, 1u);
        } else if (tints.size() == 1) {
            EXPECT_EQ(mode, (u32)GX_BM_BLEND);
            EXPECT_EQ(src, (u32)GX_BL_ZERO);
            EXPECT_EQ(dstf, (u32)GX_BL_INVDSTALPHA);
            EXPECT_EQ(colour, 1u);
            EXPECT_EQ(alpha, 0u);
        } else {
            EXPECT_EQ(mode, (u32)GX_BM_NONE);
            EXPECT_EQ(colour, 0u) << "alpha writes only";
            EXPECT_EQ(alpha, 1u);
            EXPECT_EQ(zc, 1u);
            EXPECT_EQ(zf, (u32)GX_ALWAYS);
            EXPECT_EQ(zu, 0u);
        }
        tints.push_back({mode, d->vertices[0].clr[0].a});
    }
    ASSERT_EQ(tints.size(), 3u);
    EXPECT_EQ(tints[0].second, 0x40);
    EXPECT_EQ(tints[1].second, 0xFF);
    EXPECT_EQ(st->texMap[0].image, QVMat_QV2_EffectData);
    EXPECT_EQ(st->texMap[0].format, (u32)GX_TF_I8);
    EXPECT_EQ(st->swapTable[1][3], (u32)GX_CH_RED) << "the intensity arrives as alpha";
    EXPECT_EQ(st->currentMtx, (u32)GX_PNMTX0);
    Release(m);
}

// The end of the scene changes a pixel only where the volumes counted or
// where the alpha saved at its beginning already held the bit the masking
// keeps; it darkens both alike, puts every alpha back and leaves the rest.
TEST_F(ShadowTest, TheEndDarkensWhatWasCountedOrAlreadyMarkedAndNothingElse) {
    std::vector<u8> saved(640 * 480);
    u8* const effectData = QVMat_QV2_EffectData;
    QVMat_QV2_EffectData = saved.data();
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    QVModel* m = Caster();
    ASSERT_TRUE(m);
    const QVVector3 down(0, -1, 0);
    // A grey wall through the volume (world z = 5, at its depth in the
    // orthographic view) with the alpha of ordinary surfaces; with `marked`
    // a corner whose alpha (255) already holds the masked bit.
    const float wallZ = -(Sent(QVVector3(0, 0, 5)).z + 1.0f);
    auto rect = [&](f32 x0, f32 y0, f32 x1, f32 y1, u8 dstAlpha) {
        GXSetDstAlpha(1, dstAlpha);
        GXBegin(GX_QUADS, GX_VTXFMT7, 4);
        const f32 xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; i++) {
            GXPosition3f32(xs[i], ys[i], wallZ);
            GXColor1u32(0x808080FFu);
        }
        GXEnd();
    };
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "a marked corner" : "no marked pixel");
        QVTest_ScreenState();
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        GXSetZMode(1, GX_ALWAYS, 1);
        GXSetColorUpdate(1);
        GXSetAlphaUpdate(1);
        rect(0, 0, 640, 480, 63);
        if (marked) rect(0, 0, 40, 40, 255);
        const std::vector<u8> before = GXHostReadEfbRect(0, 0, 640, 480);

        QVShadow_BeginScene();
        QVShadow_Render(m, QVVector3(), 20.0f, QVVector3(), &down, false);
        const std::vector<u8> counted = GXHostReadEfbRect(0, 0, 640, 480);
        GXHostClearLog();
        QVShadow_EndScene(false, false, nullptr, nullptr, 0);
        const std::vector<u8> after = GXHostReadEfbRect(0, 0, 640, 480);

        int darkened = 0, wrong = 0;
        u8 dark = 0;
        for (size_t i = 0; i < after.size(); i += 4) {
            wrong += after[i + 3] != before[i + 3];
            if (counted[i + 3] & 0x40) {
                if (!darkened++) dark = after[i];
                wrong += after[i] != dark || after[i + 1] != dark || after[i + 2] != dark;
            } else {
                wrong += memcmp(&after[i], &counted[i], 3) != 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(darkened, marked ? 1600 : 0);
        EXPECT_LT(dark, 0x80);
        EXPECT_GT(dark, 0x50);
        EXPECT_EQ(after[(20 * 640 + 20) * 4], marked ? dark : before[(20 * 640 + 20) * 4]);
        // Without a marked pixel the end's passes keep to the volumes' reach.
        const GXHostCommand* scissor = GXHostFindLast(GXCMD_SetScissor);
        ASSERT_TRUE(scissor);
        EXPECT_EQ(scissor->c, 640u) << "the full screen again after the passes";
        u32 area = 0;
        for (const GXHostCommand& c : GXHostLog())
            if (c.type == GXCMD_SetScissor && !area) area = c.c * c.d;
        if (marked) EXPECT_GE(area, 40u * 40u);
        else EXPECT_LT(area, 640u * 480u / 16u);
    }
    QVMat_QV2_EffectData = effectData;
    Release(m);
}

// Damaged shadow data is refused when the model loads, naming the geometry file.
TEST_F(ShadowTest, DamagedShadowDataIsRefused) {
    Add("caster", kCaster, "shadow shadowmesh\n");
    const std::vector<uint8_t> mdl = gModelFixtureFiles["caster.mdl"], mdg = gModelFixtureFiles["caster.mdg"];
    // The shadow entry is the model's only custom data.
    const u32 entry = ReadBE32(&mdl[MDL_H_P_CUSTOMDATA]);
    const u32 refs = ReadBE32(&mdl[entry + MDL_CD_DATA]);
    const u32 rec = ReadBE32(&mdl[refs + 4]);
    const u32 edges = ReadBE32(&mdg[rec + 12]);
    struct Case {
        const char* what;
        bool inGeometry;
        u32 at, value;
    } cases[] = {
        {"record outside the geometry", false, refs + 4, 0x100000},
        {"vertex array outside", true, rec + 8, 0x100000},
        {"too many edges", true, rec + 4, 0x10000},
        {"an edge names a missing vertex", true, edges + 8, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gModelFixtureFiles["caster.mdl"] = mdl;
        gModelFixtureFiles["caster.mdg"] = mdg;
        WriteBE32(&gModelFixtureFiles[c.inGeometry ? "caster.mdg" : "caster.mdl"][c.at], c.value);
        EXPECT_EQ(QVModel_Create("caster", nullptr, 2, nullptr), nullptr);
        EXPECT_NE(std::string(QVModel_GetLastLoadError()).find("caster.mdg refused"), std::string::npos)
            << QVModel_GetLastLoadError();
    }
}

}  // namespace
